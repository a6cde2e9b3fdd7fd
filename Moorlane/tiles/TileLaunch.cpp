// Launching a tile's application, choosing the display of its windows, and following up the
// windows once the open finished.
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/TileActivation.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>

namespace moorlane {

namespace {

// An empty display counts as not contained. For mayMove this means that a launch without a summon
// display is not held back by full-screen displays.
bool hasDisplay(const std::set<std::string> &uuids, const std::optional<DisplayInfo> &display) {
    return display && uuids.count(display->uuid) != 0;
}

// Dot and dot-dot components removed, no trailing separator: the path of the standardized URL.
Path standardizedPath(const Path &path) {
    // Works on the text alone: the disk is not asked and symbolic links stay as they are.
    // Normalizing keeps a trailing separator, so "/Applications/./Foo.app/" first becomes
    // "/Applications/Foo.app/", and the loop then cuts it to "/Applications/Foo.app".
    std::string text = path.lexically_normal().native();
    // The size test keeps the root path "/" from shrinking to an empty path.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return Path(text);
}

} // namespace

// What one launch carries from the click to its completion.
struct TileActivation::Launch {
    Path url;
    std::string title;
    Uuid dockID;
    bool hidingOthers = false;
    // Decided once at the click. The snapshot before the open and the follow-up after it must take
    // the same route, even if the environment changes in between.
    bool viaHelper = false;
    // Filled on the direct route only; on the helper route it keeps its default value and
    // helperBefore takes its place.
    WindowPlacer::WindowSnapshot snapshot;
    std::vector<WindowPlacer::WindowReference> existing;
    std::optional<DisplayInfo> target;
    // The clicked dock's display, set only when magicSwitch is on and the application was already
    // running. Independent of target, so a launch can carry both, either or neither.
    std::optional<DisplayInfo> summonTo;
    std::vector<WindowPlacer::FullScreenReturn> returns;
    std::vector<HelperWindow> helperBefore;
    // Travels with helperBefore to the placer, so that an empty list from an unknown state can be
    // told from an application that had no windows.
    bool helperBeforeUnknown = false;
    bool continued = false;
};

// An empty result means that windows stay where the system puts them. It also covers a dock the
// settings don't know and a chosen display that is not among the current ones, so callers need no
// separate check for a disconnected display.
std::optional<DisplayInfo> TileActivation::placementTarget(const Uuid &clickedDock) const {
    if (!services_.settings || !services_.displays) {
        return std::nullopt;
    }
    const DockSettings &settings = services_.settings();
    const std::vector<DisplayInfo> displays = services_.displays();
    // Returns a copy, because the displays searched here are a local list that ends with the call.
    const auto withUUID = [&](const std::string &uuid) -> std::optional<DisplayInfo> {
        for (const DisplayInfo &display : displays) {
            if (display.uuid == uuid) {
                return display;
            }
        }
        return std::nullopt;
    };
    switch (settings.windowPlacement) {
    case WindowPlacementMode::system:
        return std::nullopt;
    case WindowPlacementMode::clickedDisplay:
        if (const auto dock = settings.dock(clickedDock)) {
            return withUUID(dock->displayUUID);
        }
        return std::nullopt;
    case WindowPlacementMode::mainDisplay: {
        const auto mainID = services_.mainDisplayID ? services_.mainDisplayID() : std::nullopt;
        for (const DisplayInfo &display : displays) {
            if (mainID && display.displayID == *mainID) {
                return display;
            }
        }
        return std::nullopt;
    }
    case WindowPlacementMode::specificDisplay:
        if (!settings.windowPlacementDisplayUUID || settings.windowPlacementDisplayUUID->empty()) {
            return std::nullopt;
        }
        return withUUID(*settings.windowPlacementDisplayUUID);
    }
    return std::nullopt;
}

// The gate in front of both openWithTile and launch. It reports the reason for a refusal itself,
// so callers just return false and must not report a second time.
bool TileActivation::mayOpenApplication(const Tile &tile, const Path &url,
                                        const Uuid &dockID) const {
    if (tile.isMissing) {
        report(formatText("“%@” could not be found. The app was moved or deleted – remove the item "
                          "or add the app again.",
                          {tile.title}),
               dockID, true);
        return false;
    }
    // Points into the tile, so it is valid only as long as the tile is. Tiles with another source,
    // such as running applications without an item, give null and skip the identifier check.
    const DockItem *item = tile.source.kind == Tile::Source::Kind::item && tile.source.item
                               ? &*tile.source.item
                               : nullptr;
    // Refuses only on a proven mismatch: if the item stores "com.example.a" and the bundle at the
    // path says "com.example.b", the open stops here. If the item has no identifier, or none can
    // be read at the path, the open goes on.
    if (item && item->bundleID && services_.bundleIdentifier) {
        const auto found = services_.bundleIdentifier(url);
        if (found && *found != *item->bundleID) {
            report(formatText("“%@” was not opened: a different app now lies at “%@”. Remove the "
                              "item and add the app again.",
                              {tile.title, url.native()}),
                   dockID, true);
            return false;
        }
    }
    return true;
}

// Unlike launch, this takes the tile's own path only and does not fall back to the running
// application's bundle. True means that the files were handed on, not that the application has
// opened them.
bool TileActivation::openWithTile(const std::vector<Path> &files, const Tile &tile,
                                  const Uuid &dockID) {
    if (!running() || !tile.url || !mayOpenApplication(tile, *tile.url, dockID)) {
        return false;
    }
    openWithApplication(files, *tile.url);
    return true;
}

// Runs in a fixed order: find the path, offer it to the family handler, pass the gate, repair the
// stored path, record the windows, then open. True means the click was taken over; whether the
// application really opened is known only later, in launchOpened, which reports an error itself.
bool TileActivation::launch(const Tile &tile, const Uuid &dockID, bool hidingOthers) {
    if (!running()) {
        return false;
    }
    std::optional<Path> url = tile.url;
    if (!url && tile.runningApp) {
        url = tile.runningApp->bundlePath();
    }
    if (!url) {
        return false;
    }
    // When the handler takes the path, the launch ends here: no gate, no path repair, no window
    // follow-up.
    if (services_.handleFamilyOpen && services_.handleFamilyOpen(Url::fileURL(url->native()))) {
        return true;
    }
    if (!mayOpenApplication(tile, *url, dockID)) {
        return false;
    }
    const DockItem *item = tile.source.kind == Tile::Source::Kind::item && tile.source.item
                               ? &*tile.source.item
                               : nullptr;
    // The stored path follows the application, compared in the form it would be stored in, so
    // that a path that only differs by "." or ".." is not rewritten at every click.
    const Path standardized = standardizedPath(*url);
    // The stored path is compared as it stands. With "/Applications/Foo.app" stored, a tile path
    // of "/Applications/./Foo.app" changes nothing, while "/Applications/Tools/Foo.app" is written
    // back. An item without a path gets one. A dock that mirrors the system Dock is not rewritten.
    if (item && services_.repairPath && (!item->path || Path(*item->path) != standardized) &&
        !(services_.settings && services_.settings().isMirroringSystemDock(dockID))) {
        services_.repairPath(dockID, item->id, standardized);
    }

    // Shared, because the callbacks of the snapshot and of the open still need it after this
    // function has returned.
    auto launch = std::make_shared<Launch>();
    launch->url = *url;
    launch->title = tile.title;
    launch->dockID = dockID;
    launch->hidingOthers = hidingOthers;
    const RuntimeEnvironment env = environment();
    launch->viaHelper = env.source(Capability::windowPlacement) == CapabilitySource::helper;
    const WindowPlacer &placer = services_.placer;
    // Must happen before the open: afterwards the windows that were already there could no longer
    // be told from new ones.
    if (!launch->viaHelper && placer.windowSnapshot) {
        launch->snapshot = placer.windowSnapshot(tile.runningApp);
    }
    // Minimized windows count as existing as well. With two visible and one minimized window the
    // list holds three entries, the visible ones first.
    launch->existing = launch->snapshot.visible;
    launch->existing.insert(launch->existing.end(), launch->snapshot.minimized.begin(),
                            launch->snapshot.minimized.end());
    launch->target = placementTarget(dockID);
    // Only an application that already runs is summoned. If the dock or its display is not found,
    // summonTo stays empty and the later steps skip the summoning.
    if (services_.settings && services_.settings().magicSwitch && tile.runningApp &&
        services_.displays) {
        if (const auto dock = services_.settings().dock(dockID)) {
            for (const DisplayInfo &display : services_.displays()) {
                if (display.uuid == dock->displayUUID) {
                    launch->summonTo = display;
                    break;
                }
            }
        }
    }
    // Collects the other displays that show a full-screen space before the open can disturb them.
    // With displays A, B and C, full screen on B and a summon to A, only B is asked for a return
    // point. The summon display itself is left out.
    if (launch->summonTo && services_.displays) {
        const std::set<std::string> fullScreen =
            services_.fullScreenDisplays ? services_.fullScreenDisplays() : std::set<std::string>{};
        std::vector<DisplayInfo> returnDisplays;
        for (const DisplayInfo &display : services_.displays()) {
            if (display.uuid != launch->summonTo->uuid && fullScreen.count(display.uuid) != 0) {
                returnDisplays.push_back(display);
            }
        }
        if (!returnDisplays.empty() && !launch->viaHelper && placer.fullScreenReturnPoints) {
            launch->returns = placer.fullScreenReturnPoints(tile.runningApp, returnDisplays);
        }
    }
    // The flag keeps later launches from repeating the notice. The launch goes on regardless; the
    // application opens even if its windows can't be moved.
    if ((launch->summonTo || launch->target) && !didWarnAboutPlacement_ &&
        env.usable(Capability::windowPlacement).kind() == Availability::Kind::needsPermission) {
        didWarnAboutPlacement_ = true;
        report(StringTables::lookup("Windows can only be moved to the chosen display with the "
                                    "Accessibility permission. The settings window (“macOS "
                                    "Dock”) shows the steps."),
               dockID, true);
    }
    // The helper answers asynchronously, so the open has to wait for its answer; otherwise the
    // list could already contain new windows. If the application isn't running there is nothing to
    // record, and the open follows at once with an empty helperBefore.
    if (launch->viaHelper && env.usable(Capability::windowPlacement).isAvailable() &&
        tile.runningApp && placer.helperSnapshot) {
        // The snapshot answers once, on the main queue; the flag guards against a second call
        // all the same.
        const std::weak_ptr<TileActivation> weak = weak_from_this();
        placer.helperSnapshot(tile.runningApp,
                              [weak, launch](std::vector<HelperWindow> windows, bool unknown) {
                                  // The callback holds this object weakly. If it is gone when the
                                  // answer arrives, the application is not opened.
                                  const auto self = weak.lock();
                                  if (!self || launch->continued) {
                                      return;
                                  }
                                  launch->continued = true;
                                  launch->helperBefore = std::move(windows);
                                  launch->helperBeforeUnknown = unknown;
                                  self->openForLaunch(launch);
                              });
        return true;
    }
    launch->continued = true;
    openForLaunch(launch);
    return true;
}

void TileActivation::openForLaunch(std::shared_ptr<Launch> launch) {
    if (!services_.applications.open) {
        return;
    }
    const std::weak_ptr<TileActivation> weak = weak_from_this();
    // Fetched up front so that the completion can post without touching this object, which may be
    // gone by then. The loop itself must outlive the open.
    platform::MainLoop *loop = services_.mainLoop;
    services_.applications.open(launch->url, platform::OpenConfiguration{.activates = true},
                                [weak, launch, loop](AppActivationServices::Application application,
                                                     std::optional<std::string> error) {
                                    // Locks the weak pointer only when it runs, thus on the loop
                                    // when there is one. Locking earlier, in the completion, could
                                    // leave the last reference, and with it the destruction, to
                                    // whatever thread called back.
                                    auto finish = [weak, launch, application, error] {
                                        if (const auto self = weak.lock()) {
                                            self->launchOpened(launch, application, error);
                                        }
                                    };
                                    if (loop) {
                                        loop->post(std::move(finish));
                                    } else {
                                        finish();
                                    }
                                });
}

void TileActivation::launchOpened(const std::shared_ptr<Launch> &launch,
                                  const AppActivationServices::Application &application,
                                  const std::optional<std::string> &error) {
    if (!running()) {
        return;
    }
    // Tested before the application, since a failed open may deliver no application at all and
    // would then end silently below.
    if (error) {
        report(formatText("“%@” could not be opened. Try to open it in Finder; if that fails as "
                          "well, install the app again. (macOS says: %@)",
                          {launch->title, *error}),
               launch->dockID, true);
        return;
    }
    // An application that has quit again by now leaves nothing to follow up, so this ends without
    // a message.
    if (!application || application->isTerminated()) {
        return;
    }
    const RuntimeEnvironment env = environment();
    if (launch->hidingOthers && env.availability(Capability::hideOtherApps).isAvailable() &&
        services_.applications.hideOthers) {
        services_.applications.hideOthers(application);
    }
    const WindowPlacer &placer = services_.placer;
    // The two routes exclude each other. The helper route must return here, because snapshot and
    // returns were not filled for it.
    if (launch->viaHelper) {
        followUpViaHelper(application, launch->helperBefore, launch->helperBeforeUnknown,
                          launch->target, launch->summonTo);
        return;
    }
    if (launch->target && placer.placeNewWindows) {
        placer.placeNewWindows(application, launch->existing, launch->snapshot.unknown,
                               *launch->target);
    }
    // Asked again because the calls above run code outside this class, which may have stopped this
    // object in the meantime.
    if (!running()) {
        return;
    }
    followUpAfterLaunch(application, launch->snapshot, launch->summonTo, launch->returns);
}

// The last step of the helper route, called from delayed callbacks. It therefore checks everything
// at the moment of the move instead of relying on what held at the click.
void TileActivation::helperSummon(const AppActivationServices::Application &application,
                                  const std::optional<DisplayInfo> &summonTo) {
    if (running() && summonTo && mayMove(application, summonTo) &&
        services_.placer.helperBringMainWindow) {
        services_.placer.helperBringMainWindow(application, *summonTo);
    }
}

void TileActivation::followUpViaHelper(const AppActivationServices::Application &application,
                                       const std::vector<HelperWindow> &before, bool beforeUnknown,
                                       std::optional<DisplayInfo> target,
                                       std::optional<DisplayInfo> summonTo) {
    // Permission or helper may have gone away between the click and the finished open, so the
    // capability is asked anew.
    if (!running() || !environment().usable(Capability::windowPlacement).isAvailable()) {
        return;
    }
    WindowPlacer &placer = services_.placer;
    if (target && placer.helperPlaceNewWindows) {
        std::vector<std::uint32_t> existing;
        for (const HelperWindow &window : before) {
            existing.push_back(window.id);
        }
        placer.helperPlaceNewWindows(application, existing, beforeUnknown, *target);
    }
    // True when there were windows and all were minimized. The test for an empty list is needed
    // because all_of holds for an empty range: no windows gives false, two minimized give true,
    // one minimized beside one visible gives false.
    const bool restorePath =
        !before.empty() && std::all_of(before.begin(), before.end(),
                                       [](const HelperWindow &window) { return window.minimized; });
    // With no window to restore and no display to summon to, waiting would serve nothing.
    if ((!restorePath && !summonTo) || !placer.runtimeActive || !placer.runtimeActive() ||
        !placer.helperWaitForWindows) {
        return;
    }
    const std::weak_ptr<TileActivation> weak = weak_from_this();
    if (!restorePath) {
        placer.helperWaitForWindows(application->pid(), windowWait,
                                    [weak, application, summonTo](bool appeared) {
                                        const auto self = weak.lock();
                                        if (self && appeared) {
                                            self->helperSummon(application, summonTo);
                                        }
                                    });
        return;
    }
    std::vector<std::uint32_t> preferring;
    for (const HelperWindow &window : before) {
        preferring.push_back(window.id);
    }
    // Two stages. If a window appears by itself, it is only summoned. If none does, one minimized
    // window is restored, a second wait confirms it, and then it is raised, the application
    // activated and the window summoned. Each stage locks the weak pointer anew, so nothing here
    // keeps this object alive while waiting.
    placer.helperWaitForWindows(
        application->pid(), windowWait, [weak, application, summonTo, preferring](bool appeared) {
            const auto self = weak.lock();
            if (!self || !self->running()) {
                return;
            }
            if (appeared) {
                self->helperSummon(application, summonTo);
                return;
            }
            // The wait takes time: the application may have quit, or the user may be in the middle
            // of a click or drag that a restored window would disturb.
            if (application->isTerminated() ||
                (self->services_.mouseButtonsPressed && self->services_.mouseButtonsPressed()) ||
                !self->services_.placer.helperRestoreMinimizedWindow) {
                return;
            }
            self->services_.placer.helperRestoreMinimizedWindow(
                application, preferring,
                [weak, application, summonTo](std::optional<HelperWindow> restored) {
                    const auto self = weak.lock();
                    if (!self || !restored) {
                        return;
                    }
                    WindowPlacer &placer = self->services_.placer;
                    if (!placer.runtimeActive || !placer.runtimeActive() ||
                        !placer.helperWaitForWindows) {
                        return;
                    }
                    // A restored window is not necessarily on screen yet, so raising and moving it
                    // waits until the helper sees a window.
                    placer.helperWaitForWindows(
                        application->pid(), windowWait,
                        [weak, application, summonTo, id = restored->id](bool again) {
                            const auto self = weak.lock();
                            if (!self || !self->running() || !again) {
                                return;
                            }
                            if (self->services_.placer.helperRaise) {
                                self->services_.placer.helperRaise(application->pid(), id);
                            }
                            application->activate();
                            self->helperSummon(application, summonTo);
                        });
                });
        });
}

// Judges the state at the moment of the call, for both routes. An empty summonTo passes, so
// callers test for it themselves before they use the display.
bool TileActivation::mayMove(const AppActivationServices::Application &application,
                             const std::optional<DisplayInfo> &summonTo) const {
    if (!application || application->isTerminated()) {
        return false;
    }
    // A pressed button can mean that the user is dragging something; moving windows then would
    // interfere.
    if (services_.mouseButtonsPressed && services_.mouseButtonsPressed()) {
        return false;
    }
    // Read afresh, not taken from the launch, since a display may have entered or left full screen
    // while the windows were awaited.
    const std::set<std::string> fullScreen =
        services_.fullScreenDisplays ? services_.fullScreenDisplays() : std::set<std::string>{};
    return !hasDisplay(fullScreen, summonTo);
}

void TileActivation::summon(const AppActivationServices::Application &application,
                            const std::optional<DisplayInfo> &summonTo,
                            const std::vector<WindowPlacer::FullScreenReturn> &returns) {
    if (!running() || !summonTo || !mayMove(application, summonTo) ||
        !services_.placer.bringMainWindow) {
        return;
    }
    const auto frame = services_.placer.bringMainWindow(application, *summonTo);
    // The other displays are restored only after a window was really moved, which the returned
    // frame shows. Without a frame they are left alone.
    if (frame && !returns.empty() && services_.placer.restoreFullScreen) {
        const std::weak_ptr<TileActivation> weak = weak_from_this();
        // The placer can ask this whether to go on; the answer turns false once this object is
        // gone or stopped.
        services_.placer.restoreFullScreen(returns, application, *frame, [weak] {
            const auto self = weak.lock();
            return self && self->running();
        });
    }
}

void TileActivation::followUpAfterLaunch(const AppActivationServices::Application &application,
                                         const WindowPlacer::WindowSnapshot &snapshot,
                                         std::optional<DisplayInfo> summonTo,
                                         std::vector<WindowPlacer::FullScreenReturn> returns) {
    if (!environment().availability(Capability::windowPlacement).isAvailable() ||
        !services_.placer.waitForWindows) {
        return;
    }
    const std::weak_ptr<TileActivation> weak = weak_from_this();
    // Restoring applies only if nothing was visible: no visible and two minimized windows give
    // true, one visible and two minimized give false. A fresh start, with neither, gives false and
    // can at most be summoned.
    const bool restorePath = snapshot.visible.empty() && !snapshot.minimized.empty();
    if (!restorePath) {
        if (!summonTo) {
            return;
        }
        services_.placer.waitForWindows(application->pid(), windowWait,
                                        [weak, application, summonTo, returns](bool appeared) {
                                            const auto self = weak.lock();
                                            if (self && appeared && self->running()) {
                                                self->summon(application, summonTo, returns);
                                            }
                                        });
        return;
    }
    // The same two stages as on the helper route, except that the restore here answers at once, so
    // only the waits need callbacks.
    services_.placer.waitForWindows(
        application->pid(), windowWait,
        [weak, application, snapshot, summonTo, returns](bool appeared) {
            const auto self = weak.lock();
            if (!self || !self->running()) {
                return;
            }
            if (appeared) {
                self->summon(application, summonTo, returns);
                return;
            }
            if (application->isTerminated() ||
                (self->services_.mouseButtonsPressed && self->services_.mouseButtonsPressed())) {
                return;
            }
            WindowPlacer &placer = self->services_.placer;
            const auto restored =
                placer.restoreMinimizedWindow
                    ? placer.restoreMinimizedWindow(application, snapshot.minimized)
                    : std::nullopt;
            // Without a restored window there is nothing to wait for, and the application is not
            // activated a second time.
            if (!restored) {
                return;
            }
            placer.waitForWindows(application->pid(), windowWait,
                                  [weak, application, restored, summonTo, returns](bool again) {
                                      const auto self = weak.lock();
                                      if (!self || !self->running() || !again) {
                                          return;
                                      }
                                      WindowPlacer &placer = self->services_.placer;
                                      if (placer.runtimeActive && placer.runtimeActive() &&
                                          placer.raise) {
                                          // Raised before the activation below, so that the
                                          // restored window is already in front when the
                                          // application comes forward; the move to the summon
                                          // display follows last.
                                          placer.raise(*restored);
                                      }
                                      application->activate();
                                      self->summon(application, summonTo, returns);
                                  });
        });
}

} // namespace moorlane
