// The version of this program as the control command reports it and as an export names its
// writer: the build's project version, or "1.0.0" when the build names none.
//
//     ProgramVersion::text();           // "0.1.0"
//     ProgramVersion::text("@VERSION"); // "@VERSION"; "__X__" and "" give "1.0.0"
#pragma once

#include <string>
#include <string_view>

namespace moorlane {

class ProgramVersion {
  public:
    ProgramVersion() = delete;

    // The version this build was made with.
    static std::string text();
    // `built`, or "1.0.0" when it is empty or an unreplaced placeholder.
    static std::string text(std::string_view built);
};

} // namespace moorlane
