/*
 * Drives ControlEngine through the EngineTest fixture, which holds the settings, context, fake
 * environment, call style and handlers of one call. A typical test bends one of these, registers a
 * small handler under a listed operation name, calls it, and checks both the ControlResult and the
 * settings left behind. Together the tests pin the order of the refusals, the exact wording of
 * errors and hints, how reads differ from writes, and what a dry run adds. Fixture state carries
 * over from call to call, so several tests build a fresh fixture for each row, and anything set up
 * on it must be in place before the call.
 */
#include "control/engine/ControlEngine.h"
#include "control/foundation/OperationTable.h"
#include "tests/control/engine/EngineTestSupport.h"

#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::EngineTest;
using Outcome = ControlEngine::Outcome;

// Valid arguments for set_mode_for_all, so that a call using them gets past the argument check.
// They are shared and const: a test that needs more keys or a bad value copies them first.
const JSONObject modeArguments{{"mode", "mirrored"}};

// Top-level keys in the order they are written, so a comparison checks order and absence as well
// as presence.
std::vector<std::string> keysOf(const ControlResult &result) {
    return result.json().objectValue()->keys();
}

// The refusals of one call, each in place from the row's own on: the call fails with the row's.
enum Refusal { unknownName, sandbox, switchedOff, writeRefused, badArguments, fails, breaksRules };

// The order of the enumerators is the order under test. Each row switches on its own refusal and
// all later ones, so the expected code can only come out if the row's refusal is checked before
// the rest. Example: in the writeRefused row the arguments are bad too and the handler would
// throw, yet the call must fail with settingsCorrupt; the sandbox and the user's switch, being
// earlier, are left in order.
TEST(ControlEngineTests, RefusalsComeInTheirFixedOrder) {
    const std::pair<Refusal, ControlErrorCode> rows[] = {
        {unknownName, ControlErrorCode::unknownOperation},
        {sandbox, ControlErrorCode::foreignSandbox},
        {switchedOff, ControlErrorCode::disabledByUser},
        {writeRefused, ControlErrorCode::settingsCorrupt},
        {badArguments, ControlErrorCode::unknownArgument},
        {fails, ControlErrorCode::edgeOccupied},
        {breaksRules, ControlErrorCode::internalError},
    };
    for (const auto &[from, expected] : rows) {
        SCOPED_TRACE(static_cast<int>(from));
        // The lambda captures this plain copy because some compilers reject the capture of a
        // structured binding.
        const Refusal first = from;
        // True for the row's refusal and those after it: with first = badArguments, active(fails)
        // holds and active(writeRefused) does not.
        const auto active = [first](Refusal refusal) { return first <= refusal; };
        EngineTest test;
        test.handle("set_mode_for_all", [&](ControlEngine &, OperationCall &call) -> Outcome {
            if (active(fails)) {
                throw ControlError(ControlErrorCode::edgeOccupied, "Taken.", "Pick another.");
            }
            // Reached only in the last row, since in the others the call is refused earlier or the
            // handler throws above. The handler then succeeds by its own account, but its result
            // is checked afterwards: 1000 is turned down as an internalError and must not reach
            // the caller's settings.
            call.changeable().iconSize = active(breaksRules) ? 1000 : 50;
            // The warning is there to be dropped: the key check below allows a failed result
            // nothing but ok, operation and error.
            return {.summary = "Changed.", .warnings = {"Said before the end."}};
        });
        if (active(sandbox)) {
            test.environment->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
        }
        // The switch is part of the settings themselves, so it has to be set before they are
        // copied for the comparison below.
        test.settings.assistantAccess = !active(switchedOff);
        if (active(writeRefused)) {
            test.context.writeRefusal = ControlError(ControlErrorCode::settingsCorrupt,
                                                     "The file is damaged.", "Repair it.");
        }
        JSONObject arguments = modeArguments;
        // No parameter of the operation has this name, so the call fails on the key, whatever its
        // value.
        if (active(badArguments)) {
            arguments.set("colour", "red");
        }
        const DockSettings before = test.settings;
        // The unknown name differs from the real one in case alone, which pins that operation
        // names are matched exactly.
        const std::string name = active(unknownName) ? "Set_Mode_For_All" : "set_mode_for_all";

        const ControlResult result = test.call(name, arguments);

        // Has to stop the test on failure, because the next line dereferences the error.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->code, expected) << result.json().serialized();
        EXPECT_EQ(result.operation, name);
        EXPECT_EQ(test.settings, before);
        EXPECT_EQ(keysOf(result), (std::vector<std::string>{"ok", "operation", "error"}));
    }
}

TEST(ControlEngineTests, AnUnknownNameIsShownClippedWithEveryOperationAllowed) {
    EngineTest test;
    // 100 characters but 101 bytes in UTF-8, as the first one takes two. The clip keeps 80
    // characters, that one and 79 of the x, and then gives the full count; counting bytes would
    // give 101 and one x fewer.
    const std::string name = "\u00e9" + std::string(99, 'x');
    const ControlResult result = test.call(name);
    const std::string shown = "\u00e9" + std::string(79, 'x') + "\u2026 (100 characters)";
    EXPECT_EQ(result.operation, shown);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->message, "There is no operation \"" + shown + "\".");
    EXPECT_TRUE(result.error->hint.starts_with("Operations: get_state, list_displays, "));
    EXPECT_TRUE(result.error->hint.ends_with(", describe. Call describe for details."));
    // The hint is prose, so the full list of names is also given as data, in the order of the
    // table.
    EXPECT_EQ(*result.error->details["allowed"], JSONValue::strings(OperationTable::names()));

    // A short name is echoed as the caller wrote it, neither clipped nor corrected to the listed
    // spelling.
    EXPECT_EQ(test.call("get_State").operation, "get_State");
}

TEST(ControlEngineTests, AForeignSandboxIsNamedWithItsContainerWhenThereIsOne) {
    EngineTest test;
    test.environment->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    const std::string prefix =
        "This process was started by a program that runs in the App Sandbox and inherited that "
        "sandbox";
    const std::string suffix = ". From there it cannot reach Moorlane's settings.";

    // No container is set yet, so the message has to close up without the parenthesis.
    ControlResult result = test.call("get_state");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->message, prefix + suffix);
    EXPECT_EQ(result.error->hint, "Start the command from Terminal or from an assistant that does "
                                  "not run in the App Sandbox. Nothing was done.");
    EXPECT_TRUE(result.error->details.isEmpty());

    // The folder part has 30 characters, so the path has 230. The limit for a path is 200, not the
    // 80 of an operation name: 30 plus the first 170 of the d remain.
    test.environment->container = "/Users/a/Library/Containers/x/" + std::string(200, 'd');
    result = test.call("get_state");
    ASSERT_TRUE(result.error);
    const std::string clipped =
        (*test.environment->container).substr(0, 200) + "\u2026 (230 characters)";
    EXPECT_EQ(result.error->message, prefix + " (container " + clipped + ")" + suffix);

    // A sandbox of the process's own is no refusal: the call goes on to the dispatch.
    test.environment->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    // This test registers no handler for get_state, so internalError in place of foreignSandbox
    // shows that the sandbox check was passed. The container is still set from above and does not
    // cause a refusal by itself.
    result = test.call("get_state");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, ControlErrorCode::internalError);
}

TEST(ControlEngineTests, SwitchedOffChangesStopWritesOnlyAndNameGetStateInTheCallStyle) {
    // Each row pairs a call style with the names its user would type. The operation is called by
    // its table name in both, and only the wording of the message and hint follows the style.
    for (const auto &[style, name, reading] :
         {std::tuple(CallStyle::tool, "set_mode_for_all", "get_state"),
          std::tuple(CallStyle::commandLine, "radozov mode", "radozov state")}) {
        EngineTest test;
        test.style = style;
        test.settings.assistantAccess = false;
        test.handle("get_state", [](ControlEngine &, OperationCall &) -> Outcome {
            return {.summary = "Read."};
        });
        // Runs with the switch already off, so it shows that a reading operation is not held back
        // by it.
        EXPECT_TRUE(test.call("get_state").ok());

        // No handler is registered for this write: the refusal has to come before one is looked
        // for.
        const ControlResult result = test.call("set_mode_for_all", modeArguments);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, ControlErrorCode::disabledByUser);
        EXPECT_EQ(result.error->message, "Changes by assistants and the command line are switched "
                                         "off in Moorlane; " +
                                             std::string(name) + " was not carried out.");
        EXPECT_EQ(result.error->hint,
                  "Reading still works (" + std::string(reading) +
                      "). Only the user can allow changes again: in the Moorlane settings window "
                      "under \"AI & Automation\" (German: \"KI & Automation\"). Tell them that; "
                      "there is no other way.");
        EXPECT_EQ(result.error->details, (JSONObject{{"setting", "assistantAccess"}}));
    }
}

TEST(ControlEngineTests, AWriteRefusalFailsWritesUnchangedAndWarnsReads) {
    EngineTest test;
    const ControlError refusal(ControlErrorCode::settingsUnreadable, "The file cannot be read.",
                               "Check its permissions.", JSONObject{{"path", "/x"}});
    test.context.writeRefusal = refusal;
    test.handle("get_state", [](ControlEngine &, OperationCall &) -> Outcome {
        return {.summary = "Read.", .warnings = {"Own."}};
    });
    // Compares the whole error, details included, so the refusal must be passed on as it stands.
    // An empty error would compare unequal and fail here too.
    EXPECT_EQ(test.call("set_mode_for_all", modeArguments).error, refusal);

    const ControlResult read = test.call("get_state");
    ASSERT_TRUE(read.ok());
    // The handler's own warnings come first. The engine then adds one of its own, made of a fixed
    // lead-in followed by the refusal's message and hint.
    EXPECT_EQ(read.warnings,
              (std::vector<std::string>{"Own.", "These settings can only be read right now: The "
                                                "file cannot be read. Check its permissions."}));
}

TEST(ControlEngineTests, OperationsWithoutAHandlerAreListedButNotImplemented) {
    EngineTest test;
    // A table without handlers: the built-in one fills up as operations are built.
    const auto none = std::make_shared<const OperationHandlers>();
    for (const std::string &name : OperationTable::names()) {
        // Each operation's own example is used so that the arguments are accepted and the missing
        // handler is the only thing left to fail on.
        const JSONObject &arguments = OperationTable::find(name)->example.arguments;
        DockSettings settings = test.settings;
        const ControlResult result = ControlEngine(test.environment, CallStyle::tool, none)
                                         .execute(name, arguments, settings, test.context);
        ASSERT_TRUE(result.error) << name;
        EXPECT_EQ(result.error->code, ControlErrorCode::internalError) << name;
        EXPECT_EQ(result.error->message, "Operation " + name + " is listed but not implemented.");
        EXPECT_EQ(result.error->hint, "Report this.");
    }
}

TEST(ControlEngineTests, HandlersAreRegisteredOnceForListedOperationsOnly) {
    OperationHandlers handlers;
    const auto nothing = [](ControlEngine &, OperationCall &) { return Outcome{}; };
    handlers.add("get_state", nothing);
    // A second handler for a name is an error, not a replacement. EXPECT_THROW also accepts
    // derived types, and std::invalid_argument is derived from std::logic_error, so this line
    // alone does not tell the two apart.
    EXPECT_THROW(handlers.add("get_state", nothing), std::logic_error);
    EXPECT_THROW(handlers.add("get_everything", nothing), std::invalid_argument);
    EXPECT_THROW(handlers.add("list_docks", nullptr), std::invalid_argument);
    // The first handler survives the rejected second one, and the rejected null handler below
    // leaves no entry behind.
    EXPECT_NE(handlers.find("get_state"), nullptr);
    EXPECT_EQ(handlers.find("list_docks"), nullptr);
}

TEST(ControlEngineTests, OtherErrorsBecomeUnexpectedInternalErrors) {
    for (const auto &[style, hint] :
         {std::pair(CallStyle::tool, "Call get_state and try again."),
          std::pair(CallStyle::commandLine, "Run radozov state and try again.")}) {
        EngineTest test;
        test.style = style;
        test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) -> Outcome {
            // The change is made before the throw on purpose: it lands in the working copy, which
            // must be dropped along with the failed call.
            call.changeable().iconSize = 50;
            throw std::runtime_error("boom");
        });
        // An operation that only reads has no working copy to change.
        test.handle("get_state", [](ControlEngine &, OperationCall &call) -> Outcome {
            // The call to changeable() itself throws here, which the engine reports like any other
            // unexpected exception. The check below pins only the prefix, not the wording that
            // follows it.
            call.changeable().iconSize = 50;
            return {};
        });
        const DockSettings before = test.settings;
        const ControlResult result = test.call("set_mode_for_all", modeArguments);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(*result.error,
                  ControlError(ControlErrorCode::internalError, "Unexpected error: boom", hint));
        const ControlResult read = test.call("get_state");
        ASSERT_TRUE(read.error);
        EXPECT_EQ(read.error->code, ControlErrorCode::internalError);
        EXPECT_TRUE(read.error->message.starts_with("Unexpected error: ")) << read.error->message;
        EXPECT_EQ(test.settings, before);
    }
}

TEST(ControlEngineTests, DryRunsPrefixChangesAndFingerprintTheFileAsRead) {
    struct Case {
        const char *name;
        bool contextDryRun;
        JSONObject arguments;
        // The settings file as it was read; nullopt stands for no file, for which a null
        // fingerprint is expected.
        std::optional<Bytes> bytes;
        bool changes;
        std::string summary;
        JSONValue fingerprint;
    };
    const Bytes abc{'a', 'b', 'c'};
    // Digest of the three bytes above. They are no settings file at all, so the fingerprint has to
    // come from the bytes in the context and not from the settings in memory.
    const JSONValue abcDigest("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    JSONObject argumentDryRun = modeArguments;
    argumentDryRun.set("dry_run", true);
    // The context's dry run wins without the argument being read at all.
    JSONObject wrongKind = modeArguments;
    wrongKind.set("dry_run", "banana");
    const Case cases[] = {
        {"context", true, modeArguments, abc, true, "Dry run, nothing was saved. Changed.",
         abcDigest},
        {"argument", false, argumentDryRun, abc, true, "Dry run, nothing was saved. Changed.",
         abcDigest},
        {"no file", true, modeArguments, std::nullopt, true, "Dry run, nothing was saved. Changed.",
         JSONValue()},
        {"unread argument", true, wrongKind, abc, true, "Dry run, nothing was saved. Changed.",
         abcDigest},
        {"no change", true, modeArguments, abc, false, "Changed.", abcDigest},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EngineTest test;
        const double iconSize = test.settings.iconSize;
        // Set in every row so that a warning about the closed app would show up if a dry run gave
        // one.
        test.environment->running = false;
        test.context.dryRun = row.contextDryRun;
        test.context.settingsBytes = row.bytes;
        test.handle("set_mode_for_all", [&](ControlEngine &, OperationCall &call) -> Outcome {
            if (row.changes) {
                call.changeable().iconSize = 50;
            }
            // The outcome is the same in every row and says nothing of a change. Whether the
            // result counts as changed, and whether the summary gets its prefix, therefore depends
            // on the working copy alone; the fingerprint is added after the handler's own payload
            // keys.
            return {.summary = "Changed.", .payload = JSONObject{{"mode", "mirrored"}}};
        });
        const ControlResult result = test.call("set_mode_for_all", row.arguments);
        ASSERT_TRUE(result.ok()) << result.json().serialized();
        EXPECT_TRUE(result.dryRun);
        EXPECT_EQ(result.changed, row.changes);
        EXPECT_EQ(result.summary, row.summary);
        EXPECT_EQ(result.payload,
                  (JSONObject{{"mode", "mirrored"}, {"settings_fingerprint", row.fingerprint}}));
        // The app being closed matters only to a change that is saved.
        EXPECT_TRUE(result.warnings.empty());
        // The working copy is handed back; not saving it is the caller's business.
        EXPECT_EQ(test.settings.iconSize, row.changes ? 50 : iconSize);
    }

    // The counterpart of the "unread argument" row: without a dry run in the context the same
    // value is read, and a string that is no boolean is refused.
    EngineTest test;
    JSONObject invalid = modeArguments;
    invalid.set("dry_run", "banana");
    test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &) { return Outcome{}; });
    const ControlResult result = test.call("set_mode_for_all", invalid);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, ControlErrorCode::invalidArgument);
}

// Random names and argument objects, read by handlers through every getter: each call ends in
// one result, ok or failed, whose JSON can be written, and a failure leaves the settings alone.
TEST(ControlEngineTests, ResolversReadTheSettingsTheyAreGivenAndTheEnvironmentsHome) {
    EngineTest test;
    test.environment->displays_ = {
        FakeControlEnvironment::display("DISPLAY-1", "Studio", true),
        FakeControlEnvironment::display("DISPLAY-2", "Side", false, {1920, 0, 1920, 1080})};
    test.environment->home = "/home/someone";
    const ControlEngine engine = test.engine();
    DockSettings changed = test.settings;
    // Only the copy moves the dock. The one engine must then find it as side/left in the first
    // settings and as side/right in the copy, so it may not hold on to settings between calls.
    changed.docks[1].edge = DockEdge::right;

    EXPECT_EQ(engine.makeResolver(test.settings).dock("side/left", "dock").id,
              test.settings.docks[1].id);
    const ReferenceResolver after = engine.makeResolver(changed);
    EXPECT_EQ(after.dock("side/right", "dock").id, changed.docks[1].id);
    EXPECT_EQ(after.home(), "/home/someone");
}

TEST(ControlEngineTests, RandomCallsEndInOneResult) {
    // A fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw differently in another one.
    std::mt19937 random(17);
    // An index from 0 to count - 1. The count must not be 0, as the subtraction would wrap around
    // to the largest size_t.
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    // Texts that are hard to read, show or convert: empty, control characters, very long, invalid
    // UTF-8, numbers too large for 64 bits or for a double, an invisible character, and words that
    // look like another kind of value.
    const std::vector<std::string> texts = {"",
                                            "main",
                                            "\x01\x1b[2J",
                                            std::string(100000, 'w'),
                                            "\xff\xfe",
                                            "99999999999999999999",
                                            "-1",
                                            "1e400",
                                            " LEFT ",
                                            "true",
                                            "\u200b",
                                            "null"};
    // A lambda cannot name itself, so it is handed itself as the first argument in order to
    // recurse.
    const auto value = [&](auto &&self, int depth) -> JSONValue {
        // Cases 5 and 6 nest one level deeper. Beyond depth 40 only the five plain kinds are
        // drawn, which bounds the recursion.
        switch (pick(depth > 40 ? 5 : 7)) {
        case 0:
            return JSONValue(texts[pick(texts.size())]);
        case 1:
            // The generator yields 32 bits, so the shifted value stays below 2^52 and cannot
            // overflow.
            return JSONValue(static_cast<std::int64_t>(random()) << 20);
        case 2:
            // Exponents run from -1000 to 999, so the doubles are very small to very large but
            // finite.
            return JSONValue(std::ldexp(1.0, static_cast<int>(pick(2000)) - 1000));
        case 3:
            return JSONValue(pick(2) == 0);
        case 4:
            return JSONValue();
        case 5: {
            JSONValue::Array array;
            array.push_back(self(self, depth + 1));
            return JSONValue(std::move(array));
        }
        default:
            return JSONValue(JSONObject{{"x", self(self, depth + 1)}});
        }
    };

    EngineTest test;
    for (const OperationSpec &spec : OperationTable::all()) {
        // Writing operations get this handler too. As it changes nothing, the settings must stay
        // equal after successful calls as well as failed ones.
        test.handle(spec.name, [](ControlEngine &, OperationCall &call) -> Outcome {
            const Arguments &arguments = call.arguments();
            for (const ParameterSpec &parameter : arguments.spec().parameters) {
                (void)arguments.string(parameter.name);
                (void)arguments.strings(parameter.name);
            }
            return {.summary = "Read."};
        });
    }
    const DockSettings before = test.settings;
    for (int i = 0; i < 400; ++i) {
        const OperationSpec &spec = OperationTable::all()[pick(OperationTable::all().size())];
        // About one name in eight comes from the texts. The arguments below are still drawn for
        // the chosen operation.
        const std::string name = pick(8) == 0 ? texts[pick(texts.size())] : spec.name;
        JSONObject arguments;
        for (std::size_t n = pick(4); n > 0; --n) {
            // The test for an empty parameter list also keeps pick from being called with 0. A key
            // may be drawn twice in one call.
            const std::string key = pick(4) == 0 || spec.parameters.empty()
                                        ? texts[pick(texts.size())]
                                        : spec.parameters[pick(spec.parameters.size())].name;
            arguments.set(key, value(value, 0));
        }
        const ControlResult result = test.call(name, arguments);
        EXPECT_EQ(result.ok(), !result.error.has_value());
        EXPECT_FALSE(result.json().serialized().empty());
        // 80 characters of the name plus room for the ellipsis and the count. The longest text, of
        // 100000 characters, needs 80 + 21.
        EXPECT_LE(unicode::graphemeCount(result.operation), 80u + 30u);
        // Stops at the first difference and prints the call, since later rounds would only repeat
        // the damage.
        ASSERT_EQ(test.settings, before) << name << " " << JSONValue(arguments).serialized();
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
