// The running application's delegate: the launch once the main loop turns, and the ways the
// application ends (a quit request, a termination signal), plus what reopening and becoming
// active do.
//
//     auto delegate = AppDelegate::make(DockManager::shared(), AppDelegate::Services::system());
//     loop.post([delegate] { delegate->applicationDidFinishLaunching(); });
//     loop.run();                       // until terminate() or a signal ends it
//
// A second instance stops in the launch before it touches anything: it holds no lock, takes no
// signals and never starts the manager, so its end restores nothing of the running one's.
//
// Main thread: the launch, the callbacks and the signal handler (the signals are read by the
// platform's own thread, which bounds the exit and hands them to the main loop; never in a signal
// handler).
#pragma once

#include "Moorlane/shell/InstanceGuard.h"
#include "Moorlane/shell/StartupQuestions.h"
#include "Moorlane/updates/MoorlaneUpdates.h"
#include "core/model/WindowSwitcherShortcut.h"
#include "foundation/Path.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DayChangeNotifier;
class DockManager;
class StatusItemController;

class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
    struct Token {};

  public:
    // The name of the request any process of the user posts to open the settings window.
    static constexpr std::string_view showSettingsNotification =
        "com.halvardsen.Moorlane.showSettings";
    // The folder of Application Support that an older sandboxed build kept its settings in.
    static constexpr std::string_view sandboxedBuildFolder = "com.halvardsen.Moorlane.sandboxtest";
    static constexpr std::string_view openAtLoginKey = "MoorlaneOpenAtLogin";
    // How long a termination signal lets the process take before it ends regardless.
    static constexpr double signalExitDelay = 2.0;

    // The key press the application is handling when it is asked to quit.
    struct KeyDown {
        // Bits of platform::HotKeyModifiers.
        std::uint32_t modifiers = 0;
        std::string charactersIgnoringModifiers;
    };

    // How the delegate reaches the process around it.
    struct Services {
        std::function<InstanceGuard::Outcome()> acquireInstance;
        std::function<void()> releaseInstance;
        // Standard error: the refused start's one line.
        std::function<void(std::string_view)> writeError;
        // Ends the main loop with the status: the application's termination.
        std::function<void(int status)> endLoop;
        // Brings this application to the front; nothing where it cannot.
        std::function<void()> activate;

        // The process's guard, standard error and the installed main loop.
        static Services system();
    };

    static std::shared_ptr<AppDelegate> make(std::shared_ptr<DockManager> manager,
                                             Services services);
    AppDelegate(Token, std::shared_ptr<DockManager> manager, Services services);
    ~AppDelegate();

    // The running delegate; nothing before the launch began or after it is gone.
    static std::shared_ptr<AppDelegate> shared();
    // What the docks' menus and the Trash tile reach, before the manager starts (a render of
    // the docks installs them too).
    static void installMenus(const std::shared_ptr<DockManager> &manager);

    // The launch, in its fixed order; a refused start asks to terminate and does nothing more.
    void applicationDidFinishLaunching();
    // The application's quit request: asks applicationShouldTerminate, then ends through
    // applicationWillTerminate. `currentEvent` is the key press being handled, if any.
    void terminate(const std::optional<KeyDown> &currentEvent = std::nullopt);
    // True: terminate now; false: cancelled (Command-Q in the visible settings window).
    bool applicationShouldTerminate(const std::optional<KeyDown> &currentEvent);
    void applicationWillTerminate();
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Whether the platform goes on with its own reopen handling.
    bool applicationShouldHandleReopen();
    void applicationDidBecomeActive();
    // Calls applicationDidBecomeActive whenever the desktop reports this process activated.
    void observeActivation();
    void showSettingsFromNotification();
    // The handler of SIGTERM, SIGINT and SIGHUP, on the main loop.
    void quitAfterSignal(int signal);

    // ---- The menus, the status item and the global shortcuts ----

    // The Edit menu, then the application, File and Window menus, before the loop runs
    // (AppDelegateMenus.cpp). Installing again changes nothing.
    void installApplicationMenus();
    // Bring the status item and the global shortcuts' registration in line with the settings.
    void updateStatusItem();
    void updateShortcut();
    int statusItemUpdates() const { return statusItemUpdates_; }
    int shortcutUpdates() const { return shortcutUpdates_; }

    const std::shared_ptr<DockManager> &manager() const { return manager_; }
    bool didStartManager() const { return didStartManager_; }
    bool didTerminate() const { return didTerminate_; }
    const Path &settingsURL() const { return settingsURL_; }
    UpdateChecker &updateChecker() { return updateChecker_; }
    // The signals taken over by the launch (one subscription for the three).
    std::size_t signalSourceCount() const { return signalSources_.size(); }
    // Whether the start-up questions have begun in this process.
    const StartupQuestions::AccessGate &startupAccess() const { return startupAccess_; }

    // ---- Menus and the status item (AppDelegateMenus.cpp) ----

    // Activates the application and shows the standard About panel (here: counted and logged).
    void showAboutPanel();
    int aboutPanelRequests() const { return aboutPanelRequests_; }
    // The status item and the fixed global shortcuts; made by the launch.
    const std::shared_ptr<StatusItemController> &statusItemController() const {
        return statusItemController_;
    }

  private:
    void bindAndAdopt();
    void connectAroundManager();
    void recordWillTerminate();
    // Runs the delegate's work on a later turn of the main loop, while it lives.
    void later(std::function<void(AppDelegate &)> work);
    // Makes the status item's controller with the menu's actions and the shortcuts' actions.
    void startStatusItem();

    std::shared_ptr<DockManager> manager_;
    Services services_;
    std::vector<platform::Subscription> signalSources_;
    platform::Subscription showSettingsObserver_;
    platform::Subscription relaunchObserver_;
    platform::Subscription activationObserver_;
    platform::Subscription settingsObserver_;
    platform::Subscription updateObserver_;
    int statusItemUpdates_ = 0;
    int shortcutUpdates_ = 0;
    bool didStartManager_ = false;
    bool didTerminate_ = false;
    bool recordedWillTerminate_ = false;
    Path settingsURL_;
    UpdateChecker updateChecker_{MoorlaneUpdates::preferences(), moorlaneUpdateTexts, {}};
    std::shared_ptr<StatusItemController> statusItemController_;
    int aboutPanelRequests_ = 0;
    StartupQuestions::AccessGate startupAccess_;
    // Announces the calendar day's turn to the information tiles, from launch to quit.
    std::unique_ptr<DayChangeNotifier> dayChanges_;
};

} // namespace moorlane
