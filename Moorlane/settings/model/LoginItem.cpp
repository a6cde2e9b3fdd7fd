/*
 * Reaches the platform's optional login-item service afresh on each call and keeps no state of its
 * own: a missing service reads as disabled, and a request to change it then returns a message.
 */
#include "Moorlane/settings/model/LoginItem.h"

#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/system/LoginItemService.h"

namespace moorlane {

bool LoginItem::isEnabled() {
    const auto &service = platform::Platform::current().loginItems;
    return service && service->isEnabled();
}

std::optional<std::string> LoginItem::setEnabled(bool enabled) {
    const auto &service = platform::Platform::current().loginItems;
    if (!service) {
        return StringTables::lookup("This version of Moorlane cannot open at login.");
    }
    // The service's own error text is passed on unchanged.
    const Result<void> result = service->setEnabled(enabled);
    if (!result) {
        return result.error().text;
    }
    return std::nullopt;
}

} // namespace moorlane
