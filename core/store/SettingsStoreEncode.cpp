// The one way a settings document becomes the bytes of a settings file.
#include "core/settings/DockSettings.h"
#include "core/store/SettingsStore.h"

namespace moorlane {

namespace {

// The document as it is stored, encoded and known to fit the settings file.
EncodedDocument storedForm(const DockSettings &settings) {
    DockSettings copy = settings;
    copy.displayArrangements.remember(copy.docks);
    copy.reclaimAppIconAssets();
    copy.validateTabs();
    EncodedDocument document = encodeDocument(copy);
    const auto size = static_cast<std::int64_t>(document.textSize());
    if (size > SettingsStore::maxFileSize)
        throw SettingsStore::StoreError::tooLarge(size);
    return document;
}

} // namespace

Bytes SettingsStore::encode(const DockSettings &settings) { return storedForm(settings).bytes(); }

std::int64_t SettingsStore::encodedSize(const DockSettings &settings) {
    return static_cast<std::int64_t>(storedForm(settings).textSize());
}

} // namespace moorlane
