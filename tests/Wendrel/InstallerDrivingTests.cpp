// The installer over a simulated update framework: the controller made once with its settings,
// the two switches, the delegate's answers, the texts at the end of a cycle, pending updates and
// the check-now notification.
#include "Wendrel/InstallerDriving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::wendrel {
namespace {
namespace MOORLANE_UNITY_ID {

// The framework's updater and controller, recording what the plug-in asks of them.
struct SimulatedUpdater final : Updater {
    bool canCheck = true;
    // This flag and the two below start at the opposite of what the installer must set when it
    // makes the controller, so a false seen later proves that it was written.
    bool automaticChecks = true;
    bool automaticDownloads = true;
    bool systemProfile = true;
    double interval = 0;
    std::string userAgent;
    int cycleResets = 0;
    int backgroundChecks = 0;
    std::vector<std::string> *events = nullptr;

    bool canCheckForUpdates() const override { return canCheck; }
    void setAutomaticallyChecksForUpdates(bool on) override { automaticChecks = on; }
    void setAutomaticallyDownloadsUpdates(bool on) override { automaticDownloads = on; }
    void setSendsSystemProfile(bool on) override { systemProfile = on; }
    void setUpdateCheckInterval(double seconds) override { interval = seconds; }
    void setUserAgent(const std::string &agent) override {
        userAgent = agent;
        // The other setters leave no mark in the list; this one is enough to place the settings
        // before the start.
        events->push_back("userAgent");
    }
    void resetUpdateCycle() override { ++cycleResets; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
};

struct SimulatedController final : UpdaterController {
    // Borrowed: the installer owns this controller, but the updater belongs to the fixture, so
    // tests can change it before a controller exists.
    SimulatedUpdater *simulated = nullptr;
    std::vector<std::string> *events = nullptr;
    void startUpdater() override { events->push_back("start"); }
    void checkForUpdates() override { events->push_back("userCheck"); }
    Updater &updater() override { return *simulated; }
};

struct Observed {
    std::string name;
    // The argument is true when the note comes from the same user.
    std::function<void(bool)> handler;
};

class InstallerDrivingTest : public ::testing::Test {
  protected:
    InstallerDrivingTest() { updater.events = &events; }

    // Puts in the simulated controller factory whatever the caller passed, but keeps an observer
    // the caller supplied. The lambdas hold the fixture's this, so an installer must not outlive
    // its test.
    std::shared_ptr<Installer> make(InstallerEnvironment environment = {}) {
        environment.makeController = [this](Installer &) {
            ++controllersMade;
            auto controller = std::make_unique<SimulatedController>();
            controller->simulated = &updater;
            controller->events = &events;
            return controller;
        };
        if (!environment.observeNote) {
            environment.observeNote = [this](const std::string &name,
                                             std::function<void(bool)> handler) {
                observed.push_back({name, std::move(handler)});
                // The token is a dummy: dropping it does not take the handler out of the list,
                // which lets a test call a handler after its installer is gone.
                return std::make_shared<int>(0);
            };
        }
        return std::make_shared<Installer>(std::move(environment));
    }

    // Meets the other conditions for observing the check-now note, so the feed alone decides; a
    // test can then take one of them away.
    static InstallerEnvironment developmentFeed(const char *feed) {
        InstallerEnvironment environment;
        environment.feedEntry = feed;
        environment.bundleIdentifier = "com.halvardsen.Moorlane";
        environment.developmentFeeds = true;
        return environment;
    }

    SimulatedUpdater updater;
    std::vector<std::string> events;
    int controllersMade = 0;
    std::vector<Observed> observed;
    std::vector<std::string> texts;
    InstallerText record = [this](std::string text) { texts.push_back(std::move(text)); };
};

TEST_F(InstallerDrivingTest, TheControllerIsMadeOnceWithItsSettingsBeforeItStarts) {
    const auto installer = make();
    // Building the installer makes no controller; the first request does, and the second reuses
    // it. The list below therefore has one userAgent and one start, in that order, followed by two
    // user checks.
    EXPECT_FALSE(installer->hasController());
    installer->installUpdates();
    installer->installUpdates();
    EXPECT_EQ(controllersMade, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"userAgent", "start", "userCheck", "userCheck"}));
    EXPECT_FALSE(updater.automaticChecks);
    EXPECT_FALSE(updater.automaticDownloads);
    EXPECT_FALSE(updater.systemProfile);
    EXPECT_EQ(updater.userAgent, "Moorlane-UpdateCheck/1");
    EXPECT_EQ(texts, std::vector<std::string>{});
}

TEST_F(InstallerDrivingTest, TheTwoSwitchesDecideChecksDownloadsAndInstallingAtQuit) {
    struct Case {
        bool checks, installs;
    };
    for (const Case c :
         {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.checks) + std::to_string(c.installs));
        // Puts the flags back to their starting values for each row. The assignment also clears
        // the events pointer, which has to be restored before the installer sets the user agent
        // through it.
        updater = SimulatedUpdater{};
        updater.events = &events;
        const auto installer = make();
        // The framework's own check kinds: 0 is the user's, others its background checks.
        // Both switches start off: the framework's own checks are refused.
        EXPECT_TRUE(installer->mayPerformUpdateCheck(1).has_value()) << "before any switch";
        installer->configureAutomaticChecks(c.checks);
        installer->configureAutomaticUpdates(c.installs);
        EXPECT_EQ(updater.automaticChecks, c.checks);
        // Downloading needs both switches; installs without checks leaves it off.
        EXPECT_EQ(updater.automaticDownloads, c.checks && c.installs);
        EXPECT_FALSE(updater.systemProfile);
        EXPECT_EQ(updater.interval, 86400);
        // Two switches were set but the cycle was reset once, in all four rows.
        EXPECT_EQ(updater.cycleResets, 1);
        // An empty optional means go ahead. The user's own check passes even with both switches
        // off.
        EXPECT_FALSE(installer->mayPerformUpdateCheck(0).has_value());
        EXPECT_FALSE(installer->mayProceedWithUpdate(0).has_value());
        for (const int kind : {1, 2}) {
            const std::optional<InstallerError> check = installer->mayPerformUpdateCheck(kind);
            const std::optional<InstallerError> proceed = installer->mayProceedWithUpdate(kind);
            EXPECT_EQ(check.has_value(), !c.checks);
            EXPECT_EQ(proceed.has_value(), !c.checks);
            if (check) {
                EXPECT_EQ(check->domain, "NSCocoaErrorDomain");
                EXPECT_EQ(check->code, 3072);
            }
        }
        bool installedNow = false;
        // With both switches on, the handler runs inside the call and the answer is true;
        // otherwise the answer is false and the handler is left alone.
        EXPECT_EQ(installer->willInstallOnQuit([&] { installedNow = true; }),
                  c.checks && c.installs);
        EXPECT_EQ(installedNow, c.checks && c.installs);
    }
}

TEST_F(InstallerDrivingTest, OneCompletionWaitsForTheEndOfACycleAndOthersAreBusy) {
    const std::string busy = R"({"outcome":"invalid","reason":"busy"})";
    auto installer = make();
    updater.canCheck = false;
    // The controller is still made and started, but no user check follows and the busy answer
    // comes at once. The refused completion does not take the waiting place, or the next one would
    // be busy too.
    installer->installUpdatesWithCompletion(record);
    EXPECT_EQ(texts, std::vector<std::string>{busy});
    EXPECT_EQ(events, (std::vector<std::string>{"userAgent", "start"}));

    updater.canCheck = true;
    std::vector<std::string> first;
    installer->installUpdatesWithCompletion([&](std::string text) { first.push_back(text); });
    // Busy this time because another completion waits, although the updater could check. The
    // waiting one is untouched and no second user check is sent.
    installer->installUpdatesWithCompletion(record);
    EXPECT_EQ(texts, (std::vector<std::string>{busy, busy}));
    EXPECT_EQ(events.back(), "userCheck");
    EXPECT_EQ(std::count(events.begin(), events.end(), "userCheck"), 1);

    installer->didFinishUpdateCycle(nullptr);
    EXPECT_EQ(first, std::vector<std::string>{R"({"outcome":"completed"})"});
    // Answered once: a later cycle's end reaches no one, and the next run may wait again.
    installer->didFinishUpdateCycle(nullptr);
    EXPECT_EQ(first.size(), 1u);
    installer->installUpdatesWithCompletion(record);
    installer->didFinishUpdateCycle(nullptr);
    EXPECT_EQ(texts.back(), R"({"outcome":"completed"})");
}

// Builds depth errors in all: the given one innermost, wrapped in depth - 1 framework errors with
// code 2001. Depth 3 with a timeout is 2001 around 2001 around the timeout, and depth 1 is the
// given error alone.
std::shared_ptr<const InstallerError> chain(int depth, const char *lastDomain, long lastCode) {
    auto last =
        std::make_shared<InstallerError>(InstallerError{lastDomain, lastCode, nullptr, true});
    std::shared_ptr<const InstallerError> error = last;
    for (int i = 1; i < depth; ++i) {
        error = std::make_shared<InstallerError>(
            InstallerError{InstallerError::frameworkDomain, 2001, error, true});
    }
    return error;
}

TEST(InstallerReplies, EveryCycleEndsInOneFixedText) {
    const char *framework = InstallerError::frameworkDomain;
    const char *url = InstallerError::urlDomain;
    struct Case {
        std::shared_ptr<const InstallerError> error;
        const char *text;
    };
    // The last field being false marks something that is not an error. A timeout lies beneath it,
    // yet the expected reason is installer, so the search must stop here and not go on to the
    // timeout.
    auto notAnError =
        std::make_shared<InstallerError>(InstallerError{framework, 2001, nullptr, false});
    notAnError->underlying = chain(1, url, -1001);
    // A framework 2001 does not settle the text while another error lies beneath it, so the search
    // goes inwards. It reaches eight errors deep: a timeout in eighth place is found, one in ninth
    // place ends as installer. Among the URL codes, -1200 has no reason of its own and gives
    // unreachable.
    const std::vector<Case> cases = {
        {nullptr, R"({"outcome":"completed"})"},
        {chain(1, framework, 1001), R"({"outcome":"completed","reason":"noUpdate"})"},
        {chain(1, framework, 4007), R"({"outcome":"cancelled"})"},
        {chain(1, framework, 4001), R"({"outcome":"invalid","reason":"permission"})"},
        {chain(1, framework, 4008), R"({"outcome":"invalid","reason":"permission"})"},
        {chain(1, framework, 4012), R"({"outcome":"invalid","reason":"permission"})"},
        {chain(1, framework, 2001), R"({"outcome":"invalid","reason":"installer"})"},
        {chain(1, url, -1003), R"({"outcome":"offline","reason":"dns"})"},
        {chain(1, url, -1006), R"({"outcome":"offline","reason":"dns"})"},
        {chain(1, url, -1001), R"({"outcome":"offline","reason":"timeout"})"},
        {chain(1, url, -999), R"({"outcome":"cancelled"})"},
        {chain(1, url, -1200), R"({"outcome":"offline","reason":"unreachable"})"},
        {chain(3, url, -1001), R"({"outcome":"offline","reason":"timeout"})"},
        {chain(8, url, -1001), R"({"outcome":"offline","reason":"timeout"})"},
        {chain(9, url, -1001), R"({"outcome":"invalid","reason":"installer"})"},
        {chain(1, "NSCocoaErrorDomain", 3072), R"({"outcome":"invalid","reason":"installer"})"},
        {notAnError, R"({"outcome":"invalid","reason":"installer"})"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(InstallerReplies::reply(cases[i].error.get()), cases[i].text) << i;
    }
}

TEST_F(InstallerDrivingTest, PendingUpdatesReachTheLatestHandler) {
    const auto installer = make();
    // No one observes yet, and this find is not kept for later: the texts expected at the end
    // start with the second find.
    installer->didFindValidUpdate("1.3", "413");
    EXPECT_TRUE(texts.empty());
    std::vector<std::string> earlier;
    installer->observePendingUpdate([&](std::string text) { earlier.push_back(text); });
    // Replaces the first handler rather than joining it, hence the empty earlier list.
    installer->observePendingUpdate(record);
    installer->didFindValidUpdate("1.3", "413");
    // Three calls follow the find but two empty objects are expected, so one of the three sends
    // nothing.
    installer->userMadeChoice(1);
    installer->userMadeChoice(0);
    installer->didNotFindUpdate();
    EXPECT_TRUE(earlier.empty());
    EXPECT_EQ(texts, (std::vector<std::string>{R"({"build":"413","version":"1.3"})", "{}", "{}"}));
}

TEST_F(InstallerDrivingTest, CheckNowIsObservedOnlyForTheLoopbackDevelopmentFeed) {
    struct Case {
        const char *name;
        InstallerEnvironment environment;
        bool observes;
    };
    // Both variants have the loopback feed and lack one other condition: the development build
    // here, the identifier below.
    InstallerEnvironment release = developmentFeed("http://127.0.0.1:8080/appcast.xml");
    release.developmentFeeds = false;
    InstallerEnvironment anonymous = developmentFeed("http://127.0.0.1:8080/appcast.xml");
    anonymous.bundleIdentifier.reset();
    std::vector<Case> cases;
    cases.push_back({"loopback", developmentFeed("http://127.0.0.1:8080/appcast.xml"), true});
    cases.push_back({"https", developmentFeed("https://updates.example.org/appcast.xml"), false});
    cases.push_back({"no feed", developmentFeed(""), false});
    cases.push_back({"release build", release, false});
    cases.push_back({"no identifier", anonymous, false});
    for (Case &c : cases) {
        // The helper sets an entry on every call, so the empty text is turned into a missing one
        // here; that row is about having no entry at all.
        if (c.environment.feedEntry && c.environment.feedEntry->empty()) {
            c.environment.feedEntry.reset();
        }
        observed.clear();
        const auto installer = make(c.environment);
        // Switching on and off again must leave one observer: the second call neither registers
        // another nor removes the first.
        installer->configureAutomaticUpdates(true);
        installer->configureAutomaticUpdates(false);
        EXPECT_EQ(observed.size(), c.observes ? 1u : 0u) << c.name;
        EXPECT_EQ(installer->observesCheckNow(), c.observes) << c.name;
    }
}

TEST_F(InstallerDrivingTest, CheckNowStartsABackgroundCheckOnlyForTheSameUserWithChecksOn) {
    auto installer = make(developmentFeed("http://127.0.0.1:8080/appcast.xml"));
    // Setting this switch is enough to register the observer, though automatic checks are still
    // off; that is weighed when a note arrives.
    installer->configureAutomaticUpdates(true);
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0].name, "com.halvardsen.Moorlane.checkForUpdatesNow");
    observed[0].handler(true);
    EXPECT_EQ(updater.backgroundChecks, 0) << "automatic checks are off";
    installer->configureAutomaticChecks(true);
    observed[0].handler(false);
    EXPECT_EQ(updater.backgroundChecks, 0) << "another user's note";
    observed[0].handler(true);
    EXPECT_EQ(updater.backgroundChecks, 1);
    // Drops the last owner while the handler stays in the list. Had the handler kept a shared
    // owner, the installer would live on and the count would reach 2; a plain pointer would
    // dangle. The handler has to find out that the installer is gone.
    installer.reset();
    observed[0].handler(true);
    EXPECT_EQ(updater.backgroundChecks, 1) << "the plug-in is gone";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::wendrel
