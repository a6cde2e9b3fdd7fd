// The shortcut controller over a scripted backend (every registration and release recorded,
// refusals by code, hooks inside a registration and the commit) and over the hot-key registry on
// the simulated hot-key centre: transactions strict and not, refused registrations and commits,
// the gate changing meanwhile, deferred reconciles, presses of retired and candidate
// registrations, retries and shutdown.
#include "Moorlane/switcher/WindowSwitcher.h"

#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "platform/input/HotKeys.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = WindowShortcutStatus::Kind;

const WindowSwitcherShortcut shortcutA{.keyCode = 0, .modifiers = {ShortcutModifiers::option}};
const WindowSwitcherShortcut shortcutB{.keyCode = 11, .modifiers = {ShortcutModifiers::option}};
// Control and Option together: a rule breaks.
const WindowSwitcherShortcut conflicting{
    .keyCode = 11, .modifiers = {ShortcutModifiers::control, ShortcutModifiers::option}};

WindowShortcutStatus failedWith(std::int32_t code) {
    return {.kind = Kind::registrationFailed, .status = code};
}
WindowShortcutStatus of(Kind kind) { return {.kind = kind}; }

// Records every call; a registration can be refused by shortcut, and a hook can run inside the
// next registration.
struct ScriptedBackend {
    struct Live {
        WindowSwitcherShortcut shortcut;
        std::function<void()> action;
    };
    std::vector<std::string> calls;
    std::map<Uuid, Live> live;
    std::vector<std::pair<DynamicHotKeyLease, std::function<void()>>> everyLease;
    std::map<std::uint32_t, std::int32_t> refuse;
    std::function<void()> duringRegister;

    static std::string name(const WindowSwitcherShortcut &shortcut) {
        return shortcut == shortcutA ? "A" : shortcut == shortcutB ? "B" : "?";
    }
    WindowHotKeyBackend backend() {
        return {
            .registerHotKey = [this](const WindowSwitcherShortcut &shortcut,
                                     std::function<void()> action) -> DynamicHotKeyResult {
                calls.push_back("register " + name(shortcut));
                if (const auto hook = std::exchange(duringRegister, nullptr)) {
                    hook();
                }
                if (const auto found = refuse.find(shortcut.keyCode); found != refuse.end()) {
                    return ShortcutRegistrationFailure{found->second};
                }
                const DynamicHotKeyLease lease{Uuid::random()};
                live[lease.id] = {shortcut, action};
                everyLease.emplace_back(lease, action);
                return lease;
            },
            .unregisterHotKey =
                [this](const DynamicHotKeyLease &lease) {
                    const auto found = live.find(lease.id);
                    calls.push_back("unregister " +
                                    (found != live.end() ? name(found->second.shortcut) : "gone"));
                    if (found != live.end()) {
                        live.erase(found);
                    }
                },
        };
    }
    // Presses every registration of the shortcut still in the table.
    void press(const WindowSwitcherShortcut &shortcut) {
        for (const auto &entry : std::map<Uuid, Live>(live)) {
            if (entry.second.shortcut == shortcut) {
                entry.second.action();
            }
        }
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

struct ShortcutController : ::testing::Test {
    ScriptedBackend scripted;
    int actions = 0;
    int changes = 0;
    WindowSwitcherShortcutController controller{scripted.backend(), [this] { ++actions; }};

    void SetUp() override {
        controller.onChange = [this] { ++changes; };
    }
    // A, registered and active.
    void activeA() {
        controller.reconcile(shortcutA, true);
        ASSERT_EQ(controller.status(), of(Kind::active));
        scripted.take();
    }
};

TEST_F(ShortcutController, AChangeRegistersTheNewKeyBeforeTheCommitAndReleasesTheOldAfterIt) {
    activeA();
    std::vector<std::string> atCommit;
    EXPECT_TRUE(controller.transact(shortcutB, true, true, [&] {
        atCommit = scripted.calls;
        // Inside the commit a press of the candidate does nothing, nor does the old one's.
        scripted.press(shortcutB);
        scripted.press(shortcutA);
        return true;
    }));
    EXPECT_EQ(atCommit, std::vector<std::string>{"register B"}) << "A still held at the commit";
    EXPECT_EQ(scripted.take(), (std::vector<std::string>{"register B", "unregister A"}));
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(controller.stored(), shortcutB);
    EXPECT_EQ(controller.status(), of(Kind::active));
    scripted.press(shortcutB);
    EXPECT_EQ(actions, 1);
    // The retired registration's handler, should it still fire, does nothing.
    scripted.everyLease.front().second();
    EXPECT_EQ(actions, 1);

    // A failing commit: B stays, the candidate goes, status storageFailed.
    EXPECT_FALSE(controller.transact(shortcutA, true, true, [] { return false; }));
    EXPECT_EQ(scripted.take(), (std::vector<std::string>{"register A", "unregister A"}));
    EXPECT_EQ(controller.stored(), shortcutB);
    EXPECT_EQ(controller.status(), of(Kind::storageFailed));
    scripted.press(shortcutB);
    EXPECT_EQ(actions, 2);
}

TEST_F(ShortcutController, RefusedRegistrationsStrictAndNot) {
    activeA();
    scripted.refuse[shortcutB.keyCode] = -9878;
    bool committed = false;
    // Strict: no commit, A stays.
    EXPECT_FALSE(controller.transact(shortcutB, true, true, [&] { return committed = true; }));
    EXPECT_FALSE(committed);
    EXPECT_EQ(controller.stored(), shortcutA);
    EXPECT_EQ(controller.status(), failedWith(-9878));
    EXPECT_EQ(scripted.take(), std::vector<std::string>{"register B"});
    scripted.press(shortcutA);
    EXPECT_EQ(actions, 1) << "A still acts";

    // Not strict: B is stored anyway, A released, nothing registered.
    controller.reconcile(shortcutB, true);
    EXPECT_EQ(controller.stored(), shortcutB);
    EXPECT_EQ(controller.status(), failedWith(-9878));
    EXPECT_EQ(scripted.take(), (std::vector<std::string>{"register B", "unregister A"}));
    EXPECT_FALSE(controller.hasActiveRegistration());
    // The same shortcut and gate again: no retry.
    controller.reconcile(shortcutB, true);
    EXPECT_TRUE(scripted.take().empty());
    // The gate changing is a change: it is tried again then.
    scripted.refuse.clear();
    controller.reconcile(shortcutB, false);
    controller.reconcile(shortcutB, true);
    EXPECT_EQ(scripted.take(), std::vector<std::string>{"register B"});
    EXPECT_EQ(controller.status(), of(Kind::active));
}

TEST_F(ShortcutController, ARuleBreakingShortcutIsNeverRegisteredButStoredInactive) {
    activeA();
    // The manager's edit refuses it before it transacts; a direct call stores it, even strict.
    EXPECT_TRUE(controller.transact(conflicting, true, true, [] { return true; }));
    EXPECT_EQ(controller.stored(), conflicting);
    EXPECT_EQ(controller.status(), of(Kind::savedInactive));
    EXPECT_EQ(scripted.take(), std::vector<std::string>{"unregister A"});
    // Not retried either.
    controller.reconcile(conflicting, true);
    EXPECT_TRUE(scripted.take().empty());
}

TEST_F(ShortcutController, AGateChangeWhileRegisteringOrCommittingKeepsNoNewRegistration) {
    // During the registration: the lease is released at once; strict aborts before the commit.
    activeA();
    scripted.duringRegister = [this] { controller.invalidateIfUnusable(false); };
    bool committed = false;
    EXPECT_FALSE(controller.transact(shortcutB, true, true, [&] { return committed = true; }));
    EXPECT_FALSE(committed);
    EXPECT_EQ(controller.stored(), shortcutA);
    EXPECT_EQ(controller.status(), of(Kind::savedInactive));
    EXPECT_EQ(scripted.take(),
              (std::vector<std::string>{"register B", "unregister A", "unregister B"}));
    EXPECT_TRUE(scripted.live.empty());

    // A missing registration with the same shortcut and gate is made again.
    controller.reconcile(shortcutA, true);
    EXPECT_EQ(scripted.take(), std::vector<std::string>{"register A"});
    EXPECT_EQ(controller.status(), of(Kind::active));

    // During the commit, not strict: B is stored, its candidate released at the end.
    EXPECT_TRUE(controller.transact(shortcutB, true, false, [this] {
        controller.invalidateIfUnusable(false);
        return true;
    }));
    EXPECT_EQ(controller.stored(), shortcutB);
    EXPECT_EQ(controller.status(), of(Kind::savedInactive));
    EXPECT_EQ(scripted.take(),
              (std::vector<std::string>{"register B", "unregister A", "unregister B"}));
    EXPECT_TRUE(scripted.live.empty());
    // Invalidation changes no status.
    const int before = changes;
    controller.invalidateIfUnusable(false);
    EXPECT_EQ(changes, before);
}

TEST_F(ShortcutController, AReconcileDuringACommitIsReplayedAfterItOrDropped) {
    activeA();
    // Naming another shortcut than the committed one: replayed.
    EXPECT_TRUE(controller.transact(shortcutB, true, true, [this] {
        controller.reconcile(shortcutA, true);
        // A nested transaction is refused.
        EXPECT_FALSE(controller.transact(shortcutA, true, false, [] { return true; }));
        return true;
    }));
    EXPECT_EQ(controller.stored(), shortcutA);
    EXPECT_EQ(controller.status(), of(Kind::active));
    EXPECT_EQ(scripted.take(), (std::vector<std::string>{"register B", "unregister A", "register A",
                                                         "unregister B"}));

    // Naming the committed shortcut: dropped.
    EXPECT_TRUE(controller.transact(shortcutB, true, true, [this] {
        controller.reconcile(shortcutB, true);
        return true;
    }));
    EXPECT_EQ(scripted.take(), (std::vector<std::string>{"register B", "unregister A"}));

    // A refused commit replays a request for a third value only.
    EXPECT_FALSE(controller.transact(shortcutA, true, true, [this] {
        controller.reconcile(std::nullopt, true);
        return false;
    }));
    EXPECT_EQ(controller.stored(), std::nullopt);
    EXPECT_EQ(controller.status(), of(Kind::unassigned));
    EXPECT_EQ(scripted.take(),
              (std::vector<std::string>{"register A", "unregister A", "unregister B"}));
}

TEST_F(ShortcutController, StatusesChangeOnlyWhenTheyDifferAndShutdownIsFinal) {
    EXPECT_EQ(controller.status(), of(Kind::unassigned));
    controller.reconcile(std::nullopt, true);
    EXPECT_EQ(changes, 0);
    controller.reconcile(shortcutA, false);
    EXPECT_EQ(controller.status(), of(Kind::savedInactive));
    EXPECT_TRUE(scripted.take().empty());
    controller.reconcile(shortcutA, true);
    EXPECT_EQ(controller.status(), of(Kind::active));
    EXPECT_EQ(changes, 2);
    // No shortcut with an open gate: released, unassigned.
    controller.reconcile(std::nullopt, true);
    EXPECT_EQ(controller.status(), of(Kind::unassigned));
    EXPECT_EQ(scripted.take(), (std::vector<std::string>{"register A", "unregister A"}));

    controller.reconcile(shortcutA, true);
    scripted.take();
    const auto handler = scripted.everyLease.back().second;
    controller.shutdown();
    EXPECT_EQ(controller.status(), of(Kind::unassigned));
    EXPECT_EQ(controller.stored(), std::nullopt);
    EXPECT_EQ(scripted.take(), std::vector<std::string>{"unregister A"});
    EXPECT_FALSE(controller.transact(shortcutB, true, false, [] { return true; }));
    controller.reconcile(shortcutB, true);
    EXPECT_TRUE(scripted.take().empty());
    handler();
    EXPECT_EQ(actions, 0);
}

TEST(ShortcutControllerOnTheRegistry, ATakenShortcutIsReportedOnceAndAPressOpensThroughTheCentre) {
    platform::sim::VirtualTime time;
    platform::sim::CallLog log;
    platform::sim::SimulatedHotKeyCenter center{time.mainLoop(), log};
    HotKeyRegistry registry(center);
    const HotKey::ScopedRegistry installed(registry);
    int actions = 0;
    int changes = 0;
    WindowSwitcherShortcutController controller(WindowHotKeyBackend::system(), [&] { ++actions; });
    controller.onChange = [&] { ++changes; };

    center.occupy(shortcutA.keyCode, platform::HotKeyModifiers::option,
                  platform::HotKeyStatus::alreadyTaken);
    controller.reconcile(shortcutA, true);
    controller.reconcile(shortcutA, true);
    EXPECT_EQ(controller.status(), failedWith(platform::HotKeyStatus::alreadyTaken));
    EXPECT_EQ(changes, 1);

    controller.reconcile(shortcutB, true);
    EXPECT_EQ(controller.status(), of(Kind::active));
    EXPECT_TRUE(center.press(shortcutB.keyCode, platform::HotKeyModifiers::option));
    time.runUntilIdle();
    EXPECT_EQ(actions, 1);
    controller.shutdown();
    EXPECT_FALSE(center.press(shortcutB.keyCode, platform::HotKeyModifiers::option)) << "released";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
