// The readers of files other programs write, or that may be damaged on disk, fed damaged and
// hostile input: the shelf file, the Claude assistant's rate-limit file and the end of the Codex
// assistant's log. Each must answer without crashing, and what it answers must hold its own
// promises. Quadratic work over the 4 MiB inputs would run past the test's time-out.
#include "core/widgets/AIUsage.h"
#include "core/widgets/ShelfContents.h"

#include "tests/core/settings/DocumentMutator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;
using testing::Mutator;

constexpr std::size_t fourMiB = 4 * 1024 * 1024;
// Inputs that are parsed in many pieces stay smaller, so the test stays quick under the
// sanitizers; work that grows faster than the input would still show as minutes.
constexpr std::size_t oneMiB = 1024 * 1024;

// Inputs no reader may choke on.
std::vector<std::string> hostileTexts() {
    std::string deep;
    for (int i = 0; i < 10000; ++i) {
        deep += R"({"rate_limits":)";
    }
    return {
        std::string(10000, '[') + std::string(10000, ']'),
        deep,
        std::string(fourMiB, '['),
        std::string(fourMiB / 2, '{') + std::string(fourMiB / 2, '}'),
        [] {
            // One long line of keys, and many short lines of them.
            std::string text;
            while (text.size() < fourMiB) {
                text += "\"rate_limits\"";
            }
            return text;
        }(),
        [] {
            std::string text;
            while (text.size() < oneMiB) {
                text += "\"rate_limits\"\n";
            }
            return text;
        }(),
        [] {
            // A shelf file of very many small shelves.
            std::string text = R"({"shelves":{)";
            for (int n = 0; text.size() < oneMiB; ++n) {
                char key[40];
                std::snprintf(key, sizeof key, "%08X-0000-4000-8000-000000000000", n);
                text += std::string(n ? "," : "") + "\"" + key + R"(":{"entries":[{"id":")" + key +
                        R"(","path":"/a","name":"a"}]})";
            }
            return text + "}}";
        }(),
    };
}

std::vector<json> shelfSeeds() {
    json entries = json::array();
    for (int e = 0; e < 4; ++e) {
        entries.push_back({{"id", Uuid::hashed("e" + std::to_string(e)).text()},
                           {"path", "/p/" + std::to_string(e)},
                           {"name", "n"},
                           {"bookmark", "AP8Q"}});
    }
    json shelves = json::object();
    for (int n = 0; n < 3; ++n) {
        shelves[Uuid::hashed("s" + std::to_string(n)).text()] = {
            {"entries", entries}, {"modified", "2025-03-03T22:42:0" + std::to_string(n) + "Z"}};
    }
    return {{{"version", 1}, {"shelves", shelves}}};
}

void checkShelf(const ShelfContents &contents, const std::string &text) {
    EXPECT_EQ(contents.version(), 1);
    EXPECT_LE(contents.shelves().size(), ShelfContents::maxShelves);
    for (const auto &[key, shelf] : contents.shelves()) {
        EXPECT_TRUE(Uuid::parse(key)) << text.substr(0, 200);
        EXPECT_FALSE(shelf.entries.empty());
        EXPECT_LE(shelf.entries.size(), ShelfContents::maxEntriesPerShelf);
        std::set<std::string> paths;
        for (const ShelfEntry &entry : shelf.entries) {
            EXPECT_FALSE(entry.path.empty());
            EXPECT_TRUE(paths.insert(entry.path).second);
        }
    }
    // What was read can be written and reads back the same.
    EXPECT_EQ(ShelfContents::decode(contents.encoded()), contents) << text.substr(0, 200);
}

void checkUsage(const std::optional<AIUsageReading> &reading) {
    if (!reading) {
        return;
    }
    EXPECT_FALSE(reading->windows.empty());
    for (const AIUsageWindow &window : reading->windows) {
        EXPECT_GE(window.usedPercent(), 0);
    }
    const auto shown = AIUsage::shownPercent(reading, 1e9);
    ASSERT_TRUE(shown);
    EXPECT_GE(*shown, 0);
    EXPECT_LE(*shown, 100);
}

TEST(WidgetReadersFuzz, HostileInputIsReadWithoutHarm) {
    for (const std::string &text : hostileTexts()) {
        checkShelf(ShelfContents::decode(text), text);
        checkUsage(AIUsage::claudeReading(text, 0));
        checkUsage(AIUsage::codexReading(text));
    }
}

TEST(WidgetReadersFuzz, DamagedShelfFilesKeepTheirPromises) {
    const std::vector<json> seeds = shelfSeeds();
    Mutator mutator(0x5e1f5e1fULL);
    int kept = 0;
    for (int n = 0; n < 200; ++n) {
        const std::string text = mutator.damagedText(seeds);
        const ShelfContents contents = ShelfContents::decode(text);
        checkShelf(contents, text);
        kept += contents.shelves().empty() ? 0 : 1;
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_GT(kept, 20) << "enough damaged files must still hold shelves";
}

TEST(WidgetReadersFuzz, DamagedUsageFilesAndLogsKeepTheirPromises) {
    const json claude = {{"rate_limits",
                          {{"five_hour", {{"used_percentage", 80}, {"resets_at", 1740825000}}},
                           {"seven_day", {{"used_percentage", 35}}}}}};
    const json line = {{"timestamp", "2025-03-01T10:05:00.123Z"},
                       {"payload",
                        {{"type", "token_count"},
                         {"rate_limits",
                          {{"limit_id", "codex"},
                           {"primary", {{"used_percent", 12.5}, {"window_minutes", 300}}},
                           {"secondary", {{"used_percent", 40}, {"resets_at", 1740830000}}}}}}}};
    Mutator mutator(0xc0de5eedULL);
    int read = 0;
    for (int n = 0; n < 200; ++n) {
        const std::string file = mutator.damagedText({claude});
        const auto fromFile = AIUsage::claudeReading(file, 5);
        checkUsage(fromFile);
        std::string log;
        for (int i = 0; i < 3; ++i) {
            log += mutator.damagedText({line}) + (i == 1 ? "\xE2\x80\xA8" : "\n");
        }
        const auto fromLog = AIUsage::codexReading(log.substr(mutator.below(8)));
        checkUsage(fromLog);
        read += (fromFile ? 1 : 0) + (fromLog ? 1 : 0);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_GT(read, 40) << "enough damaged files must still be read";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
