// The in-process executor of the hide plan: the preference keys as they read, the saved values
// in the user defaults, the order of a step and where a refusal stops it, against the
// simulated desktop's macOS Dock and a recording backend.
#include "helperkit/SystemDockPreferences.h"
#include "helperkit/SystemDockVisibility.h"

#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopSystemDock.h"
#include "platform/sim/SimulatedUserDefaults.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Plan = SystemDockPlan;
using Visibility = SystemDockVisibility;
using DelayChange = Plan::DelayChange;

// A key counts only when its value has the expected type, and Booleans and numbers are not
// converted into each other: integer 1 does not turn autohide on, and true is no time modifier. An
// integer does pass as a number, so 2 reads as 2.0. A missing or mistyped autohide reads as false,
// while the other values read as absent.
TEST(SystemDockPreferences, EachKeyReadsByItsTypeAndAnythingElseIsAbsent) {
    using D = RawValue::Dictionary;
    const struct {
        const char *name;
        RawValue domain;
        // In order: autohide, delay, time modifier, animations. A state read from the domain holds
        // an Animations value even when neither of its keys is there, which differs from having no
        // animations at all.
        Plan::State state;
    } cases[] = {
        {"none of the keys", D{}, {false, std::nullopt, std::nullopt, Plan::Animations{}}},
        {"all of them",
         D{{"autohide", true},
           {"autohide-delay", 0.5},
           {"autohide-time-modifier", std::int64_t{2}},
           {"no-bouncing", false},
           {"launchanim", true}},
         {true, 0.5, 2.0, Plan::Animations{false, true}}},
        {"other types",
         D{{"autohide", std::int64_t{1}},
           {"autohide-delay", "0.5"},
           {"autohide-time-modifier", true},
           {"no-bouncing", std::int64_t{0}},
           {"launchanim", "yes"}},
         {false, std::nullopt, std::nullopt, Plan::Animations{}}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SystemDockPreferences::stateOf(c.domain), c.state) << c.name;
    }
}

class SystemDockVisibilityTest : public ::testing::Test {
  protected:
    // Gives the user a delay of their own and leaves the time modifier alone, so a hide has one
    // value to save and one absence to preserve. The member initialisers run before this body, so
    // desktop already exists.
    SystemDockVisibilityTest() {
        desktop->change([](platform::sim::DesktopWorld &world) {
            (*world.systemDock->preferences->dictionary())["autohide-delay"] = 0.25;
        });
    }

    const RawValue::Dictionary &domain() const {
        return *desktop->world()->systemDock->preferences->dictionary();
    }
    std::int32_t dockPID() const { return desktop->world()->systemDock->pid; }

    // The order of these members matters: the desktop takes its loop and clock from time, the host
    // takes the desktop, and the backend takes the host and the defaults. C++ initialises members
    // in declaration order, so each is ready before the next needs it.
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop = platform::sim::Desktop::live(
        platform::sim::DesktopWorld::standard(), time.mainLoop(), time.clock());
    platform::sim::DesktopSystemDock host{desktop};
    platform::sim::SimulatedUserDefaults defaults;
    // One entry for each report from the backend, true when a write was refused. A hide that goes
    // through leaves two entries, both false.
    std::vector<bool> refusals;
    Visibility::Backend backend = Visibility::Backend::preferences(
        host, defaults, [this](bool refused) { refusals.push_back(refused); });
};

TEST_F(SystemDockVisibilityTest, AHideAndARestoreGiveTheUsersOwnValuesBack) {
    const RawValue::Dictionary before = domain();
    const std::int32_t firstPID = dockPID();
    Visibility::apply(true, backend);
    time.runUntilIdle();
    EXPECT_EQ(domain().at("autohide"), RawValue(true));
    EXPECT_EQ(domain().at("autohide-delay"), RawValue(Plan::hiddenDelay));
    EXPECT_EQ(domain().at("no-bouncing"), RawValue(true));
    EXPECT_EQ(domain().at("launchanim"), RawValue(false));
    EXPECT_NE(dockPID(), firstPID);
    EXPECT_EQ(defaults.value(Visibility::savedAutohideKey), nlohmann::json(false));
    EXPECT_EQ(defaults.value(Visibility::savedDelayKey), nlohmann::json(0.25));
    EXPECT_EQ(defaults.value(Visibility::savedAnimationsKey), nlohmann::json::object())
        << "read animations with neither member are an empty dictionary";
    EXPECT_FALSE(defaults.value(Visibility::savedTimeModifierKey));
    EXPECT_TRUE(Visibility::isHiddenByUs(backend));
    EXPECT_TRUE(Visibility::isHiddenByThisEdition(backend));
    EXPECT_EQ(refusals, (std::vector<bool>{false, false}));

    Visibility::finishHide(backend);
    time.runUntilIdle();
    EXPECT_EQ(domain().at("autohide-time-modifier"), RawValue(Plan::hiddenTimeModifier));

    Visibility::apply(false, backend);
    time.runUntilIdle();
    // Comparing the whole dictionary also proves removal: no-bouncing and launchanim were not
    // among the user's values, so the restore has to delete them and not just set them to some
    // default.
    EXPECT_EQ(domain(), before);
    for (std::string_view key :
         {Visibility::savedAutohideKey, Visibility::savedDelayKey, Visibility::savedTimeModifierKey,
          Visibility::savedAnimationsKey}) {
        EXPECT_FALSE(defaults.value(key)) << key;
    }
    EXPECT_FALSE(Visibility::isHiddenByUs(backend));
}

TEST_F(SystemDockVisibilityTest, SavedValuesAreReadOnlyWithTheirFirstKeyAndByTheirTypes) {
    defaults.set(Visibility::savedDelayKey, 3.0);
    defaults.set(Visibility::savedAnimationsKey, nlohmann::json::object());
    EXPECT_EQ(backend.saved(), std::nullopt) << "without savedSystemDockAutohide nothing is saved";
    defaults.set(Visibility::savedAutohideKey, true);
    defaults.set(Visibility::savedTimeModifierKey, "fast");
    EXPECT_EQ(backend.saved(), (Plan::State{true, 3.0, std::nullopt, Plan::Animations{}}));

    // Saving replaces the whole earlier state: the delay of 3.0 and the empty animations set above
    // must disappear, or a later read would mix old and new values. Having no animations is saved
    // as a missing key and reads back as nullopt, unlike the empty object, which reads back as an
    // Animations value without members.
    backend.setSaved(Plan::State{false, std::nullopt, 1.5, std::nullopt});
    EXPECT_FALSE(defaults.value(Visibility::savedAnimationsKey));
    EXPECT_FALSE(defaults.value(Visibility::savedDelayKey));
    EXPECT_EQ(backend.saved(), (Plan::State{false, std::nullopt, 1.5, std::nullopt}));
    backend.setSaved(Plan::State{true, 2.0, std::nullopt, Plan::Animations{true, std::nullopt}});
    EXPECT_EQ(defaults.value(Visibility::savedAnimationsKey),
              nlohmann::json({{"no-bouncing", true}}));
    EXPECT_EQ(backend.saved()->animations, (Plan::Animations{true, std::nullopt}));

    // A hidden macOS Dock with nothing saved here was not hidden by this build.
    backend.setSaved(std::nullopt);
    ASSERT_TRUE(backend.write(true, DelayChange::set(Plan::hiddenDelay), DelayChange::keep()));
    EXPECT_TRUE(Visibility::isHiddenByUs(backend));
    EXPECT_FALSE(Visibility::isHiddenByThisEdition(backend));
    // Autohide stays on from here, but only the exact hidden delay marks the macOS Dock as hidden
    // by us. Another long delay, or none at all, does not count.
    ASSERT_TRUE(backend.write(true, DelayChange::set(999), DelayChange::keep()));
    EXPECT_FALSE(Visibility::isHiddenByUs(backend));
    ASSERT_TRUE(backend.write(true, DelayChange::remove(), DelayChange::keep()));
    EXPECT_FALSE(Visibility::isHiddenByUs(backend));
}

// A refused write of the domain, of a value or of the synchronisation, stops the step where it
// is: what was remembered stays, nothing is forgotten, the macOS Dock keeps running.
TEST_F(SystemDockVisibilityTest, ARefusedWriteStopsTheStepAndIsNoted) {
    // nth picks the call to refuse. The hide writes the two animation keys first, then autohide,
    // then the delay, so the delay is the fourth setValue. The read at the start takes the first
    // synchronize, so the second belongs to the animations.
    const struct {
        const char *name;
        const char *call;
        int nth;
    } cases[] = {
        {"the animations", "setValue", 1},
        {"the delay", "setValue", 4},
        {"the synchronisation of the animations", "synchronize", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each begins by dropping what the last one remembered and
        // undoing what it wrote. The refusals are cleared last, because forceVisible writes too
        // and can add reports of its own.
        backend.setSaved(std::nullopt);
        Visibility::forceVisible(backend);
        time.runUntilIdle();
        refusals.clear();
        // Each read synchronises once, so the hide's own calls are counted from here.
        desktop->script().add(
            {.seam = "systemDock", .name = c.call, .nthCall = c.nth, .refuse = true});
        const std::int32_t pid = dockPID();
        Visibility::apply(true, backend);
        time.runUntilIdle();
        EXPECT_EQ(dockPID(), pid) << "not restarted";
        EXPECT_TRUE(backend.saved()) << "what it remembered stays";
        ASSERT_FALSE(refusals.empty());
        EXPECT_TRUE(refusals.back());
        // In the delay case the calls before the refused one went through, yet without the hidden
        // delay in the domain the macOS Dock still does not count as hidden by us.
        EXPECT_FALSE(Visibility::isHiddenByUs(backend));
    }
}

TEST(SystemDockVisibility, TheStepsPartsRunInOrderAndTheReadOnlyFormChangesNothing) {
    std::vector<std::string> calls;
    bool animationsAccepted = true;
    Visibility::Backend recording;
    // The hidden delay here, together with the saved state below, describes a macOS Dock that this
    // edition hid, which is what the last check on the read-only form relies on.
    recording.read = [] { return Plan::State{true, Plan::hiddenDelay, 0.5, std::nullopt}; };
    recording.saved = [] { return std::optional(Plan::State{false, 0.1, std::nullopt}); };
    recording.setSaved = [&](const std::optional<Plan::State> &state) {
        calls.push_back(state ? "remember" : "forget");
    };
    recording.write = [&](std::optional<bool>, DelayChange, DelayChange) {
        calls.push_back("write");
        return true;
    };
    recording.writeAnimations = [&](const Plan::Animations &) {
        calls.push_back("animations");
        return animationsAccepted;
    };
    recording.restartDock = [&] { calls.push_back("restart"); };

    // The step changes neither autohide nor a delay, so execute does not call write at all. The
    // other parts run in a fixed order: remember comes before any change and forget only after the
    // animations were accepted, so a refusal in between leaves the saved values in place and skips
    // the restart.
    Plan::Step nothingOfAutohide;
    nothingOfAutohide.remember = Plan::State{};
    nothingOfAutohide.animations = Plan::Animations::suppressed;
    nothingOfAutohide.forget = true;
    nothingOfAutohide.restartDock = true;
    EXPECT_TRUE(Visibility::execute(nothingOfAutohide, recording));
    EXPECT_EQ(calls, (std::vector<std::string>{"remember", "animations", "forget", "restart"}));

    calls.clear();
    animationsAccepted = false;
    EXPECT_FALSE(Visibility::execute(nothingOfAutohide, recording));
    EXPECT_EQ(calls, (std::vector<std::string>{"remember", "animations"}));

    calls.clear();
    int refused = 0;
    const Visibility::Backend readOnly = recording.readOnly([&] { ++refused; });
    Visibility::apply(false, readOnly);
    Visibility::forceVisible(readOnly);
    EXPECT_TRUE(calls.empty()) << "nothing saved, written or restarted";
    EXPECT_EQ(refused, 2) << "each stopped at its first refused write";
    EXPECT_FALSE(readOnly.write(true, DelayChange::keep(), DelayChange::keep()));
    EXPECT_FALSE(readOnly.writeAnimations(Plan::Animations{}));
    readOnly.restartDock();
    // The two stopped steps gave 2, and the direct calls to write, writeAnimations and restartDock
    // add one each. restartDock returns nothing, so this count is the only sign that it was turned
    // away.
    EXPECT_EQ(refused, 5);
    EXPECT_EQ(readOnly.saved(), recording.saved());
    EXPECT_TRUE(Visibility::isHiddenByThisEdition(readOnly));

    Visibility::Backend plain;
    EXPECT_FALSE(plain.writeAnimations(Plan::Animations{})) << "accepts nothing by default";
}

TEST(SystemDockPreferences, RestartingWithoutAMacOSDockProcessDoesNothing) {
    platform::sim::VirtualTime time;
    platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    world.systemDock->pid = 0;
    const auto desktop = platform::sim::Desktop::live(world, time.mainLoop(), time.clock());
    platform::sim::DesktopSystemDock host(desktop);
    SystemDockPreferences::restartDock(host);
    time.runUntilIdle();
    // The empty log shows that the restart gives up before it makes any call on the system Dock,
    // and the process number that is still 0 shows that none was started.
    EXPECT_TRUE(desktop->log().calls("systemDock").empty());
    EXPECT_EQ(desktop->world()->systemDock->pid, 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
