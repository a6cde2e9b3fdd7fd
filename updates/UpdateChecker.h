// The application's side of updates: binds the update plug-in once, runs the daily automatic
// check and the one the user asks for, remembers a found update across launches, tells the user
// (a notice, an alert, the status-menu title, the settings' status line), opens the download or
// hands over to the plug-in's installer, and keeps the two switches in the preferences and in
// step with the plug-in.
//
//     UpdateChecker checker(std::make_unique<MemoryUpdatePreferences>(), texts, notify);
//     checker.start(UpdaterLoader::load(...), "1.3", 412, /*didOnboard=*/true);
//     checker.checkNow(/*userInitiated=*/true);     // an alert answers
//     checker.statusText(formatTime);               // "Version 1.4 is available."
//
// Two routes: the plug-in's installer checks and installs when `install` is bound and either
// `configureAutomatic` is bound or the handle is `installerOnly`; otherwise the checker asks
// `check` and does the rest itself. Late answers are dropped: own checks by the checking state,
// installer replies and the first minute's hold-off by generation. Until the first-run questions
// are answered nothing runs by itself and the switches refuse changes. No time-out of its own:
// the plug-in answers every check once. Main thread only; completions, handlers and timers hold
// the checker weakly.
#pragma once

#include "platform/runtime/Published.h"
#include "updates/UpdatePreferences.h"
#include "updates/UpdateReply.h"
#include "updates/UpdateTexts.h"
#include "updates/UpdaterLoader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace moorlane {

class UpdateChecker {
  public:
    // Either the update host of a usable plug-in, or why none can be used.
    struct Availability {
        std::optional<std::string> host; // set exactly when available
        UpdaterUnavailability reason = UpdaterUnavailability::missing;

        static Availability available(std::string host) { return {std::move(host), {}}; }
        static Availability unavailable(UpdaterUnavailability reason) {
            return {std::nullopt, reason};
        }
        bool isAvailable() const { return host.has_value(); }
        bool operator==(const Availability &) const = default;
    };

    struct Status {
        enum class Kind { result, installerCompleted, idle, checking, installerCancelled };
        Kind kind = Kind::idle;
        std::optional<UpdateResult> result; // result
        double time = 0;                    // result, installerCompleted: seconds since 1970

        static Status idle() { return {}; }
        static Status checking() { return {Kind::checking, std::nullopt, 0}; }
        static Status finished(UpdateResult result, double time) {
            return {Kind::result, std::move(result), time};
        }
        static Status installerCompleted(double time) {
            return {Kind::installerCompleted, std::nullopt, time};
        }
        static Status installerCancelled() { return {Kind::installerCancelled, std::nullopt, 0}; }
        bool operator==(const Status &) const = default;
    };

    // The preference keys.
    struct Key {
        static constexpr const char *automatic = "updateChecksAutomatic";
        static constexpr const char *lastCheck = "updateLastCheck";
        static constexpr const char *noticedBuild = "updateNoticedBuild";
        static constexpr const char *knownVersion = "updateKnownVersion";
        static constexpr const char *knownBuild = "updateKnownBuild";
        static constexpr const char *knownDownload = "updateKnownDownload";
        static constexpr const char *automaticInstall = "updatesInstallAutomatically";
        static constexpr const char *installerChecks = "updatesCheckAutomatically";
    };

    static constexpr double launchDelay = 60;
    static constexpr double interval = 86400;
    static constexpr double minimumGap = 72000;

    using Cancel = std::function<void()>;
    using Loaded = std::variant<UpdaterHandle, UpdaterUnavailability>;

    // Memory preferences, no product texts, no notices: what a copy without the application's
    // wiring has.
    UpdateChecker();
    UpdateChecker(std::unique_ptr<UpdatePreferences> preferences,
                  std::function<UpdateTexts()> texts, std::function<void(std::string)> notify);
    UpdateChecker(const UpdateChecker &) = delete;
    UpdateChecker &operator=(const UpdateChecker &) = delete;
    ~UpdateChecker();

    // The application's checker: the one last made shared while it lives, else a process-wide
    // idle one.
    static UpdateChecker &shared();
    void makeShared();

    // ---- Published values ----
    platform::Published<Availability> availability{
        Availability::unavailable(UpdaterUnavailability::missing)};
    platform::Published<Status> status{Status::idle()};
    platform::Published<bool> automaticChecksEnabled{false};
    platform::Published<bool> automaticUpdatesEnabled{false};
    // Set through the checker only: every change recomputes pendingVersion.
    const platform::Published<std::optional<UpdateOffer>> &knownUpdate() const {
        return knownUpdate_;
    }
    [[nodiscard]] platform::Subscription
    observeKnownUpdate(std::function<void(const std::optional<UpdateOffer> &)> fn) {
        return knownUpdate_.onChange(std::move(fn));
    }
    platform::Published<std::optional<std::string>> pendingVersion;
    // What the bound plug-in offers, set at every start: its in-app installer with switchable
    // automatic installation, and beside it switchable automatic checks.
    bool updatesWithInstaller = false;
    bool installerChecksSwitchable = false;

    // ---- Seams, replaceable after creation ----
    std::unique_ptr<UpdatePreferences> preferences;
    std::function<double()> now;             // seconds since 1970
    std::function<bool(const Url &)> opener; // true when the browser took it
    std::function<void(std::string)> notify;
    // One line of the application's log; none by default.
    std::function<void(const std::string &)> log;
    std::function<bool(const UpdateDialog &)> present; // true: the user chose to download
    std::function<Cancel(double seconds, std::function<void()> action)> scheduleOnce;
    std::function<std::string()> language;
    std::function<std::string()> systemVersion;

    // ---- Derived ----
    bool isAvailableInThisCopy() const { return handle_.has_value(); }
    bool installsInApp() const;
    std::optional<std::string> host() const;
    bool isChecking() const { return status.value().kind == Status::Kind::checking; }
    std::optional<double> lastCheck() const;
    int checkCount() const { return checkCount_; }
    std::optional<std::int64_t> currentBuild() const { return currentBuild_; }
    const std::string &currentVersion() const { return currentVersion_; }
    bool awaitingOnboarding() const { return awaitingOnboarding_; }
    UpdateTexts texts() const { return texts_ ? texts_() : UpdateTexts{}; }

    // ---- Operations ----
    // Reads the running version and build from the bundle, loads the plug-in from the bundle
    // and starts with the outcome.
    void start(bool sandboxed, bool didOnboard);
    void start(Loaded loaded, std::string version, std::optional<std::int64_t> build,
               bool didOnboard);
    void confirmOnboarding(bool automaticUpdates);
    void checkNow(bool userInitiated);
    void setAutomaticChecks(bool value);
    void setAutomaticUpdates(bool value);
    void openDownload();
    std::string menuTitle() const;
    void menuAction();
    std::string statusText(const std::function<std::string(double)> &time) const;

    // The build number of a plain build text: 1 to 9 ASCII digits.
    static std::optional<std::int64_t> plainBuild(const std::optional<std::string> &text);
    static std::string automaticCheckExplanation(std::string_view host) {
        return UpdateAlerts::automaticCheckExplanation(host);
    }
    // A one-shot on the main loop in the default mode, a tenth of the delay late at most (and at
    // most 600 seconds).
    static Cancel timer(double seconds, std::function<void()> action);

  private:
    struct Life {
        UpdateChecker *checker;
    };

    bool installerRoute() const;
    bool readSwitch(const char *key) const;
    void setKnownUpdate(std::optional<UpdateOffer> offer);
    void cancelTimer();
    void arm(double seconds);
    void scheduledCheck();
    void finish(const std::string &reply, const std::string &host, std::int64_t build);
    void remember(const UpdateOffer &offer);
    void forgetKnownUpdate();
    void restoreKnownUpdate();
    void notePending(const std::string &text);
    void runInstaller();
    void finishInstaller(const std::string &reply, int generation);
    std::weak_ptr<Life> weak() const { return life_; }

    platform::Published<std::optional<UpdateOffer>> knownUpdate_;
    std::function<UpdateTexts()> texts_;
    std::optional<UpdaterHandle> handle_;
    std::optional<std::int64_t> currentBuild_;
    std::string currentVersion_;
    Cancel cancelTimer_;
    bool userIsWaiting_ = false;
    int checkCount_ = 0;
    int installerGeneration_ = 0;
    int checkScheduleGeneration_ = 0;
    bool awaitingOnboarding_ = false;
    std::shared_ptr<Life> life_;
};

} // namespace moorlane
