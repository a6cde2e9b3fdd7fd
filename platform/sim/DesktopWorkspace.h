// The workspace of the simulated desktop: the running applications are the world's (the dock's
// process first), frontmost is the active one, and launching, activating and opening are logged
// under "workspace". A live desktop also carries launches and activation out; nothing is opened
// for real unless the record hands the workspace an opener (the application's, where a desktop
// session exists). Opening a folder, or revealing an item, also shows the folder in a window of
// the file viewer on a live desktop, titled with the folder's name, so that a person sees it.
//
//     workspace.open(url);
//     desktop->log().calls("workspace");   // {{"workspace", "open", {url.absoluteString()}}}
//
// Logged calls: "activate", "hide", "unhide", "terminate", "forceTerminate" {pid, bundle
// identifier or ""}, "openApplication" {path, "activates" or "in the background"}, "open" {the
// URL's text}, "openFiles" {application, files...}, "revealInFileViewer" {items...}. Bundle facts
// come from <bundle>/Contents/Info.plist through the desktop's files, so the real lookups and
// the simulated workspace agree; a bundle identifier names the world's installed application
// first, then one found in the application folders. Icons are drawn plates in a system
// colour chosen by the bundle identifier (else the path): an application's carries the symbol its
// information names
// ("CFBundleIconName") or else the initial of its display name, a
// folder, the Trash or another file its symbol; one object per path for the workspace's life. The
// generic application icon is a gray plate with the "app.dashed" symbol, described
// "Application".
#pragma once

#include "platform/desktop/Workspace.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/sim/Desktop.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace moorlane::platform::sim {

class DesktopWorkspace final : public Workspace {
  public:
    // Opens for real what the workspace is asked to open; false when it refused.
    using Opener = std::function<bool(const Url &)>;

    // Bundles are read through `files`, else the desktop's; applications are looked for in the
    // folders.
    explicit DesktopWorkspace(std::shared_ptr<Desktop> desktop,
                              std::shared_ptr<Files> files = nullptr,
                              std::vector<Path> applicationFolders = {}, Opener opener = {},
                              Opener canOpener = {})
        : desktop_(std::move(desktop)), files_(std::move(files)),
          applicationFolders_(std::move(applicationFolders)), opener_(std::move(opener)),
          canOpener_(std::move(canOpener)) {}

    std::vector<std::shared_ptr<RunningApplication>> runningApplications() const override;
    std::shared_ptr<RunningApplication> frontmost() const override;
    // The resident application: the process that runs the desktop.
    std::shared_ptr<RunningApplication> currentApplication() const override;
    void openApplication(const Path &bundle, const OpenConfiguration &configuration) override;
    void openApplication(const Path &bundle, const OpenConfiguration &configuration,
                         Opened done) override;
    bool open(const Url &url) override;
    // The real question when one was given, else the world's schemesWithoutHandler; logged
    // under "workspace" as "canOpen" {address}, result "yes" or "no".
    bool canOpen(const Url &url) const override;
    // Logged as {"workspace", "requestReview"}.
    void requestReview() override;
    bool openFiles(const std::vector<Path> &files, const Path &withApplication) override;
    void revealInFileViewer(const std::vector<Path> &items) override;
    std::optional<Path> applicationPath(std::string_view bundleID) const override;
    std::optional<BundleFacts> bundleFacts(const Path &item) const override;
    std::string displayName(const Path &item) const override;
    std::shared_ptr<const Image> icon(const Path &item) override;
    std::shared_ptr<const Image> genericApplicationIcon() override;

  private:
    Files *files() const { return files_ ? files_.get() : desktop_->files(); }
    // On a live desktop the file viewer shows the folder in its window, in front; a folder it
    // already shows comes forward. Nothing for what is no folder.
    void showFolder(const Path &folder);
    // The bundle's "Contents/Info.plist" when it reads as a dictionary.
    std::optional<RawValue> information(const Path &item) const;

    std::shared_ptr<Desktop> desktop_;
    std::shared_ptr<Files> files_;
    std::vector<Path> applicationFolders_;
    Opener opener_;
    Opener canOpener_;
    DrawnSymbols symbols_;
    std::mutex iconsMutex_;
    // One icon per path, made at its first question and kept: callers compare them by object.
    std::map<std::string, std::shared_ptr<const Image>> icons_; // guarded by iconsMutex_
    std::shared_ptr<const Image> genericApplicationIcon_;       // guarded by iconsMutex_
};

} // namespace moorlane::platform::sim
