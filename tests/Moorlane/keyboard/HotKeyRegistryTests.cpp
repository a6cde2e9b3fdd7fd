// The application's global hot keys over the simulated centre: one handler installed with the
// first registration, the fixed shortcuts under IDs 1 and 2, recorded shortcuts as leases under
// IDs from 3 that are never reused, refusals before the platform is asked, and presses that run
// exactly the action registered for them, also when that action releases its own lease.
#include "Moorlane/keyboard/HotKeyRegistry.h"

#include "platform/input/HotKeys.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::HotKeyModifiers;
using platform::HotKeyStatus;
using Call = platform::sim::SimulatedHotKeyCenter::RegistrationCall;

constexpr std::uint32_t controlShiftCommand =
    HotKeyModifiers::control | HotKeyModifiers::shift | HotKeyModifiers::command;
constexpr std::uint32_t qKey = 12;

WindowSwitcherShortcut shortcut(std::uint32_t keyCode, std::initializer_list<std::uint8_t> keys) {
    return {.keyCode = keyCode, .modifiers = ShortcutModifiers(keys)};
}

class HotKeys : public ::testing::Test {
  protected:
    DynamicHotKeyLease lease(const WindowSwitcherShortcut &recorded, std::string name) {
        DynamicHotKeyResult result =
            registry->registerDynamic(recorded, [this, name] { ran.push_back(name); });
        EXPECT_TRUE(std::holds_alternative<DynamicHotKeyLease>(result));
        return std::holds_alternative<DynamicHotKeyLease>(result)
                   ? std::get<DynamicHotKeyLease>(result)
                   : DynamicHotKeyLease{};
    }
    std::vector<std::uint32_t> registeredIDs() const {
        std::vector<std::uint32_t> ids;
        for (const Call &call : center.registrationCalls()) {
            if (call.kind == Call::Kind::registerHotKey) {
                ids.push_back(call.id.id);
            }
        }
        return ids;
    }
    std::size_t handlerInstalls() const {
        std::size_t count = 0;
        for (const auto &call : log.calls("hotKeys")) {
            count += call.name == "installHandler" ? 1 : 0;
        }
        return count;
    }
    bool press(std::uint32_t keyCode, std::uint32_t modifiers) {
        const bool heard = center.press(keyCode, modifiers);
        time.runUntilIdle();
        return heard;
    }

    platform::sim::VirtualTime time;
    platform::sim::CallLog log;
    platform::sim::SimulatedHotKeyCenter center{time.mainLoop(), log};
    std::unique_ptr<HotKeyRegistry> registry = std::make_unique<HotKeyRegistry>(center);
    std::vector<std::string> ran;
};

TEST_F(HotKeys, OneHandlerAndTheSignatureOnEveryRegistration) {
    registry->setAction(DockShortcut::toggleDocks, [this] { ran.push_back("toggle"); });
    EXPECT_EQ(handlerInstalls(), 0U); // not before a registration needs it
    EXPECT_FALSE(registry->registerShortcut(DockShortcut::toggleDocks));
    EXPECT_FALSE(registry->registerShortcut(DockShortcut::focusDocks));
    lease(shortcut(qKey, {ShortcutModifiers::command}), "q");
    registry->unregisterShortcut(DockShortcut::toggleDocks);
    EXPECT_FALSE(registry->registerShortcut(DockShortcut::toggleDocks));
    EXPECT_EQ(handlerInstalls(), 1U);
    EXPECT_EQ(registry->ensureHandler(), HotKeyStatus::noErr);
    EXPECT_EQ(handlerInstalls(), 1U);

    const auto calls = center.registrationCalls();
    ASSERT_EQ(calls.size(), 5U);
    const std::vector<std::tuple<Call::Kind, std::uint32_t, std::uint32_t, std::uint32_t>> expected{
        {Call::Kind::registerHotKey, 2, controlShiftCommand, 1},
        {Call::Kind::registerHotKey, 3, controlShiftCommand, 2},
        {Call::Kind::registerHotKey, qKey, HotKeyModifiers::command, 3},
        {Call::Kind::unregister, 2, controlShiftCommand, 1},
        {Call::Kind::registerHotKey, 2, controlShiftCommand, 1}};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "call " << i);
        EXPECT_EQ(calls[i].kind, std::get<0>(expected[i]));
        EXPECT_EQ(calls[i].keyCode, std::get<1>(expected[i]));
        EXPECT_EQ(calls[i].modifiers, std::get<2>(expected[i]));
        EXPECT_EQ(calls[i].id.id, std::get<3>(expected[i]));
        EXPECT_EQ(calls[i].id.signature, 0x4D724C6EU); // "MrLn"
    }
}

// Registering a fixed shortcut twice keeps one registration; releasing one that is not
// registered asks nothing of the platform; an occupied key fails with the platform's status
// and leaves nothing behind.
TEST_F(HotKeys, FixedShortcutsAreRegisteredOnceAndReleasedByShortcut) {
    EXPECT_FALSE(registry->registerShortcut(DockShortcut::toggleDocks));
    EXPECT_FALSE(registry->registerShortcut(DockShortcut::toggleDocks));
    EXPECT_EQ(center.registrationCalls().size(), 1U);
    EXPECT_TRUE(registry->isRegistered(DockShortcut::toggleDocks));

    registry->unregisterShortcut(DockShortcut::toggleDocks);
    registry->unregisterShortcut(DockShortcut::toggleDocks);
    registry->unregisterShortcut(DockShortcut::focusDocks);
    EXPECT_EQ(center.registrationCalls().size(), 2U);
    EXPECT_FALSE(center.isRegistered(2, controlShiftCommand));

    center.occupy(3, controlShiftCommand, HotKeyStatus::alreadyTaken);
    EXPECT_EQ(registry->registerShortcut(DockShortcut::focusDocks),
              ShortcutRegistrationFailure{HotKeyStatus::alreadyTaken});
    EXPECT_FALSE(registry->isRegistered(DockShortcut::focusDocks));
    registry->unregisterShortcut(DockShortcut::focusDocks);
    EXPECT_EQ(center.registrationCalls().back().kind, Call::Kind::registerHotKey);
}

// IDs 3 and 4, then 5 after a release: never reused, also not the ID of a refused attempt.
// Releasing twice, or a lease that never held anything, does nothing.
TEST_F(HotKeys, LeasesTakeFreshIDsAndAreReleasedOnce) {
    const DynamicHotKeyLease first = lease(shortcut(qKey, {ShortcutModifiers::command}), "first");
    const DynamicHotKeyLease second = lease(shortcut(qKey, {ShortcutModifiers::option}), "second");
    EXPECT_NE(first, second);
    registry->unregisterDynamic(first);
    lease(shortcut(qKey, {ShortcutModifiers::command}), "third");
    center.occupy(qKey, HotKeyModifiers::control, HotKeyStatus::alreadyTaken);
    const DynamicHotKeyResult refused =
        registry->registerDynamic(shortcut(qKey, {ShortcutModifiers::control}), [] {});
    ASSERT_TRUE(std::holds_alternative<ShortcutRegistrationFailure>(refused));
    EXPECT_EQ(std::get<ShortcutRegistrationFailure>(refused).carbonStatus,
              HotKeyStatus::alreadyTaken);
    lease(shortcut(qKey, {ShortcutModifiers::command, ShortcutModifiers::shift}), "fourth");
    EXPECT_EQ(registeredIDs(), (std::vector<std::uint32_t>{3, 4, 5, 6, 7}));

    const std::size_t calls = center.registrationCalls().size();
    registry->unregisterDynamic(first);
    registry->unregisterDynamic(DynamicHotKeyLease{.id = Uuid::random()});
    EXPECT_EQ(center.registrationCalls().size(), calls);
    registry->unregisterDynamic(second);
    EXPECT_EQ(center.registrationCalls().size(), calls + 1);
    EXPECT_FALSE(center.isRegistered(qKey, HotKeyModifiers::option));
}

// The recorded modifiers become the platform's bits; a shortcut that the rules refuse fails
// with −50 and never reaches the platform.
TEST_F(HotKeys, RecordedShortcutsAreTranslatedOrRefusedBeforeThePlatform) {
    struct Case {
        WindowSwitcherShortcut recorded;
        std::int32_t status;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {shortcut(qKey, {ShortcutModifiers::command}), 0, HotKeyModifiers::command},
        {shortcut(qKey, {ShortcutModifiers::control}), 0, HotKeyModifiers::control},
        {shortcut(qKey, {ShortcutModifiers::option, ShortcutModifiers::shift}), 0,
         HotKeyModifiers::option | HotKeyModifiers::shift},
        {shortcut(qKey, {ShortcutModifiers::command, ShortcutModifiers::control,
                         ShortcutModifiers::shift}),
         0, controlShiftCommand},
        // Shift alone, Command-Tab, Control with Option, the dock shortcut, no such key, and a
        // modifier byte beyond the four keys.
        {shortcut(qKey, {ShortcutModifiers::shift}), -50, 0},
        {shortcut(48, {ShortcutModifiers::command}), -50, 0},
        {shortcut(qKey, {ShortcutModifiers::control, ShortcutModifiers::option}), -50, 0},
        {shortcut(
             2, {ShortcutModifiers::command, ShortcutModifiers::control, ShortcutModifiers::shift}),
         -50, 0},
        {shortcut(200, {ShortcutModifiers::command}), -50, 0},
        {{.keyCode = qKey, .modifiers = ShortcutModifiers(std::uint8_t{17})}, -50, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.recorded.keyCode << " modifiers "
                                          << int(c.recorded.modifiers.rawValue()));
        const std::size_t before = center.registrationCalls().size();
        const DynamicHotKeyResult result = registry->registerDynamic(c.recorded, [] {});
        if (c.status == 0) {
            ASSERT_TRUE(std::holds_alternative<DynamicHotKeyLease>(result));
            ASSERT_EQ(center.registrationCalls().size(), before + 1);
            EXPECT_EQ(center.registrationCalls().back().modifiers, c.bits);
            registry->unregisterDynamic(std::get<DynamicHotKeyLease>(result));
        } else {
            ASSERT_TRUE(std::holds_alternative<ShortcutRegistrationFailure>(result));
            EXPECT_EQ(std::get<ShortcutRegistrationFailure>(result).carbonStatus, c.status);
            EXPECT_EQ(center.registrationCalls().size(), before);
        }
    }
}

// A press runs the action of its own registration only; a released key, an unreadable press
// and a press under another signature run nothing.
TEST_F(HotKeys, APressRunsOnlyItsOwnAction) {
    registry->setAction(DockShortcut::toggleDocks, [this] { ran.push_back("toggle"); });
    registry->setAction(DockShortcut::focusDocks, [this] { ran.push_back("focus"); });
    ASSERT_FALSE(registry->registerShortcut(DockShortcut::toggleDocks));
    ASSERT_FALSE(registry->registerShortcut(DockShortcut::focusDocks));
    const DynamicHotKeyLease q = lease(shortcut(qKey, {ShortcutModifiers::command}), "q");
    lease(shortcut(qKey, {ShortcutModifiers::option}), "option-q");

    ASSERT_TRUE(press(3, controlShiftCommand));
    EXPECT_EQ(ran, (std::vector<std::string>{"focus"}));
    ASSERT_TRUE(press(qKey, HotKeyModifiers::option));
    ASSERT_TRUE(press(2, controlShiftCommand));
    EXPECT_EQ(ran, (std::vector<std::string>{"focus", "option-q", "toggle"}));

    // Pressed, then released before the press arrives: the press finds nothing to run.
    ASSERT_TRUE(center.press(qKey, HotKeyModifiers::command));
    registry->unregisterDynamic(q);
    center.pressUnreadable();
    // Another application's registration under the same number.
    ASSERT_TRUE(
        center.registerHotKey(5, HotKeyModifiers::command, {.signature = 1, .id = 4}).reference);
    ASSERT_TRUE(press(5, HotKeyModifiers::command));
    EXPECT_EQ(ran, (std::vector<std::string>{"focus", "option-q", "toggle"}));

    // A fixed shortcut without an action runs nothing.
    registry->setAction(DockShortcut::toggleDocks, nullptr);
    EXPECT_FALSE(registry->hasAction(DockShortcut::toggleDocks));
    ASSERT_TRUE(press(2, controlShiftCommand));
    EXPECT_EQ(ran.size(), 3U);
}

// An action that releases its own lease and registers another still runs to its end: the
// handler calls a copy, never the registration's own function (AddressSanitizer would see the
// captured text freed under it).
TEST_F(HotKeys, AnActionMayReleaseItsOwnLease) {
    auto own = std::make_shared<DynamicHotKeyLease>();
    const std::string captured(64, 'x');
    DynamicHotKeyResult result = registry->registerDynamic(
        shortcut(qKey, {ShortcutModifiers::command}), [this, own, captured] {
            registry->unregisterDynamic(*own);
            lease(shortcut(qKey, {ShortcutModifiers::option}), "replacement");
            ran.push_back(captured);
        });
    ASSERT_TRUE(std::holds_alternative<DynamicHotKeyLease>(result));
    *own = std::get<DynamicHotKeyLease>(result);

    ASSERT_TRUE(press(qKey, HotKeyModifiers::command));
    EXPECT_EQ(ran, (std::vector<std::string>{captured}));
    EXPECT_FALSE(center.isRegistered(qKey, HotKeyModifiers::command));
    ASSERT_TRUE(press(qKey, HotKeyModifiers::option));
    EXPECT_EQ(ran, (std::vector<std::string>{captured, "replacement"}));
}

TEST_F(HotKeys, APressAfterTheRegistryIsGoneRunsNothing) {
    lease(shortcut(qKey, {ShortcutModifiers::command}), "q");
    ASSERT_TRUE(center.press(qKey, HotKeyModifiers::command));
    registry.reset();
    time.runUntilIdle();
    EXPECT_TRUE(ran.empty());
}

// The process-wide calls reach the installed registry, and fail before the platform when none
// is installed.
TEST_F(HotKeys, TheSharedCallsReachTheInstalledRegistry) {
    {
        const HotKey::ScopedRegistry installed(*registry);
        EXPECT_EQ(HotKey::shared(), registry.get());
        HotKey::setAction(DockShortcut::toggleDocks, [this] { ran.push_back("toggle"); });
        EXPECT_FALSE(HotKey::registerShortcut(DockShortcut::toggleDocks));
        EXPECT_TRUE(HotKey::isRegistered(DockShortcut::toggleDocks));
        ASSERT_TRUE(press(2, controlShiftCommand));
        EXPECT_EQ(ran, (std::vector<std::string>{"toggle"}));
        HotKey::unregisterShortcut(DockShortcut::toggleDocks);
        EXPECT_FALSE(registry->isRegistered(DockShortcut::toggleDocks));
    }
    EXPECT_EQ(HotKey::shared(), nullptr);
    const std::size_t calls = center.registrationCalls().size();
    EXPECT_EQ(HotKey::registerShortcut(DockShortcut::focusDocks),
              ShortcutRegistrationFailure{HotKeyStatus::paramErr});
    const DynamicHotKeyResult refused =
        HotKey::registerDynamic(shortcut(qKey, {ShortcutModifiers::command}), [] {});
    ASSERT_TRUE(std::holds_alternative<ShortcutRegistrationFailure>(refused));
    EXPECT_EQ(center.registrationCalls().size(), calls);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
