// Hot keys on the simulated desktop: registrations and their refusals, presses heard on the main
// loop with the ID registered, and every registration call kept for the test.
#include "platform/sim/SimulatedHotKeyCenter.h"

#include "platform/sim/CallLog.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr std::uint32_t controlShiftCommand =
    HotKeyModifiers::control | HotKeyModifiers::shift | HotKeyModifiers::command;

struct HotKeyFixture : ::testing::Test {
    VirtualTime time;
    CallLog log;
    SimulatedHotKeyCenter hotKeys{time.mainLoop(), log};
    std::vector<std::optional<HotKeyID>> heard;

    void SetUp() override {
        ASSERT_EQ(
            hotKeys.installHandler([this](std::optional<HotKeyID> id) { heard.push_back(id); }),
            HotKeyStatus::noErr);
    }
};

TEST(HotKeyID, CarriesTheApplicationsSignature) {
    EXPECT_EQ(HotKeyID::moorlaneSignature, 0x4D724C6EU); // "MrLn"
    EXPECT_EQ(HotKeyID{.id = 7}.signature, HotKeyID::moorlaneSignature);
}

TEST_F(HotKeyFixture, APressOfARegisteredKeyIsHeardOnTheMainLoop) {
    const auto result = hotKeys.registerHotKey(2, controlShiftCommand, {.id = 1});
    ASSERT_EQ(result.status, HotKeyStatus::noErr);
    ASSERT_TRUE(result.reference);
    EXPECT_TRUE(hotKeys.isRegistered(2, controlShiftCommand));
    EXPECT_TRUE(hotKeys.press(2, controlShiftCommand));
    EXPECT_TRUE(heard.empty()); // never inside the press
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::optional<HotKeyID>>{HotKeyID{.id = 1}}));
    // Another combination, or the same key without its modifiers, goes elsewhere.
    EXPECT_FALSE(hotKeys.press(2, HotKeyModifiers::command));
    EXPECT_FALSE(hotKeys.press(3, controlShiftCommand));

    // A press already made is heard even when the key is released before the loop turns.
    EXPECT_TRUE(hotKeys.press(2, controlShiftCommand));
    hotKeys.unregister(*result.reference);
    EXPECT_FALSE(hotKeys.press(2, controlShiftCommand));
    time.runUntilIdle();
    EXPECT_EQ(heard.size(), 2U);
    // Released, the key can be registered again.
    EXPECT_EQ(hotKeys.registerHotKey(2, controlShiftCommand, {.id = 4}).status,
              HotKeyStatus::noErr);
}

// A key from the keyboard with its modifier flags reaches the registration of the same
// combination; Caps Lock does not change it, and a modifier key alone is no press.
TEST_F(HotKeyFixture, AKeyWithTheModifiersHeldPressesItsRegistration) {
    ASSERT_EQ(hotKeys.registerHotKey(KeyCode::tab, HotKeyModifiers::option, {.id = 3}).status,
              HotKeyStatus::noErr);
    ASSERT_EQ(hotKeys.registerHotKey(2, controlShiftCommand, {.id = 1}).status,
              HotKeyStatus::noErr);
    const struct {
        std::uint16_t key;
        ModifierFlags held;
        bool pressed;
    } cases[] = {
        {KeyCode::tab, Modifier::option, true},
        {KeyCode::tab, Modifier::option | Modifier::capsLock, true},
        {KeyCode::tab, Modifier::option | Modifier::shift, false},
        {KeyCode::tab, {}, false},
        {2, Modifier::control | Modifier::shift | Modifier::command, true},
        {2, Modifier::control | Modifier::shift, false},
        {58, Modifier::option, false}, // the Option key itself
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hotKeys.pressKey(c.key, c.held), c.pressed) << c.key << " " << c.held.raw();
    }
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::optional<HotKeyID>>{HotKeyID{.id = 3}, HotKeyID{.id = 3},
                                                           HotKeyID{.id = 1}}));
}

TEST_F(HotKeyFixture, AnUnreadablePressIsHeardAsNoID) {
    hotKeys.pressUnreadable();
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::optional<HotKeyID>>{std::nullopt}));
}

TEST_F(HotKeyFixture, RefusalsCarryTheirStatus) {
    ASSERT_EQ(hotKeys.registerHotKey(3, controlShiftCommand, {.id = 2}).status, 0);
    hotKeys.occupy(40, HotKeyModifiers::option, HotKeyStatus::alreadyTaken);
    hotKeys.occupy(41, 0, -1);
    struct Case {
        std::uint32_t keyCode, modifiers;
        std::int32_t status;
    };
    const Case cases[] = {
        {3, controlShiftCommand, HotKeyStatus::alreadyTaken},      // registered here already
        {40, HotKeyModifiers::option, HotKeyStatus::alreadyTaken}, // held by another application
        {41, 0, -1},                                               // whatever the other one answers
        {2, 0x0001, HotKeyStatus::paramErr},                       // not a modifier bit
        {128, HotKeyModifiers::command, HotKeyStatus::invalid},    // not a key
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.keyCode << " " << c.modifiers);
        const auto result = hotKeys.registerHotKey(c.keyCode, c.modifiers, {.id = 9});
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.reference);
        EXPECT_FALSE(hotKeys.press(c.keyCode, c.modifiers) && c.keyCode != 3);
    }
    // A freed key registers.
    hotKeys.occupy(40, HotKeyModifiers::option, HotKeyStatus::noErr);
    EXPECT_EQ(hotKeys.registerHotKey(40, HotKeyModifiers::option, {.id = 9}).status, 0);
}

TEST_F(HotKeyFixture, EveryRegistrationCallIsKeptAndLogged) {
    const auto first = hotKeys.registerHotKey(2, controlShiftCommand, {.id = 1});
    hotKeys.registerHotKey(2, controlShiftCommand, {.id = 3});
    hotKeys.unregister(*first.reference);
    hotKeys.unregister(*first.reference); // holds nothing any more
    using Call = SimulatedHotKeyCenter::RegistrationCall;
    const std::vector<Call> expected = {
        {Call::Kind::registerHotKey, 2, controlShiftCommand, {.id = 1}, 0, first.reference},
        {Call::Kind::registerHotKey, 2, controlShiftCommand, {.id = 3}, -9878, std::nullopt},
        {Call::Kind::unregister, 2, controlShiftCommand, {.id = 1}, 0, first.reference},
        {Call::Kind::unregister, 0, 0, {.id = 0}, 0, first.reference},
    };
    EXPECT_EQ(hotKeys.registrationCalls(), expected);
    const auto logged = log.calls("hotKeys");
    ASSERT_EQ(logged.size(), 5U);
    EXPECT_EQ(logged[0].name, "installHandler");
    EXPECT_EQ(logged[2].name, "registerHotKey");
    EXPECT_EQ(
        logged[2].arguments,
        (std::vector<std::string>{"2", "4864", std::to_string(HotKeyID::moorlaneSignature), "3"}));
    EXPECT_EQ(logged[2].result, "-9878");
}

// Every installed handler hears a press; a press on its way when the center goes runs nothing.
TEST(SimulatedHotKeyCenter, PressesOutliveNoCenter) {
    VirtualTime time;
    CallLog log;
    int heard = 0;
    {
        SimulatedHotKeyCenter hotKeys(time.mainLoop(), log);
        hotKeys.installHandler([&heard](std::optional<HotKeyID>) { ++heard; });
        hotKeys.installHandler([&heard](std::optional<HotKeyID>) { heard += 10; });
        EXPECT_EQ(hotKeys.installHandler(nullptr), HotKeyStatus::paramErr);
        hotKeys.registerHotKey(5, 0, {.id = 1});
        hotKeys.press(5, 0);
        time.runUntilIdle();
        EXPECT_EQ(heard, 11);
        hotKeys.press(5, 0);
    }
    time.runUntilIdle();
    EXPECT_EQ(heard, 11);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
