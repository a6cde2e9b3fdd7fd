// Edit mode's life: beginning and finishing, selection, keys, the observers that end it, the edit
// bar's presentation and placement, and its reaction to changed settings.
#include "Moorlane/editing/DockEditFeature.h"

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/editing/DockEditBarView.h"
#include "Moorlane/kit/NoticePanel.h"
#include "Moorlane/support/StringTables.h"
#include "core/layout/DockGeometry.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/system/Processes.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cctype>

namespace moorlane {

namespace {

// This English sentence doubles as the key that announce looks up in the string tables, so
// changing its wording also changes the key.
constexpr std::string_view editStartText =
    "Editing the dock. Arrow keys choose, Option and an arrow key move, Delete removes, Space "
    "adds a spacer, Command-Z undoes, Esc finishes.";

std::int32_t editOwnProcessID() {
    const auto &processes = platform::Platform::current().processes;
    // Without a process service the answer is -1, which no running process has as its ID.
    return processes ? processes->currentProcessID() : -1;
}

std::string editLowered(std::string text) {
    // The cast through unsigned char is required: std::tolower has undefined behaviour for
    // negative values, which a plain char can hold for bytes outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// The bar model is created once and outlives each edit mode, so barModel() is never null and
// updateBarModel needs no check. Both function members get working defaults here and can be
// replaced by the owner afterwards.
DockEditFeature::DockEditFeature(HostFor hostFor)
    : hostFor_(std::move(hostFor)), barModel_(std::make_shared<DockEditBarModel>()) {
    frontmostApplication = []() -> std::shared_ptr<platform::RunningApplication> {
        const auto &workspace = platform::Platform::current().workspace;
        return workspace ? workspace->frontmost() : nullptr;
    };
    returnFocus = [](platform::RunningApplication &application) { application.activate(); };
}

DockEditFeature::~DockEditFeature() = default;

void DockEditFeature::start(const std::shared_ptr<DockManager> &manager) {
    // Without a host factory host_ stays null, and begin then refuses every dock.
    if (hostFor_) {
        host_ = hostFor_(manager);
    }
}

void DockEditFeature::shutdown() { finish(/*returnFocus=*/false); }

void DockEditFeature::settingsChanged(const DockSettings & /*from*/, const DockSettings &to) {
    if (!dockID_) {
        return;
    }
    // Ends edit mode when the edited dock was deleted or now mirrors the macOS Dock. Other
    // changes, including the feature's own edits, leave it running.
    if (!to.dock(*dockID_) || to.isMirroringSystemDock(*dockID_)) {
        finish(/*returnFocus=*/false);
    }
}

// ---- Beginning and finishing ----

bool DockEditFeature::begin(const Uuid &dockID, const std::optional<std::string> &selecting,
                            std::shared_ptr<DockPanelController> controller) {
    if (!host_ || !host_->exists()) {
        return false;
    }
    if (!controller) {
        controller = host_->controller(dockID);
    }
    // A controller passed in by the caller must belong to the dock, otherwise the tokens and the
    // selection would be applied to the wrong bar.
    if (!controller || controller->dockID() != dockID) {
        return false;
    }
    // Beginning again on the same dock succeeds without touching anything: the selection, the
    // steps and the focus token stay, and the tile asked for is ignored.
    if (dockID_ == dockID) {
        return true;
    }
    if (host_->refusesEditing(dockID)) {
        // Only the macOS Dock's mirror says why; a dock that shows windows has nothing to edit.
        if (const DockSettings *settings = host_->settings();
            settings && settings->isMirroringSystemDock(dockID)) {
            host_->explainMirror(dockID);
        }
        return false;
    }
    // One dock is edited at a time. The old one is finished completely first, so its focus and
    // visibility tokens are given back before the members are overwritten below. The previous
    // application is not activated, as the keyboard goes straight to the next dock.
    if (dockID_) {
        finish(/*returnFocus=*/false);
    }
    // Read before keyboard navigation ends, because the host reports no highlight once navigation
    // is off.
    const std::optional<std::string> fallback = host_->keyboardHighlight(dockID);
    focusToken_ = host_->pushKeyFocus("edit");
    host_->endKeyboardNavigation();
    // No settings edit from before may absorb the changes made here.
    host_->sealLastStep();
    previousApp_.reset();
    if (frontmostApplication) {
        auto front = frontmostApplication();
        // Moorlane itself is not remembered as the application to return to. With nothing stored,
        // finish simply skips handing the keyboard back.
        if (front && front->pid() != editOwnProcessID()) {
            previousApp_ = std::move(front);
        }
    }
    // The dock and its controller must be stored before the calls further down: select, presentBar
    // and the observers all work through held() or dockID_. The controller is held weakly, so edit
    // mode does not keep a closed dock alive.
    dockID_ = dockID;
    heldController_ = controller;
    visibilityToken_ = controller->hold("edit");
    undoSteps_.clear();
    redoSteps_.clear();
    // A spacer of an earlier edit mode would otherwise win over the tile chosen now.
    pendingSelection_.reset();
    DockBarView &bar = controller->barView();
    bar.setEditing(true);

    // The caller's choice replaces the highlight rather than being tried first: if the requested
    // tile is absent or unpinned, the highlight is not used and nothing is selected.
    const std::optional<std::string> wanted = selecting ? selecting : fallback;
    std::optional<std::int64_t> index;
    if (wanted) {
        for (std::size_t i = 0; i < bar.tiles.size(); ++i) {
            if (bar.tiles[i].identity() == *wanted && bar.tiles[i].isPinned()) {
                index = static_cast<std::int64_t>(i);
                break;
            }
        }
    }
    // Selection comes before focus, because takeFocus ends by reporting the keyboard focus of the
    // selected tile.
    select(index);
    takeFocus(*controller);
    installObservers();
    presentBar();
    announce(editStartText);
    return true;
}

void DockEditFeature::finish(bool returnFocus) {
    if (!dockID_) {
        return;
    }
    // Locked before heldController_ is reset below, since the bar, the visibility hold and the key
    // focus still need the controller.
    const auto controller = held();
    // Cleared first, so anything that calls back during the teardown sees edit mode as over, and a
    // nested finish returns at once.
    dockID_.reset();
    selection_.reset();
    selectionIndex_ = 0;
    undoSteps_.clear();
    redoSteps_.clear();
    dragBefore_.reset();
    heldController_.reset();
    pendingSelection_.reset();
    removeObservers();
    if (panel_) {
        panel_->dismiss();
        panel_.reset();
    }
    barFrame_.reset();
    if (controller) {
        DockBarView &bar = controller->barView();
        bar.setKeyboardSelection(std::nullopt);
        if (bar.isEditing) {
            bar.setEditing(false);
        }
    }
    // The hold can only be returned to a living controller. The token is dropped either way, so it
    // is not given to the controller of a later edit mode.
    if (visibilityToken_ && controller) {
        controller->endHold(*visibilityToken_);
    }
    visibilityToken_.reset();
    if (focusToken_) {
        if (host_) {
            host_->popKeyFocus(*focusToken_);
        }
        focusToken_.reset();
        if (host_ && host_->exists() && controller) {
            // Other holders may still be on the key-focus stack, so the dock keeps accepting the
            // keyboard if one remains, and stops only when the stack is empty.
            controller->setAllowsKeyFocus(host_->keyFocusHeld());
        }
    }
    // The parameter hides the member function object of the same name, hence this->. An
    // application that has quit meanwhile is not activated.
    if (returnFocus && previousApp_ && !previousApp_->isTerminated() && this->returnFocus) {
        this->returnFocus(*previousApp_);
    }
    previousApp_.reset();
    // Both step lists are empty by now, so this turns off undo and redo in the shared model.
    updateBarModel();
    announce("Done editing the dock.");
}

// ---- Selection ----

std::vector<bool> DockEditFeature::editableFlags() const {
    // One flag per tile in bar order, so a flag's position is the tile's index. The list is empty
    // when the controller is gone.
    std::vector<bool> flags;
    if (const auto controller = held()) {
        for (const Tile &tile : controller->barView().tiles) {
            flags.push_back(tile.isPinned());
        }
    }
    return flags;
}

void DockEditFeature::select(std::optional<std::int64_t> index) {
    const auto controller = held();
    if (!controller) {
        return;
    }
    DockBarView &bar = controller->barView();
    // Only a pinned tile within range is accepted; anything else falls through and clears the
    // selection. With four tiles, -1, 4 and an empty index all clear it. The index and the
    // identity are always set together here.
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < bar.tiles.size() &&
        bar.tiles[static_cast<std::size_t>(*index)].isPinned()) {
        selectionIndex_ = *index;
        selection_ = bar.tiles[static_cast<std::size_t>(*index)].identity();
        bar.setKeyboardSelection(selection_);
        return;
    }
    // selectionIndex_ keeps its old value, so it means something only while selection_ is set.
    selection_.reset();
    bar.setKeyboardSelection(std::nullopt);
}

void DockEditFeature::select(const std::string &identity) {
    if (!dockID_) {
        return;
    }
    const auto controller = held();
    if (!controller) {
        return;
    }
    if (const auto index = controller->barView().indexOfTile(identity)) {
        select(std::optional<std::int64_t>(static_cast<std::int64_t>(*index)));
    }
}

std::optional<DockItem> DockEditFeature::item(const std::string &identity) const {
    const auto controller = held();
    if (!controller) {
        return std::nullopt;
    }
    const Tile *tile = controller->barView().tileNamed(identity);
    // Being pinned is not enough: the tile's source must also carry an item, which is returned as
    // a copy that stays valid when the tiles are rebuilt.
    if (tile != nullptr && tile->isPinned() && tile->source.item) {
        return tile->source.item;
    }
    return std::nullopt;
}

// ---- Focus and observers ----

void DockEditFeature::takeFocus(DockPanelController &controller) {
    if (!host_ || !host_->exists()) {
        return;
    }
    // begin has normally pushed the token already. Pushing only when it is missing keeps a single
    // holder, which the one pop in finish can release.
    if (!focusToken_) {
        focusToken_ = host_->pushKeyFocus("edit");
    }
    controller.setAllowsKeyFocus(host_->keyFocusHeld());
    const auto &window = controller.panel();
    // The permission above is set even for a hidden dock, but a window that is not visible is not
    // made key.
    if (!window || !window->isVisible()) {
        return;
    }
    DockBarView &bar = controller.barView();
    window->makeKey();
    window->makeFirstResponder(&bar);
    // Only while the bar has the keyboard, and only for a selected tile.
    bar.postKeyboardFocus();
}

void DockEditFeature::installObservers() {
    const std::weak_ptr<DockEditFeature> weak = weakSelf();
    turnAway_.start(
        [weak](const platform::Event &press) {
            const auto self = weak.lock();
            // With no dock being edited, every press counts as staying, so nothing is finished.
            if (!self || !self->dockID_) {
                return true;
            }
            const auto controller = self->held();
            const platform::Window *clicked = press.window;
            // Staying means pressing in the dock's own window, the edit bar or the open popover. A
            // press without a window is not staying. The windows are looked up at each press,
            // because the popover may open and close during edit mode.
            return clicked != nullptr && ((controller && controller->panel().get() == clicked) ||
                                          (self->panel_ && &self->panel_->window() == clicked) ||
                                          (self->host_ && self->host_->popoverWindow() == clicked));
        },
        [weak] {
            if (const auto self = weak.lock()) {
                // The user has already moved to something else by clicking, so activating the
                // previous application would pull the keyboard away from it.
                self->finish(/*returnFocus=*/false);
            }
        });
}

void DockEditFeature::removeObservers() { turnAway_.stop(); }

// ---- Keys and actions ----

DockEditKey DockEditFeature::key(const platform::Event &event) {
    using platform::Modifier;
    const auto &modifiers = event.modifiers;
    if (modifiers.contains(Modifier::command)) {
        // Command combined with Option or Control is left alone, so Command-Option-Z does not
        // undo.
        if (modifiers.contains(Modifier::option) || modifiers.contains(Modifier::control)) {
            return DockEditKey::other;
        }
        // The letter is compared in lower case because Shift can make it arrive as "Z". Command-Z
        // gives undo, Shift-Command-Z redo, and any other Command key falls through to other, so
        // Command-Delete removes nothing.
        if (editLowered(event.charactersIgnoringModifiers) == "z") {
            return modifiers.contains(Modifier::shift) ? DockEditKey::redo : DockEditKey::undo;
        }
        return DockEditKey::other;
    }
    // Option is deliberately let through here: the returned key does not carry it, and keyDown
    // passes it on separately.
    if (modifiers.contains(Modifier::control)) {
        return DockEditKey::other;
    }
    using platform::KeyCode;
    switch (event.keyCode) {
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
        return DockEditKey::returnKey;
    case KeyCode::space:
        return DockEditKey::space;
    case KeyCode::deleteKey:
    case KeyCode::forwardDelete:
        return DockEditKey::deleteKey;
    case KeyCode::escape:
        return DockEditKey::escape;
    case KeyCode::menu:
        return DockEditKey::menu;
    case KeyCode::home:
        return DockEditKey::home;
    case KeyCode::end:
        return DockEditKey::end;
    case KeyCode::leftArrow:
        return DockEditKey::left;
    case KeyCode::rightArrow:
        return DockEditKey::right;
    case KeyCode::downArrow:
        return DockEditKey::down;
    case KeyCode::upArrow:
        return DockEditKey::up;
    default:
        return DockEditKey::other;
    }
}

bool DockEditFeature::keyDown(const platform::Event &event, const DockBarView &view) {
    const auto controller = held();
    // Compared by address, so keys pressed in another dock's bar are not taken even though edit
    // mode is active.
    if (!dockID_ || !controller || &controller->barView() != &view) {
        return false;
    }
    // An open popover or menu keeps its keys; otherwise Escape meant for it would end edit mode.
    if ((host_ && host_->showsPopover()) || view.isShowingMenu) {
        return false;
    }
    const DockEditAction action = DockEditing::action(
        key(event), event.modifiers.contains(platform::Modifier::option), view.edge());
    perform(action);
    // A recognised action counts as handled even if it changed nothing, such as Delete with no
    // tile selected.
    return action.kind() != DockEditAction::Kind::none;
}

void DockEditFeature::perform(DockEditAction action) {
    const auto controller = held();
    // The edit bar's buttons come through here as well as the keys, and either may fire after edit
    // mode has ended.
    if (!dockID_ || !controller) {
        return;
    }
    const std::vector<bool> editable = editableFlags();
    using Kind = DockEditAction::Kind;
    switch (action.kind()) {
    case Kind::select:
        // The index is passed only while a selection exists, because a cleared selection leaves a
        // stale number behind.
        select(DockEditing::index(selection_ ? std::optional<std::int64_t>(selectionIndex_)
                                             : std::nullopt,
                                  action.count(), editable));
        break;
    case Kind::move:
        if (selection_) {
            move(*selection_, action.count());
        }
        break;
    case Kind::selectFirst:
        select(DockEditing::firstIndex(editable));
        break;
    case Kind::selectLast:
        select(DockEditing::lastIndex(editable));
        break;
    case Kind::remove:
        if (selection_) {
            remove(*selection_);
        }
        break;
    case Kind::insertSpacer:
        insertSpacer(selection_);
        break;
    case Kind::undo:
        undo();
        break;
    case Kind::redo:
        redo();
        break;
    case Kind::showMenu:
        if (selection_) {
            // Copied first, since an action chosen in the menu may change or clear selection_
            // while the call still uses the name.
            const std::string identity = *selection_;
            controller->barView().showMenu(identity);
        }
        break;
    case Kind::finish:
        finish(/*returnFocus=*/true);
        break;
    case Kind::none:
        break;
    }
}

// ---- The edit bar ----

void DockEditFeature::updateBarModel() {
    barModel_->setCanUndo(!undoSteps_.empty());
    barModel_->setCanRedo(!redoSteps_.empty());
}

void DockEditFeature::presentBar() {
    // Done before the early returns, so the model is right even when no bar can be shown. Edit
    // mode then still works by keys and accessibility actions.
    updateBarModel();
    const auto controller = held();
    if (!host_ || !host_->runs() || !controller || !controller->screen()) {
        return;
    }
    platform::Platform &platform = platform::Platform::current();
    // Fonts are dereferenced below and so are required. Symbols are passed as a plain pointer,
    // which may be null.
    if (!platform.fonts || !platform.windows) {
        return;
    }
    const Rect area =
        DockGeometry::barArea(controller->screen()->frame, controller->screen()->visibleFrame);
    const std::weak_ptr<DockEditFeature> weak = weakSelf();
    // Each button stores its action by value and the feature weakly. A strong pointer would form a
    // cycle, as the feature owns the panel that owns the bar.
    const auto command = [weak](DockEditAction action) {
        return [weak, action] {
            if (const auto self = weak.lock()) {
                self->perform(action);
            }
        };
    };
    auto bar = std::make_shared<DockEditBarView>(
        barModel_,
        DockEditBarView::Actions{.addSpacer = command(DockEditAction::Kind::insertSpacer),
                                 .undo = command(DockEditAction::Kind::undo),
                                 .redo = command(DockEditAction::Kind::redo),
                                 .done = command(DockEditAction::Kind::finish)},
        *platform.fonts, platform.symbols.get());
    panel_ = NoticePanel::make(std::shared_ptr<platform::View>(bar));
    panel_->window().setTitle(StringTables::lookup("Edit Dock"));
    place(*panel_, *controller, area);
}

std::optional<Rect> DockEditFeature::barRect(Rect reference, DockEdge edge, Rect area,
                                             const std::function<Size(double width)> &fitted) {
    // A narrow area leaves no room: never a negative width.
    const double widest = std::max(0.0, std::min(area.size.width - barAreaMargin, barMaxWidth));
    const Size fit = fitted(widest);
    // The measured width is limited again, so a bar that asks for more than it was offered still
    // stays within the limit.
    const double width = std::max(0.0, std::min(widest, fit.width));
    const double height = std::max(0.0, fit.height);
    if (width <= 0) {
        return std::nullopt;
    }
    Point origin;
    switch (edge) {
    case DockEdge::bottom:
        // The y axis points up, so the space above a bottom dock starts at maxY. For a dock at x
        // 400, y 0, 600 wide and 80 high and a bar of 500 by 60, x is 700 - 250 = 450 and y is 80
        // + 44 = 124.
        origin = {reference.midX() - width / 2, reference.maxY() + barDistance};
        break;
    case DockEdge::top:
        // The origin is the lower corner, so the bar's own height is subtracted as well: a dock
        // whose minY is 820 and a bar 60 high give 820 - 44 - 60 = 716. The right edge subtracts
        // the width for the same reason.
        origin = {reference.midX() - width / 2, reference.minY() - barDistance - height};
        break;
    case DockEdge::left:
        origin = {reference.maxX() + barDistance, reference.midY() - height / 2};
        break;
    case DockEdge::right:
        origin = {reference.minX() - barDistance - width, reference.midY() - height / 2};
        break;
    }
    return NoticePlacement::clamp(Rect{origin, {width, height}}, area);
}

void DockEditFeature::place(NoticePanel &panel, DockPanelController &controller, Rect area) {
    // The bar is found through the panel's content rather than kept in a member. A panel with any
    // other content is left untouched.
    const auto bar = std::dynamic_pointer_cast<DockEditBarView>(panel.host().contentView());
    if (!bar) {
        return;
    }
    const DockEdge edge = controller.edge();
    // Measured from the expanded frame when a placement exists, so the bar keeps its distance from
    // the dock at full size; baseFrame serves until then.
    const Rect reference = controller.placement()
                               ? controller.placement()->expandedWindowFrame(edge)
                               : controller.baseFrame;
    const auto rect =
        barRect(reference, edge, area, [&](double width) { return bar->fittingSize(width); });
    if (!rect) {
        // The panel is hidden but panel_ stays set, so the next barConfigured can present it again
        // once there is room.
        panel.dismiss();
        barFrame_.reset();
        return;
    }
    // The view's frame is local to its panel and starts at zero, while barFrame_ keeps the same
    // size in screen space.
    bar->setFrame({{0, 0}, rect->size});
    barFrame_ = rect;
    panel.present(*rect);
}

// ---- Announcements ----

void DockEditFeature::announce(std::string_view text) { announceText(StringTables::lookup(text)); }

void DockEditFeature::announceText(const std::string &text) {
    // finish also runs during shutdown, when the manager may be gone; the text is then dropped.
    if (host_ && host_->exists()) {
        host_->announce(text);
    }
}

} // namespace moorlane
