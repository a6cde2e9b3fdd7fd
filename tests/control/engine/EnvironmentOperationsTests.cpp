// get_environment and describe through the engine, over a fake environment whose facts each
// test sets: outside and inside the sandbox, with capabilities that work, wait for a permission
// or cannot work, settings that want what is out of reach, and an app that runs or not.
#include "control/engine/EnvironmentOperations.h"

#include "control/engine/SelfDescription.h"
#include "tests/control/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::EngineTest;

// Every capability works here: not sandboxed, a full build, every permission granted.
RuntimeFacts everythingGranted() {
    // The defaults already mean no sandbox evidence and a build with nothing left out, so only the
    // four flags below have to be set.
    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    facts.screenRecordingGranted = true;
    facts.systemDockPreferencesReadable = true;
    // This flag has no entry of its own in the reported facts, which show
    // automation_finder_refused instead.
    facts.automationFinderConfirmed = true;
    return facts;
}

// A plain object that each test creates for itself, not a gtest fixture, so the tests use TEST.
// That also lets a loop start with a fresh environment for each case.
struct EnvironmentTest : EngineTest {
    EnvironmentTest() {
        // Each call builds its engine from a copy of handlers, so the operations have to be
        // registered before the first call.
        addEnvironmentOperations(handlers);
        // This is the display of the first dock in cleanSettings. The second dock's DISPLAY-2
        // stays without a connected display.
        environment->displays_ = {FakeControlEnvironment::display("DISPLAY-1", "Studio", true)};
    }

    // Returns a reference to a copy held by this object, so the payload outlives a temporary
    // result. The next use overwrites that copy, and a reference taken earlier then shows the
    // newer payload.
    const JSONObject &payloadOf(const ControlResult &result) {
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_TRUE(result.ok()) << (result.error ? result.error->message : "");
        kept = result.payload;
        return kept;
    }

    JSONObject kept{};
};

TEST(EnvironmentOperations, ReportEverythingAvailableWithoutWarnings) {
    EnvironmentTest test;
    test.environment->facts = everythingGranted();
    test.environment->hiddenByUs = true;
    test.environment->running = true;
    const ControlResult result = test.call("get_environment");
    const JSONObject &payload = test.payloadOf(result);

    // The list is compared in order, so moving a key fails the test as much as dropping one.
    EXPECT_EQ(payload.keys(),
              (std::vector<std::string>{"sandboxed", "sandbox_evidence", "stripped", "facts",
                                        "capabilities", "unmet", "missing_permissions",
                                        "system_dock", "app"}));
    EXPECT_EQ(*payload["sandboxed"], JSONValue(false));
    EXPECT_EQ(*payload["sandbox_evidence"], JSONValue("none"));
    EXPECT_EQ(*payload["stripped"], JSONValue(false));
    EXPECT_EQ(payload["facts"]->serialized(),
              R"({"accessibility_trusted":true,"screen_recording_granted":true,)"
              R"("system_dock_preferences_readable":true,"system_dock_control_refused":false,)"
              R"("automation_finder_refused":false})");
    const JSONObject &capabilities = *payload["capabilities"]->objectValue();
    // A new capability changes this number, the summary below and the total of 25 used in the next
    // test.
    ASSERT_EQ(capabilities.count(), 25u);
    EXPECT_EQ(capabilities.keys().front(), "systemDockRead");
    EXPECT_EQ(capabilities.keys().back(), "windowTracking");
    for (const auto &[name, code] : capabilities) {
        EXPECT_EQ(code, JSONValue("available")) << name;
    }
    // Present, and empty.
    EXPECT_EQ(*payload["unmet"], JSONValue(JSONValue::Array{}));
    EXPECT_EQ(*payload["missing_permissions"], JSONValue(JSONValue::Array{}));
    EXPECT_EQ(*payload["app"], JSONValue(JSONObject{{"name", "Moorlane"}, {"running", true}}));
    EXPECT_EQ((*payload["system_dock"])["mode"]->serialized(), R"("replace")");

    EXPECT_EQ(result.summary, "This process does not run in the App Sandbox. 25 of 25 "
                              "capabilities can work here. Next to the macOS Dock: replace "
                              "(hidingSystemDock).");
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_FALSE(result.changed);
}

TEST(EnvironmentOperations, CountWhatWaitsForAPermissionAsAbleToWork) {
    EnvironmentTest test;
    RuntimeFacts facts = everythingGranted();
    // Two kinds of obstacle: a missing accessibility permission gives a needs: code, which still
    // counts as able to work, while the refused control of the macOS Dock gives an unavailable:
    // code, which does not.
    facts.accessibilityTrusted = false;
    facts.systemDockControlRefused = true;
    test.environment->facts = facts;
    const ControlResult result = test.call("get_environment");
    const JSONObject &payload = test.payloadOf(result);

    const JSONObject &capabilities = *payload["capabilities"]->objectValue();
    EXPECT_EQ(*capabilities["badges"], JSONValue("needs:accessibility"));
    EXPECT_EQ(*capabilities["systemDockControl"], JSONValue("unavailable:systemRefused"));
    // The number is counted from the payload, because one fact may affect several capabilities. If
    // 3 codes were unavailable, the summary would have to say 22 of 25 can work here, 3 cannot.
    std::int64_t cannot = 0;
    for (const auto &[name, code] : capabilities) {
        cannot += code.stringValue()->starts_with("unavailable:") ? 1 : 0;
    }
    // At zero the summary has no part about what cannot work, as the test before shows, and the
    // text built below would not fit.
    ASSERT_GT(cannot, 0);
    EXPECT_NE(result.summary.find(". " + std::to_string(25 - cannot) +
                                  " of 25 capabilities can "
                                  "work here, " +
                                  std::to_string(cannot) + " cannot. Next to "),
              std::string::npos)
        << result.summary;
}

TEST(EnvironmentOperations, NameTheSandboxTheBuildAndWhatTheSettingsWantInVain) {
    EnvironmentTest test;
    // Starts from the defaults, so none of the permissions set in everythingGranted are present
    // here.
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    facts.stripped = true;
    test.environment->facts = facts;
    // A wish that the sandbox makes impossible. It has to show up both as an entry in unmet and in
    // the text of the warning.
    test.settings.showBadges = true;
    const ControlResult result = test.call("get_environment");
    const JSONObject &payload = test.payloadOf(result);

    EXPECT_EQ(*payload["sandboxed"], JSONValue(true));
    EXPECT_EQ(*payload["sandbox_evidence"], JSONValue("entitlement"));
    EXPECT_EQ(*payload["stripped"], JSONValue(true));
    EXPECT_TRUE(result.summary.starts_with(
        "This process runs in the App Sandbox (evidence: entitlement); this build left out the "
        "code for outside the sandbox. "))
        << result.summary;
    EXPECT_TRUE(result.summary.ends_with(" Next to the macOS Dock: avoid (sandbox)."))
        << result.summary;

    // The expected number of entries comes from the same facts and settings, so the test need not
    // know which other settings also ask in vain.
    const RuntimeEnvironment runtime(facts);
    const auto wishes = runtime.unmetWishes(test.settings);
    const auto &unmet = *payload["unmet"]->arrayValue();
    ASSERT_EQ(unmet.size(), wishes.size());
    // Looked up by name, since the position depends on the other unmet wishes. Each entry must
    // have the key, because the lookup is dereferenced.
    const auto badges = std::find_if(unmet.begin(), unmet.end(), [](const JSONValue &entry) {
        return *entry["capability"] == JSONValue("badges");
    });
    ASSERT_NE(badges, unmet.end());
    EXPECT_EQ(*badges, JSONValue(JSONObject{{"capability", "badges"},
                                            {"state", "unavailable:sandbox"},
                                            {"settings", JSONValue::strings({"showBadges"})}}));
    // Unmet wishes are gathered into a single warning, each named with its setting, capability and
    // state code.
    ASSERT_EQ(result.warnings.size(), 1u);
    const std::string &warning = result.warnings.front();
    EXPECT_TRUE(warning.starts_with("The current settings ask for something this process reports "
                                    "as not available or not yet permitted: "))
        << warning;
    EXPECT_NE(warning.find("showBadges needs badges (unavailable:sandbox)"), std::string::npos)
        << warning;
    EXPECT_TRUE(warning.ends_with(
        ". The control layer sees its own permissions, not the app's: for a permission, the "
        "app's settings window leads the user there."))
        << warning;
}

TEST(EnvironmentOperations, ReportWhetherTheAppRunsOnlyWhenKnown) {
    // An empty optional means that this process cannot tell whether the app runs.
    const std::optional<bool> cases[] = {std::nullopt, true, false};
    for (const auto &running : cases) {
        EnvironmentTest test;
        test.environment->running = running;
        const JSONObject &payload = test.payloadOf(test.call("get_environment"));
        // The unknown case is reported as a JSON null under a key that is present, so a reader
        // cannot mistake it for an app that is not running.
        EXPECT_EQ(*(*payload["app"])["running"], running ? JSONValue(*running) : JSONValue());
    }
}

TEST(EnvironmentOperations, AnInheritedSandboxIsRefusedFirst) {
    EnvironmentTest test;
    // Unlike entitlement, which the other tests run under successfully, inherited evidence stops
    // the operation with an error.
    test.environment->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    for (const char *operation : {"get_environment", "describe"}) {
        const ControlResult result = test.call(operation);
        // ASSERT, because the next line dereferences the error, which is there only after a
        // failure.
        ASSERT_FALSE(result.ok()) << operation;
        EXPECT_EQ(result.error->code, ControlErrorCode::foreignSandbox) << operation;
    }
}

TEST(DescribeOperation, ReturnsTheGuideForTheRuntimeWhateverTheSettings) {
    EnvironmentTest test;
    test.environment->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    const ControlResult result = test.call("describe");
    ASSERT_TRUE(result.ok());
    // Adding an operation or an option changes these counts.
    EXPECT_EQ(result.summary,
              "Self-description of the Moorlane control layer: 27 operations, 44 options.");
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_FALSE(result.changed);
    // The expected payload is built from the facts alone, without any settings.
    EXPECT_EQ(result.payload,
              SelfDescription::payload(RuntimeEnvironment(test.environment->facts)));
    EXPECT_EQ(*(*result.payload["product"])["sandboxed"], JSONValue(true));

    // Both values differ from those of the first call, whose result is kept as a value, so equal
    // payloads show that the settings play no part.
    test.settings.iconSize = 80;
    test.settings.hideSystemDock = false;
    EXPECT_EQ(test.call("describe").payload, result.payload);

    // The counterpart: a change of the facts does reach the guide.
    test.environment->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::none;
    EXPECT_EQ(*(*test.call("describe").payload["product"])["sandboxed"], JSONValue(false));
}

TEST(EnvironmentOperations, AreRegisteredInTheEngine) {
    // The tests above register the handlers themselves, so only this one notices when the built-in
    // set lacks them.
    for (const char *operation : {"get_environment", "describe"}) {
        EXPECT_NE(OperationHandlers::builtIn()->find(operation), nullptr) << operation;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
