// The dock manager as the pin feature sees it, held weakly: a host whose manager is gone (or has
// shut down) answers nothing.
//
//     std::make_shared<PinFeature>(&pinHost);
#pragma once

#include "Moorlane/systemdock/PinFeature.h"

#include <memory>

namespace moorlane {

class DockManager;

PinFeature::Host pinHost(const std::shared_ptr<DockManager> &manager);

} // namespace moorlane
