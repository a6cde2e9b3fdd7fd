// What the inspector places of the appearance and windows pages: the dock's own appearance
// overrides, and why its running-app filters cannot work now. Both stand in until those pages
// bring them: the section draws nothing and the reason is none.
//
//     ui::Node own = DockAppearanceSection{model, dock.id};
//     DockWindowFilterCopy::reason(settings, dock, environment, connected);   // none
//
// Main thread.
#pragma once

#include "core/environment/RuntimeEnvironment.h"
#include "core/model/DockConfig.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class SettingsModel;
class DockSettings;

struct DockAppearanceSection {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct DockWindowFilterCopy {
    DockWindowFilterCopy() = delete;

    static std::optional<std::string> reason(const DockSettings &settings, const DockConfig &dock,
                                             const RuntimeEnvironment &environment, bool connected);
};

} // namespace moorlane
