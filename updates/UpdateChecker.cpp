#include "updates/UpdateChecker.h"

#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

namespace moorlane {

namespace {
UpdateChecker *sharedUpdateChecker = nullptr;
} // namespace

UpdateChecker::~UpdateChecker() {
    if (sharedUpdateChecker == this) {
        sharedUpdateChecker = nullptr;
    }
}

UpdateChecker &UpdateChecker::shared() {
    static UpdateChecker idle;
    return sharedUpdateChecker ? *sharedUpdateChecker : idle;
}

void UpdateChecker::makeShared() { sharedUpdateChecker = this; }

std::optional<std::string> UpdateChecker::host() const {
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    const auto value = bundle ? bundle->info("MoorlaneUpdateHost") : std::nullopt;
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

} // namespace moorlane
