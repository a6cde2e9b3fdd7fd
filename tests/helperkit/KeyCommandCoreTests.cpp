// Key commands to another application of the simulated desktop: its menu item pressed when an
// enabled one carries the keyboard equivalent, else the two key events posted.
#include "helperkit/KeyCommandCore.h"

#include "platform/sim/CallLog.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Modifier;
using platform::sim::SimulatedAXClient;
using Item = SimulatedAXClient::MenuItem;

// Application 501 runs on a live desktop with accessibility trust granted. Each test gives it an
// Edit menu, sends keys through the core, and then compares two records: the elements pressed,
// kept by `ax`, and the postKey calls, kept in the desktop's log.
class KeyCommandCoreTest : public ::testing::Test {
  protected:
    KeyCommandCoreTest() {
        platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
        world.accessibilityTrusted = true;
        world.applications.push_back({.pid = 501, .name = "Atlas"});
        desktop = platform::sim::Desktop::live(world, time.mainLoop(), time.clock());
        ax = std::make_unique<SimulatedAXClient>(desktop, time.queues());
        // Writes to the desktop's own log, which is where posted() looks for its calls.
        monitors = std::make_unique<platform::sim::SimulatedEventMonitors>(desktop->log());
    }

    // The Edit menu's items, in order; each bar item's elements in order.
    std::vector<platform::AXElement> setEditMenu(std::vector<Item> items) {
        // File stands first so that Edit is bar item 1, the index that itemsOf() opens.
        ax->setMenuBar(501, {{.title = "File"}, {.title = "Edit", .children = std::move(items)}});
        return itemsOf(501);
    }
    // Walks from the application's menu bar to its bar items, then to the first child of bar item
    // 1, which is the menu holding the items. They come back in menu order, so a test names an
    // item by its index in the list it passed. std::get and at() throw on a tree of another shape,
    // so the test fails there instead of comparing the wrong element.
    std::vector<platform::AXElement> itemsOf(std::int32_t pid) {
        const auto bar =
            std::get<platform::AXValue>(ax->copyAttribute(ax->application(pid), "AXMenuBar"));
        const auto barItems =
            std::get<std::vector<platform::AXElement>>(std::get<platform::AXValue>(
                ax->copyAttribute(std::get<platform::AXElement>(bar), "AXChildren")));
        const auto menu = std::get<std::vector<platform::AXElement>>(
            std::get<platform::AXValue>(ax->copyAttribute(barItems.at(1), "AXChildren")));
        return std::get<std::vector<platform::AXElement>>(
            std::get<platform::AXValue>(ax->copyAttribute(menu.at(0), "AXChildren")));
    }
    KeyCommandCore::Outcome send(std::uint16_t key, platform::ModifierFlags flags,
                                 bool stillMeant = true) {
        // The recheck gives a fixed answer, and the wait only counts its calls, so repeated
        // searches take no real time.
        return KeyCommandCore::send(key, flags, 501, [stillMeant] { return stillMeant; },
                                    {ax.get(), *monitors, [this] { ++waits; }});
    }
    // The arguments of the postKey calls made so far in the test: process, key code, raw flags,
    // then "down" or "up".
    std::vector<std::vector<std::string>> posted() const {
        std::vector<std::vector<std::string>> keys;
        for (const auto &call : desktop->log().calls("monitors")) {
            if (call.name == "postKey") {
                keys.push_back(call.arguments);
            }
        }
        return keys;
    }

    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop;
    std::unique_ptr<SimulatedAXClient> ax;
    std::unique_ptr<platform::sim::SimulatedEventMonitors> monitors;
    int waits = 0;
};

TEST_F(KeyCommandCoreTest, AnEnabledMenuItemIsPressedInsteadOfPostingKeys) {
    // Cut comes first so that pressing simply the first item would not pass the comparison with
    // items.at(1).
    const auto items = setEditMenu({{.title = "Cut", .commandChar = "X", .modifiers = 0},
                                    {.title = "Copy", .commandChar = "c"}});
    EXPECT_EQ(send(KeyCommandCore::keyC, Modifier::command), KeyCommandCore::Outcome::sent);
    EXPECT_EQ(ax->pressed(), std::vector<platform::AXElement>{items.at(1)})
        << "no modifiers value counts as 0; the character by its upper case";
    EXPECT_TRUE(posted().empty());
    // The item is found by the first search, so nothing is waited for.
    EXPECT_EQ(waits, 0);
}

TEST_F(KeyCommandCoreTest, UndoAndRedoAreToldApartByShift) {
    const auto items = setEditMenu({{.title = "Undo", .commandChar = "Z", .modifiers = 0},
                                    {.title = "Redo", .commandChar = "Z", .modifiers = 1}});
    // Redo is sent first: a match by character alone would find Undo, the earlier item, both
    // times.
    send(KeyCommandCore::keyZ, Modifier::command | Modifier::shift);
    send(KeyCommandCore::keyZ, Modifier::command);
    EXPECT_EQ(ax->pressed(), (std::vector<platform::AXElement>{items.at(1), items.at(0)}));
    EXPECT_TRUE(posted().empty());
}

TEST_F(KeyCommandCoreTest, WithoutAnEnabledItemTheTwoKeyEventsArePosted) {
    setEditMenu({{.title = "Paste", .enabled = false, .commandChar = "V"}});
    // `waits` is the count expected before the events are posted. The disabled Paste is searched
    // for again after each of three waits; the other two rows go to the events without waiting.
    const struct {
        const char *name;
        std::uint16_t key;
        platform::ModifierFlags flags;
        int waits;
    } cases[] = {
        {"disabled through every search", KeyCommandCore::keyV, Modifier::command, 3},
        {"a key outside the table", 0, Modifier::command, 0},
        {"no Command", KeyCommandCore::keyV, Modifier::control, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all rows, so the counter is reset here, while the log keeps
        // growing: the second row starts with `before` at 2 and reads entries 2 and 3.
        waits = 0;
        const std::size_t before = posted().size();
        EXPECT_EQ(send(c.key, c.flags), KeyCommandCore::Outcome::sent);
        const auto keys = posted();
        ASSERT_EQ(keys.size(), before + 2);
        EXPECT_EQ(keys[before], (std::vector<std::string>{"501", std::to_string(c.key),
                                                          std::to_string(c.flags.raw()), "down"}));
        EXPECT_EQ(keys[before + 1].back(), "up");
        EXPECT_EQ(waits, c.waits);
    }
    EXPECT_TRUE(ax->pressed().empty());
}

TEST_F(KeyCommandCoreTest, ARecheckThatFailsOrNoEventsSendNothing) {
    setEditMenu({{.title = "Copy", .commandChar = "C"}});
    // Copy is enabled and matches, so the refusal comes from the recheck alone.
    EXPECT_EQ(send(KeyCommandCore::keyC, Modifier::command, false),
              KeyCommandCore::Outcome::targetRefused);
    monitors->setKeysUnavailable(true);
    // No item in this menu carries V, so only the key events could deliver it, and those are now
    // unavailable.
    EXPECT_EQ(send(KeyCommandCore::keyV, Modifier::command),
              KeyCommandCore::Outcome::eventsUnavailable);
    EXPECT_TRUE(ax->pressed().empty());
    EXPECT_TRUE(posted().empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
