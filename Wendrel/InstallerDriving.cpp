/*
 * Runs the update controller on the plug-in's behalf and translates what it reports into small
 * JSON texts. The configure methods store two switches and push them to the updater through
 * applySettings(), and the delegate methods answer from the same switches. At most one completion
 * waits at a time: installUpdatesWithCompletion() stores it and didFinishUpdateCycle() takes it
 * out and calls it. Found, missing and skipped updates go to a separate observer through report().
 */
#include "Wendrel/InstallerDriving.h"

#include "Wendrel/UpdateConfiguration.h"
#include "Wendrel/WendrelPlugin.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace moorlane::wendrel {

namespace {

// Errors looked at along the underlying chain before giving up.
constexpr int chainLimit = 8;

std::string outcomeText(const char *outcome, const char *reason = nullptr) {
    nlohmann::json object = {{"outcome", outcome}};
    // Without a reason the key is left out altogether, not written as null.
    if (reason != nullptr) {
        object["reason"] = reason;
    }
    return writeJSON(object);
}

std::optional<InstallerError> refusedUnless(bool allowed) {
    if (allowed) {
        return std::nullopt;
    }
    return InstallerError{InstallerError::cocoaDomain, InstallerError::userCancelled, nullptr,
                          true};
}

} // namespace

std::string InstallerReplies::reply(const InstallerError *error) {
    if (error == nullptr) {
        return outcomeText("completed");
    }
    // The framework's own codes count on the outermost error alone. A code not listed here falls
    // through to the search for a network error below.
    if (error->domain == InstallerError::frameworkDomain) {
        switch (error->code) {
        case 1001:
            return outcomeText("completed", "noUpdate");
        case 4007:
            return outcomeText("cancelled");
        case 4001:
        case 4008:
        case 4012:
            return outcomeText("invalid", "permission");
        default:
            break;
        }
    }
    const InstallerError *looked = error;
    // The search starts at the outermost error itself. A framework error 9 wrapping a URL error
    // -1001 becomes offline with "timeout". A chain with no URL error among its first 8 entries,
    // or one cut short by a value that is not an error, ends as "installer".
    for (int seen = 0; looked != nullptr && seen < chainLimit; ++seen) {
        if (looked->domain == InstallerError::urlDomain) {
            switch (looked->code) {
            case -1006:
            case -1003:
                return outcomeText("offline", "dns");
            case -1001:
                return outcomeText("offline", "timeout");
            case -999:
                return outcomeText("cancelled");
            default:
                return outcomeText("offline", "unreachable");
            }
        }
        looked = looked->underlyingIsError ? looked->underlying.get() : nullptr;
    }
    return outcomeText("invalid", "installer");
}

Installer::Installer(InstallerEnvironment environment) : environment_(std::move(environment)) {}

// The controller goes before the handlers it could still reach.
Installer::~Installer() { controller_.reset(); }

UpdaterController &Installer::controller() {
    if (!controller_) {
        // The automatic features are switched off before startUpdater(), so the updater does not
        // start with settings of its own; applySettings() turns on later what the user chose. The
        // controller is stored after the start, so hasController() stays false until then.
        std::unique_ptr<UpdaterController> made = environment_.makeController(*this);
        Updater &updater = made->updater();
        updater.setAutomaticallyChecksForUpdates(false);
        updater.setAutomaticallyDownloadsUpdates(false);
        updater.setSendsSystemProfile(false);
        updater.setUserAgent(userAgent);
        made->startUpdater();
        controller_ = std::move(made);
    }
    return *controller_;
}

void Installer::applySettings() {
    Updater &updater = controller().updater();
    updater.setSendsSystemProfile(false);
    updater.setUpdateCheckInterval(checkInterval);
    // Downloading needs both switches: with installs on and checks off this sets false, and
    // turning checks on later makes it true without a second call for installs.
    updater.setAutomaticallyDownloadsUpdates(checksAutomatically_ && installsAutomatically_);
    updater.setAutomaticallyChecksForUpdates(checksAutomatically_);
}

void Installer::installUpdates() { controller().checkForUpdates(); }

void Installer::installUpdatesWithCompletion(InstallerText completion) {
    UpdaterController &made = controller();
    // The caller always gets an answer: a refused request hears "busy" at once, and the completion
    // already waiting is left untouched.
    if (!made.updater().canCheckForUpdates() || installerReplies_.completion) {
        completion(outcomeText("invalid", "busy"));
        return;
    }
    // Stored before the check starts, so that a cycle ending during the call still finds it.
    installerReplies_.completion = std::move(completion);
    made.checkForUpdates();
}

void Installer::configureAutomaticChecks(bool on) {
    checksAutomatically_ = on;
    applySettings();
    // The new switch and interval are applied first, so the restarted cycle runs on them.
    controller().updater().resetUpdateCycle();
}

void Installer::configureAutomaticUpdates(bool on) {
    installsAutomatically_ = on;
    applySettings();
    observeCheckNow();
}

void Installer::observePendingUpdate(InstallerText handler) {
    pendingObserver_ = std::move(handler);
}

std::optional<InstallerError> Installer::mayPerformUpdateCheck(int kind) const {
    // A check the user started passes even with automatic checks off; other kinds need the switch.
    // The same rule decides whether a found update may proceed.
    return refusedUnless(kind == userInitiatedCheck || checksAutomatically_);
}

std::optional<InstallerError> Installer::mayProceedWithUpdate(int kind) const {
    return mayPerformUpdateCheck(kind);
}

void Installer::didFinishUpdateCycle(const InstallerError *error) {
    if (!installerReplies_.completion) {
        return;
    }
    // Taken before the call, which may start the next cycle with a new completion.
    InstallerText completion = std::move(*installerReplies_.completion);
    // Moving the function out leaves the optional engaged. Without the reset, the next
    // installUpdatesWithCompletion() would be answered "busy".
    installerReplies_.completion.reset();
    completion(InstallerReplies::reply(error));
}

void Installer::report(const std::string &text) {
    if (pendingObserver_) {
        // A copy: the handler may replace itself.
        const InstallerText handler = *pendingObserver_;
        handler(text);
    }
}

void Installer::didFindValidUpdate(const std::string &displayVersion, const std::string &version) {
    report(writeJSON({{"version", displayVersion}, {"build", version}}));
}

void Installer::didNotFindUpdate() { report("{}"); }

void Installer::userMadeChoice(int choice) {
    // Skipping a version withdraws the pending update with an empty object, as when none is found.
    // Other choices send nothing, so the last report stands.
    if (choice == skipThisVersion) {
        report("{}");
    }
}

bool Installer::willInstallOnQuit(const std::function<void()> &installNow) {
    // With either switch off, installNow is not called and false tells the caller that nothing was
    // installed.
    if (!(installsAutomatically_ && checksAutomatically_)) {
        return false;
    }
    installNow();
    return true;
}

void Installer::observeCheckNow() {
    // Repeated calls from configureAutomaticUpdates() register one observer at most. After an
    // early return a later call tries again.
    if (checkNowObserver_ || !environment_.observeNote || !environment_.developmentFeeds) {
        return;
    }
    const std::optional<Url> feed = FeedAddress::accepted(environment_.feedEntry);
    if (!feed || !FeedAddress::isLoopback(*feed) || !environment_.bundleIdentifier) {
        return;
    }
    // The handler holds a weak pointer, since the installer owns the observer and a shared one
    // would keep both alive. It also needs an existing controller: a notification does not create
    // one.
    std::weak_ptr<Installer> weak = weak_from_this();
    checkNowObserver_ = environment_.observeNote(
        *environment_.bundleIdentifier + ".checkForUpdatesNow", [weak](bool sameUser) {
            // Only the plug-in's own user may start a check from outside.
            const std::shared_ptr<Installer> self = weak.lock();
            if (sameUser && self && self->checksAutomatically_ && self->controller_) {
                self->controller_->updater().checkForUpdatesInBackground();
            }
        });
}

} // namespace moorlane::wendrel
