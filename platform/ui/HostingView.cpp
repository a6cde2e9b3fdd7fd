#include "platform/ui/HostingView.h"

#include "platform/Platform.h"
#include "platform/access/AccessibleElement.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/UprightCanvas.h"
#include "platform/input/Event.h"
#include "platform/input/Menus.h"
#include "platform/input/Pasteboard.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
      painter_(symbols, std::move(fileIcon), &fonts) {
    host_->setOnFirstResponderChange([this](const Node *capture) { captureChanged(capture); });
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

void HostingView::layout() { host_->layout(bounds().size); }

void HostingView::keyDown(const platform::Event &event) {
    // What the tree leaves goes up the superview chain.
    const KeyPress press{event.keyCode, event.charactersIgnoringModifiers, event.modifiers,
                         event.isRepeat ? KeyPhase::repeat : KeyPhase::down};
    if (!host_->key(press)) {
        View::keyDown(event);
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
}

void HostingView::didChangeEffectiveAppearance() {
    Environment environment = host_->environment();
    environment.colorScheme = effectiveAppearance();
    host_->setEnvironment(environment);
}

void HostingView::draw(platform::Canvas &canvas) {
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
        host_->layout(area.size);
        const Node &root = host_->tree();
        if (finite(root.placedFrame)) {
            if (drawsBackground) {
                plate();
            }
            painter_.paint(canvas, root);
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
    host_->layout(bounds().size);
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
    host_->layout(bounds().size);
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
    host_->layout(bounds().size);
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
    }
}

void HostingView::rightMouseDown(const platform::Event &event) {
    host_->layout(bounds().size);
    if (!popUpMenu(local(event), true)) {
        View::rightMouseDown(event);
    }
}

bool HostingView::popUpMenu(Point point, bool secondary) {
    platform::Window *window = this->window();
    if (!window) {
        return false;
    }
    std::weak_ptr<View> weak = weak_from_this();
    host_->setMenuHost(platform::Platform::current().menus.get(), [weak](Point at) {
        const std::shared_ptr<View> view = weak.lock();
        platform::Window *in = view ? view->window() : nullptr;
        return in ? in->convertToScreen(view->convertToView(at, nullptr)) : at;
    });
    return host_->popUpMenu(point, secondary);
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
    host_->layout(bounds().size);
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
    host_->layout(bounds().size);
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
