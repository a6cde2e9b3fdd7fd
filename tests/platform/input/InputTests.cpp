// The simulated pointer and keyboard on the live desktop: tracking areas, monitors, clicks
// routed through the window server, first mouse and key focus.
#include "platform/sim/Input.h"

#include "platform/desktop/Screens.h"
#include "platform/input/EventMonitors.h"
#include "platform/input/Menus.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

// Writes down every event it is handed, as "name:view".
class Recorder : public View {
  public:
    Recorder(std::string name, std::vector<std::string> &log) : name_(std::move(name)), log_(log) {}

    bool firstMouse = false;
    bool responder = false;
    bool handlesKeys = false;

    bool acceptsFirstMouse(const Event &) const override { return firstMouse; }
    bool acceptsFirstResponder() const override { return responder; }
    void mouseDown(const Event &event) override { note("down", event); }
    void mouseUp(const Event &event) override { note("up", event); }
    void mouseDragged(const Event &event) override { note("dragged", event); }
    void rightMouseDown(const Event &event) override { note("rightDown", event); }
    void otherMouseDown(const Event &event) override { note("otherDown", event); }
    void scrollWheel(const Event &event) override { note("scroll", event); }
    void mouseEntered(const Event &event) override { note("entered", event); }
    void mouseExited(const Event &event) override { note("exited", event); }
    void mouseMoved(const Event &event) override { note("moved", event); }
    void keyDown(const Event &event) override {
        if (handlesKeys) {
            log_.push_back("key" + std::to_string(event.keyCode) + ":" + name_);
        } else {
            View::keyDown(event);
        }
    }

    Event last{};

  private:
    void note(const std::string &what, const Event &event) {
        last = event;
        log_.push_back(what + ":" + name_);
    }
    std::string name_;
    std::vector<std::string> &log_;
};

// Made before the record and ended after it: the views of its windows write into it.
struct EventLog {
    std::vector<std::string> log;
};

class InputTest : public ::testing::Test, protected EventLog, protected testing::SimulatedRecord {
  protected:
    InputTest() { desktop->launch(ownApplication()); }

    // A window whose content is a Recorder over its whole frame.
    std::shared_ptr<Window> window(const std::string &name, std::int64_t level, Rect frame,
                                   WindowStyle style = {}) {
        style.level = level;
        auto made = platform->windows->makeWindow(style);
        made->setFrame(frame, true);
        auto content = std::make_shared<Recorder>(name, log);
        content->setFrame({{0, 0}, frame.size});
        made->setContentView(content);
        made->orderFrontRegardless();
        return made;
    }
    static Recorder &content(const std::shared_ptr<Window> &window) {
        return static_cast<Recorder &>(*window->contentView());
    }
    std::vector<std::string> taken() { return std::exchange(log, {}); }

    SimulatedEventMonitors &monitors = static_cast<SimulatedEventMonitors &>(*platform->monitors);
    Input input{*platform, *desktop};
};

using Log = std::vector<std::string>;

TEST_F(InputTest, TrackingAreasFollowThePointerWithTheBarsOptions) {
    const auto bar = window("bar", dockWindowLevel + 2, {{100, 0}, {400, 80}});
    Recorder &view = content(bar);
    view.addTrackingArea({.options = TrackingArea::barOptions});
    EXPECT_EQ(TrackingArea::barOptions, 1667u);

    input.moveTo({50, 40});
    EXPECT_EQ(taken(), Log{});
    input.moveTo({120, 40});
    EXPECT_EQ(taken(), Log{"entered:bar"});
    EXPECT_EQ(view.last.locationInWindow, (Point{20, 40}));
    EXPECT_EQ(view.last.window, bar.get());
    input.moveTo({130, 41});
    EXPECT_EQ(taken(), Log{"moved:bar"});
    // A drag goes on being tracked (enabled during a drag) and reaches the view as a drag only
    // when the press began on it.
    input.down();
    EXPECT_EQ(taken(), Log{}); // no first mouse while inactive
    input.moveTo({140, 41});
    EXPECT_EQ(taken(), Log{"moved:bar"});
    input.up();
    input.moveTo({600, 41});
    EXPECT_EQ(taken(), Log{"exited:bar"});

    // A window in front takes the pointer: the area behind it is left.
    input.moveTo({120, 40});
    taken();
    const auto label = window("label", dockWindowLevel + 3, {{110, 30}, {40, 20}});
    input.moveTo({121, 40});
    EXPECT_EQ(taken(), Log{"exited:bar"});
    label->setIgnoresMouseEvents(true);
    input.moveTo({122, 40});
    EXPECT_EQ(taken(), Log{"entered:bar"});
    // A hidden window tracks nothing.
    bar->orderOut();
    input.moveTo({123, 40});
    EXPECT_EQ(taken(), Log{"exited:bar"});
}

TEST_F(InputTest, TrackingOptionsDecideWhenAnAreaReports) {
    const auto panel = window("panel", 30, {{0, 0}, {200, 200}});
    Recorder &view = content(panel);
    struct Case {
        unsigned options;
        bool active;
        Log whileInactive;
    };
    // An area of the left half only, unless it follows the visible rectangle.
    const Rect half{{0, 0}, {100, 200}};
    const Case cases[] = {
        {TrackingArea::enteredAndExited | TrackingArea::activeAlways, false,
         Log{"entered:panel", "exited:panel"}},
        {TrackingArea::moved | TrackingArea::activeAlways, false, Log{"moved:panel"}},
        // Without activeAlways: silent while the application is inactive.
        {TrackingArea::enteredAndExited, false, Log{}},
        {TrackingArea::enteredAndExited, true, Log{"entered:panel", "exited:panel"}},
        // The visible rectangle: the whole view, so the move to x 150 stays inside.
        {TrackingArea::enteredAndExited | TrackingArea::activeAlways | TrackingArea::inVisibleRect,
         false, Log{"entered:panel"}},
    };
    for (const Case &c : cases) {
        if (c.active) {
            platform->windows->activateApp();
        }
        input.moveTo({300, 300});
        const auto id = view.addTrackingArea({.rect = half, .options = c.options});
        input.moveTo({50, 50});
        input.moveTo({60, 50});
        input.moveTo({150, 50});
        EXPECT_EQ(taken(), c.whileInactive) << ::testing::Message() << "options " << c.options;
        view.removeTrackingArea(id);
        input.moveTo({300, 300});
        taken();
    }
}

TEST_F(InputTest, AnAreaSilentDuringADragCatchesUpAfterIt) {
    const auto panel = window("panel", 30, {{0, 0}, {200, 200}});
    content(panel).addTrackingArea(
        {.rect = {{0, 0}, {100, 100}},
         .options = TrackingArea::enteredAndExited | TrackingArea::activeAlways});
    input.moveTo({300, 300});
    input.down();
    input.moveTo({50, 50});
    EXPECT_EQ(taken(), Log{});
    input.up();
    EXPECT_EQ(taken(), Log{"entered:panel"});
}

TEST_F(InputTest, ClicksGoWhereTheWindowServerSendsThem) {
    const auto panel = window("panel", dockWindowLevel + 2, {{100, 0}, {400, 80}});
    content(panel).firstMouse = true;
    // Only the left half of the panel is drawn; the rest lets the pointer through.
    const auto probe = WindowSystem::setAlphaProbe(
        [](const Window &, Point inWindow) { return inWindow.x < 200 ? 0.02 : 0.0; });
    std::vector<EventType> outside;
    std::vector<EventType> inside;
    auto global = monitors.addGlobal(EventType::leftDown | EventType::leftUp,
                                     [&](const Event &event) { outside.push_back(event.type); });
    auto local = monitors.addLocal(EventType::leftDown, [&](const Event &event) {
        inside.push_back(event.type);
        return std::optional<Event>(event);
    });
    ASSERT_TRUE(global && local);

    input.moveTo({150, 40});
    input.click();
    EXPECT_EQ(taken(), (Log{"down:panel", "up:panel"}));
    EXPECT_EQ(content(panel).last.clickCount, 1);
    EXPECT_EQ(inside, std::vector<EventType>{EventType::leftDown});
    EXPECT_TRUE(outside.empty());

    // The transparent part: the desktop beneath takes it, and a global monitor sees it.
    input.moveTo({450, 40});
    input.click(2);
    EXPECT_EQ(taken(), Log{});
    EXPECT_EQ(outside, (std::vector<EventType>{EventType::leftDown, EventType::leftUp}));

    // A panel that ignores the mouse, or is hidden, never takes the pointer.
    outside.clear();
    input.moveTo({150, 40});
    for (int step = 0; step < 2; ++step) {
        if (step == 0) {
            panel->setIgnoresMouseEvents(true);
        } else {
            panel->setIgnoresMouseEvents(false);
            panel->orderOut();
        }
        input.down();
        EXPECT_EQ(platform->screens->pressedMouseButtons(), 1u);
        input.up();
        EXPECT_EQ(taken(), Log{}) << ::testing::Message() << "step " << step;
    }
    EXPECT_EQ(outside.size(), 4u);
    EXPECT_EQ(platform->screens->pointerLocation(), (Point{150, 40}));
    EXPECT_EQ(platform->screens->pressedMouseButtons(), 0u);

    // A removed monitor hears nothing more.
    global.reset();
    input.click();
    EXPECT_EQ(outside.size(), 4u);
    EXPECT_EQ(monitors.globalCount(), 0u);
    EXPECT_EQ(monitors.localCount(), 1u);
    WindowSystem::setAlphaProbe(probe);
}

TEST_F(InputTest, TheFirstClickOfAnInactiveApplicationActsOnlyWithFirstMouse) {
    const auto panel = window("panel", 30, {{0, 0}, {200, 200}});
    const auto normal =
        window("normal", 0, {{300, 300}, {200, 200}}, {.nonactivatingPanel = false});
    input.moveTo({50, 50});
    input.click();
    EXPECT_EQ(taken(), Log{}) << "neither the press nor its release acts";
    EXPECT_FALSE(platform->windows->appIsActive());

    content(panel).firstMouse = true;
    input.click();
    EXPECT_EQ(taken(), (Log{"down:panel", "up:panel"}));
    EXPECT_FALSE(platform->windows->appIsActive()) << "a non-activating panel";

    // An ordinary window activates the application with its first click; the next one acts.
    input.moveTo({350, 350});
    input.down();
    EXPECT_TRUE(platform->windows->appIsActive());
    input.up();
    input.click();
    EXPECT_EQ(taken(), (Log{"down:normal", "up:normal"}));
}

TEST_F(InputTest, KeysReachTheFirstResponderAndClimbTheSuperviewChain) {
    const auto panel = window("panel", 30, {{0, 0}, {200, 200}});
    auto inner = std::make_shared<Recorder>("inner", log);
    inner->setFrame({{10, 10}, {50, 50}});
    inner->responder = true;
    content(panel).addSubview(inner);
    content(panel).handlesKeys = true;

    // Not key: keys go to the desktop.
    std::vector<std::uint16_t> elsewhere;
    auto global = monitors.addGlobal(
        EventType::keyDown, [&](const Event &event) { elsewhere.push_back(event.keyCode); });
    input.key(KeyCode::d, Modifier::command, "d");
    EXPECT_EQ(elsewhere, std::vector<std::uint16_t>{KeyCode::d});

    // Key only while its holders allow it, asked each time.
    bool allowed = false;
    int asked = 0;
    panel->setCanBecomeKey([&] {
        ++asked;
        return allowed;
    });
    panel->makeKey();
    EXPECT_FALSE(panel->isKey());
    allowed = true;
    panel->makeKey();
    EXPECT_TRUE(panel->isKey());
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(platform->windows->appIsActive()) << "a non-activating panel turns key alone";
    ASSERT_TRUE(panel->makeFirstResponder(inner.get()));

    // Escape swallowed by a local monitor; every other key reaches the responder's chain.
    auto local = monitors.addLocal(EventType::keyDown, [](const Event &event) {
        return event.keyCode == KeyCode::escape ? std::nullopt : std::optional<Event>(event);
    });
    input.key(KeyCode::escape);
    input.key(KeyCode::downArrow, Modifier::shift | Modifier::option);
    EXPECT_EQ(taken(), Log{"key125:panel"});
    EXPECT_EQ(input.modifiers(), Modifier::shift | Modifier::option);
    EXPECT_TRUE(input.modifiers().contains(Modifier::option));
    EXPECT_FALSE(input.modifiers().contains(Modifier::command));
    inner->handlesKeys = true;
    input.key(KeyCode::returnKey);
    EXPECT_EQ(taken(), Log{"key36:inner"});
    EXPECT_EQ(elsewhere.size(), 1u);
}

TEST_F(InputTest, KeyChangesAreReportedOnTheMainLoop) {
    const auto a = window("a", 30, {{0, 0}, {100, 100}});
    const auto b = window("b", 30, {{200, 0}, {100, 100}});
    a->setCanBecomeKey([] { return true; });
    b->setCanBecomeKey([] { return true; });
    std::vector<std::pair<std::string, bool>> changes;
    auto subscription = platform->windows->onKeyChange([&](Window &window, bool becameKey) {
        changes.emplace_back(&window == a.get() ? "a" : "b", becameKey);
    });
    a->makeKey();
    EXPECT_TRUE(changes.empty()) << "never inside the call";
    time.runUntilIdle();
    b->makeKey();
    b->orderOut();
    time.runUntilIdle();
    using Changes = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(changes, (Changes{{"a", true}, {"a", false}, {"b", true}, {"b", false}}));

    // A click on the desktop takes key from the application's window.
    changes.clear();
    a->makeKey();
    input.moveTo({800, 500});
    input.click();
    time.runUntilIdle();
    EXPECT_EQ(changes, (Changes{{"a", true}, {"a", false}}));
    subscription.reset();
    a->makeKey();
    time.runUntilIdle();
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(InputTest, MonitorsAreRemovedByTheirHandlesAndMayBeRefused) {
    int heard = 0;
    std::optional<Monitor> second;
    auto first = monitors.addGlobal(EventType::leftDown, [&](const Event &) {
        ++heard;
        second.reset(); // removed while the event is delivered: hears nothing of it
    });
    second = monitors.addGlobal(EventType::leftDown, [&](const Event &) { heard += 100; });
    input.click();
    EXPECT_EQ(heard, 1);
    // Moved handles keep the monitor; the moved-from one removes nothing.
    Monitor moved = std::move(*first);
    first.reset();
    input.click();
    EXPECT_EQ(heard, 2);
    moved.remove();
    input.click();
    EXPECT_EQ(heard, 2);

    monitors.setRefusing(true);
    EXPECT_FALSE(monitors.addLocal(EventMask::all(), [](const Event &e) { return e; }));
    EXPECT_EQ(monitors.localCount(), 0u);
}

TEST_F(InputTest, AViewTakenAwayByAMonitorOutlivesItsClick) {
    const auto panel = window("panel", 30, {{0, 0}, {200, 200}});
    platform->windows->activateApp();
    View *inner = nullptr;
    {
        auto made = std::make_shared<Recorder>("inner", log);
        made->setFrame({{0, 0}, {100, 100}});
        inner = made.get();
        content(panel).addSubview(made);
    }
    // The tree held the only reference.
    auto local = monitors.addLocal(EventType::leftDown, [&](const Event &event) {
        inner->removeFromSuperview();
        return std::optional<Event>(event);
    });
    input.moveTo({50, 50});
    input.click();
    EXPECT_EQ(taken(), Log{"down:inner"}) << "the press went where it was aimed";
}

TEST_F(InputTest, ClicksWhileAMenuTracksReachNoMonitor) {
    const auto panel = window("panel", 30, {{0, 0}, {200, 200}});
    content(panel).firstMouse = true;
    int heard = 0;
    auto global = monitors.addGlobal(EventType::leftDown, [&](const Event &) { ++heard; });
    auto local = monitors.addLocal(EventType::leftDown, [&](const Event &event) {
        ++heard;
        return std::optional<Event>(event);
    });
    auto &menus = static_cast<SimulatedMenuHost &>(*platform->menus);
    menus.play(MenuScript().wait(2));
    platform->mainLoop->postAfter(
        1,
        [&] {
            input.moveTo({50, 50});
            input.click();
            input.moveTo({900, 600});
            input.click();
        },
        RunLoopModes::common);
    menus.popUp(std::make_shared<Menu>(), {40, 40});
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(taken(), Log{});
    input.click();
    EXPECT_EQ(heard, 1);
}

// A view that opens a held menu on a secondary press, its top left just above and left of the
// pointer, so that the press lies on its first row ("Quit"), as a menu moved up to fit does.
class MenuOpener : public View {
  public:
    MenuOpener(SimulatedMenuHost &menus, Point at) : menus_(menus), at_(at) {}
    void rightMouseDown(const Event &) override {
        auto menu = std::make_shared<Menu>();
        for (const std::string title : {"Quit", "Keep"}) {
            auto item = std::make_shared<MenuItem>(MenuItem{.title = title});
            item->handler = [this, title] { chosen = title; };
            menu->insert(item, menu->items.size());
        }
        menus_.popUp(menu, {at_.x - 10, at_.y + 16});
    }
    std::string chosen;

  private:
    SimulatedMenuHost &menus_;
    Point at_;
};

TEST_F(InputTest, TheReleaseOfThePressThatOpenedAMenuChoosesOnlyWhereThePointerWentSince) {
    auto &menus = static_cast<SimulatedMenuHost &>(*platform->menus);
    menus.holdOpen(true);
    const Point press{110, 284};
    const auto panel = window("panel", 30, {{0, 0}, {300, 400}});
    auto opener = std::make_shared<MenuOpener>(menus, press);
    opener->setFrame({{0, 0}, {300, 400}});
    panel->setContentView(opener);
    platform->windows->activateApp();
    // The row of the open menu drawn highlighted, if any.
    const auto highlighted = [&]() -> std::optional<std::size_t> {
        std::vector<Rect> displays;
        for (const ScreenRecord &screen : platform->screens->screens()) {
            displays.push_back(screen.frame);
        }
        const auto open = menus.openMenus(*platform->fonts, displays);
        return open.empty() ? std::nullopt : open.front().highlighted;
    };
    struct Case {
        const char *name;
        std::function<void()> person;
        std::string chosen;
    };
    const Case cases[] = {
        {"a click leaves the menu open, whatever row it lies on, and highlights it only once "
         "the pointer moves",
         [&] {
             // Placed again where it rests, as the desktop's page does with each release.
             input.moveTo(press);
             input.up(Input::Button::right);
             EXPECT_TRUE(menus.isTracking());
             EXPECT_EQ(highlighted(), std::nullopt);
             input.moveTo({press.x + 1, press.y});
             EXPECT_EQ(highlighted(), std::optional<std::size_t>(0));
             input.key(KeyCode::escape);
         },
         ""},
        {"a press held, dragged to a row and let go chooses it",
         [&] {
             input.moveTo({press.x, press.y - 22});
             input.up(Input::Button::right);
         },
         "Keep"},
        {"a click opens it, a later click on a row chooses",
         [&] {
             input.up(Input::Button::right);
             input.moveTo({press.x, press.y - 22});
             input.click();
         },
         "Keep"},
    };
    for (const Case &c : cases) {
        opener->chosen.clear();
        menus.whenHeldOpen(c.person);
        input.moveTo(press);
        input.down(Input::Button::right);
        EXPECT_FALSE(menus.isTracking()) << c.name;
        EXPECT_EQ(opener->chosen, c.chosen) << c.name;
    }
}

// The menu bar lies above every window: a press on a status item's button clicks the item, whose
// menu opens below it for the person to choose from, or whose action runs; the window under the
// menu bar hears none of it, and a press beside the button still reaches that window.
TEST_F(InputTest, APressOnAStatusItemsButtonClicksTheItemAboveEveryWindow) {
    auto &menus = static_cast<SimulatedMenuHost &>(*platform->menus);
    menus.holdOpen(true);
    const auto item = menus.addStatusItem("status");
    const Rect button = item->buttonFrame();
    const auto cover = window("cover", 1000, button.insetBy(-100, -100));
    platform->windows->activateApp();
    const Point onButton{button.midX(), button.midY()};

    std::string chosen;
    item->menu = std::make_shared<Menu>();
    auto settings = std::make_shared<MenuItem>(MenuItem{.title = "Settings…"});
    settings->handler = [&] { chosen = "Settings…"; };
    item->menu->insert(settings, 0);
    menus.whenHeldOpen([&] {
        input.up(Input::Button::left);
        EXPECT_TRUE(menus.isTracking()) << "the click's release left the menu open";
        std::vector<Rect> displays;
        for (const ScreenRecord &screen : platform->screens->screens()) {
            displays.push_back(screen.frame);
        }
        const auto open = menus.openMenus(*platform->fonts, displays);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_LE(open.front().frame.maxY(), button.minY() + 1) << "the menu opens below it";
        const Rect row = open.front().rows.front().frame;
        input.moveTo({row.midX(), row.midY()});
        input.click();
    });
    input.moveTo(onButton);
    input.down(Input::Button::left);
    EXPECT_FALSE(menus.isTracking());
    EXPECT_EQ(chosen, "Settings…");
    EXPECT_EQ(taken(), Log{});

    // Without a menu a click runs the action.
    item->menu.reset();
    int actions = 0;
    item->action = [&] { ++actions; };
    input.moveTo(onButton);
    input.click();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(taken(), Log{});

    input.moveTo({button.minX() - 20, button.midY()});
    input.click();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(taken(), (Log{"down:cover", "up:cover"}));
}

TEST_F(InputTest, ClickCountsFollowTheDoubleClickIntervalAndDistance) {
    const auto panel = window("panel", dockWindowLevel + 2, {{100, 0}, {400, 80}});
    content(panel).firstMouse = true;
    input.setDoubleClickInterval(0.4);
    input.setDoubleClickDistance(3);
    const auto press = [&] {
        input.down();
        const int down = content(panel).last.clickCount;
        input.up();
        EXPECT_EQ(content(panel).last.clickCount, down) << "the release carries its press's count";
        return down;
    };
    // Each row: the pause before the press, where the pointer moves, and the count it makes.
    struct Row {
        double pause;
        Point at;
        int count;
    };
    input.moveTo({150, 40});
    const std::vector<Row> rows = {
        {0, {150, 40}, 1},    {0.4, {150, 40}, 2},   {0.1, {153, 37}, 3},
        {0.41, {153, 37}, 1}, {0.1, {156.5, 37}, 1}, {0.2, {156.5, 37}, 2},
    };
    for (const Row &row : rows) {
        time.advance(row.pause);
        input.moveTo(row.at);
        EXPECT_EQ(press(), row.count)
            << ::testing::Message() << "at " << row.at.x << ", after " << row.pause << " s";
    }
    // Another button starts its own run; click(count) sets the count whatever the timing.
    input.down(Input::Button::right);
    EXPECT_EQ(content(panel).last.clickCount, 1);
    input.up(Input::Button::right);
    time.advance(5);
    input.click(2);
    EXPECT_EQ(content(panel).last.clickCount, 2);
}

TEST_F(InputTest, ScrollsAndOtherButtonsReachTheViewUnderThePointer) {
    const auto panel = window("panel", dockWindowLevel + 2, {{100, 0}, {400, 80}});
    content(panel).firstMouse = true;
    std::vector<Event> outside;
    auto global = monitors.addGlobal(EventType::scroll,
                                     [&](const Event &event) { outside.push_back(event); });
    ASSERT_TRUE(global);

    input.moveTo({150, 40});
    input.scroll(0, -2.5, ScrollPhase::began, ScrollPhase::none, /*precise=*/true);
    EXPECT_EQ(taken(), Log{"scroll:panel"});
    const Event &scrolled = content(panel).last;
    EXPECT_EQ(scrolled.type, EventType::scroll);
    EXPECT_EQ(scrolled.scrollDY, -2.5);
    EXPECT_EQ(scrolled.scrollDX, 0);
    EXPECT_TRUE(scrolled.precise);
    EXPECT_EQ(scrolled.phase, ScrollPhase::began);
    EXPECT_EQ(scrolled.locationInWindow, (Point{50, 40}));
    input.scroll(3, 0, ScrollPhase::none, ScrollPhase::changed, /*precise=*/false);
    EXPECT_EQ(content(panel).last.momentumPhase, ScrollPhase::changed);
    EXPECT_FALSE(content(panel).last.precise);

    // The other buttons and a control-click, which the view tells apart by the held modifiers.
    input.click(1, Input::Button::other);
    EXPECT_EQ(taken(), (Log{"scroll:panel", "otherDown:panel"}));
    EXPECT_EQ(content(panel).last.buttonNumber, 2);
    input.click(1, Input::Button::right);
    EXPECT_EQ(taken(), Log{"rightDown:panel"});
    input.hold(Modifier::control);
    input.click();
    EXPECT_EQ(taken(), (Log{"down:panel", "up:panel"}));
    EXPECT_TRUE(content(panel).last.modifiers.contains(Modifier::control));

    // Beside the panel: the desktop, whose scrolls the global monitors see.
    input.moveTo({700, 40});
    input.scroll(0, 1);
    EXPECT_EQ(taken(), Log{});
    ASSERT_EQ(outside.size(), 1U);
    EXPECT_EQ(outside.front().window, nullptr);
    EXPECT_EQ(outside.front().scrollDY, 1);
}

// A pointer tap served on a thread of the test's: it hears moves and drags in the global display
// space before anything else, on that thread, and where it answers is where the pointer goes.
TEST_F(InputTest, APointerTapHearsMovesOnItsOwnThreadAndMovesThePointer) {
    EXPECT_EQ(monitors.addPointerTap([](const PointerTapEvent &e) { return e.location; }), nullptr);
    desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = true; });

    std::mutex guard;
    std::vector<PointerTapEvent> heard;
    std::vector<std::thread::id> threads;
    const auto tap = monitors.addPointerTap([&](const PointerTapEvent &event) {
        const std::lock_guard<std::mutex> hold(guard);
        heard.push_back(event);
        threads.push_back(std::this_thread::get_id());
        // Keeps the pointer 10 points above the bottom edge (list space: y at most 890).
        return event.isNotice() ? event.location
                                : Point{event.location.x, std::min(event.location.y, 890.0)};
    });
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(tap->isEnabled());
    std::thread server([tap] { tap->run(); });
    const std::thread::id serving = server.get_id();

    std::vector<Event> outside;
    const auto watch = monitors.addGlobal(EventType::mouseMoved | EventType::leftDragged,
                                          [&](const Event &event) { outside.push_back(event); });
    input.moveTo({300, 4});   // list space (300, 896): lifted to 890, screen y 10
    input.moveTo({300, 500}); // untouched
    input.down();
    input.moveTo({310, 2});
    input.up();
    ASSERT_EQ(outside.size(), 3U);
    EXPECT_EQ(outside[0].screenLocation, (Point{300, 10}));
    EXPECT_EQ(outside[1].screenLocation, (Point{300, 500}));
    EXPECT_EQ(outside[2].type, EventType::leftDragged);
    EXPECT_EQ(outside[2].screenLocation, (Point{310, 10}));
    EXPECT_EQ(input.location(), (Point{310, 10}));
    EXPECT_EQ(desktop->world()->input.pointer, (Point{310, 890}));

    // A disabled tap lets the pointer through, and hears the system's notice when switched off.
    tap->setEnabled(false);
    input.moveTo({320, 1});
    EXPECT_EQ(input.location(), (Point{320, 1}));
    tap->setEnabled(true);
    monitors.disablePointerTaps(PointerTapEvent::Kind::disabledByUserInput);
    EXPECT_FALSE(tap->isEnabled());
    input.moveTo({330, 1});
    EXPECT_EQ(input.location(), (Point{330, 1}));

    tap->invalidate();
    server.join();
    EXPECT_EQ(monitors.pointerTapCount(), 0U);
    input.moveTo({340, 1});
    EXPECT_EQ(input.location(), (Point{340, 1}));

    const std::lock_guard<std::mutex> hold(guard);
    ASSERT_EQ(heard.size(), 4U);
    EXPECT_EQ(heard[0].kind, PointerTapEvent::Kind::moved);
    EXPECT_EQ(heard[0].location, (Point{300, 896}));
    EXPECT_EQ(heard[2].kind, PointerTapEvent::Kind::leftDragged);
    EXPECT_EQ(heard[3].kind, PointerTapEvent::Kind::disabledByUserInput);
    for (const std::thread::id &thread : threads) {
        EXPECT_EQ(thread, serving);
    }
    std::vector<std::string> results;
    for (const LoggedCall &call : desktop->log().calls("monitors")) {
        if (call.name == "addPointerTap") {
            results.push_back(call.result);
        }
    }
    EXPECT_EQ(results, (std::vector<std::string>{"refused", ""}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
