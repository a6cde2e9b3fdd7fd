// What the control layer knows of one display, of an application it looked up and of a path.
#pragma once

#include "core/model/DockItem.h"
#include "core/model/DockOptions.h"

#include <optional>
#include <string>

namespace moorlane {

struct ControlDisplay {
    // Global display points, origin at the top left of the primary display, y growing downwards.
    struct Frame {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Frame &) const = default;
    };

    // Upper-case UUID text: the display's identity everywhere in the settings.
    std::string uuid{};
    // Empty when no screen is known for it.
    std::string name{};
    Frame frame{};
    bool isMain = false;
    bool isConnected = true;
    bool isBuiltIn = false;
    bool isAsleep = false;
    // Where the system dock keeps room on this display.
    std::optional<DockEdge> systemDockEdge{};

    bool operator==(const ControlDisplay &) const = default;
};

struct ResolvedApplication {
    std::string path{};
    std::optional<std::string> bundleID{};
    // Without ".app".
    std::string name{};
    bool operator==(const ResolvedApplication &) const = default;
};

struct ItemInfo {
    DockItemKind kind = DockItemKind::file; // app, folder or file
    std::string name{};
    // Applications only.
    std::optional<std::string> bundleID{};
    bool operator==(const ItemInfo &) const = default;
};

} // namespace moorlane
