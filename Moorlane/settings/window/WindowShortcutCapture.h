// The shortcut recorder's key-receiving view, as the settings window routes keys to it: while
// its recording captures, the capture view hands every key to it.
//
//     auto capture = std::make_shared<WindowShortcutCaptureView>();
//     capture->recording = recording;          // a WindowShortcutRecording
//     window.contentView()->addSubview(capture);  // registers itself with a settings window
//
// Main thread.
#pragma once

#include "Moorlane/settings/windows/WindowShortcutRecording.h"
#include "platform/input/KeyCodes.h"
#include "platform/windows/View.h"

#include <memory>

namespace moorlane {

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
