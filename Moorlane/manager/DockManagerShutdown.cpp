// The end of the manager's service: everything it installed stops, the features let go, the
// panels close at once, and what the application changed on screen is put back.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/placement/WindowAvoider.h"
#include "Moorlane/placement/WindowPlacement.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "platform/Platform.h"
#include "platform/files/FileWatch.h"

#include <limits>

namespace moorlane {

void DockManager::shutdown() {
    if (!didStart_ || didShutDown_) {
        return;
    }
    // First: every handler, poll and delayed item tests this flag and does nothing from here on.
    didShutDown_ = true;
    log("shutting down");
    if (displayLifecycle_) {
        displayLifecycle_->receive(DisplayLifecycle::Event::terminate);
    }
    if (runtimeAccessGeneration_ < std::numeric_limits<std::uint64_t>::max()) {
        ++runtimeAccessGeneration_;
    }
    if (const auto catalog = windowCatalogFeature()) {
        catalog->finishShutdown();
    }
    for (const auto *controller : {&windowShortcutController_, &launcherShortcutController_}) {
        if (*controller) {
            (*controller)->shutdown();
        }
    }
    // Closed without a launch, so the application that had the front gets it back.
    if (launcherPanelStorage_) {
        launcherPanelStorage_->close(false);
    }
    WindowPlacement::setRuntimeAccess(false);
    docksHiddenByShortcut.set(false);
    if (rebuildDebounce_) {
        rebuildDebounce_->cancel();
    }
    if (reloadDebounce_) {
        reloadDebounce_->cancel();
    }
    watchRenewal_.cancel();
    cancelSystemDockRechecks();
    ignoredHideWatch_.cancel();
    pendingSlideInRelease_.cancel();
    removeEdgeMonitor();
    edgeClamp_.stop();
    // Inactive from here on: the watch of its file ends and nothing more is read.
    updateSystemDockMirrorActivity();
    stopPolls();
    stopWidgetTicker();
    releaseStores();
    observers_.clear();
    policyObservations_.clear();
    if (!fileWatchers_.empty()) {
        if (platform::FileWatch *watch = platform::Platform::current().fileWatch.get()) {
            for (const platform::WatchId id : fileWatchers_) {
                watch->cancel(id);
            }
        }
        fileWatchers_.clear();
    }
    watchedFolders_.clear();
    stopRuntimeFeatures();
    if (popovers_) {
        popovers_->dismiss(PopoverDismissReason::programmatic);
    }
    keyFocus_.endAll();

    closeEdgeGuards();

    // Emptied first, so that nothing reached from a closing panel finds it still listed.
    const auto closing = std::exchange(controllers_, {});
    for (const auto &[dockID, panel] : closing) {
        panel->close(false, DockDiagnostics::Reason::unknown);
        log("panel closed: dock " + dockID.text());
    }
    WindowAvoider::stop();

    // A relaunch whose fallback process started leaves the macOS Dock to it: the fallback shows
    // it again only if no new instance takes over, and the windows moved aside stay as they are
    // for the new instance. Every other quit puts both back at once.
    if (isRelaunching && startRelaunchFallback && startRelaunchFallback()) {
        makeRoom_.discardAll();
        log("shut down for a relaunch; the macOS Dock is left to the relaunch fallback");
        return;
    }
    makeRoom_.restoreAll();
    seams.setSystemDockHidden(false);
    log("shut down");
}

void DockManager::log(const std::string &line) const {
    if (seams.log) {
        seams.log(line);
    }
}

} // namespace moorlane
