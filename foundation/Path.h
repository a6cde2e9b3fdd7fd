// File-system paths. On Linux a path is a string of bytes without a meaning
// attached to its encoding, and std::filesystem::path keeps exactly those
// bytes (native() is the raw text). Code that opens, moves, watches or
// identifies files uses them unchanged; text shown to people is cleaned
// separately.
//
//     Path settings = paths.applicationSupport() / "Moorlane" / "settings.tabs-v4.json";
//     settings.native();     // the raw bytes handed to the system calls
#pragma once

#include <filesystem>

namespace moorlane {

using Path = std::filesystem::path;

} // namespace moorlane
