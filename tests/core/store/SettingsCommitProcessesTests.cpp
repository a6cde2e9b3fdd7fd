// The write path as the system runs it: several real processes committing to
// one settings file at once, a reader beside them, writers killed at random
// moments and what they leave behind, and a lock held by util-linux flock(1).
#include "core/settings/DockSettings.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/ForkedChild.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::exitStatusOf;
using platform::inChild;
using platform::TemporaryFolder;
using StoreError = SettingsStore::StoreError;
using Failure = SettingsFileLock::Failure;

constexpr std::string_view defaultTab = "General";

Url fileURL(const Path &path) { return Url::fileURL(path.native()); }

// Appends one line with one write, so that a line survives the writer's kill
// whole or not at all.
void logLine(int fd, const std::string &line) {
    const std::string text = line + "\n";
    [[maybe_unused]] auto written = write(fd, text.data(), text.size());
}

std::vector<std::string> linesOf(const Path &file) {
    std::vector<std::string> lines;
    std::istringstream in(contentsOf(file));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// One writer as the application or a control command runs: live services,
// the explicit settings file bound, every commit started from a fresh read.
struct Writer {
    explicit Writer(const Path &settings)
        : location(SettingsLocation::bind(
              files, SettingsLocation::Request::explicitFile(fileURL(settings)))) {}

    // Commits `marker` as a known display named `name`: "ok", or "conflict" or
    // "busy" as the commit reported it. Anything else throws.
    std::string commitMarker(const std::string &marker, double timeout,
                             const std::string &name = "m") {
        const SettingsRead read = SettingsReader::read(files, location, defaultTab);
        DockSettings next = read.requireWritableSettings();
        next.knownDisplays[marker] = name;
        try {
            SettingsMigration::commit(services, next, read, timeout);
            return "ok";
        } catch (const StoreError &error) {
            if (error.kind() == StoreError::Kind::conflict) {
                return "conflict";
            }
            throw;
        } catch (const Failure &failure) {
            if (failure.kind() == Failure::Kind::busy) {
                return "busy";
            }
            throw;
        }
    }

    platform::LinuxFiles files;
    platform::LinuxClock clock;
    platform::LinuxQueues queues;
    platform::LinuxProcesses processes;
    SettingsFileLock::Services services{files, clock, queues, processes};
    SettingsLocation location;
};

// The markers of the document the next start reads, which must be ready.
std::set<std::string> markersRead(const Path &settings) {
    Writer reader(settings);
    const SettingsRead read = SettingsReader::read(reader.files, reader.location, defaultTab);
    EXPECT_EQ(read.outcome, SettingsRead::Outcome::ready()) << read.outcome.reason();
    std::set<std::string> markers;
    if (read.settings) {
        for (const auto &[key, value] : read.settings->knownDisplays) {
            markers.emplace(key);
        }
    }
    return markers;
}

// Temporary files are hidden; the kept copies are not.
std::vector<std::string> temporaryFilesIn(const Path &folder) { return hiddenNamesIn(folder); }

class SettingsCommitProcessesTest : public ::testing::Test {
  protected:
    TemporaryFolder temp;
    const Path folder = temp / "Moorlane";
    const Path settings = folder / "settings.tabs-v4.json";
};

TEST_F(SettingsCommitProcessesTest, ConcurrentWritersLoseNoChangeThatReportedSuccess) {
    temp.folder("Moorlane");
    constexpr int processes = 3;
    constexpr int markersEach = 8;
    constexpr int attemptsEach = 50;

    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const Path log = temp / ("writer-" + std::to_string(p) + ".log");
        children.push_back(inChild([&, p, log] {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            Writer writer(settings);
            int committed = 0;
            for (int attempt = 0; attempt < attemptsEach && committed < markersEach; ++attempt) {
                // One marker per attempt, so that a commit reported as failed
                // that landed all the same would show in the file.
                const std::string marker = "p" + std::to_string(p) + "-" + std::to_string(attempt);
                std::string outcome;
                try {
                    outcome = writer.commitMarker(marker, 2.0);
                } catch (const std::exception &error) {
                    logLine(fd, "error " + marker + " " + error.what());
                    return 1;
                }
                logLine(fd, outcome + " " + marker);
                committed += outcome == "ok" ? 1 : 0;
            }
            return 0;
        }));
    }
    for (const pid_t child : children) {
        EXPECT_EQ(exitStatusOf(child), 0);
    }

    std::set<std::string> succeeded;
    int conflicts = 0;
    for (int p = 0; p < processes; ++p) {
        for (const std::string &line : linesOf(temp / ("writer-" + std::to_string(p) + ".log"))) {
            const auto space = line.find(' ');
            const std::string outcome = line.substr(0, space);
            ASSERT_TRUE(outcome == "ok" || outcome == "conflict" || outcome == "busy") << line;
            if (outcome == "ok") {
                succeeded.insert(line.substr(space + 1));
            } else {
                ++conflicts;
            }
        }
    }
    // Every marker in the file was reported committed, and every one reported
    // committed is in the file.
    EXPECT_EQ(markersRead(settings), succeeded);
    EXPECT_FALSE(succeeded.empty());
    EXPECT_TRUE(temporaryFilesIn(folder).empty());
    RecordProperty("conflicts", conflicts);
}

TEST_F(SettingsCommitProcessesTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewDocument) {
    temp.folder("Moorlane");
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::set<std::string> committed;
    std::vector<std::string> leftBehind;
    for (int round = 0; round < 5; ++round) {
        const Path log = temp / ("round-" + std::to_string(round) + ".log");
        // What the writers killed in earlier rounds left behind; this round's commits remove it.
        leftBehind = temporaryFilesIn(folder);
        int progress[2];
        ASSERT_EQ(pipe2(progress, O_CLOEXEC), 0);
        const pid_t child = inChild([&, round, log] {
            close(progress[0]);
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            Writer writer(settings);
            for (int n = 0;; ++n) {
                const std::string marker = "r" + std::to_string(round) + "-" + std::to_string(n);
                logLine(fd, "try " + marker);
                const std::string outcome = writer.commitMarker(marker, 1.0);
                logLine(fd, outcome + " " + marker);
                [[maybe_unused]] auto told = write(progress[1], "+", 1);
            }
            return 0;
        });
        close(progress[1]);
        // After two commits, which tell how long one takes, the kill falls at a
        // random moment of the next one or two.
        char told = 0;
        ASSERT_EQ(read(progress[0], &told, 1), 1);
        const auto second = std::chrono::steady_clock::now();
        ASSERT_EQ(read(progress[0], &told, 1), 1);
        const auto oneCommit = std::chrono::steady_clock::now() - second;
        std::uniform_int_distribution<long> delay(
            0, std::chrono::duration_cast<std::chrono::microseconds>(oneCommit).count() * 2);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        ASSERT_EQ(exitStatusOf(child), 128 + SIGKILL);
        // Open until now, so that the writer never dies of a closed pipe instead.
        close(progress[0]);

        // The file holds exactly what the last landed commit wrote, or the one
        // in flight when the writer died: never anything between.
        std::optional<std::string> inFlight;
        for (const std::string &line : linesOf(log)) {
            const auto space = line.find(' ');
            const std::string what = line.substr(0, space);
            const std::string marker = line.substr(space + 1);
            if (what == "try") {
                inFlight = marker;
            } else {
                ASSERT_TRUE(what == "ok" || what == "conflict" || what == "busy") << line;
                if (what == "ok") {
                    committed.insert(marker);
                }
                inFlight.reset();
            }
        }
        std::set<std::string> found;
        if (std::filesystem::exists(settings)) {
            found = markersRead(settings);
        }
        if (inFlight && found.contains(*inFlight)) {
            // Landed just before the kill, unreported: the new document.
            committed.insert(*inFlight);
        }
        ASSERT_EQ(found, committed) << "round " << round;
        for (const std::string &name : leftBehind) {
            EXPECT_FALSE(std::filesystem::exists(folder / name))
                << "round " << round << " " << name;
        }
    }
    // No temporary file older than the last commit remains.
    Writer last(settings);
    ASSERT_EQ(last.commitMarker("last", 0), "ok");
    EXPECT_TRUE(temporaryFilesIn(folder).empty());
}

// Files that count the opens of one file for reading: each read of it starts with one, so
// opens beyond the reads are the tries that met a replacement.
class OpenCounting final : public ForwardingFiles {
  public:
    OpenCounting(platform::Files &inner, Path counted)
        : ForwardingFiles(inner), counted_(std::move(counted)) {}

    Result<platform::FileHandle> openForReading(const Path &file, bool followLinks) override {
        opens += file == counted_ ? 1 : 0;
        return inner_.openForReading(file, followLinks);
    }

    long opens = 0;

  private:
    Path counted_;
};

TEST_F(SettingsCommitProcessesTest, AReaderBesideCommittingWritersAlwaysReadsTheFile) {
    temp.folder("Moorlane");
    ASSERT_EQ(Writer(settings).commitMarker("seed", 0), "ok");
    constexpr int writers = 3;
    constexpr int reads = 1000;
    const Path done = temp / "reader.done";
    const Path readerLog = temp / "reader.log";

    // The writers commit until the reader has read its fill.
    std::vector<pid_t> children;
    for (int p = 0; p < writers; ++p) {
        children.push_back(inChild([&, p] {
            Writer writer(settings);
            // One display each, renamed at every commit: the file is replaced every time
            // and stays small.
            for (int n = 0; n < 2000 && !std::filesystem::exists(done); ++n) {
                writer.commitMarker("w" + std::to_string(p), 2.0, std::to_string(n));
            }
            return 0;
        }));
    }
    const pid_t reader = inChild([&] {
        Writer opened(settings);
        OpenCounting files(opened.files, settings);
        int unreadable = 0;
        std::string firstReason;
        for (int n = 0; n < reads; ++n) {
            const SettingsRead read = SettingsReader::read(files, opened.location, defaultTab);
            if (read.outcome.kind() != SettingsRead::Outcome::Kind::ready) {
                ++unreadable;
                firstReason = firstReason.empty() ? read.outcome.reason() : firstReason;
            }
        }
        const int fd = open(readerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        logLine(fd, std::to_string(unreadable) + " " + std::to_string(files.opens - reads) + " " +
                        firstReason);
        close(fd);
        close(open(done.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        return 0;
    });
    EXPECT_EQ(exitStatusOf(reader), 0);
    for (const pid_t child : children) {
        EXPECT_EQ(exitStatusOf(child), 0);
    }

    const std::vector<std::string> lines = linesOf(readerLog);
    ASSERT_EQ(lines.size(), 1u);
    std::istringstream fields(lines.front());
    int unreadable = -1;
    long retried = -1;
    fields >> unreadable >> retried;
    EXPECT_EQ(unreadable, 0) << lines.front();
    RecordProperty("retried", static_cast<int>(retried));
    EXPECT_FALSE(markersRead(settings).empty());
}

TEST_F(SettingsCommitProcessesTest, TheNextCommitRemovesWhatAKilledWriterLeftAndNothingElse) {
    temp.folder("Moorlane");
    Writer writer(settings);
    ASSERT_EQ(writer.commitMarker("first", 0), "ok");
    ASSERT_EQ(writer.commitMarker("second", 0), "ok"); // the recovery copy exists

    // A writer that has staged the settings file and its recovery copy, then waits.
    const auto stagingWriter = [&] {
        int staged[2];
        EXPECT_EQ(pipe2(staged, O_CLOEXEC), 0);
        const pid_t pid = inChild([&] {
            close(staged[0]);
            platform::LinuxFiles files;
            auto opened = files.openFolder(folder);
            const Bytes bytes = bytesOf("{}");
            auto file = files.stage(*opened, "settings.tabs-v4.json", bytes, 0600);
            auto copy = files.stage(*opened, "settings.tabs-v4.json.bak", bytes, 0600);
            if (!file || !copy) {
                return 1;
            }
            [[maybe_unused]] auto told = write(staged[1], "+", 1);
            pause();
            return 0;
        });
        close(staged[1]);
        char told = 0;
        EXPECT_EQ(read(staged[0], &told, 1), 1);
        close(staged[0]);
        return pid;
    };
    const auto namesOf = [&](pid_t pid) {
        std::vector<std::string> names;
        for (const std::string &name : temporaryFilesIn(folder)) {
            if (name.find("." + std::to_string(pid) + "-") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    };
    // Ended however the test ends, so that no waiting child outlives it.
    struct Ending {
        pid_t pid;
        int end() {
            const pid_t ended = std::exchange(pid, -1);
            return ended > 0 && kill(ended, SIGKILL) == 0 ? exitStatusOf(ended) : -1;
        }
        ~Ending() { end(); }
    };
    Ending killed{stagingWriter()};
    Ending live{stagingWriter()};
    const pid_t killedPid = killed.pid;
    const pid_t livePid = live.pid;
    ASSERT_EQ(killed.end(), 128 + SIGKILL);
    const std::vector<std::string> leftovers = namesOf(killedPid);
    const std::vector<std::string> inProgress = namesOf(livePid);
    ASSERT_EQ(leftovers.size(), 2u);
    ASSERT_EQ(inProgress.size(), 2u);
    // Names like theirs that are not the store's temporary files.
    const std::vector<std::string> similar = {"." + leftovers[0] + ".bak", leftovers[0].substr(1),
                                              ".settings.json." + std::to_string(killedPid) +
                                                  "-ABC.tmp"};
    for (const std::string &name : similar) {
        temp.write(folder.lexically_relative(temp.path()) / name, "mine", 0600);
    }

    ASSERT_EQ(writer.commitMarker("third", 0), "ok");
    for (const std::string &name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
    EXPECT_EQ(namesOf(livePid), inProgress);
    for (const std::string &name : similar) {
        EXPECT_EQ(contentsOf(folder / name), "mine") << name;
    }
    EXPECT_EQ(markersRead(settings), (std::set<std::string>{"first", "second", "third"}));

    // Once its writer is gone, the next commit removes the rest too.
    ASSERT_EQ(live.end(), 128 + SIGKILL);
    ASSERT_EQ(writer.commitMarker("fourth", 0), "ok");
    EXPECT_TRUE(namesOf(livePid).empty());
}

// The state of a process as /proc tells it: 'Z' for one that ended and was not reaped yet.
char processState(pid_t pid) {
    const std::string stat = contentsOf(Path("/proc") / std::to_string(pid) / "stat");
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd == std::string::npos || nameEnd + 2 >= stat.size() ? '?' : stat[nameEnd + 2];
}

// A killed writer is gone as soon as it ends, whether or not its parent has reaped it: its lock
// on what it staged went with it, though its pid still names a process (a zombie). What a writer
// of an earlier version left, which holds no lock, is told by its pid: a zombie's is left over, a
// running process's is its own, and a pid the system gave again to a process that started after
// the file was written is no longer the writer's.
TEST_F(SettingsCommitProcessesTest,
       AKilledWriterNotYetReapedIsGoneAndAnOlderWritersFileToldByItsPid) {
    temp.folder("Moorlane");
    Writer writer(settings);
    ASSERT_EQ(writer.commitMarker("first", 0), "ok");
    ASSERT_EQ(writer.commitMarker("second", 0), "ok"); // the recovery copy exists

    // A writer that has staged the settings file and its recovery copy, then waits.
    const auto stagingWriter = [&] {
        int staged[2];
        EXPECT_EQ(pipe2(staged, O_CLOEXEC), 0);
        const pid_t pid = inChild([&] {
            close(staged[0]);
            platform::LinuxFiles files;
            auto opened = files.openFolder(folder);
            const Bytes bytes = bytesOf("{}");
            auto file = files.stage(*opened, "settings.tabs-v4.json", bytes, 0600);
            auto copy = files.stage(*opened, "settings.tabs-v4.json.bak", bytes, 0600);
            if (!file || !copy || !file->holdsLock() || !copy->holdsLock()) {
                return 1;
            }
            [[maybe_unused]] auto told = write(staged[1], "+", 1);
            pause();
            return 0;
        });
        close(staged[1]);
        char told = 0;
        EXPECT_EQ(read(staged[0], &told, 1), 1);
        close(staged[0]);
        return pid;
    };
    const auto namesOf = [&](pid_t pid) {
        std::vector<std::string> names;
        for (const std::string &name : temporaryFilesIn(folder)) {
            if (name.find("." + std::to_string(pid) + "-") != std::string::npos) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // Killed and reaped however the test ends.
    struct Ending {
        pid_t pid;
        ~Ending() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                exitStatusOf(pid);
            }
        }
    };
    Ending killed{stagingWriter()};
    Ending live{stagingWriter()};
    ASSERT_EQ(kill(killed.pid, SIGKILL), 0);
    ASSERT_TRUE(platform::waitUntilEndedUnreaped(killed.pid));
    // The moment held still: the killed writer is a zombie, which kill(pid, 0) finds.
    ASSERT_EQ(processState(killed.pid), 'Z');
    ASSERT_TRUE(writer.processes.isAlive(killed.pid));
    EXPECT_FALSE(writer.processes.isRunning(killed.pid));
    EXPECT_TRUE(writer.processes.isRunning(live.pid));
    const std::vector<std::string> leftovers = namesOf(killed.pid);
    const std::vector<std::string> inProgress = namesOf(live.pid);
    ASSERT_EQ(leftovers.size(), 2u);
    ASSERT_EQ(inProgress.size(), 2u);
    for (const std::string &name : leftovers) {
        EXPECT_NE(name.find("-locked-"), std::string::npos) << name;
    }

    // Files of an earlier version's writers, which held no lock.
    const std::string token = "-3F2504E0-4F89-41D3-9A0C-0305E82C3301.tmp";
    const auto older = [&](pid_t pid, const std::string &destination) {
        return "." + destination + "." + std::to_string(pid) + token;
    };
    const std::vector<std::string> olderSwept = {
        older(killed.pid, "settings.tabs-v4.json"),   // its writer ended
        older(getpid(), "settings.tabs-v4.json.bak"), // written before this process started
    };
    const std::vector<std::string> olderKept = {
        older(live.pid, "settings.tabs-v4.json"), // its writer runs
        older(getpid(), "settings.tabs-v4.json"), // this process's own, written just now
    };
    for (const auto *names : {&olderSwept, &olderKept}) {
        for (const std::string &name : *names) {
            temp.write(folder.lexically_relative(temp.path()) / name, "older", 0600);
        }
    }
    const std::filesystem::file_time_type longAgo =
        std::filesystem::last_write_time(folder / olderSwept[1]) - std::chrono::hours(24 * 365);
    std::filesystem::last_write_time(folder / olderSwept[1], longAgo);

    ASSERT_EQ(writer.commitMarker("third", 0), "ok");
    for (const std::string &name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
    for (const std::string &name : olderSwept) {
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
    for (const std::string &name : olderKept) {
        EXPECT_EQ(contentsOf(folder / name), "older") << name;
    }
    std::vector<std::string> liveNow = namesOf(live.pid);
    std::erase_if(liveNow, [&](const std::string &name) { return name == olderKept[0]; });
    EXPECT_EQ(liveNow, inProgress);
    EXPECT_EQ(markersRead(settings), (std::set<std::string>{"first", "second", "third"}));
    // Still not reaped.
    EXPECT_EQ(processState(killed.pid), 'Z');
}

// util-linux flock(1) holding the folder's lock for as long as its `cat` runs.
class FlockHolder {
  public:
    explicit FlockHolder(const Path &folder) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string folderText = folder.native();
        char flock[] = "flock";
        char cat[] = "cat";
        char *argv[] = {flock, folderText.data(), cat, nullptr};
        const int spawned = posix_spawnp(&pid_, "flock", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
        if (spawned != 0) {
            throw std::runtime_error("flock(1) could not be started");
        }
        // cat runs only once flock holds the lock: its echo says so.
        char echoed[2] = {};
        if (write(input_, "x\n", 2) != 2 || read(output_, echoed, 2) != 2) {
            throw std::runtime_error("flock(1) did not take the lock");
        }
    }
    ~FlockHolder() { release(); }

    void release() {
        if (input_ >= 0) {
            close(input_);
            input_ = -1;
            exitStatusOf(pid_);
            close(output_);
        }
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

TEST_F(SettingsCommitProcessesTest, AWriterWaitsForAHeldLockAndReportsBusyAtItsDeadline) {
    temp.folder("Moorlane");
    Writer writer(settings);
    ASSERT_EQ(writer.commitMarker("before", 0), "ok");
    const std::string before = contentsOf(settings);

    FlockHolder holder(folder);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(writer.commitMarker("held", 0.3), "busy");
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.3);
    // Nothing was written without the lock.
    EXPECT_EQ(contentsOf(settings), before);
    EXPECT_TRUE(temporaryFilesIn(folder).empty());

    holder.release();
    EXPECT_EQ(writer.commitMarker("after", 0), "ok");
    EXPECT_EQ(markersRead(settings), (std::set<std::string>{"before", "after"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
