#include "Moorlane/settings/presets/EndsEditingOutside.h"

#include "platform/input/KeyCodes.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"

namespace moorlane {

namespace {

// The hosting view of the event's window while a text field of its tree is being edited: the
// window's first responder is then that view, acting as the field editor.
ui::HostingView *outsideEditingHost(const platform::Event &event) {
    if (event.window == nullptr) {
        return nullptr;
    }
    auto *hosting = dynamic_cast<ui::HostingView *>(event.window->firstResponder());
    return hosting && hosting->host().isEditingText() ? hosting : nullptr;
}

} // namespace

EndsEditingOutside::EndsEditingOutside(Field field, std::function<std::string()> discard,
                                       std::function<void(const std::string &)> commit)
    : field_(std::move(field)), discard_(std::move(discard)), commit_(std::move(commit)) {}

EndsEditingOutside::~EndsEditingOutside() { stop(); }

std::function<bool()> &EndsEditingOutside::compositionOpen() {
    static std::function<bool()> open;
    return open;
}

void EndsEditingOutside::start(platform::EventMonitors &monitors) {
    stop();
    monitor_ = monitors.addLocal(
        platform::EventMask::of(platform::EventType::leftDown) | platform::EventType::rightDown |
            platform::EventType::keyDown,
        [weak = std::weak_ptr<EndsEditingOutside *>(self_)](
            const platform::Event &event) -> std::optional<platform::Event> {
            const auto self = weak.lock();
            return self ? (*self)->handle(event) : std::optional<platform::Event>(event);
        });
}

void EndsEditingOutside::stop() {
    if (monitor_) {
        monitor_->remove();
        monitor_.reset();
    }
}

std::optional<platform::Event> EndsEditingOutside::handle(const platform::Event &event) {
    ui::HostingView *hosting = outsideEditingHost(event);
    if (!hosting) {
        return event;
    }
    if (event.type == platform::EventType::leftDown ||
        event.type == platform::EventType::rightDown) {
        const Point point = hosting->convertFromView(event.locationInWindow, nullptr);
        const std::optional<Rect> frame = field_.frame ? field_.frame() : std::nullopt;
        if (!frame || !frame->contains(point)) {
            commit_(field_.text());
            field_.end();
        }
        // The click still does what it was aimed at.
        return event;
    }
    if (event.type == platform::EventType::keyDown && event.keyCode == platform::KeyCode::escape &&
        !(compositionOpen() && compositionOpen()())) {
        field_.setText(discard_());
        field_.end();
        return std::nullopt;
    }
    return event;
}

} // namespace moorlane
