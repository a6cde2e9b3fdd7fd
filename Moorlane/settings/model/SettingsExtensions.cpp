/*
 * Registered sections sit in one vector, scanned from the front both for the duplicate check and
 * for the lookup by page, so among equal ids the first registered is the one kept.
 */
#include "Moorlane/settings/model/SettingsExtensions.h"

#include <algorithm>

namespace moorlane {

SettingsExtensionRegistry &SettingsExtensionRegistry::shared() {
    static SettingsExtensionRegistry registry;
    return registry;
}

bool SettingsExtensionRegistry::add(SettingsExtension extension) {
    const bool known =
        std::any_of(extensions_.begin(), extensions_.end(),
                    [&](const SettingsExtension &other) { return other.id == extension.id; });
    if (known) {
        return false;
    }
    extensions_.push_back(std::move(extension));
    return true;
}

std::vector<SettingsExtension> SettingsExtensionRegistry::sections(SettingsPage page) const {
    std::vector<SettingsExtension> found;
    for (const SettingsExtension &extension : extensions_) {
        if (extension.page == page) {
            // Copied, so the result stays valid when a later add() moves the vector's storage.
            found.push_back(extension);
        }
    }
    return found;
}

} // namespace moorlane
