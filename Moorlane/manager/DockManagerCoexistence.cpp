// Living beside the macOS Dock: the periodic check and the rechecks after events that move or
// restart it, the launch decision whether to hide it, the answer to a hide not confirmed yet,
// bringing it back at once, and why a dock is not shown.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "core/coexistence/CoexistenceScene.h"
#include "foundation/RawEnum.h"
#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <exception>

namespace moorlane {

namespace {

// Compares UUIDs by position, so {A, B} and {B, A} differ, as do lists of different length. A new
// name or frame under the same UUID does not count as a change.
bool sameDisplays(const std::vector<DisplayInfo> &a, const std::vector<DisplayInfo> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const DisplayInfo &x, const DisplayInfo &y) { return x.uuid == y.uuid; });
}

} // namespace

// ---- The check and the rechecks ----

void DockManager::checkSystemDock() {
    // The counter below counts only the checks that get past this guard.
    if (!displayLifecycle_ || !displayLifecycle_->isReady() || !isRunning()) {
        return;
    }
    ++counters_.systemDockChecks;
    const std::vector<DisplayInfo> current = seams.displayProvider();
    // A changed set of displays is the display lifecycle's to handle.
    if (!sameDisplays(current, displays.value())) {
        return;
    }
    // Each display's visible frame is compared with the one remembered for its UUID. A display
    // without a remembered frame counts as changed, so it leads to a rebuild rather than being
    // skipped.
    const bool framesChanged =
        std::any_of(current.begin(), current.end(), [this](const DisplayInfo &display) {
            const auto found = lastVisibleFrames_.find(display.uuid);
            return found == lastVisibleFrames_.end() ||
                   !(found->second == display.screen.visibleFrame);
        });
    if (framesChanged) {
        // The watch takes the new facts; the rebuild publishes what they mean.
        locateSystemDock(current);
        // Copied before the rebuild, which may replace the confirmed edges; explainSteppingAside
        // needs the earlier ones.
        const auto before = confirmedSystemDockEdges_;
        // Published before the rebuild so that the panels are laid out against the new frames.
        displays.set(current);
        rebuildPanelsKeepingUnchangedBars();
        explainSteppingAside(before);
        return;
    }
    const SystemDockLocator::Location location = locateSystemDock(current);
    const auto scene = systemDockWatch_.scene();
    // When the watch has a scene, the edges resolved from it win; the edges of the plain location
    // are only the fallback.
    const std::map<std::string, DockEdge> edges =
        scene ? Coexistence::resolve(*scene).edges : location.edges;
    // Equal to what is already published means nothing to rebuild, so a check that finds no change
    // ends here.
    if (edges == systemDockEdges.value() && location.slidesInOn == systemDockSlidesInOn.value()) {
        return;
    }
    const auto before = confirmedSystemDockEdges_;
    rebuildPanels();
    explainSteppingAside(before);
}

// Unlike checkSystemDock, this rebuilds even when no frame or edge has changed. The hide decision
// comes first because it has its own guard and does not depend on the display lifecycle or the
// runtime features being ready.
void DockManager::recheckSystemDock() {
    decideHideWithHelperIfDue();
    if (!displayLifecycle_ || !displayLifecycle_->isReady() || !isRunning() ||
        !runtimeFeaturesStarted_) {
        return;
    }
    const std::vector<DisplayInfo> current = seams.displayProvider();
    if (sameDisplays(current, displays.value())) {
        // Names, screens and identities may have changed under the same displays.
        const auto before = confirmedSystemDockEdges_;
        displays.set(current);
        rebuildPanelsKeepingUnchangedBars();
        explainSteppingAside(before);
        return;
    }
    // With other displays connected, a wanted hide is watched anew before the display lifecycle
    // handles the change.
    if (settings->hideSystemDock) {
        watchForIgnoredHide(ignoredHideChecks);
    }
    handleDisplayLifecycle(DisplayLifecycle::Event::screensChanged);
}

// Replaces the rechecks still waiting from an earlier call. Each delay is counted from this call,
// so {1, 3} runs at 1 and at 3, not at 1 and 4.
void DockManager::scheduleSystemDockRechecks(std::span<const double> delays) {
    if (!isRunning()) {
        return;
    }
    cancelSystemDockRechecks();
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    for (const double delay : delays) {
        // The weak pointer keeps a waiting recheck from holding the manager alive; once the
        // manager is gone, the recheck does nothing.
        systemDockRechecks_.push_back(loop->postAfter(delay, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->recheckSystemDock();
            }
        }));
    }
}

// Each item is cancelled before the list drops it, because afterwards the manager has no handle
// left to cancel it with.
void DockManager::cancelSystemDockRechecks() {
    for (platform::WorkItem &recheck : systemDockRechecks_) {
        recheck.cancel();
    }
    systemDockRechecks_.clear();
}

// Rechecks that have already run stay in the list until the next schedule or cancel, so the size
// of the list would count too many.
std::size_t DockManager::pendingSystemDockRechecks() const {
    return static_cast<std::size_t>(
        std::count_if(systemDockRechecks_.begin(), systemDockRechecks_.end(),
                      [](const platform::WorkItem &recheck) { return recheck.pending(); }));
}

// ---- Hiding at launch and the user's answers ----

SystemDockPlan::StartDecision DockManager::decideHideAtStart(bool fileWantsHide) {
    using Kind = SystemDockPlan::StartDecision::Kind;
    // Leaves the stored marker, the flags and the macOS Dock as they are.
    if (!isRunning()) {
        return SystemDockPlan::StartDecision::unavailable();
    }
    const std::optional<bool> marker =
        MachineState::optionalBool(MachineState::Key::hideSystemDockConfirmed);
    // Empty means not known yet, which is different from false: in a sandboxed launch it keeps the
    // decision open for the helper.
    const std::optional<bool> hiddenByUs = seams.systemDockHiddenByUsProvider();
    const RuntimeEnvironment &now = AppEnvironment::current();
    const bool canHide = now.usable(Capability::systemDockControl).isAvailable();
    // Before the helper has answered, a sandboxed launch knows neither whether it may hide nor
    // whether the last run left the macOS Dock hidden: the helper's first report decides again.
    hideDecisionAwaitsHelper_ = now.sandboxed() && (!canHide || !hiddenByUs);
    // Only chooses; the switch below carries the choice out.
    const SystemDockPlan::StartDecision decision =
        SystemDockPlan::startDecision(fileWantsHide, marker, hiddenByUs, canHide);
    switch (decision.kind) {
    case Kind::keepVisible:
        // The stored confirmation is withdrawn together with the hide.
        MachineState::set(false, MachineState::Key::hideSystemDockConfirmed);
        hideAwaitsConfirmation_ = false;
        // Must come before the provider is asked again below, because the wording of the notice
        // depends on the state after this write.
        seams.setSystemDockHidden(false);
        if (decision.restore) {
            // Said only once it is so: the write may have been refused.
            const std::string text =
                (seams.systemDockHiddenByUsProvider() == true
                     ? StringTables::lookup(
                           "Moorlane was not quit properly last time, and the macOS Dock "
                           "could not be restored. Turning off auto-hide in System "
                           "Settings › Desktop & Dock brings it back.")
                     : StringTables::lookup("Moorlane was not quit properly last time. The "
                                            "macOS Dock has been restored."));
            notice.set(text);
            log("notice: " + text);
        }
        break;
    // Hides without touching the stored marker, unlike adoptAndHide.
    case Kind::hide:
        hideAwaitsConfirmation_ = false;
        seams.setSystemDockHidden(true);
        watchForIgnoredHide(ignoredHideChecks);
        break;
    // A macOS Dock that Moorlane had already hidden is taken as agreement, so the marker is stored
    // and no question is asked.
    case Kind::adoptAndHide:
        MachineState::set(true, MachineState::Key::hideSystemDockConfirmed);
        hideAwaitsConfirmation_ = false;
        seams.setSystemDockHidden(true);
        watchForIgnoredHide(ignoredHideChecks);
        break;
    case Kind::ask:
        // Nothing is hidden yet. This flag is what lets resolveUnconfirmedHide act later.
        hideAwaitsConfirmation_ = true;
        break;
    case Kind::unavailable:
        hideAwaitsConfirmation_ = false;
        break;
    }
    return decision;
}

void DockManager::reportAdoptedHide(const SystemDockPlan::StartDecision &decision) {
    if (decision.kind == SystemDockPlan::StartDecision::Kind::adoptAndHide) {
        report(StringTables::lookup(
                   "The macOS Dock was already hidden by Moorlane when it started, so hiding "
                   "stays on without asking. To bring it back, turn off “Hide the macOS Dock "
                   "while Moorlane is running” under “macOS Dock”, or click “Bring Back” there."),
               std::nullopt, false);
    }
}

// Repeats the launch decision once both missing facts are there: hiding is available, and it is
// known whether Moorlane hid the macOS Dock. Until then the flag stays set and a later recheck
// tries again.
void DockManager::decideHideWithHelperIfDue() {
    if (!hideDecisionAwaitsHelper_ || !isRunning()) {
        return;
    }
    if (!AppEnvironment::current().usable(Capability::systemDockControl).isAvailable() ||
        !seams.systemDockHiddenByUsProvider()) {
        return;
    }
    // decideHideAtStart works this flag out afresh. With both facts known it comes out false
    // again, so the decision is not repeated by every recheck.
    hideDecisionAwaitsHelper_ = false;
    const SystemDockPlan::StartDecision decision = decideHideAtStart(settings->hideSystemDock);
    reportAdoptedHide(decision);
    // The panels were built under the earlier decision.
    rebuildPanels();
}

// A given answer is used as it is; an empty one asks the user through confirm.
void DockManager::resolveUnconfirmedHide(std::optional<bool> agreed) {
    if (!isRunning() || !hideAwaitsConfirmation_) {
        return;
    }
    // Cleared before the question, because the alert is modal and another call arriving while it
    // shows must return at the guard instead of asking twice.
    hideAwaitsConfirmation_ = false;
    const bool yes = agreed ? *agreed : confirm(Confirmation::hideSystemDockFromOutside());
    if (yes) {
        MachineState::set(true, MachineState::Key::hideSystemDockConfirmed);
        // The setting is read after the answer, not assumed to be on: it may have been changed
        // while the question was showing.
        seams.setSystemDockHidden(settings->hideSystemDock);
        if (settings->hideSystemDock) {
            watchForIgnoredHide(ignoredHideChecks);
        }
        // The macOS Dock restarts when it is hidden, so its place is looked at again several times
        // afterwards.
        scheduleSystemDockRechecks(SystemDockRecheck::backoff);
        return;
    }
    // The question may have outlasted the manager's run, and then the settings are left alone.
    if (didShutDown_) {
        return;
    }
    DockSettings copy = settings.value();
    // Declining also turns the setting off; otherwise the settings would still ask for a hide the
    // user has refused.
    copy.hideSystemDock = false;
    copy.normalize();
    try {
        applyChecked(std::move(copy), true, SettingsChange::automatic);
    } catch (...) {
        reportApplyFailure(std::current_exception());
    }
}

// Brings the macOS Dock back directly while running, then turns the setting off so that it does
// not keep asking for the hide. The setting is changed even when the manager is not running,
// unless it has shut down.
void DockManager::restoreSystemDockNow() {
    if (isRunning()) {
        seams.restoreSystemDock();
    }
    hideAwaitsConfirmation_ = false;
    if (didShutDown_) {
        return;
    }
    DockSettings copy = settings.value();
    copy.hideSystemDock = false;
    copy.normalize();
    try {
        applyChecked(std::move(copy), true, editKind());
    } catch (...) {
        reportApplyFailure(std::current_exception());
    }
}

// ---- Why a dock is not shown ----

std::optional<std::string> DockManager::hiddenReason(const DockConfig &dock) const {
    // The first matching reason wins, so a disabled dock on a missing display reads as switched
    // off. An empty result means that no reason was found.
    if (!dock.enabled) {
        return StringTables::lookup("Switched off");
    }
    const std::vector<DisplayInfo> &shown = displays.value();
    if (std::none_of(shown.begin(), shown.end(), [&](const DisplayInfo &display) {
            return display.uuid == dock.displayUUID;
        })) {
        return StringTables::lookup("Display not connected");
    }
    // What the last rebuild decided comes before the shortcut and full screen.
    if (const auto reason = rebuildPlan_.reason(dock)) {
        return text(*reason);
    }
    if (docksHiddenByShortcut.value()) {
        return formatText("Hidden with the keyboard shortcut %@", {"⌃⇧⌘D"});
    }
    if (fullScreenDisplays->contains(dock.displayUUID)) {
        const auto stored = settings->dock(dock.id);
        // The stored dock's own full-screen behavior wins over the general one, which applies when
        // the dock has none or is no longer in the settings.
        const FullScreenBehavior behavior = stored && stored->fullScreenBehavior
                                                ? *stored->fullScreenBehavior
                                                : settings->fullScreenBehavior;
        // A full-screen app alone is no reason: the same behavior may hide one kind of bar and
        // keep the other, depending on whether the dock floats.
        if (hidesBar(behavior, dock.isFloating())) {
            return StringTables::lookup("Hidden while an app is in full screen");
        }
    }
    return std::nullopt;
}

std::string DockManager::text(HiddenReason reason) {
    switch (reason) {
    case HiddenReason::systemDockVisible:
        return StringTables::lookup(
            "macOS Dock at this edge – your dock stays hidden as long as it is there");
    case HiddenReason::systemDockKept:
        return StringTables::lookup("The macOS Dock is kept at this edge");
    case HiddenReason::systemDockFullScreen:
        return StringTables::lookup("In full screen macOS brings in its own Dock at this edge");
    case HiddenReason::waitingForPreset:
        // Leaves the switch for the shared return below, so a value outside the listed cases also
        // yields a text.
        break;
    }
    return StringTables::lookup("Waiting for the preset for these displays");
}

SystemDockReport::Inputs DockManager::systemDockReportInputs() const {
    SystemDockReport::Inputs inputs;
    const platform::WindowServer *server = platform::Platform::current().windowServer.get();
    // Without a window server the ID is 0, and a display is marked as main only if its own ID
    // equals that.
    const std::uint32_t mainID = server != nullptr ? server->mainDisplayID() : 0;
    std::map<std::string, const DisplayInfo *> connected;
    for (const DisplayInfo &display : displays.value()) {
        inputs.displays.push_back({display.uuid, display.name, display.displayID == mainID});
        // These pointers refer to the published display list and serve only the lookup below; they
        // must not be kept beyond this method.
        connected.emplace(display.uuid, &display);
    }
    const SystemDockLocator::Sighting sighting = seams.systemDockSightingProvider();
    // Without a sighted window the report names no display for it.
    if (sighting.windowBounds) {
        inputs.windowDisplayUUID =
            SystemDockPin::display(*sighting.windowBounds, pinDisplays(connected), 1);
    }
    inputs.settings = settings.value();
    inputs.environment = environment();
    inputs.rebuildPlan = rebuildPlan_;
    inputs.systemDockEdges = systemDockEdges.value();
    inputs.slidesInOn = systemDockSlidesInOn.value();
    inputs.hiddenByMoorlane = sighting.hiddenByMoorlane;
    // Bottom stands in while no home edge is known.
    inputs.edge = systemDockHomeEdge.value_or(DockEdge::bottom);
    inputs.preferredEdge = seams.systemDockPreferredEdgeProvider();
    if (const auto stored = MachineState::string(MachineState::Key::lastSystemDockEdge)) {
        inputs.rememberedEdge = fromRaw<DockEdge>(*stored);
    }
    return inputs;
}

} // namespace moorlane
