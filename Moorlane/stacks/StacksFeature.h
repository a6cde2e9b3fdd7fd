// The stacks feature: folder and group tiles, their contents and renewed bookmarks. Until it is
// built it only takes its place among the manager's features and does nothing, except for
// telling which item a drag payload designates and refusing the drops it will take:
//
//     if (auto item = StacksFeature::draggedItem(payload, manager.settings())) ...
#pragma once

#include "Moorlane/docks/DropServices.h"
#include "Moorlane/kit/DockFeature.h"
#include "core/model/DockItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct DragPayload;
class DockSettings;
class StackPanelController;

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

    // ---- Drops on the docks ----
    // Until the stacks file into folders and make groups themselves, folders plan nothing (a
    // drop over one lands in the gap) and the group and folder operations refuse after the
    // system beep.
    using DropPlan = FolderDropPlan;
    DropPlan plan(const std::vector<Path> &files, const Path &folder, unsigned mask,
                  const platform::Pasteboard &pasteboard) const;
    // A folder whose stack is not shown as a menu opens while a drag rests on it.
    static bool opensOnSpringLoading(const DockItem &item);
    GroupOutcome makeGroup(const GroupSeed &seed, const GroupIncoming &incoming, const Uuid &dockID,
                           const std::optional<ContentContext> &context);
    bool add(const DragPayload &payload, const DockItem &group, const Uuid &dockID,
             std::optional<std::int64_t> position, const std::optional<ContentContext> &context,
             bool copy);
    bool add(const std::vector<Path> &files, const DockItem &group, const Uuid &dockID,
             std::optional<std::int64_t> position, const std::optional<ContentContext> &context);
    bool dropFiles(const std::vector<Path> &files, const Path &folder, const std::string &name,
                   const Uuid &dockID, const std::string &tileIdentity, unsigned mask,
                   const platform::Pasteboard &pasteboard);
    // The refusal's beep; by default the installed platform's.
    std::function<void()> beep;
    // The stack panel the feature holds, if any.
    std::shared_ptr<StackPanelController> panel;

  private:
    bool refuseWithBeep() const;
};

} // namespace moorlane
