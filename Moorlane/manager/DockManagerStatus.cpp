// The environment refresh and the status file: "status.json" beside the settings file tells other
// programs which process runs and what it may do, rewritten only when its bytes change.
#include "Moorlane/manager/BundleVersion.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/system/Processes.h"

#include <nlohmann/json.hpp>

namespace moorlane {

bool DockManager::systemDockControllerTrusts() const {
    const RuntimeEnvironment &current = AppEnvironment::current();
    if (current.source(Capability::systemDockControl) == CapabilitySource::helper) {
        // The helper's own trust comes over its link, which this copy does not have: an
        // unconnected helper trusts nothing.
        return false;
    }
    return current.facts.accessibilityTrusted;
}

Bytes DockManager::statusDocument() const {
    platform::Platform &live = platform::Platform::current();
    const std::string version = bundleShortVersion();
    const std::int32_t pid = live.processes ? live.processes->currentProcessID() : 0;
    std::string mode;
    if (coexistence.value()) {
        mode = coexistence.value()->mode == Coexistence::Mode::avoid ? "avoid" : "replace";
    }
    // nlohmann's object keeps its keys sorted.
    const nlohmann::json document = {
        {"version", version},
        {"pid", pid},
        {"sandboxed", environment().sandboxed()},
        {"accessibility", systemDockControllerTrusts()},
        {"windowPlacementAvailable",
         environment().availability(Capability::windowPlacement).isAvailable()},
        {"mode", mode},
    };
    const std::string text = document.dump(2) + "\n";
    return Bytes(text.begin(), text.end());
}

void DockManager::refreshStatusFile() {
    if (didShutDown_) {
        return;
    }
    const RuntimeFacts facts = EnvironmentProbe::shared().facts();
    if (!(facts == AppEnvironment::current().facts)) {
        AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    }
    if (!(environment() == AppEnvironment::current())) {
        publishedEnvironment.set(AppEnvironment::current());
        reconcileWindowSwitcherShortcut();
        featuresEnvironmentChanged();
        if (didStart_) {
            updatePollConditions();
        }
    }
    const bool trusted = systemDockControllerTrusts();
    if (lastTrusted_ && *lastTrusted_ != trusted) {
        trustDidChange();
    }
    lastTrusted_ = trusted;
    writeStatusIfChanged();
}

void DockManager::writeStatusIfChanged() {
    if (didShutDown_) {
        return;
    }
    platform::Files *files = platform::Platform::current().files.get();
    if (files == nullptr) {
        return;
    }
    Bytes bytes;
    try {
        bytes = statusDocument();
    } catch (const std::exception &) {
        return;
    }
    if (lastStatusData_ == bytes) {
        return;
    }
    // Remembered only once written: a failed write is tried again at the next chance, not
    // only after some value changed. The temporary file is made with the final mode.
    if (files->replace(statusFileURL(), bytes, {.mode = 0600})) {
        lastStatusData_ = std::move(bytes);
    }
}

Path DockManager::statusFileURL() const { return settingsURL_.parent_path() / "status.json"; }

} // namespace moorlane
