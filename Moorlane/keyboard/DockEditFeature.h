// The keyboard and VoiceOver edit mode of the docks. Until it is built it only takes its place
// among the manager's features and does nothing.
#pragma once

#include "Moorlane/kit/DockFeature.h"

#include <memory>
#include <string_view>

namespace moorlane {

class DockEditFeature final : public DockFeature {
  public:
    static constexpr std::string_view featureName = "edit";

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> & /*manager*/) override {}
};

} // namespace moorlane
