// Custom application icons of tiles and their menu entries. Until it is built it only takes its
// place among the manager's features and does nothing.
#pragma once

#include "Moorlane/kit/DockFeature.h"

#include <memory>
#include <string_view>

namespace moorlane {

class AppIconsFeature final : public DockFeature {
  public:
    static constexpr std::string_view featureName = "appIcons";

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> & /*manager*/) override {}
};

} // namespace moorlane
