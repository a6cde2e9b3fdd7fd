/*
 * Checks how raw JSON arguments are matched against an operation's parameters and then read by
 * typed getters. Construction refuses unknown names first and missing required ones second; a
 * value of the wrong type gets through and is refused when its getter reads it. Most tests share
 * the parameter list of testSpec, and controlErrorOf hands back the error a call raises. The last
 * test runs the examples of the real operation table through the same constructor.
 */
#include "control/foundation/Arguments.h"

#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "tests/control/foundation/ControlErrorTesting.h"
#include "tests/control/foundation/TestRuntimes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = ParameterSpec::Kind;
using testing::controlErrorOf;

// An operation of the table's name, so the command-line style names it by its words, with one
// parameter of each kind the getters read.
OperationSpec testSpec() {
    OperationSpec spec;
    spec.name = "add_dock";
    // Error hints list the names in this order, so moving an entry changes the expected texts.
    // Just dock_id is required, and size and extra are the two that accept null. dock_id has a
    // second text that takes the place of the first in a sandboxed runtime.
    spec.parameters = {
        ParameterSpec{.name = "dock_id",
                      .kind = Kind::string(),
                      .required = true,
                      .text = "The dock.",
                      .sandboxText = "The dock, sandboxed."},
        ParameterSpec{
            .name = "size", .kind = Kind::numberOrNull(NumberRange{0, 10}), .text = "A size."},
        ParameterSpec{.name = "extra", .kind = Kind::any(), .text = "Anything."},
        ParameterSpec{.name = "flag", .kind = Kind::boolean(), .text = "A flag."},
        ParameterSpec{.name = "names", .kind = Kind::stringList(), .text = "Names."},
        ParameterSpec{.name = "edge", .kind = Kind::choice({"left", "right"}), .text = "Edge."},
        ParameterSpec{.name = "map", .kind = Kind::object(), .text = "A map."},
    };
    // Supplies the end of the hint for a missing argument: the JSON object for tools, the command
    // for the command line.
    spec.example = {"Add.", JSONObject{{"dock_id", "A"}}, "radozov dock add A"};
    return spec;
}

Arguments make(JSONObject raw, CallStyle style = CallStyle::tool,
               RuntimeEnvironment runtime = RuntimeEnvironment::unrestricted()) {
    return Arguments(testSpec(), raw, runtime, style);
}

TEST(ArgumentsTests, UnknownArgumentsAreRefusedBeforeMissingOnesAndListTheAllowedNames) {
    // dock_id is missing as well, but the unknown name is reported first. Its null value does not
    // hide it: null counts as not given just for names the operation knows.
    const ControlError error = controlErrorOf([] { make(JSONObject{{"colour", JSONValue()}}); });
    EXPECT_EQ(error.code, ControlErrorCode::unknownArgument);
    EXPECT_EQ(error.message, "add_dock has no argument \"colour\".");
    EXPECT_EQ(error.hint, "add_dock takes: dock_id, size, extra, flag, names, edge, map.");
    EXPECT_EQ(
        JSONValue(error.details).serialized(),
        R"({"parameter":"colour","allowed":["dock_id","size","extra","flag","names","edge","map"]})");

    // An operation without parameters gets a sentence of its own instead of an empty list of
    // names.
    OperationSpec bare;
    bare.name = "get_state";
    const ControlError none = controlErrorOf([&] {
        Arguments(bare, JSONObject{{"x", 1}}, RuntimeEnvironment::unrestricted(), CallStyle::tool);
    });
    EXPECT_EQ(none.hint, "get_state takes no arguments.");

    // A name of 200 characters is cut to its first 80, followed by an ellipsis and the full
    // length, so a huge key cannot flood the message.
    const std::string longKey(200, 'k');
    const ControlError clipped = controlErrorOf([&] { make(JSONObject{{longKey, 1}}); });
    EXPECT_EQ(clipped.message,
              "add_dock has no argument \"" + std::string(80, 'k') + "… (200 characters)\".");
}

TEST(ArgumentsTests, MissingArgumentsAreNamedForEachCallStyle) {
    // A null for a required argument counts as missing, not as a wrong value.
    const ControlError tool = controlErrorOf([] { make(JSONObject{{"dock_id", JSONValue()}}); });
    EXPECT_EQ(tool.code, ControlErrorCode::missingArgument);
    EXPECT_EQ(tool.message, "add_dock needs the argument \"dock_id\".");
    EXPECT_EQ(tool.hint, R"(dock_id: The dock. Example arguments: {"dock_id":"A"})");
    EXPECT_EQ(JSONValue(tool.details).serialized(), R"({"parameter":"dock_id"})");

    // Differs from the call above in both style and runtime: the argument is shown as the
    // placeholder <dock-id>, and the hint takes the sandboxed text.
    const ControlError line =
        controlErrorOf([] { make({}, CallStyle::commandLine, sandboxedRuntime()); });
    EXPECT_EQ(line.message, "radozov dock add needs <dock-id>.");
    EXPECT_EQ(line.hint, "dock_id: The dock, sandboxed. Example: radozov dock add A");
}

TEST(ArgumentsTests, NullMeansNotGivenExceptForParametersThatTakeNull) {
    const Arguments args = make(JSONObject{{"map", JSONValue()},
                                           {"size", JSONValue()},
                                           {"dock_id", "A"},
                                           {"extra", JSONValue()},
                                           {"flag", JSONValue()}});
    // The nulls of map and flag are dropped, those of size and extra stay. The remaining keys keep
    // the order they were given in.
    EXPECT_EQ(args.raw().keys(), (std::vector<std::string>{"size", "dock_id", "extra"}));
    // number gives nothing both for a null and for a missing argument. To tell them apart, use
    // value: it returns a JSON null for size and nothing at all for flag.
    EXPECT_EQ(args.value("size"), JSONValue());
    EXPECT_EQ(args.number("size"), std::nullopt);
    EXPECT_EQ(args.value("flag"), std::nullopt);
    EXPECT_EQ(args.boolean("flag"), std::nullopt);
}

TEST(ArgumentsTests, GettersReadLenientlyAndRefuseWithOneForm) {
    struct Case {
        const char *name;
        JSONValue value;
        std::function<std::optional<std::string>(const Arguments &)> read;
        std::optional<std::string> expected; // nothing: refused
    };
    // These wrappers turn the result of each getter into text, so that one table can hold cases of
    // different types.
    auto str = [](const Arguments &a) { return a.string("dock_id"); };
    auto flag = [](const Arguments &a) {
        auto v = a.boolean("flag");
        return v ? std::optional<std::string>(*v ? "true" : "false") : std::nullopt;
    };
    auto num = [](const Arguments &a) {
        auto v = a.number("size");
        return v ? std::optional<std::string>(JSONValue::number(*v).serialized()) : std::nullopt;
    };
    auto edge = [](const Arguments &a) { return a.choice("edge", {"left", "right"}); };
    auto list = [](const Arguments &a) {
        auto v = a.strings("names");
        return v ? std::optional<std::string>(JSONValue::strings(*v).serialized()) : std::nullopt;
    };
    // Whole numbers pass as strings, so 42.0 reads as "42" while 42.5 is refused. "0,5" is read
    // with a decimal comma, but "1,234" is refused although 1.234 would lie within 0 to 10. Flags
    // and choices ignore case and surrounding blanks. A lone string becomes a list of one and is
    // not split at its comma.
    const std::vector<Case> cases{
        {"dock_id", 42, str, "42"},
        {"dock_id", 42.0, str, "42"},
        {"dock_id", 42.5, str, std::nullopt},
        {"dock_id", true, str, std::nullopt},
        {"flag", " YES ", flag, "true"},
        {"flag", 0, flag, "false"},
        {"flag", 2, flag, std::nullopt},
        {"flag", "enabled", flag, std::nullopt},
        {"size", "0,5", num, "0.5"},
        {"size", "1,234", num, std::nullopt},
        {"edge", " LEFT\t", edge, "left"},
        {"edge", "middle", edge, std::nullopt},
        {"edge", 1, edge, std::nullopt},
        {"names", "a,b", list, R"(["a,b"])"},
        {"names", JSONValue::Array{}, list, "[]"},
        {"names", JSONValue::Array{"a", 1}, list, std::nullopt},
    };
    for (const Case &c : cases) {
        // dock_id has to be there or construction would refuse the call. For cases about dock_id
        // itself, set replaces this value.
        JSONObject raw{{"dock_id", "A"}};
        raw.set(c.name, c.value);
        // Stands outside controlErrorOf on purpose: even a bad value must survive construction,
        // and the refusal has to come from the read below.
        const Arguments args = make(raw);
        if (c.expected) {
            EXPECT_EQ(c.read(args), c.expected) << c.name << " " << c.value.serialized();
        } else {
            const ControlError error = controlErrorOf([&] { c.read(args); });
            EXPECT_EQ(error.code, ControlErrorCode::invalidArgument) << c.value.serialized();
            // A match at position 0 means that the message starts with this text, which is the
            // same for every getter in the table.
            EXPECT_EQ(error.message.rfind("\"" + std::string(c.name) + "\" must be ", 0), 0u)
                << error.message;
        }
    }
}

TEST(ArgumentsTests, InvalidValuesShowShortJSONOrTheTypeAndTheAllowedValues) {
    // 60 characters of JSON is the longest value a message quotes. With 58 letters and two quotes
    // it is shown whole; one letter more and just its type, "string", is named.
    const JSONValue sixty = std::string(58, 'x'); // 60 characters with its quotes
    const JSONValue sixtyOne = std::string(59, 'x');
    const Arguments args = make(JSONObject{{"dock_id", "A"},
                                           {"flag", sixty},
                                           {"map", sixtyOne},
                                           {"edge", "middle"},
                                           {"names", JSONValue::Array{"a", 1}}});
    EXPECT_EQ(controlErrorOf([&] { args.boolean("flag"); }).message,
              "\"flag\" must be true or false, not " + sixty.serialized() + ".");
    EXPECT_EQ(controlErrorOf([&] { args.object("map"); }).message,
              "\"map\" must be a JSON object, not string.");
    // A choice adds the allowed values to its details, and its hint is the parameter's own text.
    const ControlError choice = controlErrorOf([&] { args.choice("edge", {"left", "right"}); });
    EXPECT_EQ(choice.message, "\"edge\" must be one of left, right, not \"middle\".");
    EXPECT_EQ(choice.hint, "edge: Edge.");
    EXPECT_EQ(JSONValue(choice.details).serialized(),
              R"({"parameter":"edge","allowed":["left","right"]})");
    EXPECT_EQ(controlErrorOf([&] { args.strings("names"); }).message,
              "\"names\" must be a list of strings, not [\"a\",1].");
}

// Construction checks names and required arguments, not value types, so a renamed or newly
// required parameter fails here until the example of its operation follows.
TEST(ArgumentsTests, EveryOperationsExampleArgumentsValidateAgainstItsOwnOperation) {
    for (const OperationSpec &spec : OperationTable::all()) {
        for (const CallStyle style :
             {CallStyle(CallStyle::tool), CallStyle(CallStyle::commandLine)}) {
            EXPECT_NO_THROW(
                Arguments(spec, spec.example.arguments, RuntimeEnvironment::unrestricted(), style))
                << spec.name;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
