#include "core/settings/SettingsEncoding.h"

#include "core/settings/DockSettings.h"
#include "foundation/Alongside.h"

#include <algorithm>
#include <optional>

namespace moorlane {

namespace {

// Whether a document holds enough tiles or known displays that validating it on a thread of its
// own while it is encoded pays for starting the thread: a thousand tiles take milliseconds to
// encode, and so do some ten thousand displays, each name of which the validation reads.
bool isLarge(const DockSettings &settings) {
    if (settings.knownDisplays.size() >= 10000) {
        return true;
    }
    std::size_t tiles = 0;
    const auto countSet = [&](const DockTabSet &set) {
        for (const DockTab &tab : set.tabs) {
            tiles += tab.layout.items.size();
        }
    };
    const auto countDocks = [&](const std::vector<DockConfig> &docks) {
        for (const DockConfig &dock : docks) {
            if (const DockTabSet *own = dock.ownTabs.set()) {
                countSet(*own);
            }
        }
    };
    countSet(settings.sharedTabs);
    countDocks(settings.docks);
    for (const DockPreset &preset : settings.presets) {
        countSet(preset.content.sharedTabs);
        countDocks(preset.content.docks);
    }
    return tiles >= 1000;
}

struct StoredForm {
    std::int64_t bytes;
    // Nothing was remembered or dropped: the document itself was encoded.
    bool own;
    // Whether it is written as the bytes it was compared with.
    bool same = false;
};

// The document as it is stored, encoded and known to fit the settings file. `validated`: the
// caller has just validated `settings` itself, so that only a prepared copy needs it. `compared`:
// bytes to compare the encoding with, before it is measured, which the comparison does too.
// `text`: receives the bytes, written while what the encoding borrows is still there.
StoredForm storedForm(const DockSettings &settings, bool validated,
                      std::optional<std::span<const std::uint8_t>> compared = std::nullopt,
                      const WrittenPresets *written = nullptr, Bytes *text = nullptr) {
    std::optional<DockSettings> prepared;
    if (!SettingsEncoding::isOwnStoredForm(settings)) {
        prepared = settings;
        prepared->displayArrangements.remember(prepared->docks);
        prepared->reclaimAppIconAssets();
    }
    const DockSettings &stored = prepared ? *prepared : settings;
    // Validated while it is encoded, both reading it only; the encoding of a document that
    // fails its validation is dropped, and the validation's error is the one reported.
    std::optional<EncodedDocument> encoded;
    alongside((prepared || !validated) && isLarge(stored),
              [&] {
                  if (prepared || !validated)
                      stored.validateTabs(written ? written->presets : nullptr);
              },
              [&] {
                  // The document's own maps of texts (its known displays, its icon assets)
                  // are written from `stored` itself, which outlives the encoding.
                  Encoder encoder;
                  encoder.borrowTextMaps();
                  stored.encode(encoder, written);
                  encoded.emplace(encoder.takeDocument());
              });
    const EncodedDocument &document = *encoded;
    const bool same = compared && document.writes(*compared);
    const auto size = static_cast<std::int64_t>(document.textSize());
    if (size > SettingsEncoding::maxFileSize)
        throw SettingsStoreError::tooLarge(size);
    if (text != nullptr)
        *text = document.bytes();
    return {size, !prepared, same};
}

} // namespace

SettingsStoreError::SettingsStoreError(Kind kind, std::int64_t bytes) : kind_(kind), bytes_(bytes) {
    const std::string limit = std::to_string(SettingsEncoding::maxFileSize);
    switch (kind) {
    case Kind::tooLarge:
        description_ = "The settings would be " + std::to_string(bytes) + " bytes; at most " +
                       limit + " can be written.";
        break;
    case Kind::notReadable:
        description_ = "not a regular file, or larger than " + limit + " bytes";
        break;
    case Kind::conflict:
        description_ = "The settings file was changed by another process.";
        break;
    }
}

Bytes SettingsEncoding::encode(const DockSettings &settings) {
    Bytes bytes;
    (void)storedForm(settings, false, std::nullopt, nullptr, &bytes);
    return bytes;
}

Bytes SettingsEncoding::encode(const DockSettings &settings, const WrittenPresets &written) {
    Bytes bytes;
    (void)storedForm(settings, false, std::nullopt, &written, &bytes);
    return bytes;
}

std::int64_t SettingsEncoding::encodedSize(const DockSettings &settings) {
    return storedForm(settings, false).bytes;
}

SettingsEncoding::Measure SettingsEncoding::measureValidated(const DockSettings &settings,
                                                             const WrittenPresets *written) {
    const StoredForm stored = storedForm(settings, true, std::nullopt, written);
    return {stored.bytes, stored.own};
}

SettingsEncoding::Measure SettingsEncoding::measureValidated(const DockSettings &settings,
                                                             std::span<const std::uint8_t> bytes,
                                                             const WrittenPresets *written) {
    const StoredForm stored = storedForm(settings, true, bytes, written);
    return {stored.bytes, stored.own, stored.same};
}

bool SettingsEncoding::writesPresets(const PresetList &presets, std::string_view text) {
    // A top-level member's value is written two spaces in.
    return encodeDocument(presets).writes(
        std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), 2);
}

// Whether remembering the docks' positions and dropping unreferenced icon assets would leave the
// document as it is, as they usually do once it has been stored; it is then its own stored form,
// and a copy of a document near the size limit costs about as much as encoding it.
bool SettingsEncoding::isOwnStoredForm(const DockSettings &settings) {
    const std::set<std::string> references = settings.appIconReferences();
    for (const auto &entry : settings.appIconAssets) {
        if (!references.contains(entry.first))
            return false;
    }
    const DisplayArrangements &arrangements = settings.displayArrangements;
    if (!arrangements.active)
        return true;
    DisplayArrangements remembered = arrangements;
    remembered.remember(settings.docks);
    // Compared as written: positions that compare equal may still be written apart (0.0, -0.0).
    try {
        return encodeDocument(remembered).text() == encodeDocument(arrangements).text();
    } catch (const EncodingError &) {
        return false; // reported by the checks on the copy, in their order
    }
}

} // namespace moorlane
