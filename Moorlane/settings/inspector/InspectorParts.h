// What the inspector's sections share: the one picker for an option a dock may leave to the
// value set for all docks, the one sandbox predicate, the one way a section writes its dock, and
// the small layouts several rows use. Internal to the inspector's folder.
#pragma once

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/support/StringTables.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::inspector {

// "As set for all docks (%@)" with the global value's title, a divider, then the dock's own
// values: none stands for following the value set for all docks.
template <class T>
std::vector<SettingsChoice<std::optional<T>>>
overrideChoices(const std::string &globalTitle, std::vector<std::pair<T, std::string>> own) {
    std::vector<SettingsChoice<std::optional<T>>> choices;
    choices.push_back(SettingsChoice<std::optional<T>>::option(
        std::nullopt, formatText("As set for all docks (%@)", {globalTitle})));
    choices.push_back(SettingsChoice<std::optional<T>>::divider());
    for (auto &entry : own) {
        choices.push_back(SettingsChoice<std::optional<T>>::option(std::move(entry.first),
                                                                   std::move(entry.second)));
    }
    return choices;
}

// The sandboxed edition, by the sandbox evidence of the model's published environment.
bool sandboxed(const SettingsModel &model);

// A part of the inspector named for the layout probe and, by the same name, as an anchor, which
// the HTML viewer shows.
ui::Node probed(ui::Node content, std::string name);

// One undo step without a merge key that edits the dock; nothing once the model is gone.
void updateDock(const std::weak_ptr<SettingsModel> &model, const Uuid &dockID,
                std::function<void(DockConfig &)> change);

// The permission rows' services over the model: its grants and its environment read again.
PermissionServices permissionServices(const std::shared_ptr<SettingsModel> &model);
// The reason a capability is not available here, or the hint to grant its permission; nothing
// while it is available.
ui::Node availabilityNote(const std::shared_ptr<SettingsModel> &model,
                          const Availability &availability);

// The control at its ideal size where that fits, else free to shrink.
ui::Node fitting(ui::Node control);
// A group's heading in the kit's 13-point semibold font, a jump target under its text.
ui::Node heading(const std::string &text);
// A caption that wraps to as many lines as it needs.
ui::Node caption(const std::string &text);
// A vertical stack of leading alignment.
ui::Node column(double spacing, std::vector<ui::Node> rows);

} // namespace moorlane::inspector
