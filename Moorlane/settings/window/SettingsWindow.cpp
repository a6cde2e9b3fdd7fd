/*
 * Builds, shows and closes the one settings window, and keeps it with its timer and close observer
 * in a single state shared by the functions here. The first show makes the window and places it
 * clear of the docks; later ones bring the same window back. While it is open, a repeating timer
 * refreshes the model's environment and the shared activation plan counts the settings as open;
 * closing undoes both but keeps the window. Edit menu items find the window through the same
 * state, at the moment they are used.
 */
#include "Moorlane/settings/window/SettingsWindow.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/window/SettingsPanelWindow.h"
#include "Moorlane/settings/window/SettingsRootView.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/input/Menus.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Timer.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <utility>

namespace moorlane {

namespace {

// `watching` tells whether the timer was started, so that a second show does not start another.
// The window and its observer outlast a close; reset drops them.
struct WindowState {
    std::shared_ptr<SettingsPanelWindow> window;
    platform::Subscription closeObserver;
    platform::Timer environmentTimer;
    bool watching = false;
};

// A function-local static: built on first use and shared by all callers, so it exists before any
// window does.
WindowState &windowState() {
    static WindowState state;
    return state;
}

// The activation policy the shared plan asks for now.
void applyActivationPolicy() {
    // The policy is computed from the shared plan, so callers change settingsOpen first and call
    // this after.
    if (platform::WindowSystem *windows = platform::Platform::current().windows.get()) {
        windows->setActivationPolicy(SystemDock::activation().isRegularApp()
                                         ? platform::ActivationPolicy::regular
                                         : platform::ActivationPolicy::accessory);
    }
}

// Runs from the observer that show registers. The window stays in the state for the next show, and
// clearing `watching` lets that show start the timer again.
void windowWillClose() {
    WindowState &state = windowState();
    // A slider's run of keys is written now: a quit right after the close would lose it.
    if (state.window && state.window->content()) {
        state.window->content()->host().endSlide();
    }
    state.environmentTimer.stop();
    state.environmentTimer = {};
    state.watching = false;
    // Must come before the policy is applied, which reads the plan this changes.
    SystemDock::activation().settingsOpen = false;
    applyActivationPolicy();
}

// A closure over the model held weakly: with the model gone it does nothing and answers false.
template <class Body> std::function<bool()> weakly(std::weak_ptr<SettingsModel> weak, Body body) {
    // The lock holds the model for the length of the call, so `body` can safely use the reference
    // even if the last other owner lets go meanwhile.
    return [weak, body] {
        const auto model = weak.lock();
        return model && body(*model);
    };
}

// The settings window while it is the application's key window.
SettingsPanelWindow *keySettingsWindow() {
    const auto &panel = windowState().window;
    platform::WindowSystem *windows = platform::Platform::current().windows.get();
    // Null before the first show, after a reset, without a window system, or while another window
    // has the keys. Callers then do nothing, so undo and redo from the menu never reach a settings
    // window in the background.
    return panel && windows && windows->keyWindow() == panel->sharedWindow() ? panel.get()
                                                                             : nullptr;
}

class EditMenuValidation final : public platform::MenuDelegate {
  public:
    // Runs as the menu is about to open, so the items' state matches the panel at that moment. The
    // items are left as they are when the settings window is not key.
    void menuNeedsUpdate(platform::Menu &menu) override {
        if (SettingsPanelWindow *panel = keySettingsWindow()) {
            for (const auto &item : menu.items) {
                if (item) {
                    panel->validateMenuItem(*item);
                }
            }
        }
    }
};

} // namespace

// Gives the undo and redo items directly inside the main menu's submenus a handler that goes to
// the settings window. Can be called before the window exists, since the handler looks for it when
// chosen. A second call changes nothing for items already routed, because they now have a handler.
void SettingsWindow::routeEditMenu(platform::MenuHost &menus) {
    const std::shared_ptr<platform::Menu> main = menus.mainMenu();
    if (!main) {
        return;
    }
    for (const auto &top : main->items) {
        if (!top || !top->submenu) {
            continue;
        }
        bool routed = false;
        for (const auto &item : top->submenu->items) {
            if (item && !item->handler && (item->action == "undo:" || item->action == "redo:")) {
                // The action is copied into the closure, which then needs no reference to the item
                // that owns it.
                item->handler = [action = item->action] {
                    if (SettingsPanelWindow *panel = keySettingsWindow()) {
                        panel->perform(action);
                    }
                };
                routed = true;
            }
        }
        // One delegate serves the whole submenu, and one that is already there is kept.
        if (routed && !top->submenu->delegate) {
            top->submenu->delegate = std::make_shared<EditMenuValidation>();
        }
    }
}

// Stacks the title bar over the split view. The bar is a component of its own that observes the
// model, so the title follows the chosen page. Its closure holds the model strongly, unlike the
// panel's callbacks.
ui::Node SettingsWindow::rootView(const std::shared_ptr<SettingsModel> &model) {
    ui::Node bar = ui::component("settingsTitleBar", [model](ui::Context &ctx) {
        observeSettingsModel(ctx, *model);
        const double sidebar = SettingsRootView::sidebarWidth(model->state().textScale());
        return ui::hstack({.align = ui::Alignment::center, .spacing = 0},
                          settingsFont(ui::text(title(model->state().page())), 15,
                                       platform::FontWeight::bold)
                              .lineLimit(1)
                              .accessibilityHeading()
                              .anchor("settings.windowTitle"),
                          ui::spacer())
            .padding({.leading = sidebar + 20})
            .frame({.height = titleBarHeight,
                    .maxWidth = ui::infinity,
                    .align = ui::Alignment::leading})
            // The page's title grows with the settings text size, as the page under it.
            .environment(settingsTextScaleKey(), model->state().textScale());
    });
    return ui::vstack({.spacing = 0}, std::move(bar).layoutPriority(1),
                      ui::Node(SettingsRootView{model}));
}

std::shared_ptr<SettingsPanelWindow>
SettingsWindow::makeWindow(const std::shared_ptr<SettingsModel> &model,
                           std::optional<ui::Node> rootView) {
    // Without a window system there is nothing to build. The result is null and show returns
    // early.
    platform::WindowSystem *windows = platform::Platform::current().windows.get();
    if (!windows) {
        return nullptr;
    }
    auto panel =
        std::make_shared<SettingsPanelWindow>(windows->makeWindow({.nonactivatingPanel = false,
                                                                   .borderless = false,
                                                                   .titled = true,
                                                                   .closable = true,
                                                                   .fullSizeContentView = true,
                                                                   .resizable = true}));
    platform::Window &window = panel->window();
    panel->bindTitle(model);
    window.setTitleVisible(true);
    window.setTitlebarAppearsTransparent(true);
    window.setToolbarIdentifier(toolbarIdentifier);
    window.setMovableByWindowBackground(false);
    window.setContentMinSize({SettingsRootView::minWidth, SettingsRootView::minHeight});
    window.setContentMaxSize({1280, 1400});
    // A given root view replaces the standard one; the title bar and split view are built just
    // when none is given.
    ui::Node root = rootView ? std::move(*rootView) : SettingsWindow::rootView(model);
    panel->setContent(
        std::make_shared<ui::HostingView>(std::move(root), title(model->state().page())));
    window.setContentSize({contentWidth, contentHeight});

    // The state keeps the panel and the panel keeps these callbacks, so they take the model weakly
    // and do not extend its life.
    const std::weak_ptr<SettingsModel> weak = model;
    panel->onEscape = weakly(weak, [](SettingsModel &m) {
        // A running tour ends first and keeps the selection.
        return m.endTour() || m.state().deselect();
    });
    panel->onFind = [weak] {
        if (const auto live = weak.lock()) {
            live->state().requestSearchFocus();
        }
    };
    panel->onUndo = weakly(weak, [](SettingsModel &m) { return m.undo(); });
    panel->onRedo = weakly(weak, [](SettingsModel &m) { return m.redo(); });
    panel->onClose = [weak] {
        if (const auto live = weak.lock()) {
            live->endTourIfRunning();
        }
    };
    panel->canUndo = weakly(weak, [](SettingsModel &m) { return m.canUndo(); });
    panel->canRedo = weakly(weak, [](SettingsModel &m) { return m.canRedo(); });
    return panel;
}

namespace {

// The part of a screen's visible frame that no dock along one of its edges covers.
Rect clearOfDocks(DockManager &manager, const platform::ScreenRecord &screen) {
    double minX = screen.visibleFrame.minX();
    double maxX = screen.visibleFrame.maxX();
    double minY = screen.visibleFrame.minY();
    double maxY = screen.visibleFrame.maxY();
    // Each dock can narrow the free area from its own edge. Skipped are floating docks, docks on
    // other screens and docks without a visible panel. With y growing upwards, a bottom dock from
    // 0 to 80 on a visible frame from 0 to 900 raises minY to 80 and leaves a height of 820.
    for (const DockConfig &dock : manager.settings->docks) {
        const auto controller = manager.controller(dock.id);
        if (!controller || dock.isFloating() || !controller->screen() ||
            controller->screen()->displayID != screen.displayID || !controller->panel() ||
            !controller->panel()->isVisible()) {
            continue;
        }
        const Rect panel = controller->panel()->frame();
        switch (dock.edge) {
        case DockEdge::bottom:
            // Taking the larger value keeps the furthest reach when several docks share an edge,
            // and never goes outside the visible frame.
            minY = std::max(minY, panel.maxY());
            break;
        case DockEdge::top:
            maxY = std::min(maxY, panel.minY());
            break;
        case DockEdge::left:
            minX = std::max(minX, panel.maxX());
            break;
        case DockEdge::right:
            maxX = std::min(maxX, panel.minX());
            break;
        }
    }
    // Docks from opposite sides can meet or overlap, which would make a size negative; it stops at
    // zero, and no window fits in that direction.
    return {{minX, minY}, {std::max(0.0, maxX - minX), std::max(0.0, maxY - minY)}};
}

// A window opened in the middle of the main screen moves off the docks along the screen's edges, in
// each direction where the rest of the screen has room for it, and stays in the middle of that
// room; where there is none it keeps the middle of the screen.
void keepClearOfDocks(platform::Window &window, DockManager &manager,
                      const platform::Screens &screens) {
    // The screen `center` chose: the main one, else the first.
    const std::vector<platform::ScreenRecord> all = screens.screens();
    const std::optional<std::uint32_t> main = screens.mainScreenID();
    for (const platform::ScreenRecord &screen : all) {
        // With a main screen known, its ID decides; otherwise the address picks the first record.
        // That is why the loop takes references into `all`: a copy would never have the address of
        // the front record.
        if (main ? screen.displayID != *main : &screen != &all.front()) {
            continue;
        }
        const Rect free = clearOfDocks(manager, screen);
        Rect frame = window.frame();
        if (frame.width() <= free.width()) {
            frame.origin.x = free.midX() - frame.width() / 2;
        }
        // Each direction is decided alone. With free space from 80 to 900, a window 600 high gets
        // y = 490 - 300 = 190, while one 850 high does not fit in 820 and keeps its y, even if its
        // x moved.
        if (frame.height() <= free.height()) {
            frame.origin.y = free.midY() - frame.height() / 2;
        }
        window.setFrame(frame, true);
    }
}

} // namespace

// Safe to call again while the window is open: it then reuses the window, leaves the timer running
// and brings the window forward. `selecting` is revealed on each call that gives it, after the
// model has been prepared.
void SettingsWindow::show(DockManager &manager, std::optional<Uuid> selecting) {
    platform::Platform &live = platform::Platform::current();
    const std::shared_ptr<SettingsModel> model = manager.settingsModel();
    WindowState &state = windowState();
    if (!state.window) {
        state.window = makeWindow(model);
        // Nothing has been changed yet at this point, so a later show simply tries again.
        if (!state.window) {
            return;
        }
        platform::Window &window = state.window->window();
        const bool restored =
            live.defaults && window.setFrameAutosaveName(autosaveName, *live.defaults);
        // Just a window without a restored frame is centred and moved off the docks; a remembered
        // position is left where the user put it.
        if (!restored && live.screens) {
            window.center(*live.screens);
            keepClearOfDocks(window, manager, *live.screens);
        }
        // Registered once, with the window, and kept in the state beside it, so one close runs the
        // cleanup once.
        state.closeObserver = window.onWillClose([] { windowWillClose(); });
        // Confirmations show in the window while it is on screen, else as application alerts.
        model->windowIsVisible = [] { return SettingsWindow::isVisible(); };
    }
    model->prepareForShowing();
    if (selecting) {
        model->state().reveal(*selecting);
    }
    startWatchingEnvironment(model);
    // The plan changes first, then the policy that follows from it, and then the application is
    // activated.
    SystemDock::activation().settingsOpen = true;
    applyActivationPolicy();
    platform::Window &window = state.window->window();
    if (live.windows) {
        live.windows->activateApp();
    }
    // Read before ordering the window to the front, after which it would no longer tell a new
    // showing from a repeated one. A window already open keeps its focused control.
    const bool wasVisible = window.isVisible();
    window.orderFrontRegardless();
    window.makeKey();
    if (!wasVisible) {
        // A newly shown window starts with no control focused: the keys go to the tree.
        window.makeFirstResponder(state.window->content().get());
    }
}

void SettingsWindow::startWatchingEnvironment(const std::shared_ptr<SettingsModel> &model) {
    WindowState &state = windowState();
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    // Without a main loop `watching` stays false, so the next show tries again.
    if (state.watching || !loop) {
        return;
    }
    const std::weak_ptr<SettingsModel> weak = model;
    // Repeating timers fire in every mode of the loop: also while a menu or a drag tracks.
    state.environmentTimer =
        loop->startRepeating(environmentInterval, environmentTolerance, [weak] {
            // The timer lives in static state and may fire after the model is gone; the tick then
            // does nothing.
            if (const auto live = weak.lock()) {
                live->refreshEnvironment();
            }
        });
    state.watching = true;
}

// False before the first show and after a close, although the window object is still held then.
bool SettingsWindow::isVisible() {
    const auto &window = windowState().window;
    return window && window->window().isVisible();
}

// Tears nothing down itself: the close observer does that when the window closes. Without a window
// it does nothing.
void SettingsWindow::close() {
    if (const auto &window = windowState().window) {
        window->window().performClose();
    }
}

// A reference to the state's own slot, not a copy: it is null before the first show, and reset
// empties it under a caller that still holds the reference. Copy the pointer to keep the window.
const std::shared_ptr<SettingsPanelWindow> &SettingsWindow::window() {
    return windowState().window;
}

bool SettingsWindow::isWatchingEnvironment() { return windowState().watching; }

// Drops the window and all that goes with it, so that the next show builds a new one. The observer
// goes before the window, so releasing the window cannot run windowWillClose. The activation plan
// is not touched here.
void SettingsWindow::reset() {
    WindowState &state = windowState();
    state.environmentTimer.stop();
    state.environmentTimer = {};
    state.watching = false;
    state.closeObserver = {};
    state.window.reset();
}

} // namespace moorlane
