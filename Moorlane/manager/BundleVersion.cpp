/*
 * Asks the current platform's bundle for a single info value and turns each way of not getting a
 * text into an empty string.
 */
#include "Moorlane/manager/BundleVersion.h"

#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

namespace moorlane {

std::string bundleShortVersion() {
    const platform::Platform &live = platform::Platform::current();
    if (live.bundle) {
        // The value is JSON and may be of another type; get<std::string>() throws on a number such
        // as 2, so the type is tested first.
        if (const auto value = live.bundle->info("CFBundleShortVersionString");
            value && value->is_string()) {
            return value->get<std::string>();
        }
    }
    return {};
}

} // namespace moorlane
