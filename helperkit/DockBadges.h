// The badge labels the macOS Dock shows on its application items, read through its
// Accessibility elements: the first child of its process is its item list, each application
// item ("AXApplicationDockItem") carries its label ("AXStatusLabel") and its bundle ("AXURL").
//
//     ax.setMessagingTimeout(systemWide, 1.0);   // the caller bounds every read
//     auto badges = DockBadges::read(ax, host);  // {"/Applications/Mail.app": "3"}
//
// Each label is kept under its bundle's standardised path and under the same path with
// symbolic links resolved. Blocks on the macOS Dock's process: call it off the main thread.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace moorlane::platform {
class AXClient;
class SystemDockHost;
} // namespace moorlane::platform

namespace moorlane {

struct DockBadges {
    DockBadges() = delete;

    // Nothing when the macOS Dock does not run or its item list cannot be read; items without a
    // label or a bundle are left out.
    static std::optional<std::map<std::string, std::string>> read(platform::AXClient &ax,
                                                                  platform::SystemDockHost &host);
};

} // namespace moorlane
