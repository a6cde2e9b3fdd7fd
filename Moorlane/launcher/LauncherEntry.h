// One result of the launcher: what it stands for (an item of a dock, a preset, an installed
// application), the title shown and searched, and what choosing it opens.
//
//     LauncherEntry entry{LauncherEntry::Kind::app, "Notes",
//                         LauncherEntry::AppTarget{"/Applications/Notes.app"}};
//     entry.subtitle();                       // "App", looked up
//
// The kinds' order is the ranking's tie-break: dock entries before presets before applications.
#pragma once

#include "foundation/Path.h"
#include "foundation/Uuid.h"

#include <string>
#include <variant>

namespace moorlane {

// The item with that ID as shown by that dock.
struct LauncherDockItemTarget {
    Uuid dockID{};
    Uuid itemID{};
    bool operator==(const LauncherDockItemTarget &) const = default;
};
struct LauncherPresetTarget {
    int slot = 0;
    bool operator==(const LauncherPresetTarget &) const = default;
};
// An application bundle, a folder; its bytes as they are on disk.
struct LauncherAppTarget {
    Path bundle{};
    bool operator==(const LauncherAppTarget &other) const {
        return bundle.native() == other.bundle.native();
    }
};

struct LauncherEntry {
    enum class Kind { dock = 0, preset = 1, app = 2 };

    using DockItemTarget = LauncherDockItemTarget;
    using PresetTarget = LauncherPresetTarget;
    using AppTarget = LauncherAppTarget;
    using Target = std::variant<DockItemTarget, PresetTarget, AppTarget>;

    Kind kind = Kind::app;
    std::string title{};
    Target target{};

    // "In the dock", "Preset" or "App", looked up.
    std::string subtitle() const;

    bool operator==(const LauncherEntry &) const = default;
};

} // namespace moorlane
