// A running application's window titles shortened to the menu's width, and its quit closure:
// the pid checked when chosen, helper quits sent as the user's and their failures heard.
#include "Moorlane/menus/RunningAppEntries.h"

#include "foundation/Unicode.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Ten points per character: widths are easy to reason about.
double measureCharacters(std::string_view text) {
    // Counts graphemes, not bytes: the ellipsis, three bytes in UTF-8, weighs 10 like a letter.
    return 10.0 * static_cast<double>(unicode::graphemeCount(text));
}

// The ellipsis counts towards the width. At 100 ten characters fit: five in front, the ellipsis,
// four behind. At 110 the eleventh goes to the tail. "Two" at 25 has room for two characters, so
// one letter and the ellipsis remain. The last case fits easily and shows the cleaning alone: line
// break and tab become spaces, the direction override vanishes.
TEST(WindowMenuTitle, ShortenedInTheMiddleByBisection) {
    const struct {
        std::string title;
        double width;
        std::string expected;
    } cases[] = {
        {"Report", 60, "Report"},
        {"Quarterly Report", 100, "Quart…port"},
        {"Quarterly Report", 110, "Quart…eport"},
        {"Ab  cdef", 50, "Ab…ef"},
        {"W", 5, "\u2026"},
        {"Two", 25, "T…"},
        {"Line\nbreak\tand\u202espoof", 1000, "Line break andspoof"},
    };
    for (const auto &c : cases) {
        const std::string shown = windowMenuTitle(c.title, c.width, measureCharacters);
        EXPECT_EQ(shown, c.expected) << c.title;
        // Leaves out "W": its ellipsis alone measures 10 against a width of 5, so the result
        // cannot fit.
        if (c.title.size() > 1) {
            EXPECT_LE(measureCharacters(shown), std::max(c.width, 10.0)) << c.title;
        }
    }
}

TEST(WindowMenuTitle, AHugeTitleIsClippedBeforeItIsMeasured) {
    std::size_t longest = 0;
    const std::string shown =
        windowMenuTitle(std::string(2 * 1024 * 1024, 'x'), 320, [&](std::string_view text) {
            longest = std::max(longest, text.size());
            return measureCharacters(text);
        });
    // This limit is in bytes and holds for every text handed to the measuring function, so the
    // cost does not grow with the title.
    EXPECT_LE(longest, 200u);
    // 320 points at ten per character: 31 letters and the ellipsis.
    EXPECT_EQ(unicode::graphemeCount(shown), 32u);
}

// Runs quit closures against a simulated desktop. The desktop takes its main loop and clock from
// the virtual time, which is therefore declared first and destroyed last.
struct Quitting : ::testing::Test {
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop = platform::sim::Desktop::live(
        platform::sim::DesktopWorld::standard(), time.mainLoop(), time.clock());
    int beeps = 0;
    struct Sent {
        std::int32_t pid;
        bool force;
    };
    std::vector<Sent> sent;
    bool helperSucceeds = true;

    // Gives, in order, the helper's quit, the lookup by pid and the beep. The closures read the
    // fixture when called, so changing helperSucceeds later also affects a quit closure made
    // earlier.
    QuitServices services() {
        return {[this](std::int32_t pid, bool force, std::function<void(bool)> reply) {
                    sent.push_back({pid, force});
                    reply(helperSucceeds);
                },
                [this](std::int32_t pid) { return desktop->application(pid); },
                [this] { ++beeps; }};
    }
};

TEST_F(Quitting, RoutesAndTheCheckWhenChosen) {
    auto app = desktop->launch({.pid = 42, .bundleID = "org.example.atlas", .launchDate = 5.0});
    // Without a route there is no closure at all, rather than one that does nothing.
    EXPECT_FALSE(quitter(app, QuitRoute::none, services()));

    auto helper = quitter(app, QuitRoute::helper, services());
    ASSERT_TRUE(helper);
    (*helper)(true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].pid, 42);
    EXPECT_TRUE(sent[0].force);
    EXPECT_EQ(beeps, 0);

    helperSucceeds = false;
    (*helper)(false);
    // The request did go out; the beep comes from the helper's reply, not from the check of the
    // pid.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(beeps, 1);

    auto direct = quitter(app, QuitRoute::direct, services());
    ASSERT_TRUE(direct);
    (*direct)(false);
    time.runUntilIdle();
    EXPECT_TRUE(app->isTerminated());
    // Still the one beep from the refused helper quit: a direct quit that works is silent.
    EXPECT_EQ(beeps, 1);
}

TEST_F(Quitting, AReusedPidIsNeverQuit) {
    auto app = desktop->launch({.pid = 42, .bundleID = "org.example.atlas", .launchDate = 5.0});
    auto quit = quitter(app, QuitRoute::helper, services());
    ASSERT_TRUE(quit);
    // Frees pid 42, while the closure made above still stands for the application that had it.
    desktop->quit(42);
    time.runUntilIdle();
    // Another program now runs with the same pid.
    auto other = desktop->launch({.pid = 42, .bundleID = "org.example.other", .launchDate = 9.0});
    (*quit)(true);
    // The check comes before the helper is asked, so no request reaches it for the wrong program.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(other->isTerminated());

    // The direct route checks the same way.
    auto direct = quitter(app, QuitRoute::direct, services());
    // A closure is handed out even for an application that has already ended; the check waits
    // until it is run.
    ASSERT_TRUE(direct);
    (*direct)(true);
    time.runUntilIdle();
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(other->isTerminated());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
