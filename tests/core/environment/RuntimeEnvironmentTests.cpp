/*
 * Checks how a set of RuntimeFacts becomes an answer for each Capability: what the process can do
 * itself, what it can do with the helper's aid, who would act and which permission stands behind
 * it. The shared capabilityTable gives each capability a rule and its helper operations, and
 * several tests look up that rule in a local table of expected answers. availability() and
 * permission() are checked against the process's own facts, while usable() and source() also take
 * in the helper's operations. The remaining tests fix the codes, raw texts and case order of the
 * enumerations involved.
 */
#include "core/environment/RuntimeEnvironment.h"

#include "foundation/Coding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Evidence = RuntimeFacts::SandboxEvidence;
using Op = HelperOperation;

Availability needs(Permission p) { return Availability::needsPermission(p); }
Availability unavailable(Unavailability u) { return Availability::unavailable(u); }
const Availability available = Availability::available();

// Grants what the process can hold by itself and leaves the sandbox evidence, the stripped flag,
// both refusals and the Finder confirmation at their defaults. Tests start from here and change a
// few facts, so a different answer can be put down to those.
RuntimeFacts fullFacts() {
    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    facts.screenRecordingGranted = true;
    facts.systemDockPreferencesReadable = true;
    return facts;
}

// The capability table: each capability's rule and the helper operations it needs.
enum class Rule { A, B, C, D, E, F, G, H, always };
// The rule selects a row in a test's table of expected answers, and operations holds what the
// helper must offer, in full, to stand in for the capability. An empty set means that the helper
// can't stand in.
struct CapabilityLine {
    Capability capability;
    Rule rule;
    std::set<Op> operations;
};
// Rows must follow the declaration order of Capability, because tests compare a row's index with
// the enumeration and with table(). A new capability needs a row at the same place, and the two
// counts of 25 further down have to change with it.
const CapabilityLine capabilityTable[] = {
    {Capability::systemDockRead, Rule::B, {}},
    {Capability::systemDockControl,
     Rule::C,
     {Op::systemDockRead, Op::systemDockHide, Op::systemDockRestore, Op::systemDockEdgeClamp}},
    {Capability::badges, Rule::A, {Op::badges}},
    {Capability::windowList, Rule::A, {Op::windowList, Op::windowAction}},
    {Capability::windowPresence, Rule::G, {}},
    {Capability::windowPlacement, Rule::A, {Op::windowList, Op::windowPlace, Op::windowAction}},
    {Capability::windowAvoidance, Rule::A, {Op::windowList, Op::windowAvoid}},
    {Capability::quitOtherApps, Rule::D, {Op::quitApp}},
    {Capability::trash, Rule::D, {Op::trashShow}},
    {Capability::emptyTrash, Rule::E, {Op::trashEmpty}},
    {Capability::itemsByPath, Rule::F, {}},
    {Capability::globalShortcut, Rule::always, {}},
    {Capability::keyboardNavigation, Rule::G, {}},
    {Capability::keyboardCommands, Rule::A, {Op::keyCommand}},
    {Capability::loginItem, Rule::always, {}},
    {Capability::fullScreenMakeRoom, Rule::A, {Op::windowList, Op::fullScreenMakeRoom}},
    {Capability::windowPictures, Rule::H, {Op::windowList, Op::windowPicture}},
    {Capability::systemDockRelocation, Rule::A, {}},
    {Capability::pointerGuardTap, Rule::A, {}},
    {Capability::pointerGuardWarp, Rule::G, {}},
    {Capability::folderThumbnails, Rule::always, {}},
    {Capability::dropIntoFolders, Rule::G, {}},
    {Capability::dragOutOfPanels, Rule::G, {}},
    {Capability::hideOtherApps, Rule::always, {}},
    {Capability::windowTracking, Rule::A, {Op::windowList, Op::windowAction, Op::windowEvents}},
};

TEST(RuntimeEnvironment, CapabilityTableMatchesCaseOrderAndHelperOperations) {
    // Stops the test on a length mismatch, since the loop indexes both sequences together.
    ASSERT_EQ(std::size(capabilityTable), rawEnumEntries<Capability>().size());
    for (std::size_t i = 0; i < std::size(capabilityTable); ++i) {
        const auto &line = capabilityTable[i];
        SCOPED_TRACE(rawValue(line.capability));
        EXPECT_EQ(rawEnumEntries<Capability>()[i].value, line.capability);
        const auto operations = helperOperations(line.capability);
        EXPECT_EQ(std::set<Op>(operations.begin(), operations.end()), line.operations);
    }
}

// Every capability under facts that reach each step of its rule; entitlement and inherited
// sandbox evidence must answer alike.
TEST(RuntimeEnvironment, AvailabilityFollowsEachCapabilityRule) {
    // The two sandboxed sets show that the sandbox is judged first. With everything granted but
    // stripped, badges answers sandbox and not strippedBuild, and with nothing granted it answers
    // sandbox and not a missing accessibility permission.
    RuntimeFacts sandboxedStripped = fullFacts();
    sandboxedStripped.stripped = true;
    RuntimeFacts sandboxedBare;
    RuntimeFacts stripped = fullFacts();
    // Everything stays granted here, so a strippedBuild answer comes from the stripped flag alone.
    // Rules F, G, H and always don't heed the flag and stay available.
    stripped.stripped = true;
    RuntimeFacts bare; // outside the sandbox, nothing granted, preferences unreadable
    RuntimeFacts full = fullFacts();
    // Only rules C and E react to these refusals, in different ways: the Dock refusal makes
    // control systemRefused, while the Finder refusal turns emptying the trash into a missing
    // automationFinder permission. Before a refusal, emptying the trash counts as available even
    // with nothing granted.
    RuntimeFacts refused = fullFacts();
    refused.systemDockControlRefused = true;
    refused.automationFinderRefused = true;
    RuntimeFacts readableOnly = fullFacts(); // preferences readable, no permission
    readableOnly.accessibilityTrusted = false;
    readableOnly.screenRecordingGranted = false;

    const auto sandbox = unavailable(Unavailability::sandbox);
    const auto unverified = unavailable(Unavailability::notVerifiedInSandbox);
    const auto strippedBuild = unavailable(Unavailability::strippedBuild);
    const auto systemRefused = unavailable(Unavailability::systemRefused);
    const auto accessibility = needs(Permission::accessibility);
    const auto screen = needs(Permission::screenRecording);
    const auto finder = needs(Permission::automationFinder);
    // Reading a row from left to right gives the rule's order of checks. For rule C the sandbox
    // comes first, then the stripped build, then unreadable preferences or a refused control, both
    // of which answer systemRefused. Rule B differs from C only in ignoring the refusal.
    const struct {
        Rule rule;
        Availability sandboxedStripped, sandboxedBare, stripped, bare, full, refused, readableOnly;
    } rules[] = {
        {Rule::A, sandbox, sandbox, strippedBuild, accessibility, available, available,
         accessibility},
        {Rule::B, sandbox, sandbox, strippedBuild, systemRefused, available, available, available},
        {Rule::C, sandbox, sandbox, strippedBuild, systemRefused, available, systemRefused,
         available},
        {Rule::D, sandbox, sandbox, strippedBuild, available, available, available, available},
        {Rule::E, sandbox, sandbox, strippedBuild, available, available, finder, available},
        {Rule::F, sandbox, sandbox, available, available, available, available, available},
        {Rule::G, unverified, unverified, available, available, available, available, available},
        {Rule::H, unverified, unverified, available, screen, available, available, screen},
        {Rule::always, available, available, available, available, available, available, available},
    };
    for (const auto &line : capabilityTable) {
        SCOPED_TRACE(rawValue(line.capability));
        // The rule's enum value is the row index, so always, the ninth enumerator, reads row 8.
        // The assertion below stops the test if the rows are no longer in the order of Rule.
        const auto &expected = rules[static_cast<int>(line.rule)];
        ASSERT_EQ(expected.rule, line.rule);
        for (Evidence evidence : {Evidence::entitlement, Evidence::inherited}) {
            sandboxedStripped.sandboxEvidence = evidence;
            sandboxedBare.sandboxEvidence = evidence;
            EXPECT_EQ(RuntimeEnvironment(sandboxedStripped).availability(line.capability),
                      expected.sandboxedStripped);
            EXPECT_EQ(RuntimeEnvironment(sandboxedBare).availability(line.capability),
                      expected.sandboxedBare);
        }
        EXPECT_EQ(RuntimeEnvironment(stripped).availability(line.capability), expected.stripped);
        EXPECT_EQ(RuntimeEnvironment(bare).availability(line.capability), expected.bare);
        EXPECT_EQ(RuntimeEnvironment(full).availability(line.capability), expected.full);
        EXPECT_EQ(RuntimeEnvironment(refused).availability(line.capability), expected.refused);
        EXPECT_EQ(RuntimeEnvironment(readableOnly).availability(line.capability),
                  expected.readableOnly);
        // The fixed environment answers as the readable one without permissions.
        EXPECT_EQ(RuntimeEnvironment::unrestricted().availability(line.capability),
                  expected.readableOnly);
        // can() has to be true for available alone: a capability that needs a permission, such as
        // badges under the bare facts, gives false.
        EXPECT_EQ(RuntimeEnvironment(full).can(line.capability), expected.full.isAvailable());
        EXPECT_EQ(RuntimeEnvironment(bare).can(line.capability), expected.bare.isAvailable());
    }
}

TEST(RuntimeEnvironment, UsableCountsTheHelperOnlyForWhatTheProcessCannotDo) {
    const std::set<Op> dockOps = {Op::systemDockRead, Op::systemDockHide, Op::systemDockRestore,
                                  Op::systemDockEdgeClamp};
    const std::set<HelperPermission> noAccessibility = {HelperPermission::accessibility};
    const std::set<HelperPermission> neither = {HelperPermission::accessibility,
                                                HelperPermission::screenRecording};
    const std::set<HelperPermission> noScreen = {HelperPermission::screenRecording};
    // The helper counts only when it offers the whole set of operations for the capability: with
    // three of the four Dock operations, systemDockControl keeps its sandbox answer. Then the
    // helper's missing permissions are held against those operations. For windowPictures,
    // windowList needs accessibility and windowPicture needs screen recording, so with both
    // missing accessibility is reported first, and screen recording shows once it is the only one
    // left. keyCommand needs accessibility, so a missing screen recording doesn't affect it.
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
        RuntimeFacts facts;
        // The badges case is the one outside the sandbox. The process could act there once
        // accessibility is granted, so the answer stays at that permission although the helper
        // offers badges and lacks nothing.
        facts.sandboxEvidence = c.evidence;
        facts.systemDockPreferencesReadable = true;
        facts.helperOperations = c.operations;
        facts.helperMissingPermissions = c.missing;
        const RuntimeEnvironment environment(facts);
        EXPECT_EQ(environment.usable(c.capability), c.expected);
    }
}

// In the sandbox a helper that offers everything stands in for exactly the capabilities with
// helper operations; its missing permissions show in usable() but never in source().
TEST(RuntimeEnvironment, HelperStandsInForEveryCapabilityWithOperations) {
    // The app's own permissions are granted throughout this test, yet the helper's missing ones
    // still show, because the two are tracked separately.
    RuntimeFacts facts = fullFacts();
    facts.sandboxEvidence = Evidence::entitlement;
    for (const auto &entry : rawEnumEntries<Op>()) {
        facts.helperOperations.insert(entry.value);
    }
    RuntimeFacts lacking = facts;
    lacking.helperMissingPermissions = {HelperPermission::accessibility,
                                        HelperPermission::screenRecording};
    RuntimeFacts noHelper = fullFacts();
    noHelper.sandboxEvidence = Evidence::inherited;
    const RuntimeEnvironment helped(facts), helpedLacking(lacking), alone(noHelper);

    for (const auto &line : capabilityTable) {
        SCOPED_TRACE(rawValue(line.capability));
        const Availability own = helped.availability(line.capability);
        // An operation without a permission gives an empty optional, which never equals
        // accessibility, so quitApp counts as false. Accessibility alone is enough to predict the
        // lacking helper's answer: the one capability that needs screen recording, windowPictures,
        // also needs windowList and so reports accessibility first.
        const bool needsAccessibility =
            std::any_of(line.operations.begin(), line.operations.end(), [](Op op) {
                return requiredPermission(op) == HelperPermission::accessibility;
            });
        // This branch has to come before the check for empty operations, because the rows with
        // rule always have no operations either but are served by the app even inside the sandbox.
        if (line.rule == Rule::always) {
            EXPECT_EQ(helped.usable(line.capability), available);
            EXPECT_EQ(helped.source(line.capability), CapabilitySource::app);
        } else if (line.operations.empty()) {
            EXPECT_EQ(helped.usable(line.capability), own);
            EXPECT_EQ(helpedLacking.usable(line.capability), own);
            EXPECT_EQ(helped.source(line.capability), CapabilitySource::unavailable);
        } else {
            EXPECT_EQ(helped.usable(line.capability), available);
            EXPECT_EQ(helpedLacking.usable(line.capability),
                      needsAccessibility ? needs(Permission::accessibility) : available);
            EXPECT_EQ(helped.source(line.capability), CapabilitySource::helper);
            // A missing permission leaves the helper as the source, since it is still the one that
            // would act once the permission is granted.
            EXPECT_EQ(helpedLacking.source(line.capability), CapabilitySource::helper);
        }
        EXPECT_EQ(alone.usable(line.capability), alone.availability(line.capability));
        EXPECT_EQ(alone.source(line.capability), line.rule == Rule::always
                                                     ? CapabilitySource::app
                                                     : CapabilitySource::unavailable);
    }
}

TEST(RuntimeEnvironment, SourceIsTheAppWheneverItCouldActWithAPermission) {
    RuntimeFacts facts; // outside the sandbox, nothing granted, preferences unreadable
    facts.helperOperations = {Op::badges, Op::systemDockRead, Op::systemDockHide,
                              Op::systemDockRestore, Op::systemDockEdgeClamp};
    const RuntimeEnvironment environment(facts);
    EXPECT_EQ(environment.source(Capability::badges), CapabilitySource::app); // needs a permission
    // Unreadable preferences leave the macOS Dock to the helper outside the sandbox too.
    EXPECT_EQ(environment.source(Capability::systemDockControl), CapabilitySource::helper);
    // The helper offers the systemDockRead operation, but the capability of the same name lists no
    // helper operations, so nobody is named as its source.
    EXPECT_EQ(environment.source(Capability::systemDockRead), CapabilitySource::unavailable);

    // Stripping turns badges from a missing permission, which the app could still obtain, into
    // strippedBuild, which no grant can lift, and the source moves to the helper.
    facts.stripped = true;
    EXPECT_EQ(RuntimeEnvironment(facts).source(Capability::badges), CapabilitySource::helper);
}

TEST(RuntimeEnvironment, PermissionBehindEachCapabilityIgnoresWhatIsGranted) {
    RuntimeFacts granted = fullFacts(); // every permission granted, Finder confirmed
    granted.automationFinderConfirmed = true;
    RuntimeFacts stripped = granted;
    stripped.stripped = true;
    RuntimeFacts sandboxed = granted;
    sandboxed.sandboxEvidence = Evidence::inherited;
    using P = std::optional<Permission>;
    const P none;
    // permission() names what a capability depends on, even once it is granted, but only where a
    // permission could decide the outcome. A stripped build loses the entries of rules A and E
    // because no grant would help there, rule H keeps screen recording because stripping doesn't
    // affect it, and the sandbox clears the whole column. Rules B and C stay empty, since what
    // blocks them is unreadable preferences or a refusal.
    const struct {
        Rule rule;
        P granted, stripped, sandboxed;
    } rules[] = {
        {Rule::A, Permission::accessibility, none, none},
        {Rule::B, none, none, none},
        {Rule::C, none, none, none},
        {Rule::D, none, none, none},
        {Rule::E, Permission::automationFinder, none, none},
        {Rule::F, none, none, none},
        {Rule::G, none, none, none},
        {Rule::H, Permission::screenRecording, Permission::screenRecording, none},
        {Rule::always, none, none, none},
    };
    for (const auto &line : capabilityTable) {
        SCOPED_TRACE(rawValue(line.capability));
        const auto &expected = rules[static_cast<int>(line.rule)];
        EXPECT_EQ(RuntimeEnvironment(granted).permission(line.capability), expected.granted);
        EXPECT_EQ(RuntimeEnvironment(stripped).permission(line.capability), expected.stripped);
        EXPECT_EQ(RuntimeEnvironment(sandboxed).permission(line.capability), expected.sandboxed);
    }
}

TEST(RuntimeEnvironment, StandingOfEachPermission) {
    // Accessibility and screen recording are either granted or missing, whereas automationFinder
    // has a third state, askedAtFirstUse, for neither refused nor confirmed. In the last case the
    // Finder is both refused and confirmed, and the answer missing shows that the refusal wins.
    const struct {
        bool trusted, screen, finderRefused, finderConfirmed;
        PermissionStanding accessibility, automationFinder, screenRecording;
    } cases[] = {
        {false, false, false, false, PermissionStanding::missing,
         PermissionStanding::askedAtFirstUse, PermissionStanding::missing},
        {true, true, false, true, PermissionStanding::granted, PermissionStanding::granted,
         PermissionStanding::granted},
        {true, false, true, false, PermissionStanding::granted, PermissionStanding::missing,
         PermissionStanding::missing},
        {false, true, true, true, PermissionStanding::missing, PermissionStanding::missing,
         PermissionStanding::granted},
    };
    for (const auto &c : cases) {
        RuntimeFacts facts;
        facts.accessibilityTrusted = c.trusted;
        facts.screenRecordingGranted = c.screen;
        facts.automationFinderRefused = c.finderRefused;
        facts.automationFinderConfirmed = c.finderConfirmed;
        const RuntimeEnvironment environment(facts);
        EXPECT_EQ(environment.standing(Permission::accessibility), c.accessibility);
        EXPECT_EQ(environment.standing(Permission::automationFinder), c.automationFinder);
        EXPECT_EQ(environment.standing(Permission::screenRecording), c.screenRecording);
    }
}

TEST(RuntimeEnvironment, TableEvidenceAndTheUnrestrictedEnvironment) {
    // Stripped facts with a helper for badges make the two views differ: source() would name the
    // helper, while table() must still report strippedBuild.
    RuntimeFacts facts = fullFacts();
    facts.stripped = true;
    facts.helperOperations = {Op::badges};
    const RuntimeEnvironment environment(facts);
    const auto table = environment.table();
    ASSERT_EQ(table.size(), 25u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].capability, capabilityTable[i].capability);
        EXPECT_EQ(table[i].availability, environment.availability(table[i].capability));
    }
    // The helper is not counted in the table.
    EXPECT_EQ(table[caseIndex(Capability::badges)].availability,
              unavailable(Unavailability::strippedBuild));

    // The first flag outranks the second, so both together give entitlement and not inherited.
    EXPECT_EQ(RuntimeFacts::evidence(true, true), Evidence::entitlement);
    EXPECT_EQ(RuntimeFacts::evidence(true, false), Evidence::entitlement);
    EXPECT_EQ(RuntimeFacts::evidence(false, true), Evidence::inherited);
    EXPECT_EQ(RuntimeFacts::evidence(false, false), Evidence::none);

    // The unrestricted environment grants no permissions: it equals default facts with readable
    // preferences, so badges there still needs accessibility.
    RuntimeFacts expected;
    expected.systemDockPreferencesReadable = true;
    EXPECT_EQ(RuntimeEnvironment::unrestricted(), RuntimeEnvironment(expected));
    EXPECT_FALSE(RuntimeEnvironment::unrestricted().sandboxed());
    EXPECT_EQ(RuntimeEnvironment::unrestricted().standing(Permission::automationFinder),
              PermissionStanding::askedAtFirstUse);
}

TEST(Availability, CodesAndEquality) {
    EXPECT_EQ(available.code(), "available");
    // The code is the kind, then a colon and the raw text of the permission or reason; available
    // has no second part.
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
    // Checking the last index along with the count catches a case added at the end as well as one
    // moved away from it.
    EXPECT_EQ(rawEnumEntries<Capability>()[24].value, Capability::windowTracking);
    EXPECT_EQ(rawValue(Capability::keyboardCommands), "keyboardCommands");
    EXPECT_EQ(fromRaw<Evidence>("inherited"), Evidence::inherited);
    EXPECT_EQ(fromRaw<Unavailability>("Sandbox"), std::nullopt);
    EXPECT_EQ(rawEnumEntries<HelperOperation>().size(), 18u);
}

TEST(RuntimeEnvironment, EnumerationsAreCodedAsTheirRawTexts) {
    EXPECT_EQ(encodeValue(PermissionStanding::askedAtFirstUse), "askedAtFirstUse");
    EXPECT_EQ(encodeValue(CapabilitySource::unavailable), "unavailable");
    EXPECT_EQ(encodeValue(Evidence::entitlement), "entitlement");
    EXPECT_EQ(decodeValue<Capability>("dragOutOfPanels"), Capability::dragOutOfPanels);
    EXPECT_EQ(decodeValue<Permission>("automationFinder"), Permission::automationFinder);
    EXPECT_EQ(decodeValue<Unavailability>("strippedBuild"), Unavailability::strippedBuild);
    EXPECT_EQ(decodeValue<CapabilitySource>("helper"), CapabilitySource::helper);
    EXPECT_EQ(decodeValue<PermissionStanding>("granted"), PermissionStanding::granted);
    // decodeValue() throws where fromRaw() returns nullopt, so an unknown or wrongly cased text
    // fails decoding instead of passing as an empty value.
    EXPECT_THROW(decodeValue<PermissionStanding>("Granted"), DecodingError);
    EXPECT_THROW(decodeValue<CapabilitySource>("nobody"), DecodingError);
    EXPECT_THROW(decodeValue<Evidence>(""), DecodingError);
    EXPECT_EQ(fromRaw<Permission>("fullDiskAccess"), std::nullopt);
    EXPECT_EQ(rawEnumEntries<PermissionStanding>()[2].value, PermissionStanding::askedAtFirstUse);
    EXPECT_EQ(rawEnumEntries<CapabilitySource>()[1].value, CapabilitySource::helper);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
