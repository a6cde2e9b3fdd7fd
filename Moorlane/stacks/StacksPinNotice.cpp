// The stacks feature's pin notice: shown next to its dock after a grouping pinned further items,
// ended by a close, an undo, its time-out, another notice or any other settings change.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/kit/NoticePanel.h"
#include "Moorlane/kit/ToastView.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/StringTables.h"
#include "core/layout/DockGeometry.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/HostingView.h"

#include <algorithm>

namespace moorlane {

// Settings snapshots are equal when they are the same object, are both absent, or hold equal
// values; the pointer test comes first and spares the full comparison.
bool StacksFeature::PinNotice::operator==(const PinNotice &other) const {
    const auto same = [](const std::shared_ptr<const DockSettings> &a,
                         const std::shared_ptr<const DockSettings> &b) {
        return a == b || (a && b && *a == *b);
    };
    return id == other.id && text == other.text && dockID == other.dockID &&
           same(before, other.before) && same(after, other.after);
}

// Names at most two items and counts the rest: five names give the first two and "3 more". No
// names give no text, which showPinNotice takes as nothing to show.
std::optional<std::string> StacksFeature::pinNoticeText(const std::vector<std::string> &names) {
    switch (names.size()) {
    case 0:
        return std::nullopt;
    case 1:
        return formatText("To keep the order, %@ was also pinned.", {names[0]});
    case 2:
        return formatText("To keep the order, %@ and %@ were also pinned.", {names[0], names[1]});
    default:
        return formatText("To keep the order, %@, %@ and %d more were also pinned.",
                          {names[0], names[1], names.size() - 2});
    }
}

void StacksFeature::showPinNotice(const std::vector<std::string> &names, const DockSettings &before,
                                  const Uuid &dockID) {
    const std::optional<std::string> text = pinNoticeText(names);
    // The settings as they are now, so the caller must have applied its change already.
    const DockSettings *after = host_ ? host_->settings() : nullptr;
    if (!after || !text) {
        return;
    }
    // Comes after the checks, so a call with nothing to tell leaves an earlier notice in place.
    // Clearing also resets the hover and focus flags for the new one.
    dismissPinNotice();
    const Uuid noticeID = Uuid::random();
    // Recorded before any panel exists. If no panel can be shown, the notice is still announced
    // and undoPinNotice still has both snapshots to work with.
    pinNotice_ = PinNotice{.id = noticeID,
                           .text = *text,
                           .dockID = dockID,
                           .before = std::make_shared<const DockSettings>(before),
                           .after = std::make_shared<const DockSettings>(*after)};
    host_->announce(*text);
    if (!host_->started()) {
        return;
    }
    // Started before the panel is built, so a notice without a panel runs out as well.
    scheduleNoticeEnd(noticeID);
    const auto controller = host_->controller(dockID);
    platform::Fonts *fonts = platform::Platform::current().fonts.get();
    if (!controller || !controller->screen() || !fonts) {
        return;
    }
    const platform::ScreenRecord &screen = *controller->screen();
    const Rect area = DockGeometry::barArea(screen.frame, screen.visibleFrame);

    // The callbacks hold a weak handle only: they don't keep the feature alive, and a call that
    // can no longer lock it does nothing.
    const std::weak_ptr<StacksFeature *> weakSelf = self_;
    ToastView view{
        .toast = SettingsToast{.id = Uuid::random(),
                               .text = *text,
                               .action = SettingsToast::Action::undo},
        .undo =
            [weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    (*self)->undoPinNotice();
                }
            },
        .redo = [] {},
        .dismiss =
            [weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    (*self)->dismissPinNotice();
                }
            },
        .focusChanged =
            [weakSelf, noticeID](bool focused) {
                if (const auto self = weakSelf.lock()) {
                    (*self)->noticeReported(noticeID, false, focused);
                }
            },
    };
    const auto toast = std::make_shared<ui::HostingView>(ui::Node(view), *text);
    auto noticePanel = NoticePanel::make(std::shared_ptr<platform::View>(toast));
    noticePanel->window().setTitle(*text);
    noticePanel->host().onHover = [weakSelf, noticeID](bool inside) {
        if (const auto self = weakSelf.lock()) {
            (*self)->noticeReported(noticeID, true, inside);
        }
    };

    // The message wraps at the width left beside the buttons.
    const double limit = std::min(area.size.width - 40, 560.0);
    // An area 1440 wide gives a limit of 560, one 500 wide a limit of 460. The height is the one
    // that belongs to the text wrapped at that limit.
    const Size fitting = toast->host().fittingSize({.width = limit});
    const double width = std::min(limit, fitting.width);
    const double height = fitting.height;
    const Rect dock = controller->placement()
                          ? controller->placement()->expandedWindowFrame(controller->edge())
                          : controller->baseFrame;
    Point origin{};
    // Puts the notice 8 points from the dock on its inner side, centred along it, with y growing
    // upwards. Above a bottom dock whose top is at 80 it starts at 88; beside a right dock
    // starting at 1360, a notice 300 wide starts at 1052.
    switch (controller->edge()) {
    case DockEdge::bottom:
        origin = {dock.midX() - width / 2, dock.maxY() + 8};
        break;
    case DockEdge::top:
        origin = {dock.midX() - width / 2, dock.minY() - 8 - height};
        break;
    case DockEdge::left:
        origin = {dock.maxX() + 8, dock.midY() - height / 2};
        break;
    case DockEdge::right:
        origin = {dock.minX() - 8 - width, dock.midY() - height / 2};
        break;
    }
    // A dock near a corner could push the centred notice over the edge, so the frame is clamped to
    // the bar area.
    noticePanel->present(NoticePlacement::clamp({origin, {width, height}}, area));
    pinNoticePanel_ = std::move(noticePanel);
}

// Reports carry the id of their notice, so a late one from a replaced panel can't change the flags
// of its successor. Each accepted report restarts the timing, which gives the full time again once
// pointer and focus have left.
void StacksFeature::noticeReported(const Uuid &noticeID, bool hovered, bool value) {
    if (!pinNotice_ || pinNotice_->id != noticeID) {
        return;
    }
    (hovered ? pinNoticeHovered_ : pinNoticeFocused_) = value;
    scheduleNoticeEnd(noticeID);
}

// Replaces a running timer. While the notice is hovered or focused, or VoiceOver runs, no new one
// is started and the notice stays until something else ends it.
void StacksFeature::scheduleNoticeEnd(const Uuid &noticeID) {
    pinNoticeTimer_.cancel();
    pinNoticeTimer_ = {};
    platform::Platform &live = platform::Platform::current();
    const bool voiceOver = live.accessibility && live.accessibility->voiceOverRunning();
    if (pinNoticeHovered_ || pinNoticeFocused_ || voiceOver || !live.mainLoop) {
        return;
    }
    const std::weak_ptr<StacksFeature *> weakSelf = self_;
    pinNoticeTimer_ = live.mainLoop->postAfter(pinNoticeSeconds, [weakSelf, noticeID] {
        const auto self = weakSelf.lock();
        // The id is compared again when the timer fires, so it can end only the notice it was
        // started for.
        if (self && (*self)->pinNotice_ && (*self)->pinNotice_->id == noticeID) {
            (*self)->dismissPinNotice();
        }
    });
}

void StacksFeature::dismissPinNotice() {
    pinNoticeTimer_.cancel();
    pinNoticeTimer_ = {};
    pinNotice_.reset();
    pinNoticeHovered_ = false;
    pinNoticeFocused_ = false;
    // The panel is taken out of the member before it is dismissed, so a nested call to this method
    // would find nothing left to close.
    if (const auto shown = std::move(pinNoticePanel_)) {
        pinNoticePanel_.reset();
        shown->dismiss();
    }
}

bool StacksFeature::undoPinNotice() {
    if (!host_ || !host_->settings() || !pinNotice_) {
        return false;
    }
    // Copied, because dismissing the notice clears the member that holds the snapshots.
    const PinNotice notice = *pinNotice_;
    dismissPinNotice();
    // The host's own undo step is tried first. Only if that declines is the old state applied
    // directly, and then just while the current settings still equal the snapshot after the
    // change, so that later edits are not thrown away.
    if (host_->undoStep(*notice.before, *notice.after)) {
        return true;
    }
    const DockSettings *current = host_->settings();
    if (!current || !(*current == *notice.after) || !host_->apply(*notice.before)) {
        return false;
    }
    host_->announce(StringTables::lookup("Change undone"));
    return true;
}

} // namespace moorlane
