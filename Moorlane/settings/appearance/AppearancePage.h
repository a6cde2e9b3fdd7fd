// The appearance values every dock uses unless it has its own: size, background and icons, the
// sections other features add for this page, and the page's factory values. The Docks page shows
// it under its "For all docks (Defaults)" row.
//
//     ui::Node defaults = AppearancePage{model};
//
// The page keeps nothing: it reads the model's current settings on every drawing and writes
// through the model's edit funnel. Main thread.
#pragma once

#include "core/model/DockOptions.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <string>

namespace moorlane {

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
};

// The display name of a bar material.
std::string title(DockAppearance style);

// The four material swatches, one row when they fit and two rows of two otherwise; `choose` runs
// with the clicked material.
ui::Node appearanceSwatches(DockAppearance selected, std::function<void(DockAppearance)> choose);

} // namespace moorlane
