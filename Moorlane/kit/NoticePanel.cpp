/*
 * Shows content in a borderless, clear window that is larger than the content by a margin on every
 * side, and fades it in and out. The window and its host view are built once; present places, lays
 * out and reveals them, and dismiss hides the window but keeps it for the next present. The host
 * view reports the pointer over the content through onHover. Fitting a frame to a screen is a
 * separate step, taken by the caller with clamp before present.
 */
#include "Moorlane/kit/NoticePanel.h"

#include "Moorlane/kit/SystemWindows.h"
#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace moorlane {

// The size is cut to the inset area first, then the origin is moved into the range that size
// leaves. For an area of 1000 by 800 at 0,0 and a frame of 200 by 50 at 900,-20, x becomes 4 + 992
// - 200 = 796 and y becomes 4.
Rect NoticePlacement::clamp(Rect frame, Rect area) {
    const Rect inner{{area.origin.x + inset, area.origin.y + inset},
                     {area.size.width - 2 * inset, area.size.height - 2 * inset}};
    const double width = std::min(frame.size.width, std::max(0.0, inner.size.width));
    const double height = std::min(frame.size.height, std::max(0.0, inner.size.height));
    const double left = inner.origin.x;
    const double bottom = inner.origin.y;
    // The inner max keeps the upper limit from falling below the lower one. In an area 6 wide at 0
    // the inner width is -2 and the width 0, so the limit would be 2; it is raised to 4.
    const double x = std::min(std::max(frame.origin.x, left),
                              std::max(left, inner.origin.x + inner.size.width - width));
    const double y = std::min(std::max(frame.origin.y, bottom),
                              std::max(bottom, inner.origin.y + inner.size.height - height));
    // Halves away from zero.
    return {{std::round(x), std::round(y)}, {width, height}};
}

std::shared_ptr<platform::View> NoticeHostingView::contentView() const {
    // The pointer form of any_cast gives null instead of throwing. It matches the stored type
    // exactly, so a shared_ptr to a class derived from View is not found; convert it before
    // passing it in.
    const auto *view = std::any_cast<std::shared_ptr<platform::View>>(&content_);
    return view ? *view : nullptr;
}

void NoticeHostingView::updateTrackingAreas() {
    const Rect b = bounds();
    const double m = NoticePanel::margin;
    // Bounds of 300 by 60 give an area of 268 by 28 at 16,16. Bounds smaller than two margins give
    // a zero size, never a negative one.
    tracking_ = Rect{{b.origin.x + m, b.origin.y + m},
                     {std::max(0.0, b.size.width - 2 * m), std::max(0.0, b.size.height - 2 * m)}};
}

void NoticeHostingView::mouseEntered() {
    View::mouseEntered();
    if (onHover) {
        onHover(true);
    }
}

void NoticeHostingView::mouseExited() {
    View::mouseExited();
    if (onHover) {
        onHover(false);
    }
}

NoticePanel::Services NoticePanel::Services::system() {
    return {
        .makeWindow = systemWindows::make,
        .dockWindowLevel = systemWindows::dockLevel(),
        .reducesMotion = [] { return false; },
    };
}

std::shared_ptr<NoticePanel> NoticePanel::make(std::any content, PresentWindow presentWindow,
                                               Services services) {
    return std::make_shared<NoticePanel>(Token{}, std::move(content), std::move(presentWindow),
                                         std::move(services));
}

NoticePanel::NoticePanel(Token, std::any content, PresentWindow presentWindow, Services services)
    : host_(std::make_shared<NoticeHostingView>(std::move(content))),
      presentWindow_(std::move(presentWindow)), services_(std::move(services)) {
    using Behavior = platform::CollectionBehavior;
    window_ = services_.makeWindow({
        .nonactivatingPanel = true,
        .borderless = true,
        .level = services_.dockWindowLevel + levelAboveDocks,
        .collectionBehavior = Behavior::canJoinAllSpaces | Behavior::transient |
                              Behavior::ignoresCycle | Behavior::fullScreenAuxiliary,
    });
    if (!window_) {
        throw std::logic_error("NoticePanel needs a window system");
    }
    window_->setOpaque(false);
    window_->setClearBackground(true);
    window_->setHasShadow(false);
    window_->setHidesOnDeactivate(false);
    window_->setMovable(false);
    window_->setCanBecomeKey([] { return canBecomeKey(); });
    window_->setContentView(host_);
    if (const auto view = host_->contentView()) {
        host_->addSubview(view);
    }
    if (!presentWindow_) {
        presentWindow_ = [](NoticePanel &panel) { panel.window().orderFrontRegardless(); };
    }
}

void NoticePanel::present(Rect contentFrame) {
    // Content of 200 by 40 at 100,100 gives a window of 232 by 72 at 84,84; the content view at
    // 16,16 inside it lands on 100,100 again.
    const Rect frame{{contentFrame.origin.x - margin, contentFrame.origin.y - margin},
                     {contentFrame.size.width + 2 * margin, contentFrame.size.height + 2 * margin}};
    window_->setFrame(frame, true);
    host_->setFrame({{0, 0}, frame.size});
    if (const auto view = host_->contentView()) {
        view->setFrame({{margin, margin}, contentFrame.size});
        view->setNeedsLayout();
        view->layoutIfNeeded();
    }
    // Follows the host's setFrame, because the area is computed from its bounds.
    host_->updateTrackingAreas();
    const bool reduced = services_.reducesMotion && services_.reducesMotion();
    if (reduced || window_->isVisible()) {
        presentWindow_(*this);
        window_->setAlpha(1);
        window_->setIgnoresMouseEvents(false);
        return;
    }
    // Made transparent before it comes on screen, so it does not appear at full opacity ahead of
    // the fade.
    window_->setAlpha(0);
    presentWindow_(*this);
    window_->animateAlpha(1, fadeDuration, [] {});
}

void NoticePanel::dismiss() {
    if (!window_->isVisible()) {
        return;
    }
    if (services_.reducesMotion && services_.reducesMotion()) {
        window_->orderOut();
        return;
    }
    // A click during the fade passes through to what lies beneath.
    window_->setIgnoresMouseEvents(true);
    // The completion does nothing when the panel is gone by then. The weak pointer is set only for
    // a panel owned by a shared_ptr, as make gives; otherwise the window would fade but never be
    // ordered out.
    window_->animateAlpha(0, fadeDuration, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->window_->orderOut();
            self->window_->setAlpha(1);
            self->window_->setIgnoresMouseEvents(false);
        }
    });
}

} // namespace moorlane
