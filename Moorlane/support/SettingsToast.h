// A transient message of the settings and of the notices beside a dock: one line with an Undo, a
// Redo or no action, spoken once when shown.
//
//     SettingsToast toast{Uuid::random(), "Change undone", SettingsToast::Action::redo};
//     toast.spoken();   // "Change undone Press Shift-Command-Z to redo."
#pragma once

#include "foundation/Uuid.h"

#include <string>

namespace moorlane {

struct SettingsToast {
    enum class Action { undo, redo, none };
    Uuid id{};
    // Already looked up and filled: never used as a format again.
    std::string text;
    Action action = Action::none;

    bool operator==(const SettingsToast &) const = default;
    // The words said for it: the text with the key hint of its action.
    std::string spoken() const;
};

} // namespace moorlane
