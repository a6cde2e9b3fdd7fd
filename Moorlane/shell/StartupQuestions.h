// The questions the application may have after its launch, asked one at a time: the move into
// the Applications folder, then either the first-run welcome (with the choices about the macOS
// Dock, login and updates, and the window-preview permissions after it) or, for a user who has
// onboarded, the confirmation of a still unconfirmed hide of the macOS Dock and the reminder
// after an update that Accessibility is needed.
//
//     StartupQuestions::begin(gate, manager, checker, StartupServices::system(manager));
//
// Questions shown as alerts are ordinary windows (Dialogs::present): the application keeps
// working while one is open, and the next question runs from its answer. Closing the welcome
// counts as declining it: nothing is stored and it is asked again at the next launch. Every
// text is looked up in the text bundle. Main thread.
#pragma once

#include "core/environment/Permission.h"
#include "foundation/Result.h"
#include "platform/desktop/Dialogs.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class DockManager;
class UpdateChecker;

// What the start-up questions reach outside themselves. system() wires the installed platform
// record, the dock manager (held weakly) and the running application delegate.
struct StartupServices {
    // The offer to move into the Applications folder; true when the application is relaunching.
    std::function<bool()> offerMove;
    // True confirms a hide of the macOS Dock, false restores the macOS Dock and saves hiding
    // off, nothing asks when a hide still awaits the user's confirmation.
    std::function<void(std::optional<bool> agreed)> resolveUnconfirmedHide;
    std::function<void()> openDesktopAndDockSettings;
    // Shows the alert as an ordinary window and brings it to the front.
    std::function<std::shared_ptr<platform::PresentedAlert>(
        const platform::Alert &, std::function<void(const platform::AlertAnswer &)>)>
        present;
    std::function<bool()> loginItemEnabled;
    std::function<Result<void>(bool enabled)> setLoginItem;
    // The settings window, with the dock of that identifier selected.
    std::function<void(std::optional<std::string> dockID)> showSettings;
    // Runs the function once the user has left the application and come back to it.
    std::function<void(std::function<void()>)> whenBackInFront;
    // Runs the function on the main loop after the delay in seconds.
    std::function<void(double seconds, std::function<void()>)> after;
    std::function<void()> requestScreenCapture;
    std::function<void(Permission)> askPermission;
    // The reminder that Accessibility is needed, asked modally; true: open the settings.
    std::function<bool()> presentAccessibilityHint;
    // The bundle's "CFBundleShortVersionString", else empty.
    std::function<std::string()> currentVersion;

    static StartupServices system(std::weak_ptr<DockManager> manager);
};

class StartupQuestions {
  public:
    StartupQuestions() = delete;

    using Question = std::function<void()>;
    // The record that the questions have begun in this process.
    struct AccessGate {
        bool didBegin = false;
    };

    static std::deque<Question> &queue();
    static bool running();
    // Runs the queued questions, first in first out; a call while they run returns at once, so
    // a question that queues another never starts a second loop.
    static void runAll();

    // At most once per gate: the offer to move first (a relaunch ends the questions), then the
    // questions of this user's state, then runAll().
    static void begin(AccessGate &gate, const std::shared_ptr<DockManager> &manager,
                      UpdateChecker &updates, const StartupServices &services);
};

// A question's alert, with the buttons the Return and Escape keys choose.
struct OnboardingAlert {
    platform::Alert alert;
    std::optional<std::size_t> returnButton;
    std::optional<std::size_t> escapeButton;

    bool operator==(const OnboardingAlert &) const = default;
};

// A question shown as an ordinary window until it is answered; the answer is taken once.
class OnboardingPresentation : public std::enable_shared_from_this<OnboardingPresentation> {
  public:
    using Completion = std::function<void(const platform::AlertAnswer &)>;

    OnboardingPresentation(OnboardingAlert alert, Completion completion)
        : alert_(std::move(alert)), completion_(std::move(completion)) {}

    const OnboardingAlert &alert() const { return alert_; }
    // Shows the alert; its answer, or its window closed, finishes the question.
    void show(const StartupServices &services);
    const std::shared_ptr<platform::PresentedAlert> &window() const { return window_; }
    bool hasCompletion() const { return static_cast<bool>(completion_); }
    // Only once: the completion is taken, the window closed, then the completion runs.
    void finish(const platform::AlertAnswer &answer);
    // The application quits: finishes as closed, with the check boxes as they were shown.
    void abort();

  private:
    OnboardingAlert alert_;
    Completion completion_;
    std::shared_ptr<platform::PresentedAlert> window_;
};

class Onboarding {
  public:
    Onboarding() = delete;

    // The modal response of an alert ended by the application quitting.
    static constexpr int abortResponse = platform::Alert::closed;
    // From the click on "Set Up Permissions" to the system's prompts.
    static constexpr double permissionRequestDelay = 0.4;

    // The open welcome and permission alerts; kept here so that the windows stay alive.
    static std::shared_ptr<OnboardingPresentation> &presentation();
    static std::shared_ptr<OnboardingPresentation> &permissionPresentation();
    // Forgets both and any pending wait for the application to come back to the front.
    static void reset();

    static OnboardingAlert makeAlert(bool canControl, bool openAtLogin,
                                     const std::optional<std::string> &updateHost);
    static OnboardingAlert makePermissionAlert();

    // Presents the welcome; `completion` runs once the onboarding has been answered and has
    // opened the settings window (later, when the user is sent to the system's settings).
    // `updates` must outlive the question.
    static std::shared_ptr<OnboardingPresentation> run(const std::shared_ptr<DockManager> &manager,
                                                       UpdateChecker &updates,
                                                       const StartupServices &services,
                                                       std::function<void()> completion);
};

class AccessibilityUpdateHint {
  public:
    AccessibilityUpdateHint() = delete;

    static platform::Alert makeAlert();
    // Records the running version, then shows the reminder when it is due (once per version
    // change, for an onboarded user without Accessibility outside the sandbox). Whether it was.
    static bool runIfNeeded(bool didOnboard, const StartupServices &services);
};

} // namespace moorlane
