// The undo history of an editing view: each change registers how to take it back, and undo
// takes back the latest. While registration is off nothing is recorded.
//
//     undo.registerUndo([field, before] { field->setText(before); });
//     if (undo.canUndo()) undo.undo();
//     undo.removeAllActions();                      // nothing of the edits stays
//
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace moorlane::platform {

class UndoManager {
  public:
    // Nothing while registration is off.
    void registerUndo(std::function<void()> undo) {
        if (registrationEnabled_ && undo) {
            actions_.push_back(std::move(undo));
        }
    }
    bool canUndo() const { return !actions_.empty(); }
    std::size_t actionCount() const { return actions_.size(); }
    // Takes back the latest change; nothing when there is none. What the undo changes registers
    // nothing.
    void undo() {
        if (actions_.empty()) {
            return;
        }
        const std::function<void()> action = std::move(actions_.back());
        actions_.pop_back();
        const bool enabled = std::exchange(registrationEnabled_, false);
        action();
        registrationEnabled_ = enabled;
    }
    void removeAllActions() { actions_.clear(); }
    void setRegistrationEnabled(bool enabled) { registrationEnabled_ = enabled; }
    bool isRegistrationEnabled() const { return registrationEnabled_; }

  private:
    std::vector<std::function<void()>> actions_;
    bool registrationEnabled_ = true;
};

} // namespace moorlane::platform
