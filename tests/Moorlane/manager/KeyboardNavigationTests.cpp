// Keyboard navigation of the docks end to end on the simulated desktop: the focus shortcut's
// toggle takes the keyboard and hands it back, keys through the simulated input move the ring,
// type ahead, open and move tiles and go from dock to dock, and clicks, other applications and
// rebuilds end or follow it.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "foundation/Url.h"
#include "platform/access/AccessibleElement.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/Input.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::KeyCode;
using platform::Modifier;
using platform::ModifierFlags;

// A view of the application's own window that takes the keyboard; with `field`, a text field
// that edits through the window's field editor.
class Responder final : public platform::View {
  public:
    // A plain view by default. With true the window edits on its behalf, which tests see through
    // fieldEditorControl.
    explicit Responder(bool field = false) : field_(field) {}
    bool acceptsFirstResponder() const override { return true; }
    bool editsThroughFieldEditor() const override { return field_; }

  private:
    bool field_;
};

// A web link named `name`, at an address of the name with its spaces as hyphens.
DockItem link(const std::string &name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), ' ', '-');
    return DockItem::link(Url::parse("https://example.com/" + path).value(), name);
}

// Runs one bottom dock with a fixed list and sends it simulated keys. The helpers read the ring,
// the keyboard holds and the key window, so that each test can check that navigation took all of
// them and gave all of them back.
class DockKeyNavigation : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        // Only the dock's own items make tiles: no application runs that would show beside
        // them. The pointer rests in the middle of the screen, away from every dock.
        app.desktop->quit(201);
        movePointer({720, 450});
        dock = startOnSharedTabs();
        // The positions matter to some tests: Mail is tile 0, the separator 1, Maps 2, Music 3,
        // the spacer 4, Éclair 5 and Notes 6.
        setItems(dock, {link("Mail"), DockItem::separator(), link("Maps"), link("Music"),
                        DockItem::spacer(SpacerSize::large), link("Éclair"), link("Notes")});
        // The feature is picked by its type from those the manager runs, so the tests drive the
        // very object that is wired to the docks. Without a match the pointer stays null and the
        // assertion below stops the setup.
        for (const auto &each : manager->features()) {
            if (const auto found = std::dynamic_pointer_cast<KeyboardFeature>(each)) {
                feature = found;
            }
        }
        ASSERT_TRUE(feature);
    }

    // Replaces the whole list of the tab the dock shows and lets the tiles be rebuilt before it
    // returns. A failed assertion in here ends this helper but not the test that called it.
    void setItems(const Uuid &dockID, std::vector<DockItem> items) {
        ASSERT_TRUE(manager->change(manager->shownContent(dockID), dockID,
                                    [&](DockLayout &layout) { layout.items = items; }));
        app.time.runUntilIdle();
    }
    DockBarView &bar(const Uuid &dockID) { return manager->controller(dockID)->barView(); }
    // The title of the tile with the ring; empty without one.
    std::string ringed(const Uuid &dockID) {
        DockBarView &view = bar(dockID);
        if (!view.keyboardSelection()) {
            return "";
        }
        for (const Tile &tile : view.tiles) {
            if (tile.identity() == *view.keyboardSelection()) {
                return tile.title;
            }
        }
        // The ring names a tile that is no longer in the bar. The mark differs from the empty
        // string, so a test that expects no ring fails as well.
        return "?";
    }
    // The titles of the icon tiles in bar order; separators and spacers have another slot and are
    // left out. Tiles beyond the dock's own items would be listed too.
    std::vector<std::string> titles() {
        std::vector<std::string> found;
        for (const Tile &tile : bar(dock).tiles) {
            if (tile.slot == TileSlot::icon) {
                found.push_back(tile.title);
            }
        }
        return found;
    }
    // Sends the key through the simulated input and runs the loop, so what it sets off has
    // happened when this returns.
    void key(std::uint16_t code, ModifierFlags modifiers = {}, std::string characters = "") {
        input.key(code, modifiers, std::move(characters));
        app.time.runUntilIdle();
    }
    // Sends the whole text as a single key event. The key code is the same for any text, so the
    // characters alone can make a match.
    void type(const std::string &characters) { key(0, {}, characters); }
    // True while the controller has an extra hold with the reason "keyboard". The dock must have a
    // controller.
    bool holdsKeyboard(const Uuid &dockID) {
        const auto controller = manager->controller(dockID);
        for (const auto &[token, reason] : controller->extraHolds) {
            if (reason == "keyboard") {
                return true;
            }
        }
        return false;
    }
    // Counts the entries and does not just look for one, so that an entry taken twice or left
    // behind shows up.
    std::size_t keyboardHolders() {
        std::size_t count = 0;
        for (const auto &holder : manager->keyFocus().stack()) {
            count += holder.name == "keyboard" ? 1 : 0;
        }
        return count;
    }
    // A titled window of the application, key, with the responder first.
    std::shared_ptr<platform::Window> ownWindow(const std::shared_ptr<Responder> &responder) {
        auto window =
            app.record->windows->makeWindow({.nonactivatingPanel = false, .borderless = false});
        window->setFrame({{100, 300}, {400, 300}}, false);
        auto content = std::make_shared<platform::View>();
        content->setFrame({{0, 0}, {400, 300}});
        responder->setFrame({{20, 20}, {200, 24}});
        content->addSubview(responder);
        window->setContentView(content);
        // Shown, then made key, then given its first responder, so that a test starts with this
        // window owning the keyboard.
        window->orderFrontRegardless();
        window->makeKey();
        window->makeFirstResponder(responder.get());
        app.time.runUntilIdle();
        return window;
    }
    // A second dock on the left edge of the same display, with its own items.
    Uuid addLeftDock() {
        // Filled inside the edit and stays empty when no dock could be added.
        std::optional<Uuid> added;
        EXPECT_TRUE(manager->edit([&](DockSettings &s) {
            added = s.addDock(s.docks.front().displayUUID, DockEdge::left);
            if (added) {
                // With items of its own, a later setItems on this dock leaves the list of the
                // bottom dock alone.
                s.setUsesOwnItems(true, *added);
            }
        }));
        app.time.runUntilIdle();
        // A default ID stands for failure; callers notice when they ask for its controller.
        return added.value_or(Uuid());
    }
    // Calls the feature directly, past the shortcut itself, and lets the loop settle.
    void toggle() {
        feature->toggle();
        app.time.runUntilIdle();
    }

    // Built with the fixture object on the same record and desktop that the manager uses, so
    // clicks and keys reach its windows.
    platform::sim::Input input{*app.record, *app.desktop};
    Uuid dock;
    std::shared_ptr<KeyboardFeature> feature;
};

TEST_F(DockKeyNavigation, TheToggleTakesTheKeyboardAndASecondOneHandsItBack) {
    const auto responder = std::make_shared<Responder>();
    const auto window = ownWindow(responder);
    ASSERT_EQ(app.record->windows->keyWindow(), window);

    toggle();
    const auto controller = manager->controller(dock);
    ASSERT_TRUE(feature->state().active);
    EXPECT_EQ(feature->state().dockID, dock);
    EXPECT_FALSE(feature->state().onStrip);
    EXPECT_EQ(ringed(dock), "Mail") << "the first tile";
    EXPECT_EQ(app.record->windows->keyWindow(), controller->panel());
    // It is not enough for the panel to be key: keys arrive at the bar because it is the first
    // responder.
    EXPECT_EQ(controller->panel()->firstResponder(), &bar(dock));
    EXPECT_TRUE(holdsKeyboard(dock));
    EXPECT_EQ(keyboardHolders(), 1u);

    toggle();
    EXPECT_FALSE(feature->state().active);
    // The whole state is compared with a fresh one, so a dock ID left over from the last round
    // would fail.
    EXPECT_EQ(feature->state(), KeyboardFeature::State{});
    EXPECT_EQ(ringed(dock), "");
    EXPECT_FALSE(holdsKeyboard(dock));
    EXPECT_EQ(keyboardHolders(), 0u);
    // Both halves have to come back: the window that was key, and inside it the view that had the
    // focus.
    EXPECT_EQ(app.record->windows->keyWindow(), window);
    EXPECT_EQ(window->firstResponder(), responder.get());
}

TEST_F(DockKeyNavigation, AssistiveClientsFollowTheRing) {
    std::vector<std::string> focused;
    // Replaces the hook through which the bar tells assistive clients, and keeps the notices about
    // focus alone.
    bar(dock).accessibilityPost = [&](platform::AccessibleElement &element,
                                      platform::AccessibleNotification notification) {
        if (notification == platform::AccessibleNotification::focusedElementChanged) {
            focused.push_back(element.identifier());
        }
    };
    // Identities are read from the tiles at the time of the check and compared with the
    // identifiers that were posted.
    const auto identity = [&](std::size_t index) { return bar(dock).tiles[index].identity(); };
    toggle();
    // Told once the bar has the keyboard, and at every move of the ring.
    ASSERT_EQ(focused, std::vector<std::string>{identity(0)});
    key(KeyCode::rightArrow);
    // From tile 0 straight to tile 2: the separator between them gets neither the ring nor a
    // notice.
    EXPECT_EQ(focused, (std::vector<std::string>{identity(0), identity(2)}));
}

TEST_F(DockKeyNavigation, EscapeHandsTheKeyboardBackToTheFieldBeingEdited) {
    const auto field = std::make_shared<Responder>(/*field=*/true);
    const auto window = ownWindow(field);
    // While a field is being edited the window names it as the control of its field editor, so
    // that is compared here and not the first responder.
    ASSERT_EQ(window->fieldEditorControl(), field.get());

    toggle();
    ASSERT_TRUE(feature->state().active);
    key(KeyCode::escape);
    EXPECT_FALSE(feature->state().active);
    EXPECT_EQ(app.record->windows->keyWindow(), window);
    EXPECT_EQ(window->fieldEditorControl(), field.get()) << "the field edits again";
}

TEST_F(DockKeyNavigation, WithoutAKeyWindowTheApplicationInFrontIsActivatedAgain) {
    app.desktop->launch({.pid = 42, .bundleID = "org.example.atlas", .name = "Atlas"});
    app.desktop->activate(42);
    app.time.runUntilIdle();
    // The application has no window that is key, so at the end there is none to hand the keyboard
    // back to.
    ASSERT_EQ(app.record->windows->keyWindow(), nullptr);

    toggle();
    ASSERT_TRUE(feature->state().active) << "the panel turns key without activating";
    // Counts the recorded activations of process 42 alone.
    const auto activations = [&] {
        std::size_t count = 0;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            count += call.name == "activate" && call.arguments.front() == "42" ? 1 : 0;
        }
        return count;
    };
    // The log may already hold the activation made in the setup above, so the check is for one
    // more and not for a total.
    const std::size_t before = activations();
    key(KeyCode::escape);
    EXPECT_FALSE(feature->state().active);
    EXPECT_EQ(activations(), before + 1);
}

TEST_F(DockKeyNavigation, TheArrowsMoveAlongTheBarWithoutWrappingOverSeparatorsAndSpacers) {
    toggle();
    ASSERT_EQ(ringed(dock), "Mail");
    // More icon tiles may follow the dock's own, so five are compared and the last one is taken
    // from the list itself.
    const std::vector<std::string> icons = titles();
    ASSERT_GE(icons.size(), 5u);
    ASSERT_EQ(std::vector<std::string>(icons.begin(), icons.begin() + 5),
              (std::vector<std::string>{"Mail", "Maps", "Music", "Éclair", "Notes"}));

    struct Step {
        std::uint16_t code;
        std::string ringed;
    };
    // The steps build on each other: each key starts from the tile where the one before left the
    // ring.
    const Step steps[] = {
        {KeyCode::leftArrow, "Mail"},        // no wrap at the start
        {KeyCode::rightArrow, "Maps"},       // over the separator
        {KeyCode::rightArrow, "Music"},      //
        {KeyCode::rightArrow, "Éclair"},     // over the spacer
        {KeyCode::leftArrow, "Music"},       //
        {KeyCode::end, icons.back()},        // the last tile
        {KeyCode::rightArrow, icons.back()}, // no wrap at the end
        {KeyCode::home, "Mail"},
    };
    for (const Step &step : steps) {
        key(step.code);
        EXPECT_EQ(ringed(dock), step.ringed) << ::testing::Message() << "key " << step.code;
    }
    EXPECT_TRUE(feature->state().active);
}

TEST_F(DockKeyNavigation, KeysThatAreNotForNavigationGoOn) {
    toggle();
    DockBarView &view = bar(dock);
    // Hands the event straight to the feature, because its return value is what counts here: true
    // when it took the key, false when the key goes on to others.
    const auto press = [&](std::uint16_t code, ModifierFlags modifiers, std::string characters) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.window = view.window();
        event.keyCode = code;
        event.modifiers = modifiers;
        event.characters = std::move(characters);
        event.timestamp = app.record->clock->uptime();
        return feature->keyDown(event, view);
    };
    struct Case {
        const char *what;
        std::uint16_t code;
        ModifierFlags modifiers;
        std::string characters;
        bool taken;
    };
    // The last row is the counterpart to the rest: a handler that refused every key would pass the
    // others.
    const Case cases[] = {
        {"the arrow out of the screen on a bottom dock", KeyCode::downArrow, {}, "", false},
        {"Command-C", 8, Modifier::command, "c", false},
        {"Control-arrow", KeyCode::rightArrow, Modifier::control, "", false},
        {"an unknown key without characters", 200, {}, "", false},
        {"a control character", 200, {}, "\x07", false},
        {"a function key's character", 122, {}, "\xEF\x9C\x84", false}, // U+F704
        {"the arrow along the bar", KeyCode::rightArrow, {}, "", true},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(press(each.code, each.modifiers, each.characters), each.taken) << each.what;
    }
    // The ring started on Mail and is one step further, so none of the refused keys moved it on
    // the way.
    EXPECT_EQ(ringed(dock), "Maps") << "only the last key moved the ring";
    // Another dock's bar is not the one with focus.
    EXPECT_TRUE(feature->state().active);
}

TEST_F(DockKeyNavigation, TypingSelectsByTheStartOfTheTitleFoldingCaseAccentsAndWidth) {
    toggle();
    // The search for a first letter starts behind the current tile: Mail fits too, but the ring
    // goes on to Maps.
    type("m");
    EXPECT_EQ(ringed(dock), "Maps") << "the next tile starting with m";
    type("M");
    EXPECT_EQ(ringed(dock), "Music") << "the same letter again steps on";
    type("m");
    EXPECT_EQ(ringed(dock), "Mail") << "wrapping around";
    // The repeated letter has not piled up. The text is still a single m, so this makes "mu",
    // which Music matches where the search now starts anew at Mail.
    type("u");
    EXPECT_EQ(ringed(dock), "Music") << "\"mu\" from the current tile";

    // After a pause the next letter starts a new search; accents and width fold away.
    app.time.advance(1.5);
    // Without the pause the text would have grown to "mue", which none of these titles starts
    // with.
    type("e");
    EXPECT_EQ(ringed(dock), "Éclair");
    // Again longer than the second during which typed characters are joined to one text.
    app.time.advance(1.5);
    type("\xEF\xBD\x8E"); // full-width n
    EXPECT_EQ(ringed(dock), "Notes");
    EXPECT_TRUE(feature->state().active);
}

TEST_F(DockKeyNavigation, SpaceWithinASecondOfTypingIsPartOfTheText) {
    // Mail and "M Radio" both start with m, so only the space can tell them apart.
    setItems(dock, {link("Mail"), link("M Radio"), link("Notes")});
    toggle();
    // Starting from the last tile, the search for m wraps and meets Mail before "M Radio".
    key(KeyCode::end);
    ASSERT_EQ(ringed(dock), "Notes");
    type("m");
    ASSERT_EQ(ringed(dock), "Mail");
    // "m " matches from the current tile on.
    key(KeyCode::space, {}, " ");
    // Mail does not start with "m ", so the ring has to move on from it.
    EXPECT_EQ(ringed(dock), "M Radio");
    EXPECT_TRUE(feature->state().active);
}

TEST_F(DockKeyNavigation, TheTypedTextKeepsAtMostSixtyFourCharacters) {
    const std::string sixtyFour(64, 'x');
    // The third title is the second with a y added, 65 characters in all, so a text of that length
    // would fit it alone.
    setItems(dock, {link("Mail"), link(sixtyFour), link(sixtyFour + "y")});
    toggle();
    type("x");
    // One character and 63 more make 64, the most that is kept. They come in one event and so do
    // not count as the same letter pressed again and again.
    type(std::string(63, 'x'));
    ASSERT_EQ(ringed(dock), sixtyFour);
    // A 65th character is not added, so the text still matches the tile it found.
    type("y");
    // Had the y been kept, the text would match the third tile and the ring would have moved
    // there.
    EXPECT_EQ(ringed(dock), sixtyFour);
}

TEST_F(DockKeyNavigation, ReturnOpensTheTileAsAClickWould) {
    toggle();
    key(KeyCode::rightArrow);
    key(KeyCode::returnKey);
    // The list holds this one address, so the tile was opened once and no other with it.
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"https://example.com/Maps"});
    // Opening a tile does not end navigation.
    EXPECT_TRUE(feature->state().active);
}

TEST_F(DockKeyNavigation, OptionWithAnArrowMovesTheItemWithinItsListAndTheRingFollows) {
    toggle();
    // Reads the settings and not the tiles, so it shows what was stored. Separators and spacers
    // both appear as a dash.
    const auto items = [&] {
        std::vector<std::string> names;
        const DockLayout &layout = manager->settings->layout(*manager->shownContent(dock));
        for (const DockItem &item : layout.items) {
            names.push_back(item.kind == DockItemKind::link ? *item.name : "-");
        }
        return names;
    };
    // The first item with Option and the back arrow: nothing changes.
    const auto before = items();
    // The first place in the list is a hard end: the item does not wrap round to the back.
    key(KeyCode::leftArrow, Modifier::option);
    EXPECT_EQ(items(), before);

    // A move goes by places in the list, and a separator takes up one. Mail changes places with it
    // and needs a second press to pass Maps, whereas the ring alone would cross the separator in
    // one.
    key(KeyCode::rightArrow, Modifier::option);
    EXPECT_EQ(items(),
              (std::vector<std::string>{"-", "Mail", "Maps", "Music", "-", "Éclair", "Notes"}));
    EXPECT_EQ(ringed(dock), "Mail") << "the ring stays on the moved item";
    key(KeyCode::rightArrow, Modifier::option);
    EXPECT_EQ(items(),
              (std::vector<std::string>{"-", "Maps", "Mail", "Music", "-", "Éclair", "Notes"}));
    // The opposite arrow undoes exactly one step, back to the order after the first move.
    key(KeyCode::leftArrow, Modifier::option);
    EXPECT_EQ(items(),
              (std::vector<std::string>{"-", "Mail", "Maps", "Music", "-", "Éclair", "Notes"}));
    EXPECT_EQ(ringed(dock), "Mail");
}

TEST_F(DockKeyNavigation, TabGoesFromDockToDockAndStaysOnTheOnlyOne) {
    toggle();
    // Moves the ring off the first tile, so that a Tab which began the same dock anew would show.
    key(KeyCode::rightArrow);
    key(KeyCode::tab);
    EXPECT_EQ(feature->state().dockID, dock) << "the only dock keeps focus";
    EXPECT_EQ(ringed(dock), "Maps");

    const Uuid left = addLeftDock();
    ASSERT_TRUE(manager->controller(left));
    setItems(left, {link("Left One"), link("Left Two")});
    // A dock that appears during navigation does not draw the focus to itself.
    ASSERT_EQ(feature->state().dockID, dock);

    key(KeyCode::tab);
    EXPECT_EQ(feature->state().dockID, left);
    EXPECT_EQ(ringed(left), "Left One");
    EXPECT_EQ(ringed(dock), "") << "the ring leaves the other dock";
    EXPECT_TRUE(holdsKeyboard(left));
    EXPECT_FALSE(holdsKeyboard(dock));
    // On a left dock the arrows along the bar are Up and Down.
    key(KeyCode::downArrow);
    EXPECT_EQ(ringed(left), "Left Two");
    key(KeyCode::tab, Modifier::shift);
    EXPECT_EQ(feature->state().dockID, dock);
    // The ring was on Maps when the focus left this dock, and that place is not remembered.
    EXPECT_EQ(ringed(dock), "Mail") << "a dock focused anew starts at its first tile";

    // The focused dock closes: focus goes to the remaining one.
    key(KeyCode::tab);
    ASSERT_EQ(feature->state().dockID, left);
    // Removed while it has the focus, so the feature has to find another dock without any key
    // being pressed.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.removeDock(left); }));
    app.time.runUntilIdle();
    EXPECT_TRUE(feature->state().active);
    EXPECT_EQ(feature->state().dockID, dock);
    EXPECT_EQ(ringed(dock), "Mail");
}

TEST_F(DockKeyNavigation, TheMainDisplaysDocksComeFirstThenThoseOfOtherDisplays) {
    // Another display to the left of the main one: its dock comes first in the settings and
    // on the x axis, yet after the main display's in focus order.
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        world.displays.push_back(
            {.id = 2,
             .uuid = Uuid::nameBased("moorlane.simulated-display", {"2"}).text(),
             .name = "Left Display",
             .frame = {{-1280, 0}, {1280, 800}},
             .serial = 2});
    });
    // Lets the manager take notice of the new display before the test counts on it.
    reconcile();
    app.time.runUntilIdle();
    ASSERT_EQ(manager->displays->size(), 2u);
    const std::string mainDisplay = manager->settings->dock(dock)->displayUUID;
    std::optional<Uuid> far;
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        for (const DisplayInfo &display : manager->displays.value()) {
            if (display.uuid != mainDisplay) {
                // The manager may already have given the new display a dock of its own. That one
                // is used if it exists, and a new one is added otherwise.
                for (const DockConfig &each : s.docks) {
                    far = each.displayUUID == display.uuid ? std::optional(each.id) : far;
                }
                far = far ? far : s.addDock(display.uuid, DockEdge::bottom);
            }
        }
        ASSERT_TRUE(far);
        s.setUsesOwnItems(true, *far);
        // Puts the far dock first in the settings and keeps the order of the rest. The settings
        // now say the opposite of the expected focus order, so following them would fail.
        std::stable_partition(s.docks.begin(), s.docks.end(),
                              [&](const DockConfig &each) { return each.id == *far; });
    }));
    app.time.runUntilIdle();
    ASSERT_TRUE(far && manager->controller(*far));
    ASSERT_EQ(manager->settings->docks.front().id, *far);
    setItems(*far, {link("Far")});

    toggle();
    EXPECT_EQ(feature->state().dockID, dock);
    key(KeyCode::tab);
    EXPECT_EQ(feature->state().dockID, *far);
    EXPECT_EQ(ringed(*far), "Far");
    // Two docks form a ring: Tab on the second leads back to the first.
    key(KeyCode::tab);
    EXPECT_EQ(feature->state().dockID, dock);
}

TEST_F(DockKeyNavigation, TheStartDockIsTheOneUnderThePointer) {
    const Uuid left = addLeftDock();
    setItems(left, {link("Left One")});
    const auto controller = manager->controller(left);
    const Rect frame = controller->barFrame;
    // The pointer is placed before the toggle, since the dock to start on is chosen when
    // navigation begins.
    movePointer({frame.midX(), frame.midY()});
    toggle();
    EXPECT_EQ(feature->state().dockID, left);
    // Ends navigation; the toggle after the pointer has moved could not choose a dock otherwise.
    toggle();
    movePointer({720, 450});
    toggle();
    EXPECT_EQ(feature->state().dockID, dock) << "the bottom dock comes first in focus order";
}

TEST_F(DockKeyNavigation, ARebuildKeepsTheRingOnItsTileOrTheNearestOne) {
    toggle();
    // The ring is put on a tile that has neighbours on both sides and is not the first, so falling
    // back to the start would be seen.
    key(KeyCode::end);
    key(KeyCode::leftArrow);
    ASSERT_EQ(ringed(dock), "Éclair");
    // Changes the list through the manager and waits until the tiles are rebuilt.
    const auto edit = [&](const std::function<void(DockLayout &)> &change) {
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, change));
        app.time.runUntilIdle();
    };
    // An item added before it: the ring stays on the same tile.
    edit([](DockLayout &layout) { layout.items.insert(layout.items.begin(), link("Atlas")); });
    // The tile has moved from index 5 to 6, so the ring follows the identity of the tile and not
    // its place.
    EXPECT_EQ(ringed(dock), "Éclair");
    // Its tile gone: the nearest one takes the ring.
    edit([](DockLayout &layout) {
        std::erase_if(layout.items, [](const DockItem &item) { return item.name == "Éclair"; });
    });
    // Éclair was at index 6 behind the added Atlas. With it gone, Notes moves from 7 to 6.
    EXPECT_EQ(ringed(dock), "Notes") << "the tile now where it was";
    EXPECT_TRUE(feature->state().active);
}

TEST_F(DockKeyNavigation, AClickAnotherApplicationOrTheSettingEndNavigation) {
    // One way to end navigation, with a name for the failure message.
    struct Case {
        const char *what;
        std::function<void()> act;
    };
    // Running before navigation starts, so that the third case brings it to the front and does
    // nothing else.
    app.desktop->launch({.pid = 42, .bundleID = "org.example.atlas", .name = "Atlas"});
    app.time.runUntilIdle();
    const Case cases[] = {
        {"a click on the desktop",
         [&] {
             input.moveTo({720, 450});
             input.click();
         }},
        {"a click on the dock",
         [&] {
             // The frame is read when the case runs and not when the table is built.
             const Rect frame = manager->controller(dock)->barFrame;
             input.moveTo({frame.midX(), frame.midY()});
             input.click();
         }},
        {"another application in front", [&] { app.desktop->activate(42); }},
        {"keyboard navigation no longer available",
         [&] {
             // A copy of the present facts with a single field changed, published as a new
             // environment while navigation is active.
             RuntimeFacts sandboxed = manager->environment().facts;
             sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
             manager->publishedEnvironment.set(RuntimeEnvironment(sandboxed));
             // Noticed at the next tick at the latest.
             app.time.advance(5);
         }},
        {"the focus shortcut switched off",
         [&] { ASSERT_TRUE(manager->edit([](DockSettings &s) { s.focusShortcut = false; })); }},
    };
    // Kept from before the loop, because the sandbox case leaves a changed environment behind.
    const auto environment = manager->publishedEnvironment.value();
    for (const Case &each : cases) {
        // Each round restores what earlier cases changed: the environment, the setting, and the
        // pointer that a click left on the dock.
        manager->publishedEnvironment.set(environment);
        ASSERT_TRUE(manager->edit([](DockSettings &s) { s.focusShortcut = true; }));
        movePointer({720, 450});
        app.time.runUntilIdle();
        toggle();
        ASSERT_TRUE(feature->state().active) << each.what;
        each.act();
        app.time.runUntilIdle();
        EXPECT_FALSE(feature->state().active) << each.what;
        // However navigation ends, the hold on the dock and the entry among the keyboard holders
        // must both be gone. One left behind would carry over into the next case.
        EXPECT_FALSE(holdsKeyboard(dock)) << each.what;
        EXPECT_EQ(keyboardHolders(), 0u) << each.what;
    }
    // With the shortcut off, the toggle does nothing.
    toggle();
    // This depends on the order of the table: switching the shortcut off is the last case, and
    // nothing has turned it on again since.
    EXPECT_FALSE(feature->state().active);
}

TEST_F(DockKeyNavigation, APresentationRequestLastsWhileItsTileKeepsTheRing) {
    toggle();
    // A copy, so the item as it was can still be used after the list has changed.
    const DockItem mail = bar(dock).tiles.front().source.item.value();
    const auto request = feature->presentationRequest(mail, dock);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->isCurrent());
    int cancelled = 0;
    // Registered while the request is current, and expected to run once when the ring moves away.
    request->onCancel([&] { ++cancelled; });
    // Not for a tile without the ring, nor for another dock.
    EXPECT_FALSE(feature->presentationRequest(bar(dock).tiles[2].source.item.value(), dock));
    // The right item is not enough; the dock has to be the one with the focus too.
    EXPECT_FALSE(feature->presentationRequest(mail, Uuid::random()));

    key(KeyCode::rightArrow);
    EXPECT_FALSE(request->isCurrent());
    EXPECT_EQ(cancelled, 1);

    // A request made again is voided by the end of navigation, and an item changed meanwhile
    // voids the next one.
    key(KeyCode::leftArrow);
    // Made with the ring back on the tile, and separate from the request that was cancelled above.
    const auto again = feature->presentationRequest(mail, dock);
    ASSERT_TRUE(again && again->isCurrent());
    // Only the name differs. The item keeps its ID, so the request has to end because of the
    // changed content.
    DockItem renamed = mail;
    renamed.name = "Post";
    setItems(dock, {renamed, link("Maps")});
    EXPECT_FALSE(again->isCurrent());
    toggle();
    const auto late = feature->presentationRequest(renamed, dock);
    // Once navigation has ended no tile has the ring, so there is nothing to make a request for,
    // even with the item as it now stands.
    EXPECT_FALSE(late);
}

TEST_F(DockKeyNavigation, TheStripComesBeforeTheTilesWhenItOffersFocus) {
    addSharedTabsOnStrip({"Work", "Home"});
    DockTabsView &strip = bar(dock).tabsView();
    ASSERT_FALSE(strip.tabButtons().empty());
    // A strip that offers no focus would be passed over, and the checks below would then test
    // nothing.
    ASSERT_TRUE(strip.offersKeyboardFocus());
    const auto panel = manager->controller(dock)->panel();

    toggle();
    ASSERT_FALSE(feature->state().onStrip) << "the shortcut starts on the tiles";
    // Moves the ring to a tile other than the first, so that a return to it can be told from a
    // fresh start.
    type("map");
    ASSERT_EQ(ringed(dock), "Maps");
    // Shift-Tab from the tiles reaches the same dock's strip; the ring leaves the tiles.
    key(KeyCode::tab, Modifier::shift);
    EXPECT_TRUE(feature->state().onStrip);
    // There is a single focus: while the strip has it, no tile may show the ring.
    EXPECT_EQ(ringed(dock), "");
    EXPECT_TRUE(strip.acceptsKeyboardFocus);
    // Entering the strip puts the keyboard on its first tab button, still within the same panel.
    EXPECT_EQ(panel->firstResponder(), strip.tabButtons().front().get());
    // The strip hands its keys over through this route. It is set while the strip has the focus
    // and cleared when the focus leaves, as the checks below show.
    ASSERT_TRUE(strip.keyboardRoute);

    // The strip's own keys hand back: Tab to the tiles, where the ring comes back to its tile.
    key(KeyCode::tab);
    EXPECT_FALSE(feature->state().onStrip);
    // Within one dock the place of the ring is remembered, unlike for a dock that is focused anew
    // from another.
    EXPECT_EQ(ringed(dock), "Maps");
    EXPECT_FALSE(strip.acceptsKeyboardFocus);
    EXPECT_FALSE(strip.keyboardRoute);
    EXPECT_EQ(panel->firstResponder(), &bar(dock));
    // With one dock Tab wraps to its strip, and Escape there ends navigation with the
    // keyboard handed back.
    key(KeyCode::tab);
    ASSERT_TRUE(feature->state().onStrip);
    key(KeyCode::escape);
    EXPECT_FALSE(feature->state().active);
    // Leaving from the strip has to undo what entering it set up, just as going back to the tiles
    // does.
    EXPECT_FALSE(strip.acceptsKeyboardFocus);
    EXPECT_FALSE(strip.keyboardRoute);
}

TEST_F(DockKeyNavigation, TheToggleDoesNothingWithoutAFocusableDockOrWhileADockIsEdited) {
    // While edit mode edits a dock.
    ASSERT_TRUE(manager->editMode()->begin(dock, std::nullopt, nullptr));
    toggle();
    EXPECT_FALSE(feature->state().active);
    // Ends the editing before the second half, so that a refusal there can no longer be due to
    // edit mode.
    manager->editMode()->finish(/*returnFocus=*/false);
    // Only separators and spacers: nothing takes focus, and the keyboard stays.
    const auto responder = std::make_shared<Responder>();
    const auto window = ownWindow(responder);
    setItems(dock, {DockItem::separator(), DockItem::spacer(SpacerSize::large)});
    toggle();
    EXPECT_FALSE(feature->state().active);
    EXPECT_EQ(keyboardHolders(), 0u);
    // The refusal comes before anything is taken: the window is still key and its view still has
    // the focus.
    EXPECT_EQ(app.record->windows->keyWindow(), window);
    EXPECT_EQ(window->firstResponder(), responder.get());
}

TEST_F(DockKeyNavigation, AnotherWindowOfTheApplicationTurningKeyEndsNavigation) {
    toggle();
    ASSERT_TRUE(feature->state().active);
    const auto responder = std::make_shared<Responder>();
    // Making this window key is the event under test. The helper also runs the loop, so the
    // feature has had its turn to react.
    const auto window = ownWindow(responder);
    EXPECT_FALSE(feature->state().active);
    EXPECT_EQ(app.record->windows->keyWindow(), window) << "without taking the keyboard back";
    // Not taking the window back still means letting go: no entry for the keyboard may remain.
    EXPECT_EQ(keyboardHolders(), 0u);
}

TEST_F(DockKeyNavigation, ThePanelLosingTheKeyboardEndsNavigationATurnLater) {
    toggle();
    const auto panel = manager->controller(dock)->panel();
    ASSERT_EQ(app.record->windows->keyWindow(), panel);
    // Hiding the panel takes the keyboard from it without any key or click that the feature could
    // see.
    panel->orderOut();
    // Checked before the loop runs, which is what makes the delay visible.
    EXPECT_TRUE(feature->state().active) << "the loss is looked at on a later turn";
    app.time.runUntilIdle();
    EXPECT_FALSE(feature->state().active);
    EXPECT_EQ(keyboardHolders(), 0u);
}

// A tile popover that only shows its panel over its tile.
class TilePopover final : public DockPopover {
  public:
    DockPopoverPanel &panel() override { return panel_; }
    bool blocksHoverPreviews() const override { return false; }
    // Sets the frame of the panel to the rectangle of the anchor, so the test decides where the
    // popover lies and which clicks fall outside it.
    void willPresent(const PopoverAnchor &anchor) override {
        panel_.window().setFrame(anchor.screenRect, false);
    }
    void didDismiss(PopoverDismissReason) override {}
    // Gives the coordinator no reason to keep this popover through a rebuild of the bar.
    bool staysOpenAcrossRebuilds() const override { return false; }

  private:
    DockPopoverPanel panel_;
};

TEST_F(DockKeyNavigation, APopoverOpenedFromTheKeyboardTakesTheKeysUntilItCloses) {
    toggle();
    key(KeyCode::rightArrow);
    ASSERT_EQ(ringed(dock), "Maps");
    // Shows a new popover each time, 200 points square, centred over the bar with a gap of 10
    // points, and lets it take the keyboard.
    const auto present = [&] {
        const Rect bar = manager->controller(dock)->barFrame;
        manager->popovers().present(
            std::make_shared<TilePopover>(),
            {.dockID = dock,
             .screenRect = {{bar.midX() - 100, bar.maxY() + 10}, {200, 200}},
             .edge = DockEdge::bottom},
            /*takesKeyFocus=*/true);
        app.time.runUntilIdle();
    };
    present();
    ASSERT_TRUE(manager->popovers().current());
    EXPECT_TRUE(feature->state().active) << "the popover's panel may take the keyboard";

    // Escape closes the popover, and the dock's tiles have the keyboard again.
    key(KeyCode::escape);
    // One Escape closes one layer: the popover goes, and navigation stays until it is ended by
    // itself.
    EXPECT_FALSE(manager->popovers().current());
    EXPECT_TRUE(feature->state().active);
    EXPECT_EQ(ringed(dock), "Maps");
    EXPECT_EQ(app.record->windows->keyWindow(), manager->controller(dock)->panel());

    // A click outside it ends navigation with it.
    present();
    // Near the left edge and high up, outside both the popover and the bar, so the click belongs
    // to neither.
    input.moveTo({20, 700});
    input.click();
    app.time.runUntilIdle();
    EXPECT_FALSE(manager->popovers().current());
    EXPECT_FALSE(feature->state().active);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
