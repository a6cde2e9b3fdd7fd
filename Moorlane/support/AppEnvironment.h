// The process-wide runtime environment of the application: what the sandbox, the permissions
// and the helper allow. It starts unrestricted; the launch and the dock manager's start replace
// it with the one built from the probed process facts, and every part of the application that
// must know whether it runs sandboxed reads it here.
//
//     if (AppEnvironment::current().facts().sandboxed()) ...
//     AppEnvironment::setCurrent(EnvironmentProbe::shared().runtime());
//
// Main thread.
#pragma once

#include "core/environment/RuntimeEnvironment.h"

namespace moorlane {

class AppEnvironment {
  public:
    AppEnvironment() = delete;

    static const RuntimeEnvironment &current();
    static void setCurrent(RuntimeEnvironment environment);
};

} // namespace moorlane
