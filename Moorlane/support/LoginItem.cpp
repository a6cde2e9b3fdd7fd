/*
 * Reads two keys of the bundle's Info and lets only a matching build see or change its login-item
 * registration. Both isEnabled() and setEnabled() pass this test before they ask the service, so a
 * refused build never reaches it through them. Nothing is cached: bundle and service are fetched
 * anew on each call.
 */
#include "Moorlane/support/LoginItem.h"

#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/system/AppBundle.h"
#include "platform/system/LoginItemService.h"

#include <nlohmann/json.hpp>

namespace moorlane {

namespace {

// A missing key or a value that is not a string counts as no match, so get() is not called on
// another type, which would throw.
bool holds(const nlohmann::json &info, const char *key, const char *expected) {
    const auto found = info.find(key);
    return found != info.end() && found->is_string() && found->get<std::string>() == expected;
}

} // namespace

bool LoginItem::canRegister(const nlohmann::json &info, bool developmentBuild) {
    if (developmentBuild || !info.is_object() || info.empty()) {
        return false;
    }
    return holds(info, "CFBundleIdentifier", releaseIdentifier) &&
           holds(info, "MoorlaneChannel", releaseChannel);
}

nlohmann::json LoginItem::bundleInfo() {
    nlohmann::json info = nlohmann::json::object();
    const auto &bundle = platform::Platform::current().bundle;
    if (!bundle) {
        return info;
    }
    for (const char *key : {"CFBundleIdentifier", "MoorlaneChannel"}) {
        // A key the bundle lacks is left out, which canRegister() then treats as a mismatch.
        if (auto value = bundle->info(key)) {
            info[key] = std::move(*value);
        }
    }
    return info;
}

bool LoginItem::isEnabled() {
    if (!canRegister(bundleInfo(), false)) {
        return false;
    }
    const auto &service = platform::Platform::current().loginItems;
    return service && service->isEnabled();
}

std::optional<std::string> LoginItem::setEnabled(bool enabled) {
    if (!canRegister(bundleInfo(), false)) {
        return std::string(refusal);
    }
    const auto &service = platform::Platform::current().loginItems;
    if (!service) {
        return StringTables::lookup("This version of Moorlane cannot open at login.");
    }
    const Result<void> result = service->setEnabled(enabled);
    if (!result) {
        return result.error().text;
    }
    return std::nullopt;
}

bool LoginItem::openSystemSettings() {
    const auto &service = platform::Platform::current().loginItems;
    // The build is not tested here, so a refused build can still open the settings.
    return service && service->openSystemSettings();
}

} // namespace moorlane
