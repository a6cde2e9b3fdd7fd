// An alert as a person answers it: the texts typed into its fields, its check boxes, and the
// button pressed. Whoever draws the alert (the live desktop's page) only reads it and hands it
// the person's acts; the answer is made here.
//
//     AlertWindow window(alert);
//     window.setFieldText(0, "Home");
//     if (window.pressReturn()) use(window.answer());     // the first button, the fields' texts
//
// An alert without buttons shows "OK" alone. Return presses the first button, or the one whose
// key is Return; Escape the one whose key is Escape, else one titled "Cancel" that names no key
// of its own. Main thread only.
#pragma once

#include "platform/desktop/Dialogs.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class AlertWindow {
  public:
    explicit AlertWindow(Alert alert);

    const Alert &alert() const { return alert_; }
    // The buttons shown, in the alert's order.
    const std::vector<AlertButton> &buttons() const { return buttons_; }
    const std::vector<std::string> &fieldTexts() const { return answer_.fieldTexts; }
    bool checkboxOn() const { return answer_.checkboxOn; }
    bool accessoryCheckboxOn() const { return answer_.accessoryCheckboxOn; }
    // The buttons Return and Escape press; nothing when the key presses none.
    std::optional<std::size_t> returnButton() const;
    std::optional<std::size_t> escapeButton() const;

    // False once finished, or for a field the alert has not.
    bool setFieldText(std::size_t field, std::string text);
    bool setCheckbox(bool on);
    bool setAccessoryCheckbox(bool on);

    // Ends the alert with that button's answer; false for a button it has not, or once finished.
    bool press(std::size_t button);
    bool pressReturn();
    bool pressEscape();
    // Closed without a button: Alert::closed.
    void close();
    // Gone without an answer (its owner ended the question itself); `answered` is not called.
    void dismiss();

    bool finished() const { return finished_; }
    bool dismissed() const { return dismissed_; }
    // Once finished: the response with the fields' texts and the check boxes.
    const AlertAnswer &answer() const { return answer_; }

    // Runs once, when the person answered (not on dismiss).
    std::function<void(const AlertAnswer &)> answered;
    // Runs whenever the alert is ended, answered or dismissed, so that its view can look again.
    std::function<void()> ended;

  private:
    void finish(int response);

    Alert alert_;
    std::vector<AlertButton> buttons_;
    AlertAnswer answer_;
    bool finished_ = false;
    bool dismissed_ = false;
};

} // namespace moorlane::platform
