// Test support: one tab strip in a window of the simulated application, with the commands,
// menu requests and menu tracking it reports, and helpers to show tabs and click its controls
// through the simulated input.
//
//     tabs = makeTabs({"Mail", "Work"});
//     show(0);                                   // a row of two, the first shown
//     clickOn(*strip->tabButtons()[1]);          // commands: select the second
#pragma once

#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tabs/TabCommand.h"
#include "core/settings/DockSettings.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/input/Event.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {

// Takes the pointer everywhere, so that the window server hands every click to the window.
class StripBackdrop final : public platform::View {
  public:
    void draw(platform::Canvas &canvas) override {
        // The alpha of 0.02 is hardly visible but is not zero, and the rectangle is the whole of
        // bounds(), so no part of the window is left unpainted.
        canvas.fill(platform::BezierPath::rect(bounds()), {0, 0, 0, 0.02});
    }
};

// The Control key itself: pressing it changes the held modifiers.
inline constexpr std::uint16_t stripControlKey = 59;

// A test assigns `tabs`, calls show() and then clicks. What the strip reports collects in
// `commands`, `menuRequests` and `trackingSeen`, which the fixture does not empty between clicks.
class StripFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        window = app.record->windows->makeWindow({});
        window->setFrame({{100, 100}, {800, 400}}, false);
        auto backdrop = std::make_shared<StripBackdrop>();
        backdrop->setFrame({{0, 0}, {800, 400}});
        window->setContentView(backdrop);
        strip = std::make_shared<DockTabsView>();
        strip->setFrame({{10, 10}, {600, 300}});
        backdrop->addSubview(strip);
        window->orderFrontRegardless();
        // Compares with the context held when the command arrives, so a test that replaces
        // `context` must call show() again before it clicks. The callbacks capture `this`, and so
        // must not be called after the fixture is gone.
        strip->onCommand = [this](const TabCommand &command, const RenderContext &rendered) {
            commands.push_back(command);
            EXPECT_EQ(rendered, *context);
        };
        // Only the presence of an event is kept, as true or false; the pointer itself is not
        // stored.
        strip->onShowMenu = [this](const platform::Event *event) {
            menuRequests.push_back(event != nullptr);
        };
        strip->onMenuTracking = [this](bool tracking) { trackingSeen.push_back(tracking); };
        // These settings live only for SetUp and serve to build one consistent context. Its
        // identifiers come from here, while those in `tabs` come from makeTabs().
        DockSettings settings;
        const Uuid dockID = *settings.addDock("display", DockEdge::bottom);
        const auto shown = settings.shownTab(dockID);
        context = RenderContext{.content = settings.context(shown->setID, shown->tabID,
                                                            ArrangementScope::current(),
                                                            StoreIdentity::unboundSource(), 0),
                                .dockID = dockID,
                                .selectionGeneration = 0};
    }

    // Each tab gets a random identifier, so two tabs with the same name stay distinct. The result
    // has to be assigned to `tabs`, since show() reads the member.
    static std::vector<DockTab> makeTabs(const std::vector<std::string> &names) {
        std::vector<DockTab> made;
        for (const std::string &name : names) {
            DockTab tab;
            tab.id = Uuid::random();
            tab.name = name;
            made.push_back(tab);
        }
        return made;
    }
    // `selected` is an unchecked index into `tabs`, so it must be below tabs.size() and an empty
    // strip cannot be shown this way. SetUp must have filled `context`.
    void show(std::size_t selected, DockEdge edge = DockEdge::bottom, Size room = {600, 0}) {
        strip->update({.tabs = tabs,
                       .selectedTabID = tabs[selected].id,
                       .scopeName = "This dock’s own tabs",
                       .runningAppsByDefault = true,
                       .context = *context,
                       .edge = edge,
                       .availableSize = room});
    }
    // Goes through two conversions: the null target gives window coordinates, which the window
    // then turns into screen coordinates for the simulated pointer.
    Point onScreen(const platform::View &view, Point inView) const {
        return window->convertToScreen(view.convertToView(inView, nullptr));
    }
    // Worked out from the current bounds at each call, so a position taken before another show()
    // may no longer match.
    Point centreOf(const platform::View &view) const {
        const Rect b = view.bounds();
        return onScreen(view, {b.midX(), b.midY()});
    }
    void clickOn(const platform::View &view, platform::ModifierFlags modifiers = {}) {
        clickAt(centreOf(view), modifiers);
    }
    // The pointer moves first, then the modifiers go down, then the click follows. The second key
    // event with empty flags releases them; without it the next plain click would still carry
    // them.
    void clickAt(Point screenPoint, platform::ModifierFlags modifiers = {}) {
        input.moveTo(screenPoint);
        if (!modifiers.empty()) {
            // Modifiers stay held from the last key until the next.
            input.key(stripControlKey, modifiers);
        }
        input.click();
        if (!modifiers.empty()) {
            input.key(stripControlKey, {});
        }
    }
    // The cast is unchecked and relies on SimulatedApplication having put a SimulatedMenuHost into
    // its record.
    platform::sim::SimulatedMenuHost &menus() {
        return static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    }

    // Declared first because `input` is built from its record and desktop. Members are destroyed
    // in reverse order, so it also outlives the window and the strip.
    SimulatedApplication app;
    platform::CairoDrawingInstalled drawing;
    platform::sim::Input input{*app.record, *app.desktop};
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<DockTabsView> strip;
    std::vector<DockTab> tabs;
    // Optional only because it has no value until SetUp; show() and the command callback
    // dereference it without a check.
    std::optional<RenderContext> context;
    std::vector<TabCommand> commands;
    std::vector<bool> menuRequests;
    std::vector<bool> trackingSeen;
};

} // namespace moorlane::testing
