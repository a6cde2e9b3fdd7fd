// One row of a settings page: a title (with an optional subtitle under it) at the leading edge
// and the row's control at the trailing edge. A plain composition of the view tree until the
// settings kit gives it its own look.
//
//     SettingsRow::view("Layout", std::nullopt, choiceBar.view());
#pragma once

#include "platform/ui/Node.h"

#include <optional>
#include <string>

namespace moorlane {

struct SettingsRow {
    SettingsRow() = delete;

    // The texts are shown as given (looked up by the caller).
    static ui::Node view(std::string title, std::optional<std::string> subtitle, ui::Node trailing);
};

} // namespace moorlane
