// Another application's windows read through Accessibility within the budget: malformed and
// oversized answers, a slow application, and the window actions on the window queue.
#include "Moorlane/catalog/AppWindows.h"

#include "Moorlane/support/AppEnvironment.h"
#include "helperkit/WindowReadBudget.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AXElement;
using platform::sim::SimulatedAXClient;

struct AppWindowReads : ::testing::Test {
    SimulatedApplication sim;
    SimulatedAXClient &ax = static_cast<SimulatedAXClient &>(*sim.record->ax);
    std::function<double()> uptime = [this] { return sim.time.clock().uptime(); };
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();

    void SetUp() override {
        sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        sim.desktop->change(
            [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
        RuntimeFacts trusted;
        trusted.accessibilityTrusted = true;
        AppEnvironment::setCurrent(RuntimeEnvironment(trusted));
    }
    void TearDown() override {
        sim.time.runUntilIdle();
        AppEnvironment::setCurrent(savedEnvironment);
    }
    std::vector<AppWindows::AppWindow> read(bool includeUntitled, double seconds = 0.08) {
        const WindowReadBudget budget(uptime() + seconds, 0.25, uptime);
        return AppWindows::readWindows(ax, ax.application(42), includeUntitled, budget);
    }
    static std::vector<std::string> titles(const std::vector<AppWindows::AppWindow> &windows) {
        std::vector<std::string> out;
        for (const auto &window : windows) {
            out.push_back(window.title + (window.isMinimized ? " (minimized)" : ""));
        }
        return out;
    }
};

TEST_F(AppWindowReads, MalformedAnswersAreReadAsFarAsTheyMakeSense) {
    const auto windows = ax.setWindows(42, {{.title = "Report"},
                                            {.title = "Draft", .minimized = true},
                                            {.title = "Numbers"},
                                            {.title = ""},
                                            {.title = "Self"}});
    // A title of another kind counts as untitled; a minimized flag of another kind as not
    // minimized; a window that lists itself as its own child changes nothing.
    ax.putAttribute(windows[2], "AXTitle", std::int64_t{7});
    ax.putAttribute(windows[1], "AXMinimized", std::string("yes"));
    ax.putAttribute(windows[4], "AXChildren", std::vector<AXElement>{windows[4]});
    EXPECT_EQ(titles(read(false)), (std::vector<std::string>{"Report", "Draft", "Self"}));
    EXPECT_EQ(read(true).size(), 5u);

    // A window list of another kind is no list.
    ax.putAttribute(ax.application(42), "AXWindows", std::string("windows"));
    EXPECT_TRUE(read(true).empty());
}

TEST_F(AppWindowReads, AtMost64WindowsAndTheBudgetBoundsASlowApplication) {
    std::vector<SimulatedAXClient::Window> many(10000, {.title = "Window"});
    ax.setWindows(42, many);
    EXPECT_EQ(read(false, 10).size(), AppWindows::maxWindows);

    // Each title takes 0.03 s: the 0.08 s budget ends the read after a few windows.
    sim.desktop->script().add({.seam = "ax", .name = "AXTitle", .pid = 42, .latency = 0.03});
    const double begin = sim.time.now();
    const auto slow = read(false);
    EXPECT_EQ(slow.size(), 2u);
    EXPECT_LE(sim.time.now() - begin, 0.08 + 1e-9);
}

TEST_F(AppWindowReads, ActionsRaiseAndCloseOnTheWindowQueue) {
    const auto elements = ax.setWindows(42, {{.title = "Report"}});
    const AXElement closeButton = ax.addElement(42);
    ax.putAttribute(elements[0], "AXCloseButton", closeButton);
    const auto windows = read(false);
    ASSERT_EQ(windows.size(), 1u);
    const auto app = sim.desktop->application(42);
    ASSERT_TRUE(app);
    app->hide();

    AppWindows::bringToFront(windows[0], app);
    AppWindows::close(windows[0]);
    // A window without an element: only the application comes forward, nothing is pressed.
    AppWindows::bringToFront(AppWindows::AppWindow{.title = "Elsewhere"}, app);
    AppWindows::close(AppWindows::AppWindow{.title = "Elsewhere"});
    sim.time.runUntilIdle();
    EXPECT_FALSE(app->isHidden());
    EXPECT_EQ(ax.pressed(), (std::vector<AXElement>{elements[0], closeButton}));

    // Without the window list nothing is closed.
    AppEnvironment::setCurrent(RuntimeEnvironment(RuntimeFacts{}));
    AppWindows::close(windows[0]);
    sim.time.runUntilIdle();
    EXPECT_EQ(ax.pressed().size(), 2u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
