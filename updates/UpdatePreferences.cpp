/*
 * Keeps update settings as JSON values under string keys, behind one interface with two stores.
 * The memory store reads and writes its own map through two small helpers. The standard store asks
 * its predicate on each call: while that says no, it uses the same helpers on a private map,
 * otherwise it passes the call to a user defaults object fetched anew. A value written in one mode
 * is therefore not seen in the other.
 */
#include "updates/UpdatePreferences.h"

#include "platform/Platform.h"
#include "platform/system/UserDefaults.h"

#include <nlohmann/json.hpp>

namespace moorlane {

namespace {

// Returns a copy, so what the caller holds does not depend on later changes to the map.
std::optional<nlohmann::json> entryOf(const std::map<std::string, nlohmann::json, std::less<>> &map,
                                      std::string_view key) {
    const auto found = map.find(key);
    if (found == map.end()) {
        return std::nullopt;
    }
    return found->second;
}

void storeIn(std::map<std::string, nlohmann::json, std::less<>> &map,
             std::optional<nlohmann::json> value, std::string_view key) {
    // A JSON null is removed rather than stored, so a later read gives none instead of a null
    // value.
    if (!value || value->is_null()) {
        if (const auto found = map.find(key); found != map.end()) {
            map.erase(found);
        }
        return;
    }
    map.insert_or_assign(std::string(key), std::move(*value));
}

} // namespace

StandardUpdatePreferences::StandardUpdatePreferences(
    std::function<bool()> persists, std::function<platform::UserDefaults *()> defaults)
    : persists_(std::move(persists)), defaults_(std::move(defaults)) {}

StandardUpdatePreferences::~StandardUpdatePreferences() = default;
MemoryUpdatePreferences::MemoryUpdatePreferences() = default;
MemoryUpdatePreferences::~MemoryUpdatePreferences() = default;

platform::UserDefaults *StandardUpdatePreferences::defaults() const {
    if (defaults_) {
        return defaults_();
    }
    return platform::Platform::current().defaults.get();
}

std::optional<nlohmann::json> StandardUpdatePreferences::value(std::string_view key) const {
    // An empty predicate counts as "do not persist"; it is tested first because calling an empty
    // std::function throws.
    if (!persists_ || !persists_()) {
        return entryOf(memory_, key);
    }
    platform::UserDefaults *store = defaults();
    return store ? store->value(key) : std::nullopt;
}

void StandardUpdatePreferences::set(std::optional<nlohmann::json> value, std::string_view key) {
    if (!persists_ || !persists_()) {
        storeIn(memory_, std::move(value), key);
        return;
    }
    platform::UserDefaults *store = defaults();
    // Without a store the write is dropped; it does not fall back to memory_, which is kept for
    // the other mode.
    if (!store) {
        return;
    }
    if (!value || value->is_null()) {
        // Clearing an absent key ends here without a call to remove.
        if (store->value(key)) {
            store->remove(key);
        }
        return;
    }
    store->set(key, std::move(*value));
}

std::optional<nlohmann::json> MemoryUpdatePreferences::value(std::string_view key) const {
    return entryOf(values, key);
}

void MemoryUpdatePreferences::set(std::optional<nlohmann::json> value, std::string_view key) {
    storeIn(values, std::move(value), key);
}

} // namespace moorlane
