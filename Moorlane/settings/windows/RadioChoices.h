// A radio group of the settings pages whose choices each show a title and an explanation: a
// plain button per choice with the radio mark, the chosen one marked selected for assistive
// clients, and the group one accessibility container under its label.
//
//     std::vector<ui::Node> choices;
//     choices.push_back(radioChoice("Show", "Center top-edge docks below it.", true, choose));
//     ui::Node group = radioGroup("Camera housing", std::move(choices));
//
// Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

ui::Node radioChoice(std::string title, std::optional<std::string> explanation, bool chosen,
                     std::function<void()> choose);
ui::Node radioGroup(std::string label, std::vector<ui::Node> choices);

} // namespace moorlane
