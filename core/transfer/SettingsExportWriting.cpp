// Writing the export document, and the display row's own coding.
#include "core/transfer/SettingsExport.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/icons/AppIconAssets.h"

#include <algorithm>
#include <optional>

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
    // A document near the limit is copied only when it holds an asset to leave out.
    const std::set<std::string> references = settings.appIconReferences();
    std::optional<DockSettings> reduced;
    if (std::ranges::any_of(settings.appIconAssets,
                            [&](const auto &asset) { return !references.contains(asset.first); })) {
        reduced = settings;
        reduced->reclaimAppIconAssets(references);
    }
    const DockSettings &kept = reduced ? *reduced : settings;
    (void)AppIconAssets::validateImport(kept.appIconAssets, references);

    // Written straight from the encoded tree, in the form of writeDocument: keys sorted, every
    // number of its own kind, "/" unescaped. The texts around the settings go through the coding
    // layer too, so that one that is not UTF-8 (a home folder of raw bytes) is refused by name.
    Encoder document;
    document.encode("format", std::string(format));
    document.encode("formatVersion", formatVersion);
    document.encode(
        "app", std::map<std::string, std::string>{{"version", appVersion}, {"variant", variant}});
    document.encode("homeDirectory", homeDirectory);
    document.encode("displays", displays);
    document.encode("settings",
                    internal::SettingsWithout{kept, {excludedKeys.begin(), excludedKeys.end()}});
    const EncodedDocument written = document.takeDocument();
    if (written.textSize() > maxFileSize) {
        throw ImportError::tooLarge();
    }
    return written.bytes();
}

} // namespace moorlane
