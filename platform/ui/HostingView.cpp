#include "platform/ui/HostingView.h"

#include "platform/Platform.h"
#include "platform/access/AccessibleElement.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/UprightCanvas.h"
#include "platform/input/Event.h"
#include "platform/input/Menus.h"
#include "platform/input/Pasteboard.h"
#include "platform/ui/NodeDrawing.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane::ui {

namespace {

// How far a press must move before it becomes a drag out of the tree.
constexpr double hostedDragThreshold = 3;

class HostedElement final : public platform::AccessibleElement {
  public:
    explicit HostedElement(HostingView &view) : view_(view) {}
    platform::AccessibleRole role() const override { return platform::AccessibleRole::group; }
    std::optional<std::string> label() const override {
        return view_.accessibilityLabel.empty() ? view_.title() : view_.accessibilityLabel;
    }
    bool enabled() const override { return true; }
    Rect screenFrame() const override {
        platform::Window *window = view_.window();
        if (!window) {
            return {};
        }
        const Rect inWindow = view_.convertToView(view_.bounds(), nullptr);
        return {window->convertToScreen(inWindow.origin), inWindow.size};
    }
    platform::AccessibleElement *parent() const override { return nullptr; }

  private:
    HostingView &view_;
};

void collectDropTypes(const Node &node, std::vector<std::string> &types) {
    if (node.handlers && node.handlers->drop) {
        for (const std::string &type : node.handlers->drop->types) {
            if (std::find(types.begin(), types.end(), type) == types.end()) {
                types.push_back(type);
            }
        }
    }
    for (const Node &child : node.children) {
        collectDropTypes(child, types);
    }
}

// How far an area's content can scroll: past its frame along the area's axis, from where it is
// laid out (the area's start).
Point scrollRange(const Node &area) {
    double right = area.placedFrame.maxX();
    double bottom = area.placedFrame.maxY();
    for (const Node &child : area.children) {
        if (!isModal(child.kind)) {
            right = std::max(right, child.placedFrame.maxX());
            bottom = std::max(bottom, child.placedFrame.maxY());
        }
    }
    const bool across = scrollsSideways(area);
    const Point range{across ? right - area.placedFrame.maxX() : 0,
                      across ? 0 : bottom - area.placedFrame.maxY()};
    return {std::isfinite(range.x) ? range.x : 0, std::isfinite(range.y) ? range.y : 0};
}

// The innermost scroll area at a point of the root that can move by the step (in content
// points, positive: further into the content), as the tree draws it: the offsets of the areas
// around it taken into the point. While a sheet or an alert is presented, only one inside it.
const Node *scrollAreaAt(const Node &node, Point point, Point step,
                         const TreePainter::ScrollOffsets &scrolled, bool modalOnly,
                         bool insideModal = false) {
    if (!node.placedFrame.contains(point)) {
        return nullptr;
    }
    insideModal = insideModal || isModal(node.kind);
    const auto offset = scrolled.find(node.identity);
    const Point inner = offset == scrolled.end()
                            ? point
                            : Point{point.x + offset->second.x, point.y + offset->second.y};
    const std::vector<std::size_t> order = drawingOrder(node);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (const Node *found =
                scrollAreaAt(node.children[*it], inner, step, scrolled, modalOnly, insideModal)) {
            return found;
        }
    }
    if (!isScrollArea(node.kind) || (modalOnly && !insideModal)) {
        return nullptr;
    }
    const Point now = offset == scrolled.end() ? Point{} : offset->second;
    const Point range = scrollRange(node);
    const double along = scrollsSideways(node) ? step.x : step.y;
    const double at = scrollsSideways(node) ? now.x : now.y;
    const double most = scrollsSideways(node) ? range.x : range.y;
    return (along > 0 && at < most) || (along < 0 && at > 0) ? &node : nullptr;
}

// Every scroll area of the tree by its identity.
void collectScrollAreas(const Node &node, std::map<std::string, const Node *> &areas) {
    if (isScrollArea(node.kind)) {
        areas[node.identity] = &node;
    }
    for (const Node &child : node.children) {
        collectScrollAreas(child, areas);
    }
}

// What the tree lays over a node: an overlay's content over the base that holds it, with the
// number of scroll areas around the overlay (it lies over the area at that depth, in the
// coordinates of that area's frame).
struct Cover {
    Rect frame;
    std::size_t depth = 0;
};

// The scroll areas around a node, outermost first, and its covers; false when the node is not
// in the tree.
bool areasAround(const Node &node, const Node *target, std::vector<const Node *> &areas,
                 std::vector<Cover> &covers) {
    if (&node == target) {
        return true;
    }
    if (isScrollArea(node.kind)) {
        areas.push_back(&node);
    }
    const Value *layer = node.kind == Kind::layered ? node.prop("layer") : nullptr;
    const bool overlaid = layer && *layer != Value(std::string("background"));
    const std::size_t depth = areas.size();
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (areasAround(node.children[i], target, areas, covers)) {
            if (overlaid && i == 0) {
                for (std::size_t over = 1; over < node.children.size(); ++over) {
                    const Rect &frame = node.children[over].placedFrame;
                    if (!frame.isEmpty()) {
                        covers.push_back({frame, depth});
                    }
                }
            }
            return true;
        }
    }
    if (isScrollArea(node.kind)) {
        areas.pop_back();
    }
    return false;
}

// The node whose identity ends with the suffix (an explicit identifier's "/#" and itself).
const Node *nodeWithID(const Node &node, std::string_view suffix) {
    if (node.identity.ends_with(suffix)) {
        return &node;
    }
    for (const Node &child : node.children) {
        if (const Node *found = nodeWithID(child, suffix)) {
            return found;
        }
    }
    return nullptr;
}

// The part of a rectangle left along an axis once a cover over one of its ends is taken away; a
// cover over its middle leaves it whole, as the nearer end of the node still shows.
Rect uncovered(Rect shown, const Rect &cover, bool across) {
    if (!shown.intersects(cover)) {
        return shown;
    }
    const double start = across ? shown.minX() : shown.minY();
    const double end = across ? shown.maxX() : shown.maxY();
    const double low = across ? cover.minX() : cover.minY();
    const double high = across ? cover.maxX() : cover.maxY();
    double from = start;
    double to = end;
    if (high >= end && low > start) {
        to = low;
    } else if (low <= start && high < end) {
        from = high;
    }
    return across ? Rect{{from, shown.minY()}, {to - from, shown.height()}}
                  : Rect{{shown.minX(), from}, {shown.width(), to - from}};
}

// The workspace's icon of a file, while there is a workspace.
TreePainter::FileIcon workspaceIcons(platform::Workspace *workspace) {
    if (!workspace) {
        return {};
    }
    return [workspace](const std::string &path) { return workspace->icon(Path(path)); };
}

} // namespace

HostingView::HostingView(Node root, std::string title)
    : HostingView(std::move(root), std::move(title), *platform::Platform::current().mainLoop,
                  *platform::Platform::current().fonts, platform::Platform::current().symbols.get(),
                  workspaceIcons(platform::Platform::current().workspace.get())) {}

HostingView::HostingView(Node root, std::string title, platform::MainLoop &loop,
                         const platform::Fonts &fonts, const platform::Symbols *symbols,
                         TreePainter::FileIcon fileIcon)
    : title_(std::move(title)), host_(std::make_unique<Host>(std::move(root), loop, fonts)),
      fileIcon_(std::move(fileIcon)),
      painter_(symbols,
               fileIcon_ ? TreePainter::FileIcon([this](const std::string &path) {
                   std::shared_ptr<const platform::Image> icon = fileIcon_(path);
                   if (iconsAsked_ != nullptr) {
                       iconsAsked_->emplace_back(path, icon);
                   }
                   return icon;
               })
                         : TreePainter::FileIcon(),
               &fonts) {
    host_->setOnFirstResponderChange([this](const Node *capture) { captureChanged(capture); });
    // The view draws the tree itself: Tab walks its controls, as a window's key view loop does.
    host_->setKeyViewLoop(true);
}

void HostingView::captureChanged(const Node *capture) {
    std::shared_ptr<View> next;
    if (capture && capture->handlers && capture->handlers->platformView) {
        next = capture->handlers->platformView();
    }
    platform::Window *window = this->window();
    const std::shared_ptr<View> previous = std::exchange(captureView_, next);
    if (next && next->superview() != this) {
        addSubview(next);
    }
    if (next) {
        next->setFrame(capture->placedFrame);
    }
    // The window's keys reach the capture: through its own view, else through this one.
    if (window && capture) {
        window->makeFirstResponder(next ? next.get() : this);
    } else if (window && (window->firstResponder() == nullptr ||
                          (previous && window->firstResponder() == previous.get()))) {
        window->makeFirstResponder(this);
    }
    if (previous && previous != next) {
        previous->removeFromSuperview();
    }
}

bool HostingView::performKeyEquivalent(const platform::Event &event) {
    // A capturing key capture takes every key before buttons and menus.
    const Node *capture = host_->firstResponder();
    if (capture && capture->handlers && capture->handlers->keyPress && !host_->presentsSheet()) {
        const std::shared_ptr<Handlers> handlers = capture->handlers;
        const KeyPress press{event.keyCode, event.charactersIgnoringModifiers, event.modifiers,
                             event.isRepeat ? KeyPhase::repeat : KeyPhase::down};
        if (handlers->keyPress(press)) {
            return true;
        }
    }
    return View::performKeyEquivalent(event);
}

HostingView::~HostingView() = default;

Size HostingView::fittingSize() { return host_->fittingSize({}); }

void HostingView::layout() { layoutTree(); }

void HostingView::layoutTree() {
    // A tree not rebuilt since it was last laid out at this size gives the same frames again:
    // a window drawn anew for what lies around it (a dock moving beside it, the pointer over
    // another view) costs no layout, which takes longer than the drawing itself.
    const Size size = bounds().size;
    if (!laidOutSize_ || *laidOutSize_ != size || laidOutRebuild_ != host_->rebuildCount()) {
        host_->layout(size);
        laidOutSize_ = size;
        laidOutRebuild_ = host_->rebuildCount();
    }
    followScrollRequests();
    if (scrolled_.empty()) {
        return;
    }
    std::map<std::string, const Node *> areas;
    collectScrollAreas(host_->tree(), areas);
    TreePainter::ScrollOffsets kept;
    for (const auto &[identity, offset] : scrolled_) {
        const auto area = areas.find(identity);
        if (area == areas.end()) {
            continue;
        }
        const Point range = scrollRange(*area->second);
        const Point held{std::clamp(offset.x, 0.0, std::max(0.0, range.x)),
                         std::clamp(offset.y, 0.0, std::max(0.0, range.y))};
        if (held.x != 0 || held.y != 0) {
            kept[identity] = held;
        }
    }
    if (kept != scrolled_) {
        scrolled_ = std::move(kept);
        sendScrollOffsets();
    }
}

void HostingView::followScrollRequests() {
    const std::vector<ScrollRequest> &requests = host_->scrollRequests();
    bool moved = false;
    for (; scrollsFollowed_ < requests.size(); ++scrollsFollowed_) {
        const ScrollRequest &request = requests[scrollsFollowed_];
        const Node *target = nodeWithID(host_->tree(), "/#" + request.id);
        std::vector<const Node *> areas;
        std::vector<Cover> covers;
        if (!target || !areasAround(host_->tree(), target, areas, covers) || areas.empty()) {
            continue;
        }
        // The innermost area moves its content so that the request's point of the node lies
        // on the same point of the area, as far as the content reaches.
        const Node &area = *areas.back();
        const bool across = scrollsSideways(area);
        const Rect &frame = area.placedFrame;
        const Rect &node = target->placedFrame;
        const double share = across ? request.anchor.x : request.anchor.y;
        const double offset =
            across ? node.minX() - frame.minX() - (frame.width() - node.width()) * share
                   : node.minY() - frame.minY() - (frame.height() - node.height()) * share;
        const Point range = scrollRange(area);
        const double held = std::clamp(offset, 0.0, std::max(0.0, across ? range.x : range.y));
        if (!std::isfinite(held)) {
            continue;
        }
        Point &now = scrolled_[area.identity];
        (across ? now.x : now.y) = held;
        moved = true;
    }
    if (moved) {
        sendScrollOffsets();
    }
}

void HostingView::sendScrollOffsets() {
    std::vector<Host::ScrollOffset> offsets;
    for (const auto &[identity, offset] : scrolled_) {
        offsets.push_back({identity, offset});
    }
    host_->setScrollOffsets(std::move(offsets));
}

void HostingView::scrollWheel(const platform::Event &event) {
    // A notched wheel's deltas are lines; a turn away from the person shows what lies above.
    const double line = event.precise ? 1 : platform::ScrollView::lineScroll;
    const Point step{-event.scrollDX * line, -event.scrollDY * line};
    if (!(std::isfinite(step.x) && std::isfinite(step.y)) || (step.x == 0 && step.y == 0)) {
        return;
    }
    layoutTree();
    const Node *area =
        scrollAreaAt(host_->tree(), local(event), step, scrolled_, host_->presentsSheet());
    if (!area) {
        View::scrollWheel(event);
        return;
    }
    Point &offset = scrolled_[area->identity];
    const Point range = scrollRange(*area);
    if (scrollsSideways(*area)) {
        offset.x = std::clamp(offset.x + step.x, 0.0, std::max(0.0, range.x));
    } else {
        offset.y = std::clamp(offset.y + step.y, 0.0, std::max(0.0, range.y));
    }
    sendScrollOffsets();
}

void HostingView::keyDown(const platform::Event &event) {
    // What the tree leaves goes up the superview chain.
    const KeyPress press{event.keyCode, event.charactersIgnoringModifiers, event.modifiers,
                         event.isRepeat ? KeyPhase::repeat : KeyPhase::down};
    // Tab walks the controls where they are drawn now.
    layoutTree();
    const Node *before = host_->keyViewFocus();
    const std::optional<std::string> was =
        before ? std::optional<std::string>(before->identity) : std::nullopt;
    // The focused text field types what the tree leaves, as its field editor would.
    if (!host_->key(press) && !host_->editFocusedField(press)) {
        View::keyDown(event);
    }
    layoutTree();
    const Node *reached = host_->keyViewFocus();
    if (reached && (!was || *was != reached->identity)) {
        scrollIntoView(*reached);
    }
}

void HostingView::scrollIntoView(const Node &node) {
    std::vector<const Node *> areas;
    std::vector<Cover> covers;
    if (!areasAround(host_->tree(), &node, areas, covers)) {
        return;
    }
    const auto offsetOf = [this](const Node &area) {
        const auto found = scrolled_.find(area.identity);
        return found == scrolled_.end() ? Point{} : found->second;
    };
    // Frames are laid out with every area at its start. What a person sees of each area: its
    // frame within what the areas around it show where they are scrolled now, less what the
    // tree lays over it.
    std::vector<Rect> visible(areas.size());
    Rect around = bounds();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        Rect shown = areas[i]->placedFrame.intersection(around);
        for (const Cover &cover : covers) {
            if (cover.depth == i) {
                shown = uncovered(shown, cover.frame, scrollsSideways(*areas[i]));
            }
        }
        visible[i] = shown;
        const Point offset = offsetOf(*areas[i]);
        around = shown.offsetBy(offset.x, offset.y);
    }
    // From the innermost area out, each moves its content just far enough that the node and its
    // focus ring lie within what it shows, the nearest edge first; an outer one moves only when
    // the inner ones cannot bring it there.
    const double ring = TreePainter::focusRingOutset;
    Rect target = node.placedFrame.insetBy(-ring, -ring);
    bool moved = false;
    for (std::size_t i = areas.size(); i-- > 0;) {
        const Node &area = *areas[i];
        const bool across = scrollsSideways(area);
        const Rect shown = visible[i].isEmpty() ? area.placedFrame : visible[i];
        const Point range = scrollRange(area);
        const double start = across ? shown.minX() : shown.minY();
        const double end = across ? shown.maxX() : shown.maxY();
        const double low = across ? target.minX() : target.minY();
        const double high = across ? target.maxX() : target.maxY();
        const Point now = offsetOf(area);
        double offset = across ? now.x : now.y;
        if (low - offset < start) {
            offset = low - start;
        } else if (high - offset > end) {
            offset = std::min(high - end, low - start);
        }
        offset = std::clamp(offset, 0.0, std::max(0.0, across ? range.x : range.y));
        if (!std::isfinite(offset)) {
            offset = across ? now.x : now.y;
        }
        // Where the node lies in the coordinates of the area's own frame now.
        target = across ? target.offsetBy(-offset, 0) : target.offsetBy(0, -offset);
        if (offset == (across ? now.x : now.y)) {
            continue;
        }
        Point &held = scrolled_[area.identity];
        (across ? held.x : held.y) = offset;
        moved = true;
    }
    if (moved) {
        sendScrollOffsets();
    }
}

void HostingView::didMoveToWindow() {
    platform::Window *window = this->window();
    if (window == nullptr) {
        return;
    }
    // The tree's sheets and alerts are the window's attached sheets while the view is in it.
    std::weak_ptr<View> weak = weak_from_this();
    window->setAttachedSheetQuery([weak, window] {
        const std::shared_ptr<View> view = weak.lock();
        return view && view->window() == window &&
               static_cast<HostingView &>(*view).host().presentsSheet();
    });
    // Its menus pop up on the screen wherever the view lies: opened by a click or by a key.
    host_->setMenuHost(platform::Platform::current().menus.get(), [weak](Point at) {
        const std::shared_ptr<View> view = weak.lock();
        platform::Window *in = view ? view->window() : nullptr;
        return in ? in->convertToScreen(view->convertToView(at, nullptr)) : at;
    });
}

void HostingView::didChangeEffectiveAppearance() {
    Environment environment = host_->environment();
    environment.colorScheme = effectiveAppearance();
    host_->setEnvironment(environment);
}

// What a recorded drawing of the tree was drawn from: the same again draws the same calls.
struct HostingView::Recorded {
    struct From {
        std::uint64_t rebuild = 0;
        std::uint64_t layout = 0;
        Rect area{};
        platform::Appearance appearance{};
        bool background = false;
        std::string ringed;
        TreePainter::ScrollOffsets scrolled;
        std::string title;
        bool operator==(const From &) const = default;
    };
    From from;
    std::vector<std::pair<std::string, std::shared_ptr<const platform::Image>>> icons;
    std::vector<platform::RecordingCanvas::Call> calls;
};

void HostingView::draw(platform::Canvas &canvas) {
    auto *recording = dynamic_cast<platform::RecordingCanvas *>(&canvas);
    const Rect area = bounds();
    const bool finite = std::isfinite(area.origin.x) && std::isfinite(area.origin.y) &&
                        std::isfinite(area.size.width) && std::isfinite(area.size.height);
    if (recording == nullptr || !finite) {
        drawTree(canvas);
        return;
    }
    // Laid out first: a layout may rebuild or change the tree.
    layoutTree();
    const Node *ringed = host_->focusRingNode();
    Recorded::From from{host_->rebuildCount(),
                        host_->layoutCount(),
                        area,
                        effectiveAppearance(),
                        drawsBackground,
                        ringed ? ringed->identity : std::string(),
                        scrolled_,
                        title_};
    const bool same =
        recorded_ && recorded_->from == from &&
        std::all_of(recorded_->icons.begin(), recorded_->icons.end(),
                    [this](const auto &asked) { return fileIcon_(asked.first) == asked.second; });
    if (!same) {
        auto fresh = std::make_unique<Recorded>();
        fresh->from = std::move(from);
        platform::RecordingCanvas drawn;
        iconsAsked_ = &fresh->icons;
        drawTree(drawn);
        iconsAsked_ = nullptr;
        fresh->calls = drawn.calls();
        recorded_ = std::move(fresh);
    }
    recording->append(recorded_->calls);
}

void HostingView::drawTree(platform::Canvas &canvas) {
    const Rect area = bounds();
    const auto plate = [&] {
        canvas.fill(platform::BezierPath::rect(area),
                    platform::EffectView::fill(platform::EffectView::Material::windowBackground,
                                               effectiveAppearance())
                        .withAlpha(1));
    };
    const auto finite = [](const Rect &r) {
        return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) &&
               std::isfinite(r.size.width) && std::isfinite(r.size.height);
    };
    if (finite(area)) {
        layoutTree();
        const Node &root = host_->tree();
        if (finite(root.placedFrame)) {
            if (drawsBackground) {
                plate();
            }
            const Node *ringed = host_->focusRingNode();
            painter_.focusRing = ringed ? ringed->identity : std::string();
            painter_.paint(canvas, root, scrolled_);
            return;
        }
    }
    // A tree that cannot be laid out: an opaque plate with the title, so that the picture shows
    // where the tree is and the pointer finds it.
    plate();
    platform::TextStyle style;
    style.font = platform::Font::system(13, platform::FontWeight::semibold);
    style.color = effectiveAppearance() == platform::Appearance::dark ? platform::Color::white()
                                                                      : platform::Color::black();
    style.alignment = platform::TextAlignment::center;
    style.truncatesEnd = true;
    // Flipped: the title is turned upright within its line.
    platform::UprightCanvas upright(canvas);
    upright.drawText(title_,
                     {{area.minX() + 8, area.minY() + 8}, {std::max(0.0, area.width() - 16), 20}},
                     style);
}

Point HostingView::local(const platform::Event &event) const {
    return convertFromView(event.locationInWindow, nullptr);
}

void HostingView::mouseDown(const platform::Event &event) {
    pressedAt_ = local(event);
    dragging_ = false;
    // A click ends the keyboard's walk: its ring goes.
    host_->setKeyViewLoop(true);
    layoutTree();
    // A node's drag gesture takes the whole sequence, up to the release wherever it happens.
    gesturing_ = host_->pointer(Host::PointerPhase::press, *pressedAt_, event.modifiers) &&
                 host_->pressedGesture();
}

void HostingView::mouseDragged(const platform::Event &event) {
    if (gesturing_) {
        host_->pointer(Host::PointerPhase::move, local(event), event.modifiers);
        return;
    }
    if (!pressedAt_ || dragging_) {
        return;
    }
    const Point now = local(event);
    if (std::hypot(now.x - pressedAt_->x, now.y - pressedAt_->y) < hostedDragThreshold) {
        return;
    }
    layoutTree();
    const Node *source = host_->dragSourceAt(*pressedAt_);
    if (!source) {
        return;
    }
    dragging_ = true;
    const std::optional<Url> file = host_->dragOut(*source);
    platform::Drags *drags = platform::Platform::current().drags.get();
    if (!file || !drags) {
        return;
    }
    drags->begin(*this, *this,
                 {platform::DragItem{
                     platform::PasteboardItem::url(*file), {*pressedAt_, {32, 32}}, nullptr}},
                 event, false);
}

void HostingView::mouseUp(const platform::Event &event) {
    if (std::exchange(gesturing_, false)) {
        pressedAt_.reset();
        host_->pointer(Host::PointerPhase::release, local(event), event.modifiers);
        return;
    }
    const bool dragged = std::exchange(dragging_, false);
    pressedAt_.reset();
    if (dragged) {
        return;
    }
    layoutTree();
    const Point point = local(event);
    const int count = std::max(1, event.clickCount);
    if (popUpMenu(point, false)) {
        return;
    }
    const Node *target = host_->nodeAt(point, count);
    if (!target && count > 1) {
        target = host_->nodeAt(point, 1);
    }
    if (target) {
        host_->click(*target, count);
    } else {
        host_->focusFieldAt(point);
    }
}

void HostingView::rightMouseDown(const platform::Event &event) {
    layoutTree();
    if (!popUpMenu(local(event), true)) {
        View::rightMouseDown(event);
    }
}

bool HostingView::popUpMenu(Point point, bool secondary) {
    return window() != nullptr && host_->popUpMenu(point, secondary);
}

platform::AccessibleElement *HostingView::accessibilityElement() {
    if (!element_) {
        element_ = std::make_unique<HostedElement>(*this);
    }
    return element_.get();
}

std::vector<std::string> HostingView::registeredTypes() const {
    std::vector<std::string> types;
    collectDropTypes(host_->tree(), types);
    return types;
}

unsigned HostingView::over(const platform::DraggingInfo &info) {
    layoutTree();
    std::vector<std::string> present;
    for (const std::string &type : registeredTypes()) {
        if (info.pasteboard.data(type)) {
            present.push_back(type);
        }
    }
    const bool takes = host_->dragEntered(present, convertFromView(info.locationInWindow, nullptr));
    return takes && (info.sourceMask & platform::DragOperation::copy)
               ? platform::DragOperation::copy
               : platform::DragOperation::none;
}

unsigned HostingView::entered(const platform::DraggingInfo &info) { return over(info); }
unsigned HostingView::updated(const platform::DraggingInfo &info) { return over(info); }
void HostingView::exited(const platform::DraggingInfo &) { host_->dragExited(); }
void HostingView::ended(const platform::DraggingInfo &) { host_->dragExited(); }

bool HostingView::perform(const platform::DraggingInfo &info) {
    layoutTree();
    return host_->drop(info.pasteboard.urls(false),
                       convertFromView(info.locationInWindow, nullptr));
}

unsigned HostingView::sourceMask(bool withinApplication) {
    return withinApplication ? platform::DragOperation::copy
                             : platform::DragOperation::copy | platform::DragOperation::link |
                                   platform::DragOperation::generic;
}

void HostingView::ended(Point, unsigned) {}

} // namespace moorlane::ui
