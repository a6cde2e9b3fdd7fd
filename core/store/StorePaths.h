// Where the store's files lie relative to one another: the folder of a file path, a file named
// beside another, and the seconds in the names of kept copies.
//
//     storepaths::folderOf("settings.json")                     // "."
//     storepaths::beside(settingsURL, "settings.corrupt-1.json") // in the same folder
#pragma once

#include "foundation/Url.h"
#include "core/store/SettingsLocation.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace moorlane::storepaths {

// Whole Unix seconds of a wall clock reading, the fraction cut off, for the names of kept
// copies; a reading that no integer holds counts as 0.
inline std::int64_t wholeSeconds(double wallSeconds) {
    const double whole = std::trunc(wallSeconds);
    const bool representable = std::isfinite(whole) && whole >= -9.2e18 && whole <= 9.2e18;
    return representable ? static_cast<std::int64_t>(whole) : std::int64_t{0};
}

// The folder of a path; "." for a bare name, which lies in the current folder.
inline std::string folderOf(const std::string &path) {
    std::string folder = deletingLastPathComponent(path);
    return folder.empty() ? std::string(".") : folder;
}

// The file `name` in the folder of `file`.
inline Url beside(const Url &file, const std::string &name) {
    const std::string folder = folderOf(file.filePath());
    return SettingsLocation::fileReference(folder == "/" ? "/" + name : folder + "/" + name);
}

} // namespace moorlane::storepaths
