// The Info of the application that loaded the plug-in: <bundle>/Contents/Info.json, the bundle
// found from /proc/self/exe, read with the limits of the application's own reader (at most
// 1 MiB, nesting 128, a JSON object). Never from the environment.
//
//     std::optional<nlohmann::json> info = applicationInfo();
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane::wendrel {

inline constexpr std::size_t maxInfoBytes = 1 << 20;
inline constexpr std::size_t maxInfoDepth = 128;

// The Info file of the bundle whose executable is at `executable`: the folder above
// "Contents/MacOS", else the executable's own folder.
std::string infoFileOfExecutable(std::string_view executable);
// A regular file within the limits holding a JSON object; none otherwise.
std::optional<nlohmann::json> readInfoFile(const std::string &path);
std::optional<nlohmann::json> applicationInfo();

} // namespace moorlane::wendrel
