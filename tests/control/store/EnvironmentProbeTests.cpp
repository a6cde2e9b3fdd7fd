/*
 * Drives the probe through a set of callbacks backed by a fake system, then changes the fake's
 * answers and counts how often it was asked. The tests follow the choice of sandbox evidence,
 * which decides whether the system is questioned at all, which home directory is reported and
 * whether the helper's report reaches the facts. One test reads from several threads while notes
 * arrive. The last one replaces the fake with callbacks built over the simulated platform.
 */
#include "control/store/EnvironmentProbe.h"

#include "tests/control/store/SimulatedMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Evidence = RuntimeFacts::SandboxEvidence;

// Settable answers and a count of every question to the system.
struct FakeSystem {
    bool entitlement = false;
    bool variable = false;
    // The two homes differ so that a test can tell which one the probe used.
    std::string processHome = "/home/tester";
    std::optional<std::string> accountHome = "/Users/tester";
    // These three start as true, so a false in the facts shows that the question was skipped, not
    // that the system answered no.
    bool trusted = true;
    bool capture = true;
    bool dockReadable = true;
    // Both counts are atomic because the threaded test may run the callbacks from several readers
    // at once.
    std::atomic<int> entitlementAsked{0};
    std::atomic<int> systemAsked{0};

    // The callbacks hold a pointer to this object and read its fields when called. A fake must
    // therefore outlive its probe and stay in place, and a field changed after the probe is built
    // shows up at the next question.
    EnvironmentProbe::Services services() {
        EnvironmentProbe::Services services;
        services.ownEntitlementClaimsSandbox = [this] {
            ++entitlementAsked;
            return entitlement;
        };
        services.containerVariablePresent = [this] { return variable; };
        services.processHome = [this] { return processHome; };
        services.accountHome = [this] { return accountHome; };
        // This callback and the next two share one count, so a reading that asks each of them once
        // adds three.
        services.accessibilityTrusted = [this] {
            ++systemAsked;
            return trusted;
        };
        services.screenCaptureGranted = [this] {
            ++systemAsked;
            return capture;
        };
        services.systemDockPreferencesReadable = [this] {
            ++systemAsked;
            return dockReadable;
        };
        return services;
    }
};

TEST(EnvironmentProbe, EvidenceComesFromTheEntitlementFirstThenTheContainerVariable) {
    struct Case {
        bool entitlement, variable;
        Evidence evidence;
    };
    for (const Case test :
         {Case{false, false, Evidence::none}, Case{false, true, Evidence::inherited},
          Case{true, false, Evidence::entitlement}, Case{true, true, Evidence::entitlement}}) {
        // Each case needs a new probe, since the evidence stays as it was first found.
        FakeSystem system;
        system.entitlement = test.entitlement;
        system.variable = test.variable;
        EnvironmentProbe probe(system.services());
        EXPECT_EQ(probe.evidence(), test.evidence) << test.entitlement << test.variable;
        EXPECT_EQ(probe.sandboxed(), test.evidence != Evidence::none);
        EXPECT_EQ(probe.facts().sandboxEvidence, test.evidence);
        EXPECT_FALSE(probe.facts().stripped);
    }
}

TEST(EnvironmentProbe, EvidenceIsFixedAtItsFirstUse) {
    FakeSystem system;
    EnvironmentProbe probe(system.services());
    EXPECT_EQ(probe.evidence(), Evidence::none);
    // Both answers turn true only after the evidence was read. The variable is then seen live,
    // while the entitlement and the evidence keep their first values.
    system.variable = true;
    system.entitlement = true;
    EXPECT_TRUE(probe.containerVariablePresent());
    EXPECT_EQ(probe.evidence(), Evidence::none);
    EXPECT_FALSE(probe.ownEntitlementClaimsSandbox());
    // Two evidence readings and one direct question about the entitlement led to a single call.
    EXPECT_EQ(system.entitlementAsked, 1);
}

TEST(EnvironmentProbe, OutsideTheSandboxTheSystemIsAskedAndTheHelpersReportIsNotPassedOn) {
    FakeSystem system;
    EnvironmentProbe probe(system.services());
    probe.noteHelperOperations({HelperOperation::windowList}, {HelperPermission::accessibility});
    probe.noteSystemDockControlRefused(true);

    RuntimeFacts facts = probe.facts();
    EXPECT_TRUE(facts.accessibilityTrusted);
    EXPECT_TRUE(facts.screenRecordingGranted);
    EXPECT_TRUE(facts.systemDockPreferencesReadable);
    // Unlike the helper's report, a refusal of dock control is passed on outside the sandbox too.
    EXPECT_TRUE(facts.systemDockControlRefused);
    EXPECT_TRUE(facts.helperOperations.empty());
    EXPECT_TRUE(facts.helperMissingPermissions.empty());
    // This must be checked before the next call to facts(), which would raise the count to six.
    EXPECT_EQ(system.systemAsked, 3);
    // Asked afresh each time.
    system.trusted = false;
    EXPECT_FALSE(probe.facts().accessibilityTrusted);
    // These are two separate readings, equal because the fake does not change between them.
    EXPECT_EQ(probe.runtime().facts, probe.facts());

    // The process's home is the user's here ($HOME, which tests redirect), not the account's.
    EXPECT_EQ(probe.realHomeDirectory(), "/home/tester");
    EXPECT_EQ(probe.containerDirectory(), std::nullopt);
}

TEST(EnvironmentProbe, InsideTheSandboxNothingIsAskedAndTheHelpersReportIsKept) {
    FakeSystem system;
    // The variable alone is enough: with no entitlement the evidence is inherited, and the probe
    // counts as sandboxed.
    system.variable = true;
    system.processHome = "/Users/tester/Library/Containers/x/Data";
    EnvironmentProbe probe(system.services());
    probe.noteHelperOperations({HelperOperation::windowList, HelperOperation::badges},
                               {HelperPermission::screenRecording});
    probe.noteAutomationFinderRefused(true);

    const RuntimeFacts facts = probe.facts();
    // The fake would answer yes to all three, so these values come from not asking.
    EXPECT_FALSE(facts.accessibilityTrusted);
    EXPECT_FALSE(facts.screenRecordingGranted);
    EXPECT_FALSE(facts.systemDockPreferencesReadable);
    EXPECT_EQ(system.systemAsked, 0);
    EXPECT_EQ(facts.helperOperations,
              (std::set<HelperOperation>{HelperOperation::windowList, HelperOperation::badges}));
    EXPECT_EQ(facts.helperMissingPermissions,
              std::set<HelperPermission>{HelperPermission::screenRecording});
    EXPECT_TRUE(facts.automationFinderRefused);
    EXPECT_FALSE(facts.automationFinderConfirmed);

    // Inside the sandbox the account's home wins over the process's, which is reported as the
    // container instead.
    EXPECT_EQ(probe.realHomeDirectory(), "/Users/tester");
    EXPECT_EQ(probe.containerDirectory(), "/Users/tester/Library/Containers/x/Data");
    // Without an account entry the real home falls back to the process's: the container's.
    system.accountHome.reset();
    EXPECT_EQ(probe.realHomeDirectory(), probe.containerDirectory());
}

TEST(EnvironmentProbe, FinderNotesSetRefusedAndConfirmedOpposite) {
    FakeSystem system;
    EnvironmentProbe probe(system.services());
    // Before any note neither flag is set, so an unknown state differs from both a refusal and a
    // confirmation.
    EXPECT_FALSE(probe.facts().automationFinderRefused);
    EXPECT_FALSE(probe.facts().automationFinderConfirmed);
    probe.noteAutomationFinderRefused(false);
    EXPECT_FALSE(probe.facts().automationFinderRefused);
    EXPECT_TRUE(probe.facts().automationFinderConfirmed);
    probe.noteAutomationFinderRefused(true);
    EXPECT_TRUE(probe.facts().automationFinderRefused);
    EXPECT_FALSE(probe.facts().automationFinderConfirmed);
}

// Notes from one thread while others read: a reading never mixes two reports, and the
// evidence is computed once although every thread asks first.
TEST(EnvironmentProbe, ReadersNeverSeeHalfANote) {
    FakeSystem system;
    // Without the sandbox the helper's report would be dropped, each reading would look empty and
    // the test could not fail on a mixture.
    system.variable = true;
    EnvironmentProbe probe(system.services());
    // The two reports differ in operations and in permissions. A reading of windowList with no
    // missing permission, for example, matches neither and counts as mixed.
    const std::set<HelperOperation> first{HelperOperation::windowList};
    const std::set<HelperOperation> second{HelperOperation::badges, HelperOperation::quitApp};
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader) {
        // The threads use the locals by reference, so they have to be joined before the test
        // returns.
        readers.emplace_back([&] {
            // At least one reading each, even when the notes end before the thread starts.
            do {
                const RuntimeFacts facts = probe.facts();
                const bool one = facts.helperOperations == first &&
                                 facts.helperMissingPermissions ==
                                     std::set<HelperPermission>{HelperPermission::accessibility};
                const bool two =
                    facts.helperOperations == second && facts.helperMissingPermissions.empty();
                // A reader may run before the first note, when no operations are known yet.
                const bool none = facts.helperOperations.empty();
                // The condition covers all three flags: a reading that matches any of them adds 0,
                // any other adds 1.
                mixed += one || two || none ? 0 : 1;
            } while (!done);
        });
    }
    // Even rounds write the first report and odd rounds the second, so each note replaces a
    // different one.
    for (int round = 0; round < 2000; ++round) {
        if (round % 2 == 0) {
            probe.noteHelperOperations(first, {HelperPermission::accessibility});
        } else {
            probe.noteHelperOperations(second, {});
        }
    }
    // Set only after the last note, so readers keep reading during the whole loop and leave at
    // their next check.
    done = true;
    for (auto &reader : readers) {
        reader.join();
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(system.entitlementAsked, 1);
}

// Over the platform: the permissions and the dock's domain come from the simulated desktop.
TEST(EnvironmentProbe, OverThePlatformTheFactsComeFromTheDescribedDesktop) {
    SimulatedMachine machine;
    EnvironmentProbe probe(EnvironmentProbe::Services::over(machine.platform()));
    // No code signing here, and no container unless the variable says so.
    EXPECT_FALSE(probe.ownEntitlementClaimsSandbox());
    // The expectation follows the real environment of the test process, so it holds whether or not
    // the variable is set there.
    EXPECT_EQ(probe.sandboxed(),
              std::getenv(std::string(EnvironmentProbe::containerVariable).c_str()) != nullptr);
    EXPECT_FALSE(probe.facts().accessibilityTrusted);
    EXPECT_TRUE(probe.facts().systemDockPreferencesReadable); // the standard dock's
    EXPECT_EQ(probe.realHomeDirectory(), machine.home().native());

    // The description changes after the probe was built, and the next facts follow it.
    machine.describe(R"({"permissions": {"accessibility": true, "screenCapture": true},
                         "systemDock": {"preferences": {}}})");
    EXPECT_TRUE(probe.facts().accessibilityTrusted);
    EXPECT_TRUE(probe.facts().screenRecordingGranted);
    // An empty set of preferences counts as unreadable, just as the null below does.
    EXPECT_FALSE(probe.facts().systemDockPreferencesReadable);
    machine.describe(R"({"systemDock": {"preferences": null}})");
    EXPECT_FALSE(probe.facts().systemDockPreferencesReadable);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
