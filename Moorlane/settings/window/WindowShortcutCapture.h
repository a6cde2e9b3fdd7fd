// The shortcut recorder's key-receiving view and its recording, as the settings window routes
// keys to them: while a recording captures, the capture view hands every key to it. The
// Windows page's recorder comes with that page; until then these carry what the window needs.
//
//     auto capture = std::make_shared<WindowShortcutCaptureView>();
//     capture->recording = recording;          // isRecording, isCapturing, cancel, receive
//     window.contentView()->addSubview(capture);  // registers itself with a settings window
//
// Main thread.
#pragma once

#include "platform/input/KeyCodes.h"
#include "platform/windows/View.h"

#include <cstdint>
#include <memory>

namespace moorlane {

class WindowShortcutRecording {
  public:
    virtual ~WindowShortcutRecording() = default;
    virtual bool isRecording() const = 0;
    virtual bool isCapturing() const = 0;
    // Clears the candidate and stops recording and capturing.
    virtual void cancel() = 0;
    // A key pressed while capturing.
    virtual void receive(std::uint16_t keyCode, platform::ModifierFlags flags) = 0;
};

class WindowShortcutCaptureView : public platform::View {
  public:
    std::shared_ptr<WindowShortcutRecording> recording;

    bool acceptsFirstResponder() const override { return true; }
    // While capturing, the key goes to the recording; otherwise it goes on.
    void keyDown(const platform::Event &event) override;
    // In a settings window, it becomes that window's shortcut capture.
    void didMoveToWindow() override;
};

} // namespace moorlane
