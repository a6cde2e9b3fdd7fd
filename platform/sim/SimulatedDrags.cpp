#include "platform/sim/SimulatedDrags.h"

#include "platform/input/Event.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <string>
#include <utility>

namespace moorlane::platform::sim {

struct SimulatedDrags::Session {
    Session(CallLog &log, std::int32_t ownPID) : pasteboard(log, ownPID) {}
    ~Session() {
        periodic.stop();
        spring.cancel();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    SimulatedPasteboard pasteboard;
    // Held until the end, so the source can hear it.
    std::shared_ptr<View> sourceView;
    DragSource *source = nullptr;
    bool fromThisProcess = false;
    // What another application allows.
    unsigned outsideMask = DragOperation::none;
    std::uint64_t sequence = 0;
    Point start{};
    Point location{};
    ModifierFlags modifiers{};
    // Where the images were at the start.
    std::vector<ShownImage> images;

    std::weak_ptr<View> destinationView;
    DragDestination *destination = nullptr;
    unsigned operation = DragOperation::none;

    Timer periodic;
    WorkItem spring;
    bool springArmed = false;
    // Activated since springLoading last answered false.
    bool springDone = false;
};

namespace {

// Whether the destination takes one of the types the pasteboard holds.
bool dragsTake(const DragDestination &destination, const Pasteboard &pasteboard) {
    const std::vector<std::string> types = destination.registeredTypes();
    return std::any_of(types.begin(), types.end(),
                       [&](const std::string &type) { return pasteboard.data(type).has_value(); });
}

} // namespace

SimulatedDrags::SimulatedDrags(CallLog &log, MainLoop &loop, WindowSystem &windows,
                               std::int32_t ownPID)
    : log_(log), loop_(loop), windows_(windows), ownPID_(ownPID) {}

SimulatedDrags::~SimulatedDrags() = default;

bool SimulatedDrags::isDragging() const { return session_ && session_->fromThisProcess; }

void SimulatedDrags::begin(View &source, DragSource &dragSource, std::vector<DragItem> items,
                           const Event &event, bool animatesBackOnFail) {
    if (items.empty() || session_) {
        log_.record({"drags", "begin", {std::to_string(items.size())}, "refused"});
        return;
    }
    auto session = std::make_unique<Session>(log_, ownPID_);
    session->sourceView = source.shared_from_this();
    session->source = &dragSource;
    session->fromThisProcess = true;
    session->start = event.screenLocation;
    session->location = event.screenLocation;
    session->modifiers = event.modifiers;
    std::vector<PasteboardItem> written;
    for (DragItem &item : items) {
        Rect frame = source.convertToView(item.imageFrame, nullptr);
        if (const Window *window = source.window()) {
            frame.origin = window->convertToScreen(frame.origin);
        }
        session->images.push_back({frame, std::move(item.image)});
        written.push_back(std::move(item.item));
    }
    session->pasteboard.write(std::move(written));
    animatesBack_ = animatesBackOnFail;
    log_.record({"drags",
                 "begin",
                 {std::to_string(session->images.size()),
                  DragOperation::describe(dragSource.sourceMask(true))}});
    start(std::move(session));
}

void SimulatedDrags::startFromOutside(std::vector<PasteboardItem> items, std::int32_t pid,
                                      unsigned mask, Point screen, ModifierFlags modifiers) {
    if (session_) {
        cancel();
    }
    auto session = std::make_unique<Session>(log_, ownPID_);
    session->outsideMask = mask;
    session->start = screen;
    session->location = screen;
    session->modifiers = modifiers;
    session->pasteboard.writeAs(pid, std::move(items));
    animatesBack_ = false;
    log_.record({"drags", "outside", {std::to_string(pid), DragOperation::describe(mask)}});
    start(std::move(session));
    evaluate(true);
}

void SimulatedDrags::start(std::unique_ptr<Session> session) {
    session->sequence = ++sequence_;
    session->periodic = loop_.startRepeating(periodicInterval, 0, [this] { periodic(); });
    session_ = std::move(session);
}

DraggingInfo SimulatedDrags::info() const {
    const Session &s = *session_;
    const std::shared_ptr<View> over = s.destinationView.lock();
    const Window *window = over ? over->window() : nullptr;
    unsigned mask = s.outsideMask;
    if (s.source != nullptr) {
        mask = s.source->sourceMask(windows_.windowAt(s.location) != nullptr);
    }
    if (s.modifiers.contains(Modifier::option)) {
        mask &= DragOperation::copy;
    }
    return DraggingInfo{
        .pasteboard = s.pasteboard,
        .locationInWindow = window != nullptr ? window->convertFromScreen(s.location) : s.location,
        .sourceMask = mask,
        .modifiers = s.modifiers,
        .fromThisProcess = s.fromThisProcess,
        .sequence = s.sequence,
        .screenLocation = s.location,
    };
}

void SimulatedDrags::movePointer(Point screen, ModifierFlags modifiers) {
    if (!session_) {
        return;
    }
    session_->location = screen;
    session_->modifiers = modifiers;
    evaluate(true);
}

void SimulatedDrags::periodic() {
    if (session_) {
        evaluate(false);
    }
}

void SimulatedDrags::evaluate(bool moved) {
    Session &s = *session_;
    const std::uint64_t sequence = s.sequence;
    const auto still = [&] { return session_ && session_->sequence == sequence; };

    // The window server's hit test: the window under the pointer, its deepest view there, and
    // the nearest view up from it that takes the drag.
    std::shared_ptr<View> found;
    DragDestination *destination = nullptr;
    if (const std::shared_ptr<Window> window = windows_.windowAt(s.location)) {
        if (const std::shared_ptr<View> content = window->contentView()) {
            for (View *view = content->hitTest(window->convertFromScreen(s.location));
                 view != nullptr; view = view->superview()) {
                auto *candidate = dynamic_cast<DragDestination *>(view);
                if (candidate != nullptr && dragsTake(*candidate, s.pasteboard)) {
                    found = view->shared_from_this();
                    destination = candidate;
                    break;
                }
            }
        }
    }

    const std::shared_ptr<View> current = s.destinationView.lock();
    if (found != current || (current && destination != s.destination)) {
        if (current && s.destination != nullptr) {
            s.destination->exited(info());
            log_.record({"drags", "exited"});
            if (!still()) {
                return;
            }
        }
        s.spring.cancel();
        s.springArmed = false;
        s.springDone = false;
        s.destinationView = found;
        s.destination = destination;
        s.operation = DragOperation::none;
        if (found) {
            const DraggingInfo now = info();
            const unsigned answered = destination->entered(now) & now.sourceMask;
            log_.record({"drags", "entered", {}, DragOperation::describe(answered)});
            if (!still()) {
                return;
            }
            s.operation = answered;
            askSpring(*destination, info());
        }
        return;
    }
    if (!current) {
        return;
    }
    if (moved || s.destination->wantsPeriodicUpdates()) {
        const DraggingInfo now = info();
        const unsigned answered = s.destination->updated(now) & now.sourceMask;
        if (!still()) {
            return;
        }
        s.operation = answered;
        askSpring(*s.destination, info());
    }
}

void SimulatedDrags::askSpring(DragDestination &destination, const DraggingInfo &info) {
    Session &s = *session_;
    if (!destination.springLoading(info)) {
        if (session_ && session_->sequence == info.sequence) {
            s.spring.cancel();
            s.springArmed = false;
            s.springDone = false;
        }
        return;
    }
    if (!session_ || session_->sequence != info.sequence || s.springArmed || s.springDone) {
        return;
    }
    s.springArmed = true;
    const std::uint64_t sequence = s.sequence;
    s.spring = loop_.postAfter(
        springDelay_, [this, sequence] { springFired(sequence); }, RunLoopModes::common);
}

void SimulatedDrags::springFired(std::uint64_t sequence) {
    if (!session_ || session_->sequence != sequence || !session_->springArmed) {
        return;
    }
    Session &s = *session_;
    s.springArmed = false;
    s.springDone = true;
    const std::shared_ptr<View> over = s.destinationView.lock();
    if (over && s.destination != nullptr) {
        log_.record({"drags", "springActivated"});
        s.destination->springActivated(info());
    }
}

void SimulatedDrags::release(Point screen) {
    if (!session_) {
        return;
    }
    if (screen != session_->location) {
        movePointer(screen, session_->modifiers);
        if (!session_) {
            return;
        }
    }
    finish(/*dropped=*/true);
}

void SimulatedDrags::cancel() {
    if (session_) {
        log_.record({"drags", "cancel"});
        finish(/*dropped=*/false);
    }
}

void SimulatedDrags::finish(bool dropped) {
    // Told while the session still lends its pasteboard, but no longer running.
    const DraggingInfo last = info();
    const std::unique_ptr<Session> s = std::move(session_);
    s->periodic.stop();
    s->spring.cancel();
    const std::shared_ptr<View> over = s->destinationView.lock();
    unsigned operation = over ? s->operation : DragOperation::none;
    if (!dropped) {
        operation = DragOperation::none;
    }
    if (over && s->destination != nullptr) {
        if (operation != DragOperation::none) {
            const bool performed = s->destination->perform(last);
            log_.record({"drags", "perform", {}, performed ? "" : "refused"});
            if (!performed) {
                operation = DragOperation::none;
            }
        } else {
            s->destination->exited(last);
            log_.record({"drags", "exited"});
        }
        s->destination->ended(last);
    }
    log_.record({"drags", "ended", {DragOperation::describe(operation)}});
    if (s->source != nullptr) {
        s->source->ended(s->location, operation);
    }
}

unsigned SimulatedDrags::operation() const {
    return session_ && !session_->destinationView.expired() ? session_->operation
                                                            : DragOperation::none;
}

unsigned SimulatedDrags::currentMask() const {
    return session_ ? info().sourceMask : DragOperation::none;
}

const Pasteboard *SimulatedDrags::pasteboard() const {
    return session_ ? &session_->pasteboard : nullptr;
}

View *SimulatedDrags::destination() const {
    return session_ ? session_->destinationView.lock().get() : nullptr;
}

std::vector<SimulatedDrags::ShownImage> SimulatedDrags::images() const {
    if (!session_) {
        return {};
    }
    std::vector<ShownImage> shown = session_->images;
    const double dx = session_->location.x - session_->start.x;
    const double dy = session_->location.y - session_->start.y;
    for (ShownImage &image : shown) {
        image.screenFrame.origin = {image.screenFrame.origin.x + dx,
                                    image.screenFrame.origin.y + dy};
    }
    return shown;
}

} // namespace moorlane::platform::sim
