// The one stack panel: the floating panel next to a folder, stack or group tile that shows the
// folder's entries or the group's members as a fan, a grid or a list. The stacks feature makes it
// at start and asks it to toggle, open and close; it is a tile popover, shown and dismissed
// through the manager's popover coordinator, so at most one tile popover is on screen.
//
//     auto panel = std::make_shared<StackPanelController>(host, keyFocus, internalDrag);
//     panel->toggle(folderItem, dockID, StackFocus::pointer, nullptr);
//     panel->openItemID();                       // the item on screen, none while it waits
//     panel->close(StackDismissReason::escape);
//
// A folder with an automatic style whose entry count is not known yet waits at most 0.15 s for
// its first listing, so that it appears once in the style that fits. Every deferred action (the
// waiting, a keyboard request's cancellation, a listing's answer) holds the controller weakly and
// checks that its item and folder are still the ones on screen. Main thread only.
#pragma once

#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/kit/DockPopover.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/kit/KeyFocusController.h"
#include "Moorlane/stackpanel/StackPresentation.h"
#include "Moorlane/stacks/FolderLister.h"
#include "core/model/ContentContext.h"
#include "core/model/DockItem.h"
#include "platform/input/Pasteboard.h"
#include "platform/runtime/WorkItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Menu;
}

class FolderWatcher;
class StackContentView;
class StackEntriesView;
class PresentationRequest;
class StacksHost;

// What holds the open panel's attention: the pointer, the keyboard, or a drag over it.
enum class StackFocus { pointer, keyboard, drag };
// Why the panel closed.
enum class StackDismissReason {
    chosen,
    clickedOutside,
    escape,
    toggled,
    dockChanged,
    dragEnded,
    replaced,
};

class StackPanelController final : public DockPopover,
                                   public std::enable_shared_from_this<StackPanelController> {
  public:
    // The placement facts of one showing, in screen points.
    struct Geometry {
        DockEdge edge = DockEdge::bottom;
        // The tile's slot across the whole thickness of the bar (and its tab strip).
        Rect anchor{};
        // The display's visible frame less the other docks there.
        Rect visible{};
        double backingScale = 2;
    };

    // The host stands for the manager, which it holds weakly; the key-focus controller must
    // outlive this one
    // controller when given. `internalDrag` is told +1 when an entry drag starts and -1 when it
    // ends.
    StackPanelController(std::shared_ptr<StacksHost> host, KeyFocusController *keyFocus,
                         std::function<void(int)> internalDrag);
    ~StackPanelController() override;
    StackPanelController(const StackPanelController &) = delete;
    StackPanelController &operator=(const StackPanelController &) = delete;

    // ---- Opening and closing ----
    // Closes the panel when it shows, or waits to show, this item on this dock; opens it else.
    void toggle(const DockItem &item, const Uuid &dockID, StackFocus focus,
                std::shared_ptr<PresentationRequest> presentation);
    // Opens the panel for a folder, stack or group item; nothing when the dock is not shown.
    void open(const DockItem &item, const Uuid &dockID, StackFocus focus,
              std::shared_ptr<PresentationRequest> presentation);
    // Closes the panel, whether it shows or waits.
    void close(StackDismissReason reason);
    // The item whose panel is on screen; none while it only waits.
    std::optional<Uuid> openItemID() const;
    bool isShown() const;
    bool isWaiting() const { return pendingShow_.has_value(); }
    // The dock's bar was configured again: keeps, updates, lists again or closes the panel.
    void barRebuilt(const Uuid &dockID);

    // ---- Entries and header ----
    // Opens, launches or steps into what the cell stands for.
    void activate(const StackCell &cell);
    // The cell's context menu, as the host builds it; none without an item and a dock.
    std::shared_ptr<platform::Menu> menu(const StackCell &cell);
    // The tab content the panel's dock showed when it opened; none without one.
    std::optional<ContentContext> contentContext() const;
    // Runs a menu's tracking as the manager tracks its menus, with the panel's window.
    void trackMenu(const std::function<void()> &track);
    void perform(StackPresentation::Action action);
    // Shows the folder below the current one, or the level above.
    void stepInto(const Path &folder);
    bool goBack();

    // The placement facts of the current item; none when they cannot be determined.
    std::optional<Geometry> geometry() const;
    // The concrete style for a wanted style and entry count: sub-folders never fan, a group
    // fans only when the fan holds all its members, a panel never shows a menu.
    StackStyle resolvedStyle(StackStyle wanted, std::int64_t count) const;
    // The panel's title: the group's or folder's name, or the folder on screen below the top.
    std::string title() const;

    // ---- Popover ----
    DockPopoverPanel &panel() override;
    bool blocksHoverPreviews() const override { return true; }
    void willPresent(const PopoverAnchor &anchor) override;
    void didDismiss(PopoverDismissReason reason) override;
    bool staysOpenAcrossRebuilds() const override { return true; }

    // ---- Drags and menus of entries ----
    void entryDragBegan();
    void entryDragEnded();

    // ---- Dragging entries out, dropping into the panel ----
    // What a drop over the panel would do: the operation (none refuses), into the folder entry
    // under the pointer, or at the gap between entries.
    struct DropAnswer {
        unsigned operation = 0;
        bool intoCell = false;
        bool atGap = false;
        bool operator==(const DropAnswer &) const = default;
    };
    // What the panel's owner does with drops: the stacks feature's folder plan and drop, and
    // its additions to groups. Unset, drops are refused.
    struct DropActions {
        std::function<unsigned(const std::vector<Path> &files, const Path &folder, unsigned mask,
                               const platform::Pasteboard &pasteboard)>
            plan;
        std::function<bool(const std::vector<Path> &files, const Path &folder,
                           const std::string &name, const Uuid &dockID, unsigned mask,
                           const platform::Pasteboard &pasteboard)>
            dropFiles;
        std::function<bool(const DragPayload &payload, const Uuid &groupID, const Uuid &dockID,
                           std::int64_t gap, const std::optional<ContentContext> &context,
                           bool copy)>
            addPayload;
        std::function<bool(const std::vector<Path> &files, const Uuid &groupID, const Uuid &dockID,
                           std::int64_t gap, const std::optional<ContentContext> &context)>
            addFiles;
    };
    DropActions dropActions;
    // The drag's one item for the cell: a member as a reference to its dock item, an entry as
    // its file; none for the Finder entry or an entry without a file, and then no drag starts.
    std::optional<platform::PasteboardItem> pasteboardWriter(const StackCell &cell) const;
    // The cell being dragged out; while one is, the panel counts one drag inside the
    // application.
    void setDraggedCell(std::optional<StackCell> cell);
    const std::optional<StackCell> &draggedCell() const { return draggedCell_; }
    // A member goes only to the application's own docks and windows; entries go anywhere
    // outside unless the process is sandboxed.
    unsigned sourceOperationMask(bool withinApplication) const;
    // A member released nowhere (outside the panel, more than 40 points from every dock, taken
    // by nothing, not cancelled) leaves its group; an entry taken elsewhere closes the panel.
    void dragEnded(Point screen, unsigned operation, bool cancelled);
    // The dock's own payload counts only from this process; any other drag counts by its files.
    DropAnswer validateDrop(const platform::Pasteboard &pasteboard, bool fromThisProcess,
                            const StackCell *cell, std::int64_t gap, unsigned mask);
    bool acceptDrop(const platform::Pasteboard &pasteboard, bool fromThisProcess,
                    const StackCell *cell, std::int64_t gap, unsigned mask);
    // Releases over a member further than this from every dock pull it out of its group.
    static constexpr double dockSlack = 40;
    void menuBegan();
    void menuEnded();

    // ---- What it shows ----
    const std::optional<DockItem> &item() const { return item_; }
    const std::optional<Uuid> &dockID() const { return dockID_; }
    StackFocus focus() const { return focus_; }
    const std::vector<Path> &path() const { return path_; }
    const StackContentState &state() const { return state_; }
    StackStyle style() const { return style_; }
    const std::vector<StackCell> &cells() const { return cells_; }
    std::optional<std::int64_t> truncatedAt() const { return truncatedAt_; }
    std::int64_t entryCount() const { return entryCount_; }
    const std::optional<StackDismissReason> &lastDismissReason() const {
        return lastDismissReason_;
    }
    int presentations() const { return presentations_; }
    // The presentation last applied, and the frame it was given.
    const StackPresentation &presentation() const { return shown_; }
    // The panel's content view (made with the panel) and the view in it that draws the entries.
    StackContentView &content();
    StackEntriesView &entries();

    // Told the item and the monotonic time when a click outside closed the shown panel.
    std::function<void(const Uuid &itemID, double at)> onClosedByClickOutside;
    // Opens a folder in Finder (the feature's openInFinder), launches an application entry with
    // its title, and opens a group member as its own tile would; unset, nothing happens.
    std::function<void(const Path &folder)> openInFinder;
    // Shows a file or folder in Finder (the feature's revealInFinder); unset, nothing happens.
    std::function<void(const Path &file)> revealInFinder;
    std::function<void(const Path &application, const std::string &title, const Uuid &dockID)>
        launchApplication;
    std::function<void(const DockItem &member, const DockItem &group, const Uuid &dockID,
                       const std::optional<ContentContext> &context)>
        activateMember;
    std::function<void(const DockItem &group, const Uuid &dockID,
                       const std::optional<ContentContext> &context)>
        editGroup;

    static constexpr double firstShowingWait = 0.15;
    static constexpr double fadeIn = 0.12;
    static constexpr double watchDebounce = 0.3;
    static constexpr std::size_t listingLimit = 20000;
    // How far the frame grows toward the tile for the arrow.
    static constexpr double arrowDepth = 7;

  private:
    void show();
    void cleanUp();
    void announceState();
    void startListing();
    void receive(const FolderListing &listing);
    void watch();
    void buildFolderCells();
    void refreshMembers();
    void apply();
    void follow(const StackCell &cell, const Path &link);
    bool requestStillCurrent() const;
    bool belowTopLevel() const;

    std::shared_ptr<StacksHost> host_;
    KeyFocusController *keyFocus_;
    std::function<void(int)> internalDrag_;
    std::unique_ptr<DockPopoverPanel> panel_;
    std::shared_ptr<StackContentView> content_;

    std::optional<DockItem> item_;
    std::optional<Uuid> dockID_;
    std::optional<RenderContext> context_;
    StackFocus focus_ = StackFocus::pointer;
    std::vector<Path> path_;
    StackContentState state_{};
    StackStyle style_ = StackStyle::grid;
    std::vector<StackCell> cells_;
    std::optional<std::int64_t> truncatedAt_;
    std::int64_t entryCount_ = 0;
    std::optional<StackDismissReason> lastDismissReason_;
    int presentations_ = 0;
    bool menuIsOpen_ = false;
    bool dragging_ = false;
    std::optional<StackCell> draggedCell_;
    DragPayloadReader payloads_;
    std::optional<Uuid> menuToken_;
    std::optional<FolderLister::Token> listing_;
    std::shared_ptr<FolderWatcher> watcher_;
    // The watch was started for this folder (kept while the level is shown).
    std::optional<Path> watched_;
    std::optional<Uuid> holdToken_;
    std::optional<platform::WorkItem> pendingShow_;
    std::shared_ptr<PresentationRequest> presentation_;
    std::optional<StackDismissReason> closingReason_;
    std::vector<StackEntry> entries_;
    std::set<std::string> broken_;
    double placementNotch_ = 40;
    StackPresentation shown_{};
};

} // namespace moorlane
