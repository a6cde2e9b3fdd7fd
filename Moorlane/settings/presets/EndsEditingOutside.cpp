/*
 * Watches mouse and key presses while a text field is edited and decides whether one of them ends
 * the editing. start installs a local monitor that passes events to handle; handle finds the tree
 * an event belongs to, asks it for its open field editor and then commits, discards or lets the
 * event through. Both endings run the owner's callback before the editor is told to end, so an
 * owner that stores its draft on losing focus finds the text already settled. stop, which the
 * destructor calls too, takes the monitor away.
 */
#include "Moorlane/settings/presets/EndsEditingOutside.h"

#include "platform/input/KeyCodes.h"
#include "platform/ui/Host.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"

namespace moorlane {

namespace {

// The tree an event concerns, with the event's point in it.
struct EventTree {
    ui::Host *host = nullptr;
    Point point{};
};

// A host that is passing an event right now comes first and needs no window. Otherwise the event
// must have a window whose first responder is a HostingView; without that there is no tree, and
// handle passes the event on unchanged.
std::optional<EventTree> eventTree(const platform::Event &event) {
    if (ui::Host *host = ui::Host::passing()) {
        return EventTree{host, host->treePoint(event)};
    }
    if (event.window == nullptr) {
        return std::nullopt;
    }
    auto *hosting = dynamic_cast<ui::HostingView *>(event.window->firstResponder());
    if (!hosting) {
        return std::nullopt;
    }
    // The event's location is in window coordinates, while handle compares the point with a frame
    // in the tree, so it is converted here.
    return EventTree{&hosting->host(), hosting->convertFromView(event.locationInWindow, nullptr)};
}

} // namespace

EndsEditingOutside::EndsEditingOutside(std::function<void()> discard,
                                       std::function<void(const std::string &)> commit)
    : discard_(std::move(discard)), commit_(std::move(commit)) {}

EndsEditingOutside::~EndsEditingOutside() { stop(); }

void EndsEditingOutside::start(platform::EventMonitors &monitors) {
    // Removing the earlier monitor first keeps a second start from leaving two installed.
    stop();
    monitor_ = monitors.addLocal(
        platform::EventMask::of(platform::EventType::leftDown) | platform::EventType::rightDown |
            platform::EventType::keyDown,
        [weak = std::weak_ptr<EndsEditingOutside *>(self_)](
            const platform::Event &event) -> std::optional<platform::Event> {
            // The monitor holds self_ weakly, so a call that comes after the object has gone finds
            // nothing to lock and passes the event on.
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
    const std::optional<EventTree> tree = eventTree(event);
    const std::optional<ui::Host::FieldEditor> editor =
        tree ? tree->host->fieldEditor() : std::nullopt;
    if (!editor) {
        return event;
    }
    const auto end = [&editor] {
        if (editor->endEditing) {
            editor->endEditing();
        }
    };
    if (event.type == platform::EventType::leftDown ||
        event.type == platform::EventType::rightDown) {
        // A click inside the field's frame neither commits nor ends anything.
        if (!editor->frame.contains(tree->point)) {
            commit_(editor->text);
            end();
        }
        // The click still does what it was aimed at.
        return event;
    }
    // While an input method is composing, Escape is passed on like other keys, so it can act on
    // the composition.
    if (event.type == platform::EventType::keyDown && event.keyCode == platform::KeyCode::escape &&
        !editor->composing) {
        discard_();
        end();
        return std::nullopt;
    }
    return event;
}

} // namespace moorlane
