// A note of the settings window: a text beside a symbol chosen by its kind. A plain composition
// of the view tree until the settings kit gives it its own look.
//
//     InfoNote::view(text, InfoNote::Kind::info);
#pragma once

#include "platform/ui/Node.h"

#include <string>

namespace moorlane {

struct InfoNote {
    enum class Kind { info, warning };

    InfoNote() = delete;

    // The text is shown as given (looked up by the caller).
    static ui::Node view(std::string text, Kind kind);
};

} // namespace moorlane
