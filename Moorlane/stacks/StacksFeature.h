// The stacks feature: folder and group tiles, their contents and renewed bookmarks. Until it is
// built it only takes its place among the manager's features and does nothing, except for
// telling which item a drag payload designates and refusing the drops it will take:
//
//     if (auto item = StacksFeature::draggedItem(payload, manager.settings())) ...
#pragma once

#include "Moorlane/docks/DropServices.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/stacks/FileDropWorker.h"
#include "Moorlane/stacks/StacksHost.h"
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

class StacksFeature final : public DockFeature, private BarObserver {
  public:
    static constexpr std::string_view featureName = "stacks";

    // The manager's side is reached through the host `makeHost` gives at start; none, and the
    // feature keeps to itself.
    explicit StacksFeature(StacksHostFactory makeHost = {});

    std::string_view name() const override { return featureName; }
    // Stack tiles get their pictures from now on: the provider is synced at start, on settings
    // changes and whenever a bar is given its tiles, and stopped at shutdown.
    void start(const std::shared_ptr<DockManager> &manager) override;
    void shutdown() override;
    void settingsChanged(const DockSettings &from, const DockSettings &to) override;
    BarObserver *barObserver() override { return host_ ? this : nullptr; }

    // The item the payload designates in these settings. The list is the one its source
    // designates (nothing when that no longer resolves: another document, a vanished tab, or
    // content changed since the drag began), else the list the dock shows. With an item ID: that
    // item, or with a group ID too, that member of that group; with only a path: a new item for
    // that file; otherwise nothing.
    static std::optional<DockItem> draggedItem(const DragPayload &payload,
                                               const DockSettings &settings);

    // ---- Drops on the docks ----
    // Files dropped onto a folder are moved or copied into it by the file drop worker and the
    // result is told in words. Until the stacks make groups themselves, the group operations
    // refuse after the system beep.
    using DropPlan = FolderDropPlan;
    // What a drop would do with every file: all or nothing, an empty plan (no operation) when
    // drops into folders are off or unavailable, there are no files, an application is among
    // them, or one file can go nowhere.
    struct FileDropJobs {
        unsigned operation = 0;
        std::vector<FileDropWorker::Job> jobs{};
        std::optional<platform::FileIdentity> destinationIdentity{};
        bool movesAll() const;
    };
    FileDropJobs planJobs(const std::vector<Path> &files, const Path &folder, unsigned mask,
                          const platform::Pasteboard *pasteboard) const;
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
    // Tells what a finished drop did: the summary flashed and spoken, then the name clashes,
    // the refusals of a protected folder and the other failures as notices with the beep.
    void report(const FileDropWorker::Outcome &outcome, const std::string &name,
                const Path &destination, const std::optional<Uuid> &dockID);
    // Good news at the dock (or the first dock with a panel), spoken; no beep, no notice log.
    void inform(const std::string &text, const std::optional<Uuid> &dockID);
    static std::string deniedText(const std::string &name, const std::vector<std::string> &items);
    // The last text inform showed.
    const std::optional<std::string> &lastInformation() const { return lastInformation_; }

    // The refusal's beep; by default the installed platform's.
    std::function<void()> beep;
    // The stack panel the feature holds, if any.
    std::shared_ptr<StackPanelController> panel;

  private:
    bool refuseWithBeep() const;
    void barConfigured(const Uuid &dockID, const std::vector<Tile> &tiles) override;
    void syncStackIcons(const DockSettings &settings);

    StacksHostFactory makeHost_;
    std::shared_ptr<StacksHost> host_;
    std::optional<std::string> lastInformation_;
    // Running drops hold the feature through this, weakly.
    std::shared_ptr<StacksFeature *> self_ = std::make_shared<StacksFeature *>(this);
};

} // namespace moorlane
