/*
 * Checks RuntimeEnvironment through the core/geometry headers, with the expected answers written
 * out per capability. One test puts a sample of capabilities under four sets of facts and reads
 * availability(), which looks at the process alone. Another gives usable() a helper with various
 * operations and missing permissions, to see when it takes the process's place. The rest cover the
 * text codes of Availability, and the raw texts and order of enumerations including
 * CameraHousingMode and TileSlot.
 */
#include "core/geometry/RuntimeEnvironment.h"

#include "core/geometry/CameraHousingMode.h"
#include "core/geometry/TileSlot.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {

using Evidence = RuntimeFacts::SandboxEvidence;
using Op = HelperOperation;

Availability needs(Permission p) { return Availability::needsPermission(p); }
Availability unavailable(Unavailability u) { return Availability::unavailable(u); }
const Availability available = Availability::available();

// Describes a process outside the sandbox that holds both permissions and can read the Dock
// preferences; what isn't set here, such as the refusals, keeps its default.
RuntimeFacts fullFacts() {
    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    facts.screenRecordingGranted = true;
    facts.systemDockPreferencesReadable = true;
    return facts;
}

TEST(RuntimeEnvironment, AvailabilityFollowsEachCapabilityRule) {
    RuntimeFacts sandboxedStripped = fullFacts();
    // The stripped flag is set as well as the sandbox evidence, so the first column shows that the
    // sandbox answer outranks strippedBuild.
    sandboxedStripped.sandboxEvidence = Evidence::inherited;
    sandboxedStripped.stripped = true;
    RuntimeFacts stripped = fullFacts();
    stripped.stripped = true;
    RuntimeFacts bare; // outside the sandbox, nothing granted, preferences unreadable
    RuntimeFacts refused = fullFacts();
    // Both refusals are set together, but they touch different rows: control of the Dock becomes
    // systemRefused and emptying the trash needs automationFinder, while the other rows remain
    // available.
    refused.systemDockControlRefused = true;
    refused.automationFinderRefused = true;

    const auto sandbox = unavailable(Unavailability::sandbox);
    const auto unverified = unavailable(Unavailability::notVerifiedInSandbox);
    const auto strippedBuild = unavailable(Unavailability::strippedBuild);
    const auto systemRefused = unavailable(Unavailability::systemRefused);
    // The badges row runs through the order of checks: sandbox, then strippedBuild, then the
    // missing accessibility permission, and available once that is granted. windowPictures ignores
    // the stripped build, and itemsByPath is held back by nothing but the sandbox in these
    // columns.
    const struct {
        Capability capability;
        Availability sandboxedStripped, stripped, bare, refused;
    } cases[] = {
        {Capability::systemDockRead, sandbox, strippedBuild, systemRefused, available},
        {Capability::systemDockControl, sandbox, strippedBuild, systemRefused, systemRefused},
        {Capability::badges, sandbox, strippedBuild, needs(Permission::accessibility), available},
        {Capability::quitOtherApps, sandbox, strippedBuild, available, available},
        {Capability::emptyTrash, sandbox, strippedBuild, available,
         needs(Permission::automationFinder)},
        {Capability::itemsByPath, sandbox, available, available, available},
        {Capability::keyboardNavigation, unverified, available, available, available},
        {Capability::windowPictures, unverified, available, needs(Permission::screenRecording),
         available},
        {Capability::loginItem, available, available, available, available},
        {Capability::windowTracking, sandbox, strippedBuild, needs(Permission::accessibility),
         available},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.capability));
        EXPECT_EQ(RuntimeEnvironment(sandboxedStripped).availability(c.capability),
                  c.sandboxedStripped);
        EXPECT_EQ(RuntimeEnvironment(stripped).availability(c.capability), c.stripped);
        EXPECT_EQ(RuntimeEnvironment(bare).availability(c.capability), c.bare);
        EXPECT_EQ(RuntimeEnvironment(refused).availability(c.capability), c.refused);
    }
}

TEST(RuntimeEnvironment, UsableCountsTheHelperOnlyForWhatTheProcessCannotDo) {
    const std::set<Op> dockOps = {Op::systemDockRead, Op::systemDockHide, Op::systemDockRestore,
                                  Op::systemDockEdgeClamp};
    const std::set<HelperPermission> noAccessibility = {HelperPermission::accessibility};
    const std::set<HelperPermission> neither = {HelperPermission::accessibility,
                                                HelperPermission::screenRecording};
    const std::set<HelperPermission> noScreen = {HelperPermission::screenRecording};
    // Each case states the helper's operations and the permissions it lacks. Dropping
    // systemDockEdgeClamp leaves three of the four operations that systemDockControl needs, so the
    // helper doesn't count and the sandbox answer stays. An offer of Dock operations does nothing
    // for systemDockRead, which the helper can't stand in for. With neither permission held,
    // windowPictures reports accessibility before screen recording.
    const struct {
        const char *name;
        Evidence evidence;
        std::set<Op> operations;
        std::set<HelperPermission> missing;
        Capability capability;
        Availability expected;
    } cases[] = {
        {"helper lacks accessibility", Evidence::entitlement, dockOps, noAccessibility,
         Capability::systemDockControl, needs(Permission::accessibility)},
        {"helper holds it",
         Evidence::entitlement,
         dockOps,
         {},
         Capability::systemDockControl,
         available},
        {"one operation not offered",
         Evidence::entitlement,
         {Op::systemDockRead, Op::systemDockHide, Op::systemDockRestore},
         {},
         Capability::systemDockControl,
         unavailable(Unavailability::sandbox)},
        {"no helper operations for the capability",
         Evidence::entitlement,
         dockOps,
         {},
         Capability::systemDockRead,
         unavailable(Unavailability::sandbox)},
        {"pictures, both missing",
         Evidence::inherited,
         {Op::windowList, Op::windowPicture},
         neither,
         Capability::windowPictures,
         needs(Permission::accessibility)},
        {"pictures, screen recording missing",
         Evidence::inherited,
         {Op::windowList, Op::windowPicture},
         noScreen,
         Capability::windowPictures,
         needs(Permission::screenRecording)},
        {"a needed permission is never replaced by the helper",
         Evidence::none,
         {Op::badges},
         {},
         Capability::badges,
         needs(Permission::accessibility)},
        {"keyboard commands through the helper",
         Evidence::inherited,
         {Op::keyCommand},
         noScreen,
         Capability::keyboardCommands,
         available},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The process holds no permission of its own in these cases, so an available result can
        // only come from the helper. Outside the sandbox, badges keeps asking for accessibility
        // even with a helper that could act.
        RuntimeFacts facts;
        facts.sandboxEvidence = c.evidence;
        facts.systemDockPreferencesReadable = true;
        facts.helperOperations = c.operations;
        facts.helperMissingPermissions = c.missing;
        const RuntimeEnvironment environment(facts);
        EXPECT_EQ(environment.usable(c.capability), c.expected);
    }
}

TEST(Availability, CodesAndEquality) {
    EXPECT_EQ(available.code(), "available");
    // Both kinds with a detail share one pattern, the kind, a colon and the raw text of the
    // detail, and the detail also takes part in equality.
    EXPECT_EQ(needs(Permission::automationFinder).code(), "needs:automationFinder");
    EXPECT_EQ(unavailable(Unavailability::notVerifiedInSandbox).code(),
              "unavailable:notVerifiedInSandbox");
    EXPECT_TRUE(available.isAvailable());
    EXPECT_FALSE(needs(Permission::accessibility).isAvailable());
    EXPECT_NE(needs(Permission::accessibility), needs(Permission::screenRecording));
    EXPECT_NE(unavailable(Unavailability::sandbox), unavailable(Unavailability::strippedBuild));
}

TEST(RuntimeEnvironment, RawTextsAndCaseOrder) {
    EXPECT_EQ(rawEnumEntries<Capability>().size(), 25u);
    EXPECT_EQ(rawEnumEntries<Capability>()[24].value, Capability::windowTracking);
    EXPECT_EQ(rawValue(Capability::keyboardCommands), "keyboardCommands");
    EXPECT_EQ(fromRaw<Evidence>("inherited"), Evidence::inherited);
    EXPECT_EQ(fromRaw<Unavailability>("Sandbox"), std::nullopt);
    EXPECT_EQ(rawEnumEntries<HelperOperation>().size(), 18u);
    EXPECT_EQ(fromRaw<CameraHousingMode>("hide"), CameraHousingMode::hide);
    // Raw texts are case-sensitive, so Hide finds nothing although hide is a case.
    EXPECT_EQ(fromRaw<CameraHousingMode>("Hide"), std::nullopt);
    // caseIndex() counts from zero in declaration order, so hide is the second case and
    // flexibleSpacer the fifth.
    EXPECT_EQ(caseIndex(CameraHousingMode::hide), 1u);
    EXPECT_EQ(caseIndex(TileSlot::flexibleSpacer), 4u);
}

} // namespace
} // namespace moorlane
