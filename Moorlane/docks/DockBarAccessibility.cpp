// The bar as assistive clients see it: a list of tile elements (and the tab strip), their spoken
// names and statuses, the notices that keep a screen reader in step, and the focus that follows
// the keyboard selection.
#include "Moorlane/docks/DockBarView.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/WidgetArtwork.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/access/AccessibleElement.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <set>
#include <utility>

namespace moorlane {

namespace {

using platform::AccessibleAction;
using platform::AccessibleElement;
using platform::AccessibleNotification;
using platform::AccessibleRole;

// The tab-choice tile's identity (Tile::identity of a tab selection source).
constexpr std::string_view accessibilityTabChoice = "tab-selection";

// Information tiles whose face changes by itself all the time: a screen reader that spoke each
// change would never be quiet.
bool accessibilityQuietFace(const Tile &tile) {
    // A tile is quiet only when it shows a widget face and its source item names the widget;
    // without either, its changes are announced.
    if (!tile.widgetFace || !tile.source.item || !tile.source.item->widget) {
        return false;
    }
    switch (*tile.source.item->widget) {
    case DockWidget::clock:
    case DockWidget::cpu:
    case DockWidget::memory:
    case DockWidget::gpu:
    case DockWidget::timer:
        return true;
    // Other widgets change seldom enough to be spoken, so a new kind is announced unless it is
    // added above.
    default:
        return false;
    }
}

// Spacers and separators are for arranging: only edit mode, which moves them, shows them.
bool accessibleTile(const Tile &tile, bool editing) {
    // The item test keeps out a spacer or separator that comes from some other source, even in
    // edit mode.
    return tile.slot == TileSlot::icon || (editing && tile.source.kind == Tile::Source::Kind::item);
}

// Gives none for an empty list, so a tile with nothing to say has no value at all instead of an
// empty one. "running" and "3 notifications" become "running, 3 notifications".
std::optional<std::string> accessibilityJoined(const std::vector<std::string> &parts) {
    if (parts.empty()) {
        return std::nullopt;
    }
    std::string joined = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        joined += ", ";
        joined += parts[i];
    }
    return joined;
}

// A rectangle of the view's bounds on screen; the zero rectangle outside a window.
Rect accessibilityOnScreen(const platform::View &view, Rect inBounds) {
    const platform::Window *shown = view.window();
    if (shown == nullptr) {
        return {};
    }
    // A null target means window coordinates. The window then converts just the origin, and the
    // size is carried over unchanged.
    const Rect inWindow = view.convertToView(inBounds, nullptr);
    return {shown->convertToScreen(inWindow.origin), inWindow.size};
}

// The bar takes keys in its window, which is key: where the keyboard focus really is.
bool accessibilityHasFocus(const platform::View &bar) {
    const platform::Window *shown = bar.window();
    return shown != nullptr && shown->isKey() && shown->firstResponder() == &bar;
}

} // namespace

// One accessible tile. It knows its bar weakly and its tile only by identity, so it lives on
// across configurations while the tile stays, and answers nothing once either is gone.
class DockBarView::TileAccessibilityElement final : public AccessibleElement {
  public:
    TileAccessibilityElement(std::weak_ptr<platform::View> bar, std::string identity)
        : bar_(std::move(bar)), identity_(std::move(identity)) {}

    AccessibleRole role() const override {
        return identity_ == accessibilityTabChoice ? AccessibleRole::menuButton
                                                   : AccessibleRole::button;
    }
    std::optional<std::string> label() const override {
        // The bar is held for the length of the call, so it cannot go away halfway through an
        // answer. The bar looks the identity up afresh, which gives none for a tile that has gone.
        const auto bar = lock();
        return bar ? bar->accessibilityName(identity_) : std::nullopt;
    }
    platform::AccessibleValue value() const override {
        const auto bar = lock();
        return bar ? bar->accessibilityStatus(identity_) : std::nullopt;
    }
    std::optional<std::string> help() const override {
        // Checks that the tile is still there, because this text does not come from a lookup in
        // the bar that would fail by itself.
        if (identity_ != accessibilityTabChoice || !present()) {
            return std::nullopt;
        }
        return StringTables::lookup("Click to show all tabs. Scroll to switch.");
    }
    std::string identifier() const override { return identity_; }
    bool enabled() const override { return present(); }
    bool focused() const override {
        const auto bar = lock();
        // Being selected is not enough: the bar must also be the first responder of the key
        // window, or two elements could claim the focus at once.
        return bar && bar->keyboardSelection() == identity_ && accessibilityHasFocus(*bar);
    }
    Rect screenFrame() const override {
        const auto bar = lock();
        return bar ? bar->screenRect(identity_) : Rect{};
    }
    AccessibleElement *parent() const override {
        const auto bar = lock();
        // The returned pointer is borrowed; the bar owns its root element.
        return bar ? bar->accessibilityElement() : nullptr;
    }
    std::vector<platform::CustomAction> customActions() const override {
        const auto bar = lock();
        return bar ? bar->tileCustomActions(identity_) : std::vector<platform::CustomAction>{};
    }

    bool perform(AccessibleAction action) override {
        const auto bar = lock();
        // A client may hold this element after its tile has gone, so each action first confirms
        // that the tile exists.
        if (!bar || bar->tileNamed(identity_) == nullptr) {
            return false;
        }
        switch (action) {
        case AccessibleAction::press:
            // In edit mode a press selects the tile instead of opening it. Both the bar's own flag
            // and the host's answer for this dock must agree; otherwise the press activates the
            // tile as usual.
            if (bar->isEditing && bar->editModeActive()) {
                bar->selectForEditing(identity_);
                return true;
            }
            // Looked up again when it runs: a tile gone by then does nothing.
            return bar->onNextTurn([identity = identity_](DockBarView &view) {
                view.activateTile(identity, {}, ActivationContext::Source::keyboard);
            });
        case AccessibleAction::showMenu:
            // The result says whether the menu was queued, which needs a window, and not whether
            // it opened.
            return bar->onNextTurn(
                [identity = identity_](DockBarView &view) { view.showMenu(identity); });
        case AccessibleAction::increment:
        case AccessibleAction::decrement:
            // Other tiles refuse these actions. Increment moves to the next tab and decrement to
            // the one before, and the result is false when there is no tab in that direction.
            return identity_ == accessibilityTabChoice &&
                   bar->stepTab(action == AccessibleAction::increment ? 1 : -1);
        }
        return false;
    }

  private:
    std::shared_ptr<DockBarView> lock() const {
        // The weak pointer is typed as a plain view because it comes from the bar's
        // weak_from_this. The cast holds as long as only a DockBarView creates these elements, and
        // a bar that has gone gives null.
        return std::static_pointer_cast<DockBarView>(bar_.lock());
    }
    bool present() const {
        const auto bar = lock();
        return bar && bar->tileNamed(identity_) != nullptr;
    }

    std::weak_ptr<platform::View> bar_;
    const std::string identity_;
};

// The bar's own element, owned by the bar and so never outliving it.
class DockBarView::AccessibilityRoot final : public AccessibleElement {
  public:
    explicit AccessibilityRoot(DockBarView &bar) : bar_(bar) {}

    AccessibleRole role() const override { return AccessibleRole::list; }
    std::optional<std::string> label() const override {
        // The bar is spoken by its window's title, so it has no name until it is in a window.
        const platform::Window *shown = bar_.window();
        return shown != nullptr ? std::optional<std::string>(shown->title()) : std::nullopt;
    }
    platform::AccessibleValue value() const override {
        return bar_.isEditing ? std::optional<std::string>(StringTables::lookup("Editing"))
                              : std::nullopt;
    }
    std::string identifier() const override { return bar_.identifier; }
    bool enabled() const override { return true; }
    std::optional<platform::AccessibleOrientation> orientation() const override {
        return bar_.edge() == DockEdge::bottom || bar_.edge() == DockEdge::top
                   ? platform::AccessibleOrientation::horizontal
                   : platform::AccessibleOrientation::vertical;
    }
    Rect screenFrame() const override { return accessibilityOnScreen(bar_, bar_.bounds()); }
    AccessibleElement *parent() const override { return nullptr; }
    // These are borrowed pointers, which hold only while the bar keeps the elements; a later sync
    // may drop some of them. Tiles come first in bar order and the tab strip, when accessible,
    // comes last.
    std::vector<AccessibleElement *> children() const override {
        std::vector<AccessibleElement *> out;
        out.reserve(bar_.accessibilityTiles_.size() + 1);
        for (const auto &element : bar_.accessibilityTiles_) {
            out.push_back(element.get());
        }
        if (bar_.stripIsAccessible()) {
            out.push_back(bar_.stripElement());
        }
        return out;
    }
    AccessibleElement *focusedElement() const override {
        // A remembered selection is not reported while the keyboard is elsewhere. The lookup below
        // may also give null, when the selected tile has no element.
        if (!bar_.keyboardSelection_ || !accessibilityHasFocus(bar_)) {
            return nullptr;
        }
        return bar_.tileElement(*bar_.keyboardSelection_);
    }
    std::vector<platform::CustomAction> customActions() const override {
        if (!bar_.isEditing || !bar_.editModeActive()) {
            return {};
        }
        return bar_.editAccessibilityActions();
    }
    bool perform(AccessibleAction action) override {
        if (action != AccessibleAction::showMenu) {
            return false;
        }
        // A request on the bar itself names no tile, so the menu opens for the bar at its centre:
        // bounds of 400 by 60 from the origin give the point (200, 30).
        return bar_.onNextTurn([](DockBarView &view) {
            const Rect b = view.bounds();
            view.showMenu(Point{b.midX(), b.midY()}, nullptr, /*forBar=*/true,
                          /*selectingTab=*/false);
        });
    }
    AccessibleElement *hitTest(Point screen) override {
        const platform::Window *shown = bar_.window();
        if (shown != nullptr && bar_.stripIsAccessible()) {
            // The strip's frame is compared in the bar's coordinates, so the point goes from
            // screen to window to bar. The strip's element is still given the original screen
            // point.
            const Point local = bar_.convertFromView(shown->convertFromScreen(screen), nullptr);
            if (bar_.tabsView().frame().standardized().contains(local)) {
                return bar_.stripElement()->hitTest(screen);
            }
        }
        // Tile frames are already in screen coordinates. Where frames overlap the earlier tile
        // wins, and a point on no tile falls to the bar itself.
        for (const auto &element : bar_.accessibilityTiles_) {
            if (element->screenFrame().standardized().contains(screen)) {
                return element.get();
            }
        }
        return this;
    }

  private:
    DockBarView &bar_;

  public:
    // The tab strip while it has no element of its own: a group as large as the strip.
    class Strip final : public AccessibleElement {
      public:
        // Reads the strip's view through the root on each call, so its frame follows the current
        // layout without being stored.
        explicit Strip(AccessibilityRoot &root) : root_(root) {}
        AccessibleRole role() const override { return AccessibleRole::group; }
        std::optional<std::string> label() const override { return std::nullopt; }
        bool enabled() const override { return true; }
        Rect screenFrame() const override {
            const platform::View &strip = root_.bar_.tabsView();
            return accessibilityOnScreen(strip, strip.bounds());
        }
        AccessibleElement *parent() const override { return &root_; }

      private:
        AccessibilityRoot &root_;
    };
    // Held by value, so it lives exactly as long as the root it refers to.
    Strip strip{*this};
};

platform::AccessibleElement *DockBarView::accessibilityElement() {
    // Made on first use and then kept, so clients and child elements see the same root for the
    // bar's whole life.
    if (!accessibilityRoot_) {
        accessibilityRoot_ = std::make_shared<AccessibilityRoot>(*this);
    }
    return accessibilityRoot_.get();
}

bool DockBarView::stripIsAccessible() const {
    // The strip leaves the tree once magnification is halfway: at 0.49 it is still listed, at 0.5
    // it is not. `children` and `hitTest` both ask here, so they agree on whether it exists.
    return tabStrip_ && !tabsView_->hidden && !stripConcealed_ && magnifyProgress < 0.5;
}

platform::AccessibleElement *DockBarView::stripElement() {
    if (AccessibleElement *own = tabsView_->accessibilityElement()) {
        return own;
    }
    // Called for its side effect: it creates the root, which may not exist yet and is dereferenced
    // next.
    accessibilityElement();
    return &accessibilityRoot_->strip;
}

platform::AccessibleElement *DockBarView::tileElement(const std::string &identity) const {
    // Searches the elements of the last sync, not the current tiles, so a tile added since then
    // gives null.
    const auto found =
        std::find_if(accessibilityTiles_.begin(), accessibilityTiles_.end(),
                     [&](const auto &element) { return element->identifier() == identity; });
    return found != accessibilityTiles_.end() ? found->get() : nullptr;
}

bool DockBarView::editModeActive() const {
    const auto owner = controller.lock();
    // Asks the host about this dock. A controller that has gone or a host without the callback
    // counts as not editing.
    return owner && owner->host_.editModeActive && owner->host_.editModeActive(owner->dockID());
}

void DockBarView::selectForEditing(const std::string &identity) {
    // Does nothing when the controller has gone or the host takes no selections.
    if (const auto owner = controller.lock(); owner && owner->host_.selectForEditing) {
        owner->host_.selectForEditing(identity);
    }
}

std::vector<platform::CustomAction> DockBarView::editAccessibilityActions() const {
    const auto owner = controller.lock();
    if (!owner || !owner->host_.barAccessibilityActions) {
        return {};
    }
    return owner->host_.barAccessibilityActions();
}

void DockBarView::postAccessibility(platform::AccessibleElement &element,
                                    platform::AccessibleNotification notification) {
    // An injected receiver comes before the window test, so it also gets notices from a bar that
    // is in no window.
    if (accessibilityPost) {
        accessibilityPost(element, notification);
        return;
    }
    if (window() == nullptr) {
        return;
    }
    // The platform may offer no accessibility service; the notice is then dropped.
    if (const auto &accessibility = platform::Platform::current().accessibility) {
        accessibility->post(element, notification);
    }
}

bool DockBarView::onNextTurn(std::function<void(DockBarView &)> work) {
    platform::Window *shown = window();
    if (shown == nullptr) {
        return false;
    }
    // The queued work keeps only a weak reference, so it neither keeps the bar alive nor runs
    // after the bar has gone. True means that the work was queued, so callers can answer a client
    // before a menu opens or a tile is activated.
    const auto weak = std::weak_ptr<platform::View>(weak_from_this());
    shown->afterDelay(0, [weak, work = std::move(work)] {
        if (const auto view = weak.lock()) {
            work(static_cast<DockBarView &>(*view));
        }
    });
    return true;
}

void DockBarView::syncAccessibility(bool force) {
    ++accessibilitySyncs_;
    // Identities are unique within a bar; should two tiles ever share one, the first keeps the
    // element, so nothing answers for two tiles at once.
    std::vector<std::string> identities;
    std::set<std::string> seen;
    for (const Tile &tile : tiles) {
        if (!accessibleTile(tile, isEditing)) {
            continue;
        }
        std::string identity = tile.identity();
        if (seen.insert(identity).second) {
            identities.push_back(std::move(identity));
        }
    }
    // Order counts as well as content: going from tiles A, B to B, A is a change, although no
    // element has to be made for it.
    const bool same =
        std::equal(identities.begin(), identities.end(), accessibilityTiles_.begin(),
                   accessibilityTiles_.end(), [](const std::string &identity, const auto &element) {
                       return element->identifier() == identity;
                   });
    if (force || !same) {
        std::vector<std::shared_ptr<AccessibleElement>> made;
        made.reserve(identities.size());
        for (const std::string &identity : identities) {
            const auto kept = std::find_if(
                accessibilityTiles_.begin(), accessibilityTiles_.end(),
                [&](const auto &element) { return element->identifier() == identity; });
            // An element already known for the identity is reused, so a client that holds it keeps
            // a working object when tiles move or others are added.
            made.push_back(
                kept != accessibilityTiles_.end()
                    ? *kept
                    : std::make_shared<TileAccessibilityElement>(weak_from_this(), identity));
        }
        // The new list is in place before the notice goes out, so a client that reads the children
        // in response sees the new tiles. With `force` the notice is sent even if the list is the
        // same.
        accessibilityTiles_ = std::move(made);
        postAccessibility(*accessibilityElement(), AccessibleNotification::layoutChanged);
    }
    // No assistive client hears a bar outside any window, and the spoken texts come from the
    // platform that shows it: such a bar records statuses once it is shown.
    if (window() == nullptr) {
        // Forgetting the old values means that a bar shown again records its statuses afresh
        // instead of announcing what changed while it was away.
        accessibilityValues_.clear();
        return;
    }
    // A tile's first status is only recorded: a new element has nothing said about it yet.
    std::map<std::string, std::optional<std::string>> values;
    for (const auto &element : accessibilityTiles_) {
        const std::string identity = element->identifier();
        auto status = accessibilityStatus(identity);
        const auto before = accessibilityValues_.find(identity);
        // A tile going from no status to "running" is announced, as is the reverse. Quiet faces
        // skip the notice, but their value is still recorded below.
        if (before != accessibilityValues_.end() && before->second != status) {
            const Tile *shown = tileNamed(identity);
            if (shown == nullptr || !accessibilityQuietFace(*shown)) {
                postAccessibility(*element, AccessibleNotification::valueChanged);
            }
        }
        values.emplace(identity, std::move(status));
    }
    // Replaces the whole map, so tiles that have left are forgotten; one that returns later counts
    // as new.
    accessibilityValues_ = std::move(values);
}

std::optional<std::string> DockBarView::accessibilityName(const std::string &identity) const {
    const Tile *tile = tileNamed(identity);
    if (tile == nullptr) {
        return std::nullopt;
    }
    // Tested before the title, because this tile's title is spoken as its status instead.
    if (tile->source.kind == Tile::Source::Kind::tabSelection) {
        return StringTables::lookup("Tabs");
    }
    if (!tile->title.empty()) {
        return tile->title;
    }
    // Reached only by tiles without a title. An untitled separator is spoken as "Separator", while
    // an untitled icon gets an empty name, not none.
    switch (tile->slot) {
    case TileSlot::smallSpacer:
    case TileSlot::largeSpacer:
    case TileSlot::flexibleSpacer:
        return StringTables::lookup("Spacer");
    case TileSlot::separator:
        return StringTables::lookup("Separator");
    case TileSlot::icon:
        break;
    }
    return tile->title;
}

// Builds the spoken value. The first matching case answers alone: the tab choice, a widget face, a
// window, then a status the tile already carries. Only after these is a text put together from the
// item and its running state.
std::optional<std::string> DockBarView::accessibilityStatus(const std::string &identity) const {
    const Tile *found = tileNamed(identity);
    if (found == nullptr) {
        return std::nullopt;
    }
    const Tile &tile = *found;
    if (tile.source.kind == Tile::Source::Kind::tabSelection) {
        const auto position = tabSwitcherPosition();
        if (!position) {
            return tile.title;
        }
        // The index counts from 0 and speech from 1, so index 1 of 4 is spoken as "Tab 2 of 4."
        // after the title.
        return tile.title + ", " +
               formatText("Tab %1$d of %2$d.", {position->index + 1, position->count});
    }
    if (tile.widgetFace) {
        return WidgetArtwork::spokenValue(*tile.widgetFace);
    }
    if (tile.source.kind == Tile::Source::Kind::window) {
        if (!tile.source.window) {
            return std::nullopt;
        }
        const WindowViewEntry &window = *tile.source.window;
        // A window that has an app name and is minimized gives "name, minimized". With no name and
        // neither state the result is none.
        std::vector<std::string> parts;
        if (!window.appName.empty()) {
            parts.push_back(window.appName);
        }
        if (window.isMinimized) {
            parts.push_back(StringTables::lookup("minimized"));
        }
        if (window.isFocused) {
            parts.push_back(StringTables::lookup("active window"));
        }
        return accessibilityJoined(parts);
    }
    // A ready status replaces everything below, including the member counts of a group.
    if (tile.status) {
        return tile.status;
    }
    std::vector<std::string> parts;
    const DockItem *item = tile.source.item ? &*tile.source.item : nullptr;
    const bool running = tile.runningApp != nullptr || !tile.runningMembers.empty();
    // A group answers here and never reaches the missing, badge or trash parts. Without a tint,
    // three members of which two run give "group, 3 items, 2 running".
    if (item != nullptr && item->kind == DockItemKind::group) {
        parts.push_back(StringTables::lookup(item->isBundle() ? "bundle" : "group"));
        if (item->tint) {
            parts.push_back(title(*item->tint));
        }
        const std::size_t members = item->groupMembers().size();
        parts.push_back(members == 1 ? StringTables::lookup("1 item")
                                     : formatText("%d items", {members}));
        if (!tile.runningMembers.empty()) {
            parts.push_back(formatText("%d running", {tile.runningMembers.size()}));
        }
        return accessibilityJoined(parts);
    }
    if (item != nullptr && item->kind == DockItemKind::folder) {
        parts.push_back(StringTables::lookup("folder"));
        if (item->tint) {
            parts.push_back(title(*item->tint));
        }
    }
    // Missing wins over running, so the two are not spoken together.
    if (tile.isMissing) {
        parts.push_back(StringTables::lookup("not found"));
    } else if (running) {
        parts.push_back(StringTables::lookup("running"));
    }
    if (tile.badge) {
        parts.push_back(formatText("%@ notifications", {*tile.badge}));
    }
    // A full trash is recognised by the icon it shows, so this key has to match the one the tile
    // is given.
    if (item != nullptr && item->kind == DockItemKind::trash && tile.iconKey == "trash-full") {
        parts.push_back(StringTables::lookup("contains items"));
    }
    return accessibilityJoined(parts);
}

void DockBarView::setKeyboardSelection(std::optional<std::string> identity) {
    // Compared before the old selection is overwritten. Clearing the selection, or setting the
    // same one again, is not a move and posts nothing, though the layout is still applied.
    const bool moved = identity && identity != keyboardSelection_;
    keyboardSelection_ = std::move(identity);
    applyLayout();
    if (!moved || !accessibilityHasFocus(*this)) {
        return;
    }
    // The selection certainly has a value here, since a move needs one. A selected tile without an
    // element gives no notice.
    if (AccessibleElement *element = tileElement(*keyboardSelection_)) {
        postAccessibility(*element, AccessibleNotification::focusedElementChanged);
    }
}

bool DockBarView::acceptsFirstResponder() const {
    // Without a selection or edit mode the bar has no use for keys and refuses the focus.
    return keyboardSelection_.has_value() || isEditing;
}

Rect DockBarView::screenRect(const std::string &identity) const {
    const platform::Window *shown = window();
    if (shown == nullptr) {
        return {};
    }
    const auto found = std::find_if(tiles.begin(), tiles.end(),
                                    [&](const Tile &tile) { return tile.identity() == identity; });
    if (found == tiles.end()) {
        return {};
    }
    const DockArrangement arranged = arrangement();
    // A tile and its rectangle share the same index, so the arrangement must keep the order of
    // `tiles`. The check below covers an arrangement with fewer rectangles than tiles.
    const auto index = static_cast<std::size_t>(found - tiles.begin());
    if (index >= arranged.rects.size()) {
        return {};
    }
    return accessibilityOnScreen(*this, viewRect(arranged.rects[index]));
}

// Finds the selected tab in the controller's current settings and asks the host to switch. Nothing
// is changed here, and false tells the client that no step was requested.
bool DockBarView::stepTab(std::int64_t delta) {
    const auto owner = controller.lock();
    const DockSettings *settings = owner ? owner->currentSettings() : nullptr;
    if (settings == nullptr) {
        return false;
    }
    const auto content = DockPanelController::tabContent(owner->dockID(), *settings);
    if (!content) {
        return false;
    }
    const auto found =
        std::find_if(content->tabs.begin(), content->tabs.end(),
                     [&](const DockTab &tab) { return tab.id == content->selectedTabID; });
    if (found == content->tabs.end()) {
        return false;
    }
    // No wrapping around; compared without forming position + delta, which could overflow.
    const auto position = static_cast<std::int64_t>(found - content->tabs.begin());
    const auto last = static_cast<std::int64_t>(content->tabs.size()) - 1;
    // With four tabs and the last selected, position and last are both 3: a delta of 1 exceeds 0
    // and is refused, while -1 is not below -3 and leads to position 2.
    if (delta >= 0 ? delta > last - position : delta < -position) {
        return false;
    }
    if (!owner->host_.stepToTab) {
        return false;
    }
    // The host is given the tab's id, not its position. The index is within range because of the
    // check above.
    owner->host_.stepToTab(owner->dockID(),
                           content->tabs[static_cast<std::size_t>(position + delta)].id);
    return true;
}

} // namespace moorlane
