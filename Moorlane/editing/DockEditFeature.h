// Edit mode of the docks: one dock at a time is rearranged by the keyboard, by a screen reader's
// custom actions and by a floating edit bar beside it. One item tile is selected and ringed; the
// arrows move the selection, Option with an arrow moves the tile, Delete removes it, Space adds a
// spacer after it, Command-Z and Shift-Command-Z undo and redo, Return or Escape finish.
//
//     auto feature = std::make_shared<DockEditFeature>(&dockEditHost);   // the manager's host
//     feature->start(manager);
//     feature->begin(dockID, tile.identity(), nullptr);   // from the "Edit Dock" menu entry
//     feature->perform(DockEditAction::move(1));           // one step of the shared history
//     feature->undo();                                     // through the settings model
//     feature->finish(/*returnFocus=*/true);
//
// Every change goes through the dock manager's guarded content edits, so refusals, stale content
// and full lists are the manager's to report. A change that altered the settings becomes one step
// (the whole settings before and after); undo and redo ask the settings model to take back or
// redo exactly its own history entries between them, so edit mode and the settings window share
// one history and neither overwrites a later change made elsewhere. The feature reaches the
// manager only through DockEditHost, which the manager's module provides. Every observer,
// monitor, menu handler and accessibility action holds the feature weakly. Main thread only.
#pragma once

#include "Moorlane/editing/DockEditBarModel.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/kit/TurnAwayWatch.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "core/model/ContentContext.h"
#include "core/model/DockEditing.h"
#include "core/settings/DockSettings.h"
#include "platform/access/AccessibleElement.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockBarView;
class DockPanelController;
class NoticePanel;
namespace platform {
struct Event;
struct MenuItem;
class Menu;
class RunningApplication;
class View;
class Window;
} // namespace platform

// What edit mode asks of the dock manager, which lies above it. Each call of a host whose
// manager is gone answers as an absent manager would: nothing to read, every change refused.
class DockEditHost {
  public:
    using Handler = std::function<void()>;

    virtual ~DockEditHost() = default;

    // The manager still exists.
    virtual bool exists() const = 0;
    // Started and not shut down.
    virtual bool runs() const = 0;
    // The current settings; nullptr without the manager.
    virtual const DockSettings *settings() const = 0;
    virtual std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const = 0;
    // True when the dock must not be edited.
    virtual bool refusesEditing(const Uuid &dockID) = 0;
    // Tells the user why a dock that shows the macOS Dock is not edited here, and offers it a
    // list of its own.
    virtual void explainMirror(const Uuid & /*dockID*/) {}
    // Whether the dock shows windows instead of items now.
    virtual bool showsWindows(const Uuid &dockID) const = 0;

    // ---- The guarded content edits ----
    // The content the dock shows; throws the manager's address errors.
    virtual ContentContext contentContext(const Uuid &dockID) const = 0;
    virtual void reportTabRejection(std::exception_ptr error, const Uuid &dockID) = 0;
    virtual bool change(const ContentContext &context, const Uuid &dockID,
                        const DockSettings::LayoutEdit &edit) = 0;
    virtual bool remove(const Uuid &itemID, const ContentContext &context, const Uuid &dockID) = 0;
    virtual bool insert(const std::vector<DockItem> &items, const ContentContext &context,
                        std::int64_t index, const Uuid &dockID) = 0;

    // ---- The settings model's history (the model is made on first use) ----
    virtual void sealLastStep() = 0;
    virtual bool undoSteps(const DockSettings &from, const DockSettings &to) = 0;
    virtual bool redoSteps(const DockSettings &from, const DockSettings &to) = 0;

    // Stores the text as the last announcement and speaks it.
    virtual void announce(const std::string &text) = 0;

    // ---- Key focus, the popover, keyboard navigation ----
    // A holder on the manager's key-focus stack; nothing without the manager.
    virtual std::optional<Uuid> pushKeyFocus(const std::string &reason) = 0;
    virtual void popKeyFocus(const Uuid &token) = 0;
    virtual bool keyFocusHeld() const = 0;
    virtual bool showsPopover() const = 0;
    // The window of the popover shown now; nullptr when none shows.
    virtual const platform::Window *popoverWindow() const = 0;
    // The tile keyboard navigation highlights on that dock; nothing while it is elsewhere or off.
    virtual std::optional<std::string> keyboardHighlight(const Uuid &dockID) const = 0;
    // Ends keyboard navigation without handing the keyboard back.
    virtual void endKeyboardNavigation() = 0;

    // ---- Menus ----
    // An item of the context menus that runs the handler when chosen.
    virtual std::shared_ptr<platform::MenuItem> actionItem(std::string title, Handler handler) = 0;
};

class DockEditFeature final : public DockFeature,
                              public BarObserver,
                              public std::enable_shared_from_this<DockEditFeature> {
  public:
    static constexpr std::string_view featureName = "edit";
    // Undo steps kept; older ones are forgotten.
    static constexpr std::size_t stepLimit = 60;
    // The edit bar: its distance from the dock, its widest width and the room left beside it.
    static constexpr double barDistance = 44;
    static constexpr double barMaxWidth = 620;
    static constexpr double barAreaMargin = 40;
    // The notice panel's margin on both sides together.
    static constexpr double panelMargins = 32;

    using HostFor =
        std::function<std::shared_ptr<DockEditHost>(const std::shared_ptr<DockManager> &manager)>;

    // One change of edit mode: the whole settings before and after it.
    struct Step {
        DockSettings before;
        DockSettings after;
        bool operator==(const Step &) const = default;
    };

    explicit DockEditFeature(HostFor hostFor = {});
    ~DockEditFeature() override;
    DockEditFeature(const DockEditFeature &) = delete;
    DockEditFeature &operator=(const DockEditFeature &) = delete;

    // ---- DockFeature ----
    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> &manager) override;
    void shutdown() override;
    void settingsChanged(const DockSettings &from, const DockSettings &to) override;
    BarObserver *barObserver() override { return this; }

    // ---- Seams ----
    // The application in front; by default the workspace's.
    std::function<std::shared_ptr<platform::RunningApplication>()> frontmostApplication;
    // Hands the keyboard back to the application; by default activates it.
    std::function<void(platform::RunningApplication &)> returnFocus;

    // ---- Beginning and finishing ----
    bool isEditing() const { return dockID_.has_value(); }
    bool isEditing(const Uuid &dockID) const { return dockID_ == dockID; }
    const std::optional<Uuid> &dockID() const { return dockID_; }
    // Whether the dock is now in edit mode. `controller` null: the manager's for the dock.
    bool begin(const Uuid &dockID, const std::optional<std::string> &selecting,
               std::shared_ptr<DockPanelController> controller);
    void finish(bool returnFocus);

    // ---- Selection, keys and actions ----
    const std::optional<std::string> &selection() const { return selection_; }
    std::int64_t selectionIndex() const { return selectionIndex_; }
    const std::optional<std::string> &pendingSelection() const { return pendingSelection_; }
    // Selects the first tile of the edited bar with the identity (cleared when it is not an item
    // tile); nothing when no tile has it or no dock is edited.
    void select(const std::string &identity);
    void perform(DockEditAction action);
    // True when edit mode handled the key; other keys go on to the bar's other handling.
    bool keyDown(const platform::Event &event, const DockBarView &view);
    static DockEditKey key(const platform::Event &event);

    // ---- Changes and the step history ----
    // Each true when a step was recorded.
    bool move(const std::string &identity, std::int64_t step);
    bool remove(const std::string &identity);
    bool insertSpacer(const std::optional<std::string> &after);
    bool undo();
    bool redo();
    const std::vector<Step> &undoSteps() const { return undoSteps_; }
    const std::vector<Step> &redoSteps() const { return redoSteps_; }
    const std::shared_ptr<DockEditBarModel> &barModel() const { return barModel_; }
    // The edit bar's panel while it shows; null otherwise.
    const std::shared_ptr<NoticePanel> &panel() const { return panel_; }
    // Where the bar was last placed (the content's frame, screen space).
    const std::optional<Rect> &barFrame() const { return barFrame_; }

    // ---- Menus, assistive clients and bar events ----
    std::vector<MenuSection> menuSections(const BarInteraction &interaction) override;
    // Makes the menu's actions (and its submenus') record steps while that dock is edited.
    void adopt(platform::Menu &menu, const Uuid &dockID);
    std::vector<platform::CustomAction> accessibilityActions(const std::string &identity);
    std::vector<platform::CustomAction> barAccessibilityActions();
    bool mouseDown(const BarInteraction &interaction) override;
    void dragBegan(const Uuid &dockID) override;
    void dragEnded(const Uuid &dockID) override;
    void barConfigured(const Uuid &dockID, const std::vector<Tile> &tiles) override;
    void barWillClose(const Uuid &dockID) override;

    // The edit bar's rectangle beside a dock (the content's, without the panel's margin):
    // `fitted` gives the bar's size within a width. Nothing when no width is left.
    static std::optional<Rect> barRect(Rect reference, DockEdge edge, Rect area,
                                       const std::function<Size(double width)> &fitted);

  private:
    std::shared_ptr<DockPanelController> held() const { return heldController_.lock(); }
    void select(std::optional<std::int64_t> index);
    std::optional<DockItem> item(const std::string &identity) const;
    void takeFocus(DockPanelController &controller);
    void installObservers();
    void removeObservers();
    void presentBar();
    void place(NoticePanel &panel, DockPanelController &controller, Rect area);
    bool remember(const DockSettings &before, const DockSettings &after);
    void updateBarModel();
    // Looks the English text up and speaks it through the manager.
    void announce(std::string_view text);
    void announceText(const std::string &text);
    // The guarded edit of the edited dock's shown content; false when refused or failed.
    bool guardedEdit(const std::function<bool(const ContentContext &, const Uuid &)> &edit);
    std::vector<bool> editableFlags() const;
    std::weak_ptr<DockEditFeature> weakSelf() { return weak_from_this(); }

    HostFor hostFor_;
    std::shared_ptr<DockEditHost> host_;
    std::optional<Uuid> dockID_;
    std::optional<std::string> selection_;
    std::int64_t selectionIndex_ = 0;
    std::vector<Step> undoSteps_;
    std::vector<Step> redoSteps_;
    std::optional<DockSettings> dragBefore_;
    std::optional<Uuid> focusToken_;
    std::optional<Uuid> visibilityToken_;
    std::weak_ptr<DockPanelController> heldController_;
    std::shared_ptr<platform::RunningApplication> previousApp_;
    TurnAwayWatch turnAway_;
    std::shared_ptr<DockEditBarModel> barModel_;
    std::shared_ptr<NoticePanel> panel_;
    std::optional<Rect> barFrame_;
    std::optional<std::string> pendingSelection_;
    // Set while an adopted menu action runs inside its outermost wrapper.
    bool recordingMenuAction_ = false;
};

} // namespace moorlane
