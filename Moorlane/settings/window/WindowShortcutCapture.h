// The shortcut recorder's key-receiving view, as the settings window routes keys to it: while
// its recording captures, the capture view hands every key to it.
//
//     auto capture = std::make_shared<WindowShortcutCaptureView>();
//     capture->setRecording(recording);        // follows its capturing with the first responder
//     window.contentView()->addSubview(capture);  // registers itself with a settings window
//
// Main thread.
#pragma once

#include "Moorlane/settings/windows/WindowShortcutRecording.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/runtime/Subscription.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

#include <memory>
#include <utility>

namespace moorlane {

class WindowShortcutCaptureView : public platform::View {
  public:
    std::shared_ptr<WindowShortcutRecording> recording;

    // Sets `recording` and follows it: when it starts capturing the view becomes its window's
    // first responder, and when it stops, a view that is first responder gives that up. The
    // current value is not acted on, nor a repeated one.
    void setRecording(std::shared_ptr<WindowShortcutRecording> next) {
        if (next == recording) {
            return;
        }
        recording = std::move(next);
        captureObserver_ = platform::Subscription();
        if (!recording) {
            return;
        }
        bool first = true;
        captureObserver_ = recording->onCapturingChange([this, first](bool capturing) mutable {
            if (std::exchange(first, false)) {
                return;
            }
            platform::Window *host = window();
            if (host == nullptr) {
                return;
            }
            if (capturing) {
                host->makeFirstResponder(this);
            } else if (host->firstResponder() == this) {
                host->makeFirstResponder(nullptr);
            }
        });
    }

    bool acceptsFirstResponder() const override { return true; }
    // While capturing, the key goes to the recording; otherwise it goes on.
    void keyDown(const platform::Event &event) override;
    // While it is first responder and capturing, Command combinations reach the recording
    // before menus and buttons.
    bool performKeyEquivalent(const platform::Event &event) override {
        if (window() == nullptr || window()->firstResponder() != this || !recording ||
            !recording->isCapturing()) {
            return false;
        }
        recording->receive(event.keyCode, event.modifiers);
        return true;
    }
    // In a settings window, it becomes that window's shortcut capture.
    void didMoveToWindow() override;

  private:
    platform::Subscription captureObserver_;
};

} // namespace moorlane
