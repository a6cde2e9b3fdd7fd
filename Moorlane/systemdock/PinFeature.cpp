/*
 * Keeps the system dock report, the stored consent and the Finder permission in line with one dock
 * manager. start binds the manager and builds its host; before that, refresh and the permission
 * check return at once. Rebuilds reach refresh through contribute, which posts it to the main
 * loop, and refresh publishes a report made from the host's facts. Posted work and permission
 * answers hold the feature weakly, so it must be owned by a shared pointer.
 */
#include "Moorlane/systemdock/PinFeature.h"

#include "Moorlane/support/MachineState.h"
#include "control/store/EnvironmentProbe.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"

#include <utility>

namespace moorlane {

PinFeature::PinFeature(HostFor hostFor) : hostFor_(std::move(hostFor)) {
    separateSpacesProvider = [] {
        const platform::Screens *screens = platform::Platform::current().screens.get();
        // Without a screens service, separate spaces are assumed, the same default refresh uses
        // when there is no provider.
        return screens == nullptr || screens->displaysHaveSeparateSpaces();
    };
    noteFinderRefused = [](bool refused) {
        EnvironmentProbe::shared().noteAutomationFinderRefused(refused);
    };
}

void PinFeature::withdrawConsent() {
    // Written only when set, so repeated settings changes with pinning off cause no further
    // writes.
    if (MachineState::boolean(MachineState::Key::pinSystemDockConfirmed)) {
        MachineState::set(false, MachineState::Key::pinSystemDockConfirmed);
    }
}

void PinFeature::start(const std::shared_ptr<DockManager> &manager) {
    manager_ = manager;
    host_ = hostFor_ ? std::optional(hostFor_(manager)) : std::nullopt;
    const auto settings = host_ ? host_->settings() : std::nullopt;
    // Missing settings are not read as pinning turned off, so the consent then stays.
    if (settings && !settings->pinSystemDock) {
        withdrawConsent();
    }
    syncAutomationPermission();
}

void PinFeature::settingsChanged(const DockSettings & /*from*/, const DockSettings &to) {
    if (!to.pinSystemDock) {
        withdrawConsent();
    }
}

void PinFeature::contribute(RebuildPlan & /*plan*/, const std::vector<DisplayInfo> & /*displays*/,
                            const DockSettings & /*settings*/) {
    // Merges a burst of rebuilds: three calls before the loop runs the task lead to one refresh.
    if (refreshPending_) {
        return;
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    refreshPending_ = true;
    loop->post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            // Cleared before refreshing, so a rebuild set off by the refresh can post another.
            self->refreshPending_ = false;
            self->refresh();
        }
    });
}

void PinFeature::refresh() {
    if (manager_.expired() || !host_) {
        return;
    }
    const auto inputs = host_->reportInputs();
    if (!inputs) {
        return;
    }
    SystemDockReport::Inputs facts = *inputs;
    facts.separateSpaces = separateSpacesProvider ? separateSpacesProvider() : true;
    reports.report.setIfChanged(SystemDockReport::make(facts));
}

bool PinFeature::wantsAutomation(const std::optional<DockSettings> &settings,
                                 const std::optional<RuntimeEnvironment> &environment) {
    return settings && environment && !environment->facts.sandboxed() &&
           settings->wantedCapabilities().contains(Capability::emptyTrash);
}

void PinFeature::syncAutomationPermission() {
    if (manager_.expired() || !host_ || !finderAutomation) {
        return;
    }
    // One request at a time: calls made while an answer is pending are dropped, not queued.
    if (!wantsAutomation(host_->settings(), host_->environment()) || automationPermissionPending_) {
        return;
    }
    automationPermissionPending_ = true;
    finderAutomation->sync(
        [weak = weak_from_this(), asked = manager_](FinderAutomation::Status status) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // Cleared ahead of the checks below, so an answer that is discarded still lets the
            // next request through.
            self->automationPermissionPending_ = false;
            const auto manager = asked.lock();
            // Gone, or the feature serves another manager now.
            if (!manager || manager != self->manager_.lock() || !self->host_) {
                return;
            }
            const Host &host = *self->host_;
            // Asked again because the settings may have changed while the check ran; an answer
            // nobody wants any more is not recorded.
            if (!wantsAutomation(host.settings(), host.environment())) {
                return;
            }
            if (status == FinderAutomation::Status::granted ||
                status == FinderAutomation::Status::declined) {
                self->noteFinderRefused(status == FinderAutomation::Status::declined);
            }
            // Neither answer leaves what is known as it was.
            if (host.refreshStatusFile) {
                host.refreshStatusFile();
            }
        });
}

void PinFeature::openDisplaysSettings() {
    // An intercept that returns true has dealt with the action, and the system settings are not
    // opened.
    if (host_ && host_->intercept && host_->intercept(displaysSettingsAction)) {
        return;
    }
    const auto address = Url::parse(displaysSettingsAddress);
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    if (address && workspace) {
        static_cast<void>(workspace->open(*address));
    }
}

} // namespace moorlane
