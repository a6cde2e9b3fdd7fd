// One change the reader made on its own while decoding the settings file.
#pragma once

#include "control/foundation/JSONValue.h"

#include <string>

namespace moorlane {

struct SettingsRepair {
    // An option key, a top-level member name or a reader path ("docks[2].items").
    std::string key{};
    // What the document stores there: the value, its shown form or a count.
    JSONValue from{};
    // What is kept: the value, a count, or null when the entry is dropped.
    JSONValue to{};
    // One English sentence for people.
    std::string text{};

    bool operator==(const SettingsRepair &) const = default;
};

} // namespace moorlane
