/*
 * Tests bytes for the tabs schema name by parsing them, and forwards identifier and unbound-source
 * requests to the model and store types.
 */
#include "core/store/SettingsReader.h"

#include "core/model/LegacyIdentityContext.h"

#include <nlohmann/json.hpp>

namespace moorlane {

bool SettingsReader::hasTabsSchemaName(std::span<const std::uint8_t> bytes) {
    try {
        const nlohmann::json document = parseDocument(textOf(bytes));
        if (!document.is_object()) {
            return false;
        }
        const auto schema = document.find("schema");
        // The order matters: end() must not be dereferenced, and get_ref throws when the value is
        // not a string.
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
