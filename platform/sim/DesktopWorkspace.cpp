#include "platform/sim/DesktopWorkspace.h"

namespace moorlane::platform::sim {

namespace {

class DesktopApplication final : public RunningApplication {
  public:
    DesktopApplication(std::shared_ptr<Desktop> desktop, SimulatedApplication application)
        : desktop_(std::move(desktop)), application_(std::move(application)) {}

    std::int32_t pid() const override { return application_.pid; }
    std::optional<std::string> bundleID() const override { return application_.bundleID; }
    std::optional<std::string> localizedName() const override { return application_.name; }
    std::optional<Path> bundlePath() const override {
        if (!application_.bundlePath) {
            return std::nullopt;
        }
        return Path(*application_.bundlePath);
    }
    bool activate() override {
        desktop_->log().record(
            {"workspace",
             "activate",
             {std::to_string(application_.pid), application_.bundleID.value_or("")}});
        return true;
    }

  private:
    std::shared_ptr<Desktop> desktop_;
    SimulatedApplication application_;
};

} // namespace

std::vector<std::shared_ptr<RunningApplication>> DesktopWorkspace::runningApplications() const {
    std::vector<std::shared_ptr<RunningApplication>> running;
    for (auto &application : desktop_->world()->allApplications()) {
        running.push_back(std::make_shared<DesktopApplication>(desktop_, std::move(application)));
    }
    return running;
}

void DesktopWorkspace::openApplication(const Path &bundle, const OpenConfiguration &configuration) {
    desktop_->log().record(
        {"workspace",
         "openApplication",
         {bundle.native(), configuration.activates ? "activates" : "in the background"}});
}

bool DesktopWorkspace::open(const Url &url) {
    desktop_->log().record({"workspace", "open", {url.absoluteString()}});
    return true;
}

} // namespace moorlane::platform::sim
