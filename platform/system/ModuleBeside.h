// The one C entry point of a module built beside the running executable, loaded through the
// current platform record's plug-in loader: the door through which the application reaches the
// libraries a radozov call (the same executable) must never map.
//
//     using Entry = const HttpEntryPoints *(*)();
//     const auto entry = reinterpret_cast<Entry>(
//         moduleEntryBesideExecutable(HttpModule::moduleFileName, HttpModule::entryName));
//
// A module found stays mapped for the life of the process: its code may still run on other
// threads while the process ends. Any thread may call.
#pragma once

#include <string_view>

namespace moorlane::platform {

// nullptr when the record has no plug-in loader or processes, or the module is missing or refused,
// or has no entry point of that name.
void *moduleEntryBesideExecutable(std::string_view fileName, std::string_view entryName);

} // namespace moorlane::platform
