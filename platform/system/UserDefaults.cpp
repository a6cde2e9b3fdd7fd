/*
 * Wraps bytes as a JSON object with one marker key, unwraps only that exact shape, and checks
 * suite names.
 */
#include "platform/system/UserDefaults.h"

#include "foundation/Base64.h"

#include <nlohmann/json.hpp>

namespace moorlane::platform {

namespace {

constexpr const char *dataKey = "$data";

} // namespace

nlohmann::json UserDefaults::dataValue(const Bytes &bytes) {
    return nlohmann::json::object({{dataKey, Base64::encode(bytes)}});
}

std::optional<Bytes> UserDefaults::bytesOf(const nlohmann::json &value) {
    // An object with further members beside the key counts as ordinary JSON, not bytes.
    if (!value.is_object() || value.size() != 1) {
        return std::nullopt;
    }
    const auto found = value.find(dataKey);
    if (found == value.end() || !found->is_string()) {
        return std::nullopt;
    }
    return Base64::decode(found->get_ref<const std::string &>());
}

bool UserDefaults::isSuiteName(std::string_view name) {
    // The length 2 keeps the NUL in the searched set; without it the view would end after "/".
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace moorlane::platform
