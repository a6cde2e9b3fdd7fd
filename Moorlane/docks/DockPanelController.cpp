#include "Moorlane/docks/DockPanelController.h"

#include "core/foundation/Unicode.h"
#include "core/layout/DockMetrics.h"
#include "core/layout/DockPlacement.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>

namespace moorlane {

namespace {

constexpr double fadeSeconds = 0.25;
constexpr double overlapOpacity = 0.35;

} // namespace

DockPanelController::Host DockPanelController::defaultHost() {
    platform::Platform &live = platform::Platform::current();
    return {
        .presentWindow =
            [](const platform::WindowStyle &style) -> std::shared_ptr<platform::Window> {
            platform::WindowSystem *windows = platform::Platform::current().windows.get();
            return windows ? windows->makeWindow(style) : nullptr;
        },
        .after =
            [](double delay, std::function<void()> work) {
                platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
                return loop ? loop->postAfter(delay, std::move(work)) : platform::WorkItem{};
            },
        .observers = [] { return std::vector<BarObserver *>{}; },
        .pointerPushes = [](DockEdge, const std::string &) {},
        .dockWindowLevel = live.windowServer ? live.windowServer->dockWindowLevel() : 0,
    };
}

DockPanelController::DockPanelController(Uuid dockID, Host host)
    : dockID_(dockID), host_(std::move(host)),
      delayedHide_(DockSettings::defaultAutohideHideDelay, host_.after) {}

DockPanelController::~DockPanelController() {
    labelHide_.cancel();
    delayedHide_.cancel();
}

double DockPanelController::flashDuration(const std::string &text) {
    const double characters = static_cast<double>(unicode::graphemeCount(text));
    return std::max(4.0, std::min(15.0, 0.06 * characters + 2));
}

void DockPanelController::ensureWindows() {
    if (panel_ || !host_.presentWindow) {
        return;
    }
    const platform::WindowStyle style{
        .level = host_.dockWindowLevel + 1,
        .collectionBehavior = platform::CollectionBehavior::docks,
    };
    panel_ = host_.presentWindow(style);
    label_ = host_.presentWindow(style);
    if (panel_) {
        panel_->setCanBecomeKey([weak = weak_from_this()] {
            const auto self = weak.lock();
            return self && self->allowsKeyFocus_;
        });
    }
    if (label_) {
        label_->setIgnoresMouseEvents(true);
    }
}

void DockPanelController::update(const platform::ScreenRecord &screen, const DockConfig &config,
                                 const std::vector<Tile> &tiles, const DockSettings &settings,
                                 bool parksNow) {
    closed_ = false;
    closeReason_.reset();
    config_ = config;
    displayUUID_ = config.displayUUID;
    barView_.tiles = tiles;
    parks = parksNow;
    fadesWhenOverlapped_ = settings.effectiveAppearance(config.id).fadeWhenOverlapped;
    delayedHide_.delay = settings.autohideHideDelay;

    const Rect area = DockPlacement::area(
        screen.frame, screen.visibleFrame, config, settings, [](const Uuid &) { return 0.0; },
        std::nullopt);
    const EffectiveDockAppearance appearance = settings.effectiveAppearance(config.id);
    const DockMetrics metrics(appearance.iconSize, appearance.edgeMargin, appearance.spacing,
                              appearance.roundness, config.rows.value_or(1), config.columns,
                              config.edge == DockEdge::bottom || config.edge == DockEdge::right);
    const std::vector<TileSlot> slots(tiles.size(), TileSlot::icon);
    const DockPlacement placed = DockPlacement::compute(
        area, config.edge, DockPlacement::alignment(config, settings, std::nullopt), slots,
        std::vector<bool>(slots.size(), true), metrics, std::nullopt, std::nullopt, config.floating,
        config.zone);

    barFrame = placed.barFrame;
    tabStripFrame = placed.tabStripFrame;
    windowFrame_ = placed.windowFrame;
    parkedFrame_ = DockPlacement::parkedWindowFrame(area, config.edge, 0);
    pointerRegions = placed.restingPointerRegions(config.edge);
    footprint_ = placed.footprint(config.edge);

    ensureWindows();
    if (parks && !isHeld()) {
        park();
    } else {
        isParked = false;
        if (panel_) {
            panel_->setFrame(windowFrame_, true);
        }
    }
    if (panel_) {
        panel_->orderFrontRegardless();
    }
    refreshOverlapOpacity();
}

void DockPanelController::park() {
    isParked = true;
    if (panel_) {
        panel_->setFrame(parkedFrame_, true);
    }
    if (label_) {
        label_->orderOut();
    }
}

void DockPanelController::close(bool fading, DockDiagnostics::Reason diagnosticReason) {
    closed_ = true;
    closeReason_ = diagnosticReason;
    delayedHide_.cancel();
    labelHide_.cancel();
    flashing = false;
    if (label_) {
        label_->orderOut();
    }
    if (!panel_) {
        return;
    }
    if (fading) {
        panel_->animateAlpha(0, fadeSeconds, [weak = std::weak_ptr(panel_)] {
            if (const auto panel = weak.lock()) {
                panel->orderOut();
            }
        });
    } else {
        panel_->orderOut();
    }
}

void DockPanelController::fadeIn() {
    if (!panel_) {
        return;
    }
    panel_->setAlpha(0);
    panel_->animateAlpha(1, fadeSeconds, [] {});
}

void DockPanelController::flash(const std::string &text) {
    ensureWindows();
    flashing = true;
    labelText_ = text;
    if (label_) {
        label_->orderFrontRegardless();
    }
    labelHide_.cancel();
    if (!host_.after) {
        return;
    }
    labelHide_ = host_.after(flashDuration(text), [weak = weak_from_this(), text] {
        const auto self = weak.lock();
        if (!self || !self->flashing || self->labelText_ != text) {
            return;
        }
        self->flashing = false;
        self->labelText_.clear();
        if (self->label_) {
            self->label_->orderOut();
        }
    });
}

bool DockPanelController::isHeld() const {
    return pointerInside || menuOpen || dragging || isHeldByShortcut || !extraHolds.empty();
}

void DockPanelController::reveal() {
    delayedHide_.cancel();
    if (!isParked) {
        return;
    }
    isParked = false;
    refreshOverlapOpacity();
    if (panel_) {
        panel_->setFrame(windowFrame_, true);
    }
}

void DockPanelController::scheduleHide() {
    delayedHide_.cancel();
    if (!parks || isHeld()) {
        return;
    }
    delayedHide_.schedule([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || !self->parks || self->isHeld() || self->closed_) {
            return;
        }
        self->park();
        self->refreshOverlapOpacity();
    });
}

void DockPanelController::refreshOverlapOpacity() {
    const bool keyHeld = panel_ && panel_->isKey();
    const bool fades = fadesWhenOverlapped_ && overlapsWindow && !isParked && !isHeld() && !keyHeld;
    barView_.setOpacity(fades ? overlapOpacity : 1);
}

void DockPanelController::setAllowsKeyFocus(bool allows) { allowsKeyFocus_ = allows; }

void DockPanelController::dragBegan() {
    dragging = true;
    if (host_.observers) {
        for (BarObserver *observer : host_.observers()) {
            observer->dragBegan(dockID_);
        }
    }
}

void DockPanelController::dragEnded() {
    dragging = false;
    if (host_.observers) {
        for (BarObserver *observer : host_.observers()) {
            observer->dragEnded(dockID_);
        }
    }
}

} // namespace moorlane
