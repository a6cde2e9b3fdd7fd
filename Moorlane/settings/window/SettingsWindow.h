// The application's one settings window, opened from every entry point (status and
// application menus, the show-settings request, reopening, onboarding, a dock's menu, editing
// a group, a preview's picture settings). The first show makes the manager's settings model and
// the window; later ones reuse both, so the undo history survives closing. While the window is
// open the application is a regular one and a 1.5-second timer keeps the model's environment
// fresh.
//
//     SettingsWindow::show(manager, dockID);     // the Docks page with that dock selected
//     SettingsWindow::isVisible();               // Command-Q closes the window while true
//
// Process-wide state; main thread only.
#pragma once

#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>

namespace moorlane {

class DockManager;
class SettingsModel;
class SettingsPanelWindow;

namespace platform {
class MenuHost;
}

class SettingsWindow {
  public:
    SettingsWindow() = delete;

    static constexpr double contentWidth = 1040;
    static constexpr double contentHeight = 800;
    static constexpr const char *autosaveName = "MoorlaneSettings";
    static constexpr const char *toolbarIdentifier = "MoorlaneSettings.toolbar";
    static constexpr double environmentInterval = 1.5;
    static constexpr double environmentTolerance = 0.3;
    // The window's unified title bar and toolbar, over the top of its content.
    static constexpr double titleBarHeight = 52;

    // Opens the window or brings it forward; with a dock's ID, the Docks page opens with that
    // dock selected (none when the settings do not hold it).
    static void show(DockManager &manager, std::optional<Uuid> selecting = std::nullopt);
    // What the window shows: its title bar, which neither the simulated window server nor a
    // browser draws (the title of the page shown, at the detail column's leading edge), over
    // the model's root view.
    static ui::Node rootView(const std::shared_ptr<SettingsModel> &model);
    // The configured window for the model, not yet shown: the given root (nothing: rootView) in
    // a hosting view, the closures wired to the model held weakly.
    static std::shared_ptr<SettingsPanelWindow>
    makeWindow(const std::shared_ptr<SettingsModel> &model,
               std::optional<ui::Node> rootView = std::nullopt);
    // The window exists and is on screen.
    static bool isVisible();
    // As the window's close button; nothing without a window.
    static void close();
    // The one window; null until the first show.
    static const std::shared_ptr<SettingsPanelWindow> &window();
    // The environment watch runs (only while the window is open).
    static bool isWatchingEnvironment();

    // The Edit menu's Undo and Redo (of the menu host's main menu): before the menu opens the
    // settings window validates them while it is the key window, and a choice is sent to it.
    static void routeEditMenu(platform::MenuHost &menus);

    // Forgets the window, its observation and its timer, as a new process would: for tests,
    // whose platform goes with each test.
    static void reset();

  private:
    static void startWatchingEnvironment(const std::shared_ptr<SettingsModel> &model);
};

} // namespace moorlane
