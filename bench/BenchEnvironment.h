// A control environment that knows nothing: no displays, no applications, no paths. For the
// benchmarks of the control layer, whose measured work never asks the machine.
#pragma once

#include "control/store/ControlEnvironment.h"

namespace moorlane::bench {

class QuietEnvironment : public ControlEnvironment {
  public:
    std::vector<ControlDisplay> displays() override { return {}; }
    std::optional<ResolvedApplication> resolveApplication(std::string_view) override {
        return std::nullopt;
    }
    std::optional<ItemInfo> itemInfo(std::string_view) override { return std::nullopt; }
};

} // namespace moorlane::bench
