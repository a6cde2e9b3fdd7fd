// Where the store's files lie relative to one another: the folder of a file path, and a file
// named beside another.
//
//     storepaths::folderOf("settings.json")                     // "."
//     storepaths::beside(settingsURL, "settings.corrupt-1.json") // in the same folder
#pragma once

#include "core/foundation/Url.h"
#include "core/store/SettingsLocation.h"

#include <string>

namespace moorlane::storepaths {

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
