// Reading the settings file. For now: the identifiers derived from a file and a place in it,
// and the source that stands for a document bound to no file.
//
//     SettingsReader::deterministicID(Url::fileURL("/home/a/.config/Moorlane/settings.json"),
//                                     "decode:docks[0]");   // the same UUID on every read
#pragma once

#include "core/foundation/Url.h"
#include "core/foundation/Uuid.h"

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
};

} // namespace moorlane
