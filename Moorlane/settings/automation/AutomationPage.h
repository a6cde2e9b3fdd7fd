// The "AI & Automation" settings page: the switch that lets assistants and the command line
// change the settings, the lines that connect an assistant, three questions to try and the
// settings file every control call rewrites.
//
//     ui::Node page = AutomationPage{model};
//
// The page keeps no state: it reads the model on every drawing and draws again when the model
// announces a change. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class SettingsModel;

// The "Connect an assistant" section for a command path: the four entries, or the warning
// alone when lines built from the path would not keep working.
struct AssistantConnectionSection {
    std::string path;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct AutomationPage {
    std::shared_ptr<SettingsModel> model;
    // The command path the lines name; none: AIIntegration::cliPath(), read on every drawing.
    std::optional<std::string> commandPath{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
