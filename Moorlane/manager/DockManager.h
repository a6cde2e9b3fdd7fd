// The one coordinator of the running application. It owns the current settings and the one
// funnel through which they change, the dock features, and the state every other part of the
// application reaches the docks through. This file holds what the manager is made of: its
// published values, its stored state, its construction and the calls of the feature kit; its
// life after construction (start, shutdown, displays, the settings funnel, rebuilds) is added by
// the files of those concerns.
//
//     auto manager = DockManager::make();                       // builds state; reads nothing
//     manager->seams.displayProvider = [&] { return displays; };  // before start
//     Subscription s = manager->objectWillChange.subscribe([] { /* a value is about to change */
//     });
//
// The manager lives in a shared pointer, so that everything it installs can hold it weakly
// (guarded()). All of it belongs to the main thread; no lock guards its state.
#pragma once

#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/kit/KeyFocusController.h"
#include "Moorlane/launcher/LauncherPanelController.h"
#include "Moorlane/manager/BundleIdentifierCache.h"
#include "Moorlane/manager/PollConditions.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/manager/ShortcutInactivity.h"
#include "Moorlane/placement/MakeRoomController.h"
#include "Moorlane/support/AppActivationServices.h"
#include "Moorlane/support/DisplayInfo.h"
#include "Moorlane/support/DockDiagnostics.h"
#include "Moorlane/support/ManagerSeams.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "Moorlane/systemdock/SystemDockMirror.h"
#include "Moorlane/systemdock/SystemDockReport.h"
#include "Moorlane/tiles/Tile.h"
#include "Moorlane/tiles/TileActivation.h"
#include "Moorlane/tiles/TileServices.h"
#include "Moorlane/transfer/ImportPlanner.h"
#include "control/intents/DockFocusTarget.h"
#include "control/store/PresetTargets.h"
#include "core/coexistence/Coexistence.h"
#include "core/coexistence/RebuildPlan.h"
#include "core/coexistence/ReservedZone.h"
#include "core/coexistence/SystemDockPlan.h"
#include "core/coexistence/SystemDockWatch.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/model/ContentContext.h"
#include "core/model/DockWidget.h"
#include "core/settings/DisplayLifecycle.h"
#include "core/settings/DockSettings.h"
#include "core/store/ConfigurationBackups.h"
#include "core/store/SettingsFileLock.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsRead.h"
#include "foundation/Bytes.h"
#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "foundation/Uuid.h"
#include "helperkit/SystemDockEdgeClamp.h"
#include "platform/desktop/Dialogs.h"
#include "platform/files/FileWatch.h"
#include "platform/input/EventMonitors.h"
#include "platform/runtime/Published.h"
#include "platform/runtime/Sync.h"
#include "platform/runtime/WorkItem.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace moorlane {

class DockEditFeature;
class DockPanelController;
struct DockPanelHost;
class DropServices;
class ConfigurationBackups;
class PinFeature;
class PresetsFeature;
struct TabSelectionPatch;
class PollScheduler;
class StacksFeature;
struct StackCell;
class StackPanelController;
class WidgetTicker;
class DockWeatherStore;
class DockShelfStore;
struct WidgetFace;
class SystemDockEdgeGuard;
class WindowCatalogFeature;
class WindowViewFeature;
class WindowsFeature;
namespace platform {
class Menu;
class Window;
} // namespace platform

class DockManager final : public DockFocusTarget, public std::enable_shared_from_this<DockManager> {
    struct Token {};

  public:
    template <class T> using Published = platform::Published<T>;
    using SettingsChange = moorlane::SettingsChange;

    // A question the manager asks before an action that destroys something, runs a program or
    // overrides the user's earlier choice; answered by confirmationHandler when set.
    struct Confirmation {
        enum class Kind {
            removeDock,
            openExecutable,
            overwritePreset,
            openAll,
            tabCommand,
            hideSystemDockFromOutside,
            mirrorIsReadOnly
        };
        Kind kind = Kind::hideSystemDockFromOutside;
        // removeDock: the dock as it was when asked.
        std::optional<DockConfig> dock{};
        // openExecutable.
        Path file{};
        // overwritePreset.
        std::int64_t slot = 0;
        std::string name{};
        // openAll.
        std::int64_t count = 0;
        // tabCommand.
        std::string title{};
        std::string message{};
        std::string confirmTitle{};

        static Confirmation removeDock(DockConfig dock);
        static Confirmation openExecutable(Path file);
        static Confirmation overwritePreset(std::int64_t slot, std::string name);
        static Confirmation openAll(std::int64_t count);
        static Confirmation tabCommand(std::string title, std::string message,
                                       std::string confirmTitle);
        static Confirmation hideSystemDockFromOutside() { return {}; }
        static Confirmation mirrorIsReadOnly();

        bool operator==(const Confirmation &) const = default;
    };

    // A notice gathered while starting, shown at the end of start.
    struct PendingNotice {
        std::string text;
        bool sound = false;

        bool operator==(const PendingNotice &) const = default;
    };

    struct Notice {
        // Wall seconds.
        double date = 0;
        std::string text;

        bool operator==(const Notice &) const = default;
    };

    struct PollCounters {
        int runningAppsCalls = 0;
        int rebuilds = 0;
        int fullScreenChecks = 0;
        int systemDockChecks = 0;
        int badgeReads = 0;
        int trashReads = 0;
        int arrayChanges = 0;
        int policyChanges = 0;
        // Rebuilds asked by the widget ticker, and its in-place redraws of faces.
        int faceRebuilds = 0;
        int faceRedraws = 0;

        bool operator==(const PollCounters &) const = default;
    };

    // The manager with the given catalogue feature in place of a new one and the given settings
    // file in place of the default one. It only builds state: it reads no file, installs no
    // observer and starts no timer.
    static std::shared_ptr<DockManager>
    make(std::shared_ptr<WindowCatalogFeature> catalogFeature = nullptr,
         std::optional<Path> settingsURL = std::nullopt);
    // The process's manager, built on first access with neither; never replaced. First access is
    // on the main thread when launching finishes.
    static const std::shared_ptr<DockManager> &shared();

    DockManager(Token, std::shared_ptr<WindowCatalogFeature> catalogFeature,
                std::optional<Path> settingsURL);
    ~DockManager() override;
    DockManager(const DockManager &) = delete;
    DockManager &operator=(const DockManager &) = delete;

    // ---- Published values: each announces on objectWillChange before it changes ----

    // Sent before any published value changes.
    platform::Subject objectWillChange;
    Published<int> diagnosticsErasing{0};
    Published<std::optional<bool>> diagnosticsDeletionResult;
    Published<DockSettings> settings;
    Published<std::vector<DisplayInfo>> displays;
    // Always holds an environment; optional only because a published value starts empty.
    Published<std::optional<RuntimeEnvironment>> publishedEnvironment{
        RuntimeEnvironment::unrestricted()};
    Published<std::optional<Coexistence::Plan>> coexistence;
    Published<std::optional<std::string>> notice;
    Published<std::vector<Notice>> noticeLog;
    Published<bool> docksHiddenByShortcut{false};
    Published<std::map<std::string, DockEdge>> systemDockEdges;
    Published<std::set<std::string>> fullScreenDisplays;
    Published<std::optional<std::string>> systemDockSlidesInOn;
    Published<SystemDockMirror::Access> systemDockMirrorAccess{
        SystemDockMirror::Access::notConnected};
    Published<int> systemDockMirrorRevision{0};

    // Sent once after every completed rebuild of the panels.
    platform::Subject barsDidRebuild;

    const RuntimeEnvironment &environment() const { return *publishedEnvironment.value(); }

    // ---- Seams: replaceable before start ----
    ManagerSeams seams;
    AppActivationServices appActivationServices;

    // ---- Lifecycle ----
    bool didStart() const { return didStart_; }
    bool didShutDown() const { return didShutDown_; }
    bool runtimeFeaturesStarted() const { return runtimeFeaturesStarted_; }
    std::uint64_t runtimeAccessGeneration() const { return runtimeAccessGeneration_; }
    // Set and cleared by the application shell.
    bool isRelaunching = false;
    // Off for a render of the docks: changes are published and shown but nothing is written,
    // neither the settings file nor the backups beside it. Set before start.
    bool persists = true;

    // ---- Settings file ----
    const Path &settingsURL() const { return settingsURL_; }
    const Path &requestedSettingsURL() const { return requestedSettingsURL_; }
    const std::optional<SettingsLocation> &settingsLocation() const { return settingsLocation_; }
    const std::optional<SettingsRead> &boundRead() const { return boundRead_; }
    const std::optional<std::string> &readOnlyReason() const { return readOnlyReason_; }
    bool isFirstRun() const { return isFirstRun_; }
    // The read found unusable, kept so that it can be exported as it was.
    const std::optional<SettingsRead> &unwritableRead() const { return unwritableRead_; }
    // The bytes last read from or written to the settings file: an outside event that finds
    // them again is the manager's own write.
    const std::optional<Bytes> &lastSavedData() const { return lastSavedData_; }
    // Why the last configuration backup failed.
    const std::optional<std::string> &lastConfigurationBackupFailure() const {
        return lastConfigurationBackupFailure_;
    }
    bool configurationChangeBackupAttempted() const { return configurationChangeBackupAttempted_; }
    bool hideAwaitsConfirmation() const { return hideAwaitsConfirmation_; }
    // The settings window's model, made by start.
    const std::shared_ptr<SettingsModel> &model() const { return model_; }
    // The same, made and attached now when start has not made it yet.
    std::shared_ptr<SettingsModel> &settingsModel();
    // Answers confirmations in place of an alert (an automated run).
    std::function<bool(Confirmation)> confirmationHandler;

    // ---- Opening the settings file ----

    // The application's own settings for the default file of Application Support, an explicit
    // file for any other.
    static SettingsLocation::Request settingsRequest(const Path &url);
    // Binds, reads, recovers, migrates and publishes; appends the notices for the user.
    void openSettings(const SettingsLocation::Request &request, const Path &requested,
                      std::vector<PendingNotice> &reports);
    // The settings at the location, read with the default tab name "General"; a reader that
    // fails gives a recoveryRequired read without settings.
    SettingsRead read(const SettingsLocation &location) const;
    // Writes a pending migration or upgrade, trying once more on a fresh read.
    SettingsRead activate(const SettingsRead &read, const SettingsLocation &location,
                          std::vector<PendingNotice> &reports);

    // ---- Start ----

    // Once: opens the settings, prepares the document, installs the observers and the watch,
    // makes the settings model and starts the runtime. The panels come with the first
    // reconciliation of the displays.
    void start(const Path &settingsURL);
    // Starts the features and asks for the first rebuild; only once, between start and
    // shutdown.
    void startRuntime();
    // Once, after start: stops every timer, observer and watch, lets the features go, closes
    // the panels at once and shows the macOS Dock again. Nothing before start or a second time.
    void shutdown();
    // One line of the application's log (standard error in the running application).
    void log(const std::string &line) const;
    // The gate of display events; made on first use.
    DisplayLifecycle &displayLifecycle();
    // The notice asked for by a first run whose macOS Dock cannot be mirrored.
    bool offersSystemDockConnection() const { return offersSystemDockConnection_; }

    // ---- The settings funnel ----

    // The kind of an edit made now: from the automatic and replacement depths.
    SettingsChange editKind() const;
    // The one way the settings change: checks, writes (with `persist`), publishes, tells the
    // features, the macOS Dock, the panels and the model. Throws TabError, TabCommandRefusal or
    // the store's errors; a failure changes nothing in memory.
    void applyChecked(DockSettings settings, bool persist, SettingsChange change);
    // Writes the document to the bound settings file, with a before-change backup when one is
    // due or forced; publishes nothing.
    void commit(const DockSettings &settings, bool forceBackup);
    // A commit with a forced backup; a failure is reported and gives false.
    bool save(const DockSettings &settings);
    // Shows the message of a failed change.
    void reportApplyFailure(std::exception_ptr error);
    // The edit pattern: a normalised copy with the change, through the funnel, failures
    // reported. False when nothing was applied.
    bool edit(const std::function<void(DockSettings &)> &change);
    // Normalises an edited copy and applies it through the funnel; a failure is reported.
    bool applyEdited(DockSettings copy);
    // Whether going from one document to the other invalidates content addresses.
    static bool replacesTabContent(const DockSettings &from, const DockSettings &to);
    // The docks of `to` that show another set or tab than in `from`, in order.
    static std::vector<Uuid> docksShowingAnotherTab(const DockSettings &from,
                                                    const DockSettings &to);
    // The portable export document of the current settings: the payload of backups.
    Bytes exportDocument() const;

    // ---- Export and import sessions (DockManagerTransfer.cpp) ----

    // The displays connected now, as export rows: built-in and main as the display services
    // report them, bounds in global points with the origin at the main display's top left.
    std::vector<ExportedDisplay> exportedDisplays() const;
    // What the import planner needs to know about this machine, made afresh for every use.
    ImportPlanner::Facts importFacts() const;
    // A chosen file opened for import: no regular file or one over 4 MiB is notARegularFile,
    // any other read error unreadable with the system's words.
    std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>
    importSession(const Path &file) const;
    // One of the automatic backups opened for import; a missing slot or one whose bytes no
    // longer match their digest is unreadable.
    std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>
    configurationBackupSession(const ConfigurationBackups::Snapshot &snapshot) const;
    // The names of the sandbox container's entries that link into the home folder.
    static std::set<std::string> containerLinks(const std::string &container,
                                                const std::string &home);
    // Asks where to save the export document and writes it there (mode 0600, never over a file
    // of the settings store): the file written, a failure, or nothing when nothing was
    // exported (the panel was cancelled, or settings this manager may not write were offered
    // exactly as they were read instead).
    std::optional<std::variant<Path, ImportExportFailure>> exportSettingsWithPanel();
    // Asks for one settings file and opens it for import; nothing when the user cancelled.
    std::optional<std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>>
    chooseImportFile();
    // Carries out the import exactly as the last preview with these choices planned it, keeping
    // the settings from before as "settings.before-import.json" beside the settings file. An
    // import that would change nothing keeps no copy and applies nothing.
    std::variant<ImportReport, ImportExportFailure> applyImport(ImportSession &session,
                                                                const ImportChoices &choices);
    // Brings the window-switcher and launcher hot keys in line with the settings and the
    // conditions (DockManagerShortcuts.cpp).
    void reconcileWindowSwitcherShortcut();
    WindowSwitcherShortcutController &windowShortcutController();
    bool allowsWindowShortcutRegistration = true;

    // ---- Docks hidden by shortcut (DockManagerShortcuts.cpp) ----

    // With auto-hiding docks: holds them revealed, or releases the holds. Without: hides every
    // dock, or shows them again. Announces what it did; nothing after shutdown.
    void toggleDocksByShortcut();

    // ---- Window switcher and launcher shortcuts (DockManagerShortcuts.cpp) ----

    bool windowSwitcherCanOpen() const;
    bool launcherCanOpen() const;
    WindowShortcutStatus windowSwitcherShortcutStatus();
    WindowShortcutStatus launcherShortcutStatus();
    std::optional<WindowShortcutInactiveReason> windowSwitcherInactivity() const;
    std::optional<WindowShortcutInactiveReason> launcherInactivity() const;
    // Assigns (or, with nothing, removes) the shortcut through the funnel together with its
    // registration; false when it was refused or could not be stored.
    bool editWindowSwitcherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut);
    bool editLauncherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut);
    // Opens the switcher (for the dock, when named) while it can open; else nothing.
    void openWindowSwitcher(std::optional<Uuid> dockID);
    // Opens the launcher, or closes it when open; only while running and not sandboxed.
    void openLauncher();
    WindowSwitcherShortcutController &launcherShortcutController();
    // Set by the application shell: opens the switcher on the main thread.
    std::function<void(std::optional<Uuid> dockID)> windowSwitcherOpen;
    // Set by the application shell: asks for the Accessibility permission or opens its settings.
    std::function<void()> windowSwitcherPermissionSettings;
    // Made on first open; nullptr before.
    const WindowSwitcherPanelController *windowSwitcherPanel() const {
        return windowSwitcherPanelStorage_.get();
    }
    WindowSwitcherPanelController *windowSwitcherPanel() {
        return windowSwitcherPanelStorage_.get();
    }
    const LauncherPanelController *launcherPanel() const { return launcherPanelStorage_.get(); }
    LauncherPanelController *launcherPanel() { return launcherPanelStorage_.get(); }
    // The folders the launcher scans for applications; unset: the five of the real home.
    std::function<std::vector<std::string>()> launcherApplicationRoots;
    // What the launcher reaches of the manager, holding it weakly (DockManagerShortcuts.cpp).
    LauncherPanelController::Manager launcherServices();
    bool shortcutCommitPrepared() const { return shortcutCommitPrepared_; }

    // ---- Tab content addresses (DockManagerTabs.cpp) ----

    // The address of the tab the dock shows now; throws TabError.
    ContentContext contentContext(const Uuid &dockID) const;
    // The same, or nothing where contentContext() would throw.
    std::optional<ContentContext> shownContent(const Uuid &dockID) const;
    // The address with the dock and its selection generation; throws TabError.
    RenderContext renderContext(const Uuid &dockID) const;
    // The same, or nothing where shownContent() gives nothing.
    std::optional<RenderContext> shownRenderContext(const Uuid &dockID) const;
    // Throws when the address no longer denotes content of the current document and
    // arrangement; changes nothing.
    void validate(const ContentContext &context) const;
    // Throws when the dock no longer shows exactly the addressed tab in the same selection.
    void requireCurrent(const RenderContext &render) const;
    // The addresses of the tabs shown by the docks that have a panel.
    std::unordered_set<ContentContext> visibleTabContexts() const;
    // Tells the user why a tab or item edit failed, next to the dock when there is one.
    void reportTabRejection(std::exception_ptr error, std::optional<Uuid> dockID);
    // Whether the dock still shows the addressed tab in the same selection (and the item, at
    // the top level or in a group); the content revision is not compared.
    bool stillShows(const RenderContext &render, std::optional<Uuid> itemID = std::nullopt) const;
    // The render context with its tab's newest revision, while the dock still shows it.
    std::optional<RenderContext> refreshed(const RenderContext &render) const;
    // The address of the same tab with its newest revision, while the document and arrangement
    // are the same.
    std::optional<ContentContext> following(const ContentContext &context) const;

    // ---- Tab selection (DockManagerSelection.cpp) ----

    enum class TabSelectionRequest { selected, deferred, draggingBlocked, notApplied };
    // Shows the tab at once, after the menu being tracked closes (a later request for the same
    // dock replacing the earlier), or not while a drag inside the docks runs.
    TabSelectionRequest requestTabSelection(const Uuid &tabID, const Uuid &dockID);
    // A tab picked in a dock's strip or tab menu, for the content that was shown when it was
    // built: nothing for a dock that refuses edits, a report for content of no dock, another
    // dock or an outdated one, a beep while a drag from a dock runs; else the request above.
    void showTab(const Uuid &tabID, const Uuid &dockID, const std::optional<RenderContext> &render);
    // A tab command's new document, planned for `render`; with `selectionOnly` it may change
    // nothing but the dock's selected tabs. Throws; the caller reports.
    void applyTabCandidate(const DockSettings &candidate, const RenderContext &render,
                           bool selectionOnly);
    // Takes back (`reversing`) or makes again a recorded selection of a tab, for the settings
    // model's undo and redo. Throws; the caller reports.
    void applySelectionPatch(const TabSelectionPatch &patch, bool reversing);
    // A menu of the docks began (+1) or ended (-1) tracking; when the outermost ends, the
    // selections asked for meanwhile are made.
    void changeMenuTracking(int delta);
    const std::vector<std::pair<Uuid, Uuid>> &deferredTabSelections() const {
        return deferredTabSelections_;
    }

    // ---- Confirmations and menu tracking (DockManagerConfirmations.cpp) ----

    // A confirmation's alert with what the keyboard does in it; buttons declining first.
    struct ConfirmationAlert {
        platform::Alert alert;
        // The button Return picks, and the one Escape picks when one is bound to it.
        std::size_t returnButton = 0;
        std::optional<std::size_t> escapeButton;
        std::optional<std::size_t> destructiveButton;
        // The button that means yes.
        std::size_t confirmingButton = 1;
    };
    // The alert for the question, its texts looked up and filled in; not shown.
    ConfirmationAlert makeConfirmationAlert(const Confirmation &confirmation) const;
    // The handler's answer when one is set; otherwise the alert, run modally. Closing the alert
    // in any other way than by the confirming button is no.
    bool confirm(const Confirmation &confirmation);
    // The item "Remove This Dock…": asks, then removes the dock with its own items.
    void removeDockAfterConfirmation(const Uuid &dockID);
    // A tab command that asks first: its action runs only on yes.
    void ask(const ConfirmationRequest &request);

    // The window system while a menu tracks.
    struct MenuKeyboard {
        std::function<bool()> appIsActive;
        std::function<std::shared_ptr<platform::Window>()> keyWindow;
        // Only a visible window becomes key.
        std::function<void(const std::shared_ptr<platform::Window> &)> makeKey;
        std::function<void(const std::shared_ptr<platform::Window> &)> orderOut;

        static MenuKeyboard system();
    };
    MenuKeyboard menuKeyboard = MenuKeyboard::system();

    // While alive a menu of the docks tracks: the dock's window may take the keyboard although
    // the application is not active, and tab selections wait for the outermost menu to close.
    class MenuTracking {
      public:
        MenuTracking(DockManager &manager, std::shared_ptr<platform::Window> window);
        ~MenuTracking();
        MenuTracking(const MenuTracking &) = delete;
        MenuTracking &operator=(const MenuTracking &) = delete;

      private:
        DockManager &manager_;
        std::shared_ptr<platform::Window> window_;
        std::optional<Uuid> holder_;
        std::shared_ptr<platform::Window> previous_;
    };
    // Runs the body (which tracks its menu) inside MenuTracking; returns its result and lets
    // its exception through after the tracking ended.
    template <class Body>
    decltype(auto) withTrackingMenu(std::shared_ptr<platform::Window> window, Body &&body) {
        const MenuTracking tracking(*this, std::move(window));
        return std::forward<Body>(body)();
    }

    // ---- Local diagnostics (DockManagerDiagnostics.cpp) ----

    // The journal's folder: "diagnostics" beside the settings file in use.
    Path diagnosticsFolder() const;
    // The privacy switch: off deletes the history; on opens the journal (not after a deletion
    // that left data behind, until one succeeds).
    void setLocalDiagnostics(bool enabled);
    // Deletes the history; `completion` learns on the main loop whether everything went.
    void eraseLocalDiagnostics(std::function<void(bool deleted)> completion = {});

    // ---- Configuration backups and the unusable file's copy (DockManagerBackups.cpp) ----

    // Automatic backups make sense now: running, writable, the settings came from a file, and
    // there is at least one dock.
    bool configurationBackupsWanted() const;
    // The snapshots beside the settings file asked for at start.
    ConfigurationBackups configurationBackupStore(const SettingsFileLock::Services &services) const;
    // The daily snapshot, when one is due at `now` (wall seconds since 1970); true when one was
    // written. A failure is kept for the settings window, never shown on the docks.
    bool backUpConfigurationIfDue(double now);
    // Asks where to save a byte-for-byte copy of the settings file that could not be used, and
    // saves it there.
    void exportOriginalSettings();
    // Saves the copy at `destination`; never over an existing file or the settings files.
    bool exportOriginalSettings(const Path &destination);

    // ---- Presets (DockManagerPresets.cpp) ----

    // Who asked for a load: the user, or the switch that follows the connected displays, whose
    // load opens the preset's items only after the user agrees.
    enum class PresetLoadOrigin { user, displaysChanged };
    // Replaces the arrangement with the preset's, makes the load undoable when it changed
    // anything, then opens the preset's items. False for an empty slot or a failed change.
    bool loadPreset(std::int64_t slot, PresetLoadOrigin origin);
    // Saves the arrangement on screen into the slot (1 to 3), asking before an occupied slot is
    // replaced when `askBeforeReplacing`.
    bool savePreset(std::int64_t slot, const std::optional<std::string> &name,
                    bool askBeforeReplacing);
    bool canUndoPresetLoad() const { return lastPresetLoadBackup_.has_value(); }
    // Puts back the docks, shared tabs and global options from before the last load; later
    // changes of other settings stay.
    void undoPresetLoad();
    // Binds the connected display set to a freshly saved preset where the rules allow it.
    void adoptConnectedDisplays(std::int64_t slot);
    // The preset's name, or "Preset %d" when it has none.
    static std::string presetTitle(const DockPreset &preset);
    // Opening the file would run a program: by its extension, or an executable file.
    static bool runsWhenOpened(const Path &file);
    const std::optional<DockSettings> &lastPresetLoadBackup() const {
        return lastPresetLoadBackup_;
    }
    // Opens a preset's items in order; the missing and refused ones come back. Replaceable.
    std::function<PresetTargets::Failures(const std::vector<DockItem> &targets)> presetTargetOpener;
    // Given an action's identifier before a system action runs; true: it counts as done.
    std::function<bool(const std::string &action)> actionInterceptor;

    // ---- Item insertion and removal (DockManagerItems.cpp) ----

    // True when the dock must not be edited: it shows windows, or mirrors the macOS Dock.
    bool refusesEditing(const Uuid &dockID);
    // The guarded edit of one tab's layout through the funnel; false when a write failed (and
    // was reported). Throws the address errors and the edit's own.
    bool updateLayout(const ContentContext &context, const DockSettings::LayoutEdit &edit);
    // The items not already in the tab, at `index` or after the applications; all or nothing
    // when the list would overflow. True when the edit went through (or had nothing to do).
    bool insert(const std::vector<DockItem> &items, const std::optional<ContentContext> &context,
                std::optional<std::int64_t> index, const Uuid &dockID);
    bool addItems(const std::vector<Path> &urls, const std::optional<ContentContext> &context,
                  std::optional<std::int64_t> index, const Uuid &dockID);
    // Keeps a tile that is not kept in the dock (a running application's): one item for its
    // file, after the applications. Nothing when the dock refuses editing or the tile has no file.
    void pin(const Tile &tile, const Uuid &dockID, const std::optional<ContentContext> &context);
    // Removes the top-level item, or the group member, with that ID.
    bool remove(const Uuid &itemID, const std::optional<ContentContext> &context,
                const Uuid &dockID);
    bool change(const std::optional<ContentContext> &context, const Uuid &dockID,
                const DockSettings::LayoutEdit &edit);
    // Lets the user choose files and folders for the tab (validated before the panel opens)
    // and adds them at `index`.
    void presentAddPanel(const Uuid &dockID, std::optional<std::int64_t> index,
                         const std::optional<ContentContext> &context);
    // The name the user entered for a tab (an empty text included); nothing when cancelled.
    std::optional<std::string> askTabName(const std::string &current);
    void reportFullList(std::int64_t rejected, std::optional<Uuid> dockID);
    // Whether the point lies on a shown dock's bar (or tab strip), enlarged by `slack`.
    bool isInsideAnyDock(Point point, double slack) const;

    // ---- Read-only mode and reports ----

    // For the rest of the run: every change is refused with the reason; key focus ends.
    void enterReadOnly(const std::string &reason);
    // Tells that a change was refused; a repeat says nothing while the same notice still shows.
    void refuseWhileReadOnly(const std::string &reason);
    // The reason given when the tab counters would overflow.
    static std::string overflowReason();
    // Tells the user: flashed in the dock's panel (else the first shown dock's), kept in the
    // notice log (the last 20), spoken, and with the system beep when asked.
    void report(const std::string &text, std::optional<Uuid> dockID, bool sound);
    // How many notices were reported in this run: a caller learns whether its refusal was told.
    std::uint64_t reportedNotices() const { return reportedNotices_; }
    // The explanation of why the docks and the macOS Dock share the screen as they do.
    static std::string text(Coexistence::Reason reason);
    // Speaks the text alone: no notice, no log entry.
    void announce(const std::string &text);
    const std::optional<std::string> &lastAnnouncement() const { return lastAnnouncement_; }
    static constexpr std::size_t noticeLogLimit = 20;

    // ---- The support report (DockManagerSupportReport.cpp) ----

    // Each opens the review of a fresh support report, then saves it where the user chooses,
    // copies it, or hands it to the mail application as a draft to the support address; the
    // outcome is told through report() without a dock. Nothing is ever sent.
    void createSupportReport();
    void copySupportReport();
    void reportProblem();
    // Whether "Report a Problem…" can be offered: the build configures a support address.
    static bool canReportProblem();
    // Whether a path names a file of the settings store (the settings file, its copies, its
    // history), which a saved report may not replace.
    bool isSettingsStoreFile(const Path &path) const;

    // ---- Polls, environment and status file ----

    // Recomputes the poll conditions and applies them to the scheduler; after shutdown it stops
    // every poll.
    void updatePollConditions();
    // The scheduler of the polls; nullptr before start.
    const PollScheduler *pollScheduler() const;
    // What the poll conditions are computed from now.
    PollConditions::Facts pollFacts() const;
    // The environment poll: refresh, features' tick, a rebuild when the environment changed,
    // the full-screen check.
    void checkEnvironment();
    // The Accessibility trust of whoever controls the macOS Dock changed.
    void trustDidChange();
    // Probes the process facts, publishes a changed environment and writes the status file.
    void refreshStatusFile();
    // Writes "status.json" beside the settings file when its bytes changed since the last
    // successful write.
    void writeStatusIfChanged();
    // The status document as written.
    Bytes statusDocument() const;
    Path statusFileURL() const;
    bool trashFull() const { return trashFull_; }
    // The application itself changed the Trash: its tile reads it again now rather than at the
    // next poll.
    void trashChanged() { readTrash(); }

    // ---- Polls of collaborators built elsewhere (DockManagerPolls.cpp) ----

    // Badge texts by application identity.
    using Badges = std::map<std::string, std::string>;
    // What the polls ask of the macOS Dock's badges and the window avoider; each does nothing
    // while unset.
    struct PollHooks {
        // Reads the badges and calls back on the main thread; nothing when none could be read.
        std::function<void(std::function<void(std::optional<Badges>)> done)> readBadges;
        // One pass of the window avoider's check of the frontmost window.
        std::function<void()> pollFrontmostWindow;
        // The window avoider lost its observer of the frontmost application.
        std::function<bool()> avoiderObserverMissing;
    };
    PollHooks pollHooks;
    const Badges &badges() const { return badges_; }
    // A badge read's answer: replaces the badges and rebuilds when they changed.
    void badgesRead(const std::optional<Badges> &read);
    // Fades the docks that cover another application's window, where the settings ask so.
    void checkWindowOverlap();
    // Ends the hover of docks the pointer has left; the hover poll stops once none is hovered.
    void reconcileHoverIfNeeded();

    // ---- Outside changes ----

    // Watches the settings folder (and the folder of a linked file's target).
    void watchSettingsFile();
    // Reads the settings file and applies what another program wrote, without writing it back.
    void reloadIfChangedExternally();
    // Once per run: a window that does not fit its display.
    void reportMisfit(const std::string &applicationName);
    // The folders watched now.
    std::vector<Path> watchedFolders() const;
    bool reloadPending() const { return reloadDebounce_ && reloadDebounce_->isPending(); }
    int reloadCount() const { return reloadCount_; }
    static constexpr double reloadDelay = 0.08;

    // ---- Key focus ----

    KeyFocusController &keyFocus() { return keyFocus_; }
    // Made on first use.
    PopoverCoordinator &popovers();
    // Every dock panel may take the keyboard exactly while a holder exists.
    void keyFocusChanged();
    // A drag that started inside the docks (a bar, a stack panel) began or ended.
    void changeInternalDrag(int delta);

    // ---- Change bookkeeping ----
    std::uint64_t arrangementGeneration() const { return arrangementGeneration_; }
    const std::map<Uuid, std::uint64_t> &selectionGenerations() const {
        return selectionGenerations_;
    }
    // Nesting depth of work the manager does on its own: a change made inside counts as
    // automatic.
    int automaticDepth() const { return automaticDepth_; }
    int applyDepth() const { return applyDepth_; }
    int replacementDepth() const { return replacementDepth_; }
    // Raised (+1) and lowered (-1) around a wholesale replacement the settings model records.
    void changeReplacementDepth(int delta) { replacementDepth_ += delta; }
    int menuTrackingDepth() const { return menuTrackingDepth_; }
    int internalDragDepth() const { return internalDragDepth_; }

    // ---- Running applications ----

    // Tracks every running application and finds the macOS Dock's process; once, at the
    // runtime start.
    void observeRunningApplications();
    // Follows one application's activation policy; never this process.
    void track(const std::shared_ptr<platform::RunningApplication> &application);
    // The workspace's list changed: track the new, forget the gone, rebuild when the regular
    // set changed.
    void runningApplicationsDidChange();
    void policyDidChange(const std::shared_ptr<platform::RunningApplication> &application);
    std::size_t policyObservationCount() const { return policyObservations_.size(); }
    // The settings with each application item whose file is gone pointed at where its
    // application is now, when that can be found; no item is dropped.
    static DockSettings adoptingMovedApps(const DockSettings &settings);

    // ---- Displays and idle ----

    // A display, sleep or session event: recorded, handed to the display lifecycle, and the
    // manager goes idle until the lifecycle reconciles.
    void handleDisplayLifecycle(DisplayLifecycle::Event event);
    // The lifecycle's quiet period ended: the displays read, registered, the saved arrangement
    // activated, the features told and the panels rebuilt.
    void reconcileDisplays();
    // The fingerprint of the connected displays, a display without a stable UUID given as
    // absent.
    DisplaySet::Fingerprint connectedDisplaySet() const;
    // Registers the connected displays in the document, all at once.
    void registerConnectedDisplays(DockSettings &document) const;
    // Polls and the switcher's shortcut follow whether the manager is active; on becoming
    // active the environment, macOS Dock, badge and Trash polls run at once.
    void leaveOrEnterIdle();
    // Screens awake, session active, displays reconciled and not shut down.
    bool isActive() const;
    // The pointer pushes against a screen edge where the macOS Dock may slide in.
    void pointerPushes(DockEdge edge, const std::string &displayUUID);
    // Pushes register at most this often (seconds).
    static constexpr double pushInterval = 0.5;
    const std::optional<double> &pointerPushingSince() const { return pointerPushingSince_; }
    // The pointer left the edge: a noted push ends 1 second later, unless it pushes again.
    void pointerStoppedPushing();
    static constexpr double pushEndDelay = 1;
    // The macOS Dock's own edge; nothing while it is only assumed (bottom).
    std::optional<DockEdge> systemDockHomeEdge;

    // ---- Displays, running applications ----
    bool screensAwake() const { return screensAwake_; }
    bool sessionActive() const { return sessionActive_; }
    const RebuildPlan &rebuildPlan() const { return rebuildPlan_; }
    const PollCounters &counters() const { return counters_; }
    std::int32_t dockPID() const { return dockPID_; }
    const std::set<std::int32_t> &regularPIDs() const { return regularPIDs_; }
    // The panel controller of a shown dock; nullptr for a dock that is not shown.
    std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const;
    std::size_t controllerCount() const { return controllers_.size(); }
    const std::map<Uuid, std::shared_ptr<DockPanelController>> &controllers() const {
        return controllers_;
    }

    // ---- Information tiles ----

    // The ticker behind the faces of information tiles; set before start, else start makes one
    // over the installed platform (none without its readings).
    void setWidgetTicker(std::shared_ptr<WidgetTicker> ticker);
    const std::shared_ptr<WidgetTicker> &widgetTicker() const { return widgetTicker_; }
    // The widget kinds on the tiles of the bars of panels that are not parked.
    std::set<DockWidget> shownWidgetKinds() const;
    // The stores of weather and shelf tiles; set before start, else start takes the weather
    // store over the installed platform and the application's shelf store.
    void setWeatherStore(std::shared_ptr<DockWeatherStore> store);
    const std::shared_ptr<DockWeatherStore> &weatherStore() const { return weatherStore_; }
    void setShelfStore(std::shared_ptr<DockShelfStore> store);
    DockShelfStore &shelfStore() const;
    // The items of the bars of panels that are not parked, bar after bar in dock order.
    std::vector<DockItem> shownItems() const;
    // The face the tile builder gives a widget tile: the ticker's, but for weather and shelf,
    // whose faces come from their stores.
    WidgetFace widgetFace(DockWidget kind) const;
    WidgetFace widgetFace(DockWidget kind, const DockItem &item) const;
    // The ticker's faces redrawn on the shown bars without a rebuild; weather and shelf tiles
    // are left alone.
    void refreshInformationFacesInPlace();
    // Action, weather and shelf tiles built again and replaced in place where their drawing
    // changed; `barsDidRebuild` sends once when any bar changed.
    void refreshInformationTiles();

    // ---- Panel rebuild ----

    // Brings the panels in line with the settings, the displays, full screen and the macOS
    // Dock.
    void rebuildPanels();
    // The same for a second look at unchanged displays and the macOS Dock: a tile popover that
    // does not survive rebuilds stays open over a bar that came out as it was.
    void rebuildPanelsKeepingUnchangedBars();
    // A rebuild 0.1 s from now; calls within that time collapse into one.
    void scheduleRebuild();
    bool rebuildPending() const { return rebuildDebounce_ && rebuildDebounce_->isPending(); }
    static constexpr double rebuildDelay = 0.1;
    // The tiles the dock shows now, from the tile builder (DockManagerTiles.cpp).
    std::vector<Tile> tiles(const Uuid &dockID) const;
    // The layout the dock shows.
    const DockLayout &displayedLayout(const Uuid &dockID) const;
    // Re-reads the full-screen displays; rebuilds when they changed.
    void checkFullScreen();
    // The docks held back for the macOS Dock at the last rebuild.
    const std::set<Uuid> &hiddenForSystemDock() const { return hiddenForSystemDock_; }
    bool suppressedByFullScreen() const { return suppressedByFullScreen_; }
    bool suppressedBySystemDock() const { return suppressedBySystemDock_; }
    // The diagnostics journal, when one is open.
    std::shared_ptr<DockDiagnostics> diagnostics;
    // The window presenter and timers of new panel controllers.
    std::function<std::shared_ptr<DockPanelController>(const Uuid &dockID)> makeController;
    // What a panel controller asks of this manager (DockManagerPanelHost.cpp); it holds the
    // manager weakly.
    DockPanelHost panelHost();
    // What drops on the bars ask of the manager and the features (DockManagerDrops.cpp).
    std::shared_ptr<DropServices> dropServices();

    // ---- The macOS Dock edge guards (DockManagerEdgeGuards.cpp) ----

    // The guard strips shown: one per place of a connected display that the coexistence plan
    // guards while the macOS Dock is kept hidden.
    const std::map<DockPlace, std::shared_ptr<SystemDockEdgeGuard>> &edgeGuards() const {
        return edgeGuards_;
    }
    // Whether the pointer clamp at the macOS Dock's edges is active now; the guards then let
    // the pointer through and watch its moves. Empty: the clamp of whoever controls the macOS
    // Dock answers (the helper's, else the manager's own).
    std::function<bool()> edgeClampActive;
    // The pointer guard zones along the reserved edges of the reserved displays: 2 points deep,
    // the edges in the order bottom, left, right.
    static std::vector<PinGuardZone> guardZones(const std::vector<Coexistence::Reservation> &guards,
                                                std::span<const PinDisplay> displays);
    const SystemDockEdgeClamp &edgeClamp() const { return edgeClamp_; }
    // The rebuild's share: the guard zones handed over, and the guard strips shown, moved and
    // closed in step with the plan's guards.
    void syncEdgeGuards(const std::vector<Coexistence::Reservation> &guards,
                        const std::map<std::string, const DisplayInfo *> &connected);

    // ---- The pointer near the macOS Dock's edges (DockManagerEdgeGuards.cpp) ----

    // One global and one local monitor of pointer moves and left drags, while the macOS Dock's
    // watch wants the pointer (the poll conditions decide); each move feeds the slide-in
    // trackers and the push entry.
    void installEdgeMonitorIfNeeded();
    void removeEdgeMonitor();
    bool hasEdgeMonitor() const { return edgeMonitor_.has_value(); }
    // Screen space.
    void slideInPointerMoved(Point location);
    // Releases the places held for a slid-in macOS Dock once the watch's deadline passed (and
    // a margin), retried after slideInRetry when nothing could be released yet.
    void scheduleSlideInRelease(double minimumDelay);
    static constexpr double slideInReleaseMargin = 0.02;
    static constexpr double slideInRetry = 0.15;
    // How often a rebuild makes macOS give up the space it keeps for a hidden macOS Dock.
    static constexpr double heldSpaceReleaseInterval = 8;
    const std::vector<SystemDockWatch::PushZone> &edgeZones() const { return edgeZones_; }

    // ---- A hide that macOS ignores (DockManagerEdgeGuards.cpp) ----

    // Checks 2 s after a start with `ignoredHideChecks` and every 5 s after for the checks
    // left; starting again restarts the count.
    void watchForIgnoredHide(int checksLeft);
    static constexpr int ignoredHideChecks = 6;
    // One check: restarts the macOS Dock (at most three times in a row) when it is hidden by this
    // system while macOS still keeps space for it, and completes the hide once it held twice.
    void restartDockIfItIgnoredHide(const std::vector<DisplayInfo> &connected);
    int ignoredHideRestarts() const { return ignoredHideRestarts_; }
    int hideSettledChecks() const { return hideSettledChecks_; }

    // ---- Explaining a dock that mirrors the macOS Dock (DockManagerMirror.cpp) ----

    // Later on the main loop, while the manager runs and the dock still shows the macOS Dock:
    // the mirrorIsReadOnly question, and on its confirmation an own list for the dock. Calls
    // while one explanation is under way do nothing.
    void explainMirror(const Uuid &dockID);
    bool isExplainingMirror() const { return explainingMirror_; }
    // Gives a dock that shows the macOS Dock its own list, a copy of what it shows, with a
    // notice when `announce`; nothing for any other dock.
    void makeOwnList(const Uuid &dockID, bool announce);

    // ---- The macOS Dock's item list (DockManagerMirror.cpp) ----

    // The mirror reads and watches exactly while the runtime runs and some dock shows it.
    void updateSystemDockMirrorActivity();
    // The mirror's change callback: publishes its access, raises the revision, tells the user
    // once that the list is lost while a dock shows it, and rebuilds.
    void systemDockMirrorChanged();
    // Asks the user for the macOS Dock's preferences file and tells how it went.
    SystemDockMirror::ConnectOutcome connectSystemDock();
    // Replaces the items of the dock's list (the shared list without a dock) with the macOS
    // Dock's, after asking when `confirm`; undoable like any edit.
    void reimportFromSystemDock(bool confirm, std::optional<Uuid> only);

  private:
    bool explainingMirror_ = false;

  public:
    // ---- Tiles (DockManagerTiles.cpp) ----

    // What the tile builder asks of the manager: its icon cache and its neighbours.
    TileServices tileServices() const;
    // Existence and resolved links of the files the tiles show, answered without blocking;
    // made by the first rebuild, and a changed answer asks for one rebuild. Null on a platform
    // without files, queues or a main loop.
    FileFactsCache *fileFacts();

    // ---- Collaborators ----
    const MakeRoomController &makeRoom() const { return makeRoom_; }
    MakeRoomController &makeRoom() { return makeRoom_; }
    // The strips the shown docks keep that neither park nor float, in list space
    // (DockManagerPlacement.cpp).
    std::vector<ReservedZone> avoidanceZones() const;
    // Window avoidance where the macOS Dock is not controlled (a render of the docks); the
    // runtime of the application starts it itself.
    void startWindowAvoidanceAlone();
    const SystemDockMirror &systemDockMirror() const { return systemDockMirror_; }
    const SystemDockWatch &systemDockWatch() const { return systemDockWatch_; }

    // ---- Features, in their fixed order ----
    const std::vector<std::shared_ptr<DockFeature>> &features() const { return features_; }
    std::shared_ptr<WindowCatalogFeature> windowCatalogFeature() const;
    std::shared_ptr<WindowsFeature> windows() const;
    // Tells the window catalogue which docks consume its window data: those whose address can be
    // made, visible when their panel is shown and not parked. Only while running.
    void syncWindowCatalogConsumers();
    std::shared_ptr<WindowViewFeature> windowView() const;
    std::shared_ptr<DockEditFeature> editMode() const;
    std::shared_ptr<StacksFeature> stacks() const;
    std::shared_ptr<PinFeature> pin() const;
    // The facts of the macOS Dock report now (DockManagerCoexistence.cpp); separate Spaces are
    // the pin feature's to ask.
    SystemDockReport::Inputs systemDockReportInputs() const;
    // The automatic preset switch; nullptr when it is not among the features.
    std::shared_ptr<PresetsFeature> presetSwitcher() const;

    // The features' bar observers, in feature order.
    std::vector<BarObserver *> barObservers() const;

    // ---- The feature kit's calls: every feature in order, on the main thread ----

    // Starts every feature as automatic work and marks them started. Once per runtime start;
    // nothing after shutdown or while they run.
    void startRuntimeFeatures();
    // Shuts every feature down when they were started, and marks them stopped.
    void stopRuntimeFeatures();
    // Periodic work, as automatic work.
    void tickFeatures(double now);
    // Only while the features run; as automatic work.
    void featuresEnvironmentChanged();
    void featuresDisplaysChanged();
    // Only while the features run.
    void featuresSettingsChanged(const DockSettings &from, const DockSettings &to);
    void contributeFeatures(RebuildPlan &plan, const std::vector<DisplayInfo> &displays,
                            const DockSettings &settings);
    // Asks the observers in order; the first that takes the press ends the asking. True when
    // one took it.
    bool deliverMouseDown(const BarInteraction &interaction);

    // Raises the automatic depth for the life of the returned value.
    class AutomaticWork {
      public:
        explicit AutomaticWork(DockManager &manager);
        ~AutomaticWork();
        AutomaticWork(const AutomaticWork &) = delete;
        AutomaticWork &operator=(const AutomaticWork &) = delete;

      private:
        DockManager &manager_;
    };

    // A callable for a system facility or a collaborator: it holds the manager weakly, does
    // nothing once the manager is gone or has shut down, and runs `fn(manager, args...)` on the
    // main thread (handing work that arrives on another thread to the main loop).
    template <class Fn> auto guarded(Fn fn) {
        return platform::weakly(
            weak_from_this(), [fn = std::move(fn)](DockManager &manager, auto... args) mutable {
                auto run = [weak = manager.weak_from_this(), fn, args...]() mutable {
                    const auto alive = weak.lock();
                    if (alive && !alive->didShutDown_) {
                        fn(*alive, args...);
                    }
                };
                manager.seams.onMain(std::move(run));
            });
    }

    // ---- Living beside the macOS Dock (DockManagerCoexistence.cpp) ----

    // The macOS Dock poll: rebuilds only when the macOS Dock's place, the display it slides in
    // on or a display's visible frame changed; a changed set of displays is left alone.
    void checkSystemDock();
    // A look after an event (the scheduled rechecks, every change of the helper link): takes
    // over the displays' new facts and rebuilds, or hands a changed set of displays to the
    // display lifecycle.
    void recheckSystemDock();
    // Replaces the pending rechecks by one per delay (seconds from now).
    void scheduleSystemDockRechecks(std::span<const double> delays);
    void cancelSystemDockRechecks();
    std::size_t pendingSystemDockRechecks() const;
    // The launch decision whether to hide the macOS Dock, carried out; once, as the runtime
    // starts, and once more when a sandboxed launch hears from the helper for the first time.
    SystemDockPlan::StartDecision decideHideAtStart(bool fileWantsHide);
    // The answer to a hide the user has not confirmed yet: true, false, or nothing to ask now.
    // Does nothing unless the launch decision asked.
    void resolveUnconfirmedHide(std::optional<bool> agreed);
    // Brings the macOS Dock back at once and stops hiding it.
    void restoreSystemDockNow();
    // Why the dock is not shown, as the user reads it; nothing when nothing keeps it hidden.
    std::optional<std::string> hiddenReason(const DockConfig &dock) const;
    static std::string text(HiddenReason reason);
    // The resolved edges without the places where the macOS Dock only slides in.
    const std::map<std::string, DockEdge> &confirmedSystemDockEdges() const {
        return confirmedSystemDockEdges_;
    }
    // The last look said that this system hid the macOS Dock.
    bool lastHiddenByUs() const { return lastHiddenByUs_; }

    // ---- Where the macOS Dock is (DockManagerLocating.cpp) ----

    // Once per machine, after a rebuild of the coexistence members: why the first enabled dock
    // that the macOS Dock now stands at (and did not before) steps aside.
    void explainSteppingAside(const std::map<std::string, DockEdge> &before);
    // The Desktop & Dock pane of System Settings, unless an action interceptor takes it.
    void openDesktopAndDockSettings();
    static constexpr std::string_view desktopAndDockAction =
        "open-system-settings:desktop-and-dock";
    static constexpr std::string_view desktopAndDockAddress =
        "x-apple.systempreferences:com.apple.Desktop-Settings.extension";

    // ---- What the shell sets and asks ----
    // Whether this run may change the macOS Dock: the process's permission when start ran.
    bool systemDockControlAllowed() const { return systemDockControlAllowed_; }
    // Starts the process that restores the macOS Dock unless a new instance takes over; true
    // when it started. Set by the shell; the shutdown of a relaunch asks it.
    std::function<bool()> startRelaunchFallback;

    // ---- Tile activation (DockManagerActivation.cpp) ----

    // What a click, a key or a drop on a tile does; true only when a launch began (the bar
    // then bounces the tile). False after shutdown.
    bool activate(const Tile &tile, const Uuid &dockID, std::shared_ptr<platform::View> view,
                  Rect rect, ActivationContext::Modifiers modifiers,
                  ActivationContext::Source source);
    // Opens a file tile's target, asking first before a program runs.
    void openFile(const Path &file, std::optional<Uuid> dockID);
    // Opens dropped files with the application of the tile they were dropped on.
    void open(const std::vector<Path> &files, const Path &application);
    // Opens or brings forward the tile's application and follows up its windows.
    bool launch(const Tile &tile, const Uuid &dockID, bool hidingOthers);
    bool runSequence(const DockItem &item, const std::string &title, const Uuid &dockID);
    // From outside the docks: refusals throw DockIntentFailure.
    void triggerActionTile(const DockItem &item, const std::string &title, const Uuid &dockID);
    const std::set<Uuid> &runningSequences();
    // Made on first use, with the hooks and services below.
    TileActivation &activation();
    // Installed by the windows and the stacks features when they start.
    TileActivation::Hook appActivator;
    TileActivation::Hook containerActivator;
    // Opens every application of a bundle group; installed by the stacks feature.
    std::function<bool(const DockItem &group, const Uuid &dockID)> bundleOpener;
    // The areas above the manager: the folder menu, the Trash, widget popovers and the actions.
    // Unset: no folder menu, the Trash's files folder opened in the file viewer, the built-in
    // information popover; the actions run through the shared action services unless replaced.
    std::function<void(const Path &folder, const ActivationContext &context)> folderMenuPresenter;
    // A menu-style group's menu of its members at its tile; unset, such a group shows nothing.
    std::function<void(const DockItem &group, const Uuid &dockID, const ActivationContext &context)>
        groupMenuPresenter;
    // The context menu of an entry of the open stack panel, for the panel's item and dock; unset,
    // entries have none.
    std::function<std::shared_ptr<platform::Menu>(
        const StackCell &cell, const std::shared_ptr<StackPanelController> &panel,
        const DockItem &item, const Uuid &dockID)>
        stackEntryMenu;
    // The quit action of a running application, as the dock menus quit it; none when it cannot be
    // quit. Unset, the stacks quit nothing.
    std::function<std::optional<std::function<void(bool force)>>(const Tile::App &app)>
        applicationQuitter;
    std::function<void()> trashOpener;
    std::function<void(const DockItem &item, const ActivationContext &context)>
        informationPresenter;
    std::function<void(const DockAction &action, std::optional<std::int32_t> targetPID)>
        actionExecutor;
    // Files dropped on the Trash tile: one description per file not moved, in order. Unset:
    // nothing can be moved.
    std::function<std::vector<std::string>(const std::vector<Url> &files)> trashMover;
    // The window placer; the inactive stand-in until the placement area replaces it (before the
    // first activation).
    WindowPlacer windowPlacer = WindowPlacer::standIn();
    // The bundle identifiers of the applications launched, keyed by what lies at the path.
    BundleIdentifierCache bundleIdentifiers = BundleIdentifierCache::system();
    // The eject tile's menu for a dock; installed by the menus. Unset: the one disabled "No drive
    // to eject".
    std::function<std::shared_ptr<platform::Menu>(const Uuid &dockID)> ejectMenuBuilder;
    // Pops up the eject menu over the tile, tracked once (with a dock's menu open flag).
    void presentEjectMenu(const ActivationContext &context);
    // A widget's popover over its tile, through the popover coordinator, holding the dock
    // revealed ("information") until it closes. Used when informationPresenter is unset.
    void presentInformation(const DockItem &item, const ActivationContext &context);

    // ---- Context menus, content sources and the settings window (DockManagerContent.cpp) ----

    // The menu a bar asks for (DockPanelHost::barMenu), installed by the menus above the
    // manager; unset, the bars show no menu.
    std::function<std::shared_ptr<platform::Menu>(const Uuid &dockID,
                                                  const std::optional<Tile> &tile,
                                                  std::int64_t layoutIndex, bool selectingTab)>
        barMenu;
    // Opens the settings window with the dock selected; set by the application shell, unset
    // while there is no application delegate.
    std::function<void(const Uuid &dockID)> settingsWindowPresenter;
    // Opens the settings window on a page ("windows"); set by the application shell beside the
    // presenter above, unset while there is no application delegate.
    std::function<void(const std::string &page)> settingsPagePresenter;
    // Makes the dock show the source, committed through the funnel. True when it already showed
    // it or the change went through; false when it cannot be done now (no such dock, an Action
    // Pad, the macOS Dock's items out of reach, a refused commit), so that the caller can send
    // the user to the settings window.
    bool chooseContent(DockContentSource source, const Uuid &dockID);

  private:
    std::shared_ptr<TileActivation> activation_;

  public:
    // ---- DockFocusTarget ----
    bool acceptsIntentChanges() const override;
    // Loads a preset as the user's own choice (DockManagerPresets.cpp).
    bool loadPreset(int slot) override;
    // Hides every dock (true) or shows them again (false), as the shortcut does; hiding first
    // ends the shortcut's hold on a parking dock. Refused only once shut down
    // (DockManagerShortcuts.cpp).
    bool setDocksHiddenByShortcut(bool hidden) override;

  private:
    friend class AutomaticWork;

    // The message of a failed change, shown next to the dock when there is one.
    void reportFailure(std::exception_ptr error, std::optional<Uuid> dockID);
    bool selectNow(const Uuid &tabID, const Uuid &dockID);
    std::optional<std::vector<Path>> chooseItemsToAdd();
    void runDeferredTabSelections();
    // Reports an outside version of the settings file that cannot be used, once per version.
    void rejectVersion(const SettingsRead &fresh);
    // Why a read of the settings file at `path` cannot be used, as the notice says it; nothing
    // for a read that can.
    static std::optional<std::string> unusableNotice(const SettingsRead &read,
                                                     const std::string &path);
    // The same for the log: the reader's own reason, which names the file, the member and what
    // is wrong with it, when it gives one.
    static std::string unusableDetail(const SettingsRead &read, const std::string &path);
    void renewSettingsWatch();
    void watchFolder(const Path &folder);
    void settingsFolderChanged(const platform::FileChange &change);
    void prepareDocument();
    std::optional<SettingsFileLock::Services> storeServices() const;
    void closeController(const Uuid &dockID, bool fading, DockDiagnostics::Reason reason);
    void logRebuild(const DockSettings &current);
    // A panel made for a dock: its window, level and frame.
    void logPanel(const DockPanelController &controller, const DisplayInfo &display);
    // The platform clock's monotonic seconds; 0 without one.
    static double monotonicNow();
    void installPolls();
    void installWidgetHooks();
    void stopWidgetTicker();
    void bindStores();
    void releaseStores();
    void stopPolls();
    void readTrash();
    bool systemDockControllerTrusts() const;
    // Window avoidance and make room (DockManagerPlacement.cpp).
    void startWindowAvoidance();
    void avoidanceStartsOver();
    void barsChangedForPlacement(const MakeRoomController::Footprints &footprints);
    std::set<std::string> connectedDisplayUUIDs() const;
    // Feeds the watch the macOS Dock's facts on the displays; its location. Remembers the edge
    // seen per machine and journals what changed of what was seen.
    SystemDockLocator::Location locateSystemDock(const std::vector<DisplayInfo> &connected);
    SystemDockWatch::Facts systemDockFacts(const std::vector<DisplayInfo> &connected) const;
    void diagnoseSystemDock(const SystemDockLocator::Location &location);
    void reportAdoptedHide(const SystemDockPlan::StartDecision &decision);
    // The launch decision again, once the helper it waited for has answered.
    void decideHideWithHelperIfDue();
    std::vector<PinDisplay>
    pinDisplays(const std::map<std::string, const DisplayInfo *> &connected) const;
    void handOverGuardZones(std::vector<PinGuardZone> zones);
    void edgePointerMoved(Point location);
    bool edgeClampIsActive() const;
    // Shortcuts: running is started and not shut down; awake adds screens, session and a
    // ready display lifecycle.
    bool isRunning() const { return didStart_ && !didShutDown_; }
    bool isAwake() const;
    bool windowShortcutUsable() const;
    bool launcherShortcutUsable() const;
    void holdRevealed(DockPanelController &controller);
    void releaseHold(DockPanelController &controller);
    void announceLookedUp(std::string_view text);

    // Lifecycle.
    bool didStart_ = false;
    bool didShutDown_ = false;
    bool runtimeFeaturesStarted_ = false;
    std::uint64_t runtimeAccessGeneration_ = 0;

    // Settings file and document.
    Path settingsURL_;
    Path requestedSettingsURL_;
    std::optional<SettingsLocation> settingsLocation_;
    std::optional<SettingsRead> boundRead_;
    std::optional<std::string> readOnlyReason_;
    bool isFirstRun_ = false;
    std::optional<SettingsRead> unwritableRead_;
    std::optional<Bytes> lastSavedData_;
    std::optional<std::string> lastConfigurationBackupFailure_;
    bool configurationChangeBackupAttempted_ = false;
    bool hideAwaitsConfirmation_ = false;
    bool hideDecisionAwaitsHelper_ = false;
    bool lastHiddenByUs_ = false;
    std::map<std::string, DockEdge> confirmedSystemDockEdges_;
    std::vector<platform::WorkItem> systemDockRechecks_;
    platform::WorkItem ignoredHideWatch_;
    std::optional<platform::Monitor> edgeMonitor_;
    std::optional<platform::Monitor> localEdgeMonitor_;
    std::vector<SystemDockWatch::PushZone> edgeZones_;
    platform::WorkItem pendingSlideInRelease_;
    std::optional<double> slideInReleaseAt_;
    std::optional<double> lastHeldSpaceRelease_;
    std::set<std::string> diagnosticArrival_;
    std::set<std::string> diagnosticReserved_;
    std::set<std::string> diagnosticGrace_;
    std::optional<std::string> diagnosticWindowDisplay_;
    std::optional<double> ignoredHideSince_;
    int ignoredHideRestarts_ = 0;
    int hideSettledChecks_ = 0;
    std::shared_ptr<SettingsModel> model_;
    bool shortcutCommitPrepared_ = false;
    std::unique_ptr<WindowSwitcherShortcutController> windowShortcutController_;
    std::unique_ptr<WindowSwitcherShortcutController> launcherShortcutController_;
    bool offersSystemDockConnection_ = false;
    std::shared_ptr<WidgetTicker> widgetTicker_;
    std::shared_ptr<DockWeatherStore> weatherStore_;
    std::shared_ptr<DockShelfStore> shelfStore_;
    std::vector<platform::Subscription> observers_;

    // Outside changes.
    std::vector<platform::WatchId> fileWatchers_;
    std::vector<Path> watchedFolders_;
    std::unique_ptr<platform::Debouncer> reloadDebounce_;
    platform::WorkItem watchRenewal_;
    std::size_t watchRenewalAttempt_ = 0;
    std::optional<std::string> rejectedFileStamp_;
    bool reloading_ = false;
    bool reloadAgain_ = false;
    bool didReportMisfit_ = false;
    int reloadCount_ = 0;

    // Change bookkeeping.
    std::uint64_t arrangementGeneration_ = 1;
    std::map<Uuid, std::uint64_t> selectionGenerations_;
    int automaticDepth_ = 0;
    int applyDepth_ = 0;
    int replacementDepth_ = 0;
    int menuTrackingDepth_ = 0;
    int internalDragDepth_ = 0;
    // (dock, tab), at most one per dock, in the order asked.
    std::vector<std::pair<Uuid, Uuid>> deferredTabSelections_;

    // Displays, environment and idle.
    bool screensAwake_ = true;
    bool sessionActive_ = true;
    RebuildPlan rebuildPlan_;
    std::map<Uuid, std::shared_ptr<DockPanelController>> controllers_;
    PollCounters counters_;
    std::shared_ptr<DisplayLifecycle> displayLifecycle_;
    std::unique_ptr<platform::Debouncer> rebuildDebounce_;
    std::set<Uuid> hiddenForSystemDock_;
    bool suppressedByFullScreen_ = false;
    bool suppressedBySystemDock_ = false;
    std::map<std::string, Rect> lastVisibleFrames_;
    std::string lastRebuildLine_;

    void closeEdgeGuards();
    // The pointer reached or left a guarded place: the panels of its docks hear of it.
    void edgeGuardPointer(const DockPlace &place, bool entered);
    std::map<DockPlace, std::shared_ptr<SystemDockEdgeGuard>> edgeGuards_;

    // Polls and the status file.
    std::shared_ptr<PollScheduler> polls_;
    std::optional<double> pointerPushingSince_;
    platform::WorkItem pushEnd_;
    bool trashFull_ = false;
    // The tiles' file facts (fileFacts()).
    std::shared_ptr<FileFactsCache> fileFacts_;
    // The tiles of a dock for the running applications of this pass.
    std::vector<Tile> tiles(const Uuid &dockID, const DockSettings &current,
                            const std::vector<Tile::App> &running) const;
    std::optional<bool> lastTrusted_;
    std::optional<Bytes> lastStatusData_;

    // Reports: until when the current notice still shows (monotonic seconds).
    double noticeShownUntil_ = 0;
    std::uint64_t reportedNotices_ = 0;
    std::optional<std::string> lastAnnouncement_;
    // The display set whose saved arrangement could not be restored, told once.
    std::optional<std::vector<std::string>> unrestorableDisplaySet_;

    // Local diagnostics.
    void openDiagnostics();
    void openDiagnosticsAtStart();
    void recordDiagnosticsStart();
    void recordDiagnosticsDeletion(bool deleted);
    std::shared_ptr<DockDiagnostics> makeDiagnostics() const;

    // Presets.
    std::optional<DockSettings> lastPresetLoadBackup_;
    std::optional<std::int64_t> presetSlotBeforeLoad_;
    void openTargets(std::int64_t slot, PresetLoadOrigin origin);

    // Running applications.
    std::set<std::int32_t> regularPIDs_;
    std::map<std::int32_t, std::shared_ptr<platform::RunningApplication>> policyObservations_;
    std::int32_t dockPID_ = -1;

    // Owned collaborators.
    KeyFocusController keyFocus_;
    std::unique_ptr<PopoverCoordinator> popovers_;
    // Set while rebuildPanelsKeepingUnchangedBars runs.
    bool keepsPopoversOverUnchangedBars_ = false;
    std::vector<std::shared_ptr<DockFeature>> features_;
    MakeRoomController makeRoom_;
    SystemDockMirror systemDockMirror_;
    SystemDockEdgeClamp edgeClamp_;
    SystemDockWatch systemDockWatch_;

    // Polls of collaborators built elsewhere.
    Badges badges_;

    // The shell's calls.
    bool systemDockControlAllowed_ = false;

    // Every published value's announcement, forwarded to objectWillChange.
    std::vector<platform::Subscription> announcements_;

    // The switcher and the launcher, made on first open. After keyFocus_: they give their
    // holders back to it when they go.
    std::shared_ptr<WindowSwitcherPanelController> windowSwitcherPanelStorage_;
    std::unique_ptr<LauncherPanelController> launcherPanelStorage_;
};

} // namespace moorlane
