// What the settings window's model holds besides its history: a copy of the manager's settings,
// the snapshots of the running system the pages draw, the state derived per dock, and the
// window's own state that the user defaults keep. It follows the manager through refresh(), which
// publishes only what differs, so that the manager's frequent change signals cost little.
//
//     SettingsModelState state(backend, history, messages, slot);
//     state.start(defaults);                // every snapshot read once, derived state built
//     state.refresh();                      // after a change: only differences are published
//     state.prepareForShowing();            // before each showing of the window
//
// Main thread only.
#pragma once

#include "Moorlane/settings/model/MergeKey.h"
#include "Moorlane/settings/model/SettingsBackend.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "QuilletUI/SettingsJump.h"
#include "core/environment/Availability.h"
#include "core/environment/Permission.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/layout/ArrangementMap.h"
#include "core/model/ActiveAppClickAction.h"
#include "core/model/DockAction.h"
#include "core/model/IconScrollAction.h"
#include "foundation/Uuid.h"
#include "platform/runtime/Published.h"
#include "platform/runtime/WorkItem.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsEditHistory;
class SettingsMessages;
struct TabCommand;

namespace platform {
class MainLoop;
class UserDefaults;
} // namespace platform

// The preset slot last loaded or shown; every assignment that changes it is told.
class StoredPresetSlot {
  public:
    StoredPresetSlot &operator=(std::optional<std::int64_t> slot) {
        set(slot);
        return *this;
    }
    void reset() { set(std::nullopt); }
    operator const std::optional<std::int64_t> &() const { return slot_; }
    const std::optional<std::int64_t> &get() const { return slot_; }
    friend bool operator==(const StoredPresetSlot &a, const std::optional<std::int64_t> &b) {
        return a.slot_ == b;
    }
    // The undo history restores it in place and tells `changed` itself.
    std::optional<std::int64_t> &storage() { return slot_; }
    std::function<void(const std::optional<std::int64_t> &)> changed;

  private:
    void set(std::optional<std::int64_t> slot) {
        if (slot_ == slot) {
            return;
        }
        slot_ = slot;
        if (changed) {
            changed(slot_);
        }
    }
    std::optional<std::int64_t> slot_;
};

// The request to show the Action Pad editor: a new request shows a new editor.
struct ActionPadEditorRequest {
    Uuid id{};
    // The Action Pad.
    Uuid dockID{};
    // The settings when the editor was asked for; for a new pad, from before it was added.
    DockSettings before{};
    bool isNew = false;
    // The list the pad showed in `before`, so that Cancel puts back that tab's items and never
    // another tab's; nothing for a new pad.
    std::optional<ContentContext> beforeContent{};
    // The dock selected when a new pad was asked for, selected again when Cancel takes it away.
    std::optional<Uuid> selectedBefore{};
};

class SettingsModelState {
  public:
    using Document = std::shared_ptr<const DockSettings>;

    struct Keys {
        static constexpr const char *textScale = "settingsTextScale";
        static constexpr const char *selectedPage = "settingsSelectedPage";
        static constexpr const char *lastLoadedPresetSlot = "lastLoadedPresetSlot";
        static constexpr const char *arrangementCollapsed = "docksArrangementCollapsed";
    };

    SettingsModelState(SettingsBackend &backend, SettingsEditHistory &history,
                       SettingsMessages &messages, StoredPresetSlot &presetSlot);
    ~SettingsModelState();
    SettingsModelState(const SettingsModelState &) = delete;
    SettingsModelState &operator=(const SettingsModelState &) = delete;

    // A refused change of the dock's tabs or items: told next to the dock and in this window.
    void rejectTab(std::exception_ptr error, const Uuid &dockID);

    // Every snapshot read once from the backend and the window state from the defaults (none:
    // nothing is remembered), then the derived state built. The owner installs the change
    // callback afterwards.
    void start(platform::UserDefaults *defaults);

    // The backend read again; only what differs is published. A document the model was not told
    // of drops the whole-document steps. The selection is repaired when its dock left.
    void refresh();
    // The process facts probed again, then the environment, the coexistence plan and the login
    // item published where they changed.
    void refreshEnvironment();
    // Before each showing: refreshed, a dock selected, no toast; in read-only mode the offer to
    // export the settings file as it was read.
    void prepareForShowing();
    // Read-only mode began: no question, no toast, no history.
    void endInteractionsForReadOnly();

    // The message log cleared for good up to now.
    void clearNotices();
    // After a success the user may be glad of: asks for the rating request when a step was
    // recorded since `since` and the moment has come.
    void noteSuccess(std::uint64_t since);

    // ---- Selection ----

    const std::optional<Uuid> &selectedDockID() const { return selectedDockID_; }
    const std::optional<Uuid> &lastSelectedDockID() const { return lastSelectedDockID_; }
    // Writes the selection unless it holds that value already.
    void select(const std::optional<Uuid> &dockID);
    // The selected dock in the current settings; none when nothing or a stale ID is selected.
    std::optional<DockConfig> selectedDock() const;
    // A dock selected when docks exist and none (or a stale one) is: the last selected, else the
    // first on a connected display, else the first.
    void ensureSelection();
    // Clears the selection on the docks page, unless the overview is folded away; whether it did.
    bool deselect();
    bool arrangementCollapsed() const { return arrangementCollapsed_; }
    void setArrangementCollapsedValue(bool collapsed);
    // The user's fold or unfold: ends the tour's hold on the overview.
    void setArrangementCollapsed(bool collapsed);
    bool tourShowsArrangement() const { return tourShowsArrangement_; }
    void setTourShowsArrangement(bool shows) { publish(tourShowsArrangement_, shows); }

    // The overview of the docks page is shown: not folded, held open by the tour, no docks, or
    // no dock selected.
    bool arrangementShown() const;

    // ---- Names ----

    // The display's name by the connected displays and the names the settings remember.
    std::string displayName(std::string_view uuid) const;
    // "%@ on %@": the dock's kind and its display's name.
    std::string dockLabel(const DockConfig &dock) const;
    bool isConnected(std::string_view uuid) const;
    // The docks whose display is not connected, in document order.
    std::vector<DockConfig> disconnectedDocks() const;
    // The dock's map snapshot; an empty one when there is none.
    MapDockSnapshot mapSnapshot(const Uuid &dockID) const;
    // Speaks "%@, %@, selected" with the dock's label and the title of what it shows.
    void announceSelection(const DockConfig &dock);

    // ---- Pages and jumps ----

    // The sidebar's pages: every page offered under the capabilities, in order.
    std::vector<SettingsPage> pages() const;
    // Shows the page: appearance shows the docks page with the defaults for all docks open; a
    // changed page is remembered and withdraws a pending jump.
    void setPage(SettingsPage page);
    void setAppearanceDefaultsExpanded(bool expanded) {
        publish(appearanceDefaultsExpanded_, expanded);
    }
    const std::optional<SettingsJumpRequest> &jumpRequest() const { return jumpRequest_; }
    // Publishes the request (none withdraws it) for 4 seconds; a newer one starts them again.
    void requestJump(std::optional<SettingsJumpRequest> request);
    static constexpr double jumpLifetime = 4;
    // Where the expiry runs; nothing: the platform's main loop.
    platform::MainLoop *jumpLoop = nullptr;
    // Whether a jump to the same search entry came less than a second before; every call counts.
    bool isRepeatedJump(const std::string &id);
    // Forgets the last jump (the guided tour starts afresh).
    void forgetLastJump() { lastJump_.reset(); }
    // The docks page with that dock selected (nothing when it is not in the settings).
    void reveal(const Uuid &dockID);
    int searchFocusRequest() const { return searchFocusRequest_; }
    // Asks the sidebar's search field to take keyboard focus.
    void requestSearchFocus() {
        objectWillChange.send();
        ++searchFocusRequest_;
    }

    // ---- Placement (SettingsModelPlacement.cpp) ----

    // An edge dock at the slot as one step, then selected; nothing at a taken edge or 64 docks.
    void addDock(const MapSlot &slot);
    // A free dock or Action Pad in the display's zone as a step of its own, then selected; for an
    // Action Pad the editor is asked for, from before it was added. The new dock's ID.
    std::optional<Uuid> addFreeDock(const std::string &displayUUID, const DockZone &zone,
                                    bool actionPad);
    // The free dock's display and zone, never smaller than 180 by 160 points of a connected
    // display's dock area; one gesture's updates merge into one step.
    void updateZone(const Uuid &dockID, const std::string &displayUUID, const DockZone &zone);
    // To the slot; an edge dock standing there takes the moved dock's place.
    void moveDock(const Uuid &dockID, const MapSlot &slot);
    // To the display, keeping the edge where it can: a swap, another free edge, or a question
    // when the swap would send the other dock to a display that is not connected.
    void moveDock(const Uuid &dockID, const std::string &displayUUID);
    void setEnabled(bool enabled, const Uuid &dockID);
    void setMode(DockMode mode);
    // Removes the dock; asks first when its own list would go with it.
    void requestRemoval(const Uuid &dockID);
    // Whether removing the dock takes a list of its own with it: the one it shows, or one kept
    // with items for when it goes back to it.
    static bool removalAsksFirst(const DockConfig &dock);
    // The Delete key in the docks page's list or map, which have the focus when it reaches them:
    // whether it asked for the selected dock's removal.
    bool requestRemovalOfSelection();
    // A free edge where the dock would be visible, on its display or else the main one.
    std::optional<MapSlot> freeEdgeDestination(const Uuid &dockID) const;
    // The first free edge of the display, the preferred one tried first.
    static std::optional<DockEdge> freeEdge(std::string_view displayUUID, DockEdge preferred,
                                            const DockSettings &settings);

    // ---- Content source and lists (SettingsModelContent.cpp) ----

    // The address of the list the dock shows now; none when it cannot be resolved.
    std::optional<ContentContext> shownContent(const Uuid &dockID) const;
    // The rows of the dock's list; empty when there are none.
    std::vector<DockEntry> entries(const Uuid &dockID) const;
    // The macOS Dock's items can be read: its preferences, or a connected file.
    bool canReadSystemDock() const;
    // Switches the dock's source as one step; the macOS Dock without access asks for the file
    // first.
    void chooseContent(DockContentSource source, const Uuid &dockID);
    // Lets the user choose the macOS Dock's file; once connected, the dock (when given) mirrors
    // it.
    void connectSystemDock(const std::optional<Uuid> &showingIn);
    // A mirroring dock gets its own list, a copy of what it showed, as one step.
    void makeOwnList(const Uuid &dockID);
    // The question for a mirroring dock, offering to make its own list.
    void explainSystemDockMirror(const Uuid &dockID);
    // Ask before the dock's own list replaces the shared one, or the shared one replaces it; the
    // answer acts only while the lists and the address are as they were.
    void requestAdoptAsShared(const Uuid &dockID);
    void requestResetToShared(const Uuid &dockID);
    // The dock's list (none: the shared list) replaced with the macOS Dock's items, after the
    // manager asked.
    void importFromSystemDock(const std::optional<Uuid> &onlyDock);
    // Shows the macOS Dock again at once and stops hiding it.
    void restoreSystemDock();

    // ---- Item, tab and icon edits (SettingsModelItems.cpp) ----

    struct ShownTabs {
        std::vector<DockTab> tabs;
        Uuid shownTabID;
        Uuid primaryTabID;
        // The dock does not use its own items.
        bool shared = false;
        bool operator==(const ShownTabs &) const = default;
    };
    using LayoutEdit = std::function<void(DockLayout &)>;
    // The tabs of the set the dock shows; none for a dock that mirrors the macOS Dock.
    std::optional<ShownTabs> shownTabs(const Uuid &dockID) const;
    // The tab count of the own list a dock keeps while it shows another one.
    std::optional<std::int64_t> restingOwnTabCount(const Uuid &dockID) const;
    // The edit of the addressed list as one step (merged under the key); false when a mirror was
    // explained, a rejection reported or the write failed.
    bool updateLayout(const std::optional<ContentContext> &context, const Uuid &dockID,
                      const std::optional<MergeKey> &key, const LayoutEdit &edit);
    // The same for the list the dock shows now.
    bool updateShownTab(const Uuid &dockID, const std::optional<MergeKey> &key,
                        const LayoutEdit &edit);
    // Removes the tile, with a toast naming it by `title`.
    void removeItem(const Uuid &itemID, const std::string &title, const Uuid &dockID);
    // Moves the tile in the list the preview showed at `context`; true when a step was recorded.
    bool reorderPreviewItem(const Uuid &itemID, std::int64_t to,
                            const std::optional<ContentContext> &context, const Uuid &dockID);
    // Runs the tab command on the dock, bound to `bound` or else to what the dock shows now.
    void runTabCommand(const TabCommand &command, const Uuid &dockID,
                       const std::optional<RenderContext> &bound);
    // Runs a bound tab command; the owner sets it (its question goes to the window or the
    // manager). Unset: asked through the manager.
    std::function<void(const TabCommand &, const RenderContext &)> tabCommandRunner;
    // The modal add panel; everything added is one step.
    void presentAddPanel(const Uuid &dockID);
    // Asks for a picture for the application tile; `finished` hears whether it was applied.
    void chooseAppIcon(const Uuid &itemID, const std::string &title, const Uuid &dockID,
                       std::function<void(bool)> finished = {});
    // Sets the tile's own picture (none: its standard icon) in the list at `context`, as one
    // step; whether it was applied.
    bool setAppIcon(const std::optional<PreparedAppIconAsset> &asset, const Uuid &itemID,
                    const std::string &title, const std::optional<ContentContext> &context,
                    const Uuid &dockID);

    // ---- Action Pads (SettingsModelActionPads.cpp) ----

    // The action kinds, in their order, that the environment does not make unavailable.
    std::vector<DockActionKind> availableStreamDeckActions() const;
    // Appends the tile to the pad's list at `context`; false for a dock that is no Action Pad,
    // an unavailable action, or a refusal. A tile whose target the pad holds adds nothing.
    bool appendStreamDeckItem(const DockItem &item, const Uuid &dockID,
                              const std::optional<ContentContext> &context);
    // While it holds a request, the settings window shows the editor for it.
    const std::optional<ActionPadEditorRequest> &actionPadEditor() const {
        return actionPadEditor_;
    }
    // Asks for the editor of an existing pad; no change made in it merges into an earlier step.
    void openActionPadEditor(const Uuid &dockID);
    // Closes the editor; cancelled, takes back what changed since its request: by undoing the
    // steps that lead back, else by removing a new pad, else by putting back the list the pad
    // showed then (by its tab, while that tab exists) and its edge and rows.
    void finishActionPadEditor(bool cancelled);
    // Left edge (vertical) or bottom edge (horizontal), in one line; nothing when it lies so in
    // one line already.
    void setActionPadVertical(bool vertical, const Uuid &dockID);

    // ---- Badges, factory values and options (SettingsModelOptions.cpp) ----

    struct BadgeApp {
        std::string bundleID;
        std::string name;
        bool operator==(const BadgeApp &) const = default;
    };
    // The apps' badges hidden as one step, as far as they can be identified and the list has
    // room; what was refused is said by name.
    void hideBadges(const std::vector<BadgeApp> &apps);
    void showBadges(const BadgeApp &app);
    static constexpr std::size_t badgeLimit = 300;
    // The page's global fields as a new document holds them; other pages change nothing.
    static void applyFactoryValues(SettingsPage page, DockSettings &settings);
    bool isAtFactoryValues(SettingsPage page) const;
    // Asks before the page's factory values are restored as one step.
    void requestFactoryValues(SettingsPage page);
    void setLoginItemEnabled(bool enabled);
    // Limited to 1 to 2 in quarter steps and remembered.
    void setTextScale(double scale);
    void setWindowPlacementDisplay(const std::string &displayUUID);
    // Whether the shortcut is now set as asked; a step only when the settings changed.
    bool setWindowSwitcherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut);
    bool setLauncherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut);
    bool isGranted(Permission permission) const;

    // ---- Window click and scroll (SettingsModelWindowClick.cpp) ----

    // What the choice needs here: "Do nothing special" and "Do nothing" always work, hiding asks
    // what the application itself can do, the window choices what the window list can do with
    // the helper's operations counted.
    static Availability clickChoiceAvailability(const RuntimeEnvironment &environment,
                                                ActiveAppClickAction action);
    static Availability scrollChoiceAvailability(const RuntimeEnvironment &environment,
                                                 IconScrollAction action);
    // The stored choice, or the neutral one while this environment withholds it; the stored
    // value is never rewritten for that.
    ActiveAppClickAction effectiveClickOnActiveApp() const;
    IconScrollAction effectiveScrollOnIcon() const;

    // ---- Window previews (SettingsModelWindowPreviews.cpp) ----

    // Off, or on, as one step; turning them on while pictures wait only for the screen-recording
    // permission asks first, and "Continue" turns them on, asks for the permission and reads the
    // environment again.
    void setWindowPreviews(bool on);
    // What that question explains, the steps naming the application that holds the permission.
    static std::string windowPreviewsExplanation();

    // ---- Presets (SettingsModelPresets.cpp) ----

    // The slot's preset name when it has one, else "Preset %d".
    std::string presetTitle(std::int64_t slot) const;
    // Saves the arrangement on screen into the slot, asking first over a stored preset.
    void requestSavePreset(std::int64_t slot);
    void loadPreset(std::int64_t slot);
    void renamePreset(std::int64_t slot, std::string_view name);
    // Always asks first.
    void requestClearPreset(std::int64_t slot);
    struct PresetOnScreen {
        std::int64_t slot = 0;
        // The arrangement differs from the preset's now.
        bool changed = false;
        bool operator==(const PresetOnScreen &) const = default;
    };
    // The remembered slot while the document holds a preset there.
    std::optional<PresetOnScreen> presetOnScreen() const;
    // The displays connected now: the backend's answer when it switches presets, else the
    // display snapshots, where an identifier beginning "display-" (a display without a UUID of
    // its own) counts as unidentified.
    DisplaySet::Fingerprint connectedDisplaySet() const;
    // The displays' names in natural order (equal names keep theirs), joined by " + ".
    std::string displaySetTitle(const std::vector<std::string> &set) const;

    // ---- Automatic preset loading (SettingsModelSwitching.cpp) ----

    // The mode as one step of its own.
    void setPresetSwitching(PresetSwitching mode);
    // Binds the displays connected now to the slot's preset as one step (taking the set from any
    // other preset); announced when it is bound afterwards and nothing was refused.
    void claimConnectedDisplays(std::int64_t slot);
    // Unbinds the set from the slot's preset as one step; announced unless the change was refused
    // or could not be made at all.
    void releaseDisplaySet(const std::vector<std::string> &set, std::int64_t slot);
    // The backend keeps something to take back.
    bool canUndoPresetLoad() const;
    // Puts back the arrangement from before the last preset load as one step, with the toast
    // "Preset load undone"; nothing when there is nothing to take back.
    void undoPresetLoad();

    // ---- Published state ----

    const DockSettings &settings() const { return *settings_; }
    const Document &sharedSettings() const { return settings_; }
    const std::vector<DisplaySnapshot> &displays() const { return displays_; }
    const std::vector<SettingsNotice> &notices() const { return notices_; }
    const std::map<Uuid, std::vector<DockEntry>> &entries() const { return entries_; }
    const std::map<Uuid, MapDockSnapshot> &mapSnapshots() const { return mapSnapshots_; }
    const std::map<Uuid, std::string> &hiddenReasons() const { return hiddenReasons_; }
    const RuntimeEnvironment &environment() const { return environment_; }
    const std::optional<Coexistence::Plan> &coexistence() const { return coexistence_; }
    SystemDockMirror::Access systemDockAccess() const { return systemDockAccess_; }
    bool loginItemEnabled() const { return loginItemEnabled_; }
    const std::optional<std::string> &loginItemError() const { return loginItemError_; }
    void setLoginItemError(std::optional<std::string> error) {
        publish(loginItemError_, std::move(error));
    }
    bool reviewRequested() const { return reviewRequested_; }
    void setReviewRequested(bool requested) { publish(reviewRequested_, requested); }
    SettingsPage page() const { return page_; }
    bool appearanceDefaultsExpanded() const { return appearanceDefaultsExpanded_; }
    double textScale() const { return textScale_; }
    const SettingsCapabilities &capabilities() const { return capabilities_; }
    platform::UserDefaults *defaults() const { return defaults_; }
    // Whether the page is offered under the capabilities: never appearance on its own, automation
    // only where it is offered.
    bool isAvailable(SettingsPage page) const;

    // Sent before any published value of this state changes, and before the toast, the
    // confirmation, canUndo or canRedo change.
    platform::Subject objectWillChange;

  private:
    template <class T> bool publish(T &field, T value) {
        if (field == value) {
            return false;
        }
        objectWillChange.send();
        field = std::move(value);
        return true;
    }
    void setSelectedDockID(const std::optional<Uuid> &dockID);
    void publishSettings(Document document);
    void notePresetOnScreen();
    void rebuildDerivedState();
    void repairSelection(const std::vector<Uuid> &previous);
    void storeDefault(const char *key, const std::optional<std::int64_t> &value);
    void pageChanged(SettingsPage previous);
    bool restoreFactoryValues(SettingsPage page);
    void savePreset(std::int64_t slot);
    void raiseUndoToast(std::string text);
    void removeDock(const DockConfig &dock);
    void requestListReplacement(const Uuid &dockID, bool adopting);
    bool stillAsAsked(const Uuid &dockID, const std::optional<ContentContext> &context,
                      const std::optional<DockTabSet> &own, const DockTabSet &shared);
    // A mirrored list is never edited here: true once the explanation is shown.
    bool explainsMirroredList(const Uuid &dockID);
    // That, or no content to edit (reported as a missing tab set): true when the edit must stop.
    bool refusesListEdit(const std::optional<ContentContext> &context, const Uuid &dockID);
    void setActionPadEditor(std::optional<ActionPadEditorRequest> request);

    struct LastJump {
        std::string id;
        double time = 0;
    };

    SettingsBackend &backend_;
    SettingsEditHistory &history_;
    SettingsMessages &messages_;
    StoredPresetSlot &presetSlot_;
    platform::UserDefaults *defaults_ = nullptr;

    Document settings_;
    std::vector<DisplaySnapshot> displays_;
    std::vector<SettingsNotice> notices_;
    std::map<Uuid, std::vector<DockEntry>> entries_;
    std::map<Uuid, MapDockSnapshot> mapSnapshots_;
    std::map<Uuid, std::string> hiddenReasons_;
    RuntimeEnvironment environment_{RuntimeFacts{}};
    bool reviewRequested_ = false;
    std::optional<Coexistence::Plan> coexistence_;
    bool loginItemEnabled_ = false;
    std::optional<std::string> loginItemError_;
    SystemDockMirror::Access systemDockAccess_ = SystemDockMirror::Access::notConnected;
    SettingsPage page_ = SettingsPage::docks;
    bool appearanceDefaultsExpanded_ = false;
    bool arrangementCollapsed_ = true;
    bool tourShowsArrangement_ = false;
    std::optional<Uuid> selectedDockID_;
    std::optional<Uuid> lastSelectedDockID_;
    SettingsCapabilities capabilities_;
    double textScale_ = 1.0;
    std::optional<SettingsJumpRequest> jumpRequest_;
    platform::WorkItem jumpExpiry_;
    std::optional<LastJump> lastJump_;
    int searchFocusRequest_ = 0;
    std::optional<ActionPadEditorRequest> actionPadEditor_;
    // The expiry holds this weakly: it does nothing once the state is gone.
    std::shared_ptr<SettingsModelState *> self_ = std::make_shared<SettingsModelState *>(this);
};

} // namespace moorlane
