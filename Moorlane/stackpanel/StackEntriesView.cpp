/*
 * Shows the entries of a stack as a fan, grid or list and turns pointer, key, drag and
 * accessibility input into calls on the panel controller, which is held weakly and locked at the
 * time of use. setCells installs the cells with their layout mode; frameOf, index and indices then
 * derive geometry from that mode with matching margins and cell sizes, in coordinates that run
 * down. Drawing, hit testing, drops and picture requests build on those three, so their numbers
 * must change together. Pictures and running loads are kept under entryKey, so they survive a new
 * listing. Main thread work throughout.
 */
#include "Moorlane/stackpanel/StackEntriesView.h"

#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stackpanel/StackPanelController.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Screens.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/UprightCanvas.h"
#include "platform/input/Event.h"
#include "platform/input/Menus.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace moorlane {

namespace {

// Text is measured and drawn with the same constant; a different font in one of the two places
// would make the cuts and widths computed here wrong.
constexpr platform::Font stackNameFont = platform::Font::system(11);
constexpr platform::Font stackListFont = platform::Font::system(13);
constexpr platform::Font stackFanFont = platform::Font::system(13, platform::FontWeight::medium);
constexpr platform::Font stackSecondaryFont = platform::Font::system(11);

// Rounds up, so a part-filled last row counts: 7 entries in 3 columns give 3 rows. The divisor
// must not be zero; the callers pass columns(), which is at least 1.
double ceilDiv(std::int64_t n, std::int64_t d) {
    return std::ceil(static_cast<double>(n) / static_cast<double>(d));
}

// Without fonts the size is zero, so texts then count as fitting and widths fall back to the
// paddings and minimums of the callers.
Size measured(std::string_view text, const platform::Font &font, std::optional<double> wrap) {
    const platform::Fonts *fonts = platform::Platform::current().fonts.get();
    return fonts ? fonts->measure(text, font, wrap) : Size{};
}

// Goes through window coordinates, for which the null view stands. The window step converts just
// the origin and keeps the size. A view without a window gives an empty rectangle.
Rect onScreen(const platform::View &view, Rect rect) {
    const platform::Window *shown = view.window();
    if (!shown) {
        return {};
    }
    const Rect inWindow = view.convertToView(rect, nullptr);
    return {shown->convertToScreen(inWindow.origin), inWindow.size};
}

// The entries as one list for assistive clients; its children are the entries' elements.
class StackEntriesListElement final : public platform::AccessibleElement {
  public:
    // The view owns this element through listElement_, so a plain reference is enough.
    explicit StackEntriesListElement(StackEntriesView &view) : view_(view) {}

    platform::AccessibleRole role() const override { return platform::AccessibleRole::list; }
    std::optional<platform::AccessibleOrientation> orientation() const override {
        return platform::AccessibleOrientation::vertical;
    }
    std::optional<std::string> label() const override {
        const auto controller = view_.controller.lock();
        return controller ? std::optional(controller->title()) : std::nullopt;
    }
    // Counts the cells themselves, so the number can exceed that of children(), which stops at
    // maxAccessibilityChildren.
    platform::AccessibleValue value() const override {
        const std::size_t n = view_.cells().size();
        return n == 1 ? StringTables::lookup("1 item")
                      : formatText("%d items", {static_cast<std::int64_t>(n)});
    }
    bool enabled() const override { return true; }
    Rect screenFrame() const override { return onScreen(view_, view_.bounds()); }
    // The chain that starts at an entry's parent() ends here.
    platform::AccessibleElement *parent() const override { return nullptr; }
    std::vector<platform::AccessibleElement *> children() const override {
        return view_.accessibilityChildren();
    }
    // Falls back to the list itself when nothing is highlighted or the highlighted entry lies
    // beyond the capped elements. The cast is there because the interface hands out a mutable
    // pointer from a const method.
    platform::AccessibleElement *focusedElement() const override {
        if (view_.highlighted) {
            if (auto *element = view_.accessibilityElementAt(*view_.highlighted)) {
                return element;
            }
        }
        return const_cast<StackEntriesListElement *>(this);
    }
    // Takes the point from screen to window to view and then uses the same hit test as the
    // pointer. Margins and entries beyond the cap answer with the list.
    platform::AccessibleElement *hitTest(Point screen) override {
        const platform::Window *shown = view_.window();
        if (!shown) {
            return this;
        }
        const Point local = view_.convertFromView(shown->convertFromScreen(screen), nullptr);
        if (const auto index = view_.index(local)) {
            if (auto *element = view_.accessibilityElementAt(*index)) {
                return element;
            }
        }
        return this;
    }

  private:
    StackEntriesView &view_;
};

} // namespace

// ---- Accessibility of the entries ----

const StackCell *StackCellAccessibilityElement::cell() const {
    // The element knows an index and looks the cell up on each call, so it holds no pointer into
    // cells_ and answers null once the view is gone or the list is shorter.
    const auto view = view_.lock();
    if (!view || index_ < 0 || index_ >= static_cast<std::int64_t>(view->cells().size())) {
        return nullptr;
    }
    return &view->cells()[static_cast<std::size_t>(index_)];
}

std::optional<std::string> StackCellAccessibilityElement::label() const {
    const StackCell *shown = cell();
    return shown ? std::optional(shown->title) : std::nullopt;
}

platform::AccessibleValue StackCellAccessibilityElement::value() const {
    const StackCell *shown = cell();
    return shown ? shown->accessibilityValue() : std::nullopt;
}

platform::AccessibleElement *StackCellAccessibilityElement::parent() const {
    const auto view = view_.lock();
    // This may create the list element, which is made on first use.
    return view ? view->accessibilityElement() : nullptr;
}

Rect StackCellAccessibilityElement::screenFrame() const {
    const auto view = view_.lock();
    if (!view || !cell()) {
        return {};
    }
    return onScreen(*view, view->frameOf(index_));
}

bool StackCellAccessibilityElement::focused() const {
    const auto view = view_.lock();
    // An empty highlight compares unequal to every index, so no check for a value is needed.
    return view && view->highlighted == index_;
}

// True means that the action was accepted and queued, not that it has been carried out.
bool StackCellAccessibilityElement::perform(platform::AccessibleAction action) {
    using platform::AccessibleAction;
    if (action != AccessibleAction::press && action != AccessibleAction::showMenu) {
        return false;
    }
    const auto view = view_.lock();
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (!view || !loop || !cell()) {
        return false;
    }
    // The posted work takes this copy and the view, not the element: setCells destroys the
    // elements and may run before the loop gets to the work.
    const std::int64_t index = index_;
    // Held until the action has run: the client's call returns before the panel acts.
    loop->post([view, index, action] {
        if (action == AccessibleAction::showMenu) {
            view->showMenu(index);
            return;
        }
        // The range is checked again because the cells may have been replaced since the post;
        // showMenu makes the same check itself.
        const auto controller = view->controller.lock();
        if (controller && index >= 0 && index < static_cast<std::int64_t>(view->cells().size())) {
            controller->activate(view->cells()[static_cast<std::size_t>(index)]);
        }
    });
    return true;
}

// Made once and kept, so clients get the same list element for the life of the view.
platform::AccessibleElement *StackEntriesView::accessibilityElement() {
    if (!listElement_) {
        listElement_ = std::make_unique<StackEntriesListElement>(*this);
    }
    return listElement_.get();
}

// Elements are rebuilt when their number differs from the capped cell count; setCells empties
// them, so a new listing of equal length also gets new ones. The view owns the returned pointers,
// which hold until the next rebuild or setCells.
std::vector<platform::AccessibleElement *> StackEntriesView::accessibilityChildren() {
    const std::size_t wanted = std::min(cells_.size(), maxAccessibilityChildren);
    if (accessibilityCells_.size() != wanted) {
        accessibilityCells_.clear();
        // Elements refer back weakly, so they do not keep the view alive. The view must be owned
        // by a shared_ptr, or this pointer is empty and the elements report nothing.
        const std::weak_ptr<StackEntriesView> weakSelf =
            std::static_pointer_cast<StackEntriesView>(weak_from_this().lock());
        accessibilityCells_.reserve(wanted);
        for (std::size_t i = 0; i < wanted; ++i) {
            accessibilityCells_.push_back(std::make_unique<StackCellAccessibilityElement>(
                weakSelf, static_cast<std::int64_t>(i)));
        }
    }
    std::vector<platform::AccessibleElement *> children;
    children.reserve(accessibilityCells_.size());
    for (const auto &element : accessibilityCells_) {
        children.push_back(element.get());
    }
    return children;
}

StackCellAccessibilityElement *StackEntriesView::accessibilityElementAt(std::int64_t index) {
    // The limit is the one accessibilityChildren() builds to, which keeps the access below within
    // the vector.
    if (index < 0 ||
        static_cast<std::size_t>(index) >= std::min(cells_.size(), maxAccessibilityChildren)) {
        return nullptr;
    }
    // Called for its side effect: after setCells the vector is empty until this fills it.
    accessibilityChildren();
    return accessibilityCells_[static_cast<std::size_t>(index)].get();
}

// An empty or out-of-range index clears the highlight without telling assistive clients. Pointer
// callers pass false for scroll, so the entries do not move under the pointer; keys pass true.
void StackEntriesView::highlight(std::optional<std::int64_t> index, bool scroll) {
    if (!index || *index < 0 || *index >= count()) {
        highlighted.reset();
        return;
    }
    // Moving the pointer within one entry ends here and does not repeat the notification.
    if (highlighted == index) {
        return;
    }
    highlighted = index;
    if (scroll && mode_.kind != StackLayoutMode::Kind::fan) {
        // The view sits in a clip view whose superview is the scroll view; in any other nesting
        // the cast gives null and nothing scrolls.
        platform::View *clip = superview();
        if (auto *scrolling =
                clip ? dynamic_cast<platform::ScrollView *>(clip->superview()) : nullptr) {
            scrolling->scrollRectToVisible(frameOf(*index));
        }
    }
    platform::Accessibility *accessibility =
        window() ? platform::Platform::current().accessibility.get() : nullptr;
    if (!accessibility) {
        return;
    }
    if (auto *element = accessibilityElementAt(*index)) {
        accessibility->post(*element, platform::AccessibleNotification::focusedElementChanged);
        return;
    }
    // Entries beyond the elements are spoken instead.
    const StackCell &cell = cells_[static_cast<std::size_t>(*index)];
    // Title and value are joined as one phrase, for example "Notes, folder" for a value of
    // "folder".
    std::string text = cell.title;
    if (const auto value = cell.accessibilityValue()) {
        text += ", ";
        text += *value;
    }
    accessibility->announce(text, platform::AnnouncementPriority::high);
}

// Opens at the pointer when an event is given, otherwise at the middle of the entry, as for a call
// from an assistive client.
void StackEntriesView::showMenu(std::int64_t index, const platform::Event *event) {
    const auto panel = controller.lock();
    if (!panel || index < 0 || index >= count()) {
        return;
    }
    // The menu, the host and the window are checked before menuBegan(), so an early return cannot
    // leave a begun menu without its end.
    const std::shared_ptr<platform::Menu> menu =
        panel->menu(cells_[static_cast<std::size_t>(index)]);
    platform::MenuHost *menus = platform::Platform::current().menus.get();
    const platform::Window *shown = window();
    if (!menu || !menus || !shown) {
        return;
    }
    // The position is worked out before the panel is told, while the index still belongs to the
    // cells checked above.
    const Rect f = frameOf(index);
    const Point at =
        event ? event->screenLocation
              : shown->convertToScreen(convertToView(Point{f.midX(), f.midY()}, nullptr));
    panel->menuBegan();
    panel->trackMenu([&] { menus->popUp(menu, at); });
    panel->menuEnded();
}

// ---- Pointer and keys ----

namespace {

Point inView(const platform::View &view, const platform::Event &event) {
    return view.convertFromView(event.locationInWindow, nullptr);
}

// Without a clock time stands at 0, so no pause is seen between typed keys.
double monotonicNow() {
    const platform::Clock *clock = platform::Platform::current().clock.get();
    return clock ? clock->monotonic() : 0;
}

// Keys the system reports as characters of their own (function and arrow keys), delete, and
// scalars no title holds are never typed ahead.
bool typeAheadTakes(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // decodeScalar moves the position on and ends the loop by returning false. One refused scalar
    // refuses the whole text.
    std::size_t at = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(text, at, scalar)) {
        if (TextHygiene::isUnwanted(scalar) || scalar == 0x7F ||
            platform::FunctionKeyCharacters::contains(scalar)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The previous area is removed first; otherwise repeated calls would pile up areas and report the
// same movement several times.
void StackEntriesView::updateTrackingAreas() {
    if (tracking) {
        removeTrackingArea(*tracking);
    }
    using platform::TrackingArea;
    tracking =
        addTrackingArea({.options = TrackingArea::enteredAndExited | TrackingArea::moved |
                                    TrackingArea::activeAlways | TrackingArea::inVisibleRect});
}

void StackEntriesView::mouseEntered(const platform::Event &event) {
    highlight(index(inView(*this, event)), false);
}

void StackEntriesView::mouseMoved(const platform::Event &event) {
    highlight(index(inView(*this, event)), false);
}

void StackEntriesView::mouseExited(const platform::Event &) {
    // A key panel keeps its highlight for the keys.
    const platform::Window *shown = window();
    if (!shown || !shown->isKey()) {
        highlight(std::nullopt, false);
    }
}

void StackEntriesView::mouseDown(const platform::Event &event) {
    const Point p = inView(*this, event);
    // Control-click opens the menu like the right button and returns before a press is recorded.
    if (event.modifiers.contains(platform::Modifier::control)) {
        if (const auto hit = index(p)) {
            highlight(hit, false);
            showMenu(*hit, &event);
        }
        return;
    }
    // Becoming first responder sends the keys that follow a click to this view.
    if (platform::Window *shown = window()) {
        shown->makeFirstResponder(this);
    }
    // The press is recorded for mouseDragged and mouseUp. A press off the entries leaves pressed
    // empty, and both then ignore it. The modifiers are those held at the press, not at the
    // release.
    pressPoint = p;
    pressModifiers = event.modifiers;
    pressed = index(p);
    dragging = false;
}

void StackEntriesView::mouseUp(const platform::Event &event) {
    // The exchange ends the press on every path, including a release elsewhere.
    const std::optional<std::int64_t> was = std::exchange(pressed, std::nullopt);
    if (!was || dragging) {
        return;
    }
    // Releasing over another entry or a margin does nothing, which lets the user back out of a
    // click.
    if (index(inView(*this, event)) == was) {
        activate(*was, pressModifiers);
    }
}

// One press starts at most one drag, as beginDrag sets dragging. If it returns early the flag
// stays false, and the next movement tries again.
void StackEntriesView::mouseDragged(const platform::Event &event) {
    if (!pressed || dragging) {
        return;
    }
    const Point p = inView(*this, event);
    // The distance is taken from the press point, not from the last event, so slow movement adds
    // up: 3 across and 4 down count as 5.
    if (std::hypot(p.x - pressPoint.x, p.y - pressPoint.y) > dragThreshold) {
        beginDrag(*pressed, event);
    }
}

void StackEntriesView::rightMouseDown(const platform::Event &event) {
    if (const auto hit = index(inView(*this, event))) {
        highlight(hit, false);
        showMenu(*hit, &event);
    }
}

void StackEntriesView::activate(std::int64_t i, platform::ModifierFlags modifiers) {
    const auto panel = controller.lock();
    if (!panel || i < 0 || i >= count()) {
        return;
    }
    // A copy: closing the panel empties the cells.
    const StackCell cell = cells_[static_cast<std::size_t>(i)];
    // With Command the file is revealed instead of opened. An entry without a URL then does
    // nothing, and the panel stays open.
    if (modifiers.contains(platform::Modifier::command)) {
        if (cell.url) {
            panel->close(StackDismissReason::chosen);
            if (panel->revealInFinder) {
                panel->revealInFinder(*cell.url);
            }
        }
        return;
    }
    panel->activate(cell);
}

// ---- Dragging out and dropping onto the view ----

// Hands the session's questions to the view, which owns it and which the session holds.
class StackEntriesView::DragOutSource final : public platform::DragSource {
  public:
    explicit DragOutSource(StackEntriesView &view) : view_(view) {}
    // Once the controller is gone no operation is offered, so a running drag can no longer be
    // taken.
    unsigned sourceMask(bool withinApplication) override {
        const auto panel = view_.controller.lock();
        return panel ? panel->sourceOperationMask(withinApplication)
                     : platform::DragOperation::none;
    }
    void ended(Point screen, unsigned operation) override { view_.dragOutEnded(screen, operation); }

  private:
    StackEntriesView &view_;
};

// Everything that can fail comes before dragging is set; a return after that would leave the view
// believing in a drag that never began.
void StackEntriesView::beginDrag(std::int64_t i, const platform::Event &event) {
    const auto panel = controller.lock();
    platform::Drags *drags = platform::Platform::current().drags.get();
    if (!panel || !drags || i < 0 || i >= count()) {
        return;
    }
    // A copy, as in activate(): the entry stays valid whatever the panel does to the cells during
    // the calls below.
    const StackCell cell = cells_[static_cast<std::size_t>(i)];
    std::optional<platform::PasteboardItem> written = panel->pasteboardWriter(cell);
    if (!written) {
        return;
    }
    dragging = true;
    // The entry's own icon comes first, then a loaded picture; with neither, the drag item carries
    // a null image.
    std::shared_ptr<const platform::Image> image = cell.icon;
    if (!image) {
        const auto found = images_.find(entryKey(cell));
        image = found == images_.end() ? nullptr : found->second;
    }
    // The panel learns the dragged entry before the session starts and can ask about drop places.
    panel->setDraggedCell(cell);
    // One source serves all drags of this view, which keeps it alive while the session refers to
    // it.
    if (!dragOutSource_) {
        dragOutSource_ = std::make_shared<DragOutSource>(*this);
    }
    drags->begin(*this, *dragOutSource_,
                 {platform::DragItem{std::move(*written), iconRect(i), std::move(image)}}, event,
                 /*animatesBackOnFail=*/false);
}

void StackEntriesView::dragOutEnded(Point screen, unsigned operation) {
    // The flags are cleared before the panel hears of the end, and also when there is no panel
    // left.
    dragging = false;
    pressed.reset();
    const platform::Screens *screens = platform::Platform::current().screens.get();
    // Escape ends a drag with nothing taken while the button is still held.
    const bool cancelled = operation == platform::DragOperation::none && screens &&
                           (screens->pressedMouseButtons() & 1U) != 0;
    if (const auto panel = controller.lock()) {
        // Passing cancelled separately lets the panel tell Escape from a release where nothing
        // took the drop; both arrive with no operation.
        panel->dragEnded(screen, operation, cancelled);
    }
}

// Finds both the entry under the point and the gap before the first entry past it, or count() if
// none is. In a list rows are 28 high from y 4, so entry 1 spans 32 to 60 with its middle at 46: y
// 40 gives entry 1 and gap 1, y 50 gives entry 1 and gap 2.
StackEntriesView::DropPlace StackEntriesView::dropPlace(Point p) const {
    DropPlace place{index(p), count()};
    const bool grid = mode_.kind == StackLayoutMode::Kind::grid;
    const auto past = [&](std::int64_t i) {
        const Rect f = frameOf(i);
        // A grid entry is past the point if its row starts below it, or if its row reaches down to
        // it and the entry's middle lies to the right. With icon size 48, entry 0 has its middle
        // at x 52 and entry 1 at 140, so x 120 in the first row gives gap 1.
        return grid ? f.minY() > p.y || (f.maxY() >= p.y && f.midX() > p.x) : f.midY() > p.y;
    };
    // Grid and list rows run down the view: no entry of a row that ends above the pointer lies
    // past it, so the search starts at the first row reaching down to it.
    std::int64_t from = 0;
    if (mode_.kind != StackLayoutMode::Kind::fan) {
        std::int64_t upper = count();
        // Halving keeps two facts: entries before from end above the pointer, and entries from
        // upper on reach down to it. A fan has no such order and is searched from 0.
        while (from < upper) {
            const std::int64_t middle = from + (upper - from) / 2;
            if (frameOf(middle).maxY() >= p.y) {
                upper = middle;
            } else {
                from = middle + 1;
            }
        }
    }
    for (std::int64_t i = from; i < count(); ++i) {
        if (past(i)) {
            place.gap = i;
            break;
        }
    }
    return place;
}

// Drops come as file URLs or as this program's own drag payload; other types do not reach the
// methods below.
std::vector<std::string> StackEntriesView::registeredTypes() const {
    return {std::string(platform::PasteboardItem::fileURLType),
            std::string(DragPayload::pasteboardType)};
}

// The panel decides whether the drop goes into the entry, at the gap, or nowhere. The answer is
// kept in dropIndex and dropGap, which drawing turns into a marked cell or a bar.
unsigned StackEntriesView::entered(const platform::DraggingInfo &info) {
    const auto panel = controller.lock();
    if (!panel) {
        return platform::DragOperation::none;
    }
    const DropPlace place = dropPlace(convertFromView(info.locationInWindow, nullptr));
    const StackCell *cell = place.index ? &cells_[static_cast<std::size_t>(*place.index)] : nullptr;
    const StackPanelController::DropAnswer answer = panel->validateDrop(
        info.pasteboard, info.fromThisProcess, cell, place.gap, info.sourceMask);
    dropIndex = answer.intoCell ? place.index : std::nullopt;
    dropGap = answer.atGap ? std::optional(place.gap) : std::nullopt;
    return answer.operation;
}

// The answer depends on the place, so each movement asks again in full.
unsigned StackEntriesView::updated(const platform::DraggingInfo &info) { return entered(info); }

void StackEntriesView::exited(const platform::DraggingInfo & /*info*/) {
    dropIndex.reset();
    dropGap.reset();
}

bool StackEntriesView::perform(const platform::DraggingInfo &info) {
    const auto panel = controller.lock();
    if (!panel) {
        return false;
    }
    // The place is computed anew from the drop's own location instead of being taken from the
    // marks of the last movement.
    const DropPlace place = dropPlace(convertFromView(info.locationInWindow, nullptr));
    // A copy: a drop may list the panel again.
    const std::optional<StackCell> cell =
        place.index ? std::optional(cells_[static_cast<std::size_t>(*place.index)]) : std::nullopt;
    const bool accepted = panel->acceptDrop(info.pasteboard, info.fromThisProcess,
                                            cell ? &*cell : nullptr, place.gap, info.sourceMask);
    // The marks go whether or not the drop was accepted.
    dropIndex.reset();
    dropGap.reset();
    return accepted;
}

void StackEntriesView::ended(const platform::DraggingInfo & /*info*/) {
    dropIndex.reset();
    dropGap.reset();
    // A drag that began in this view is settled by dragOutEnded(), which reports to the panel
    // itself.
    if (dragging) {
        return;
    }
    const auto panel = controller.lock();
    // A panel whose focus is drag is closed when the drag ends; with another focus it stays.
    if (panel && panel->isShown() && panel->focus() == StackFocus::drag) {
        panel->close(StackDismissReason::dragEnded);
    }
}

// An unhandled key without Command is swallowed here. An unhandled Command combination closes the
// panel.
void StackEntriesView::keyDown(const platform::Event &event) {
    if (handleKey(event) || !event.modifiers.contains(platform::Modifier::command)) {
        return;
    }
    if (const auto panel = controller.lock()) {
        panel->close(StackDismissReason::escape);
    }
}

// Gives the index step for Up or Down in a fan, and nothing for other keys or modes. At the bottom
// edge Up gives 1 and Down gives -1; at the top edge the signs swap.
std::optional<std::int64_t> StackEntriesView::fanStep(std::uint16_t keyCode) const {
    using platform::KeyCode;
    if (mode_.kind != StackLayoutMode::Kind::fan ||
        (keyCode != KeyCode::upArrow && keyCode != KeyCode::downArrow)) {
        return std::nullopt;
    }
    bool upward = true; // whether Up goes toward higher indices
    switch (edge) {
    case DockEdge::bottom:
        upward = true;
        break;
    case DockEdge::top:
        upward = false;
        break;
    case DockEdge::left:
    case DockEdge::right:
        // The mode's rows have y running up, unlike frameOf(). A second row lower than the first
        // means that indices grow downward, so Up must lower the index. With fewer than two rows
        // Up raises it.
        upward = !(mode_.rows.size() >= 2 && mode_.rows[1].midY() < mode_.rows[0].midY());
        break;
    }
    const bool up = keyCode == KeyCode::upArrow;
    return up == upward ? 1 : -1;
}

// Returns whether the key was used. The first switch deals with keys that mean the same in each
// mode and with Command; plain arrows break out of it to the second part, which depends on the
// mode.
bool StackEntriesView::handleKey(const platform::Event &event) {
    using platform::KeyCode;
    const bool command = event.modifiers.contains(platform::Modifier::command);
    const std::int64_t n = count();
    const auto moveTo = [this](std::int64_t target) { highlight(target, true); };
    const auto goBack = [this] {
        if (const auto panel = controller.lock()) {
            panel->goBack();
        }
    };
    const auto openHighlighted = [&](platform::ModifierFlags modifiers) {
        if (highlighted) {
            activate(*highlighted, modifiers);
        }
    };
    switch (event.keyCode) {
    // Command is the one modifier passed on, and it makes activate() reveal the entry instead of
    // opening it.
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
        openHighlighted(command ? platform::ModifierFlags(platform::Modifier::command)
                                : platform::ModifierFlags());
        return true;
    case KeyCode::tab:
        // The panel holds no other key view to go to.
        return true;
    case KeyCode::deleteKey:
        goBack();
        return true;
    case KeyCode::escape:
        if (const auto panel = controller.lock()) {
            panel->close(StackDismissReason::escape);
        }
        return true;
    case KeyCode::home:
        if (n > 0) {
            moveTo(0);
        }
        return true;
    case KeyCode::end:
        if (n > 0) {
            moveTo(n - 1);
        }
        return true;
    case KeyCode::pageUp:
    case KeyCode::pageDown: {
        if (n == 0) {
            return true;
        }
        // The floor of 1 avoids dividing by zero when a fan has no row for entry 0 and its frame
        // is empty.
        const double rowHeight = std::max(1.0, frameOf(0).height());
        const double rows = std::floor(visibleRect().height() / rowHeight);
        // Moves by whole visible rows, at least one: 300 points of list show 10 full rows of 28,
        // so the step is 10. In a grid of 5 columns, 2 full rows make a step of 10 entries.
        std::int64_t step = std::max<std::int64_t>(1, static_cast<std::int64_t>(rows));
        if (mode_.kind == StackLayoutMode::Kind::grid) {
            step *= columns();
        }
        if (event.keyCode == KeyCode::pageUp) {
            step = -step;
        }
        // Stops at the first and last entry. With nothing highlighted it counts from entry 0, so a
        // step of 10 down lands on entry 10.
        moveTo(std::min(n - 1, std::max<std::int64_t>(0, highlighted.value_or(0) + step)));
        return true;
    }
    case KeyCode::downArrow:
        if (command) {
            if (!highlighted) {
                // False reports the key as unused, and keyDown() then closes the panel.
                return false;
            }
            // Command belongs to the shortcut here. Passing it on would make activate() reveal the
            // entry.
            openHighlighted({});
            return true;
        }
        break;
    case KeyCode::upArrow:
        if (command) {
            goBack();
            return true;
        }
        break;
    case KeyCode::leftArrow:
    case KeyCode::rightArrow:
        if (command) {
            return false;
        }
        break;
    default:
        if (command) {
            // Lowercased so that the shortcut also works with Shift or Caps Lock.
            const std::string key = unicode::lowercased(event.charactersIgnoringModifiers);
            if (key == "o") {
                openHighlighted({});
                return true;
            }
            if (key == "[") {
                goBack();
                return true;
            }
            return false;
        }
        return typeToSelect(event.charactersIgnoringModifiers);
    }
    // The arrows, without Command.
    if (!highlighted) {
        // The first arrow, whichever it is, picks entry 0 instead of stepping from it.
        if (n > 0) {
            moveTo(0);
        }
        return true;
    }
    const std::int64_t h = *highlighted;
    switch (mode_.kind) {
    case StackLayoutMode::Kind::fan:
        // Left and Right give no step in a fan, but still count as used.
        if (const auto step = fanStep(event.keyCode)) {
            moveTo(std::min(n - 1, std::max<std::int64_t>(0, h + *step)));
        }
        break;
    case StackLayoutMode::Kind::grid: {
        // Left and Right run on across row ends: with 5 columns, Right on entry 4 goes to entry 5
        // in the next row. Up and Down keep the column and stay put where it has no entry: with 12
        // entries, Down on 8 would need 13.
        const std::int64_t c = columns();
        if (event.keyCode == KeyCode::leftArrow) {
            moveTo(std::max<std::int64_t>(0, h - 1));
        } else if (event.keyCode == KeyCode::rightArrow) {
            moveTo(std::min(n - 1, h + 1));
        } else if (event.keyCode == KeyCode::downArrow && h + c < n) {
            moveTo(h + c);
        } else if (event.keyCode == KeyCode::upArrow && h - c >= 0) {
            moveTo(h - c);
        }
        break;
    }
    case StackLayoutMode::Kind::list:
        if (event.keyCode == KeyCode::downArrow) {
            moveTo(std::min(n - 1, h + 1));
        } else if (event.keyCode == KeyCode::upArrow) {
            moveTo(std::max<std::int64_t>(0, h - 1));
        }
        break;
    }
    return true;
}

// True means the text was taken as search input, even if no title matches; the highlight then
// stays where it was.
bool StackEntriesView::typeToSelect(std::string_view text) {
    const double now = monotonicNow();
    if (!typeAheadTakes(text)) {
        return false;
    }
    // A space continues a search, it never starts one.
    if (text == " " && !typed_.isTyping(now)) {
        return false;
    }
    // Both sides are folded the same way, so the comparison does not hang on how the user typed
    // the letters.
    const std::string wanted = unicode::foldForSearch(typed_.feed(text, now));
    // The first title from the top that starts with the text wins. The finder entry is passed
    // over, as its title is not one of the stack's contents.
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i].role.kind != StackCell::Role::Kind::finder &&
            unicode::foldForSearch(cells_[i].title).starts_with(wanted)) {
            highlight(static_cast<std::int64_t>(i), true);
            break;
        }
    }
    return true;
}

// Hands the event up, since this view does not move its own content.
void StackEntriesView::scrollWheel(const platform::Event &event) {
    if (platform::View *above = superview()) {
        above->scrollWheel(event);
    }
}

// The loader is shared and outlives the view, so loads still running are cancelled here.
StackEntriesView::~StackEntriesView() {
    for (const auto &[key, token] : tokens_) {
        ThumbnailLoader::shared().cancel(token);
    }
}

// Names an entry independently of its position, which lets the highlight, pictures and loads
// follow it through a new listing. Cells with equal keys share one picture and one load.
std::string StackEntriesView::entryKey(const StackCell &cell) {
    switch (cell.role.kind) {
    case StackCell::Role::Kind::member:
        return cell.role.memberID.text();
    case StackCell::Role::Kind::finder:
        return "finder";
    case StackCell::Role::Kind::entry:
        return cell.url ? cell.url->native() : cell.title;
    }
    return cell.title;
}

// Never below 1, because the geometry divides by it and takes remainders.
std::int64_t StackEntriesView::columns() const { return std::max<std::int64_t>(mode_.columns, 1); }

// ---- Geometry ----

std::int64_t StackEntriesView::row(double y, double height, std::int64_t limit) {
    // Maps a distance to a row between 0 and limit, where limit means past the last one: 60 at
    // height 28 gives row 2. The comparison is made in doubles first, since converting a huge or
    // non-finite value to an integer is undefined. NaN gives 0 and positive infinity gives limit.
    if (!std::isfinite(y) || !(height > 0)) {
        return y > 0 ? limit : 0;
    }
    const double r = std::floor(y / height);
    if (r <= 0) {
        return 0;
    }
    return r >= static_cast<double>(limit) ? limit : std::min(limit, static_cast<std::int64_t>(r));
}

// Includes the margins that frameOf() leaves: 10 list entries need 288, which is 10 times 28 plus
// 4 above and below. With icon size 48, 7 grid entries in 3 columns need 3 rows of 92 plus 16, or
// 292. A fan fills its bounds.
double StackEntriesView::contentHeight() const {
    switch (mode_.kind) {
    case StackLayoutMode::Kind::grid:
        return (mode_.iconSize + 44) * ceilDiv(count(), columns()) + 16;
    case StackLayoutMode::Kind::list:
        return 28 * static_cast<double>(count()) + 8;
    case StackLayoutMode::Kind::fan:
        return bounds().height();
    }
    return 0;
}

// Grid and list compute a frame without checking the index against the count; a fan returns an
// empty one outside its rows. With icon size 48 and 3 columns, entry 4 is in column 1 of row 1 and
// gets origin 96, 100 and size 88 by 92.
Rect StackEntriesView::frameOf(std::int64_t i) const {
    const double s = mode_.iconSize;
    switch (mode_.kind) {
    case StackLayoutMode::Kind::grid: {
        const std::int64_t c = columns();
        return {
            {static_cast<double>(i % c) * (s + 40) + 8, static_cast<double>(i / c) * (s + 44) + 8},
            {s + 40, s + 44}};
    }
    case StackLayoutMode::Kind::list:
        return {{0, 28 * static_cast<double>(i) + 4}, {bounds().width(), 28}};
    case StackLayoutMode::Kind::fan: {
        if (i < 0 || i >= static_cast<std::int64_t>(mode_.rows.size())) {
            return {};
        }
        const Rect &r = mode_.rows[static_cast<std::size_t>(i)];
        // Flips the stored row, whose y runs up: in a view 300 high, a row from 40 to 70 starts at
        // 230.
        return {{r.minX(), bounds().height() - r.maxY()}, r.size};
    }
    }
    return {};
}

// Pictures keep the mode's size in a grid and are 20 points in a list. A fan has its own
// rectangles, flipped as in frameOf().
Rect StackEntriesView::iconRect(std::int64_t i) const {
    const Rect f = frameOf(i);
    const double s = mode_.iconSize;
    switch (mode_.kind) {
    case StackLayoutMode::Kind::grid:
        return {{f.midX() - s / 2, f.minY() + 6}, {s, s}};
    case StackLayoutMode::Kind::list:
        return {{f.minX() + 12, f.midY() - 10}, {20, 20}};
    case StackLayoutMode::Kind::fan: {
        if (i < 0 || i >= static_cast<std::int64_t>(mode_.icons.size())) {
            return {};
        }
        const Rect &r = mode_.icons[static_cast<std::size_t>(i)];
        return {{r.minX(), bounds().height() - r.maxY()}, r.size};
    }
    }
    return {};
}

// The reverse of frameOf(): with icon size 48 and 3 columns, the point 100, 110 falls in column 1
// and row 1, which is entry 4.
std::optional<std::int64_t> StackEntriesView::index(Point p) const {
    const std::int64_t n = count();
    switch (mode_.kind) {
    case StackLayoutMode::Kind::grid: {
        // Points in the top and left margins are refused here because row() would turn their
        // negative distance into row 0.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 8 || p.y < 8) {
            return std::nullopt;
        }
        const std::int64_t c = columns();
        const double s = mode_.iconSize;
        // row() serves for columns too; a result of c means the point lies right of the last
        // column.
        const std::int64_t column = row(p.x - 8, s + 40, c);
        if (column >= c) {
            return std::nullopt;
        }
        const auto rows = static_cast<std::int64_t>(ceilDiv(n, c));
        // A point below the last row gets row number rows, which makes an index of at least n, and
        // the test below refuses it, as it does the empty places of the last row.
        const std::int64_t i = row(p.y - 8, s + 44, rows) * c + column;
        return i < n ? std::optional(i) : std::nullopt;
    }
    case StackLayoutMode::Kind::list: {
        // The list tests y alone, so a row can be hit across the whole width.
        if (!std::isfinite(p.y) || p.y < 4) {
            return std::nullopt;
        }
        const std::int64_t i = row(p.y - 4, 28, n);
        return i < n ? std::optional(i) : std::nullopt;
    }
    case StackLayoutMode::Kind::fan:
        // Rows are tested in index order, so the lowest index wins where frames overlap.
        for (std::int64_t i = 0; i < n; ++i) {
            if (frameOf(i).contains(p)) {
                return i;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Gives a half-open range of whole rows touching the rectangle; x is not considered. With icon
// size 48 and 3 columns, y from 100 to 200 touches rows 1 and 2, so the range is 3 to 9, cut to
// the count. Beyond the last row both ends become the count and the range is empty.
StackEntriesView::Range StackEntriesView::indices(const Rect &r) const {
    const std::int64_t n = count();
    if (n == 0 || r.isEmpty() || !std::isfinite(r.minX()) || !std::isfinite(r.minY())) {
        return {};
    }
    switch (mode_.kind) {
    case StackLayoutMode::Kind::grid: {
        const std::int64_t c = columns();
        const double h = mode_.iconSize + 44;
        const auto rows = static_cast<std::int64_t>(ceilDiv(n, c));
        const std::int64_t r0 = row(r.minY() - 8, h, rows);
        const std::int64_t r1 = std::max(r0, row(r.maxY() - 8, h, rows));
        return {std::min(n, c * r0), std::min(n, c * (r1 + 1))};
    }
    case StackLayoutMode::Kind::list: {
        const std::int64_t r0 = row(r.minY() - 4, 28, n);
        const std::int64_t r1 = std::max(r0, row(r.maxY() - 4, 28, n));
        return {std::min(n, r0), std::min(n, r1 + 1)};
    }
    case StackLayoutMode::Kind::fan:
        // A fan returns all its entries, as it does not scroll.
        return {0, n};
    }
    return {};
}

// ---- Cells ----

void StackEntriesView::setCells(std::vector<StackCell> cells, StackLayoutMode mode) {
    // The key is taken before the cells are replaced, so the highlight follows the entry and not
    // the position: an entry that moves from 2 to 5 stays highlighted, and one that is gone leaves
    // no highlight.
    std::optional<std::string> highlightedKey;
    if (highlighted && *highlighted >= 0 && *highlighted < count()) {
        highlightedKey = entryKey(cells_[static_cast<std::size_t>(*highlighted)]);
    }
    // The cut titles fit one cell width, which depends on the mode. The comparison has to come
    // before mode_ is overwritten.
    if (!(mode == mode_)) {
        fitted_.clear();
    }
    cells_ = std::move(cells);
    mode_ = std::move(mode);
    highlighted.reset();
    std::set<std::string> keys;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        std::string key = entryKey(cells_[i]);
        // Among cells with equal keys the first takes the highlight.
        if (!highlighted && highlightedKey && key == *highlightedKey) {
            highlighted = static_cast<std::int64_t>(i);
        }
        keys.insert(std::move(key));
    }
    // Loads of entries that left the listing are cancelled. erase returns the next position, so
    // the iterator moves on by itself in the other branch.
    for (auto it = tokens_.begin(); it != tokens_.end();) {
        if (keys.count(it->first) == 0) {
            ThumbnailLoader::shared().cancel(it->second);
            it = tokens_.erase(it);
        } else {
            ++it;
        }
    }
    // Pictures of entries that remain are kept, so a new listing does not make them load again.
    std::erase_if(images_, [&](const auto &entry) { return keys.count(entry.first) == 0; });
    // Ends the life of element pointers handed out earlier; the next request builds new elements.
    accessibilityCells_.clear();
    // Comes after the clean-up because it reads the new cells and mode and skips entries that
    // already have a picture or a load.
    requestVisibleImages();
    // Only a view on screen has anyone to tell.
    if (window()) {
        if (platform::Accessibility *accessibility =
                platform::Platform::current().accessibility.get()) {
            accessibility->post(*accessibilityElement(),
                                platform::AccessibleNotification::layoutChanged);
        }
    }
}

// The size in points to request from the loader; the backing scale is passed separately.
double StackEntriesView::pictureSize() const {
    switch (mode_.kind) {
    case StackLayoutMode::Kind::grid:
        return mode_.iconSize;
    case StackLayoutMode::Kind::fan:
        return 48;
    case StackLayoutMode::Kind::list:
        return 20;
    }
    return 20;
}

// Asks for pictures of entries in view that have a URL and no icon of their own, then cancels
// loads for those that went out of view. Members and the finder entry load nothing.
void StackEntriesView::requestVisibleImages() {
    const Range visible = indices(visibleArea ? visibleArea() : visibleRect());
    const double points = pictureSize();
    const bool preview = showsPreviews && mode_.kind != StackLayoutMode::Kind::list;
    std::set<std::string> wanted;
    ThumbnailLoader &loader = ThumbnailLoader::shared();
    for (std::int64_t i = visible.lower; i < visible.upper; ++i) {
        const StackCell &cell = cells_[static_cast<std::size_t>(i)];
        if (cell.role.kind != StackCell::Role::Kind::entry || cell.icon || !cell.url) {
            continue;
        }
        const std::string key = entryKey(cell);
        // Noted before the checks below, so entries already loaded or loading are also spared by
        // the clean-up at the end.
        wanted.insert(key);
        if (images_.count(key) > 0 || tokens_.count(key) > 0) {
            continue;
        }
        // A cached picture can be shown at once. Without previews it settles the matter; with them
        // the request still goes out, and what arrives replaces it.
        if (auto cached =
                loader.cachedImage(*cell.url, cell.modified, points, backingScale, preview)) {
            images_[key] = std::move(cached);
            if (!preview) {
                continue;
            }
        }
        // The callback gets a weak pointer to a holder of the view's address, so a result that
        // comes after the view is gone finds nothing to call.
        const std::weak_ptr<StackEntriesView *> weakSelf = self_;
        tokens_[key] =
            loader.image(*cell.url, cell.modified, points, backingScale, preview, nullptr,
                         [weakSelf, key](const ThumbnailLoader::ImageRef &image, bool last) {
                             if (const auto self = weakSelf.lock()) {
                                 (*self)->imageArrived(key, image, last);
                             }
                         });
    }
    // Scrolling fast past many entries would otherwise leave a queue of loads for pictures no
    // longer in view.
    for (auto it = tokens_.begin(); it != tokens_.end();) {
        if (wanted.count(it->first) == 0) {
            loader.cancel(it->second);
            it = tokens_.erase(it);
        } else {
            ++it;
        }
    }
    // Over the limit, pictures out of view go together. Those in view stay, even if they alone
    // exceed maxImages.
    if (images_.size() > maxImages) {
        std::erase_if(images_, [&](const auto &entry) { return wanted.count(entry.first) == 0; });
    }
}

// May run several times for one key, with later pictures replacing earlier ones; a null picture
// leaves the earlier one in place. The last call drops the token, so an entry that got no picture
// is requested again the next time it is in view.
void StackEntriesView::imageArrived(const std::string &key, ThumbnailLoader::ImageRef image,
                                    bool final) {
    if (image) {
        images_[key] = std::move(image);
    }
    if (final) {
        tokens_.erase(key);
    }
}

// ---- Texts ----

std::string StackEntriesView::twoLines(const std::string &title, double width) {
    // The cache goes by title alone, so the width must stay the same until setCells clears it. It
    // does in a grid, where the width comes from the icon size.
    if (const auto found = fitted_.find(title); found != fitted_.end()) {
        return found->second;
    }
    const auto height = [&](std::string_view text) {
        return measured(text, stackNameFont, width).height;
    };
    // Two lines are measured, not assumed, and the extra half point absorbs rounding.
    const double limit = height("A\nA") + 0.5;
    std::string result = title;
    if (height(title) > limit) {
        const std::vector<std::string_view> characters = unicode::graphemes(title);
        const std::size_t n = characters.size();
        // Up to 9 closing characters are kept so that the end of a name, such as its extension,
        // stays readable; short titles keep at most half. Counting graphemes avoids cutting a
        // composed character in two.
        const std::size_t tailLength = std::min<std::size_t>(9, n / 2);
        std::string tail;
        for (std::size_t i = n - tailLength; i < n; ++i) {
            tail += characters[i];
        }
        const auto candidate = [&](std::size_t count) {
            return std::string(unicode::prefixGraphemes(title, count)) + "…" + tail;
        };
        std::size_t lo = 0;
        // Leaves out at least one character in favour of the ellipsis: 40 characters have a tail
        // of 9 and a start of at most 30.
        std::size_t hi = n > tailLength ? n - tailLength - 1 : 0;
        // Looks for the longest start that still fits, taking the height to grow with the length.
        // The middle is rounded up; with lo 4 and hi 5, rounding down would try 4 again and never
        // end.
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (height(candidate(mid)) <= limit) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        // If no start fits, lo is 0 and the ellipsis and the tail remain.
        result = candidate(lo);
    }
    fitted_[title] = result;
    return result;
}

// ---- Drawing ----

void StackEntriesView::draw(platform::Canvas &canvas) {
    // The canvas sets text and pictures for y up; this view runs down.
    platform::UprightCanvas upright(canvas);
    // Limiting the work to the visible part keeps the cost of a long listing down to the rows in
    // view.
    drawDirty(upright, visibleRect());
}

void StackEntriesView::drawDirty(platform::Canvas &canvas, const Rect &dirty) {
    const bool highContrast = QuilletAccessibility::increaseContrast();
    const Range range = indices(dirty);
    for (std::int64_t i = range.lower; i < range.upper; ++i) {
        drawCell(canvas, i, highContrast);
    }
    // Drawn after the cells, so a neighbour's background cannot cover the bar.
    if (dropGap) {
        drawGapMarker(canvas, *dropGap);
    }
}

void StackEntriesView::drawCell(platform::Canvas &canvas, std::int64_t i, bool highContrast) {
    if (i < 0 || i >= count()) {
        return;
    }
    using platform::BezierPath;
    using platform::Color;
    using platform::SystemColor;
    const StackCell &cell = cells_[static_cast<std::size_t>(i)];
    const Rect f = frameOf(i);
    const Rect r = iconRect(i);
    // Highlight, drop target and press share one look. An empty optional equals no index.
    const bool marked = highlighted == i || dropIndex == i || pressed == i;
    // Colours are looked up at each draw for the view's appearance, so a change between light and
    // dark needs no stored colour to be updated.
    const auto color = [&](SystemColor which) { return platform::systemColor(which, appearance); };
    const Color accent = color(SystemColor::controlAccent);
    const Color label = color(SystemColor::label);
    const Color secondaryLabel = label.withAlpha(0.55);
    const bool fan = mode_.kind == StackLayoutMode::Kind::fan;

    // 1. Background.
    if (fan) {
        // The title plus 22 points of padding, limited to the room beside the picture but at least
        // 40. A title 80 wide in a row of 200 with a picture of 48 gets 102 of the 144 available.
        const double w = std::min(measured(cell.title, stackFanFont, std::nullopt).width + 22,
                                  std::max(f.width() - r.width() - 8, 40.0));
        const double x = mode_.labelsOnLeft ? r.minX() - 8 - w : r.maxX() + 8;
        const Rect pill{{x, r.midY() - 13}, {w, 26}};
        const BezierPath path = BezierPath::roundedRect(pill, 7);
        canvas.fill(path, marked ? accent : Color{0.1, 0.1, 0.1, highContrast ? 1.0 : 0.8});
        canvas.stroke(path, {.width = highContrast ? 1.0 : 0.5},
                      Color::white().withAlpha(highContrast ? 0.75 : 0.16));
        canvas.drawText(cell.title, pill.insetBy(9, 4.5),
                        {.font = stackFanFont,
                         .color = Color::white(),
                         .alignment = platform::TextAlignment::center,
                         .truncatesEnd = true});
    } else if (marked) {
        const Rect area =
            mode_.kind == StackLayoutMode::Kind::grid ? f.insetBy(2, 2) : f.insetBy(5, 1);
        const BezierPath path = BezierPath::roundedRect(area, 7);
        canvas.fill(path, accent.withAlpha(highContrast ? 0.45 : 0.28));
        if (highContrast) {
            canvas.stroke(path, {.width = 1.5}, accent);
        }
    }

    // 2. Picture, else the symbol that stands for the entry.
    ThumbnailLoader::ImageRef picture = cell.icon;
    // Looks under the same key that requestVisibleImages() stores by.
    if (!picture) {
        if (const auto found = images_.find(entryKey(cell)); found != images_.end()) {
            picture = found->second;
        }
    }
    if (picture) {
        canvas.drawImage(*picture, r, cell.isBroken ? 0.45 : 1.0);
    } else if (const platform::Symbols *symbols = platform::Platform::current().symbols.get()) {
        // The order matters: a broken folder shows the broken symbol, not the folder.
        const char *name = cell.role.kind == StackCell::Role::Kind::finder ? "arrow.up.forward.app"
                           : cell.isBroken ? "questionmark.square.dashed"
                           : cell.isFolder ? "folder"
                                           : "doc";
        if (const auto symbol = symbols->image(name, r.height() * 0.62)) {
            const Size size = symbol->size();
            // Fits the symbol into 80 percent of the rectangle, keeps its proportions and enlarges
            // it 1.6 times at most. In a square of 48, a symbol of 30 by 24 is scaled by 1.28. The
            // floor of 1 guards against dividing by an empty size.
            const double scale = std::min({r.width() * 0.8 / std::max(1.0, size.width),
                                           r.height() * 0.8 / std::max(1.0, size.height), 1.6});
            const Size drawn{size.width * scale, size.height * scale};
            canvas.drawImage(*symbol,
                             {{r.midX() - drawn.width / 2, r.midY() - drawn.height / 2}, drawn});
        }
    }

    // 3. The broken mark over the dimmed picture or the symbol.
    if (cell.isBroken) {
        // Half the picture's height but at least 11, so the mark is 24 on a picture of 48 and 11
        // on the 20 of a list.
        const double z = std::max(r.height() * 0.5, 11.0);
        // Saving and restoring confine the shadow to this mark; the badge, dot and texts that
        // follow would otherwise cast it too.
        canvas.save();
        canvas.setShadow(platform::Shadow{
            .color = Color::black().withAlpha(0.8), .offset = {0, 0}, .blurRadius = 2});
        canvas.drawText("?", {{r.minX(), r.midY() - 0.6 * z}, {r.width(), 1.2 * z}},
                        {.font = platform::Font::system(z, platform::FontWeight::bold),
                         .color = Color::white(),
                         .alignment = platform::TextAlignment::center});
        canvas.restore();
    }

    // 4. Badge, in a grid only.
    if (mode_.kind == StackLayoutMode::Kind::grid && cell.badge) {
        // The badge scales with the picture, 14.4 high at a width of 48, and does not go below 13.
        const double d = std::max(r.width() * 0.3, 13.0);
        const platform::Font font =
            platform::Font::system(0.68 * d, platform::FontWeight::semibold);
        const Size text = measured(*cell.badge, font, std::nullopt);
        // At least as wide as high, so a short text sits in a circle. Longer text widens it to the
        // left, as the right edge stays 0.18 of its height outside the picture.
        const double width = std::max(d, text.width + 0.55 * d);
        const Rect pill{{r.maxX() - width + 0.18 * d, r.minY() - 0.18 * d}, {width, d}};
        canvas.fill(BezierPath::roundedRect(pill, d / 2), color(SystemColor::red));
        canvas.drawText(*cell.badge,
                        {{pill.midX() - text.width / 2, pill.midY() - text.height / 2}, text},
                        {.font = font, .color = Color::white()});
    }

    // 5. Running dot.
    if (cell.isRunning) {
        const double d = highContrast ? 5 : 4;
        // The starting position is that of a list, in the space left of the picture. A grid puts
        // the dot just below the picture, a fan inside its lower edge.
        Point at{r.minX() - 8, r.midY() - d / 2};
        if (mode_.kind == StackLayoutMode::Kind::grid) {
            at = {r.midX() - d / 2, r.maxY() + 1};
        } else if (fan) {
            at = {r.midX() - d / 2, r.maxY() - d};
        }
        canvas.fill(BezierPath::ellipse({at, {d, d}}),
                    (fan ? Color::white() : label).withAlpha(highContrast ? 1.0 : 0.85));
    }

    // 6. Texts.
    if (mode_.kind == StackLayoutMode::Kind::grid) {
        // The width given to twoLines() is that of the text rectangle, so the cut matches the
        // wrapping. Below the picture 38 points of the cell remain, of which 30 go to the text.
        canvas.drawText(twoLines(cell.title, f.width() - 8),
                        {{f.minX() + 4, r.maxY() + 7}, {f.width() - 8, f.maxY() - r.maxY() - 8}},
                        {.font = stackNameFont,
                         .color = label,
                         .alignment = platform::TextAlignment::center,
                         .truncatesEnd = true,
                         .wraps = true});
    } else if (mode_.kind == StackLayoutMode::Kind::list) {
        // The right end of the room for the title. In a row 300 wide it starts at 286; a secondary
        // text 62 wide moves it to 214, which leaves the title 173 points from x 41.
        double e = f.maxX() - 14;
        if (cell.secondary && !cell.secondary->empty()) {
            // The secondary text takes at most 38 percent of the row, so a long one cannot crowd
            // out the title.
            const double sw =
                std::min(f.width() * 0.38,
                         measured(*cell.secondary, stackSecondaryFont, std::nullopt).width + 2);
            canvas.drawText(*cell.secondary, {{e - sw, f.midY() - 7}, {sw, 15}},
                            {.font = stackSecondaryFont,
                             .color = secondaryLabel,
                             .alignment = platform::TextAlignment::right,
                             .truncatesEnd = true});
            e -= sw + 10;
        }
        canvas.drawText(cell.title,
                        {{r.maxX() + 9, f.midY() - 8.5}, {std::max(20.0, e - r.maxX() - 9), 17}},
                        {.font = stackListFont, .color = label, .truncatesEnd = true});
    }
}

// The bar is 3 thick and centred on the entry's leading edge: gap 2 in a list lies at y 60, so the
// bar runs from 58.5 to 61.5. Gap n has no entry of its own and uses the far edge of the last one.
void StackEntriesView::drawGapMarker(platform::Canvas &canvas, std::int64_t g) {
    const std::int64_t n = count();
    // Without entries there is no frame to place the bar against.
    if (n == 0) {
        return;
    }
    const Rect c = frameOf(std::min(n - 1, g));
    Rect bar;
    if (mode_.kind == StackLayoutMode::Kind::grid) {
        bar = {{g < n ? c.minX() - 1.5 : c.maxX() - 1.5, c.minY() + 6}, {3, c.height() - 12}};
    } else {
        bar = {{c.minX() + 10, g < n ? c.minY() - 1.5 : c.maxY() - 1.5}, {c.width() - 20, 3}};
    }
    canvas.fill(platform::BezierPath::roundedRect(bar, 1.5),
                platform::systemColor(platform::SystemColor::controlAccent, appearance));
}

} // namespace moorlane
