// The workspace of the simulated desktop: the running applications are the
// world's (the dock's process first), and activating, launching and opening
// are logged under "workspace" and done nowhere: nothing is opened for real.
//
//     workspace.open(url);
//     desktop->log().calls("workspace");   // {{"workspace", "open", {url.absoluteString()}}}
//
// Logged calls: "activate" {pid, bundle identifier or ""}, "openApplication"
// {path, "activates" or "in the background"}, "open" {the URL's text}. Each
// question reads the world afresh, so the objects of two questions are
// different objects for the same application.
#pragma once

#include "platform/desktop/Workspace.h"
#include "platform/sim/Desktop.h"

#include <memory>

namespace moorlane::platform::sim {

class DesktopWorkspace final : public Workspace {
  public:
    explicit DesktopWorkspace(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    std::vector<std::shared_ptr<RunningApplication>> runningApplications() const override;
    void openApplication(const Path &bundle, const OpenConfiguration &configuration) override;
    bool open(const Url &url) override;

  private:
    std::shared_ptr<Desktop> desktop_;
};

} // namespace moorlane::platform::sim
