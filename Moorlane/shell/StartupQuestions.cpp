#include "Moorlane/shell/StartupQuestions.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/window/SettingsWindow.h"
#include "Moorlane/shell/AppDelegate.h"
#include "Moorlane/shell/MoveToApplications.h"
#include "Moorlane/shell/PermissionCenter.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/LoginItem.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "core/coexistence/Coexistence.h"
#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/AppBundle.h"
#include "platform/system/LoginItemService.h"
#include "updates/UpdateChecker.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace moorlane {

namespace {

using platform::Alert;
using platform::AlertAnswer;

// The one wait for the application to come back to the front; a later one replaces it.
platform::Subscription &backInFront() {
    static platform::Subscription observation;
    return observation;
}

bool systemDockControllable() {
    return AppEnvironment::current().usable(Capability::systemDockControl).isAvailable();
}

// Normalised and through the funnel as the manager's own edits go; a refusal is reported.
bool applySettings(DockManager &manager, DockSettings settings) {
    settings.normalize();
    try {
        manager.applyChecked(std::move(settings), true, manager.editKind());
        return true;
    } catch (...) {
        manager.reportApplyFailure(std::current_exception());
        return false;
    }
}

void showSettingsAndTour(const std::shared_ptr<DockManager> &manager,
                         const StartupServices &services, const std::optional<std::string> &dock) {
    services.showSettings(dock);
    // The manager made its settings model when it started; without one there is no tour.
    if (manager && manager->model()) {
        manager->model()->startTour();
    }
}

void askForPermissions(const std::weak_ptr<DockManager> &weak, const StartupServices &services,
                       const std::optional<std::string> &dock,
                       const std::function<void()> &completion) {
    auto shown = std::make_shared<OnboardingPresentation>(
        Onboarding::makePermissionAlert(),
        [weak, services, dock, completion](const AlertAnswer &answer) {
            Onboarding::permissionPresentation().reset();
            const auto manager = weak.lock();
            if (answer.response != Alert::firstButton) {
                showSettingsAndTour(manager, services, dock);
                completion();
                return;
            }
            if (manager && !manager->didShutDown()) {
                DockSettings settings = manager->settings.value();
                settings.windowPreviews = true;
                applySettings(*manager, std::move(settings));
            }
            showSettingsAndTour(manager, services, dock);
            // The next question waits until the user is back from the system's settings.
            services.whenBackInFront(completion);
            services.after(Onboarding::permissionRequestDelay, [services] {
                if (!AppEnvironment::current().sandboxed()) {
                    services.requestScreenCapture();
                }
                services.askPermission(Permission::accessibility);
            });
        });
    Onboarding::permissionPresentation() = shown;
    shown->show(services);
}

} // namespace

// ---- The services ----

StartupServices StartupServices::system(std::weak_ptr<DockManager> manager) {
    const auto live = []() -> platform::Platform & { return platform::Platform::current(); };
    return {
        .offerMove =
            [manager] {
                return MoveToApplications::offerIfNeeded(
                    MoveToApplications::Services::system(manager));
            },
        .resolveUnconfirmedHide =
            [manager](std::optional<bool> agreed) {
                if (const auto owner = manager.lock()) {
                    owner->resolveUnconfirmedHide(agreed);
                }
            },
        .openDesktopAndDockSettings =
            [manager] {
                if (const auto owner = manager.lock()) {
                    owner->openDesktopAndDockSettings();
                }
            },
        .present = [live](const Alert &alert, std::function<void(const AlertAnswer &)> onAnswer)
            -> std::shared_ptr<platform::PresentedAlert> {
            if (!live().dialogs) {
                return nullptr;
            }
            // The dialogs activate the application; the window comes to the front regardless.
            auto shown = live().dialogs->present(alert, std::move(onAnswer));
            if (shown) {
                shown->orderFrontRegardless();
            }
            return shown;
        },
        .loginItemEnabled = [] { return LoginItem::isEnabled(); },
        .setLoginItem = [](bool enabled) -> Result<void> {
            if (auto refused = LoginItem::setEnabled(enabled)) {
                return SystemError{EPERM, std::move(*refused)};
            }
            return {};
        },
        .showSettings =
            [](std::optional<std::string> dock) {
                if (const auto delegate = AppDelegate::shared()) {
                    SettingsWindow::show(*delegate->manager(),
                                         dock ? Uuid::parse(*dock) : std::nullopt);
                }
            },
        .whenBackInFront =
            [live](std::function<void()> work) {
                platform::SystemEvents *events = live().systemEvents.get();
                if (!events) {
                    return;
                }
                backInFront() = events->subscribe(
                    platform::SystemEvent::appDidResignActive,
                    [events, work = std::move(work)](const platform::SystemEventInfo &) {
                        backInFront() =
                            events->subscribe(platform::SystemEvent::appDidBecomeActive,
                                              [work](const platform::SystemEventInfo &) {
                                                  // Ending the observation releases this very
                                                  // function: keep the work until it has run.
                                                  const auto keep = work;
                                                  backInFront().reset();
                                                  keep();
                                              });
                    });
            },
        .after =
            [live](double seconds, std::function<void()> work) {
                if (live().mainLoop) {
                    static_cast<void>(live().mainLoop->postAfter(seconds, std::move(work)));
                }
            },
        .requestScreenCapture =
            [live] {
                if (live().permissions) {
                    static_cast<void>(live().permissions->requestScreenCapture());
                }
            },
        .askPermission =
            [](Permission permission) { PermissionCenter::askOrOpenSettings(permission); },
        .presentAccessibilityHint =
            [live] {
                return live().dialogs &&
                       live().dialogs->runModal(AccessibilityUpdateHint::makeAlert()).response ==
                           Alert::firstButton;
            },
        .currentVersion =
            [live] {
                const auto value = live().bundle ? live().bundle->info("CFBundleShortVersionString")
                                                 : std::nullopt;
                return value && value->is_string() ? value->get<std::string>() : std::string();
            },
    };
}

// ---- The queue ----

std::deque<StartupQuestions::Question> &StartupQuestions::queue() {
    static std::deque<Question> questions;
    return questions;
}

namespace {
bool &runningFlag() {
    static bool running = false;
    return running;
}
} // namespace

bool StartupQuestions::running() { return runningFlag(); }

void StartupQuestions::runAll() {
    if (runningFlag()) {
        return;
    }
    runningFlag() = true;
    struct Clear {
        ~Clear() { runningFlag() = false; }
    } clear;
    while (!queue().empty()) {
        Question question = std::move(queue().front());
        queue().pop_front();
        if (question) {
            question();
        }
    }
}

void StartupQuestions::begin(AccessGate &gate, const std::shared_ptr<DockManager> &manager,
                             UpdateChecker &updates, const StartupServices &services) {
    if (gate.didBegin) {
        return;
    }
    gate.didBegin = true;
    if (services.offerMove && services.offerMove()) {
        // Moved and relaunching: the new copy asks whatever is left.
        return;
    }
    if (manager->settings->didOnboard) {
        queue().push_back([services] { services.resolveUnconfirmedHide(std::nullopt); });
        queue().push_back([services] { AccessibilityUpdateHint::runIfNeeded(true, services); });
    } else {
        queue().push_back([weak = std::weak_ptr(manager), updates = &updates, services] {
            if (const auto owner = weak.lock()) {
                Onboarding::run(owner, *updates, services, [services] {
                    AccessibilityUpdateHint::runIfNeeded(false, services);
                });
            }
        });
    }
    runAll();
}

// ---- A presented question ----

void OnboardingPresentation::show(const StartupServices &services) {
    window_ = services.present(alert_.alert, [weak = weak_from_this()](const AlertAnswer &answer) {
        if (const auto self = weak.lock()) {
            self->finish(answer);
        }
    });
}

void OnboardingPresentation::finish(const AlertAnswer &answer) {
    // The completion may forget this presentation: it lives until the end of this call.
    const auto keep = shared_from_this();
    Completion completion = std::exchange(completion_, nullptr);
    if (!completion) {
        return;
    }
    if (window_) {
        window_->dismiss();
    }
    completion(answer);
}

void OnboardingPresentation::abort() {
    finish({.response = Alert::closed,
            .checkboxOn = alert_.alert.checkbox && alert_.alert.checkbox->initiallyOn,
            .accessoryCheckboxOn =
                alert_.alert.accessoryCheckbox && alert_.alert.accessoryCheckbox->initiallyOn});
}

// ---- The welcome ----

std::shared_ptr<OnboardingPresentation> &Onboarding::presentation() {
    static std::shared_ptr<OnboardingPresentation> shown;
    return shown;
}

std::shared_ptr<OnboardingPresentation> &Onboarding::permissionPresentation() {
    static std::shared_ptr<OnboardingPresentation> shown;
    return shown;
}

void Onboarding::reset() {
    presentation().reset();
    permissionPresentation().reset();
    backInFront().reset();
    StartupQuestions::queue().clear();
}

OnboardingAlert Onboarding::makeAlert(bool canControl, bool openAtLogin,
                                      const std::optional<std::string> &updateHost) {
    OnboardingAlert made;
    Alert &alert = made.alert;
    alert.style = platform::AlertStyle::informational;
    alert.message = StringTables::lookup("Welcome to Moorlane");
    if (canControl) {
        alert.informative =
            StringTables::lookup("Moorlane puts its own docks on your displays. Choose what "
                                 "happens to the macOS Dock.") +
            "\n\n" +
            StringTables::lookup("“Use Moorlane” hides the macOS Dock while Moorlane runs. "
                                 "“Keep macOS Dock” leaves it unchanged.");
        alert.buttons = {{StringTables::lookup("Use Moorlane")},
                         {StringTables::lookup("Keep macOS Dock")}};
        made.returnButton = 0;
        made.escapeButton = 1;
    } else {
        alert.informative =
            StringTables::lookup("Moorlane puts its own docks on your displays. The macOS Dock "
                                 "stays: this edition cannot hide or move it.") +
            "\n\n" + StringTables::lookup("You can change dock positions in settings.");
        alert.buttons = {{StringTables::lookup("OK")},
                         {StringTables::lookup("Open Desktop & Dock Settings")}};
    }
    alert.checkbox =
        platform::Checkbox{StringTables::lookup("Open Moorlane at login"), openAtLogin};
    if (updateHost) {
        alert.accessoryCheckbox =
            platform::Checkbox{StringTables::lookup("Update automatically"), true};
    }
    return made;
}

OnboardingAlert Onboarding::makePermissionAlert() {
    const std::string accessibility = PermissionNames::title(Permission::accessibility);
    const std::string screen = PermissionNames::title(Permission::screenRecording);
    OnboardingAlert made;
    made.alert.style = platform::AlertStyle::informational;
    made.alert.message = StringTables::lookup("Show window previews?");
    made.alert.informative =
        PermissionNames::namingProduct(formatText(
            "Moorlane can show previews of an app’s windows when you point at its icon and "
            "bring windows to the display whose dock you click. For this, macOS asks for two "
            "permissions: “%@” and “%@”.",
            {accessibility, screen})) +
        "\n\n" + screen + ": " +
        PermissionNames::namingProduct(
            StringTables::lookup("Optional. Needed only for pictures of windows in the "
                                 "previews. Preview images stay on your Mac and are not sent to "
                                 "a server.") +
            " " +
            StringTables::lookup("From time to time macOS itself may ask whether Moorlane may "
                                 "keep this access; that question comes from macOS and cannot "
                                 "be turned off by Moorlane."));
    made.alert.buttons = {{StringTables::lookup("Set Up Permissions")},
                          {StringTables::lookup("Later")}};
    made.returnButton = 0;
    made.escapeButton = 1;
    return made;
}

std::shared_ptr<OnboardingPresentation> Onboarding::run(const std::shared_ptr<DockManager> &manager,
                                                        UpdateChecker &updates,
                                                        const StartupServices &services,
                                                        std::function<void()> completion) {
    const bool canControl = systemDockControllable();
    const bool openAtLogin =
        manager->settings->offerLoginAtFirstSetup || services.loginItemEnabled();
    OnboardingAlert made = makeAlert(canControl, openAtLogin, updates.host());
    const bool hasUpdateOptions = made.alert.accessoryCheckbox.has_value();
    auto shown = std::make_shared<OnboardingPresentation>(
        std::move(made), [weak = std::weak_ptr(manager), updates = &updates, services, canControl,
                          hasUpdateOptions, completion](const AlertAnswer &answer) {
            presentation().reset();
            const bool loginOn = answer.checkboxOn;
            const int first = Alert::firstButton;
            if (answer.response != first && answer.response != first + 1) {
                // Closed: nothing is stored, and the welcome comes again at the next launch.
                return;
            }
            const bool agreed = answer.response == first && canControl;
            const bool openDesktopAndDock = answer.response == first + 1 && !canControl;
            if (hasUpdateOptions) {
                updates->confirmOnboarding(answer.accessoryCheckboxOn);
            }
            services.resolveUnconfirmedHide(agreed);

            const auto manager = weak.lock();
            std::optional<std::string> selected;
            if (manager && !manager->didShutDown()) {
                DockSettings settings = manager->settings.value();
                settings.didOnboard = true;
                settings.offerLoginAtFirstSetup = false;
                settings.hideSystemDock = systemDockControllable() && agreed;
                if (!settings.hideSystemDock && settings.avoidSystemDock) {
                    if (const auto dock = Coexistence::keepSystemDock(
                            settings, manager->systemDockEdges.value())) {
                        selected = dock->text();
                    }
                }
                if (applySettings(*manager, std::move(settings)) &&
                    (loginOn || services.loginItemEnabled())) {
                    const Result<void> changed = services.setLoginItem(loginOn);
                    if (!changed) {
                        manager->report(formatText("Moorlane could not change its login item. "
                                                   "Check System Settings › General › Login "
                                                   "Items, then try “Open at login” in Moorlane "
                                                   "again. (macOS says: %@)",
                                                   {changed.error().text}),
                                        std::nullopt, true);
                    }
                }
            }
            if (openDesktopAndDock) {
                services.openDesktopAndDockSettings();
            }
            const RuntimeFacts &facts = AppEnvironment::current().facts;
            if (!facts.sandboxed() &&
                (!facts.accessibilityTrusted || !facts.screenRecordingGranted)) {
                askForPermissions(weak, services, selected, completion);
                return;
            }
            showSettingsAndTour(manager, services, selected);
            completion();
        });
    presentation() = shown;
    shown->show(services);
    return shown;
}

// ---- The reminder after an update ----

platform::Alert AccessibilityUpdateHint::makeAlert() {
    return {
        .style = platform::AlertStyle::informational,
        .message = StringTables::lookup("Accessibility permission needed"),
        .informative = StringTables::lookup(
            "For the window list, badges and window placement, Moorlane needs the Accessibility "
            "permission. You can grant it at any time in System Settings."),
        .buttons = {{StringTables::lookup("Open System Settings")},
                    {StringTables::lookup("Later")}},
    };
}

bool AccessibilityUpdateHint::runIfNeeded(bool didOnboard, const StartupServices &services) {
    const std::string current = services.currentVersion();
    const std::optional<std::string> last =
        MachineState::string(MachineState::Key::lastLaunchedVersion);
    if (!current.empty() && last != current) {
        MachineState::set(current, MachineState::Key::lastLaunchedVersion);
    }
    const RuntimeFacts &facts = AppEnvironment::current().facts;
    const bool due = AccessibilityUpdateNotice::shouldShow(
        last, current, didOnboard, facts.accessibilityTrusted, facts.sandboxed());
    if (due && services.presentAccessibilityHint()) {
        services.askPermission(Permission::accessibility);
    }
    return due;
}

} // namespace moorlane
