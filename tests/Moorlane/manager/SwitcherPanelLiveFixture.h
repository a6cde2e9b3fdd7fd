// Test support: the dock manager on a simulated desktop of two displays with two applications
// (Atlas in front with "Ledger" on the first display, Beacon with "Notes" on the second), the
// Accessibility permission granted, for the switcher panel the manager makes.
#pragma once

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {

// Builds the two-display desktop, starts the manager on it and checks that the switcher may open,
// so that a derived test only has to call `open()` and then inspect the panel. The helpers read
// the live panel, the manager's key focus stack and the simulated workspace, not copies, so their
// results change as the test acts. The current `AppEnvironment` is shared state: it is replaced
// first in `SetUp` and restored last in `TearDown`.
class SwitcherPanelLive : public ManagerFixture {
  protected:
    static constexpr std::int32_t atlasPID = 300;
    static constexpr std::int32_t beaconPID = 301;

    void SetUp() override {
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        app.desktop->change([](platform::sim::DesktopWorld &world) {
            world.accessibilityTrusted = true;
            // The second display begins at x = 1440, where the first ends, and reaches 2720. Notes
            // spans 1600 to 2000 and so lies wholly on it, while Ledger spans 100 to 500 on the
            // first.
            world.displays.push_back({.id = 2, .name = "Side", .frame = {{1440, 0}, {1280, 800}}});
        });
        app.desktop->launch({.pid = atlasPID,
                             .bundleID = "org.example.atlas",
                             .name = "Atlas",
                             .bundlePath = "/Applications/Atlas.app"});
        app.desktop->launch({.pid = beaconPID,
                             .bundleID = "org.example.beacon",
                             .name = "Beacon",
                             .bundlePath = "/Applications/Beacon.app"});
        app.desktop->openWindow(
            {.pid = atlasPID, .bounds = {{100, 100}, {400, 300}}, .title = std::string("Ledger")});
        app.desktop->openWindow(
            {.pid = beaconPID, .bounds = {{1600, 100}, {400, 300}}, .title = std::string("Notes")});
        // Comes after both launches and windows, so Atlas is in front whatever those steps left
        // there.
        ASSERT_TRUE(app.desktop->activate(atlasPID));
        hideSystemDock();
        start();
        reconcile();
        RuntimeFacts trusted = RuntimeEnvironment::unrestricted().facts;
        trusted.accessibilityTrusted = true;
        // The desktop's trust flag and the environment the manager publishes are separate values;
        // the permission is granted in both.
        manager->publishedEnvironment.set(RuntimeEnvironment(trusted));
        // A fatal failure here keeps the test body from running, but `TearDown` still runs.
        ASSERT_TRUE(manager->windowSwitcherCanOpen());
    }
    void TearDown() override {
        if (manager) {
            // Shutdown comes before the drain so that work it queues is also run, still under the
            // test's environment.
            manager->shutdown();
        }
        app.time.runUntilIdle();
        AppEnvironment::setCurrent(savedEnvironment);
    }

    // Dereferences without a check, so call it only after `open()` has succeeded.
    WindowSwitcherPanelController &panel() { return *manager->windowSwitcherPanel(); }
    // Opens through the manager and lets the catalogue's first round end.
    void open(std::optional<Uuid> dockID) {
        // A failed `ASSERT` leaves only this helper, not the calling test, which goes on unless it
        // checks for fatal failures.
        manager->openWindowSwitcher(dockID);
        ASSERT_NE(manager->windowSwitcherPanel(), nullptr);
        ASSERT_TRUE(panel().isOpen());
        app.time.advance(3);
    }
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (const PanelWindowRow &row : panel().rows()) {
            shown.push_back(row.window.title);
        }
        // Sorted so that expectations do not depend on row order; a test about order has to read
        // `rows()` itself.
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    // A count instead of a yes or no, so a holder pushed twice or left behind after closing is
    // noticed.
    int switcherHolders() const {
        const auto &stack = manager->keyFocus().stack();
        return static_cast<int>(std::count_if(stack.begin(), stack.end(), [](const auto &holder) {
            return holder.name == "windowSwitcher";
        }));
    }
    std::int32_t frontmostPID() const {
        const auto front = app.record->workspace->frontmost();
        // -1 stands for no frontmost application and matches neither test PID.
        return front ? front->pid() : -1;
    }

    // How many pixels of the first row's upper half (its title) differ from the same panel drawn
    // with no row left, after a search that matches nothing (which stays set).
    int firstRowPixelsDrawn() {
        const auto shown = platform::Renderer::render(panel().panel());
        EXPECT_TRUE(shown.ok());
        platform::TableView &table = panel().table();
        // Measured before the search empties the table, while row 0 still exists. The null target
        // gives window coordinates.
        const Rect row = table.convertToView(table.rectOfRow(0), nullptr);
        panel().setQuery("no such window");
        EXPECT_TRUE(panel().rows().empty());
        const auto empty = platform::Renderer::render(panel().panel());
        EXPECT_TRUE(empty.ok());
        // Differing sizes would make the pixel comparison meaningless, so this fails the test and
        // returns 0.
        if (!shown.ok() || !empty.ok() || shown->width != empty->width ||
            shown->height != empty->height) {
            ADD_FAILURE() << "two drawings of one size";
            return 0;
        }
        const double height = panel().panel().frame().height();
        int differing = 0;
        for (int y = static_cast<int>((height - row.maxY()) * shown->scale);
             y < static_cast<int>((height - row.midY()) * shown->scale); ++y) {
            for (int x = static_cast<int>(row.minX() * shown->scale);
                 x < static_cast<int>(row.maxX() * shown->scale); ++x) {
                // A pixel is four values, and a difference in one or in all four counts once.
                differing +=
                    std::equal(shown->pixel(x, y), shown->pixel(x, y) + 4, empty->pixel(x, y)) ? 0
                                                                                               : 1;
            }
        }
        return differing;
    }
    platform::sim::SimulatedAccessibility &accessibility() {
        return static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    }

    // Initialised when the fixture is constructed, which is before `SetUp` replaces the current
    // environment.
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
};

} // namespace moorlane::testing
