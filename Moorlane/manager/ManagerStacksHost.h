// The dock manager as the stacks see it (StacksHost), held weakly: the stacks may be asked after
// the manager is gone, and then find no settings and rebuild nothing.
//
//     std::make_shared<StacksFeature>(&stacksHost);
#pragma once

#include "Moorlane/stacks/StacksHost.h"

#include <memory>

namespace moorlane {

std::shared_ptr<StacksHost> stacksHost(const std::shared_ptr<DockManager> &manager);

} // namespace moorlane
