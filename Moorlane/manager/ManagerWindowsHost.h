// The dock manager as the window features see it (WindowsHost), held weakly.
//
//     std::make_shared<WindowsFeature>(&windowsHost);
#pragma once

#include "Moorlane/previews/WindowsHost.h"

#include <memory>

namespace moorlane {

class DockManager;

std::shared_ptr<WindowsHost> windowsHost(const std::shared_ptr<DockManager> &manager);

} // namespace moorlane
