// A settings file of its own for the benchmarks of the control layer: a folder under /tmp, the
// live Linux services, a probe that asks the machine nothing and a control store over the file.
//
//     bench::StoreBench machine;
//     machine.store->load(machine.environment);
#pragma once

#include "bench/BenchEnvironment.h"
#include "bench/BenchFiles.h"
#include "control/store/ControlStore.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"

#include <memory>
#include <optional>
#include <string>

namespace moorlane::bench {

struct StoreBench {
    StoreBench() {
        EnvironmentProbe::Services quiet;
        quiet.ownEntitlementClaimsSandbox = [] { return false; };
        quiet.containerVariablePresent = [] { return false; };
        quiet.processHome = [] { return std::string("/tmp"); };
        quiet.accountHome = [] { return std::optional<std::string>(); };
        quiet.accessibilityTrusted = [] { return false; };
        quiet.screenCaptureGranted = [] { return false; };
        quiet.systemDockPreferencesReadable = [] { return false; };
        probe = std::make_unique<EnvironmentProbe>(std::move(quiet));
        store.emplace(Url::fileURL(file), services, *probe);
    }

    BenchFolder folder;
    std::string file = folder.path() + "/settings.tabs-v4.json";
    platform::LinuxFiles files;
    platform::LinuxClock clock;
    platform::LinuxQueues queues;
    platform::LinuxProcesses processes;
    SettingsFileLock::Services services{files, clock, queues, processes};
    std::unique_ptr<EnvironmentProbe> probe;
    std::optional<ControlStore> store;
    QuietEnvironment environment;
};

} // namespace moorlane::bench
