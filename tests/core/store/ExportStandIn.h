// A small stand-in for the reader of export documents, for the tests of the
// configuration backups: an object with "format": "moorlane-export" is an
// export document ("formatVersion" 3 or above is newer, "settings" is read as
// a settings document, "displays" as rows of "uuid" and "name"); an object
// without "format" is a bare settings document. Other members are ignored.
//
//     ConfigurationBackups backups(folder, decodeStandInExport);
//     Bytes document = standInExport(settings, {{"A-1", "Studio"}});
#pragma once

#include "core/foundation/Coding.h"
#include "core/model/DecodeLedger.h"
#include "core/store/SettingsStore.h"
#include "core/transfer/SettingsExport.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

inline SettingsExport decodeStandInExport(std::span<const std::uint8_t> bytes) {
    using ImportError = SettingsExport::ImportError;
    if (bytes.size() > SettingsExport::maxFileSize) {
        throw ImportError::tooLarge();
    }
    const nlohmann::json document =
        parseDocument({reinterpret_cast<const char *>(bytes.data()), bytes.size()});
    if (!document.is_object()) {
        throw ImportError::notAnExport();
    }
    DecodeLedger ledger;
    SettingsExport result;
    if (!document.contains("format")) {
        result.settings = decodeValue<DockSettings>(document, {&ledger, nullptr});
        result.isBareSettingsFile = true;
    } else {
        if (document["format"] != SettingsExport::format) {
            throw ImportError::notAnExport();
        }
        const Decoder root(document);
        if (const auto version = root.decodeIfPresent<std::int64_t>("formatVersion");
            version && *version >= 3) {
            throw ImportError::newerFormat(*version);
        }
        result.settings = decodeValue<DockSettings>(document.at("settings"), {&ledger, nullptr});
        if (const auto displays = root.ifPresent("displays")) {
            for (std::size_t i = 0; i < displays->size(); ++i) {
                const Decoder row = (*displays)[i];
                result.displays.push_back(
                    {row.decode<std::string>("uuid"), row.decode<std::string>("name")});
            }
        }
    }
    result.droppedItems = ledger.dropped();
    return result;
}

// An export document of the settings and displays, pretty printed (as the
// export writer does), with any further top-level members.
inline Bytes standInExport(const DockSettings &settings = DockSettings(),
                           const std::vector<ExportedDisplay> &displays = {},
                           const nlohmann::json &extra = nlohmann::json::object()) {
    const Bytes encoded = SettingsStore::encode(settings);
    nlohmann::json document = extra;
    document["format"] = SettingsExport::format;
    document["formatVersion"] = 2;
    document["settings"] =
        parseDocument({reinterpret_cast<const char *>(encoded.data()), encoded.size()});
    document["displays"] = nlohmann::json::array();
    for (const ExportedDisplay &display : displays) {
        document["displays"].push_back({{"uuid", display.uuid}, {"name", display.name}});
    }
    const std::string text = writeDocument(document);
    return Bytes(text.begin(), text.end());
}

} // namespace moorlane
