// Reading the settings file. For now: the identifiers derived from a file and a place in it,
// the source that stands for a document bound to no file, and the wording of read problems.
//
//     SettingsReader::deterministicID(Url::fileURL("/home/a/.config/Moorlane/settings.json"),
//                                     "decode:docks[0]");   // the same UUID on every read
#pragma once

#include "core/foundation/Url.h"
#include "core/foundation/Uuid.h"
#include "platform/files/Files.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace moorlane {

class SettingsReader {
  public:
    // A name-based (version 8) UUID over the fixed namespace "moorlane-tabs-v4", the source and
    // the text, so that converting the same older file again gives the same identifiers. A file
    // URL counts by its standardized absolute path ("." and ".." resolved by name, against the
    // working directory when relative); any other URL by its text.
    static Uuid deterministicID(const Url &sourceURL, std::string_view path);

    // "moorlane-unbound:settings": the source of bytes that belong to no file.
    static const Url &unboundSource();

    // A short text for a read problem, placed by the reader into its sentences ("The settings
    // file ... is damaged: " + describe(error) + "."). Texts that come from elsewhere are cleaned
    // and clipped to 200 bytes.
    static std::string describe(const std::exception &error);

    // True only for a JSON object whose "schema" is the text "moorlane-tabs".
    static bool hasTabsSchemaName(std::span<const std::uint8_t> bytes);

    // Something is at the path itself (a final link not followed), or the
    // path cannot be examined: only "no such file" and "not a folder" on the
    // way count as absent. So a dangling link or a folder is present, and
    // reading it then fails with its own reason.
    static bool fileIsPresent(const platform::Files &files, const Url &url);
};

} // namespace moorlane
