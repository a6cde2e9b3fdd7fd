// The one C entry point of a module the build puts beside the executable, loaded through the
// installed record's plug-in loader. A module whose code may still run on its own threads, or
// whose library keeps global state, is never unloaded: it stays mapped for the life of the
// process.
//
//     auto entry = reinterpret_cast<Entry>(entryBesideExecutable("moorlane-http.so", "…"));
#pragma once

namespace moorlane::platform {

// nullptr when the record has no loader, or the module is missing, refused or lacks the entry.
void *entryBesideExecutable(const char *fileName, const char *entryName);

} // namespace moorlane::platform
