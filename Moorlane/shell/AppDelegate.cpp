#include "Moorlane/shell/AppDelegate.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/menus/EjectMenu.h"
#include "Moorlane/menus/FolderMenu.h"
#include "Moorlane/menus/GroupMenu.h"
#include "Moorlane/menus/StackMenus.h"
#include "Moorlane/menus/TrashActions.h"
#include "Moorlane/settings/window/SettingsWindow.h"
#include "Moorlane/shell/PermissionCenter.h"
#include "Moorlane/shell/RelaunchFallback.h"
#include "Moorlane/shell/StatusMenu.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/LoginItem.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/PermissionNames.h"
#include "Moorlane/support/ReviewRequests.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "Moorlane/widgets/DayChangeNotifier.h"
#include "control/store/EnvironmentProbe.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsMigration.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/HotKeys.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/LoginItemService.h"
#include "platform/system/Processes.h"
#include "platform/system/Signals.h"
#include "platform/system/StandardPaths.h"
#include "platform/system/UserDefaults.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <nlohmann/json.hpp>

#include <signal.h>

#include <cctype>
#include <cstdio>
#include <utility>

#include <unistd.h>

namespace moorlane {

namespace {

std::weak_ptr<AppDelegate> &sharedDelegate() {
    static std::weak_ptr<AppDelegate> delegate;
    return delegate;
}

std::string signalName(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(signal);
    }
}

} // namespace

AppDelegate::Services AppDelegate::Services::system() {
    return {
        .acquireInstance = [] { return InstanceGuard::shared().acquire(); },
        .releaseInstance = [] { InstanceGuard::shared().release(); },
        .writeError =
            [](std::string_view text) {
                std::fwrite(text.data(), 1, text.size(), stderr);
                std::fflush(stderr);
            },
        .endLoop =
            [](int status) {
                if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
                    loop->quit(status);
                }
            },
        .activate =
            [] {
                platform::Platform &live = platform::Platform::current();
                if (!live.workspace || !live.processes) {
                    return;
                }
                const std::int32_t own = live.processes->currentProcessID();
                for (const auto &application : live.workspace->runningApplications()) {
                    if (application && application->pid() == own) {
                        application->activate();
                        return;
                    }
                }
            },
    };
}

std::shared_ptr<AppDelegate> AppDelegate::make(std::shared_ptr<DockManager> manager,
                                               Services services) {
    return std::make_shared<AppDelegate>(Token{}, std::move(manager), std::move(services));
}

AppDelegate::AppDelegate(Token, std::shared_ptr<DockManager> manager, Services services)
    : manager_(std::move(manager)), services_(std::move(services)) {}

std::shared_ptr<AppDelegate> AppDelegate::shared() { return sharedDelegate().lock(); }

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    sharedDelegate() = weak_from_this();
    platform::Platform &live = platform::Platform::current();
    settingsURL_ = live.paths ? ManagerSeams::defaultSettingsURL() : Path("settings.json");
    const InstanceGuard::Outcome outcome = services_.acquireInstance();
    if (outcome.kind != InstanceGuard::Outcome::Kind::acquired) {
        // Nothing more: no signals, no manager, no windows; the running instance is left alone.
        services_.writeError(InstanceGuard::refusalMessage(outcome));
        terminate();
        return;
    }
    manager_->log("started (pid " + std::to_string(getpid()) + "); instance lock taken");

    const RuntimeFacts facts = EnvironmentProbe::shared().facts();
    if (!(facts == AppEnvironment::current().facts)) {
        AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    }

    if (live.signals) {
        // The exit bound is armed where the signal is read, apart from the main thread: a main
        // thread held up in a long task, a modal loop or a wait never runs an exit posted to it.
        signalSources_.push_back(live.signals->takeOver(
            {SIGTERM, SIGINT, SIGHUP},
            [weak = weak_from_this()](int signal) {
                if (const auto self = weak.lock()) {
                    self->quitAfterSignal(signal);
                }
            },
            platform::Signals::ExitWatchdog{.seconds = signalExitDelay, .status = 0}));
    }

    // Only the application changes the macOS Dock; the manager takes this as its permission.
    SystemDockControl::setEnabled(true);
    MachineState::setPersists(true);
    ReviewRequests::recordUse();

    manager_->windowSwitcherOpen =
        [weak = std::weak_ptr<DockManager>(manager_)](std::optional<Uuid> dockID) {
            if (const auto manager = weak.lock()) {
                manager->seams.onMain([weak, dockID] {
                    if (const auto alive = weak.lock()) {
                        alive->openWindowSwitcher(dockID);
                    }
                });
            }
        };
    manager_->windowSwitcherPermissionSettings = [] {
        PermissionCenter::askOrOpenSettings(Permission::accessibility);
    };
    manager_->allowsWindowShortcutRegistration = true;
    manager_->startRelaunchFallback = [] { return RelaunchFallback::start(); };
    installMenus(manager_);
    // The menus' settings entries open the settings window of the running delegate.
    const std::weak_ptr<DockManager> weakManager = manager_;
    manager_->settingsWindowPresenter = [weakManager](const Uuid &dockID) {
        if (const auto manager = weakManager.lock()) {
            SettingsWindow::show(*manager, dockID);
        }
    };
    // A preview's picture settings: the window at the page named by its raw value.
    manager_->settingsPagePresenter = [weakManager](const std::string &page) {
        if (const auto manager = weakManager.lock()) {
            SettingsWindow::show(*manager);
            if (const auto shown = settingsPage(page)) {
                manager->settingsModel()->state().setPage(*shown);
            }
        }
    };

    bindAndAdopt();

    if (live.clock && live.mainLoop && live.systemEvents) {
        dayChanges_ =
            std::make_unique<DayChangeNotifier>(*live.clock, *live.mainLoop, *live.systemEvents);
    }
    manager_->start(settingsURL_);
    didStartManager_ = true;
    manager_->log("started with the settings file " + manager_->settingsURL().native());
    connectAroundManager();

    // Every shown panel may take the keyboard exactly while a holder of key focus exists.
    manager_->keyFocus().onChange = [weak = std::weak_ptr<DockManager>(manager_)] {
        const auto manager = weak.lock();
        if (!manager) {
            return;
        }
        const bool allows = manager->keyFocus().isHeld();
        for (const DockConfig &dock : manager->settings->docks) {
            if (const auto panel = manager->controller(dock.id)) {
                panel->setAllowsKeyFocus(allows);
            }
        }
    };

    startStatusItem();
    updateStatusItem();
    updateShortcut();
    manager_->log("status item shown: " +
                  std::string(statusItemController_->statusItem() ? "yes" : "no"));
    // Deferred: the settings may be published from inside a settings change, and the status
    // item and shortcuts are never updated from within one.
    settingsObserver_ =
        manager_->settings.onChange([weak = weak_from_this()](const DockSettings &) {
            if (const auto self = weak.lock()) {
                self->later([](AppDelegate &delegate) {
                    delegate.updateStatusItem();
                    delegate.updateShortcut();
                });
            }
        });
    updateObserver_ = updateChecker_.pendingVersion.onChange(
        [weak = weak_from_this(), first = true](const std::optional<std::string> &) mutable {
            if (std::exchange(first, false)) {
                return;
            }
            if (const auto self = weak.lock()) {
                self->later([](AppDelegate &delegate) { delegate.updateStatusItem(); });
            }
        });

    if (live.distributed) {
        showSettingsObserver_ =
            live.distributed->observe(std::string(showSettingsNotification),
                                      [weak = weak_from_this()](const platform::DistributedNote &) {
                                          if (const auto self = weak.lock()) {
                                              self->showSettingsFromNotification();
                                          }
                                      });
    }

    updateChecker_.makeShared();
    updateChecker_.notify = MoorlaneUpdates::notices(manager_);
    updateChecker_.log = MoorlaneUpdates::logLines(manager_);
    // Test runs neither check nor touch the user's update settings.
    if (MachineState::persists()) {
        MoorlaneUpdates::start(updateChecker_, manager_->environment().sandboxed(),
                               manager_->settings->didOnboard);
    }
    StartupQuestions::begin(startupAccess_, manager_, updateChecker_,
                            StartupServices::system(manager_));
}

void AppDelegate::connectAroundManager() {
    // A family bundle opened from the docks that cannot be brought forward is told next to no
    // dock, without a sound.
    FamilyOpens::services().report =
        [weak = std::weak_ptr<DockManager>(manager_)](const std::string &text) {
            if (const auto manager = weak.lock()) {
                manager->report(text, std::nullopt, false);
            }
        };
    relaunchObserver_ =
        RelaunchFallback::willRelaunch().subscribe([weak = std::weak_ptr<DockManager>(manager_)] {
            if (const auto manager = weak.lock()) {
                manager->isRelaunching = true;
            }
        });
    HelperLink::shared().services().settingsURL = [](Permission permission) {
        return PermissionNames::settingsURL(permission);
    };
    HelperLink::shared().start([weak = std::weak_ptr<DockManager>(manager_)] {
        if (const auto manager = weak.lock()) {
            manager->refreshStatusFile();
            manager->recheckSystemDock();
        }
    });
    // The actions of the fixed global shortcuts, set once; pressed, they run from the
    // application's hot keys.
    StatusItemController::setShortcutActions(manager_);
}

void AppDelegate::installMenus(const std::shared_ptr<DockManager> &manager) {
    // Folder tiles that no feature takes over open as menus of their contents; the Trash tile
    // opens the Trash through its actions.
    FolderMenu::install(manager);
    EjectMenu::install(manager);
    // Entries of the stack panel have their context menus, and menu-style groups open as menus.
    StackMenus::install(manager);
    GroupMenu::install(manager);
    manager->trashOpener = [] { TrashActions::open(); };
    manager->trashMover = [](const std::vector<Url> &files) {
        return TrashActions::moveToTrash(files);
    };
    // Right clicks on the docks open their context menus.
    DockMenus::install(manager);
}

void AppDelegate::later(std::function<void(AppDelegate &)> work) {
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    loop->post([weak = weak_from_this(), work = std::move(work)] {
        if (const auto self = weak.lock()) {
            work(*self);
        }
    });
}

void AppDelegate::updateStatusItem() {
    ++statusItemUpdates_;
    if (statusItemController_) {
        statusItemController_->updateStatusItem();
    }
}

void AppDelegate::updateShortcut() {
    ++shortcutUpdates_;
    if (statusItemController_) {
        statusItemController_->updateShortcut();
    }
}

void AppDelegate::bindAndAdopt() {
    platform::Platform &live = platform::Platform::current();
    if (!live.files || !live.clock || !live.queues || !live.processes || !live.paths) {
        return;
    }
    std::optional<SettingsLocation> location;
    try {
        location = SettingsLocation::bind(*live.files, DockManager::settingsRequest(settingsURL_));
    } catch (const std::exception &) {
        // The manager binds again and reports its own problems.
        return;
    }
    const Path older = live.paths->applicationSupport() / std::string(sandboxedBuildFolder) /
                       std::string(SettingsLocation::fileName);
    const SettingsFileLock::Services store{*live.files, *live.clock, *live.queues, *live.processes};
    bool adopted = false;
    try {
        adopted = SettingsMigration::adopt(store, Url::fileURL(older.native()), *location,
                                           StringTables::lookup("General"));
    } catch (const std::exception &) {
        adopted = false;
    }
    if (!adopted || !live.defaults) {
        return;
    }
    manager_->log("adopted the settings of the older sandboxed build");
    const auto suite = live.defaults->suiteIfExists(sandboxedBuildFolder);
    if (!suite) {
        return;
    }
    const auto openAtLogin = suite->value(openAtLoginKey);
    if (openAtLogin && openAtLogin->is_boolean() && openAtLogin->get<bool>()) {
        // Its result is not reported: the settings window shows the login item's state.
        static_cast<void>(LoginItem::setEnabled(true));
    }
}

void AppDelegate::terminate(const std::optional<KeyDown> &currentEvent) {
    if (didTerminate_ || !applicationShouldTerminate(currentEvent)) {
        return;
    }
    didTerminate_ = true;
    applicationWillTerminate();
    services_.endLoop(0);
}

bool AppDelegate::applicationShouldTerminate(const std::optional<KeyDown> &currentEvent) {
    if (!SettingsWindow::isVisible() || !currentEvent) {
        return true;
    }
    std::string characters = currentEvent->charactersIgnoringModifiers;
    for (char &c : characters) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::uint32_t relevant = currentEvent->modifiers & platform::HotKeyModifiers::all;
    if (relevant != platform::HotKeyModifiers::command || characters != "q") {
        return true;
    }
    // Command-Q in the settings window closes the window and leaves the docks running.
    manager_->isRelaunching = false;
    SettingsWindow::close();
    return false;
}

void AppDelegate::recordWillTerminate() {
    if (recordedWillTerminate_) {
        return;
    }
    recordedWillTerminate_ = true;
    if (manager_->diagnostics) {
        manager_->diagnostics->record(
            DockDiagnostics::Kind::application, DockDiagnostics::State::active,
            DockDiagnostics::State::inactive, DockDiagnostics::Reason::lifecycle, std::nullopt,
            std::nullopt);
        manager_->diagnostics->flush();
    }
}

void AppDelegate::applicationWillTerminate() {
    // An open welcome alert waiting for its answer ends as aborted, before anything else goes.
    if (const auto welcome = Onboarding::presentation(); welcome && welcome->hasCompletion()) {
        welcome->abort();
    }
    if (!didStartManager_) {
        // A refused start holds no lock and changed nothing.
        return;
    }
    recordWillTerminate();
    if (statusItemController_) {
        statusItemController_->stop();
    }
    manager_->shutdown();
    dayChanges_.reset();
    // Only after the shutdown restored the macOS Dock: the next instance may start now.
    services_.releaseInstance();
    manager_->log("instance lock released; quitting");
}

void AppDelegate::quitAfterSignal(int signal) {
    // The exit bound was armed when the signal was read (the launch's takeOver).
    manager_->log("received " + signalName(signal) + "; quitting");
    // The journal learns of the end before the shutdown's own entries.
    if (didStartManager_) {
        recordWillTerminate();
    }
    manager_->shutdown();
    terminate();
}

bool AppDelegate::applicationShouldHandleReopen() {
    platform::Platform &live = platform::Platform::current();
    // A modal alert, then an open start-up question, is brought forward instead of the settings.
    if (live.windows && live.windows->hasModalWindow()) {
        if (services_.activate) {
            services_.activate();
        }
        if (const auto key = live.windows->keyWindow()) {
            key->orderFrontRegardless();
        }
        return false;
    }
    for (const auto *alert : {&Onboarding::permissionPresentation(), &Onboarding::presentation()}) {
        if (*alert && (*alert)->window()) {
            if (services_.activate) {
                services_.activate();
            }
            (*alert)->window()->orderFrontRegardless();
            return false;
        }
    }
    if (manager_->docksHiddenByShortcut.value()) {
        manager_->toggleDocksByShortcut();
    }
    SettingsWindow::show(*manager_);
    return true;
}

void AppDelegate::observeActivation() {
    platform::Platform &live = platform::Platform::current();
    if (!live.systemEvents || !live.processes) {
        return;
    }
    activationObserver_ = live.systemEvents->subscribe(
        platform::SystemEvent::applicationActivated,
        [weak = weak_from_this(),
         own = live.processes->currentProcessID()](const platform::SystemEventInfo &info) {
            const auto self = weak.lock();
            if (self && info.application && info.application->pid() == own) {
                self->applicationDidBecomeActive();
            }
        });
}

void AppDelegate::applicationDidBecomeActive() {
    if (!didStartManager_) {
        return;
    }
    if (manager_->diagnostics) {
        manager_->diagnostics->record(DockDiagnostics::Kind::focus, DockDiagnostics::State::unknown,
                                      DockDiagnostics::State::active,
                                      DockDiagnostics::Reason::lifecycle, std::nullopt,
                                      std::nullopt);
    }
    manager_->refreshStatusFile();
}

void AppDelegate::showSettingsFromNotification() { SettingsWindow::show(*manager_); }

} // namespace moorlane
