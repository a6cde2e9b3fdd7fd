// Rating requests kept in the per-machine state: the launch's day of use, the count read back
// from its text, the moment to ask in the sandboxed build only and once per version.
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/ReviewRequests.h"

#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Key = MachineState::Key;

constexpr double day = 86400;
// 2024-01-01T12:00:00Z
constexpr double firstDay = 1704110400;

struct ReviewRequestsTest : ::testing::Test {
    ReviewRequestsTest() {
        MachineState::forgetMemory();
        MachineState::setPersists(true);
        ReviewRequests::localOffset() = [](double) { return std::int64_t{0}; };
        bundle().setInfo("CFBundleShortVersionString", "1.0");
    }
    ~ReviewRequestsTest() override {
        MachineState::setPersists(false);
        MachineState::forgetMemory();
        ReviewRequests::localOffset() = original;
    }
    platform::sim::SimulatedAppBundle &bundle() {
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }
    void launchOn(double unixSeconds) {
        app.time.setWall(unixSeconds);
        ReviewRequests::recordUse();
    }

    SimulatedApplication app;
    std::function<std::int64_t(double)> original = ReviewRequests::localOffset();
};

TEST_F(ReviewRequestsTest, LaunchesWriteTheFourKeys) {
    launchOn(firstDay);
    launchOn(firstDay + 3600); // the same day
    EXPECT_EQ(MachineState::string(Key::reviewFirstUseDay), "2024-01-01");
    EXPECT_EQ(MachineState::string(Key::reviewLastActiveDay), "2024-01-01");
    EXPECT_EQ(MachineState::string(Key::reviewActiveDays), "1");
    EXPECT_EQ(MachineState::string(Key::reviewAskedVersion), std::nullopt);

    // Days are those of the user's time zone: 23:30 UTC is the next day in Berlin.
    ReviewRequests::localOffset() = [](double) { return std::int64_t{3600}; };
    launchOn(firstDay + 11.5 * 3600);
    EXPECT_EQ(MachineState::string(Key::reviewLastActiveDay), "2024-01-02");
    EXPECT_EQ(MachineState::string(Key::reviewActiveDays), "2");
}

TEST_F(ReviewRequestsTest, StoredCountsThatAreNoIntegerReadAsZero) {
    const struct {
        const char *stored;
        std::int64_t count;
    } cases[] = {{"abc", 0}, {"", 0},    {"12", 12},
                 {"+7", 7},  {"-3", -3}, {"4x", 0},
                 {"+-4", 0}, {" 4", 0},  {"99999999999999999999", 0}};
    for (const auto &row : cases) {
        MachineState::set(row.stored, Key::reviewActiveDays);
        EXPECT_EQ(ReviewRequests::load().activeDays, row.count) << row.stored;
    }
    // The next launch on a new day counts from there.
    MachineState::set("abc", Key::reviewActiveDays);
    MachineState::set("2023-12-01", Key::reviewLastActiveDay);
    launchOn(firstDay);
    EXPECT_EQ(MachineState::string(Key::reviewActiveDays), "1");
}

TEST_F(ReviewRequestsTest, AsksOncePerVersionInTheSandboxedBuildOnly) {
    launchOn(firstDay);
    launchOn(firstDay + 2 * day);
    launchOn(firstDay + 6 * day);
    // Three days of use, but only six days since the first.
    EXPECT_FALSE(ReviewRequests::takeMoment(true));
    app.time.setWall(firstDay + 7 * day);
    // Never without the sandbox, nor while the state does not persist.
    EXPECT_FALSE(ReviewRequests::takeMoment(false));
    MachineState::setPersists(false);
    EXPECT_FALSE(ReviewRequests::takeMoment(true));
    MachineState::setPersists(true);

    EXPECT_TRUE(ReviewRequests::takeMoment(true));
    EXPECT_EQ(MachineState::string(Key::reviewAskedVersion), "1.0");
    EXPECT_EQ(MachineState::string(Key::reviewActiveDays), "3");
    EXPECT_FALSE(ReviewRequests::takeMoment(true));

    // A new version may ask again; the days keep counting.
    bundle().setInfo("CFBundleShortVersionString", "1.1");
    EXPECT_TRUE(ReviewRequests::takeMoment(true));
    EXPECT_EQ(ReviewRequests::load().askedVersion, "1.1");

    // A version that is not a text is none, and none never asks.
    bundle().setInfo("CFBundleShortVersionString", 2);
    EXPECT_EQ(ReviewRequests::version(), "");
    EXPECT_FALSE(ReviewRequests::takeMoment(true));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
