// The dock manager as the window catalogue feature sees it (CatalogFeatureHost), held weakly: a
// host whose manager is gone answers inactive, nothing running and every context current.
//
//     feature->setHostFor(&catalogHost);
#pragma once

#include "Moorlane/catalog/WindowCatalogFeature.h"

#include <memory>

namespace moorlane {

class DockManager;

std::shared_ptr<CatalogFeatureHost> catalogHost(const std::shared_ptr<DockManager> &manager);

} // namespace moorlane
