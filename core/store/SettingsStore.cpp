/*
 * Turns an error's kind into its message once, at construction; the byte count shows only in the
 * tooLarge text.
 */
#include "core/store/SettingsStore.h"

namespace moorlane {

SettingsStore::StoreError::StoreError(Kind kind, std::int64_t bytes) : kind_(kind), bytes_(bytes) {
    switch (kind) {
    case Kind::tooLarge:
        // storedForm refuses only sizes above the 4 MiB limit, so 4194304 bytes pass and 4194305
        // are reported here.
        description_ = "The settings would be " + std::to_string(bytes) + " bytes; at most " +
                       std::to_string(maxFileSize) + " can be written.";
        break;
    case Kind::notReadable:
        description_ =
            "not a regular file, or larger than " + std::to_string(maxFileSize) + " bytes";
        break;
    case Kind::conflict:
        description_ = "The settings file was changed by another process.";
        break;
    }
}

} // namespace moorlane
