// The application's windows on the live simulated desktop: each one is a window of the
// application's pid in the window list, stacked by level and order-front, fading on virtual
// time, and key only where it is allowed to be.
#include "platform/sim/DesktopWindowSystem.h"

#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/input/Event.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/VirtualTime.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

Rect windowRect(double x, double y, double width, double height) {
    return {{x, y}, {width, height}};
}

// One entry of the raw window list, as a caller would parse it.
struct Listed {
    std::int64_t number = 0;
    std::int64_t pid = 0;
    std::int64_t layer = 0;
    bool onScreen = false;
    double alpha = 0;
    Rect bounds{};
    std::string owner{};
};

class DesktopWindowSystemTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    DesktopWindowSystemTest() {
        desktop->launch(ownApplication());
        desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        atlasWindow = desktop->openWindow({.pid = 42, .bounds = windowRect(0, 100, 600, 400)});
    }

    // The whole window list, front to back.
    std::vector<Listed> listed() const {
        std::vector<Listed> entries;
        const auto list = platform->windowServer->windowList(0);
        for (const RawValue &entry : *list->array()) {
            const RawValue *bounds = entry.find(windowKeys::bounds);
            const RawValue *owner = entry.find(windowKeys::ownerName);
            entries.push_back(
                {.number = *entry.find(windowKeys::number)->integer(),
                 .pid = *entry.find(windowKeys::ownerPID)->integer(),
                 .layer = *entry.find(windowKeys::layer)->integer(),
                 .onScreen = *entry.find(windowKeys::isOnscreen)->boolean(),
                 .alpha = *entry.find(windowKeys::alpha)->number(),
                 .bounds = windowRect(*bounds->find("X")->number(), *bounds->find("Y")->number(),
                                      *bounds->find("Width")->number(),
                                      *bounds->find("Height")->number()),
                 .owner = owner != nullptr ? std::string(*owner->string()) : ""});
        }
        return entries;
    }

    Listed entryOf(const Window &window) const {
        for (const Listed &entry : listed()) {
            if (entry.number == window.number()) {
                return entry;
            }
        }
        ADD_FAILURE() << "window " << window.number() << " is not listed";
        return {};
    }

    WindowSystem &windows = *platform->windows;
    std::uint32_t atlasWindow = 0;
};

TEST_F(DesktopWindowSystemTest, AWindowIsAWindowOfTheApplicationInTheWindowList) {
    auto panel = windows.makeWindow(
        {.level = dockWindowLevel + 1, .collectionBehavior = CollectionBehavior::docks});
    EXPECT_NE(panel->number(), 0u);
    EXPECT_NE(panel->number(), atlasWindow);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->alpha(), 1.0);

    // Screen space in, list space in the window list: y counts down from the top of the first
    // screen (900 points high).
    panel->setFrame(windowRect(100, 0, 400, 60), true);
    EXPECT_EQ(panel->frame(), windowRect(100, 0, 400, 60));
    Listed entry = entryOf(*panel);
    EXPECT_EQ(entry.pid, simulatedProcessID);
    EXPECT_EQ(entry.owner, "Moorlane");
    EXPECT_EQ(entry.layer, dockWindowLevel + 1);
    EXPECT_EQ(entry.bounds, windowRect(100, 840, 400, 60));
    EXPECT_FALSE(entry.onScreen);

    panel->orderFrontRegardless();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(entryOf(*panel).onScreen);
    EXPECT_EQ(windows.orderedWindows(), (std::vector<std::shared_ptr<Window>>{panel}));

    // The window server keeps the window where it is when the first screen grows; its frame in
    // screen space follows from the new height.
    desktop->change([](DesktopWorld &world) { world.displays[0].frame.size.height = 1000; });
    EXPECT_EQ(panel->frame(), windowRect(100, 100, 400, 60));
    EXPECT_EQ(entryOf(*panel).bounds, windowRect(100, 840, 400, 60));

    // A rewritten description of the desktop does not name the application's windows; they
    // stay all the same.
    desktop->takeOver(DesktopWorld::standard());
    EXPECT_TRUE(entryOf(*panel).onScreen);

    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(entryOf(*panel).onScreen);
    EXPECT_TRUE(windows.orderedWindows().empty());

    // The last owner letting go closes the window.
    const std::int64_t number = panel->number();
    panel.reset();
    for (const Listed &listedEntry : listed()) {
        EXPECT_NE(listedEntry.number, number);
    }
}

TEST_F(DesktopWindowSystemTest, WindowsStackByLevelThenByTheMostRecentOrderFront) {
    std::map<std::string, std::shared_ptr<Window>> made{{"a", windows.makeWindow({.level = 21})},
                                                        {"b", windows.makeWindow({.level = 21})},
                                                        {"c", windows.makeWindow({.level = 22})}};
    std::map<std::int64_t, std::string> names{{atlasWindow, "atlas"}};
    for (const auto &[name, window] : made) {
        names[window->number()] = name;
    }
    struct Step {
        const char *what;
        std::function<void()> act;
        // The application's visible windows, then the whole list, front to back; hidden
        // windows are listed last, off screen ("-").
        std::vector<std::string> ordered;
        std::vector<std::string> list;
    };
    const std::vector<Step> steps{
        {"a to the front",
         [&] { made["a"]->orderFrontRegardless(); },
         {"a"},
         {"a", "dock", "atlas", "-b", "-c"}},
        {"b to the front",
         [&] { made["b"]->orderFrontRegardless(); },
         {"b", "a"},
         {"b", "a", "dock", "atlas", "-c"}},
        {"c, a level higher",
         [&] { made["c"]->orderFrontRegardless(); },
         {"c", "b", "a"},
         {"c", "b", "a", "dock", "atlas"}},
        {"a again, in front of its level only",
         [&] { made["a"]->orderFrontRegardless(); },
         {"c", "a", "b"},
         {"c", "a", "b", "dock", "atlas"}},
        {"c out", [&] { made["c"]->orderOut(); }, {"a", "b"}, {"a", "b", "dock", "atlas", "-c"}},
        {"b below the dock's level",
         [&] { made["b"]->setLevel(dockWindowLevel - 1); },
         {"a", "b"},
         {"a", "dock", "b", "atlas", "-c"}},
        {"c back",
         [&] { made["c"]->orderFrontRegardless(); },
         {"c", "a", "b"},
         {"c", "a", "dock", "b", "atlas"}},
    };
    for (const Step &step : steps) {
        step.act();
        std::vector<std::string> ordered;
        for (const auto &window : windows.orderedWindows()) {
            ordered.push_back(names[window->number()]);
        }
        EXPECT_EQ(ordered, step.ordered) << step.what;
        std::vector<std::string> list;
        for (const Listed &entry : listed()) {
            const auto name = names.find(entry.number);
            list.push_back((entry.onScreen ? "" : "-") +
                           (name != names.end() ? name->second : std::string("dock")));
        }
        EXPECT_EQ(list, step.list) << step.what;
    }
}

TEST_F(DesktopWindowSystemTest, AnAlphaFadeEndsExactlyAtItsEndTimeOnVirtualTime) {
    auto panel = windows.makeWindow({.level = 21});
    panel->orderFrontRegardless();
    int done = 0;
    panel->animateAlpha(0, 0.5, [&] { ++done; });
    EXPECT_EQ(panel->alpha(), 1.0);
    time.advance(0.25);
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.5);
    time.advance(0.25 - 1e-9);
    EXPECT_EQ(done, 0);
    EXPECT_GT(panel->alpha(), 0.0);
    time.advance(1e-9);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(panel->alpha(), 0.0);
    EXPECT_EQ(entryOf(*panel).alpha, 0.0);
    time.advance(5);
    EXPECT_EQ(done, 1);

    // A fade that another one interrupts stops where it stands; its completion still runs, on
    // a later turn, and the second one starts from there.
    int first = 0;
    int second = 0;
    panel->animateAlpha(1, 1.0, [&] { ++first; });
    time.advance(0.5);
    panel->animateAlpha(0.25, 0.5, [&] { ++second; });
    EXPECT_EQ(first, 0);
    EXPECT_DOUBLE_EQ(panel->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(entryOf(*panel).alpha, 0.5);
    time.runUntilIdle();
    EXPECT_EQ(first, 1);
    time.advance(0.5);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(panel->alpha(), 0.25);

    // No delay: the completion runs on the next turn, never inside the call.
    panel->animateAlpha(1, 0, [&] { ++done; });
    EXPECT_EQ(done, 1);
    time.runUntilIdle();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(panel->alpha(), 1.0);

    // A window closed mid-fade calls nothing.
    panel->animateAlpha(0, 1, [&] { ++done; });
    panel.reset();
    time.advance(2);
    EXPECT_EQ(done, 2);
}

TEST_F(DesktopWindowSystemTest, SetAlphaHoldsItsValueWithinZeroAndOne) {
    auto panel = windows.makeWindow({.level = 21});
    const struct {
        double asked;
        double held;
    } cases[] = {{0.35, 0.35},
                 {1.5, 1.0},
                 {-0.5, 0.0},
                 {std::numeric_limits<double>::quiet_NaN(), 0.0},
                 {std::numeric_limits<double>::infinity(), 1.0}};
    for (const auto &row : cases) {
        panel->setAlpha(row.asked);
        EXPECT_EQ(panel->alpha(), row.held) << row.asked;
        EXPECT_EQ(entryOf(*panel).alpha, row.held) << row.asked;
    }
}

TEST_F(DesktopWindowSystemTest, AFadeGoesOnWhileAModalAlertIsOpen) {
    auto panel = windows.makeWindow({.level = 21});
    EXPECT_FALSE(windows.hasModalWindow());
    std::vector<bool> modalSeen;
    int faded = 0;
    desktop->queueAlert({.answer = {.response = Alert::firstButton}, .openFor = 2});
    time.mainLoop().post(
        [&] {
            panel->animateAlpha(0, 1, [&] { ++faded; });
            time.mainLoop().postAfter(
                1.5, [&] { modalSeen.push_back(windows.hasModalWindow()); },
                RunLoopModes::modalPanel);
            platform->dialogs->runModal({.message = "Remove the dock?"});
            modalSeen.push_back(windows.hasModalWindow());
        },
        RunLoopModes::common);
    time.advance(3);
    EXPECT_EQ(modalSeen, (std::vector<bool>{true, false}));
    EXPECT_EQ(faded, 1);
}

TEST_F(DesktopWindowSystemTest, OnlyAVisibleWindowThatMayTurnKeyBecomesKey) {
    auto panel = windows.makeWindow({.level = 21});
    panel->setFrame(windowRect(0, 0, 1440, 80), false);
    panel->orderFrontRegardless();
    // A borderless panel turns key only where it is allowed to.
    EXPECT_FALSE(panel->canBecomeKey());
    panel->makeKey();
    EXPECT_FALSE(panel->isKey());
    EXPECT_EQ(windows.keyWindow(), nullptr);

    bool allowed = false;
    int asked = 0;
    panel->setCanBecomeKey([&] {
        ++asked;
        return allowed;
    });
    panel->makeKey();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(panel->isKey());
    allowed = true;
    panel->makeKey();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(panel->isKey());
    EXPECT_EQ(windows.keyWindow(), panel);
    // The screen with the key window is the main screen.
    EXPECT_EQ(platform->screens->mainScreenID(), 1u);

    // A window with a title bar may turn key without being asked; a hidden one never does.
    auto titled = windows.makeWindow({.nonactivatingPanel = false, .borderless = false});
    titled->makeKey();
    EXPECT_FALSE(titled->isKey());
    titled->orderFrontRegardless();
    titled->makeKey();
    EXPECT_TRUE(titled->isKey());
    EXPECT_FALSE(panel->isKey());

    // Ordered out or closed, the key window is key no more.
    titled->orderOut();
    EXPECT_EQ(windows.keyWindow(), nullptr);
    EXPECT_EQ(platform->screens->mainScreenID(), std::nullopt);
    panel->makeKey();
    EXPECT_EQ(windows.keyWindow(), panel);
    panel.reset();
    EXPECT_EQ(windows.keyWindow(), nullptr);
    EXPECT_EQ(desktop->world()->input.keyWindow, std::nullopt);
}

// A view that takes the keyboard and keeps the keys that reach it; as a text field it edits
// through its window's field editor.
class KeyedView final : public View {
  public:
    explicit KeyedView(bool field) : field_(field) {}
    bool acceptsFirstResponder() const override { return true; }
    bool editsThroughFieldEditor() const override { return field_; }
    void keyDown(const Event &event) override { keys.push_back(event.keyCode); }
    std::vector<std::uint16_t> keys;

  private:
    bool field_;
};

TEST_F(DesktopWindowSystemTest, ATextFieldEditsThroughTheWindowsFieldEditor) {
    auto window = windows.makeWindow({.nonactivatingPanel = false, .borderless = false});
    auto content = std::make_shared<View>();
    auto field = std::make_shared<KeyedView>(true);
    auto button = std::make_shared<KeyedView>(false);
    content->addSubview(field);
    content->addSubview(button);
    window->setContentView(content);
    EXPECT_EQ(window->fieldEditorControl(), nullptr);

    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    View *editor = window->firstResponder();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor, field.get()) << "the field editor has the keys";
    EXPECT_EQ(window->fieldEditorControl(), field.get());
    // What the field editor does not take goes on to its control.
    Event key;
    key.type = EventType::keyDown;
    key.keyCode = KeyCode::returnKey;
    editor->keyDown(key);
    EXPECT_EQ(field->keys, std::vector<std::uint16_t>{KeyCode::returnKey});

    // Another responder ends the editing; the field again gets the same field editor.
    ASSERT_TRUE(window->makeFirstResponder(button.get()));
    EXPECT_EQ(window->firstResponder(), button.get());
    EXPECT_EQ(window->fieldEditorControl(), nullptr);
    EXPECT_TRUE(field->subviews().empty());
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    EXPECT_EQ(window->firstResponder(), editor);
    EXPECT_EQ(window->fieldEditorControl(), field.get());
    // The field editor itself is no control of its own.
    EXPECT_TRUE(window->makeFirstResponder(editor));
    EXPECT_EQ(window->fieldEditorControl(), field.get());

    // The window itself, or a field that leaves the window, ends it too.
    ASSERT_TRUE(window->makeFirstResponder(nullptr));
    EXPECT_EQ(window->fieldEditorControl(), nullptr);
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    field->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(window->fieldEditorControl(), nullptr);
}

// A window made, given its view and only then its size (as the settings window is) shows that
// view across the whole window, and follows each later resize; a view of zero size would draw
// nothing and take no click.
TEST_F(DesktopWindowSystemTest, TheContentViewFillsTheWindowAcrossEveryResize) {
    auto window = windows.makeWindow({.nonactivatingPanel = false, .borderless = false});
    auto content = std::make_shared<View>();
    window->setContentView(content);
    window->setContentSize({640, 480});
    EXPECT_EQ(content->frame(), windowRect(0, 0, 640, 480));
    window->setFrame(windowRect(100, 200, 300, 260), false);
    EXPECT_EQ(content->frame(), windowRect(0, 0, 300, 260));
    // A moved window keeps its view where it is.
    window->setFrame(windowRect(150, 220, 300, 260), false);
    EXPECT_EQ(content->frame(), windowRect(0, 0, 300, 260));
    window->orderFrontRegardless();
    const Point inside{150 + 290, 220 + 250};
    EXPECT_EQ(windows.windowAt(inside), window);
    EXPECT_EQ(content->hitTest(window->convertFromScreen(inside)), content.get());

    // A view given to a window that has its size already fills it at once.
    auto other = std::make_shared<View>();
    window->setContentView(other);
    EXPECT_EQ(other->frame(), windowRect(0, 0, 300, 260));
}

TEST_F(DesktopWindowSystemTest, AWindowOfOneSpaceLeavesTheScreenWithItsSpace) {
    auto everywhere = windows.makeWindow({.collectionBehavior = CollectionBehavior::docks});
    auto here = windows.makeWindow({});
    everywhere->orderFrontRegardless();
    here->orderFrontRegardless();
    desktop->change([](DesktopWorld &world) { world.activeSpace = 2; });
    EXPECT_TRUE(entryOf(*everywhere).onScreen);
    EXPECT_FALSE(entryOf(*here).onScreen);
    // Ordered front on the Space shown now, it moves there.
    here->orderFrontRegardless();
    EXPECT_TRUE(entryOf(*here).onScreen);
    desktop->change([](DesktopWorld &world) { world.activeSpace = 1; });
    EXPECT_FALSE(entryOf(*here).onScreen);
    EXPECT_TRUE(entryOf(*everywhere).onScreen);
}

TEST(DesktopWindowSystem, OnlyALiveDesktopHasWindows) {
    VirtualTime time;
    TemporaryFolder temp;
    const auto read = Desktop::of(DesktopWorld::standard());
    const auto platform = makePlatform(time, *read, temp.path());
    EXPECT_EQ(platform->windows, nullptr);
    EXPECT_NE(platform->bookmarks, nullptr);
    EXPECT_THROW(DesktopWindowSystem(read, 400), std::logic_error);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
