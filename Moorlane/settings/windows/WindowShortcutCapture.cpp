/*
 * Carries keys to a WindowShortcutRecording from the view's own key events and from the key
 * capture in the node tree. Both ways end in capture(), which takes a key only while the recording
 * captures and no sheet is attached. The recording's capturing state in turn moves the window's
 * first responder to the view and away from it.
 */
#include "Moorlane/settings/windows/WindowShortcutCapture.h"

#include "Moorlane/support/StringTables.h"
#include "platform/windows/Window.h"

#include <utility>

namespace moorlane {

namespace {

// One hook for all views, made on first use, so static initialization order doesn't matter. It is
// empty until setPlacement, and didMoveToWindow then skips it.
WindowShortcutCaptureView::Placement &capturePlacementHook() {
    static WindowShortcutCaptureView::Placement placement;
    return placement;
}

} // namespace

void WindowShortcutCaptureView::setRecording(std::shared_ptr<WindowShortcutRecording> next) {
    if (next == recording) {
        return;
    }
    recording = std::move(next);
    // Dropped before the null check, so a view set to no recording stops following the old one.
    captureObserver_ = platform::Subscription();
    if (!recording) {
        return;
    }
    bool first = true;
    captureObserver_ = recording->onCapturingChange([this, first](bool capturing) mutable {
        if (std::exchange(first, false)) {
            return;
        }
        // Looked up at each change, as the view may have entered or left a window since it
        // subscribed.
        platform::Window *host = window();
        if (host == nullptr) {
            return;
        }
        // When capturing stops, the view gives up first responder only if it still is that, so
        // focus already taken by another control stays there.
        if (capturing) {
            host->makeFirstResponder(this);
        } else if (host->firstResponder() == this) {
            host->makeFirstResponder(nullptr);
        }
    });
}

bool WindowShortcutCaptureView::capturesHere() const {
    // An attached sheet's keys are its own.
    return recording && recording->isCapturing() &&
           !(window() != nullptr && window()->hasAttachedSheet());
}

bool WindowShortcutCaptureView::capture(std::uint16_t keyCode, platform::ModifierFlags flags) {
    if (!capturesHere()) {
        return false;
    }
    // Held: the key may end the recorder that holds the view.
    const std::shared_ptr<WindowShortcutRecording> held = recording;
    held->receive(keyCode, flags);
    return true;
}

void WindowShortcutCaptureView::keyDown(const platform::Event &event) {
    if (!capture(event.keyCode, event.modifiers)) {
        View::keyDown(event);
    }
}

bool WindowShortcutCaptureView::performKeyEquivalent(const platform::Event &event) {
    if (window() == nullptr || window()->firstResponder() != this) {
        return false;
    }
    return capture(event.keyCode, event.modifiers);
}

void WindowShortcutCaptureView::didMoveToWindow() {
    if (window() == nullptr) {
        return;
    }
    if (const Placement place = capturePlacementHook()) {
        place(*this);
    }
}

void WindowShortcutCaptureView::setPlacement(Placement placement) {
    capturePlacementHook() = std::move(placement);
}

std::string windowShortcutCaptureHelp() {
    return StringTables::lookup("Press a shortcut. Escape cancels recording.");
}

ui::Node windowShortcutCapture(const std::shared_ptr<WindowShortcutCaptureView> &view,
                               std::string label) {
    // The node's callbacks hold the view weakly: once the view is gone, keys are reported as not
    // taken and there is no platform view.
    const std::weak_ptr<WindowShortcutCaptureView> weak = view;
    const bool capturing = view && view->recording && view->recording->isCapturing();
    return ui::keyCapture(ui::KeyCapture{
        .label = std::move(label),
        .capturing = capturing,
        .key =
            [weak](const ui::KeyPress &press) {
                const std::shared_ptr<WindowShortcutCaptureView> live = weak.lock();
                return live && live->capture(press.keyCode, press.modifiers);
            },
        .help = windowShortcutCaptureHelp(),
        .firstResponderChanged = {},
        .platformView = [weak]() -> std::shared_ptr<platform::View> { return weak.lock(); },
    });
}

} // namespace moorlane
