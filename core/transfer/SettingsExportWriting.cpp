// Writing the export document, and the display row's own coding.
#include "core/transfer/SettingsExport.h"

#include "core/foundation/TextHygiene.h"
#include "core/foundation/Unicode.h"
#include "core/icons/AppIconAssets.h"

#include <nlohmann/json.hpp>

namespace moorlane {

const std::array<std::string_view, 12> SettingsExport::excludedKeys = {"hideSystemDock",
                                                                       "pinSystemDock",
                                                                       "pinSystemDockDisplayUUID",
                                                                       "systemDockEdgeChoice",
                                                                       "assistantAccess",
                                                                       "didInitialImport",
                                                                       "didOnboard",
                                                                       "knownDisplays",
                                                                       "displayIdentities",
                                                                       "version",
                                                                       "offerLoginAtFirstSetup",
                                                                       "displayArrangements"};

SettingsExport::ImportError SettingsExport::ImportError::invalidSettings(std::string detail) {
    constexpr std::int64_t maxDetailBytes = 300;
    detail = TextHygiene::clipped(TextHygiene::clean(std::move(detail)), maxDetailBytes);
    std::string description = "The settings in the export document cannot be read: " + detail;
    return ImportError(Kind::invalidSettings, 0, std::move(detail), std::move(description));
}

bool operator==(const ExportedDisplay &a, const ExportedDisplay &b) {
    return unicode::textEquals(a.uuid, b.uuid) && unicode::textEquals(a.name, b.name) &&
           a.builtIn == b.builtIn && a.main == b.main && a.connected == b.connected && a.x == b.x &&
           a.y == b.y && a.width == b.width && a.height == b.height;
}

void ExportedDisplay::encode(Encoder &encoder) const {
    encoder.encode("uuid", uuid);
    encoder.encode("name", name);
    encoder.encode("builtIn", builtIn);
    encoder.encode("main", main);
    encoder.encode("connected", connected);
    encoder.encodeIfPresent("x", x);
    encoder.encodeIfPresent("y", y);
    encoder.encodeIfPresent("width", width);
    encoder.encodeIfPresent("height", height);
}

ExportedDisplay ExportedDisplay::decode(const Decoder &decoder) {
    return {decoder.decode<std::string>("uuid"),      decoder.decode<std::string>("name"),
            decoder.decode<bool>("builtIn"),          decoder.decode<bool>("main"),
            decoder.decode<bool>("connected"),        decoder.decodeIfPresent<double>("x"),
            decoder.decodeIfPresent<double>("y"),     decoder.decodeIfPresent<double>("width"),
            decoder.decodeIfPresent<double>("height")};
}

Bytes SettingsExport::encoded() const {
    // Only the icon assets a tile still uses travel, and those must pass the check an importer
    // will make of them.
    DockSettings kept = settings;
    const std::set<std::string> references = kept.appIconReferences();
    kept.reclaimAppIconAssets(references);
    (void)AppIconAssets::validateImport(kept.appIconAssets, references);

    nlohmann::json inner = encodeValue(kept);
    if (!inner.is_object()) {
        throw ImportError::invalidSettings("settings do not encode to an object");
    }
    for (std::string_view key : excludedKeys) {
        inner.erase(std::string(key));
    }

    // The members around the settings go through the coding layer, so that a text that is not
    // UTF-8 (a home folder of raw bytes) is refused by name instead of by the JSON writer.
    Encoder envelope;
    envelope.encode("format", std::string(format));
    envelope.encode("formatVersion", formatVersion);
    envelope.encode(
        "app", std::map<std::string, std::string>{{"version", appVersion}, {"variant", variant}});
    envelope.encode("homeDirectory", homeDirectory);
    envelope.encode("displays", displays);
    nlohmann::json document = envelope.take();
    document["settings"] = std::move(inner);
    // The writer sorts keys (objects are ordered maps), keeps each number's kind and leaves "/"
    // unescaped.
    const std::string text = writeDocument(document);
    if (text.size() > maxFileSize) {
        throw ImportError::tooLarge();
    }
    return Bytes(text.begin(), text.end());
}

} // namespace moorlane
