// Whether the application starts when the user logs in.
//
//     if (!loginItems.isEnabled()) loginItems.setEnabled(true);
//
// Main thread only.
#pragma once

#include "foundation/Result.h"

namespace moorlane::platform {

class LoginItemService {
  public:
    virtual ~LoginItemService() = default;
    virtual bool isEnabled() const = 0;
    // Registers or removes the login item; why it could not, when it could not.
    virtual Result<void> setEnabled(bool enabled) = 0;
    // Shows the user where the system lists what starts at login; false where it cannot.
    virtual bool openSystemSettings() { return false; }
};

} // namespace moorlane::platform
