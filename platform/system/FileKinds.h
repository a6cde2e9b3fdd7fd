// The kind of a file in words for people ("PNG image", "folder"), as the system's content types
// describe it, in the user's language.
//
//     FileKinds::setLoader(&FileKinds::loadBesideExecutable);   // Moorlane/main.cpp
//     if (const FileKindEntryPoints *kinds = FileKinds::current())
//         kinds->describe("photo.png", FileShape::document);    // "PNG image"
//
// The descriptions come from GIO, which a radozov call (the same executable) must never map: they
// live in a module beside the executable (platform/linux/gio), which the application names through
// `setLoader` and which is loaded on first use. Without it there are no descriptions. A document's
// kind is guessed from its name alone: no file is opened or read for it.
//
// Any thread may call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace moorlane::platform {

// What a folder entry is, as far as its kind goes.
enum class FileShape { document, folder, application, link };

// What the module offers. It is built from the same sources by the same compiler, so the C++
// types passed through it are the same; nothing thrown crosses it.
struct FileKindEntryPoints {
    static constexpr int currentVersion = 1;
    int version = currentVersion;
    // The description of an entry by its raw name (the bytes on disk) and shape; nothing when the
    // system has none.
    std::optional<std::string> (*describe)(std::string_view rawName, FileShape shape) = nullptr;

    bool usable() const { return version == currentVersion && describe != nullptr; }
};

namespace FileKinds {

inline constexpr const char *moduleFileName = "moorlane-file-kinds.so";
inline constexpr const char *entryName = "moorlane_file_kinds_entry";

using Loader = const FileKindEntryPoints *(*)();
// The loader is asked once, on first use; a module that is missing stays missing.
void setLoader(Loader loader);
// nullptr forgets the installed implementation, and the loader is asked again on next use. One
// that is not `usable` counts as none.
void install(const FileKindEntryPoints *points);
// The usable implementation, asking the loader if not yet; nullptr without one.
const FileKindEntryPoints *current();

// The module's entry points, loaded through the current record's plug-in loader from beside the
// executable; nullptr when the record has no loader or the module is missing, refused or of
// another version.
const FileKindEntryPoints *loadBesideExecutable();

} // namespace FileKinds

} // namespace moorlane::platform
