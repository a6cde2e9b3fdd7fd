/*
 * Answers by linear search whether a parameter is given by position and which key-value flag
 * builds it; the returned pointer points into keyValueFlags and is valid only while that vector
 * stays unchanged.
 */
#include "control/foundation/CLIBinding.h"

#include <algorithm>

namespace moorlane {

bool CLIBinding::isPositional(const std::string &parameter) const {
    return std::find(positionals.begin(), positionals.end(), parameter) != positionals.end();
}

const CLIBinding::KeyValueFlag *CLIBinding::keyValueFlag(const std::string &parameter) const {
    for (const auto &entry : keyValueFlags) {
        if (entry.parameter == parameter) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace moorlane
