#include "core/store/SettingsReader.h"

#include "core/foundation/TextHygiene.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/model/TabError.h"
#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsStore.h"

#include <string>

namespace moorlane {

namespace {

std::string cleanedShort(std::string text) {
    return TextHygiene::clipped(TextHygiene::clean(std::move(text)), TextHygiene::maxNameBytes);
}

std::string placeText(const DecodingError &error) {
    std::string text = renderCodingPath(error.codingPath());
    if (!text.empty()) {
        text += ": ";
    }
    return text + cleanedShort(error.description());
}

} // namespace

std::string SettingsReader::describe(const std::exception &error) {
    if (const auto *structure = dynamic_cast<const CanonicalStructureError *>(&error)) {
        return structure->path() + ": " + structure->reason();
    }
    if (const auto *tab = dynamic_cast<const TabError *>(&error)) {
        switch (tab->kind()) {
        case TabError::Kind::invalidStructure:
            return tab->path() + ": invalid structure";
        case TabError::Kind::capacityExceeded:
            return tab->path() + ": " + std::to_string(tab->actual()) + " where at most " +
                   std::to_string(tab->limit()) + " fit";
        default:
            return std::string(rawValue(tab->kind()));
        }
    }
    if (dynamic_cast<const DecodeLedger::TooManyDropped *>(&error) != nullptr) {
        return "more than " + std::to_string(DecodeLedger::cap) + " entries cannot be read";
    }
    if (const auto *store = dynamic_cast<const SettingsStore::StoreError *>(&error);
        store != nullptr && store->kind() == SettingsStore::StoreError::Kind::notReadable) {
        return "not a regular file, or larger than " + std::to_string(SettingsStore::maxFileSize) +
               " bytes";
    }
    if (const auto *read = dynamic_cast<const SettingsReadError *>(&error);
        read != nullptr && read->kind() == SettingsReadError::Kind::unsupportedSchema) {
        return "it is tabs schema " + std::to_string(read->number()) +
               ", written by a later version";
    }
    if (const auto *decoding = dynamic_cast<const DecodingError *>(&error)) {
        if (decoding->kind() == DecodingError::Kind::keyNotFound) {
            return placeText(*decoding) + " (missing " + decoding->missingKey().value_or("") + ")";
        }
        return placeText(*decoding);
    }
    return cleanedShort(error.what());
}

bool SettingsReader::hasTabsSchemaName(std::span<const std::uint8_t> bytes) {
    try {
        const nlohmann::json document = parseDocument(textOf(bytes));
        if (!document.is_object()) {
            return false;
        }
        const auto schema = document.find("schema");
        return schema != document.end() && schema->is_string() &&
               schema->get_ref<const std::string &>() == "moorlane-tabs";
    } catch (const std::exception &) {
        return false;
    }
}

Uuid SettingsReader::deterministicID(const Url &sourceURL, std::string_view path) {
    return LegacyIdentityContext::deterministicID(sourceURL, path);
}

const Url &SettingsReader::unboundSource() { return StoreIdentity::unboundSource(); }

} // namespace moorlane
