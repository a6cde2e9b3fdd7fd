// The stacks feature: what a click, a key or a spring-loaded drag on a folder or group tile does
// (the one stack panel, a folder menu, every application of a bundle group), group members and
// application entries opened as their own tiles would be, folders opened in Finder, renewed
// bookmarks carried into the settings, and files dropped onto folders.
//
//     auto stacks = std::make_shared<StacksFeature>(&stacksHost);   // among the manager's features
//     stacks->start(manager);      // binds the manager's container activator and bundle opener
//     if (auto item = StacksFeature::draggedItem(payload, manager.settings())) ...
//
// Application entries of a folder count as applications by their name alone and are launched
// through the manager without the question a program asks; on this system the launch goes to
// the workspace, which never runs a file it is handed.
#pragma once

#include "Moorlane/docks/DropServices.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/stacks/FileDropWorker.h"
#include "Moorlane/stacks/StacksHost.h"
#include "Moorlane/tiles/ActivationContext.h"
#include "Moorlane/tiles/Tile.h"
#include "core/model/DockItem.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/WorkItem.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct DragPayload;
class DockSettings;
class NoticePanel;
class StackPanelController;
struct BarInteraction;
enum class StackDismissReason;

class StacksFeature final : public DockFeature, private BarObserver {
  public:
    static constexpr std::string_view featureName = "stacks";

    // The manager's side is reached through the host `makeHost` gives at start; none, and the
    // feature keeps to itself.
    explicit StacksFeature(StacksHostFactory makeHost = {});

    std::string_view name() const override { return featureName; }
    // Stack tiles get their pictures from now on: the provider is synced at start, on settings
    // changes and whenever a bar is given its tiles, and stopped at shutdown.
    // Makes the one stack panel, installs the manager's activation of folder and group tiles
    // and bundle groups, closes the panel when the active Space changes and registers the
    // settings sections.
    void start(const std::shared_ptr<DockManager> &manager) override;
    // Closes the panel (dockChanged) and stops listening; the panel object stays.
    void shutdown() override;
    // Carries renewed bookmarks into the settings, once.
    void tick(double now) override;
    void displaysChanged(const std::vector<DisplayInfo> &displays) override;
    void settingsChanged(const DockSettings &from, const DockSettings &to) override;
    BarObserver *barObserver() override { return host_ ? this : nullptr; }

    // ---- Tile activation ----
    // Opens every application member of a bundle group, running ones too, asking first for
    // more than 8 that do not run; whether any launch succeeded.
    bool openBundle(const DockItem &group, const Uuid &dockID);
    // Launches every application member that does not run, asking first for more than 8.
    void openAll(const DockItem &group, const Uuid &dockID);
    // Other applications can be quit now.
    bool canQuitApps() const;
    // Asks every running application member but Finder to quit, without force and without
    // waiting; a member the action interceptor takes ("quit:" and its name) is left running.
    void quitAll(const DockItem &group);
    // Opens one member as its own tile would be, from the group's tile; a member found at a new
    // place gets its stored path brought up to date (never in a mirrored list).
    void activateMember(const DockItem &member, const Uuid &groupID, const Uuid &dockID,
                        const std::optional<ContentContext> &context);
    // Records the request to edit the group and brings up the settings window on the dock; the
    // context is the dock's shown content when none is given.
    void editGroup(const Uuid &groupID, const Uuid &dockID,
                   const std::optional<ContentContext> &context);
    // Launches or activates the application at the path (an application entry of a folder).
    void launchApplication(const Path &application, const std::string &title, const Uuid &dockID);
    // Opens a folder in Finder; a notice with the beep when that fails.
    void openInFinder(const Path &folder);
    // Selects the file in a Finder window.
    void revealInFinder(const Path &file);
    // The tile by which a group member or folder entry is launched.
    Tile tile(const DockItem &item, const std::optional<std::string> &title) const;
    // The item whose next activation is swallowed, and the last panel closed by a click outside
    // (item and monotonic time).
    const std::optional<Uuid> &suppressedToggle() const { return suppressedToggle_; }
    struct LastClosed {
        Uuid item{};
        double at = 0;
    };
    const std::optional<LastClosed> &lastClosed() const { return lastClosed_; }
    // A tile reopens its panel closed by a click outside only after this.
    static constexpr double reopenDelay = 0.1;
    // More newcomers than this are asked about first.
    static constexpr std::int64_t openAllWithoutAsking = 8;

    // The item the payload designates in these settings. The list is the one its source
    // designates (nothing when that no longer resolves: another document, a vanished tab, or
    // content changed since the drag began), else the list the dock shows. With an item ID: that
    // item, or with a group ID too, that member of that group; with only a path: a new item for
    // that file; otherwise nothing.
    static std::optional<DockItem> draggedItem(const DragPayload &payload,
                                               const DockSettings &settings);

    // ---- Drops on the docks ----
    // Files dropped onto a folder are moved or copied into it by the file drop worker and the
    // result is told in words.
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
                          const platform::Pasteboard *pasteboard,
                          FileDropPlanner::Modifiers modifiers = {}) const;
    DropPlan plan(const std::vector<Path> &files, const Path &folder, unsigned mask,
                  const platform::Pasteboard &pasteboard,
                  FileDropPlanner::Modifiers modifiers = {}) const;
    // The keys of a drag as the planner weighs them: Option, Command and Control.
    static FileDropPlanner::Modifiers plannerModifiers(platform::ModifierFlags held);
    // A folder whose stack is not shown as a menu opens while a drag rests on it.
    static bool opensOnSpringLoading(const DockItem &item);
    // ---- Making groups: applications dropped onto an application tile become a new group in
    // its place, named after their category.
    // What the computation did: made the group (its ID), found it too large (the number of
    // applications that were to join), found the target or what was dropped gone, found the
    // list full, or met an error of the settings (handed back).
    struct GroupChange {
        enum class Kind { created, groupFull, gone, listFull, rejected };
        Kind kind = Kind::gone;
        std::optional<Uuid> groupID{};
        std::int64_t joining = 0;
        static GroupChange created(Uuid id) { return {Kind::created, id, 0}; }
        static GroupChange groupFull(std::int64_t joining) {
            return {Kind::groupFull, std::nullopt, joining};
        }
        static GroupChange gone() { return {Kind::gone, std::nullopt, 0}; }
        static GroupChange listFull() { return {Kind::listFull, std::nullopt, 0}; }
        static GroupChange rejected() { return {Kind::rejected, std::nullopt, 0}; }
        bool operator==(const GroupChange &) const = default;
    };
    // Checks the dock and the lists, computes the group on a copy of the settings and applies it
    // in one step; refusals are told, and a pin notice names what was pinned to keep the order.
    GroupOutcome makeGroup(const GroupSeed &seed, const GroupIncoming &incoming, const Uuid &dockID,
                           const std::optional<ContentContext> &context);
    // The computation alone: `settings` changes only for `created`; `pinned` gets the
    // applications pinned ahead of the group; `rejection` the error for `rejected`.
    static GroupChange makeGroup(DockSettings &settings, const GroupSeed &seed,
                                 const GroupIncoming &incoming, const ContentContext &target,
                                 std::vector<DockItem> &pinned, std::exception_ptr &rejection);
    // The name of the application's declared category in the current language; none for
    // other items, an unknown category or none declared.
    static std::optional<std::string> categoryName(const DockItem &item);
    // ---- Adding to groups: every list edit of one call on one working copy, applied whole or
    // not at all.
    // The dragged tile joins the group at the position (the end without one), with a new ID,
    // moved out of its old place unless copied or from a mirrored macOS Dock list; true when it
    // is in the group afterwards. A full group is told with the beep.
    bool add(const DragPayload &payload, const Uuid &groupID, const Uuid &dockID,
             std::optional<std::int64_t> position, const std::optional<ContentContext> &context,
             bool copy);
    // Items for the files join the group in their order from the position; true when the edit
    // went through and some joined or none was refused for want of room.
    bool add(const std::vector<Path> &files, const Uuid &groupID, const Uuid &dockID,
             std::optional<std::int64_t> position, const std::optional<ContentContext> &context);
    // A new empty group at the index, opened in the group editor while the dock still shows
    // the list.
    void addGroup(const std::optional<ContentContext> &context, const Uuid &dockID,
                  std::int64_t index);
    bool dropFiles(const std::vector<Path> &files, const Path &folder, const std::string &name,
                   const Uuid &dockID, const std::string &tileIdentity, unsigned mask,
                   const platform::Pasteboard &pasteboard,
                   FileDropPlanner::Modifiers modifiers = {});
    // Tells what a finished drop did: the summary flashed and spoken, then the name clashes,
    // the refusals of a protected folder and the other failures as notices with the beep.
    void report(const FileDropWorker::Outcome &outcome, const std::string &name,
                const Path &destination, const std::optional<Uuid> &dockID);
    // Good news at the dock (or the first dock with a panel), spoken; no beep, no notice log.
    void inform(const std::string &text, const std::optional<Uuid> &dockID);
    static std::string deniedText(const std::string &name, const std::vector<std::string> &items);
    // The last text inform showed.
    const std::optional<std::string> &lastInformation() const { return lastInformation_; }

    // ---- Pin notices: at most one, next to its dock, offering to undo a change that pinned
    // further items to keep the order.
    struct PinNotice {
        Uuid id{};
        std::string text{};
        Uuid dockID{};
        std::shared_ptr<const DockSettings> before{};
        std::shared_ptr<const DockSettings> after{};
        // Equal when the texts, docks and both settings are.
        bool operator==(const PinNotice &other) const;
    };
    static constexpr double pinNoticeSeconds = 12;
    // "To keep the order, … was also pinned." for the names; none without names.
    static std::optional<std::string> pinNoticeText(const std::vector<std::string> &names);
    // Shows the notice for a change already applied, whose settings before it are given; it
    // replaces any other. Making groups calls this.
    void showPinNotice(const std::vector<std::string> &names, const DockSettings &before,
                       const Uuid &dockID);
    // Ends the notice and takes its change back, through the settings model's undo when that
    // is its newest step, else by applying the settings from before while nothing else
    // changed since; whether the settings were put back.
    bool undoPinNotice();
    // Ends the notice, if any; its panel fades out.
    void dismissPinNotice();
    const std::optional<PinNotice> &pinNotice() const { return pinNotice_; }
    const std::shared_ptr<NoticePanel> &pinNoticePanel() const { return pinNoticePanel_; }

    // The stack panel the feature holds, if any.
    std::shared_ptr<StackPanelController> panel;

  private:
    // Arms the notice's time-out again, or leaves it unarmed while the notice is hovered,
    // focused or VoiceOver runs.
    void scheduleNoticeEnd(const Uuid &noticeID);
    void noticeReported(const Uuid &noticeID, bool hovered, bool value);
    // "A group holds at most 64 items…" with the count not added, at the dock with the beep.
    void reportFullGroup(std::int64_t count, const Uuid &dockID);
    // A failed list edit told: a group over its limit as a full group, anything else as the
    // manager words it; always false.
    bool refuseAdding(std::exception_ptr error, const Uuid &dockID);
    // The application members, with those of them that do not run now.
    struct Applications {
        std::vector<const DockItem *> all{};
        std::vector<const DockItem *> newcomers{};
    };
    Applications applications(const DockItem &group) const;
    bool mouseDown(const BarInteraction &interaction) override;
    void dragBegan(const Uuid &dockID) override;
    void barConfigured(const Uuid &dockID, const std::vector<Tile> &tiles) override;
    void syncStackIcons(const DockSettings &settings);
    bool activate(const Tile &tile, const Uuid &dockID, const ActivationContext &context);
    void closePanel(StackDismissReason reason);
    double now() const;

    std::optional<Uuid> suppressedToggle_;
    std::optional<LastClosed> lastClosed_;
    platform::Subscription spaceChanges_;

    StacksHostFactory makeHost_;
    std::shared_ptr<StacksHost> host_;
    std::optional<std::string> lastInformation_;
    std::optional<PinNotice> pinNotice_;
    std::shared_ptr<NoticePanel> pinNoticePanel_;
    platform::WorkItem pinNoticeTimer_;
    bool pinNoticeHovered_ = false;
    bool pinNoticeFocused_ = false;
    // Running drops hold the feature through this, weakly.
    std::shared_ptr<StacksFeature *> self_ = std::make_shared<StacksFeature *>(this);
};

} // namespace moorlane
