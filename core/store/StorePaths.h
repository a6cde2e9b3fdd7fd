// Where the store's files lie relative to one another: the folder of a file path, a file named
// beside another, the names the store derives from a file's own, and the seconds in the names of
// kept copies.
//
//     storepaths::folderOf("settings.json")                     // "."
//     storepaths::beside(settingsURL, "settings.corrupt-1.json") // in the same folder
//     storepaths::derivedName("settings.tabs-v4.json", ".bak")   // "settings.tabs-v4.json.bak"
//     storepaths::derivedName(std::string(255, 'n'), ".bak")     // 238 n + "~" + 12 hex + ".bak"
//     storepaths::derivedSuffix("settings.tabs-v4.json.bak", "settings.tabs-v4.json") // ".bak"
//
// The one rule for every name derived from the settings file's own (its recovery copy, the copies
// kept aside, the states of its history): the name + the suffix where that fits in a file name
// (longestName bytes), else as much of the name's start as leaves room, never cut inside a UTF-8
// sequence, then "~" and the first 12 hexadecimal digits of the SHA-256 digest of the whole name,
// then the suffix. Two long names that begin alike stay apart by the digest, and a file of any
// valid name keeps its copies and its states; derivedSuffix tells the names of one file again, for
// the sweep and the listing.
#pragma once

#include "core/store/SettingsLocation.h"
#include "foundation/Url.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The longest file name, in bytes, on the file systems the store writes to (NAME_MAX).
inline constexpr std::size_t longestName = 255;

// What the name of a cut derived name holds after the start of the file's name: "~" and 12
// hexadecimal digits.
inline constexpr std::size_t digestTagLength = 13;

// What stands before a suffix of `suffixLength` bytes in a name derived from `name`: the name
// itself where both fit in longestName bytes, else its start (cut on a UTF-8 boundary) + "~" +
// the 12 hexadecimal digits that begin the SHA-256 digest of `name`.
std::string derivedBase(std::string_view name, std::size_t suffixLength);
// derivedBase(name, suffix.size()) + suffix: the name of a file derived from the file `name`.
std::string derivedName(std::string_view name, std::string_view suffix);
// The same file beside `file`, derived from its name.
Url derivedBeside(const Url &file, std::string_view suffix);
// The suffix `s` for which derivedName(name, s) is `entry`; nothing when `entry` is no name
// derived from `name`. A view into `entry`.
std::optional<std::string_view> derivedSuffix(std::string_view entry, std::string_view name);

} // namespace moorlane::storepaths
