// The dock manager as keyboard navigation sees it (KeyboardHost), held weakly: the feature may
// be asked after the manager is gone, and then finds no settings and nothing to focus.
//
//     std::make_shared<KeyboardFeature>(&keyboardHost);
#pragma once

#include "Moorlane/keyboard/KeyboardFeature.h"

#include <memory>

namespace moorlane {

class DockManager;

std::shared_ptr<KeyboardHost> keyboardHost(const std::shared_ptr<DockManager> &manager);

} // namespace moorlane
