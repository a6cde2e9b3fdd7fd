// Displays and idle: every display, sleep and session event goes through the display lifecycle,
// which waits for a quiet period; only then are the displays read again, recorded in the
// settings, the saved arrangement activated and the panels rebuilt. Between an event and that
// reconciliation, and while screens sleep or the session is away, the manager is idle and its
// polls are off. Pushes against the macOS Dock's edge wake the macOS Dock poll.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PollScheduler.h"
#include "Moorlane/support/StringTables.h"
#include "core/settings/DisplayArrangements.h"
#include "core/settings/DisplayIdentity.h"

namespace moorlane {

namespace {

DockDiagnostics::State awakeState(bool awake) {
    return awake ? DockDiagnostics::State::active : DockDiagnostics::State::inactive;
}

} // namespace

void DockManager::handleDisplayLifecycle(DisplayLifecycle::Event event) {
    if (didShutDown_) {
        return;
    }
    using Event = DisplayLifecycle::Event;
    const auto record = [this](DockDiagnostics::Kind kind, bool before, bool after) {
        if (diagnostics) {
            diagnostics->record(kind, awakeState(before), awakeState(after),
                                DockDiagnostics::Reason::lifecycle, std::nullopt, std::nullopt);
        }
    };
    switch (event) {
    case Event::systemWake:
    case Event::screensWake:
        record(DockDiagnostics::Kind::sleep, screensAwake_, true);
        screensAwake_ = true;
        break;
    case Event::systemSleep:
    case Event::screensSleep:
        record(DockDiagnostics::Kind::sleep, screensAwake_, false);
        screensAwake_ = false;
        break;
    case Event::sessionResigned:
        record(DockDiagnostics::Kind::session, sessionActive_, false);
        sessionActive_ = false;
        break;
    case Event::sessionActive:
        record(DockDiagnostics::Kind::session, sessionActive_, true);
        sessionActive_ = true;
        break;
    case Event::screensChanged:
    case Event::terminate:
        break;
    }
    displayLifecycle().receive(event);
    leaveOrEnterIdle();
}

void DockManager::reconcileDisplays() {
    if (didShutDown_ || !displayLifecycle_ || !displayLifecycle_->isReady()) {
        return;
    }
    if (diagnostics) {
        diagnostics->record(DockDiagnostics::Kind::display, DockDiagnostics::State::unknown,
                            DockDiagnostics::State::unknown, DockDiagnostics::Reason::lifecycle,
                            std::nullopt, std::nullopt);
    }
    displays.set(seams.displayProvider());
    makeRoom_.retainDisplays(connectedDisplayUUIDs());

    const DockSettings current = settings.value();
    DockSettings copy = current;
    registerConnectedDisplays(copy);
    const DisplaySet::Fingerprint fingerprint = connectedDisplaySet();
    try {
        copy.activateDisplaySet(fingerprint);
    } catch (const std::exception &) {
        // The registrations just made are kept: throwing them away would fail the same way at
        // every later reconciliation. The notice comes once per display set, not after every
        // sleep or display event.
        copy.displayArrangements.active.reset();
        if (unrestorableDisplaySet_ != fingerprint.set) {
            unrestorableDisplaySet_ = fingerprint.set;
            report(StringTables::lookup("The saved dock positions could not be restored for "
                                        "these displays. Your current docks and saved "
                                        "positions were kept."),
                   std::nullopt, false);
        }
    }
    if (!readOnlyReason_ && !(copy == current)) {
        if (save(copy)) {
            settings.set(copy);
            if (model_) {
                model_->managerApplied(current, copy, SettingsChange::automatic, false);
            }
        }
    }
    fullScreenDisplays.set(seams.fullScreenProvider(displays.value()));
    if (runtimeFeaturesStarted_) {
        const AutomaticWork automatic(*this);
        featuresDisplaysChanged();
    }
    rebuildPanels();
}

void DockManager::registerConnectedDisplays(DockSettings &document) const {
    std::vector<DockSettings::ConnectedDisplay> connected;
    connected.reserve(displays.value().size());
    for (const DisplayInfo &display : displays.value()) {
        connected.push_back({display.uuid, display.name, display.identity});
    }
    document.registerConnectedDisplays(connected);
}

DisplaySet::Fingerprint DockManager::connectedDisplaySet() const {
    std::vector<std::optional<std::string>> identities;
    for (const DisplayInfo &display : displays.value()) {
        identities.push_back(DisplayIdentity::isStable(display.uuid)
                                 ? std::optional<std::string>(display.uuid)
                                 : std::nullopt);
    }
    return DisplaySet::fingerprint(identities);
}

bool DockManager::isActive() const {
    return screensAwake_ && sessionActive_ && displayLifecycle_ && displayLifecycle_->isReady() &&
           !didShutDown_;
}

void DockManager::leaveOrEnterIdle() {
    if (didShutDown_) {
        return;
    }
    reconcileWindowSwitcherShortcut();
    if (const auto catalog = windowCatalogFeature()) {
        catalog->setAccess(environment(), isActive(), runtimeAccessGeneration());
    }
    updatePollConditions();
    if (isActive() && polls_) {
        using Poll = PollPlan::Poll;
        for (const Poll poll : {Poll::environment, Poll::systemDock, Poll::badges, Poll::trash}) {
            polls_->fire(poll);
        }
    }
}

void DockManager::pointerPushes(DockEdge edge, const std::string & /*displayUUID*/) {
    const DockEdge home = systemDockHomeEdge.value_or(DockEdge::bottom);
    const bool assumed = !systemDockHomeEdge;
    if (edge != home && (edge == DockEdge::top || !assumed)) {
        return;
    }
    if (!isRunning() || !settings->avoidSystemDock || lastHiddenByUs_) {
        return;
    }
    // A push that goes on keeps its start: the pending end is called off.
    pushEnd_.cancel();
    pushEnd_ = {};
    const double now = polls_ ? polls_->clock() : monotonicNow();
    if (pointerPushingSince_ && now - *pointerPushingSince_ < pushInterval) {
        return;
    }
    pointerPushingSince_ = now;
    updatePollConditions();
    if (polls_) {
        polls_->fire(PollPlan::Poll::systemDock);
    }
}

} // namespace moorlane
