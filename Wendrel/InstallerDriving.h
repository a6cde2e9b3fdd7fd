// The in-app installer: the plug-in drives an application-update framework's standard updater
// controller, imposes its settings, answers its delegate, and turns every update cycle and every
// pending update into one of the plug-in's fixed texts.
//
//     auto installer = std::make_shared<Installer>(environment);
//     installer->configureAutomaticChecks(true);       // makes and starts the controller
//     installer->installUpdatesWithCompletion([](std::string text) { ... });
//     installer->didFinishUpdateCycle(nullptr);        // the framework: {"outcome":"completed"}
//
// The framework reaches the plug-in through the seams below; the controller is made on first
// use. Main thread only (the framework calls its delegate there too).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane::wendrel {

// An error as the framework reports it; `underlying` is the entry of its user information
// under the underlying-error key: none, another error, or (`underlyingIsError` false) a value
// that is not an error.
struct InstallerError {
    static constexpr const char *frameworkDomain = "UpdateFrameworkErrorDomain";
    static constexpr const char *urlDomain = "NSURLErrorDomain";
    static constexpr const char *cocoaDomain = "NSCocoaErrorDomain";
    static constexpr long userCancelled = 3072;

    std::string domain;
    long code = 0;
    std::shared_ptr<const InstallerError> underlying;
    bool underlyingIsError = true;
};

using InstallerText = std::function<void(std::string text)>;

// The one completion that waits for the end of an update cycle, and the texts that end it.
class InstallerReplies {
  public:
    std::optional<InstallerText> completion;

    // {"outcome":"completed"} and the like: see the source for the mapping.
    static std::string reply(const InstallerError *error);
};

// The framework's updater, as the plug-in uses it.
class Updater {
  public:
    virtual ~Updater() = default;
    virtual bool canCheckForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    virtual void setSendsSystemProfile(bool on) = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    virtual void setUserAgent(const std::string &userAgent) = 0;
    virtual void resetUpdateCycle() = 0;
    // No windows unless an update is found.
    virtual void checkForUpdatesInBackground() = 0;
};

// The standard updater controller, made not yet started.
class UpdaterController {
  public:
    virtual ~UpdaterController() = default;
    virtual void startUpdater() = 0;
    // A check the user started, with the framework's own windows.
    virtual void checkForUpdates() = 0;
    virtual Updater &updater() = 0;
};

class Installer;

struct InstallerEnvironment {
    // A controller with this delegate (which outlives it); never null.
    std::function<std::unique_ptr<UpdaterController>(Installer &delegate)> makeController;
    // The framework's feed entry of the application's Info, and the application's identifier.
    std::optional<std::string> feedEntry;
    std::optional<std::string> bundleIdentifier;
    // Development builds only (see developmentFeed).
    bool developmentFeeds = false;
    // Observes a distributed notification by name; the handler is told whether the sender runs as
    // the plug-in's own user. Empty: this process cannot observe any.
    std::function<std::shared_ptr<void>(const std::string &name,
                                        std::function<void(bool sameUser)> handler)>
        observeNote;
};

class Installer : public std::enable_shared_from_this<Installer> {
  public:
    static constexpr int userInitiatedCheck = 0;
    static constexpr int skipThisVersion = 0;
    static constexpr double checkInterval = 86400;
    static constexpr const char *userAgent = "Moorlane-UpdateCheck/1";

    explicit Installer(InstallerEnvironment environment);
    Installer(const Installer &) = delete;
    Installer &operator=(const Installer &) = delete;
    ~Installer();

    // The selectors.
    void installUpdates();
    void installUpdatesWithCompletion(InstallerText completion);
    void configureAutomaticChecks(bool on);
    void configureAutomaticUpdates(bool on);
    void observePendingUpdate(InstallerText handler);

    // The delegate's answers. none: the check (or the found update) may go on; else the error
    // that refuses it.
    std::optional<InstallerError> mayPerformUpdateCheck(int kind) const;
    std::optional<InstallerError> mayProceedWithUpdate(int kind) const;
    void didFinishUpdateCycle(const InstallerError *error);
    void didFindValidUpdate(const std::string &displayVersion, const std::string &version);
    void didNotFindUpdate();
    void userMadeChoice(int choice);
    // An update waits for the application to quit; true when it was installed at once.
    bool willInstallOnQuit(const std::function<void()> &installNow);

    bool hasController() const { return controller_ != nullptr; }
    bool observesCheckNow() const { return checkNowObserver_ != nullptr; }

  private:
    UpdaterController &controller();
    void applySettings();
    void observeCheckNow();
    void report(const std::string &text);

    InstallerEnvironment environment_;
    std::unique_ptr<UpdaterController> controller_;
    bool installsAutomatically_ = false;
    bool checksAutomatically_ = false;
    std::shared_ptr<void> checkNowObserver_;
    std::optional<InstallerText> pendingObserver_;
    InstallerReplies installerReplies_;
};

} // namespace moorlane::wendrel
