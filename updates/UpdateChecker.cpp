/*
 * Drives the update cycle from launch to download. start() binds a plug-in handle and arms the
 * first timer, checkNow() sends a request, and finish() publishes the answer, stores it and shows
 * a dialog or a notice. When the handle takes the installer route, runInstaller() and
 * finishInstaller() replace that path. Both routes share the published status, whose checking
 * state keeps a second run from starting. Callbacks reach the checker through a weak reference to
 * life_, and generation counters discard those that a later start or switch change has overtaken.
 */
#include "updates/UpdateChecker.h"

#include "QuilletUI/QuilletText.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// Not owned. makeShared() sets it and the destructor of the same checker clears it, so it does not
// outlive its target.
UpdateChecker *sharedUpdateChecker = nullptr;

std::string checkerText(std::string_view key) { return QuilletText::lookup(key); }

// Gives nothing when there is no bundle, no such key, or a value that is not a string.
std::optional<std::string> bundleString(const char *key) {
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    const auto value = bundle ? bundle->info(key) : std::nullopt;
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

// The label of a pending update: the version, with the build when the version is the running one.
std::string pendingLabel(const std::string &version, std::int64_t build,
                         const std::string &currentVersion) {
    // With 1.3 running, an offer of 1.3 build 415 reads "1.3 (415)", while 1.4 reads just "1.4".
    return version == currentVersion ? version + " (" + std::to_string(build) + ")" : version;
}

} // namespace

UpdateChecker::UpdateChecker()
    : UpdateChecker(std::make_unique<MemoryUpdatePreferences>(), nullptr, nullptr) {}

UpdateChecker::UpdateChecker(std::unique_ptr<UpdatePreferences> preferences_,
                             std::function<UpdateTexts()> texts,
                             std::function<void(std::string)> notify_)
    : preferences(std::move(preferences_)), notify(std::move(notify_)), texts_(std::move(texts)),
      life_(std::make_shared<Life>(Life{this})) {
    // The default seams look up the current platform on each call, so a service installed or
    // replaced after construction is still found.
    now = [] {
        const platform::Clock *clock = platform::Platform::current().clock.get();
        return clock ? clock->wall() : 0.0;
    };
    opener = [](const Url &url) {
        platform::Workspace *workspace = platform::Platform::current().workspace.get();
        return workspace && workspace->open(url);
    };
    // weak() is usable here because life_ is set in the initializer list. A false result, also
    // given without dialogs or after the checker is gone, means that no download was chosen.
    present = [life = weak()](const UpdateDialog &dialog) {
        platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
        const auto self = life.lock();
        return self && dialogs && UpdateAlerts::run(dialog, self->checker->texts(), *dialogs);
    };
    scheduleOnce = &UpdateChecker::timer;
    language = [] {
        const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
        const auto languages =
            bundle ? bundle->preferredLocalizations() : std::vector<std::string>{};
        return languages.empty() ? std::string("en") : languages.front();
    };
    systemVersion = [] {
        return std::to_string(platform::Platform::current().systemMajorVersion) + ".0";
    };
}

UpdateChecker::~UpdateChecker() {
    if (cancelTimer_) {
        std::exchange(cancelTimer_, nullptr)();
    }
    // Dropping the only lasting owner makes later lock() calls in plug-in and timer callbacks
    // fail, so they return without touching the destroyed checker.
    life_.reset();
    if (sharedUpdateChecker == this) {
        sharedUpdateChecker = nullptr;
    }
}

UpdateChecker &UpdateChecker::shared() {
    // Built on the first call and never started, so it has no handle and its checks return at
    // once.
    static UpdateChecker idle;
    return sharedUpdateChecker ? *sharedUpdateChecker : idle;
}

void UpdateChecker::makeShared() { sharedUpdateChecker = this; }

UpdateChecker::Cancel UpdateChecker::timer(double seconds, std::function<void()> action) {
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (!loop) {
        // Without a main loop the action never runs, but callers still get a function they can
        // call.
        return [] {};
    }
    // A 60 second delay may slip by 6 seconds; for a day, a tenth would be 8640, so the cap of 600
    // applies.
    const double tolerance = std::min(seconds / 10, 600.0);
    // Copies of the returned function share this one item, so each of them cancels the same post.
    auto item = std::make_shared<platform::WorkItem>(
        loop->postAfterWithTolerance(seconds, tolerance, std::move(action)));
    return [item] { item->cancel(); };
}

// ---- Derived ----

bool UpdateChecker::installsInApp() const { return handle_ && handle_->install; }

std::optional<std::string> UpdateChecker::host() const {
    return handle_ ? std::optional<std::string>(handle_->host) : std::nullopt;
}

bool UpdateChecker::installerRoute() const {
    // An install function alone is not enough: such a handle still uses the checker's own check,
    // and openDownload() then starts the install.
    return handle_ && handle_->install && (handle_->configureAutomatic || handle_->installerOnly);
}

std::optional<double> UpdateChecker::lastCheck() const {
    const auto value = preferences->value(Key::lastCheck);
    // finish() stores the time as a floating-point value. Anything else, an integer included,
    // reads as never checked.
    if (!value || !value->is_number_float()) {
        return std::nullopt;
    }
    return value->get<double>();
}

bool UpdateChecker::readSwitch(const char *key) const {
    const auto value = preferences->value(key);
    // A switch that was never stored, or holds something other than a boolean, counts as on.
    return value && value->is_boolean() ? value->get<bool>() : true;
}

std::optional<std::int64_t> UpdateChecker::plainBuild(const std::optional<std::string> &text) {
    // The limit of nine digits keeps std::stoll within range. "412" gives 412 and "0412" does too,
    // while "4.1", "-5" and an empty text give nothing.
    if (!text || text->empty() || text->size() > 9 ||
        !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoll(*text);
}

// ---- Start ----

void UpdateChecker::start(bool sandboxed, bool didOnboard) {
    platform::Platform &platform = platform::Platform::current();
    const std::optional<std::string> version = bundleString("CFBundleShortVersionString");
    const std::optional<std::int64_t> build = plainBuild(bundleString("CFBundleVersion"));
    // Stays at missing when the platform lacks any of the four services the loader needs.
    Loaded loaded = UpdaterUnavailability::missing;
    if (platform.plugins && platform.files && platform.mainLoop && platform.bundle) {
        const UpdaterEnvironment environment{*platform.plugins, *platform.files, *platform.mainLoop,
                                             platform.systemMajorVersion, log};
        loaded = UpdaterLoader::load(environment, sandboxed,
                                     UpdaterLoader::frameworkURL(platform.bundle->bundlePath()),
                                     version, build);
    }
    // A missing build is passed on as empty. The plug-in may still be bound, but checkNow() then
    // returns early because it has nothing to compare an offer with.
    start(std::move(loaded), version.value_or(""), build, didOnboard);
}

void UpdateChecker::start(Loaded loaded, std::string version, std::optional<std::int64_t> build,
                          bool didOnboard) {
    awaitingOnboarding_ = !didOnboard;
    currentVersion_ = std::move(version);
    currentBuild_ = build;
    // A repeated start overtakes the previous one: raising both counters makes an older installer
    // reply or launch hold-off fail its generation test.
    ++installerGeneration_;
    ++checkScheduleGeneration_;
    status.set(Status::idle());
    cancelTimer();

    if (const auto *reason = std::get_if<UpdaterUnavailability>(&loaded)) {
        handle_.reset();
        updatesWithInstaller = false;
        installerChecksSwitchable = false;
        availability.set(Availability::unavailable(*reason));
        // Only these two reasons are told to the user; any other one shows in the published
        // availability alone.
        if (notify && *reason == UpdaterUnavailability::mismatch) {
            notify(checkerText("The update checker of this copy does not belong to this version."));
        } else if (notify && *reason == UpdaterUnavailability::refused) {
            notify(checkerText("The update checker of this copy could not be loaded."));
        }
        return;
    }
    handle_ = std::get<UpdaterHandle>(std::move(loaded));
    const UpdaterHandle &h = *handle_;
    updatesWithInstaller = h.install && h.configureAutomatic;
    installerChecksSwitchable = updatesWithInstaller && h.configureChecks;
    availability.set(Availability::available(h.host));
    if (h.observePending) {
        h.observePending([life = weak()](std::string text) {
            if (const auto self = life.lock()) {
                self->checker->notePending(text);
            }
        });
    }

    if (awaitingOnboarding_) {
        // Only the published values and the plug-in are switched off. The preferences stay
        // untouched until confirmOnboarding() stores the answer.
        automaticChecksEnabled.set(false);
        automaticUpdatesEnabled.set(false);
        if (h.configureChecks) {
            h.configureChecks(false);
        }
        if (h.configureAutomatic) {
            h.configureAutomatic(false);
        }
        return;
    }
    if (!h.configureAutomatic) {
        // Without configureAutomatic the checker keeps the schedule itself. A remembered offer is
        // restored first, so the menu can show it before the first check runs.
        automaticChecksEnabled.set(readSwitch(Key::automatic));
        restoreKnownUpdate();
        if (automaticChecksEnabled.value()) {
            arm(launchDelay);
        }
        return;
    }
    // An installer whose checks cannot be switched is shown as always checking.
    automaticChecksEnabled.set(h.configureChecks ? readSwitch(Key::installerChecks) : true);
    automaticUpdatesEnabled.set(readSwitch(Key::automaticInstall));
    // Holds the plug-in's own checks back; the timer below turns them on once launchDelay has
    // passed.
    if (h.configureChecks) {
        h.configureChecks(false);
    }
    h.configureAutomatic(automaticUpdatesEnabled.value());
    if (automaticChecksEnabled.value() && h.configureChecks) {
        // The installer's own schedule waits for the first minute after a launch.
        const int generation = checkScheduleGeneration_;
        cancelTimer_ = scheduleOnce(launchDelay, [life = weak(), generation] {
            const auto self = life.lock();
            if (!self) {
                return;
            }
            UpdateChecker &checker = *self->checker;
            // setAutomaticChecks() raises the generation, so a hold-off that still fires cannot
            // override a choice made during the first minute.
            if (checker.checkScheduleGeneration_ != generation ||
                !checker.automaticChecksEnabled.value() || !checker.handle_) {
                return;
            }
            ++checker.checkScheduleGeneration_;
            checker.cancelTimer_ = nullptr;
            if (checker.handle_->configureChecks) {
                checker.handle_->configureChecks(true);
            }
        });
    }
}

// ---- Timers ----

void UpdateChecker::cancelTimer() {
    if (cancelTimer_) {
        // The member is emptied before the call, so the same cancel function is not run twice.
        std::exchange(cancelTimer_, nullptr)();
    }
}

void UpdateChecker::arm(double seconds) {
    // At most one timer is pending, since arming replaces the one before.
    cancelTimer();
    cancelTimer_ = scheduleOnce(seconds, [life = weak()] {
        if (const auto self = life.lock()) {
            self->checker->scheduledCheck();
        }
    });
}

void UpdateChecker::scheduledCheck() {
    // This timer has fired, so there is nothing left to cancel.
    cancelTimer_ = nullptr;
    if (!automaticChecksEnabled.value() || !handle_) {
        return;
    }
    const std::optional<double> last = lastCheck();
    const double elapsed = last ? now() - *last : NAN;
    // The negated comparison also catches a clock set back, where elapsed is negative. A check
    // 50000 seconds ago is under minimumGap and skips this run; one 80000 seconds ago does not.
    if (!last || !(elapsed >= 0) || elapsed >= minimumGap) {
        checkNow(false);
    }
    // Armed again whether or not a check ran, so a skipped run does not end the daily cycle.
    arm(interval);
}

// ---- Checks ----

void UpdateChecker::checkNow(bool userInitiated) {
    if (!userInitiated && awaitingOnboarding_) {
        return;
    }
    if (!handle_ || !currentBuild_) {
        return;
    }
    if (installerRoute()) {
        // On this route the plug-in keeps its own schedule, so an automatic request does nothing
        // here.
        if (userInitiated) {
            runInstaller();
        }
        return;
    }
    if (isChecking()) {
        // No second request is sent. The running automatic check becomes the user's, and its
        // answer comes as a dialog instead of a notice.
        if (userInitiated) {
            userIsWaiting_ = true;
        }
        return;
    }
    userIsWaiting_ = userInitiated;
    // Set before the plug-in is called, because finish() drops a reply that arrives in any other
    // state, even one delivered during the call.
    status.set(Status::checking());
    ++checkCount_;
    std::string request = "{}";
    try {
        request = nlohmann::json{{"currentBuild", *currentBuild_}, {"language", language()}}.dump();
    } catch (const nlohmann::json::exception &) {
        request = "{}"; // a language text that is not UTF-8
    }
    // Host and build are copied into the callback, so the reply is judged against the values the
    // request was made with.
    const std::string host = handle_->host;
    const std::int64_t build = *currentBuild_;
    handle_->check(std::move(request), [life = weak(), host, build](std::string reply) {
        if (const auto self = life.lock()) {
            self->checker->finish(reply, host, build);
        }
    });
}

void UpdateChecker::finish(const std::string &reply, const std::string &host, std::int64_t build) {
    if (!isChecking()) {
        return;
    }
    const bool userWasWaiting = std::exchange(userIsWaiting_, false);
    const UpdateResult result = UpdateReply::parse(reply, host, build);
    const double time = now();
    status.set(Status::finished(result, time));
    // A connection that failed is no check; one that timed out is.
    if (!(result.kind == UpdateResult::Kind::offline && result.reason != "timeout")) {
        // After a failed connection the older time stays, so the next launch can try again instead
        // of being held back by minimumGap.
        preferences->set(nlohmann::json(time), Key::lastCheck);
    }
    switch (result.kind) {
    case UpdateResult::Kind::available:
        // Has to precede the dialog code below, since openDownload() takes its URL from the known
        // update and not from this result.
        remember(*result.offer);
        break;
    case UpdateResult::Kind::unsupported:
    case UpdateResult::Kind::upToDate:
        // Also done for an unsupported offer, so the menu does not propose a version this system
        // cannot run.
        forgetKnownUpdate();
        break;
    case UpdateResult::Kind::offline:
    case UpdateResult::Kind::invalid:
        break;
    }
    if (userWasWaiting) {
        // With an install function the user's request leads straight to the installer, without
        // asking in a dialog first.
        if (result.kind == UpdateResult::Kind::available && handle_ && handle_->install) {
            openDownload();
            return;
        }
        UpdateDialog dialog;
        switch (result.kind) {
        case UpdateResult::Kind::available:
            dialog = UpdateDialog::available(*result.offer);
            break;
        case UpdateResult::Kind::unsupported:
            dialog = UpdateDialog::unsupported(*result.offer, systemVersion(), currentVersion_);
            break;
        case UpdateResult::Kind::upToDate:
            dialog = UpdateDialog::upToDate(currentVersion_);
            break;
        case UpdateResult::Kind::offline:
            dialog = UpdateDialog::offline(host);
            break;
        case UpdateResult::Kind::invalid:
            dialog = UpdateDialog::invalid(host);
            break;
        }
        if (present && present(dialog)) {
            // Does nothing when no update is known, as after an upToDate or unsupported answer.
            openDownload();
        }
        return;
    }
    if (result.kind != UpdateResult::Kind::available) {
        return;
    }
    const auto stored = preferences->value(Key::noticedBuild);
    const std::optional<std::int64_t> noticed = UpdateReply::integer(stored ? &*stored : nullptr);
    // One notice per build: if 415 is found on three days in a row, only the first is announced,
    // and 416 is announced again.
    if (!noticed || *noticed != result.offer->build) {
        preferences->set(nlohmann::json(result.offer->build), Key::noticedBuild);
        if (notify) {
            notify(fillUpdateText(texts().availableNotice, {result.offer->version}));
        }
    }
}

// ---- The known update ----

void UpdateChecker::setKnownUpdate(std::optional<UpdateOffer> offer) {
    // The label is built while the offer is still intact, as the last line moves it away. When
    // knownUpdate_ changes, pendingVersion already matches.
    pendingVersion.set(offer ? std::optional<std::string>(
                                   pendingLabel(offer->version, offer->build, currentVersion_))
                             : std::nullopt);
    knownUpdate_.set(std::move(offer));
}

void UpdateChecker::remember(const UpdateOffer &offer) {
    setKnownUpdate(offer);
    // Three values are enough to offer the download after a relaunch; notes and minimum system
    // version are not kept.
    preferences->set(nlohmann::json(offer.version), Key::knownVersion);
    preferences->set(nlohmann::json(offer.build), Key::knownBuild);
    preferences->set(nlohmann::json(offer.download.absoluteString()), Key::knownDownload);
}

void UpdateChecker::forgetKnownUpdate() {
    // Without a known offer pendingVersion is left alone, as it may hold a version reported by the
    // plug-in through notePending().
    if (knownUpdate_.value()) {
        setKnownUpdate(std::nullopt);
    }
    for (const char *key : {Key::knownVersion, Key::knownBuild, Key::knownDownload}) {
        if (preferences->value(key)) {
            preferences->set(std::nullopt, key);
        }
    }
}

void UpdateChecker::restoreKnownUpdate() {
    if (!handle_ || !currentBuild_) {
        return;
    }
    const auto version = preferences->value(Key::knownVersion);
    const auto build = preferences->value(Key::knownBuild);
    const auto download = preferences->value(Key::knownDownload);
    const std::optional<std::int64_t> number = UpdateReply::integer(build ? &*build : nullptr);
    std::optional<Url> url;
    if (download && download->is_string()) {
        // The stored address is checked against the host of the plug-in bound now, so one kept
        // from another host is not restored.
        url = UpdateReply::pinnedURL(download->get_ref<const std::string &>(), handle_->host);
    }
    // Stored values are checked again before use. Once build 415 is installed, a remembered 415 is
    // no longer greater than the current build, and all three keys are removed.
    if (version && version->is_string() &&
        UpdateReply::isDisplayVersion(version->get_ref<const std::string &>()) && number &&
        *number > *currentBuild_ && url) {
        setKnownUpdate(UpdateOffer{.version = version->get<std::string>(),
                                   .build = *number,
                                   .minimumSystemVersion = "",
                                   .download = *url,
                                   .notes = ""});
        return;
    }
    forgetKnownUpdate();
}

void UpdateChecker::notePending(const std::string &text) {
    pendingVersion.set(UpdateReply::pendingVersion(text, currentVersion_, currentBuild_));
}

// ---- Installer and download ----

void UpdateChecker::runInstaller() {
    if (!handle_) {
        return;
    }
    // Without a completion there is no outcome to wait for, so the status stays as it is.
    if (!handle_->installWithCompletion) {
        if (handle_->install) {
            handle_->install();
        }
        return;
    }
    if (isChecking()) {
        return;
    }
    status.set(Status::checking());
    // The reply carries this number back, so finishInstaller() can tell it from one that belongs
    // to an earlier run.
    const int generation = ++installerGeneration_;
    handle_->installWithCompletion([life = weak(), generation](std::string reply) {
        if (const auto self = life.lock()) {
            self->checker->finishInstaller(reply, generation);
        }
    });
}

void UpdateChecker::finishInstaller(const std::string &reply, int generation) {
    // The state test also drops a second reply within the same generation, since the first has
    // ended the checking state.
    if (generation != installerGeneration_ || !isChecking()) {
        return;
    }
    if (!handle_ || !currentBuild_) {
        return;
    }
    // Parsing without exceptions turns malformed text into a value that is not an object. The
    // outcome then stays null and the last branch reports an invalid reply.
    const nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
    const auto *outcome =
        parsed.is_object() && parsed.contains("outcome") && parsed["outcome"].is_string()
            ? parsed["outcome"].get_ptr<const std::string *>()
            : nullptr;
    if (outcome && *outcome == "completed") {
        status.set(Status::installerCompleted(now()));
    } else if (outcome && *outcome == "cancelled") {
        status.set(Status::installerCancelled());
    } else if (outcome && (*outcome == "offline" || *outcome == "invalid")) {
        // These two outcomes are read by the same parser as the replies of the checker's own
        // checks.
        status.set(
            Status::finished(UpdateReply::parse(reply, handle_->host, *currentBuild_), now()));
    } else {
        status.set(Status::finished(UpdateResult::invalid("reply"), now()));
    }
}

void UpdateChecker::openDownload() {
    if (!handle_ || !knownUpdate_.value()) {
        return;
    }
    // The host is checked again here, ahead of both the installer and the browser, and a mismatch
    // ends the call without a message.
    const std::optional<Url> url =
        UpdateReply::pinnedURL(knownUpdate_.value()->download.absoluteString(), handle_->host);
    if (!url) {
        return;
    }
    if (handle_->install) {
        runInstaller();
        return;
    }
    if (!opener || !opener(*url)) {
        // Only informs the user; the dialog's answer is not used.
        if (present) {
            present(UpdateDialog::cannotOpen(*url));
        }
    }
}

// ---- Menu, switches, status ----

std::string UpdateChecker::menuTitle() const {
    // A plug-in that installs by itself keeps the plain title, even while an update is known.
    if (updatesWithInstaller || !knownUpdate_.value()) {
        return checkerText("Check for Updates…");
    }
    return fillUpdateText(checkerText("Download Version %@…"), {knownUpdate_.value()->version});
}

void UpdateChecker::menuAction() {
    if (!knownUpdate_.value()) {
        checkNow(true);
    } else {
        // Goes to the installer when one is bound, otherwise to the browser.
        openDownload();
    }
}

void UpdateChecker::setAutomaticChecks(bool value) {
    // An unchanged value stops here, so setting a switch to its present state neither restarts the
    // timer nor starts a check.
    if (awaitingOnboarding_ || !handle_ || value == automaticChecksEnabled.value()) {
        return;
    }
    if (!handle_->configureAutomatic) {
        automaticChecksEnabled.set(value);
        preferences->set(nlohmann::json(value), Key::automatic);
        cancelTimer();
        if (value) {
            // Turning the switch on checks at once without regard to minimumGap, then continues
            // daily.
            checkNow(false);
            arm(interval);
        }
        return;
    }
    if (!handle_->configureChecks) {
        return;
    }
    automaticChecksEnabled.set(value);
    preferences->set(nlohmann::json(value), Key::installerChecks);
    cancelTimer();
    // Together with the cancelled timer this ends the launch hold-off, so the choice reaches the
    // plug-in now and is not overwritten later.
    ++checkScheduleGeneration_;
    handle_->configureChecks(value);
}

void UpdateChecker::setAutomaticUpdates(bool value) {
    if (awaitingOnboarding_ || !handle_ || !handle_->configureAutomatic ||
        value == automaticUpdatesEnabled.value()) {
        return;
    }
    automaticUpdatesEnabled.set(value);
    // Stored as well as passed on, because start() reads it back at the next launch.
    preferences->set(nlohmann::json(value), Key::automaticInstall);
    handle_->configureAutomatic(value);
}

void UpdateChecker::confirmOnboarding(bool automaticUpdates) {
    if (!awaitingOnboarding_ || !handle_) {
        return;
    }
    preferences->set(nlohmann::json(automaticUpdates), Key::automaticInstall);
    // The one answer also decides automatic checks, stored under the key that start() reads for
    // this kind of plug-in.
    preferences->set(nlohmann::json(automaticUpdates),
                     handle_->configureAutomatic ? Key::installerChecks : Key::automatic);
    // Cleared before checkNow(false) below, which returns at once while the first-run questions
    // are open.
    awaitingOnboarding_ = false;
    automaticChecksEnabled.set(automaticUpdates);
    automaticUpdatesEnabled.set(automaticUpdates);
    if (handle_->configureAutomatic) {
        handle_->configureAutomatic(automaticUpdates);
        if (handle_->configureChecks) {
            handle_->configureChecks(automaticUpdates);
        }
        return;
    }
    if (automaticUpdates) {
        checkNow(false);
        arm(interval);
    }
}

std::string UpdateChecker::statusText(const std::function<std::string(double)> &time) const {
    const std::string hostText = handle_ ? handle_->host : std::string();
    const Status &current = status.value();
    switch (current.kind) {
    case Status::Kind::idle:
        // Covers an offer restored from the preferences before any check has run in this session.
        if (knownUpdate_.value()) {
            return fillUpdateText(checkerText("Version %@ is available."),
                                  {knownUpdate_.value()->version});
        }
        return checkerText("Not checked yet.");
    case Status::Kind::checking:
        return checkerText("Checking…");
    case Status::Kind::installerCompleted:
        // Just the formatted time, without a sentence around it.
        return time(current.time);
    case Status::Kind::installerCancelled:
        return checkerText("Check for Updates…");
    case Status::Kind::result:
        break;
    }
    // Filled whenever the kind is result, as Status::finished() sets both together.
    const UpdateResult &result = *current.result;
    switch (result.kind) {
    case UpdateResult::Kind::available:
        return fillUpdateText(checkerText("Version %@ is available."), {result.offer->version});
    case UpdateResult::Kind::unsupported:
        return fillUpdateText(
            checkerText("Version %1$@ is available but needs macOS %2$@ or later."),
            {result.offer->version, result.offer->minimumSystemVersion});
    case UpdateResult::Kind::offline:
        return fillUpdateText(checkerText("Last tried %1$@ – %2$@ could not be reached. Check your "
                                          "internet connection and try again later."),
                              {time(current.time), hostText});
    case UpdateResult::Kind::invalid:
        // An install refused by the system gets its own advice, since the general text would blame
        // the answer from the host.
        if (result.reason == "permission") {
            return fillUpdateText(
                checkerText(
                    "Last tried %@ – the update was not installed because macOS did not allow "
                    "replacing the app. Try again and enter the name and password of an "
                    "administrator when asked."),
                {time(current.time)});
        }
        return fillUpdateText(
            checkerText("Last tried %1$@ – the answer from %2$@ could not be verified "
                        "and was ignored. Try again later; if it stays like this, get "
                        "the new version from the website yourself."),
            {time(current.time), hostText});
    case UpdateResult::Kind::upToDate:
        return fillUpdateText(checkerText("Last checked %@ – you have the latest version."),
                              {time(current.time)});
    }
    return {};
}

} // namespace moorlane
