// The update checker against a scripted plug-in handle, with its clock and one-shot timers on a
// virtual clock of the test's: both routes, the daily rhythm, notices, alerts, the remembered
// update, installer replies by generation, the switches and the first-run state.
#include "updates/UpdateChecker.h"

#include "tests/QuilletUI/KitFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr const char *host = "updates.moorlane.app";
constexpr double start = 1.7e9;

std::string available(int build, const std::string &version = "1.4") {
    return nlohmann::json{{"outcome", "available"},
                          {"version", version},
                          {"build", build},
                          {"minimumSystemVersion", "13.0"},
                          {"download", std::string("https://") + host + "/Moorlane.dmg"},
                          {"notes", ""}}
        .dump();
}
const std::string upToDate = R"({"outcome":"upToDate"})";
std::string offline(const std::string &reason) {
    return nlohmann::json{{"outcome", "offline"}, {"reason", reason}}.dump();
}

class UpdateCheckerTest : public KitFixture {
  protected:
    struct Armed {
        double due;
        double delay;
        std::function<void()> action;
        bool cancelled = false;
    };

    UpdateCheckerTest() {
        auto prefs = std::make_unique<MemoryUpdatePreferences>();
        memory = prefs.get();
        checker = std::make_unique<UpdateChecker>(
            std::move(prefs), [] { return texts(); },
            [this](std::string text) { notices.push_back(std::move(text)); });
        checker->now = [this] { return clock; };
        checker->opener = [this](const Url &url) {
            opened.push_back(url.absoluteString());
            return browserOpens;
        };
        checker->present = [this](const UpdateDialog &dialog) {
            alerts.push_back(dialog);
            return answerDownload;
        };
        checker->scheduleOnce = [this](double seconds, std::function<void()> action) {
            const std::size_t index = timers.size();
            timers.push_back({clock + seconds, seconds, std::move(action)});
            return UpdateChecker::Cancel([this, index] {
                if (index < timers.size()) {
                    timers[index].cancelled = true;
                }
            });
        };
        checker->language = [] { return std::string("de"); };
        checker->systemVersion = [] { return std::string("12.0"); };
    }

    static UpdateTexts texts() {
        return {.installsInApp = "in app",
                .dailyCheck = "daily from %@",
                .browserInstall = "browser",
                .cannotCheck = "cannot",
                .availableNotice = "Version %@ is out",
                .availableTitle = "Version %@ available",
                .keepsWorking = "keeps"};
    }

    // The own route: `check` only; replies wait until answered.
    UpdaterHandle ownHandle() {
        return {.host = host, .check = [this](std::string request, UpdateTextHandler done) {
                    requests.push_back(std::move(request));
                    pending.push_back(std::move(done));
                }};
    }
    // The installer route with the given optional operations.
    UpdaterHandle installerHandle(bool switchableChecks) {
        UpdaterHandle h = ownHandle();
        h.install = [this] { calls.push_back("install"); };
        h.configureAutomatic = [this](bool on) {
            calls.push_back(std::string("automatic ") + (on ? "on" : "off"));
        };
        if (switchableChecks) {
            h.configureChecks = [this](bool on) {
                calls.push_back(std::string("checks ") + (on ? "on" : "off"));
            };
        }
        h.installWithCompletion = [this](UpdateTextHandler done) {
            calls.push_back("installWithCompletion");
            installerPending.push_back(std::move(done));
        };
        h.observePending = [this](UpdateTextHandler handler) {
            pendingHandler = std::move(handler);
        };
        return h;
    }

    void startWith(UpdaterHandle handle, bool didOnboard = true, std::int64_t build = 412,
                   const std::string &version = "1.3") {
        checker->start(std::move(handle), version, build, didOnboard);
    }
    void answer(const std::string &reply) {
        ASSERT_FALSE(pending.empty());
        auto done = pending.front();
        pending.erase(pending.begin());
        done(reply);
    }
    // Runs the timers that fall due up to `seconds` from now, in order.
    void advance(double seconds) {
        const double until = clock + seconds;
        for (;;) {
            Armed *next = nullptr;
            for (Armed &t : timers) {
                if (!t.cancelled && t.action && t.due <= until && (!next || t.due < next->due)) {
                    next = &t;
                }
            }
            if (!next) {
                break;
            }
            clock = next->due;
            auto action = std::exchange(next->action, nullptr);
            action();
        }
        clock = until;
    }
    std::vector<double> armedDelays() const {
        std::vector<double> delays;
        for (const Armed &t : timers) {
            if (!t.cancelled && t.action) {
                delays.push_back(t.delay);
            }
        }
        return delays;
    }
    std::optional<nlohmann::json> stored(const char *key) const { return memory->value(key); }

    double clock = start;
    MemoryUpdatePreferences *memory = nullptr;
    std::vector<std::string> notices, opened, requests, calls;
    std::vector<UpdateTextHandler> pending, installerPending;
    UpdateTextHandler pendingHandler;
    std::vector<UpdateDialog> alerts;
    std::vector<Armed> timers;
    bool browserOpens = true;
    bool answerDownload = false;
    // Last: it goes first, while what its seams reach still lives.
    std::unique_ptr<UpdateChecker> checker;
};

TEST_F(UpdateCheckerTest, TheFirstAutomaticRunComesAMinuteAfterAStartAndThenDaily) {
    startWith(ownHandle());
    EXPECT_EQ(armedDelays(), std::vector<double>{60});
    advance(59);
    EXPECT_TRUE(requests.empty());
    advance(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(requests[0]),
              (nlohmann::json{{"currentBuild", 412}, {"language", "de"}}));
    EXPECT_TRUE(checker->isChecking());
    EXPECT_EQ(armedDelays(), std::vector<double>{86400});
    answer(upToDate);
    EXPECT_EQ(checker->status.value(),
              UpdateChecker::Status::finished(UpdateResult::upToDate(), start + 60));
    EXPECT_EQ(checker->lastCheck(), start + 60);
    EXPECT_TRUE(alerts.empty());
    advance(86400);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(checker->checkCount(), 2);
}

TEST_F(UpdateCheckerTest, AScheduledRunSkipsWithinTwentyHoursOfTheLastCheck) {
    const struct {
        const char *name;
        std::optional<nlohmann::json> last;
        bool checks;
    } cases[] = {
        {"never", std::nullopt, true},
        {"one second short", nlohmann::json(start + 60 - 71999.0), false},
        {"exactly the gap", nlohmann::json(start + 60 - 72000.0), true},
        {"an hour in the future", nlohmann::json(start + 60 + 3600.0), true},
        {"an integer is no time", nlohmann::json(static_cast<std::int64_t>(start)), true},
        {"a text is no time", nlohmann::json("yesterday"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        timers.clear();
        memory->values.clear();
        clock = start;
        memory->set(c.last, UpdateChecker::Key::lastCheck);
        startWith(ownHandle());
        advance(60);
        EXPECT_EQ(requests.size(), c.checks ? 1u : 0u);
        // The daily rhythm goes on either way.
        EXPECT_EQ(armedDelays(), std::vector<double>{86400});
        if (c.checks) {
            answer(upToDate);
        }
    }
}

TEST_F(UpdateCheckerTest, OfflineCountsAsACheckOnlyWhenItTimedOut) {
    startWith(ownHandle());
    checker->checkNow(false);
    answer(offline("dns"));
    EXPECT_FALSE(stored(UpdateChecker::Key::lastCheck));
    clock += 5;
    checker->checkNow(false);
    answer(offline("timeout"));
    EXPECT_EQ(stored(UpdateChecker::Key::lastCheck), nlohmann::json(start + 5));
    EXPECT_EQ(checker->status.value().result, UpdateResult::offline("timeout"));
}

TEST_F(UpdateCheckerTest, EachNewBuildIsAnnouncedOnceAndAUsersCheckAnswersInAnAlert) {
    startWith(ownHandle());
    checker->checkNow(false);
    answer(available(413));
    checker->checkNow(false);
    answer(available(413));
    EXPECT_EQ(notices, std::vector<std::string>{"Version 1.4 is out"});
    EXPECT_EQ(stored(UpdateChecker::Key::noticedBuild), nlohmann::json(413));
    checker->checkNow(false);
    answer(available(414, "1.5"));
    EXPECT_EQ(notices, (std::vector<std::string>{"Version 1.4 is out", "Version 1.5 is out"}));
    EXPECT_TRUE(alerts.empty());

    // A user's check never posts the notice; a second ask while it runs sends nothing more and
    // the one reply ends in one alert.
    checker->checkNow(true);
    checker->checkNow(true);
    EXPECT_EQ(requests.size(), 4u);
    answer(available(415, "1.6"));
    EXPECT_EQ(notices.size(), 2u);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, UpdateDialog::Kind::available);
    EXPECT_EQ(alerts[0].offer->build, 415);
    EXPECT_TRUE(opened.empty()); // "Later"
}

TEST_F(UpdateCheckerTest, AnAutomaticCheckBecomesAUsersWhenTheUserAsksMeanwhile) {
    startWith(ownHandle());
    checker->checkNow(false);
    checker->checkNow(true);
    EXPECT_EQ(requests.size(), 1u);
    answerDownload = true;
    answer(available(413));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(opened, std::vector<std::string>{std::string("https://") + host + "/Moorlane.dmg"});
    EXPECT_TRUE(notices.empty());
}

TEST_F(UpdateCheckerTest, TheAlertForEachResultOfAUsersCheck) {
    const std::string unsupported = nlohmann::json{
        {"outcome", "unsupported"},
        {"version", "2.0"},
        {"build", 500},
        {"minimumSystemVersion", "15.0"},
        {"download", std::string("https://") + host + "/M.dmg"},
        {"notes", ""}}.dump();
    startWith(ownHandle());
    for (const std::string &reply :
         {upToDate, offline("dns"), std::string("not json"), unsupported}) {
        checker->checkNow(true);
        answer(reply);
    }
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_EQ(alerts[0], UpdateDialog::upToDate("1.3"));
    EXPECT_EQ(alerts[1], UpdateDialog::offline(host));
    EXPECT_EQ(alerts[2], UpdateDialog::invalid(host));
    EXPECT_EQ(alerts[3].kind, UpdateDialog::Kind::unsupported);
    EXPECT_EQ(alerts[3].systemVersion, "12.0");
    EXPECT_EQ(alerts[3].currentVersion, "1.3");
}

TEST_F(UpdateCheckerTest, TheKnownUpdateIsRememberedRestoredAndForgotten) {
    startWith(ownHandle(), true, 412, "1.4");
    checker->checkNow(false);
    answer(available(413));
    // A new build of the running version shows its build.
    EXPECT_EQ(checker->pendingVersion.value(), "1.4 (413)");
    EXPECT_EQ(stored(UpdateChecker::Key::knownVersion), nlohmann::json("1.4"));
    EXPECT_EQ(stored(UpdateChecker::Key::knownBuild), nlohmann::json(413));

    const auto restartAt = [this](std::int64_t build, const std::string &version) {
        checker = std::make_unique<UpdateChecker>(
            std::make_unique<MemoryUpdatePreferences>(*memory), [] { return texts(); }, nullptr);
        checker->scheduleOnce = [](double, std::function<void()>) {
            return UpdateChecker::Cancel([] {});
        };
        memory = static_cast<MemoryUpdatePreferences *>(checker->preferences.get());
        checker->start(ownHandle(), version, build, true);
    };
    restartAt(412, "1.3");
    ASSERT_TRUE(checker->knownUpdate().value());
    EXPECT_EQ(checker->knownUpdate().value()->build, 413);
    EXPECT_EQ(checker->pendingVersion.value(), "1.4");
    EXPECT_EQ(checker->statusText([](double) { return "t"; }), "Version 1.4 is available.");
    EXPECT_EQ(checker->menuTitle(), "Download Version 1.4…");

    // Build 413 installed meanwhile: the memory goes.
    restartAt(413, "1.4");
    EXPECT_FALSE(checker->knownUpdate().value());
    EXPECT_FALSE(checker->pendingVersion.value());
    EXPECT_FALSE(stored(UpdateChecker::Key::knownVersion));
    EXPECT_FALSE(stored(UpdateChecker::Key::knownDownload));
    EXPECT_EQ(checker->menuTitle(), "Check for Updates…");
}

TEST_F(UpdateCheckerTest, AnUpToDateAnswerForgetsTheKnownUpdateAndOpeningNeedsThePinnedHost) {
    startWith(ownHandle());
    checker->checkNow(false);
    answer(available(413));
    browserOpens = false;
    checker->openDownload();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, UpdateDialog::Kind::cannotOpen);
    checker->checkNow(false);
    answer(upToDate);
    EXPECT_FALSE(checker->knownUpdate().value());
    checker->openDownload();
    EXPECT_EQ(opened.size(), 1u);

    // A remembered address on another host is refused at the start.
    memory->set(nlohmann::json("1.4"), UpdateChecker::Key::knownVersion);
    memory->set(nlohmann::json(413), UpdateChecker::Key::knownBuild);
    memory->set(nlohmann::json("https://elsewhere.example/M.dmg"),
                UpdateChecker::Key::knownDownload);
    startWith(ownHandle());
    EXPECT_FALSE(checker->knownUpdate().value());
    EXPECT_FALSE(stored(UpdateChecker::Key::knownBuild));
}

TEST_F(UpdateCheckerTest, WithoutAPlainBuildNoCheckIsSent) {
    checker->start(ownHandle(), "1.3", std::nullopt, true);
    checker->checkNow(true);
    EXPECT_TRUE(requests.empty());
    const struct {
        std::optional<std::string> text;
        std::optional<std::int64_t> build;
    } cases[] = {{"0042", 42},          {"123456789", 123456789},    {"1234567890", std::nullopt},
                 {"1.2", std::nullopt}, {"12a", std::nullopt},       {"+5", std::nullopt},
                 {"", std::nullopt},    {std::nullopt, std::nullopt}};
    for (const auto &c : cases) {
        EXPECT_EQ(UpdateChecker::plainBuild(c.text), c.build) << c.text.value_or("(none)");
    }
}

TEST_F(UpdateCheckerTest, AFailedLoadSaysSoForMismatchAndRefusalOnly) {
    const struct {
        UpdaterUnavailability reason;
        std::vector<std::string> notices;
    } cases[] = {
        {UpdaterUnavailability::mismatch,
         {"The update checker of this copy does not belong to this version."}},
        {UpdaterUnavailability::refused, {"The update checker of this copy could not be loaded."}},
        {UpdaterUnavailability::sandbox, {}},
        {UpdaterUnavailability::missing, {}},
    };
    for (const auto &c : cases) {
        notices.clear();
        checker->start(c.reason, "1.3", 412, true);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(checker->availability.value(),
                  UpdateChecker::Availability::unavailable(c.reason));
        EXPECT_FALSE(checker->isAvailableInThisCopy());
        checker->checkNow(true);
        checker->setAutomaticChecks(false);
        EXPECT_TRUE(requests.empty());
        EXPECT_TRUE(armedDelays().empty());
    }
}

TEST_F(UpdateCheckerTest, SwitchingAutomaticChecksCancelsOrChecksAtOnce) {
    memory->set(nlohmann::json("yes"), UpdateChecker::Key::automatic); // another type: on
    startWith(ownHandle());
    EXPECT_TRUE(checker->automaticChecksEnabled.value());
    checker->setAutomaticChecks(false);
    EXPECT_TRUE(armedDelays().empty());
    EXPECT_EQ(stored(UpdateChecker::Key::automatic), nlohmann::json(false));
    advance(100000);
    EXPECT_TRUE(requests.empty());
    checker->setAutomaticChecks(true);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(armedDelays(), std::vector<double>{86400});
}

TEST_F(UpdateCheckerTest, TheFirstRunStateRefusesSwitchesAndAutomaticRunsButNotAUsersCheck) {
    startWith(ownHandle(), /*didOnboard=*/false);
    EXPECT_TRUE(checker->awaitingOnboarding());
    EXPECT_FALSE(checker->automaticChecksEnabled.value());
    EXPECT_TRUE(armedDelays().empty());
    checker->setAutomaticChecks(true);
    checker->checkNow(false);
    EXPECT_FALSE(checker->automaticChecksEnabled.value());
    EXPECT_TRUE(requests.empty());
    checker->checkNow(true);
    EXPECT_EQ(requests.size(), 1u);
    answer(upToDate);

    checker->confirmOnboarding(true);
    EXPECT_FALSE(checker->awaitingOnboarding());
    EXPECT_TRUE(checker->automaticChecksEnabled.value());
    EXPECT_EQ(stored(UpdateChecker::Key::automatic), nlohmann::json(true));
    EXPECT_EQ(stored(UpdateChecker::Key::automaticInstall), nlohmann::json(true));
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(armedDelays(), std::vector<double>{86400});
    checker->confirmOnboarding(false); // once only
    EXPECT_TRUE(checker->automaticChecksEnabled.value());
}

TEST_F(UpdateCheckerTest, TheInstallerRouteHandsChecksToTheInstallerAndHoldsOffItsScheduleAMinute) {
    memory->set(nlohmann::json(false), UpdateChecker::Key::automaticInstall);
    startWith(installerHandle(true));
    EXPECT_TRUE(checker->updatesWithInstaller);
    EXPECT_TRUE(checker->installerChecksSwitchable);
    EXPECT_EQ(calls, (std::vector<std::string>{"checks off", "automatic off"}));
    EXPECT_EQ(armedDelays(), std::vector<double>{60});
    advance(60);
    EXPECT_EQ(calls.back(), "checks on");
    EXPECT_TRUE(armedDelays().empty());

    // Switching automatic checks off within the minute drops the hold-off.
    calls.clear();
    startWith(installerHandle(true));
    checker->setAutomaticChecks(false);
    advance(60);
    EXPECT_EQ(calls, (std::vector<std::string>{"checks off", "automatic off", "checks off"}));

    checker->checkNow(false);
    EXPECT_TRUE(installerPending.empty());
    checker->checkNow(true);
    EXPECT_TRUE(requests.empty());
    ASSERT_EQ(installerPending.size(), 1u);
    EXPECT_TRUE(checker->isChecking());
    EXPECT_EQ(checker->menuTitle(), "Check for Updates…");
}

TEST_F(UpdateCheckerTest, InstallerRepliesByOutcomeAndGeneration) {
    const struct {
        const char *reply;
        UpdateChecker::Status status;
    } cases[] = {
        {R"({"outcome":"completed","reason":"noUpdate"})",
         UpdateChecker::Status::installerCompleted(start)},
        {R"({"outcome":"cancelled"})", UpdateChecker::Status::installerCancelled()},
        {R"({"outcome":"offline","reason":"dns"})",
         UpdateChecker::Status::finished(UpdateResult::offline("dns"), start)},
        {R"({"outcome":"installed"})",
         UpdateChecker::Status::finished(UpdateResult::invalid("reply"), start)},
        {R"({"outcome":7})",
         UpdateChecker::Status::finished(UpdateResult::invalid("reply"), start)},
        {"not json", UpdateChecker::Status::finished(UpdateResult::invalid("reply"), start)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        installerPending.clear();
        startWith(installerHandle(false));
        checker->checkNow(true);
        ASSERT_EQ(installerPending.size(), 1u);
        installerPending[0](c.reply);
        EXPECT_EQ(checker->status.value(), c.status);
    }
    EXPECT_FALSE(stored(UpdateChecker::Key::lastCheck));

    // A reply of an earlier run, after a new start, changes nothing.
    installerPending.clear();
    checker->checkNow(true);
    startWith(installerHandle(false));
    checker->checkNow(true);
    ASSERT_EQ(installerPending.size(), 2u);
    installerPending[0](R"({"outcome":"cancelled"})");
    EXPECT_TRUE(checker->isChecking());
    installerPending[1](R"({"outcome":"cancelled"})");
    EXPECT_EQ(checker->status.value(), UpdateChecker::Status::installerCancelled());
}

TEST_F(UpdateCheckerTest, PendingTextsFromTheInstallerSetOrClearThePendingVersion) {
    startWith(installerHandle(true), true, 412, "1.3");
    ASSERT_TRUE(pendingHandler);
    pendingHandler(R"({"version":"1.3","build":"413"})");
    EXPECT_EQ(checker->pendingVersion.value(), "1.3 (413)");
    for (const char *broken :
         {"{}", R"({"version":"1.4","build":"412"})", R"({"version":"x","build":"500"})", "["}) {
        pendingHandler(R"({"version":"1.4","build":"500"})");
        EXPECT_EQ(checker->pendingVersion.value(), "1.4");
        pendingHandler(broken);
        EXPECT_FALSE(checker->pendingVersion.value()) << broken;
    }
}

TEST_F(UpdateCheckerTest, TheInstallerConfigurationSwitches) {
    startWith(installerHandle(false));
    EXPECT_FALSE(checker->installerChecksSwitchable);
    EXPECT_TRUE(checker->automaticChecksEnabled.value()); // fixed on without configureChecks
    calls.clear();
    checker->setAutomaticChecks(false);
    EXPECT_TRUE(checker->automaticChecksEnabled.value());
    checker->setAutomaticUpdates(false);
    EXPECT_FALSE(checker->automaticUpdatesEnabled.value());
    EXPECT_EQ(stored(UpdateChecker::Key::automaticInstall), nlohmann::json(false));
    EXPECT_EQ(calls, std::vector<std::string>{"automatic off"});
}

TEST_F(UpdateCheckerTest, TheStatusLineForEachStatus) {
    startWith(ownHandle());
    const auto line = [this] {
        return checker->statusText(
            [](double t) { return "T" + std::to_string(static_cast<long long>(t - start)); });
    };
    EXPECT_EQ(line(), "Not checked yet.");
    const std::string unsupported = nlohmann::json{
        {"outcome", "unsupported"},
        {"version", "2.0"},
        {"build", 500},
        {"minimumSystemVersion", "15.0"},
        {"download", std::string("https://") + host + "/M.dmg"},
        {"notes", ""}}.dump();
    const struct {
        std::string reply;
        std::string text;
    } cases[] = {
        {available(413), "Version 1.4 is available."},
        {unsupported, "Version 2.0 is available but needs macOS 15.0 or later."},
        {offline("dns"),
         std::string("Last tried T1 – ") + host +
             " could not be reached. Check your internet connection and try again later."},
        {R"({"outcome":"invalid","reason":"permission"})",
         "Last tried T1 – the update was not installed because macOS did not allow replacing the "
         "app. Try again and enter the name and password of an administrator when asked."},
        {R"({"outcome":"invalid","reason":"signature"})",
         std::string("Last tried T1 – the answer from ") + host +
             " could not be verified and was ignored. Try again later; if it stays like this, get "
             "the new version from the website yourself."},
        {upToDate, "Last checked T1 – you have the latest version."},
    };
    clock = start + 1;
    for (const auto &c : cases) {
        checker->checkNow(false);
        EXPECT_EQ(line(), "Checking…");
        answer(c.reply);
        EXPECT_EQ(line(), c.text);
    }
    startWith(installerHandle(true));
    checker->checkNow(true);
    installerPending.back()(R"({"outcome":"completed"})");
    EXPECT_EQ(line(), "T1");
    checker->checkNow(true);
    installerPending.back()(R"({"outcome":"cancelled"})");
    EXPECT_EQ(line(), "Check for Updates…");
}

TEST_F(UpdateCheckerTest, NothingArrivesOnceTheCheckerIsGone) {
    startWith(installerHandle(true));
    checker->checkNow(true);
    auto installerDone = installerPending.back();
    auto handler = pendingHandler;
    checker->start(ownHandle(), "1.3", 412, true);
    checker->checkNow(false);
    auto checkDone = pending.back();
    checker.reset();
    checkDone(available(413));
    installerDone(R"({"outcome":"completed"})");
    handler(R"({"version":"1.4","build":"500"})");
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(std::all_of(timers.begin(), timers.end(),
                            [](const Armed &t) { return t.cancelled || !t.action; }));
}

TEST_F(UpdateCheckerTest, TheDefaultTimerFiresOnceOnTheMainLoopUnlessCancelled) {
    int fired = 0;
    const UpdateChecker::Cancel kept = UpdateChecker::timer(60, [&fired] { ++fired; });
    const UpdateChecker::Cancel dropped = UpdateChecker::timer(60, [&fired] { fired += 10; });
    dropped();
    time.advance(59.5);
    EXPECT_EQ(fired, 0);
    time.advance(1);
    EXPECT_EQ(fired, 1);
    time.advance(86400);
    EXPECT_EQ(fired, 1);
    kept(); // after firing: nothing
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
