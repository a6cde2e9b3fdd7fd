// The one open tile popover: replacing, closing on clicks and Escape through the simulated input,
// rebuilds and closed docks, key focus and the monitors that exist only while a popover is open.
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "platform/desktop/WindowServer.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Event;
using platform::KeyCode;

// Notes what is done to it in a log shared with the test.
class Popover final : public DockPopover {
  public:
    // Keeps a reference to the log, which therefore has to outlive the popover.
    Popover(std::string name, std::vector<std::string> &log, bool staysOpen = false)
        : name_(std::move(name)), log_(log), staysOpen_(staysOpen) {}

    DockPopoverPanel &panel() override { return panel_; }
    bool blocksHoverPreviews() const override { return true; }
    void willPresent(const PopoverAnchor &anchor) override {
        // Logged before the frame is set; taking the frame straight from the anchor is what lets a
        // test compare the window's frame with anchor.screenRect.
        log_.push_back(name_ + " willPresent");
        panel_.window().setFrame(anchor.screenRect, false);
    }
    void didDismiss(PopoverDismissReason) override { log_.push_back(name_ + " didDismiss"); }
    bool staysOpenAcrossRebuilds() const override { return staysOpen_; }

  private:
    std::string name_;
    std::vector<std::string> &log_;
    bool staysOpen_;
    DockPopoverPanel panel_;
};

// Takes every click and key it is handed, and the first mouse.
class Surface final : public platform::View {
  public:
    explicit Surface(std::vector<std::string> &log) : log_(log) {}
    bool acceptsFirstMouse(const Event &) const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const Event &) override { log_.push_back("view down"); }
    void keyDown(const Event &event) override {
        // Writes the numeric key code, so the down arrow reads "view key 125" and Escape "view key
        // 53".
        log_.push_back("view key " + std::to_string(event.keyCode));
    }

  private:
    std::vector<std::string> &log_;
};

class PopoverCoordinatorTest : public ::testing::Test {
  protected:
    PopoverCoordinatorTest() {
        // Logs the depth of the focus stack at each change: "focus 1" when a popover takes key
        // focus, "focus 0" when it gives it back. A popover shown without key focus leaves no such
        // entry.
        keyFocus.onChange = [this] {
            log.push_back("focus " + std::to_string(keyFocus.stack().size()));
        };
        coordinator.onDismiss = [this](PopoverDismissReason reason) { reasons.push_back(reason); };
        // A dock panel whose bar takes clicks.
        dockPanel = app.record->windows->makeWindow({.level = 22});
        dockPanel->setFrame({{0, 0}, {600, 80}}, false);
        auto surface = std::make_shared<Surface>(log);
        surface->setFrame({{0, 0}, {600, 80}});
        dockPanel->setContentView(surface);
        dockPanel->orderFrontRegardless();
    }

    std::shared_ptr<Popover> popover(const std::string &name, bool staysOpen = false) {
        return std::make_shared<Popover>(name, log, staysOpen);
    }
    // Hands over the log and leaves it empty, so each expectation covers only the steps since the
    // previous call.
    std::vector<std::string> taken() { return std::exchange(log, {}); }
    std::size_t monitorCount() const { return monitors.globalCount() + monitors.localCount(); }

    SimulatedApplication app;
    // Bound to the monitors inside app.record, so app has to be declared first. The cast holds
    // because the simulated application is expected to install the simulated kind.
    platform::sim::SimulatedEventMonitors &monitors =
        static_cast<platform::sim::SimulatedEventMonitors &>(*app.record->monitors);
    platform::sim::Input input{*app.record, *app.desktop};
    // Declared before keyFocus and coordinator, whose callbacks write to log and reasons, so both
    // vectors still exist while those two are destroyed.
    std::vector<std::string> log;
    std::vector<PopoverDismissReason> reasons;
    KeyFocusController keyFocus;
    PopoverCoordinator coordinator{keyFocus};
    std::shared_ptr<platform::Window> dockPanel;
    const Uuid dock = Uuid::random();
    const PopoverAnchor anchor{.dockID = dock, .screenRect = {{100, 90}, {200, 150}}};
};

using Log = std::vector<std::string>;
using Reasons = std::vector<PopoverDismissReason>;

// Presents over an open popover without dismissing it first, so the closing seen here is the
// coordinator's own doing.
TEST_F(PopoverCoordinatorTest, APopoverReplacesTheOpenOneAfterItIsFullyClosed) {
    const auto first = popover("first");
    const auto second = popover("second");
    EXPECT_EQ(monitorCount(), 0u);
    // The last argument asks for key focus; the same call with false further down leaves the focus
    // stack empty.
    coordinator.present(first, anchor, true);
    EXPECT_EQ(taken(), (Log{"first willPresent", "focus 1"}));
    EXPECT_EQ(coordinator.current(), first);
    EXPECT_TRUE(first->panel().window().isVisible());
    EXPECT_TRUE(first->panel().window().isKey());
    // The panel is key although the application stays inactive: typing goes to the popover without
    // bringing the application forward.
    EXPECT_FALSE(app.record->windows->appIsActive());
    EXPECT_EQ(keyFocus.stack().front().name, "popover");
    EXPECT_EQ(monitorCount(), 2u);

    coordinator.present(second, anchor, false);
    // The order is the point: focus is given back, the old popover hears of its dismissal, and
    // only then is the new one prepared. Two popovers are therefore never open together.
    EXPECT_EQ(taken(), (Log{"focus 0", "first didDismiss", "second willPresent"}));
    EXPECT_EQ(reasons, Reasons{PopoverDismissReason::replaced});
    EXPECT_FALSE(first->panel().window().isVisible());
    // Without key focus: no holder, and the panel refuses to turn key.
    EXPECT_TRUE(keyFocus.stack().empty());
    second->panel().window().makeKey();
    EXPECT_FALSE(second->panel().window().isKey());
    EXPECT_EQ(monitorCount(), 2u);

    // The open one again: closed, then shown at its new anchor.
    const PopoverAnchor moved{.dockID = dock, .screenRect = {{-50, 900}, {200, 150}}};
    coordinator.present(second, moved, false);
    // No focus entries here, because this popover never held key focus.
    EXPECT_EQ(taken(), (Log{"second didDismiss", "second willPresent"}));
    EXPECT_EQ(coordinator.anchor(), moved);
    // Partly off every screen, and kept there.
    EXPECT_EQ(second->panel().window().frame(), moved.screenRect);

    coordinator.dismiss(PopoverDismissReason::programmatic);
    EXPECT_FALSE(coordinator.current());
    EXPECT_FALSE(coordinator.anchor());
    EXPECT_EQ(monitorCount(), 0u);
    // With nothing open this adds no reason. The three recorded are the first popover replaced,
    // the second replaced by itself, and the one real programmatic dismissal.
    coordinator.dismiss(PopoverDismissReason::programmatic);
    EXPECT_EQ(reasons, (Reasons{PopoverDismissReason::replaced, PopoverDismissReason::replaced,
                                PopoverDismissReason::programmatic}));
}

TEST_F(PopoverCoordinatorTest, ClicksOutsideAndEscapeCloseItThroughTheMonitors) {
    const auto open = popover("open");
    auto content = std::make_shared<Surface>(log);
    // As large as the panel will be, so a click anywhere inside the panel meets this view.
    content->setFrame({{0, 0}, anchor.screenRect.size});
    open->panel().window().setContentView(content);
    coordinator.present(open, anchor, true);
    // Done after presenting with key focus; the keys sent below reach the view only as first
    // responder of the key window.
    ASSERT_TRUE(open->panel().window().makeFirstResponder(content.get()));
    taken();

    // Inside the panel: it stays open and the view takes the click.
    input.moveTo({150, 150});
    input.click();
    EXPECT_EQ(taken(), Log{"view down"});
    EXPECT_TRUE(coordinator.current());

    // Escape is swallowed; another key reaches the panel's responder.
    input.key(KeyCode::downArrow);
    EXPECT_EQ(taken(), Log{"view key 125"});
    input.key(KeyCode::escape);
    // The absence of "view key 53" shows that Escape never reached the view, although it was first
    // responder.
    EXPECT_EQ(taken(), (Log{"focus 0", "open didDismiss"}));
    EXPECT_EQ(reasons, Reasons{PopoverDismissReason::escape});
    EXPECT_EQ(monitorCount(), 0u);

    // A click on a dock tile closes it and still reaches the tile.
    coordinator.present(open, anchor, false);
    taken();
    // Within the dock panel, 600 by 80 from the origin, and below the popover, whose lower edge is
    // at y 90.
    input.moveTo({50, 40});
    input.click();
    // The popover is gone before the tile's view sees the click, so a tile that opens a popover of
    // its own does not have it closed by the same click.
    EXPECT_EQ(taken(), (Log{"open didDismiss", "view down"}));

    // A right click in another application closes it through the global monitor.
    coordinator.present(open, anchor, false);
    taken();
    // Outside both the popover and the dock panel, so no window of this test takes the click and
    // only the dismissal is logged.
    input.moveTo({900, 600});
    input.down(platform::sim::Input::Button::right);
    input.up(platform::sim::Input::Button::right);
    EXPECT_EQ(taken(), Log{"open didDismiss"});
    EXPECT_EQ(reasons, (Reasons{PopoverDismissReason::escape, PopoverDismissReason::clickOutside,
                                PopoverDismissReason::clickOutside}));

    // With nothing open, Escape passes through.
    dockPanel->setCanBecomeKey([] { return true; });
    dockPanel->makeKey();
    ASSERT_TRUE(dockPanel->makeFirstResponder(dockPanel->contentView().get()));
    input.key(KeyCode::escape);
    EXPECT_EQ(taken(), Log{"view key 53"});
}

TEST_F(PopoverCoordinatorTest, RebuildsAndClosedDocksCloseItByKind) {
    struct Case {
        bool staysOpen;
        bool sameDock;
        bool closed;
        // Empty when the popover is to stay open.
        std::optional<PopoverDismissReason> expected;
    };
    // Columns are staysOpen, sameDock, closed and the expected reason. A change of another dock is
    // ignored, even its closing. For the popover's own dock, closing wins over staysOpen, while a
    // mere rebuild closes only a popover that does not stay open.
    const Case cases[] = {
        {false, true, false, PopoverDismissReason::barChanged},
        {true, true, false, std::nullopt},
        {false, false, false, std::nullopt},
        {false, false, true, std::nullopt},
        {true, true, true, PopoverDismissReason::dockClosed},
        {false, true, true, PopoverDismissReason::dockClosed},
    };
    for (const Case &c : cases) {
        reasons.clear();
        coordinator.present(popover("p", c.staysOpen), anchor, false);
        // A fresh random id stands for some other dock than the anchor's.
        coordinator.barChanged(c.sameDock ? dock : Uuid::random(), c.closed);
        const auto message = ::testing::Message() << "stays " << c.staysOpen << " same "
                                                  << c.sameDock << " closed " << c.closed;
        EXPECT_EQ(reasons, c.expected ? Reasons{*c.expected} : Reasons{}) << message;
        EXPECT_EQ(coordinator.current() != nullptr, !c.expected) << message;
        // Closes what is still open, so the next round's present() does not add a replaced reason
        // after reasons was cleared. Where the popover is already closed, this does nothing.
        coordinator.dismiss(PopoverDismissReason::programmatic);
    }
}

TEST_F(PopoverCoordinatorTest, RefusedMonitorsLeaveOnlyTheProgramToCloseIt) {
    // Set before presenting, because the monitors are installed when a popover opens; one already
    // open would have its two.
    monitors.setRefusing(true);
    const auto open = popover("open");
    coordinator.present(open, anchor, false);
    EXPECT_FALSE(coordinator.isMonitoring());
    input.moveTo({900, 600});
    // The same place where a click closes the popover in the monitor test; here nothing hears it.
    input.click();
    EXPECT_TRUE(coordinator.current());
    coordinator.dismiss(PopoverDismissReason::programmatic);
    EXPECT_EQ(reasons, Reasons{PopoverDismissReason::programmatic});
}

TEST_F(PopoverCoordinatorTest, ThePanelFloatsThreeLevelsAboveTheSystemDock) {
    // Made without a coordinator, so these are the panel's own defaults. Key focus is off among
    // them, and the panel turns key only when a popover is presented with it.
    DockPopoverPanel panel;
    const platform::Window &window = panel.window();
    EXPECT_EQ(window.level(), app.record->windowServer->dockWindowLevel() + 3);
    EXPECT_EQ(window.collectionBehavior(), 329u);
    EXPECT_FALSE(window.isOpaque());
    EXPECT_TRUE(window.hasClearBackground());
    EXPECT_TRUE(window.hasShadow());
    EXPECT_FALSE(window.hidesOnDeactivate());
    EXPECT_FALSE(window.isMovable());
    EXPECT_FALSE(panel.allowsKeyFocus());
    EXPECT_FALSE(DockPopoverPanel::canBecomeMain());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
