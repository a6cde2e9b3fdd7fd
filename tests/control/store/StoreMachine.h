// The machine a control store works on in tests: real files in the test's own temporary folder
// (through sim::FaultyFiles, so a test can make any call fail with EACCES, EROFS or ENOSPC
// although CI runs as root), the live clock, queues and processes, and a probe whose sandbox
// evidence the test chooses.
//
//     StoreMachine machine;
//     ControlStore store = machine.store("settings.tabs-v4.json");
//     machine.files.failAlways(platform::sim::FileOp::makeFolder, "*", EACCES);
#pragma once

#include "control/store/ControlStore.h"
#include "control/store/EnvironmentProbe.h"
#include "core/store/SettingsFileLock.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <memory>
#include <string>

namespace moorlane {

class StoreMachine {
  public:
    // `container`: the process runs in the App Sandbox with this home folder.
    explicit StoreMachine(std::optional<std::string> container = std::nullopt)
        : probe(std::make_unique<EnvironmentProbe>(probeServices(container))) {}

    // A store for a file in the temporary folder (or for an absolute path).
    ControlStore store(const std::string &path) const {
        const std::string absolute = path.starts_with('/') ? path : (temp / path).native();
        return ControlStore(Url::fileURL(absolute), services, *probe);
    }
    Path operator/(const Path &relative) const { return temp / relative; }

    platform::TemporaryFolder temp;
    platform::sim::FaultyFiles files;
    platform::LinuxClock clock;
    platform::LinuxQueues queues;
    platform::LinuxProcesses processes;
    SettingsFileLock::Services services{files, clock, queues, processes};
    std::unique_ptr<EnvironmentProbe> probe;

  private:
    static EnvironmentProbe::Services probeServices(const std::optional<std::string> &container) {
        EnvironmentProbe::Services services;
        services.ownEntitlementClaimsSandbox = [] { return false; };
        services.containerVariablePresent = [sandboxed = container.has_value()] {
            return sandboxed;
        };
        services.processHome = [home = container.value_or("/home/tester")] { return home; };
        services.accountHome = [] { return std::optional<std::string>("/home/tester"); };
        services.accessibilityTrusted = [] { return true; };
        services.screenCaptureGranted = [] { return true; };
        services.systemDockPreferencesReadable = [] { return true; };
        return services;
    }
};

} // namespace moorlane
