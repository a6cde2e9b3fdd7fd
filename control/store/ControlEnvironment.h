// Every fact about the machine that a control call needs, asked through one interface.
//
// A substitute environment (tests, previews) provides only displays(), resolveApplication() and
// itemInfo(); every other member has a default answer. No member throws: a fact that cannot be
// read is answered as nothing, an empty list or the documented fallback.
//
//     class Fixed : public ControlEnvironment { ... the three members ... };
//     auto snapshot = std::make_shared<EnvironmentSnapshot>(std::make_shared<Fixed>());
#pragma once

#include "control/store/ControlDisplay.h"
#include "control/store/PresetTargets.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "core/model/DockOptions.h"
#include "core/settings/DisplayArrangements.h"
#include "platform/desktop/NoDesktopSession.h"
#include "platform/runtime/Subscription.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ControlEnvironment {
  public:
    virtual ~ControlEnvironment();

    // The displays in use, main display first.
    virtual std::vector<ControlDisplay> displays() = 0;
    // Why no display is visible, where the machine can tell; nothing by default.
    virtual std::optional<std::string> displaysUnavailableReason();
    // The sentence that names that reason to the user, in the same words wherever it is told.
    static std::string desktopNotice(std::string_view reason) {
        return platform::noDesktopSession(reason);
    }
    // Until the returned hold ends, the machine's desktop is read once and every question is
    // answered from that reading: one call sees one desktop. Nothing to hold by default.
    virtual platform::Subscription holdDesktop();
    // The application a path, bundle identifier or name denotes.
    virtual std::optional<ResolvedApplication> resolveApplication(std::string_view text) = 0;
    // What an existing path is.
    virtual std::optional<ItemInfo> itemInfo(std::string_view path) = 0;

    virtual RuntimeEnvironment runtime();
    // Nothing when it cannot be told.
    virtual std::optional<bool> appIsRunning();
    virtual std::optional<std::string> systemDockDisplayUUID();
    virtual std::optional<bool> systemDockHiddenByUs();
    virtual std::optional<DockEdge> systemDockOrientation();
    // True unless known otherwise.
    virtual bool separateSpaces();
    // The same, or nothing when it cannot be read; defaults to separateSpaces().
    virtual std::optional<bool> separateSpacesReading();
    virtual std::optional<DockLayout> systemDockItems();
    // The fingerprint of the displays() UUIDs in order; nothing without displays.
    virtual std::optional<DisplaySet::Fingerprint> connectedDisplaySet();
    // The user's real home folder.
    virtual std::string homeDirectory();
    // The sandbox container's home folder when the process runs sandboxed.
    virtual std::optional<std::string> containerDirectory();
    // Entries of the container home that are symbolic links into the real home.
    virtual std::set<std::string> containerLinks();
    // An application named by bundle identifier counts only inside the user's application
    // folders; one named by an absolute path counts wherever it is.
    virtual std::optional<ResolvedApplication>
    installedApplication(const std::optional<std::string> &path,
                         const std::optional<std::string> &bundleID);
    // Names to offer when a lookup found nothing.
    virtual std::vector<std::string> applicationSuggestions(std::string_view text);
    // By path extension (LaunchRisk).
    virtual bool runsWhenOpened(std::string_view path);
    // Opens nothing by default.
    virtual PresetTargets::Failures openPresetTargets(const std::vector<DockItem> &targets);
};

} // namespace moorlane
