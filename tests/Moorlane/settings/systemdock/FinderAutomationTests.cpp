// The Finder automation check: the system's answers mapped (a refusal is declined, answers
// that tell nothing unknown), never prompting, unknown without per-machine state and without
// asking, the main-thread guard, and completions on the main loop in the order asked.
#include "Moorlane/systemdock/FinderAutomation.h"

#include "Moorlane/support/MachineState.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Status = FinderAutomation::Status;

// Turns per-machine state on for each test and off again afterwards, since the setting is static
// and would otherwise carry over into later tests. The application is a member, so it is built
// before the constructor's body runs and still exists when the destructor's body does.
struct FinderAutomationTest : ::testing::Test {
    FinderAutomationTest() { MachineState::setPersists(true); }
    ~FinderAutomationTest() override { MachineState::setPersists(false); }

    // Scripts an answer without naming a call number, so one entry serves repeated checks: the
    // test of the order gets three granted answers from a single call.
    void answer(const std::string &result) {
        app.desktop->script().add({.seam = "permissions", .name = "automation", .result = result});
    }
    // live() on a queue's thread, the virtual time running until it answered.
    Status liveOffMain() {
        std::optional<Status> status;
        // live() throws on the main thread, so it has to run on a queue of its own.
        app.time.queues().serial("test.finder")->async([&status] {
            status = FinderAutomation::live();
        });
        // Steps the virtual clock by 0.05 seconds until the answer is there, at most 100 times,
        // which makes 5 virtual seconds.
        for (int i = 0; i < 100 && !status; ++i) {
            app.time.advance(0.05);
        }
        return status.value_or(Status::granted);
    }

    SimulatedApplication app;
};

TEST_F(FinderAutomationTest, TheSystemsAnswersMapWithARefusalDeclined) {
    const struct {
        platform::AutomationStatus answer;
        Status status;
    } cases[] = {
        {platform::AutomationStatus::granted, Status::granted},
        {platform::AutomationStatus::denied, Status::declined},
        {platform::AutomationStatus::notDetermined, Status::notAsked},
        {platform::AutomationStatus::unknown, Status::unknown},
    };
    // The mapping alone, without a queue or the simulated system.
    for (const auto &c : cases) {
        EXPECT_EQ(FinderAutomation::status(c.answer), c.status);
    }
    // Scripted through the simulated system, one answer per check.
    const struct {
        const char *scripted;
        Status status;
    } live[] = {{"granted", Status::granted},
                {"denied", Status::declined},
                {"notDetermined", Status::notAsked},
                {"unknown", Status::unknown}};
    // Incremented before use, so the four answers are tied to calls 1 to 4. The fifth check
    // further down finds no scripted answer and gets what the simulated world says.
    int call = 0;
    for (const auto &c : live) {
        app.desktop->script().add({.seam = "permissions",
                                   .name = "automation",
                                   .nthCall = ++call,
                                   .result = std::string(c.scripted)});
    }
    for (const auto &c : live) {
        EXPECT_EQ(liveOffMain(), c.status) << c.scripted;
    }
    // Never a prompt: the check asks without letting the system ask the user.
    EXPECT_EQ(liveOffMain(), Status::declined) << "nothing granted in the world";
    // The log holds the checks made so far, the scripted four and the unscripted one, so none of
    // them may have prompted.
    for (const auto &call : app.desktop->log().calls("permissions")) {
        EXPECT_NE(call.name, "promptAutomation");
    }
}

TEST_F(FinderAutomationTest, OnTheMainThreadTheCheckRefuses) {
    // The test body itself runs on the main thread, so a direct call is enough to meet the guard.
    EXPECT_THROW(FinderAutomation::live(), std::logic_error);
}

TEST_F(FinderAutomationTest, ChecksAnswerOnTheMainLoopInTheOrderAsked) {
    const std::shared_ptr<FinderAutomation> automation = FinderAutomation::system();
    answer("granted");
    std::vector<std::pair<int, Status>> answers;
    bool onMain = true;
    // All three checks are asked before any time passes, so they are pending together and their
    // order can be observed.
    for (int asked = 0; asked < 3; ++asked) {
        // asked is captured by value, because the loop variable has moved on by the time the
        // answer arrives.
        automation->sync([&, asked](Status status) {
            // Once false it stays false, so a single completion off the main thread fails the
            // check at the end.
            onMain = onMain && app.time.mainLoop().isMainThread();
            answers.emplace_back(asked, status);
        });
    }
    EXPECT_TRUE(answers.empty()) << "sync returns at once";
    for (int i = 0; i < 100 && answers.size() < 3; ++i) {
        app.time.advance(0.05);
    }
    // Must stop the test on a wrong count, as the loop below indexes the answers.
    ASSERT_EQ(answers.size(), 3U);
    for (int asked = 0; asked < 3; ++asked) {
        EXPECT_EQ(answers[static_cast<std::size_t>(asked)], std::make_pair(asked, Status::granted));
    }
    EXPECT_TRUE(onMain);
}

TEST_F(FinderAutomationTest, WithoutPerMachineStateTheSystemIsNotAsked) {
    // Undoes what the fixture's constructor switched on; the destructor's later call then changes
    // nothing.
    MachineState::setPersists(false);
    answer("granted");
    std::optional<Status> status;
    FinderAutomation::system()->sync([&status](Status answered) { status = answered; });
    for (int i = 0; i < 100 && !status; ++i) {
        app.time.advance(0.05);
    }
    // An empty optional does not equal unknown, so a completion that never ran fails here too.
    EXPECT_EQ(status, Status::unknown) << "a granted answer would mean the system was asked";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
