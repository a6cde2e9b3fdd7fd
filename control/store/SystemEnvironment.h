// The control environment that asks the live machine, afresh at every question: displays, the
// system dock's window, edge, hidden state and items, separate Spaces, whether the application
// runs, installed applications and paths, the sandbox's folders, and opening a preset's targets.
//
//     auto environment = SystemEnvironment::system(isControlCall);   // the installed platform
//     environment->displays();                                      // main display first
//     environment->appIsRunning();                                  // nothing: cannot tell
//
// It keeps nothing between questions; the shared state it reads lives in the dock-window finder
// and the probe it is given (the process's own ones by default). What Linux lacks (screens, the
// window server, the dock and its preferences, running applications' bundle identifiers) comes
// from the platform's simulated desktop; processes come from /proc. Safe on any thread.
#pragma once

#include "control/store/ControlEnvironment.h"
#include "foundation/RawValue.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Files;
struct Platform;
} // namespace platform

class ApplicationLookup;
class EnvironmentProbe;
class SystemDockWindow;

class SystemEnvironment : public ControlEnvironment {
  public:
    // Whether an argument list, its program first, is a call of the control command rather
    // than the application (the command line's own classification).
    using ControlCallTest = std::function<bool(const std::vector<std::string> &arguments)>;

    // The name of the executable the application runs as.
    static constexpr std::string_view executableName = "moorlane";

    // The finder, probe and lookup keep what is shared between questions; one of each should
    // serve the whole process. All must outlive the environment.
    SystemEnvironment(platform::Platform &platform, SystemDockWindow &dockWindow,
                      EnvironmentProbe &probe, ApplicationLookup &lookup,
                      ControlCallTest isControlCall);

    // Over the installed platform (Platform::current()) with the process's dock-window finder
    // and probe, and an application lookup over that platform, shared with the other
    // environments over it that still live.
    static std::shared_ptr<SystemEnvironment> system(ControlCallTest isControlCall);

    std::vector<ControlDisplay> displays() override;
    std::optional<std::string> displaysUnavailableReason() override;
    platform::Subscription holdDesktop() override;
    std::optional<ResolvedApplication> resolveApplication(std::string_view text) override;
    std::optional<ItemInfo> itemInfo(std::string_view path) override;
    RuntimeEnvironment runtime() override;
    std::optional<bool> appIsRunning() override;
    std::optional<std::string> systemDockDisplayUUID() override;
    std::optional<bool> systemDockHiddenByUs() override;
    std::optional<DockEdge> systemDockOrientation() override;
    bool separateSpaces() override;
    std::optional<bool> separateSpacesReading() override;
    std::optional<DockLayout> systemDockItems() override;
    std::optional<DisplaySet::Fingerprint> connectedDisplaySet() override;
    std::string homeDirectory() override;
    std::optional<std::string> containerDirectory() override;
    std::set<std::string> containerLinks() override;
    // The names of the container's entries that are symbolic links into the home folder: the
    // link's destination (a relative one taken from the container, standardised) is the home
    // folder or lies inside it. A container that cannot be listed has none.
    static std::set<std::string>
    containerLinks(platform::Files &files, const std::string &container, const std::string &home);
    std::vector<std::string> applicationSuggestions(std::string_view text) override;
    bool runsWhenOpened(std::string_view path) override;
    PresetTargets::Failures openPresetTargets(const std::vector<DockItem> &targets) override;

    // What opening preset targets asks of and does on this machine.
    PresetTargets::Services presetServices();

  private:
    // The online displays less those that mirror another; nothing when the list is empty.
    std::vector<std::uint32_t> onlineUnmirrored();
    // Whether the process may read the system dock's preferences.
    bool mayReadSystemDock();
    // Something is at the path (a link counts by what it leads to).
    bool pathExists(std::string_view path);

    platform::Platform &platform_;
    SystemDockWindow &dockWindow_;
    EnvironmentProbe &probe_;
    ApplicationLookup &lookup_;
    ControlCallTest isControlCall_;
};

} // namespace moorlane
