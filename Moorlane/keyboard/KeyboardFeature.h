// Keyboard navigation of the docks. Until it is built it only takes its place among the manager's
// features and does nothing.
#pragma once

#include "Moorlane/keyboard/PresentationRequest.h"
#include "Moorlane/kit/DockFeature.h"

#include <memory>
#include <string_view>

namespace moorlane {

class KeyboardFeature final : public DockFeature {
  public:
    static constexpr std::string_view featureName = "keyboard";
    // What a presenter of a stack, folder or group follows when the keyboard opened it.
    using PresentationRequest = moorlane::PresentationRequest;

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> & /*manager*/) override {}
    // Takes the docks into keyboard navigation or out of it (the global shortcut); until
    // navigation is built it only counts the request.
    void toggle() { ++toggleCount_; }
    int toggleCount() const { return toggleCount_; }

  private:
    int toggleCount_ = 0;
};

} // namespace moorlane
