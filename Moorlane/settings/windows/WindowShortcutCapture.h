// The shortcut recorder's key-receiving element: a key capture in the view tree, and the view
// that stands for it in a window, which the settings window routes keys to. While its recording
// captures, every key goes to the recording.
//
//     auto capture = std::make_shared<WindowShortcutCaptureView>();
//     capture->setRecording(recording);        // follows its capturing with the first responder
//     ui::Node element = windowShortcutCapture(capture, "Record launcher shortcut");
//
// Placed in a settings window, the view registers itself as that window's shortcut capture.
// Main thread.
#pragma once

#include "Moorlane/settings/windows/WindowShortcutRecording.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/runtime/Subscription.h"
#include "platform/ui/Node.h"
#include "platform/windows/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace moorlane {

class WindowShortcutCaptureView : public platform::View {
  public:
    std::shared_ptr<WindowShortcutRecording> recording;

    // Sets `recording` and follows it: when it starts capturing the view becomes its window's
    // first responder, and when it stops, a view that is first responder gives that up. The
    // current value is not acted on, nor a repeated one.
    void setRecording(std::shared_ptr<WindowShortcutRecording> next);

    bool acceptsFirstResponder() const override { return true; }
    // While capturing, the key goes to the recording; otherwise (and while a sheet is attached
    // to the window) it goes on.
    void keyDown(const platform::Event &event) override;
    // While it is first responder and capturing, Command combinations reach the recording
    // before menus and buttons.
    bool performKeyEquivalent(const platform::Event &event) override;
    // Tells the window it was placed in (see setPlacement).
    void didMoveToWindow() override;

    // A key from the tree's key capture: the recording's while it captures; whether taken.
    bool capture(std::uint16_t keyCode, platform::ModifierFlags flags);

    // How a window that routes keys to capture views learns of one placed in it; the settings
    // window installs it.
    using Placement = std::function<void(WindowShortcutCaptureView &)>;
    static void setPlacement(Placement placement);

  private:
    bool capturesHere() const;

    platform::Subscription captureObserver_;
};

// What assistive clients hear while the capture element captures.
std::string windowShortcutCaptureHelp();

// The capture element of a recorder: 1 × 1 point, labelled, first responder of its host while
// the view's recording captures, with `view` standing for it in the window.
ui::Node windowShortcutCapture(const std::shared_ptr<WindowShortcutCaptureView> &view,
                               std::string label);

} // namespace moorlane
