#include "core/store/SettingsReader.h"
#include "platform/files/Files.h"

namespace moorlane {

bool SettingsReader::fileIsPresent(const platform::Files &files, const Path &path) {
    // The facts say "nothing there" only for a missing file or a non-folder on the way; any
    // other failure to look counts as present.
    const auto facts = files.facts(path, false);
    return !facts.ok() || facts.value().exists;
}

} // namespace moorlane
