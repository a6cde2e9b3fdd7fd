/*
 * Takes over the values one attempt starts from and answers which file it concerns, preferring the
 * file really read to the path the attempt was given.
 */
#include "control/store/ControlContext.h"

#include <utility>

namespace moorlane {

ControlContext::ControlContext(std::optional<std::string> settingsPath, bool settingsFileExists,
                               bool dryRun, std::vector<SettingsRepair> repairs,
                               std::vector<HistorySnapshot> history,
                               std::optional<Bytes> settingsBytes, std::int64_t dropped)
    : settingsPath(std::move(settingsPath)), settingsFileExists(settingsFileExists), dryRun(dryRun),
      repairs(std::move(repairs)), history(std::move(history)),
      settingsBytes(std::move(settingsBytes)), dropped(dropped) {}

Url ControlContext::storeURL() const {
    // The constructor leaves read empty, so settingsPath answers until the builder assigns it.
    if (read) {
        return read->location.effectiveURL;
    }
    return Url::fileURL(settingsPath.value_or("/"));
}

} // namespace moorlane
