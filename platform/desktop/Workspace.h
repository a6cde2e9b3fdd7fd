// The applications of the desktop: those running, and launching, activating
// and opening.
//
//     for (const auto &app : workspace.runningApplications())
//         if (app->bundleID() == "com.apple.dock") ... app->pid()
//     workspace.openApplication("/Applications/Atlas.app", {.activates = true});
//     workspace.open(*Url::parse("https://example.com"));
//
// Launching and opening are handed to the system and not awaited: that the
// call was accepted says nothing about the application starting. Main thread
// only.
#pragma once

#include "core/foundation/Path.h"
#include "core/foundation/Url.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class RunningApplication {
  public:
    virtual ~RunningApplication() = default;

    virtual std::int32_t pid() const = 0;
    virtual std::optional<std::string> bundleID() const = 0;
    virtual std::optional<std::string> localizedName() const = 0;
    virtual std::optional<Path> bundlePath() const = 0;
    // Brings the application to the front; false when the system refused.
    virtual bool activate() = 0;
};

struct OpenConfiguration {
    // Bring the application to the front once it runs.
    bool activates = true;
};

class Workspace {
  public:
    virtual ~Workspace() = default;

    // In launch order.
    virtual std::vector<std::shared_ptr<RunningApplication>> runningApplications() const = 0;
    // Starts the application bundle at the path (or brings a running one forward).
    virtual void openApplication(const Path &bundle, const OpenConfiguration &configuration) = 0;
    // Opens a file, folder or web address with its default handler; false when refused.
    virtual bool open(const Url &url) = 0;
};

} // namespace moorlane::platform
