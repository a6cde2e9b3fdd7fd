// What the settings window tells the user besides its pages: the toast (one transient line with
// an Undo, a Redo or no action) and the pending confirmation. Every toast raised is spoken once
// through the backend's announcement path.
//
//     messages.raise("Change undone", SettingsToast::Action::redo);
//     // spoken: "Change undone Press Shift-Command-Z to redo."
#pragma once

#include "Moorlane/support/SettingsToast.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorlane {

class SettingsBackend;

// A question asked before a consequential change; its action runs only when the user agrees.
struct ConfirmationRequest {
    std::string id;
    std::string title;
    std::string message;
    std::string confirmTitle;
    bool isDestructive = true;
    std::function<void()> action;
};

class SettingsMessages {
  public:
    explicit SettingsMessages(SettingsBackend &backend) : backend_(backend) {}

    const std::optional<SettingsToast> &toast() const { return toast_; }
    // Shows the toast: spoken unless it is empty or has the id of the toast shown.
    void setToast(std::optional<SettingsToast> toast);
    // A new toast with a fresh id, the text looked up, and the action.
    void raise(std::string_view text, SettingsToast::Action action);
    // The toast is cleared without an id, else only while it is the one with that id.
    void dismissToast(const std::optional<Uuid> &id = std::nullopt);
    // An undo toast with the text, only when `changeCount` has grown past `since`.
    void announce(std::string_view text, std::uint64_t since, std::uint64_t changeCount);
    // Says the text without a toast.
    void announce(const std::string &text);
    // A refusal of this window's change, which the manager reported (and spoke) next to a dock,
    // is shown here too, where the person who made it looks: nothing when none was reported.
    void showRefusal(const std::optional<std::string> &notice);

    const std::optional<ConfirmationRequest> &confirmation() const { return confirmation_; }
    void setConfirmation(std::optional<ConfirmationRequest> request) {
        if (willChange && (confirmation_ || request)) {
            willChange();
        }
        confirmation_ = std::move(request);
    }

    // Told before the toast or the confirmation changes (the model announces it).
    std::function<void()> willChange;

  private:
    void show(std::optional<SettingsToast> toast, bool spoken);

    SettingsBackend &backend_;
    std::optional<SettingsToast> toast_;
    std::optional<ConfirmationRequest> confirmation_;
};

} // namespace moorlane
