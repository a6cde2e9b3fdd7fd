// What opening a loaded preset's targets did not do.
#pragma once

#include <string>
#include <vector>

namespace moorlane {

struct PresetTargets {
    struct Failures {
        // Names of targets that were not found.
        std::vector<std::string> missing{};
        // Names of targets not opened because opening them would start a program.
        std::vector<std::string> refused{};
        bool operator==(const Failures &) const = default;
    };
};

} // namespace moorlane
