// The applications of the desktop: those running, and launching, activating
// and opening.
//
//     for (const auto &app : workspace.runningApplications())
//         if (app->bundleID() == "com.apple.dock") ... app->pid()
//     workspace.openApplication("/Applications/Atlas.app", {.activates = true});
//     workspace.open(*Url::parse("https://example.com"));
//
// Launching and opening are handed to the system and not awaited: that the
// call was accepted says nothing about the application starting (the form of
// openApplication with a completion hears when it did). An application keeps
// one object while it runs where the system can tell (compare pointers); once
// quit it is told terminated and keeps its pid. Main thread only.
#pragma once

#include "foundation/Path.h"
#include "foundation/Url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

// Whether an application shows in the Dock and menu bar (regular), only in windows of its own
// (accessory), or not at all (prohibited).
enum class ActivationPolicy { regular, accessory, prohibited };

class RunningApplication {
  public:
    virtual ~RunningApplication() = default;

    virtual std::int32_t pid() const = 0;
    virtual std::optional<std::string> bundleID() const = 0;
    virtual std::optional<std::string> localizedName() const = 0;
    virtual std::optional<Path> bundlePath() const = 0;
    virtual ActivationPolicy policy() const = 0;
    // Wall seconds since 1970; nothing when the system reports none.
    virtual std::optional<double> launchDate() const = 0;
    virtual bool isActive() const = 0;
    virtual bool isHidden() const = 0;
    virtual bool isTerminated() const = 0;
    // Brings the application to the front; false when the system refused.
    virtual bool activate() = 0;
    // Activation handed over by `from` (the application active now, usually this one), which
    // yielded to it first; false when refused. The application may become active later.
    virtual bool activateFrom(const RunningApplication &from) {
        static_cast<void>(from);
        return activate();
    }
    // This application lets `to` take the activation it may hand over next.
    virtual void yieldActivation(const RunningApplication &to) { static_cast<void>(to); }
    // Each false when the system refused (or the application has quit).
    virtual bool hide() = 0;
    virtual bool unhide() = 0;
    virtual bool terminate() = 0;
    virtual bool forceTerminate() = 0;
};

struct OpenConfiguration {
    // Bring the application to the front once it runs.
    bool activates = true;
};

// What an item's bundle says of itself (Contents/Info.plist).
struct BundleFacts {
    bool isApplication = false;
    std::optional<std::string> bundleID{};
    std::optional<std::string> name{};
    std::optional<std::string> displayName{};
    // LSApplicationCategoryType.
    std::optional<std::string> category{};

    bool operator==(const BundleFacts &) const = default;
};

class Image;

class Workspace {
  public:
    virtual ~Workspace() = default;

    using Opened = std::function<void(std::shared_ptr<RunningApplication> application,
                                      std::optional<std::string> error)>;

    // In launch order.
    virtual std::vector<std::shared_ptr<RunningApplication>> runningApplications() const = 0;
    // The active application; nullptr when none is.
    virtual std::shared_ptr<RunningApplication> frontmost() const = 0;
    // This process's own application object; nullptr when the workspace does not list it.
    virtual std::shared_ptr<RunningApplication> currentApplication() const { return nullptr; }
    // Starts the application bundle at the path (or brings a running one forward).
    virtual void openApplication(const Path &bundle, const OpenConfiguration &configuration) = 0;
    // The same, and `done` on the main loop once the application runs (or why it does not).
    virtual void openApplication(const Path &bundle, const OpenConfiguration &configuration,
                                 Opened done) = 0;
    // Opens a file, folder or web address with its default handler; false when refused.
    virtual bool open(const Url &url) = 0;
    // Whether an application is set to open addresses of the URL's scheme (a mail application
    // for "mailto:"); true where the system does not say.
    virtual bool canOpen(const Url &url) const {
        static_cast<void>(url);
        return true;
    }
    // Asks the user to rate the application where the system offers it; Linux has no such
    // prompt, so nothing happens unless a platform knows one.
    virtual void requestReview() {}
    // Opens the files with the application; false when refused.
    virtual bool openFiles(const std::vector<Path> &files, const Path &withApplication) = 0;
    // Shows the items selected in the file viewer.
    virtual void revealInFileViewer(const std::vector<Path> &items) = 0;
    // The installed application of that bundle identifier, in the application folders.
    virtual std::optional<Path> applicationPath(std::string_view bundleID) const = 0;
    // Nothing when the path holds no bundle information that can be read.
    virtual std::optional<BundleFacts> bundleFacts(const Path &item) const = 0;
    // The name the file viewer shows for the item.
    virtual std::string displayName(const Path &item) const = 0;
    // The item's icon, described by the name the file viewer shows: the same object for the
    // same path at every question, as callers keep icons by object.
    virtual std::shared_ptr<const Image> icon(const Path &item) = 0;
    // The icon of an application that is not installed: one object for the workspace's life.
    virtual std::shared_ptr<const Image> genericApplicationIcon() = 0;
};

} // namespace moorlane::platform
