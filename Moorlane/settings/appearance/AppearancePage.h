// The appearance values every dock uses unless it has its own: size, background and icons, the
// sections other features add for this page, and the page's factory values. The Docks page shows
// it under its "For all docks (Defaults)" row.
//
//     ui::Node defaults = AppearancePage{model};
//
// The page keeps nothing: it reads the model's current settings on every drawing and writes
// through the model's edit funnel. Main thread.
#pragma once

#include "core/model/DockBackgroundTint.h"
#include "core/model/DockItem.h"
#include "core/model/DockOptions.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class DockSettings;
class SettingsModel;

struct AppearancePage {
    std::shared_ptr<SettingsModel> model;

    ui::Node body() const;
    operator ui::Node() const { return body(); }

    // The magnified size slider's bounds for an icon size: never below the icon size or 32, and
    // never a single value.
    struct Range {
        double lower = 0;
        double upper = 0;
    };
    static Range magnifiedSizeRange(double iconSize);
    // Whether the badge exceptions can matter: badges are on for all docks, or some dock shows
    // them through its own value.
    static bool someDockShowsBadges(const DockSettings &settings);
};

// The folder colour of a background tint (none for none), and the tint of a colour.
std::optional<StackTint> tintColor(DockBackgroundTint tint);
DockBackgroundTint backgroundTint(std::optional<StackTint> colour);

// The display name of a bar material.
std::string title(DockAppearance style);

// The four material swatches, one row when they fit and two rows of two otherwise; `choose` runs
// with the clicked material.
ui::Node appearanceSwatches(DockAppearance selected, std::function<void(DockAppearance)> choose);

} // namespace moorlane
