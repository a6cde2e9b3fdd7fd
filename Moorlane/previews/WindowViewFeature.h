// Docks that show one tile per open window. Built with the window backend it reads through; until
// its behaviour is built it only takes its place among the manager's features and does nothing.
#pragma once

#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/previews/WindowBackend.h"

#include <memory>
#include <string_view>

namespace moorlane {

class WindowViewFeature final : public DockFeature {
  public:
    static constexpr std::string_view featureName = "windowView";

    explicit WindowViewFeature(WindowBackend backend) : backend_(backend) {}

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> & /*manager*/) override {}

    const WindowBackend &backend() const { return backend_; }

  private:
    WindowBackend backend_;
};

} // namespace moorlane
