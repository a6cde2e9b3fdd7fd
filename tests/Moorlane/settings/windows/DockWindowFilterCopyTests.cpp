// Why a dock's window filters cannot act, as the inspector shows it: the four rules in their
// order, the mirror note before every other.
#include "Moorlane/settings/windows/DockWindowFilterCopy.h"

#include "core/settings/DockSettings.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

const char *const mirrorNote =
    "These filters apply to Moorlane running apps, not the macOS Dock mirror.";
const char *const runningOff =
    "Running apps are turned off for this tab. The saved filters are retained.";
const char *const disconnected = "This dock is disconnected. The saved filters are retained.";

TEST(DockWindowFilterCopyReasons, TheFirstRuleThatAppliesGivesTheText) {
    SimulatedApplication app;
    RuntimeFacts outside = RuntimeEnvironment::unrestricted().facts;
    RuntimeFacts sandboxed = outside;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    const struct {
        bool mirrors;
        bool runningApps;
        bool connected;
        const RuntimeFacts *facts;
        std::optional<std::string> reason;
    } cases[] = {
        {true, true, true, &outside, mirrorNote},
        // The mirror note comes first even for a disconnected dock without running apps.
        {true, false, false, &sandboxed, mirrorNote},
        {false, false, false, &outside, runningOff},
        {false, true, false, &outside, disconnected},
        {false, true, true, &outside, std::nullopt},
        // Window presence is out of reach in the sandbox: its reason.
        {false, true, true, &sandboxed,
         "Not yet available in this edition from the Mac App Store: it has not been verified "
         "there."},
    };
    for (const auto &row : cases) {
        DockSettings settings;
        settings.showRunningApps = row.runningApps;
        const DockConfig dock(DockConfig::Init{
            .id = Uuid::random(),
            .displayUUID = "display-1",
            .mirrorsSystemDock = row.mirrors ? std::optional<bool>(true) : std::nullopt});
        settings.docks.push_back(dock);
        EXPECT_EQ(DockWindowFilterCopy::reason(settings, dock, RuntimeEnvironment(*row.facts),
                                               row.connected),
                  row.reason)
            << row.mirrors << row.runningApps << row.connected;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
