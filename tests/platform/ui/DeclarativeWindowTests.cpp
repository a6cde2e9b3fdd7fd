// A document window of the simulated desktop: its content size held within bounds, its frame
// kept under an autosave name, centred when none is kept, closed and miniaturised, and its keys
// seen first by its event filter, then by the hosted tree.
#include "platform/desktop/Screens.h"
#include "platform/input/Event.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::KeyCode;
using platform::Modifier;

// The base is set up before the members, so the platform and desktop that input dereferences
// already exist. The tests also run the virtual time that comes with it.
class DeclarativeWindowTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    DeclarativeWindowTest() : SimulatedRecord({.install = true}) {}

    // The bounds are set before a test gives the window a frame, so later resizes and restored
    // frames are held to 900 by 600 up to 1280 by 1400.
    std::shared_ptr<platform::Window> makeDocument() {
        auto window = platform->windows->makeWindow(
            {.nonactivatingPanel = false, .borderless = false, .titled = true, .closable = true});
        window->setContentMinSize({900, 600});
        window->setContentMaxSize({1280, 1400});
        return window;
    }

    // The screen with the key window; the first one while no window is key.
    Rect mainVisibleFrame() const {
        // Also falls back to the first screen if the main ID matches none in the list. at() throws
        // on an empty list, so a desktop without screens fails the test instead of reading past
        // the end.
        const auto screens = platform->screens->screens();
        const auto main = platform->screens->mainScreenID();
        for (const platform::ScreenRecord &screen : screens) {
            if (main && screen.displayID == *main) {
                return screen.visibleFrame;
            }
        }
        return screens.at(0).visibleFrame;
    }

    platform::sim::Input input{*platform, *desktop};
};

// Width and height are held separately: 700 by 1000 becomes 900 by 1000. The frame's size is
// compared directly with the content bounds, so the title bar adds nothing to it here.
TEST_F(DeclarativeWindowTest, ResizesAreHeldWithinTheContentBoundsKeepingTheTopLeftCorner) {
    auto window = makeDocument();
    struct Case {
        Size requested;
        Size expected;
    };
    const Case cases[] = {
        {{1040, 800}, {1040, 800}}, {{500, 300}, {900, 600}},     {{2000, 2000}, {1280, 1400}},
        {{900, 600}, {900, 600}},   {{1280, 1400}, {1280, 1400}}, {{700, 1000}, {900, 1000}},
    };
    for (const Case &c : cases) {
        // With y up, keeping the top edge means moving the origin. A request for 500 by 300 at y =
        // 50 has its top at 350; grown to 600 high, the window starts at y = -250.
        window->setFrame({{100, 50}, c.requested}, true);
        const Rect frame = window->frame();
        EXPECT_EQ(frame.size, c.expected) << c.requested.width << " x " << c.requested.height;
        // Screen space is y up: the top edge stays where it was asked to be.
        EXPECT_EQ(frame.minX(), 100);
        EXPECT_EQ(frame.maxY(), 50 + c.requested.height);
    }
    // Sizing the content alone goes through the same bounds. The first call moves the window off
    // the minimum, so the second is seen to shrink it.
    window->setContentSize({1040, 800});
    window->setContentSize({10, 10});
    EXPECT_EQ(window->frame().size, (Size{900, 600}));
}

// setFrameAutosaveName() returns whether it restored a frame. From then on the window writes its
// frame to the defaults under "windowFrame." and the name.
TEST_F(DeclarativeWindowTest, TheFrameIsKeptUnderItsAutosaveNameAndANewWindowRestoresIt) {
    platform::UserDefaults &defaults = *platform->defaults;
    {
        auto window = makeDocument();
        window->setFrame({{0, 0}, {1040, 800}}, true);
        // Nothing saved yet: the caller centres the window on the main screen's visible frame.
        EXPECT_FALSE(window->setFrameAutosaveName("Settings", defaults));
        window->center(*platform->screens);
        const Rect visible = mainVisibleFrame();
        EXPECT_EQ(window->frame().midX(), visible.midX());
        EXPECT_EQ(window->frame().midY(), visible.midY());
        EXPECT_EQ(window->frame().size, (Size{1040, 800}));

        // Every move and resize is written at once.
        window->setFrame({{40, 60}, {1100, 700}}, true);
        EXPECT_EQ(defaults.value("windowFrame.Settings"),
                  (nlohmann::json{{"x", 40}, {"y", 60}, {"width", 1100}, {"height", 700}}));
        window->orderFrontRegardless();
        // This last frame, not the one checked in the defaults above, is what the next window has
        // to come up with.
        window->setFrame({{70, 80}, {1000, 650}}, true);
        EXPECT_TRUE(window->performClose());
        EXPECT_FALSE(window->isVisible());
    }
    // The first window is gone by now, so the frame can only come from the defaults, which belong
    // to the platform and outlive it.
    auto again = makeDocument();
    EXPECT_TRUE(again->setFrameAutosaveName("Settings", defaults));
    EXPECT_EQ(again->frame(), (Rect{{70, 80}, {1000, 650}}));

    // A frame saved under another name, or one that cannot be a frame, restores nothing; a
    // restored frame is held within the window's bounds.
    const nlohmann::json stored[] = {
        nlohmann::json{{"x", 1}, {"y", 2}, {"width", 0}, {"height", 700}},
        nlohmann::json{{"x", 1}, {"y", 2}, {"width", "wide"}, {"height", 700}},
        nlohmann::json{{"x", 1}, {"y", 2}, {"width", 1000}},
        nlohmann::json::array({1, 2, 1000, 700}),
        nlohmann::json("70 80 1000 650"),
    };
    // The values fail in different ways: a zero width, a width that is text, a missing height, and
    // two that are no object at all.
    for (const nlohmann::json &value : stored) {
        defaults.set("windowFrame.Broken", value);
        auto broken = makeDocument();
        // Given before the name, so that an untouched frame shows the stored value was rejected
        // whole, with neither its x nor its y taken over.
        broken->setFrame({{5, 5}, {950, 650}}, true);
        EXPECT_FALSE(broken->setFrameAutosaveName("Broken", defaults)) << value.dump();
        EXPECT_EQ(broken->frame(), (Rect{{5, 5}, {950, 650}})) << value.dump();
    }
    defaults.set("windowFrame.Small",
                 nlohmann::json{{"x", 10}, {"y", 20}, {"width", 300}, {"height", 200}});
    auto small = makeDocument();
    EXPECT_TRUE(small->setFrameAutosaveName("Small", defaults));
    // Grown from the top edge, as in a resize: the stored top is 20 + 200 = 220, and 220 - 600 =
    // -380.
    EXPECT_EQ(small->frame(), (Rect{{10, -380}, {900, 600}}));
}

TEST_F(DeclarativeWindowTest, ClosingTellsItsSubscribersAndMiniaturisingDoesNot) {
    auto window = makeDocument();
    window->setFrame({{0, 0}, {1040, 800}}, true);
    window->orderFrontRegardless();
    int closes = 0;
    // The subscription has to be held for as long as the callback is wanted. It is declared after
    // the counter it refers to, and so is destroyed before it.
    platform::Subscription willClose = window->onWillClose([&closes] { ++closes; });

    window->miniaturize();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isMiniaturized());
    EXPECT_EQ(closes, 0);
    window->deminiaturize();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMiniaturized());

    bool mayClose = false;
    // performClose() asks this first. On a refusal the window stays visible and the subscribers
    // hear nothing; the captured flag lets the answer change without setting a new callback.
    window->setShouldClose([&mayClose] { return mayClose; });
    EXPECT_FALSE(window->performClose());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closes, 0);
    mayClose = true;
    EXPECT_TRUE(window->performClose());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_EQ(closes, 1);

    // Dropping the subscription stops the callback. The closed window is ordered front again so
    // that close() has something to close, and the count stays at 1.
    willClose.reset();
    window->orderFrontRegardless();
    window->close();
    EXPECT_EQ(closes, 1);
    window->setToolbarIdentifier("Settings.toolbar");
    EXPECT_EQ(window->toolbarIdentifier(), "Settings.toolbar");
}

// The log records who saw a key and in what order, so one comparison checks both the route and
// where it stopped. A handler that returns true takes the key; one that returns false passes it
// on.
TEST_F(DeclarativeWindowTest, TheFilterSeesKeysBeforeTheTreeAndRestsWhileASheetIsPresented) {
    std::vector<std::string> log;
    bool sheetShown = false;
    // The body runs again on each rebuild and reads sheetShown by reference, which is how the test
    // presents and dismisses the sheet. The log and the flag are declared before the view, so they
    // outlive the closures it holds.
    Node root = component("page", [&](Context &ctx) {
        FocusState<int> focus = ctx.focusState<int>("focus");
        std::vector<Node> children;
        children.push_back(text("field")
                               .onKey([&log](std::uint16_t code) {
                                   log.push_back("field " + std::to_string(code));
                                   return code == KeyCode::escape;
                               })
                               .focused(focus, 1)
                               .anchor("field"));
        children.push_back(button("Done", [&log] {
                               log.push_back("cancel button");
                           }).keyboardShortcut(ShortcutRole::cancelAction));
        if (sheetShown) {
            children.push_back(sheet(text("sheet")));
        }
        return vstack({}, std::move(children));
    });
    auto view = std::make_shared<HostingView>(std::move(root), "Page");
    Host &host = view->host();
    // Last on the route: it hears only what the filter and the tree have left.
    host.setWindowKeyHandler([&log](std::uint16_t code, platform::ModifierFlags) {
        log.push_back("window " + std::to_string(code));
        return true;
    });
    auto window = makeDocument();
    window->setFrame({{100, 100}, {1040, 800}}, true);
    view->setFrame({{0, 0}, {1040, 800}});
    window->setContentView(view);
    window->orderFrontRegardless();
    window->makeKey();
    // Asserted, because without the view as first responder and the field focused the logs below
    // would say nothing about the order.
    ASSERT_TRUE(window->makeFirstResponder(view.get()));
    ASSERT_TRUE(host.focus(Query::anchor("field")));
    time.runUntilIdle();

    // Logs the key before deciding, so keys it lets through appear in the log too. Only D, code 2,
    // is taken.
    window->setEventFilter([&log](const platform::Event &event) {
        log.push_back("filter " + std::to_string(event.keyCode));
        return event.keyCode == KeyCode::d;
    });
    // Taken by the filter: the tree never sees it.
    input.key(KeyCode::d, {}, "d");
    // The focused node's Escape is its own, ahead of the cancel button and the window.
    input.key(KeyCode::escape);
    // What the focused node leaves goes to the cancel button, then to the window.
    input.key(KeyCode::returnKey);
    // Escape, code 53, stops at the field and so never gets to the cancel button. Return, code 36,
    // is not that button's key and passes on to the window.
    EXPECT_EQ(log, (std::vector<std::string>{"filter 2", "filter 53", "field 53", "filter 36",
                                             "field 36", "window 36"}));

    log.clear();
    sheetShown = true;
    // Changing the flag presents nothing by itself; the sheet appears when the loop has run the
    // rebuild.
    host.invalidate();
    time.runUntilIdle();
    EXPECT_TRUE(window->hasAttachedSheet());
    input.key(KeyCode::d, {}, "d");
    // The same D the filter took before now skips it, and the focused field as well, and goes to
    // the window's handler.
    EXPECT_EQ(log, (std::vector<std::string>{"window 2"}));

    log.clear();
    sheetShown = false;
    host.invalidate();
    time.runUntilIdle();
    EXPECT_FALSE(window->hasAttachedSheet());
    input.key(KeyCode::k, Modifier::command, "k");
    // The filter is back without having been set again. It leaves Command-K, code 40, which the
    // window hears with no entry from the field.
    EXPECT_EQ(log, (std::vector<std::string>{"filter 40", "window 40"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

// A key the press handler declines can still become a move or delete command, and failing that
// goes to the window. Commands and window keys share one log, so a case can tell which of them it
// became.
TEST_F(DeclarativeWindowTest, KeysReachTheTreeWithTheirPhaseFlagsAndCommands) {
    std::vector<KeyPress> presses;
    std::vector<std::string> commands;
    Node root = component("map", [&](Context &ctx) {
        FocusState<int> focus = ctx.focusState<int>("focus");
        return text("map")
            .onKeyPress([&presses](const KeyPress &press) {
                presses.push_back(press);
                return press.keyCode == KeyCode::d;
            })
            .onMoveCommand([&commands](MoveDirection direction) {
                // Indexed by the enumerator's value, so the names have to stand in the order of
                // MoveDirection: left is 0, down is 3.
                static constexpr const char *names[] = {"left", "right", "up", "down"};
                commands.push_back(names[static_cast<int>(direction)]);
            })
            .onDeleteCommand([&commands] { commands.push_back("delete"); })
            .focused(focus, 1)
            .anchor("map");
    });
    auto view = std::make_shared<HostingView>(std::move(root), "Map");
    Host &host = view->host();
    host.setWindowKeyHandler([&commands](std::uint16_t code, platform::ModifierFlags) {
        commands.push_back("window " + std::to_string(code));
        return true;
    });
    auto window = makeDocument();
    window->setFrame({{100, 100}, {1040, 800}}, true);
    view->setFrame({{0, 0}, {1040, 800}});
    window->setContentView(view);
    window->orderFrontRegardless();
    window->makeKey();
    ASSERT_TRUE(window->makeFirstResponder(view.get()));
    ASSERT_TRUE(host.focus(Query::anchor("map")));
    time.runUntilIdle();

    input.key(KeyCode::d, Modifier::command | Modifier::capsLock, "d");
    // The last argument marks the key as held down, which arrives as a second press with the
    // repeat phase.
    input.key(KeyCode::d, Modifier::command | Modifier::capsLock, "d", true);
    // Asserted before the presses are indexed, so a missing one ends the test instead of reading
    // outside the vector.
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].phase, KeyPhase::down);
    EXPECT_EQ(presses[1].phase, KeyPhase::repeat);
    EXPECT_EQ(presses[0].charactersIgnoringModifiers, "d");
    EXPECT_TRUE(presses[0].modifiers.contains(Modifier::capsLock));
    // Shortcuts compare the four keys, as before.
    EXPECT_EQ(presses[0].modifiers.commandKeys(), platform::ModifierFlags(Modifier::command));

    // The keypad, function and Shift flags leave an arrow or delete key a command; Command or
    // Option turns it into a plain key for the window.
    const struct {
        std::uint16_t code;
        platform::ModifierFlags modifiers;
        const char *heard;
    } cases[] = {
        {KeyCode::leftArrow, Modifier::numericPad | Modifier::function, "left"},
        {KeyCode::rightArrow, Modifier::numericPad | Modifier::function, "right"},
        {KeyCode::upArrow, Modifier::shift, "up"},
        {KeyCode::downArrow, {}, "down"},
        {KeyCode::deleteKey, {}, "delete"},
        {KeyCode::forwardDelete, Modifier::function, "delete"},
        // With Command it is no command: the window has it.
        {KeyCode::deleteKey, Modifier::command, "window 51"},
        {KeyCode::leftArrow, Modifier::option, "window 123"},
    };
    for (const auto &c : cases) {
        commands.clear();
        input.key(c.code, c.modifiers);
        // Comparing the whole vector also shows that the key was not heard twice, as a command and
        // by the window.
        EXPECT_EQ(commands, (std::vector<std::string>{c.heard})) << c.code;
    }
}

// Needs no platform, so it stands outside the fixture: the flags are plain values.
TEST(KeyFlags, TheKeyboardFlagsAreKeptAndTheFourKeysCompareAsBefore) {
    // Bits 17 to 20, one for each of the four keys.
    EXPECT_EQ(platform::ModifierFlags::mask, 0x1E0000u);
    const platform::ModifierFlags held =
        Modifier::command | Modifier::capsLock | Modifier::numericPad | Modifier::function;
    EXPECT_TRUE(held.contains(Modifier::capsLock));
    EXPECT_TRUE(held.contains(Modifier::numericPad));
    EXPECT_TRUE(held.contains(Modifier::function));
    // Caps Lock, keypad and function lie outside the mask, so only Command is left.
    EXPECT_EQ(held.raw() & platform::ModifierFlags::mask,
              static_cast<std::uint32_t>(Modifier::command));
    EXPECT_EQ(held.commandKeys(), platform::ModifierFlags(Modifier::command));
    // fromRaw keeps the four keys only, as its callers read stored shortcuts.
    EXPECT_EQ(platform::ModifierFlags::fromRaw(held.raw()),
              platform::ModifierFlags(Modifier::command));
    // Unlike fromRaw, this keeps Caps Lock, keypad and function along with the four keys. Bit 22
    // is none of the flags held, and it is dropped.
    EXPECT_EQ(platform::ModifierFlags::fromDeviceRaw(held.raw() | (1u << 22)), held);
    // Fixes the bit positions, which matter because raw values are stored: Shift and Command
    // together are bits 17 and 20.
    EXPECT_EQ(Modifier::shift | Modifier::command,
              platform::ModifierFlags::fromRaw((1u << 17) | (1u << 20)));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
