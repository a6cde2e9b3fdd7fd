// The one way a settings document becomes the bytes of a settings file.
#include "core/settings/DockSettings.h"
#include "core/store/SettingsStore.h"

namespace moorlane {

Bytes SettingsStore::encode(const DockSettings &settings) {
    DockSettings copy = settings;
    copy.displayArrangements.remember(copy.docks);
    copy.reclaimAppIconAssets();
    copy.validateTabs();
    const std::string text = writeDocument(encodeValue(copy));
    if (static_cast<std::int64_t>(text.size()) > maxFileSize)
        throw StoreError::tooLarge(static_cast<std::int64_t>(text.size()));
    return Bytes(text.begin(), text.end());
}

} // namespace moorlane
