// The dock manager as the window-view feature sees it (WindowViewFeature::Host), held weakly.
//
//     std::make_shared<WindowViewFeature>(&windowViewHost);
#pragma once

#include "Moorlane/previews/WindowViewFeature.h"

#include <memory>

namespace moorlane {

class DockManager;

std::shared_ptr<WindowViewFeature::Host>
windowViewHost(const std::shared_ptr<DockManager> &manager);

} // namespace moorlane
