// The simulated desktop as a radozov call meets it: its cost as the described displays grow, and
// what a call says when the description is refused.
#include "tests/control/cli/RadozovCommand.h"
#include "tests/platform/DesktopDescriptions.h"

#include "platform/desktop/SystemEvents.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/VirtualTime.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

class RadozovDesktopTest : public RadozovCommand {
  protected:
    Path described() const { return home() / ".config/Moorlane/simulated-desktop.json"; }

    void describeDisplays(int count) const {
        temp.write(described().lexically_relative(temp.path()), platform::rowOfDisplays(count));
    }

    // The quickest of a few calls, in seconds: the other work of a busy machine only ever adds.
    double quickestCall(int expectedDisplays) const {
        double quickest = std::numeric_limits<double>::infinity();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            const Outcome outcome = run({"displays", "--json"});
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            const JSONValue result = json(outcome);
            const JSONValue *displays = result["displays"];
            EXPECT_TRUE(displays != nullptr && displays->arrayValue() != nullptr &&
                        displays->arrayValue()->size() == std::size_t(expectedDisplays));
            quickest = std::min(quickest, took.count());
        }
        return quickest;
    }
};

// Each call reads the description once, whatever it asks of each display: the cost grows with
// the displays, not with their square (2,000 displays took over a minute when every question
// read the whole file again).
TEST_F(RadozovDesktopTest, ACallGrowsLinearlyWithTheDisplays) {
    describeDisplays(100);
    const double hundred = quickestCall(100);
    describeDisplays(2000);
    const double twoThousand = quickestCall(2000);
    EXPECT_LT(twoThousand, 20 * hundred)
        << hundred << " s for 100, " << twoThousand << " s for 2,000 displays";
}

// Every command that reads the desktop names a refused description once, in the same words, on
// standard error, and among the warnings of its JSON; the environment tells what it could not
// judge instead of blaming macOS.
TEST_F(RadozovDesktopTest, ARefusedDescriptionIsNamedOnceInTheSameWordsByEveryCommand) {
    temp.write(described().lexically_relative(temp.path()),
               R"({"displays": [{"id": 1, "nmae": "Studio"}]})");
    const std::string notice = "No desktop session: the simulated desktop " + described().native() +
                               " is refused: the desktop.displays[0] has no member \"nmae\".";
    const auto count = [](const std::string &text, const std::string &part) {
        std::size_t found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++found;
        }
        return found;
    };
    const std::vector<std::vector<std::string>> commands = {
        {"state"}, {"docks"}, {"displays"}, {"environment"}, {"dock", "add", "main", "top"}};
    for (const auto &words : commands) {
        const std::string shown = ::testing::PrintToString(words);
        const Outcome text = run(words);
        EXPECT_EQ(count(text.err, "Note: " + notice + "\n"), 1u) << shown << text.err;
        EXPECT_EQ(count(text.out + text.err, "the simulated desktop"), 1u)
            << shown << text.out << text.err;
        EXPECT_EQ((text.out + text.err).find("macOS refused"), std::string::npos)
            << shown << text.out << text.err;

        std::vector<std::string> json = words;
        json.emplace_back("--json");
        const Outcome structured = run(json);
        EXPECT_EQ(count(structured.err, "Note: " + notice + "\n"), 1u) << shown << structured.err;
        const JSONValue result = RadozovCommand::json(structured);
        if (const JSONValue *ok = result["ok"]; ok != nullptr && ok->boolValue() == true) {
            const JSONValue *warnings = result["warnings"];
            ASSERT_TRUE(warnings != nullptr && warnings->arrayValue() != nullptr) << shown;
            ASSERT_FALSE(warnings->arrayValue()->empty()) << shown;
            EXPECT_EQ(warnings->arrayValue()->front(), JSONValue(notice)) << shown;
            EXPECT_EQ(count(structured.out, "the simulated desktop"), 1u) << shown;
        }
        if (words.front() == "environment") {
            const JSONValue *unjudged = result["not_judged"];
            ASSERT_TRUE(unjudged != nullptr && unjudged->arrayValue() != nullptr);
            EXPECT_NE(std::find(unjudged->arrayValue()->begin(), unjudged->arrayValue()->end(),
                                JSONValue("systemDockControl")),
                      unjudged->arrayValue()->end());
            EXPECT_EQ(structured.out.find("macOS refused"), std::string::npos) << structured.out;
        }
    }
}

// The application's live desktop follows the file a radozov call reads: after a rewrite both
// name the same displays.
TEST_F(RadozovDesktopTest, TheLiveDesktopAndACallSeeTheSameDisplaysAfterARewrite) {
    platform::sim::VirtualTime time;
    const auto files = std::make_shared<platform::LinuxFiles>();
    const auto desktop =
        platform::sim::Desktop::live(platform::sim::DesktopFile::read(*files, described()),
                                     time.mainLoop(), time.clock(), files);
    ASSERT_TRUE(desktop->follow(files, described()));
    int changes = 0;
    const auto counted = desktop->subscribe(platform::SystemEvent::screenParametersChanged,
                                            [&](const platform::SystemEventInfo &) { ++changes; });
    temp.write(described().lexically_relative(temp.path()), R"({"displays": [
        {"id": 1, "uuid": ")" + displayOne + R"(", "main": true,
         "frame": {"x": 0, "y": 0, "width": 1600, "height": 1000}},
        {"id": 3, "uuid": "33333333-3333-4333-8333-333333333333",
         "frame": {"x": -1200, "y": 0, "width": 1200, "height": 800}}]})");
    time.runUntilIdle();
    EXPECT_GE(changes, 1);

    std::set<std::string> live;
    for (const auto &display : desktop->world()->displays) {
        live.insert(display.uuid.value_or(""));
    }
    const Outcome call = run({"displays", "--json"});
    ASSERT_EQ(call.status, 0) << call.err;
    std::set<std::string> called;
    const JSONValue result = json(call);
    const JSONValue *displays = result["displays"];
    ASSERT_TRUE(displays != nullptr && displays->arrayValue() != nullptr);
    for (const JSONValue &display : *displays->arrayValue()) {
        if (const JSONValue *uuid = display["uuid"]; uuid != nullptr && uuid->stringValue()) {
            called.insert(*uuid->stringValue());
        }
    }
    EXPECT_EQ(live, (std::set<std::string>{displayOne, "33333333-3333-4333-8333-333333333333"}));
    EXPECT_EQ(called, live);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
