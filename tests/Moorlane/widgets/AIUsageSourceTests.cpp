// The coding assistants' usage files in a temporary home: which session logs count, how much of
// them is read, when a file is read again, what the cache keeps, and the rate-limit file's bounds,
// with named pipes and links to devices that must neither block nor flood.
#include "Moorlane/widgets/AIUsageSource.h"

#include "foundation/Time.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A token_count line observed at `time` ("2026-03-05T10:00:00Z") with the given used percent.
std::string usageLine(const std::string &time, int used) {
    return R"({"timestamp":")" + time +
           R"(","type":"event_msg","payload":{"type":"token_count","info":{},"rate_limits":)"
           R"({"primary":{"used_percent":)" +
           std::to_string(used) + R"(,"window_minutes":300,"resets_at":1900000000}}}})" + "\n";
}

std::string rateLimits(int used) {
    return R"({"rate_limits":{"five_hour":{"used_percentage":)" + std::to_string(used) +
           R"(,"resets_at":1900000000}}})";
}

double at(const char *time) { return *parseISO8601UTC(time); }

class AIUsageFilesTest : public ::testing::Test {
  protected:
    // A log in a day folder, modified at `modified` (Unix seconds).
    Path log(const std::string &day, const std::string &name, const std::string &text,
             double modified) {
        const auto file = home.write(".codex/sessions/" + day + "/" + name, text);
        setModified(file, modified);
        return file;
    }
    static void setModified(const Path &file, double seconds) {
        const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                   {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    std::optional<double> codexObservedAt() {
        const auto reading = usage.reading(DockWidget::codex);
        return reading ? std::optional(reading->observedAt) : std::nullopt;
    }

    platform::TemporaryFolder home;
    platform::LinuxFiles files;
    LocalAIUsageFiles usage{files, home.path()};
};

TEST_F(AIUsageFilesTest, OnlyVisibleRegularLogsOfTheNineLatestDaysCount) {
    EXPECT_EQ(usage.reading(DockWidget::codex), std::nullopt); // no sessions folder
    // The oldest of ten day folders holds the latest observation, but lies outside the nine.
    for (int day = 1; day <= 10; ++day) {
        const std::string name = (day < 10 ? "0" : "") + std::to_string(day);
        log("2026/02/" + name, "a.jsonl",
            usageLine(day == 1 ? "2026-03-01T12:00:00Z" : "2026-02-" + name + "T09:00:00Z", day),
            day == 1 ? 9000 : 1000 + day);
    }
    EXPECT_EQ(codexObservedAt(), at("2026-02-10T09:00:00Z"));

    // A later day without a log hides nothing; hidden logs, a folder named like a log, a pipe
    // and a link to a log are no logs.
    home.write(".codex/sessions/2026/03/02/notes.txt", usageLine("2026-03-02T11:00:00Z", 1));
    log("2026/03/01", ".hidden.jsonl", usageLine("2026-03-01T11:00:00Z", 2), 5000);
    home.folder(".codex/sessions/2026/03/01/x.jsonl");
    ASSERT_EQ(mkfifo((home / ".codex/sessions/2026/03/01/pipe.jsonl").c_str(), 0600), 0);
    const auto real = log("2026/02/05", "real.jsonl", usageLine("2026-03-01T10:00:00Z", 3), 900);
    home.link(".codex/sessions/2026/03/01/link.jsonl", real.native());
    log("2026/03/01", "b.jsonl", usageLine("2026-03-01T09:30:00Z", 4), 4000);
    home.folder(".codex/sessions/.2027/01/01");
    log(".2027/01/01", "future.jsonl", usageLine("2027-01-01T00:00:00Z", 5), 6000);
    EXPECT_EQ(codexObservedAt(), at("2026-03-01T09:30:00Z"));
}

TEST_F(AIUsageFilesTest, TheLaterObservationWinsOverTheLaterFileAmongTheFourNewest) {
    log("2026/03/05", "older.jsonl", usageLine("2026-03-05T10:05:00Z", 60), 2000);
    log("2026/03/05", "newer.jsonl", usageLine("2026-03-05T10:00:00Z", 20), 3000);
    const auto reading = usage.reading(DockWidget::codex);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->observedAt, at("2026-03-05T10:05:00Z"));

    // Four newer logs without usable events push both out of the four read.
    for (int i = 0; i < 4; ++i) {
        log("2026/03/05", "quiet" + std::to_string(i) + ".jsonl", "{\"type\":\"x\"}\n", 4000 + i);
    }
    EXPECT_EQ(usage.reading(DockWidget::codex), std::nullopt);
}

TEST_F(AIUsageFilesTest, OnlyTheLastHalfMebibyteOfALogIsRead) {
    const std::string padding(1000, ' ');
    std::string filler;
    while (filler.size() <= LocalAIUsageFiles::logTailBytes) {
        filler += "{\"pad\":\"" + padding + "\"}\n";
    }
    log("2026/03/05", "short.jsonl", usageLine("2026-03-05T08:00:00Z", 10) + "{}\n", 100);
    EXPECT_EQ(codexObservedAt(), at("2026-03-05T08:00:00Z"));

    // The usable line lies before the tail: nothing is found, although the whole file has it.
    log("2026/03/06", "long.jsonl", usageLine("2026-03-06T08:00:00Z", 10) + filler, 200);
    log("2026/03/05", "short.jsonl", "{}\n", 100);
    EXPECT_EQ(usage.reading(DockWidget::codex), std::nullopt);

    log("2026/03/06", "long.jsonl",
        usageLine("2026-03-06T08:00:00Z", 10) + filler + usageLine("2026-03-06T09:00:00Z", 11),
        300);
    EXPECT_EQ(codexObservedAt(), at("2026-03-06T09:00:00Z"));
}

TEST_F(AIUsageFilesTest, AFileIsReadAgainOnlyWhenItsDateOrSizeChanged) {
    const auto file = log("2026/03/05", "a.jsonl", usageLine("2026-03-05T10:00:00Z", 10), 1000);
    EXPECT_EQ(codexObservedAt(), at("2026-03-05T10:00:00Z"));

    // Same size, same date: the cached reading stands.
    home.write(".codex/sessions/2026/03/05/a.jsonl", usageLine("2026-03-05T11:00:00Z", 10));
    setModified(file, 1000);
    EXPECT_EQ(codexObservedAt(), at("2026-03-05T10:00:00Z"));

    // Only the date moves: read again.
    setModified(file, 1001);
    EXPECT_EQ(codexObservedAt(), at("2026-03-05T11:00:00Z"));
}

TEST_F(AIUsageFilesTest, TheCacheKeepsOnlyTheLogsStillReadAndTheRateLimitFile) {
    home.write(".claude/moorlane-rate-limits.json", rateLimits(30));
    EXPECT_TRUE(usage.reading(DockWidget::claude));
    for (int i = 0; i < 6; ++i) {
        log("2026/03/05", "log" + std::to_string(i) + ".jsonl",
            usageLine("2026-03-05T10:0" + std::to_string(i) + ":00Z", i), 1000 + i);
        EXPECT_TRUE(usage.reading(DockWidget::codex));
        EXPECT_EQ(usage.cachedFiles(), std::min(i + 1, 4) + 1) << i;
    }
    EXPECT_EQ(codexObservedAt(), at("2026-03-05T10:05:00Z"));
}

TEST_F(AIUsageFilesTest, TheRateLimitFileIsReadWithinItsBoundsAndOnlyWhenItIsAFile) {
    const std::string file = ".claude/moorlane-rate-limits.json";
    EXPECT_EQ(usage.reading(DockWidget::claude), std::nullopt);

    std::string exact = rateLimits(40);
    exact.resize(LocalAIUsageFiles::maxRateLimitBytes, ' ');
    setModified(home.write(file, exact), 1000);
    const auto reading = usage.reading(DockWidget::claude);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->observedAt, 1000);
    setModified(home.write(file, exact + " "), 1001);
    EXPECT_EQ(usage.reading(DockWidget::claude), std::nullopt);

    // Invalid JSON gives none, and stays none until the file is rewritten.
    setModified(home.write(file, "{\"rate_limits\":"), 1002);
    EXPECT_EQ(usage.reading(DockWidget::claude), std::nullopt);
    EXPECT_EQ(usage.reading(DockWidget::claude), std::nullopt);
    setModified(home.write(file, rateLimits(50)), 1003);
    EXPECT_TRUE(usage.reading(DockWidget::claude));

    // A pipe would block an open, a link to /dev/zero would never end: neither is read.
    std::filesystem::remove(home / file);
    ASSERT_EQ(mkfifo((home / file).c_str(), 0600), 0);
    EXPECT_EQ(usage.reading(DockWidget::claude), std::nullopt);
    std::filesystem::remove(home / file);
    home.link(file, "/dev/zero");
    EXPECT_EQ(usage.reading(DockWidget::claude), std::nullopt);

    EXPECT_EQ(usage.reading(DockWidget::cpu), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
