// What a click (or a key, or a drop) on a tile does: the tile's source and kind decide between
// launching or bringing forward an application, opening a file, folder, link or the Trash,
// showing a widget's popover, and running an action tile or a sequence. The dock manager owns
// one TileActivation and fills its Services with what the manager and the other areas offer;
// the manager's activate, openFile, launch and runSequence calls end here.
//
//     TileActivation activation(services);
//     const bool launched = activation.activate(tile, {.dockID = dock, .rect = frame,
//                                                      .source =
//                                                      ActivationContext::Source::click});
//     if (launched) bar.bounce(tile.identity());        // only when a launch began
//
// Every failure is told through Services::report next to the tile's dock; the result of
// activate only says whether a launch began. Nothing runs once Services::isRunning answers false,
// and callbacks scheduled for later (the open's completion, the window waits, a sequence's
// pauses) hold the activation weakly and check it again.
//
// Main thread only.
#pragma once

#include "Moorlane/support/AppActivationServices.h"
#include "Moorlane/support/DisplayInfo.h"
#include "Moorlane/tiles/ActivationContext.h"
#include "Moorlane/tiles/Tile.h"
#include "Moorlane/tiles/WindowPlacer.h"
#include "control/foundation/ControlError.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/model/DockAction.h"
#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "platform/files/FileFacts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

class DockSettings;

namespace platform {
class MainLoop;
class View;
} // namespace platform

// What a file's confirmation to run was given for: the resolved file as it was then, so that a
// file replaced (or a link pointed elsewhere) afterwards is asked about again.
struct ConfirmedExecutable {
    Path resolved;
    platform::FileIdentity identity;
    std::uint64_t size = 0;
    double modified = 0;

    bool operator==(const ConfirmedExecutable &) const = default;
};

// An error an action throws, told to the user with its own text.
class ActionFailure : public std::exception {
  public:
    explicit ActionFailure(std::string message) : message_(std::move(message)) {}
    const char *what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// The failure of every action triggered from outside the docks (Shortcuts, Siri, a Focus): one
// message, already looked up, shown as it is.
class DockIntentFailure : public std::exception {
  public:
    enum class Kind { message, notReady };
    explicit DockIntentFailure(std::string message, Kind kind = Kind::message)
        : kind_(kind), message_(std::move(message)) {}
    // A refusal of the control layer: its message, then one space and its hint when it has one.
    explicit DockIntentFailure(const ControlError &error);
    // The docks are not running (not started yet, or shut down): notReadyText().
    static DockIntentFailure notReady();
    Kind kind() const { return kind_; }
    const char *what() const noexcept override { return message_.c_str(); }
    const std::string &message() const { return message_; }

    // The three shared texts, each looked up once, at its first use, and kept for the process.
    static const std::string &notReadyText();
    static const std::string &presetNotLoadedText();
    static const std::string &notSavedText();

  private:
    Kind kind_;
    std::string message_;
};

class TileActivation : public std::enable_shared_from_this<TileActivation> {
  public:
    // An installed feature's take on an activation; true: it handled it.
    using Hook = std::function<bool(const Tile &, const Uuid &dockID, const ActivationContext &)>;

    // What activation asks of the manager and the areas around it. Every member may be left
    // empty: a missing service does nothing (and a missing answer counts as no).
    struct Services {
        // Started and not shut down.
        std::function<bool()> isRunning;
        std::function<RuntimeEnvironment()> environment;
        std::function<const DockSettings &()> settings;
        std::function<std::vector<DisplayInfo>()> displays;
        // The display the system calls main.
        std::function<std::optional<std::uint32_t>()> mainDisplayID;
        // UUIDs of the displays in full screen.
        std::function<std::set<std::string>()> fullScreenDisplays;
        std::function<void(const std::string &text, std::optional<Uuid> dockID, bool sound)> report;
        platform::MainLoop *mainLoop = nullptr;

        // Installed by the windows and the stacks features when they start.
        Hook appActivator;
        Hook containerActivator;

        AppActivationServices applications;
        // A copy of this application: brought forward or refused by the instance guard (true).
        std::function<bool(const Url &url)> handleFamilyOpen;
        // Opens with the default handler (the family handled as above).
        std::function<bool(const Url &url)> openURL;
        std::function<std::optional<std::string>(const Url &url)> familyBundleIdentifier;
        // Opens the files with the application.
        std::function<void(const std::vector<Path> &files, const Path &application)> openFiles;
        // The opening-an-executable question; true only for "Open".
        std::function<bool(const Path &file)> confirmOpenExecutable;
        // Whether opening the file starts a program (the launch-risk list, or an executable).
        std::function<bool(const Path &file)> runsWhenOpened;
        // The facts of the file the path leads to, links followed.
        std::function<std::optional<platform::FileFacts>(const Path &file)> resolvedFacts;
        std::function<Path(const Path &file)> resolveLinks;
        // The bundle identifier read from the bundle at the path (see BundleIdentifierCache).
        std::function<std::optional<std::string>(const Path &bundle)> bundleIdentifier;
        // Points the item at a new path in the dock's shown tab; said nothing when it could not.
        std::function<void(const Uuid &dockID, const Uuid &itemID, const Path &path)> repairPath;
        // The process ID of the front application when there is one.
        std::function<std::optional<std::int32_t>()> frontmostPID;
        // Whether a mouse button is held now.
        std::function<bool()> mouseButtonsPressed;

        WindowPlacer placer;

        // The areas above the manager.
        std::function<void(const Path &folder, const ActivationContext &context)> presentFolderMenu;
        std::function<void()> openTrash;
        // A widget's popover (date, calendar, weather, shelf) over the tile.
        std::function<void(const DockItem &item, const ActivationContext &context)>
            presentWidgetPopover;
        // Every other widget's own action.
        std::function<void(const DockItem &item)> openWidget;
        // The stacks feature's answer for a group that opens all its members.
        std::function<bool(const DockItem &group, const Uuid &dockID)> openBundle;
        std::function<void(const std::string &windowEntryID)> activateWindow;

        // Actions.
        std::function<void(const DockAction &action, std::optional<std::int32_t> targetPID)>
            executeAction;
        std::function<void(const ActivationContext &context)> presentEjectMenu;
        std::function<void()> openLauncher;
        std::function<bool()> launcherCanOpen;
        std::function<void()> refreshInformationTiles;
    };

    explicit TileActivation(Services services);

    Services &services() { return services_; }

    // The click's answer: true only when a launch began (or a hook handled an application or
    // group tile).
    bool activate(const Tile &tile, const ActivationContext &context);
    // Opens a file tile's target, asking before it runs a program.
    void openFile(const Path &file, std::optional<Uuid> dockID);
    // Opens dropped files with the application; nothing when one of them is this application.
    void openWithApplication(const std::vector<Path> &files, const Path &application);
    // Documents dropped on an application tile: opened with its application after the checks a
    // launch makes (a missing application, another one now at its path), which report why they
    // refuse; false then.
    bool openWithTile(const std::vector<Path> &files, const Tile &tile, const Uuid &dockID);

    // Opens the tile's application or brings it forward, then follows up its windows.
    bool launch(const Tile &tile, const Uuid &dockID, bool hidingOthers);
    // The display new windows go to, by the window placement setting.
    std::optional<DisplayInfo> placementTarget(const Uuid &clickedDock) const;

    // A sequence tile: false when refused (no steps, or still running).
    bool runSequence(const DockItem &item, const std::string &title, const Uuid &dockID);
    // The same tile from outside the docks; refusals throw DockIntentFailure.
    void triggerActionTile(const DockItem &item, const std::string &title, const Uuid &dockID);

    const std::set<Uuid> &runningSequences() const { return runningSequences_; }
    const std::vector<ConfirmedExecutable> &confirmedExecutables() const {
        return confirmedExecutables_;
    }
    bool didWarnAboutPlacement() const { return didWarnAboutPlacement_; }

    // Every wait for an application's windows allows this long (seconds).
    static constexpr double windowWait = 1.5;

  private:
    bool running() const;
    void report(const std::string &text, std::optional<Uuid> dockID, bool sound) const;
    // The tile's application may be opened at the URL: not missing, and no other application
    // now at its path; else the reason is reported.
    bool mayOpenApplication(const Tile &tile, const Path &url, const Uuid &dockID) const;
    RuntimeEnvironment environment() const;
    bool applicationBranch(const Tile &tile, const ActivationContext &context);
    void itemBranch(const Tile &tile, const DockItem &item, const ActivationContext &context);
    void actionBranch(const Tile &tile, const DockItem &item, const ActivationContext &context);
    std::optional<ConfirmedExecutable> confirmationKey(const Path &file) const;

    struct Launch;
    void openForLaunch(std::shared_ptr<Launch> launch);
    void launchOpened(const std::shared_ptr<Launch> &launch,
                      const AppActivationServices::Application &application,
                      const std::optional<std::string> &error);
    void followUpAfterLaunch(const AppActivationServices::Application &application,
                             const WindowPlacer::WindowSnapshot &snapshot,
                             std::optional<DisplayInfo> summonTo,
                             std::vector<WindowPlacer::FullScreenReturn> returns);
    void followUpViaHelper(const AppActivationServices::Application &application,
                           const std::vector<HelperWindow> &before, bool beforeUnknown,
                           std::optional<DisplayInfo> target, std::optional<DisplayInfo> summonTo);
    void helperSummon(const AppActivationServices::Application &application,
                      const std::optional<DisplayInfo> &summonTo);
    void summon(const AppActivationServices::Application &application,
                const std::optional<DisplayInfo> &summonTo,
                const std::vector<WindowPlacer::FullScreenReturn> &returns);
    bool mayMove(const AppActivationServices::Application &application,
                 const std::optional<DisplayInfo> &summonTo) const;
    void runSteps(const std::shared_ptr<std::vector<DockActionStep>> &steps, const Uuid &itemID,
                  const Uuid &dockID);
    // Runs the action for the application in front now; throws what the action throws.
    void execute(const DockAction &action) const;
    void refreshInformationTiles() const;
    void sequenceEnded(const Uuid &itemID, const Uuid &dockID,
                       const std::optional<DockActionSequence::Failure> &failure);

    Services services_;
    std::vector<ConfirmedExecutable> confirmedExecutables_;
    bool didWarnAboutPlacement_ = false;
    std::set<Uuid> runningSequences_;
};

} // namespace moorlane
