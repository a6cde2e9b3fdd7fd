/*
 * Collects a person's answer to one alert and lets it end once. Edits go straight into answer_
 * until finished_ is set; after that the setters and presses return false. Return and Escape are
 * resolved to a button index and then go through press, so a key and a click end the alert alike.
 * finish calls answered and then ended, while dismiss calls ended alone.
 */
#include "platform/desktop/AlertWindow.h"

#include <utility>

namespace moorlane::platform {

namespace {

constexpr const char *returnKey = "\r";
constexpr const char *escapeKey = "\x1b";

} // namespace

AlertWindow::AlertWindow(Alert alert) : alert_(std::move(alert)) {
    // buttons_ is never left empty; returnButton relies on that when it reads front().
    buttons_ = alert_.buttons.empty() ? std::vector<AlertButton>{{"OK"}} : alert_.buttons;
    for (const TextField &field : alert_.fields) {
        answer_.fieldTexts.push_back(field.initialText);
    }
    answer_.checkboxOn = alert_.checkbox && alert_.checkbox->initiallyOn;
    answer_.accessoryCheckboxOn = alert_.accessoryCheckbox && alert_.accessoryCheckbox->initiallyOn;
}

std::optional<std::size_t> AlertWindow::returnButton() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].keyEquivalent == returnKey) {
            return i;
        }
    }
    // The first button takes Return unless it was given another key.
    if (buttons_.front().keyEquivalent.empty()) {
        return 0;
    }
    return std::nullopt;
}

std::optional<std::size_t> AlertWindow::escapeButton() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].keyEquivalent == escapeKey) {
            return i;
        }
    }
    // A second pass, so that a button whose key is Escape wins even over a "Cancel" that stands
    // before it.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].keyEquivalent.empty() && buttons_[i].title == "Cancel") {
            return i;
        }
    }
    return std::nullopt;
}

bool AlertWindow::setFieldText(std::size_t field, std::string text) {
    if (finished_ || field >= answer_.fieldTexts.size()) {
        return false;
    }
    answer_.fieldTexts[field] = std::move(text);
    return true;
}

bool AlertWindow::setCheckbox(bool on) {
    if (finished_ || !alert_.checkbox) {
        return false;
    }
    answer_.checkboxOn = on;
    return true;
}

bool AlertWindow::setAccessoryCheckbox(bool on) {
    if (finished_ || !alert_.accessoryCheckbox) {
        return false;
    }
    answer_.accessoryCheckboxOn = on;
    return true;
}

bool AlertWindow::press(std::size_t button) {
    if (finished_ || button >= buttons_.size()) {
        return false;
    }
    // The second button, index 1, answers 1000 + 1 = 1001.
    finish(Alert::firstButton + static_cast<int>(button));
    return true;
}

bool AlertWindow::pressReturn() {
    const auto button = returnButton();
    return button && press(*button);
}

bool AlertWindow::pressEscape() {
    const auto button = escapeButton();
    return button && press(*button);
}

void AlertWindow::close() {
    if (!finished_) {
        finish(Alert::closed);
    }
}

void AlertWindow::dismiss() {
    if (finished_) {
        return;
    }
    finished_ = true;
    dismissed_ = true;
    answered = nullptr;
    if (auto end = std::exchange(ended, nullptr)) {
        end();
    }
}

void AlertWindow::finish(int response) {
    // Set before the callbacks run, so that a press, close or dismiss made from inside one does
    // nothing.
    finished_ = true;
    answer_.response = response;
    // Either may end this window's owner: both are taken out first.
    auto answer = std::exchange(answered, nullptr);
    auto end = std::exchange(ended, nullptr);
    if (answer) {
        // A copy on the stack, since the callback may destroy this window, and answer_ with it,
        // while still reading its argument.
        const AlertAnswer given = answer_;
        answer(given);
    }
    if (end) {
        end();
    }
}

} // namespace moorlane::platform
