/*
 * Builds the set of callbacks through which the window switcher's panel reaches the system, and
 * joins that set to a panel controller and a shared state object. Opening runs through the
 * frontmost application, which is remembered in the state, then showing and observing; closing can
 * hand focus back to the remembered application. Callbacks that need the manager lock a weak
 * reference and give a neutral answer once it is gone. Observers and posted jobs carry the
 * identity of the opening they belong to, so an event from an earlier opening cannot disturb a
 * later one.
 */
#include "Moorlane/manager/ManagerWindowPanelHost.h"

#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/WindowCatalogAdapters.h"
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/previews/WindowPreviewPanel.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/switcher/WindowPanelSystemState.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/Processes.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <utility>

namespace moorlane {

namespace {
// Apart from the other sources of the module, which share a unit with this one.
namespace windowpanelhost {

// Announcements of the switcher are of medium priority.
constexpr int announcementPriority = 50;

// Gives -1 when the platform offers no process service.
std::int32_t ownProcessID() {
    platform::Platform &platform = platform::Platform::current();
    return platform.processes ? platform.processes->currentProcessID() : -1;
}

std::shared_ptr<platform::RunningApplication> frontmostApplication() {
    platform::Platform &platform = platform::Platform::current();
    return platform.workspace ? platform.workspace->frontmost() : nullptr;
}

// The application is the registry's very object for the process.
bool isRegistered(const WindowCatalogFeature &feature, const ProcessInstanceID &process,
                  const std::shared_ptr<platform::RunningApplication> &app) {
    // Compares objects, not process ids: an id the system has given to a new process yields a
    // different object and fails. The leading null test keeps a missing application from matching
    // a process the registry does not know, where both sides would be null.
    return app && feature.registry().application(process) == app;
}

// The catalogue identity of a running, active application the registry knows.
std::optional<ProcessInstanceID>
activeInstance(const std::shared_ptr<WindowCatalogFeature> &feature,
               const std::shared_ptr<platform::RunningApplication> &app) {
    if (!feature || !app) {
        return std::nullopt;
    }
    // Goes from process id to catalogue entry and back to the registry's application object, whose
    // own state decides. A process that has quit, or that lost the front between the event and
    // this call, gives no identity even though its entry is still listed.
    const std::optional<CatalogProcess> process = feature->registry().process(app->pid());
    if (!process) {
        return std::nullopt;
    }
    const auto registered = feature->registry().application(process->instance);
    if (!registered || registered->isTerminated() || !registered->isActive()) {
        return std::nullopt;
    }
    return process->instance;
}

// Watches for the two ways the user can leave the panel: another application becoming active, and
// the panel losing key status. The subscriptions are kept in the state's observer list and hold
// the state weakly, so they do not prolong its life.
void beginObserving(const std::shared_ptr<WindowPanelSystemState> &state, platform::Window &panel,
                    const Uuid &openingID) {
    // Earlier subscriptions go first; otherwise a second opening would add its observers to those
    // of the first and each event would be handled twice.
    state->endObservers();
    platform::Platform &platform = platform::Platform::current();
    const std::weak_ptr<WindowPanelSystemState> weakState = state;
    if (platform.systemEvents) {
        state->observers.push_back(platform.systemEvents->subscribe(
            platform::SystemEvent::applicationActivated,
            [weakState, openingID](const platform::SystemEventInfo &info) {
                const auto alive = weakState.lock();
                const auto controller = alive ? alive->controller.lock() : nullptr;
                // Showing the panel activates this very application, so its own activation must be
                // passed over or the panel would close as it opens. An event without an
                // application is passed over too.
                if (!controller || controller->opening() != openingID || !info.application ||
                    info.application->pid() == ownProcessID()) {
                    return;
                }
                // A known application is reported by its identity and the controller decides what
                // follows; only an unmatched one closes the panel outright.
                if (const auto process = activeInstance(alive->feature.lock(), info.application)) {
                    controller->workspaceActivated(process);
                    return;
                }
                // An application the catalogue cannot match is another application.
                controller->close(WindowPanelCloseReason::appActivated);
            }));
    }
    if (platform.windows) {
        // The address serves only for comparison with the window that changed and is never
        // dereferenced in the callback, so it need not keep the panel alive.
        platform::Window *const watched = &panel;
        state->observers.push_back(platform.windows->onKeyChange(
            [weakState, watched, openingID](platform::Window &window, bool becameKey) {
                // The subscription hears of other windows as well; what counts is this panel
                // losing key status, not gaining it.
                if (&window != watched || becameKey) {
                    return;
                }
                // A turn later, key status and the frontmost application have settled.
                platform::Platform::current().mainLoop->post([weakState, openingID] {
                    // Locked afresh, since the state may have ended between the posting and this
                    // turn.
                    const auto alive = weakState.lock();
                    if (!alive) {
                        return;
                    }
                    // Empty when the frontmost application is unknown to the catalogue, has quit
                    // or is not active; the controller is told of the lost focus in that case too.
                    const auto process =
                        activeInstance(alive->feature.lock(), frontmostApplication());
                    if (const auto controller = alive->controller.lock()) {
                        controller->outsideFocusLost(openingID, process);
                    }
                });
            }));
    }
}

} // namespace windowpanelhost
} // namespace

// The members that remember or restore the previous application hold the state strongly, while
// those for announcing, observing and clearing hold it weakly. The feature is used without a null
// test, so it must be present.
WindowPanelHost systemWindowPanelHost(const std::weak_ptr<DockManager> &weak,
                                      const std::shared_ptr<WindowPanelSystemState> &state,
                                      const std::shared_ptr<WindowCatalogFeature> &feature,
                                      std::function<void()> openPermissionSettings) {
    using namespace windowpanelhost;
    WindowPanelHost host;
    host.canOpen = [weak] {
        const auto manager = weak.lock();
        return manager && manager->windowSwitcherCanOpen();
    };
    host.windowListAvailability = [weak] {
        const auto manager = weak.lock();
        return manager ? manager->environment().usable(Capability::windowTracking)
                       : Availability::unavailable(Unavailability::systemRefused);
    };
    // An empty function is allowed and makes the request do nothing.
    host.openPermissionSettings = [open = std::move(openPermissionSettings)] {
        if (open) {
            open();
        }
    };
    host.prepare = [weak, feature] {
        const auto manager = weak.lock();
        // Brings the registry up to date with the running applications, which the later lookups by
        // process id depend on. Without a manager or a provider the registry stays as it was.
        if (manager && manager->seams.runningAppsProvider) {
            feature->updateProcesses(manager->seams.runningAppsProvider());
        }
    };
    host.dismissTransient = [weak] {
        if (const auto manager = weak.lock()) {
            // Hover previews exist only with a windows feature, whereas popovers are dismissed in
            // either case.
            if (const auto windows = manager->windows(); windows && windows->previews()) {
                windows->previews()->dismiss();
            }
            manager->popovers().dismiss(PopoverDismissReason::replaced);
        }
    };
    host.pushHolder = [weak] {
        const auto manager = weak.lock();
        // The caller receives an identifier even without a manager. That random one needs no
        // release, because popping also does nothing once the manager is gone.
        return manager ? manager->keyFocus().push("windowSwitcher") : Uuid::random();
    };
    host.popHolder = [weak](const Uuid &id) {
        if (const auto manager = weak.lock()) {
            manager->keyFocus().pop(id);
        }
    };
    // Must run before the panel is shown: showing activates this application, which would then be
    // recorded as the previous one.
    host.frontmost = [state, feature]() -> std::optional<ProcessInstanceID> {
        // Recorded even when the result below is empty. The focus members check it against the
        // registry again, so an unregistered application is remembered but never given focus
        // through them.
        state->previousApp = frontmostApplication();
        if (!state->previousApp) {
            return std::nullopt;
        }
        const auto process = feature->registry().process(state->previousApp->pid());
        if (!process || !isRegistered(*feature, process->instance, state->previousApp)) {
            return std::nullopt;
        }
        return process->instance;
    };
    host.mayReturnFocus = [state, feature](const ProcessInstanceID &process) {
        // Only while this application is still the active one: otherwise the user went
        // elsewhere and the front is theirs.
        platform::Platform &platform = platform::Platform::current();
        return state->previousApp && !state->previousApp->isTerminated() &&
               isRegistered(*feature, process, state->previousApp) && platform.windows &&
               platform.windows->appIsActive();
    };
    // Repeats the checks on the remembered application, as it may have quit since the question was
    // asked. It does not ask again whether this application is active; that condition belongs to
    // mayReturnFocus alone.
    host.returnFocus = [state, feature](const ProcessInstanceID &process) {
        if (!state->previousApp || state->previousApp->isTerminated() ||
            !isRegistered(*feature, process, state->previousApp)) {
            return;
        }
        platform::Platform &platform = platform::Platform::current();
        // The current application is named as the one giving up the front where the workspace
        // knows it; plain activation is the fallback.
        const auto own = platform.workspace ? platform.workspace->currentApplication() : nullptr;
        if (own) {
            state->previousApp->activateFrom(*own);
        } else {
            state->previousApp->activate();
        }
    };
    host.displays = [weak] {
        std::vector<WindowPanelDisplay> displays;
        const auto manager = weak.lock();
        if (!manager) {
            return displays;
        }
        platform::Platform &platform = platform::Platform::current();
        // An empty value equals no display id, so when the main screen is unknown no display in
        // the list is marked as main.
        const std::optional<std::uint32_t> main =
            platform.screens ? platform.screens->mainScreenID() : std::nullopt;
        for (const DisplayInfo &info : manager->displays.value()) {
            displays.push_back({.uuid = info.uuid,
                                .name = info.name,
                                .visibleFrame = info.screen.visibleFrame,
                                .isMain = main == info.displayID});
        }
        return displays;
    };
    host.pointer = [] {
        platform::Platform &platform = platform::Platform::current();
        // Without a screens service the pointer is reported at the default point, not as missing.
        return platform.screens ? platform.screens->pointerLocation() : Point{};
    };
    host.dockDisplay = [weak](const std::optional<Uuid> &dockID) -> std::optional<std::string> {
        const auto manager = weak.lock();
        if (!dockID || !manager) {
            return std::nullopt;
        }
        // A dock identifier that the settings do not know gives no display, just like a missing
        // identifier.
        const std::optional<DockConfig> dock = manager->settings->dock(*dockID);
        return dock ? std::optional(dock->displayUUID) : std::nullopt;
    };
    host.icon =
        [feature](const ProcessInstanceID &process) -> std::shared_ptr<const platform::Image> {
        // Each link may be absent: the application may have left the registry, it may have no
        // bundle path, or there may be no workspace. All of these give a null image.
        const auto app = feature->registry().application(process);
        platform::Platform &platform = platform::Platform::current();
        const std::optional<Path> bundle = app ? app->bundlePath() : std::nullopt;
        return bundle && platform.workspace ? platform.workspace->icon(*bundle) : nullptr;
    };
    host.show = [](platform::Window &panel) {
        platform::Platform &platform = platform::Platform::current();
        // Only the activation depends on the window system; the panel is ordered front and made
        // key regardless.
        if (platform.windows) {
            platform.windows->activateApp();
        }
        panel.orderFrontRegardless();
        panel.makeKey();
    };
    host.hide = [](platform::Window &panel) { panel.orderOut(); };
    host.announce = [weakState =
                         std::weak_ptr<WindowPanelSystemState>(state)](const std::string &text) {
        const auto alive = weakState.lock();
        platform::Platform &platform = platform::Platform::current();
        // Spoken only while a controller is alive, so text arriving after its end is dropped.
        if (alive && alive->controller.lock() && platform.accessibility) {
            platform.accessibility->announce(text, announcementPriority);
        }
    };
    host.beginObserving = [weakState = std::weak_ptr<WindowPanelSystemState>(state)](
                              platform::Window &panel, const Uuid &openingID) {
        if (const auto alive = weakState.lock()) {
            beginObserving(alive, panel, openingID);
        }
    };
    host.endObserving = [weakState = std::weak_ptr<WindowPanelSystemState>(state)] {
        if (const auto alive = weakState.lock()) {
            alive->endObservers();
        }
    };
    // Forgets the application recorded by frontmost; until the next recording, mayReturnFocus
    // answers no and returnFocus does nothing.
    host.clearFocus = [weakState = std::weak_ptr<WindowPanelSystemState>(state)] {
        if (const auto alive = weakState.lock()) {
            alive->previousApp.reset();
        }
    };
    return host;
}

// The order matters: the state comes first because the host captures it, the controller takes the
// finished host, and only then can the state and the feature's hooks refer back to the controller.
std::shared_ptr<WindowSwitcherPanelController>
systemWindowSwitcherPanel(const std::shared_ptr<DockManager> &manager,
                          std::function<void()> openPermissionSettings) {
    const std::shared_ptr<WindowCatalogFeature> feature = manager->windowCatalogFeature();
    platform::Platform &platform = platform::Platform::current();
    // One time source goes to both the state and the controller, so a deadline computed by one
    // means the same to the other.
    const auto now = [] { return platform::Platform::current().clock->monotonic(); };
    const auto state = WindowPanelSystemState::make(*platform.mainLoop, now);
    state->feature = feature;
    // The host holds the state and the feature; the state refers to the controller weakly, so
    // that the controller, which holds the host, ends them.
    WindowPanelHost host =
        systemWindowPanelHost(manager, state, feature, std::move(openPermissionSettings));
    const std::weak_ptr<WindowPanelSystemState> weakState = state;
    auto controller = std::make_shared<WindowSwitcherPanelController>(
        feature->catalog(), std::move(host), feature->adapters().makeActionBackend(), now,
        [state](double deadline, std::function<void()> job) {
            return state->schedule(deadline, std::move(job));
        },
        [weakState](const Uuid &id) {
            if (const auto alive = weakState.lock()) {
                alive->cancelScheduled(id);
            }
        });
    // Until this is set, observers and announcements find no controller and do nothing, so it must
    // precede the first opening.
    state->controller = controller;
    const std::weak_ptr<WindowSwitcherPanelController> weakController = controller;
    // The hook is assigned, not added: making another panel from the same feature redirects
    // changes to the newer one. The weak reference keeps the feature from holding the panel alive.
    feature->onChange = [weakController] {
        if (const auto alive = weakController.lock()) {
            alive->reload();
        }
    };
    feature->onInvalidation = [weakController](const CatalogInvalidation &invalidation) {
        if (const auto alive = weakController.lock()) {
            alive->invalidate(invalidation);
        }
    };
    // Without a windows feature only the hover previews go untold.
    if (const auto windows = manager->windows()) {
        // Answers no once the panel is gone, so the previews are not held back by a switcher that
        // has ended.
        windows->isWindowSwitcherOpen = [weakController] {
            const auto alive = weakController.lock();
            return alive && alive->isOpen();
        };
    }
    return controller;
}

} // namespace moorlane
