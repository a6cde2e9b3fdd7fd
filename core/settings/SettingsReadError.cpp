/*
 * Each factory pairs a kind with its finished text and a number, 0 where the kind has none.
 */
#include "core/settings/SettingsReadError.h"

#include "core/settings/SettingsEncoding.h"

namespace moorlane {

SettingsReadError SettingsReadError::unsupportedSchema(std::int64_t version) {
    return {Kind::unsupportedSchema, version,
            "The settings use tabs schema " + std::to_string(version) +
                " of a later version of Moorlane; they are left as they are."};
}

SettingsReadError SettingsReadError::recoveryRequired(std::string reason) {
    // The reason becomes the whole description, so it must already read as a complete message.
    return {Kind::recoveryRequired, 0, std::move(reason)};
}

SettingsReadError SettingsReadError::capacityExceeded(std::int64_t bytes) {
    // Worded exactly like the tooLarge text of SettingsStoreError; change both together.
    return {Kind::capacityExceeded, bytes,
            "The settings would be " + std::to_string(bytes) + " bytes; at most " +
                std::to_string(SettingsEncoding::maxFileSize) + " can be written."};
}

SettingsReadError SettingsReadError::unclassifiedFile(const Url &url) {
    // Only the URL's file path survives, inside the text.
    return {Kind::unclassifiedFile, 0, url.filePath() + " cannot name a settings file."};
}

} // namespace moorlane
