// The stacks feature: folder and group tiles, their contents and renewed bookmarks. Until it is
// built it only takes its place among the manager's features and does nothing, except for
// telling which item a drag payload designates:
//
//     if (auto item = StacksFeature::draggedItem(payload, manager.settings())) ...
#pragma once

#include "Moorlane/kit/DockFeature.h"
#include "core/model/DockItem.h"

#include <memory>
#include <optional>
#include <string_view>

namespace moorlane {

struct DragPayload;
class DockSettings;

class StacksFeature final : public DockFeature {
  public:
    static constexpr std::string_view featureName = "stacks";

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> & /*manager*/) override {}

    // The item the payload designates in these settings. The list is the one its source
    // designates (nothing when that no longer resolves: another document, a vanished tab, or
    // content changed since the drag began), else the list the dock shows. With an item ID: that
    // item, or with a group ID too, that member of that group; with only a path: a new item for
    // that file; otherwise nothing.
    static std::optional<DockItem> draggedItem(const DragPayload &payload,
                                               const DockSettings &settings);
};

} // namespace moorlane
