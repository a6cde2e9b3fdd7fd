/*
 * Draws the recorder and ties its WindowShortcutRecording to keyboard focus. The first draw
 * creates the recording, the capture view and their subscriptions, and component state keeps them
 * across redraws. Keys reach the recording through the capture view; its changes invalidate the
 * component, and the next draw picks the buttons from the recording's state. Storing is left to
 * the host's commit.
 */
#include "Moorlane/settings/windows/WindowShortcutRecorder.h"

#include "Moorlane/settings/windows/WindowShortcutCapture.h"
#include "Moorlane/settings/windows/WindowShortcutLabel.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Subscription.h"

#include <memory>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

// `record` is drawn only while idle, `apply` and `cancel` only while recording, so focus can move
// to one of them only after the redraw that brings it in.
enum class RecorderFocus { record, apply, cancel };

// What one recorder keeps while it is in the tree.
struct RecorderParts {
    std::shared_ptr<WindowShortcutRecording> recording =
        std::make_shared<WindowShortcutRecording>();
    std::shared_ptr<WindowShortcutCaptureView> view = std::make_shared<WindowShortcutCaptureView>();
    // The subscriptions are declared after the recording and the view, so they are destroyed first
    // and their callbacks end before those two are released.
    platform::Subscription recordingObserver;
    platform::Subscription capturingObserver;
    platform::Subscription candidateObserver;
};

// Runs on the next turn of the main loop, after the view has switched its buttons.
void recorderNextTurn(std::function<void()> work) {
    // Without a main loop the work is dropped, and focus is simply not moved.
    if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
        loop->post(std::move(work));
    }
}

// Called on the recorder's first draw. The callbacks copy the invalidator and the focus handle but
// hold the recording weakly and `parts` not at all, so the parts don't keep themselves alive
// through their own subscriptions.
std::shared_ptr<RecorderParts> makeRecorderParts(ui::Context &ctx,
                                                 ui::FocusState<RecorderFocus> focus) {
    auto parts = std::make_shared<RecorderParts>();
    parts->view->setRecording(parts->recording);
    const std::function<void()> redraw = ctx.invalidator();
    const std::weak_ptr<WindowShortcutRecording> weak = parts->recording;
    // Each observer hears the current value first, which moves nothing: neither focus move runs
    // when the recorder is first shown.
    bool firstRecording = true;
    parts->recordingObserver = parts->recording->onRecordingChange(
        [redraw, focus, firstRecording](bool recording) mutable {
            if (std::exchange(firstRecording, false)) {
                return;
            }
            redraw();
            // The end of recording takes "Apply" and "Cancel" away, so focus returns to "Record
            // Shortcut…" once that is drawn again.
            if (!recording) {
                recorderNextTurn([focus]() mutable { focus.set(RecorderFocus::record); });
            }
        });
    bool firstCapturing = true;
    parts->capturingObserver = parts->recording->onCapturingChange(
        [redraw, focus, weak, firstCapturing](bool capturing) mutable {
            if (std::exchange(firstCapturing, false)) {
                return;
            }
            redraw();
            const std::shared_ptr<WindowShortcutRecording> live = weak.lock();
            // Capturing that ends while recording goes on means an acceptable candidate, so focus
            // goes to "Apply". After cancel(), isRecording() is already false here, and the
            // recording observer moves the focus instead.
            if (live && live->isRecording() && !capturing) {
                recorderNextTurn([focus]() mutable { focus.set(RecorderFocus::apply); });
            }
        });
    bool firstCandidate = true;
    parts->candidateObserver = parts->recording->onCandidateChange(
        [redraw, firstCandidate](const std::optional<WindowSwitcherShortcut> &) mutable {
            if (!std::exchange(firstCandidate, false)) {
                redraw();
            }
        });
    return parts;
}

std::string recorderText(std::string_view key) { return StringTables::lookup(key); }

} // namespace

std::string
WindowShortcutRecorder::shortcutText(const WindowShortcutRecording &recording,
                                     const std::optional<WindowSwitcherShortcut> &saved) {
    // A refused candidate is shown too, above the caption that gives the reason, until another key
    // replaces it or the recording ends.
    return WindowShortcutLabel::string(recording.candidate() ? recording.candidate() : saved);
}

ui::Node WindowShortcutRecorder::body() const {
    // The component keeps a copy of the recorder, because the node may be drawn after this value,
    // often a temporary, is gone.
    return ui::component("WindowShortcutRecorder", [recorder = *this](ui::Context &ctx) {
        ui::FocusState<RecorderFocus> focus = ctx.focusState<RecorderFocus>("focus");
        ui::State<std::shared_ptr<RecorderParts>> held =
            ctx.state<std::shared_ptr<RecorderParts>>("parts", nullptr);
        if (!held.get()) {
            held.set(makeRecorderParts(ctx, focus));
        }
        const std::shared_ptr<RecorderParts> parts = held.get();
        const std::shared_ptr<WindowShortcutRecording> recording = parts->recording;

        std::vector<ui::Node> row;
        row.push_back(
            settingsFont(ui::text(shortcutText(*recording, recorder.saved)), ui::TextStyle::body)
                .monospacedDigit()
                .frame({.minWidth = 100, .align = ui::Alignment::leading}));
        row.push_back(windowShortcutCapture(parts->view, recorder.captureLabel));
        if (recording->isRecording()) {
            const WindowShortcutRecording::Commit commit = recorder.commit;
            // Enabled only under review: while capturing there is either no candidate or a refused
            // one. If the host's commit returns false, the candidate and both buttons stay.
            row.push_back(ui::button(recorderText("Apply"),
                                     [recording, commit] { recording->accept(commit); })
                              .disabled(!recording->candidate() || recording->refusal().has_value())
                              .keyboardShortcut(ui::ShortcutRole::defaultAction)
                              .focused(focus, RecorderFocus::apply));
            row.push_back(ui::button(recorderText("Cancel"), [recording] {
                              recording->cancel();
                          }).focused(focus, RecorderFocus::cancel));
        } else {
            const std::optional<WindowSwitcherShortcut> reserved = recorder.reserved;
            row.push_back(ui::button(recorderText("Record Shortcut…"), [recording, reserved,
                                                                        focus]() mutable {
                              // The button gives up focus first, since start() makes the capture
                              // view the window's first responder.
                              focus.set(std::nullopt);
                              recording->start(reserved);
                          }).focused(focus, RecorderFocus::record));
            const WindowShortcutRecording::Commit commit = recorder.commit;
            // Clearing goes past the recording, straight to the host with an empty shortcut, and
            // is disabled when nothing is saved.
            row.push_back(ui::button(recorderText("WindowShortcutClear"), [commit] {
                              // The host reports a refusal in its own status text.
                              if (commit) {
                                  commit(std::nullopt);
                              }
                          }).disabled(!recorder.saved));
        }
        // Large text would make one row too wide, so above this scale the same nodes are stacked;
        // at exactly this scale they stay in a row.
        const bool stacked = ctx.environment().get(settingsTextScaleKey()) > settingsStackingScale;
        std::vector<ui::Node> parts2;
        parts2.push_back(
            stacked ? ui::vstack({.align = ui::Alignment::leading, .spacing = 8}, std::move(row))
                    : ui::hstack({.align = ui::Alignment::center, .spacing = 8}, std::move(row)));
        if (const std::optional<std::string> caption = recording->caption()) {
            parts2.push_back(settingsCaptionStyle(ui::text(*caption).fixedSize(false, true)));
        }
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 8}, std::move(parts2))
            .onKeyPress([recording, focus](const ui::KeyPress &press) mutable {
                // While reviewing, Tab moves between "Apply" and "Cancel" and Escape cancels.
                if (!recording->isRecording() || recording->isCapturing()) {
                    // While capturing, Tab and Escape are left to the capture element, where Tab
                    // becomes a candidate like other keys.
                    return false;
                }
                if (press.keyCode == platform::KeyCode::tab) {
                    // Modifiers are not looked at: with two stops, Shift-Tab and Tab lead to the
                    // same button. When neither has focus, Tab goes to "Apply".
                    focus.set(focus.get() == RecorderFocus::apply ? RecorderFocus::cancel
                                                                  : RecorderFocus::apply);
                    return true;
                }
                if (press.keyCode == platform::KeyCode::escape) {
                    recording->cancel();
                    return true;
                }
                return false;
            })
            .onDisappear([recording] { recording->cancel(); });
    });
}

} // namespace moorlane
