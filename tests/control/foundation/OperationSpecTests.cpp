/*
 * Checks how a declared operation or parameter is rendered for its two channels: parameter lists
 * for tool calls and for the command line, usage lines, type texts, descriptions and JSON input
 * schemas. The tests build small specs by hand, pass them a runtime environment and compare the
 * result with literal text, so a change in wording, spacing or key order shows up here. Where the
 * outcome depends on the environment, an unrestricted runtime is set against a sandboxed or a
 * stripped one. The helpers return fresh values, so no test depends on another or on the order in
 * which they run.
 */
#include "control/foundation/OperationSpec.h"

#include "control/foundation/OptionTable.h"
#include "core/environment/RuntimeEnvironment.h"
#include "tests/control/foundation/TestRuntimes.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Access = ParameterSpec::Access;
using Kind = ParameterSpec::Kind;

RuntimeEnvironment sandboxed() {
    return sandboxedRuntime(RuntimeFacts::SandboxEvidence::entitlement);
}

// With these two facts set, the channel test expects windows to be withdrawn and by_path to stay.
RuntimeEnvironment stripped() {
    RuntimeFacts facts;
    facts.stripped = true;
    facts.systemDockPreferencesReadable = true;
    return RuntimeEnvironment(facts);
}

// Keeps the order of the list, so comparing the result with a literal also checks the order in
// which parameters are offered.
std::vector<std::string> namesOf(const std::vector<ParameterSpec> &parameters) {
    std::vector<std::string> names;
    for (const auto &parameter : parameters) {
        names.push_back(parameter.name);
    }
    return names;
}

// Every channel and capability case in one operation.
OperationSpec channels() {
    // Designated initializers must follow the declaration order of the members, and a member left
    // out takes its default. The parameters without .access turn up in both channel lists, which
    // pins the default access as well.
    return OperationSpec{
        .name = "channels",
        .text = "plain",
        .sandboxText = "boxed",
        .parameters =
            {{.name = "by_path", .kind = Kind::string(), .needs = Capability::itemsByPath},
             {.name = "document",
              .kind = Kind::object(),
              .required = true,
              .access = Access::toolOnly},
             {.name = "file",
              .kind = Kind::string(),
              .required = true,
              .access = Access::commandLineOnly},
             {.name = "windows", .kind = Kind::boolean(), .needs = Capability::windowList},
             {.name = "plain_one", .kind = Kind::string()}},
        .cli = {.path = {"chan"}, .positionals = {"file"}}};
}

TEST(OperationSpec, ChannelsAndCapabilitiesDecideWhatIsOffered) {
    const OperationSpec spec = channels();
    const RuntimeEnvironment unrestricted = RuntimeEnvironment::unrestricted();
    // windowList only needs the Accessibility permission here: the parameter stays.
    ASSERT_EQ(unrestricted.availability(Capability::windowList).kind(),
              Availability::Kind::needsPermission);
    // document is here and file is not; the command-line list below is the reverse. What remains
    // keeps its declared order.
    EXPECT_EQ(namesOf(spec.toolParameters(unrestricted)),
              (std::vector<std::string>{"by_path", "document", "windows", "plain_one"}));
    EXPECT_EQ(namesOf(spec.commandLineParameters(unrestricted)),
              (std::vector<std::string>{"by_path", "file", "windows", "plain_one"}));
    // Both capabilities are unavailable in the sandbox; a stripped build keeps items by path.
    EXPECT_EQ(namesOf(spec.toolParameters(sandboxed())),
              (std::vector<std::string>{"document", "plain_one"}));
    EXPECT_EQ(namesOf(spec.commandLineParameters(sandboxed())),
              (std::vector<std::string>{"file", "plain_one"}));
    EXPECT_EQ(namesOf(spec.commandLineParameters(stripped())),
              (std::vector<std::string>{"by_path", "file", "plain_one"}));

    // Each channel sees one of the two required parameters.
    EXPECT_EQ(spec.usage(unrestricted),
              "radozov chan <file> [--by-path <by-path>] [--windows [true|false]] "
              "[--plain-one <plain-one>]");
    // Withdrawn parameters leave no trace in the usage line: both [--by-path ...] and [--windows
    // ...] are gone, while the required positional stays.
    EXPECT_EQ(spec.usage(sandboxed()), "radozov chan <file> [--plain-one <plain-one>]");
    // A parameter without text still gets a description member, here an empty one. file is
    // required too, but as a command-line parameter it must show up neither under properties nor
    // under required.
    EXPECT_EQ(spec.inputSchema(sandboxed()).serialized(),
              R"({"type":"object","properties":{"document":{"type":"object","description":""},)"
              R"("plain_one":{"type":"string","description":""}},"required":["document"],)"
              R"("additionalProperties":false})");
    // The parameter itself is found whatever the runtime and channel.
    ASSERT_NE(spec.parameter("by_path"), nullptr);
    // The lookup is case-sensitive.
    EXPECT_EQ(spec.parameter("By_Path"), nullptr);
}

TEST(OperationSpec, SandboxTextOnlyInsideTheSandboxAndOnlyWhereGiven) {
    OperationSpec spec = channels();
    EXPECT_EQ(spec.description(RuntimeEnvironment::unrestricted()), "plain");
    EXPECT_EQ(spec.description(sandboxed()), "boxed");
    // Without a sandbox text the description falls back to the ordinary text, even inside the
    // sandbox.
    spec.sandboxText.reset();
    EXPECT_EQ(spec.description(sandboxed()), "plain");

    const ParameterSpec parameter{.name = "p", .text = "outside", .sandboxText = "inside"};
    EXPECT_EQ(parameter.description(RuntimeEnvironment::unrestricted()), "outside");
    EXPECT_EQ(parameter.description(sandboxed()), "inside");
    // The schema takes its description from the same runtime-dependent choice. No kind was given,
    // so this also pins string as the default kind.
    EXPECT_EQ(parameter.schema(sandboxed()).serialized(),
              R"({"type":"string","description":"inside"})");
}

// Each kind as a flag in a usage line, as a type text and as a schema.
TEST(OperationSpec, EveryKindRendersItsFlagTypeAndSchema) {
    // flagText is what follows "radozov x " in the usage line. Kinds with a placeholder of their
    // own print it, such as <number> or <json>; string and reference repeat the flag name,
    // <value-of>. A boolean has its value in square brackets because the bare flag may stand
    // alone. Ranges in typeText use an en dash, and whole bounds print without decimals: 24 to
    // 128, but 0.02 to 0.4.
    struct Case {
        Kind kind;
        const char *flagText;
        std::string typeText;
        const char *schema;
    } cases[] = {
        {Kind::number({24, 128}), "[--value-of <number>]", "number 24\u2013128",
         R"({"type":"number","minimum":24,"maximum":128,"description":"d"})"},
        {Kind::number({0.02, 0.4}), "[--value-of <number>]", "number 0.02\u20130.4",
         R"({"type":"number","minimum":0.02,"maximum":0.4,"description":"d"})"},
        {Kind::numberOrNull({24, 128}), "[--value-of <number|null>]", "number 24\u2013128 or null",
         R"({"type":["number","null"],"minimum":24,"maximum":128,"description":"d"})"},
        {Kind::choice({"a_b", "c"}), "[--value-of <a_b|c>]", "a_b | c",
         R"({"type":"string","enum":["a_b","c"],"description":"d"})"},
        {Kind::string(), "[--value-of <value-of>]", "string",
         R"({"type":"string","description":"d"})"},
        {Kind::reference(), "[--value-of <value-of>]", "string or integer",
         R"({"type":["string","integer"],"description":"d"})"},
        {Kind::position(), "[--value-of <position>]", "string or integer",
         R"({"type":["string","integer"],"description":"d"})"},
        {Kind::boolean(), "[--value-of [true|false]]", "boolean",
         R"({"type":"boolean","description":"d"})"},
        {Kind::stringList(), "[--value-of <a,b,...>]", "list of strings",
         R"({"type":"array","items":{"type":"string"},"description":"d"})"},
        {Kind::any(), "[--value-of <value>]", "any",
         R"({"type":["string","number","boolean","object","array","null"],"description":"d"})"},
        {Kind::object(), "[--value-of <json>]", "object", R"({"type":"object","description":"d"})"},
    };
    for (const auto &c : cases) {
        // The underscore in the name matters: the flag has to come out as --value-of. The same
        // parameter is used on its own and inside a spec.
        const ParameterSpec parameter{.name = "value_of", .kind = c.kind, .text = "d"};
        const OperationSpec spec{.parameters = {parameter}, .cli = {.path = {"x"}}};
        EXPECT_EQ(spec.usage(RuntimeEnvironment::unrestricted()),
                  std::string("radozov x ") + c.flagText);
        EXPECT_EQ(parameter.typeText(), c.typeText);
        EXPECT_EQ(parameter.schema(RuntimeEnvironment::unrestricted()).serialized(), c.schema);
    }

    // The option keys come from the option table, in its order.
    const ParameterSpec key{.name = "key", .kind = Kind::optionKey()};
    std::string keys;
    for (const auto &k : OptionTable::keys()) {
        // The separator goes before every key but the first, giving the same "a | b" form as a
        // choice.
        keys += (keys.empty() ? "" : " | ") + k;
    }
    EXPECT_EQ(key.typeText(), keys);
    const JSONValue schema = key.schema(RuntimeEnvironment::unrestricted());
    EXPECT_EQ(*schema["enum"], JSONValue::strings(OptionTable::keys()));
    // Unlike a choice, an option key is not spelled out word by word in the usage line; the
    // placeholder is just <key>.
    const OperationSpec get{.parameters = {key}, .cli = {.path = {"get"}}};
    EXPECT_EQ(get.usage(RuntimeEnvironment::unrestricted()), "radozov get [--key <key>]");
}

TEST(OperationSpec, UsageLinesPlacePositionalsVariadicsAndRequiredFlags) {
    // The declared order is deliberately unlike the printed one. Positionals come first, then the
    // variadic, then required flags, then key-value flags and the remaining optional flags. So
    // dock, declared first, is printed after target and items. A positional that names no
    // parameter is left out of the line without an error.
    const OperationSpec spec{
        .parameters = {{.name = "dock", .kind = Kind::reference(), .required = true},
                       {.name = "items", .kind = Kind::stringList(), .required = true},
                       {.name = "target", .kind = Kind::string()},
                       {.name = "display_map", .kind = Kind::object()},
                       {.name = "from_tab", .kind = Kind::string()}},
        .cli = {.path = {"item", "set"},
                .positionals = {"target", "no_such_parameter"},
                .variadic = "items",
                .keyValueFlags = {{"map", "display_map"}}}};
    // display_map can be given in two ways and is printed twice: as the repeatable --map pairs and
    // as one JSON value.
    EXPECT_EQ(spec.usage(RuntimeEnvironment::unrestricted()),
              "radozov item set [<target>] <items>... --dock <dock> "
              "[--map <source>=<target>]... [--display-map <json>] [--from-tab <from-tab>]");
    // The short form keeps positionals, the variadic and required flags, and folds all optional
    // flags into one [options].
    EXPECT_EQ(spec.shortUsage(), "item set [<target>] <items>... --dock <dock> [options]");

    // Only positional command-line parameters: no "[options]".
    const OperationSpec options{.parameters = {{.name = "key", .kind = Kind::optionKey()}},
                                .cli = {.path = {"options"}, .positionals = {"key"}}};
    EXPECT_EQ(options.shortUsage(), "options [<key>]");
    EXPECT_EQ(OperationSpec{.cli = {.path = {"state"}}}.shortUsage(), "state");
}

TEST(OperationSpec, InputSchemaListsOfferedParametersAndTheRequiredOnes) {
    // With no parameters the schema has no properties member at all, rather than an empty one.
    EXPECT_EQ(OperationSpec{}.inputSchema(RuntimeEnvironment::unrestricted()).serialized(),
              R"({"type":"object","additionalProperties":false})");
    const OperationSpec spec{
        .parameters = {
            {.name = "slot", .kind = Kind::number({1, 3}), .required = true, .text = "Slot."},
            {.name = "name", .kind = Kind::string(), .text = "Name."}}};
    EXPECT_EQ(spec.inputSchema(RuntimeEnvironment::unrestricted()).serialized(),
              R"({"type":"object","properties":{"slot":{"type":"number","minimum":1,)"
              R"("maximum":3,"description":"Slot."},"name":{"type":"string",)"
              R"("description":"Name."}},"required":["slot"],"additionalProperties":false})");
    // Only optional parameters: no "required".
    const OperationSpec optional{.parameters = {{.name = "name", .kind = Kind::string()}}};
    // Indexing a JSON object with an absent key yields a null pointer, which is how the test sees
    // that required was not written.
    EXPECT_EQ(optional.inputSchema(RuntimeEnvironment::unrestricted())["required"], nullptr);
}

TEST(OperationSpec, BindsTabsThroughAnyOfTheThreeTabParameters) {
    // Builds a spec whose parameters have nothing but a name, since the name alone decides. The
    // vector is taken by value so that its strings can be moved out.
    const auto with = [](std::vector<std::string> names) {
        OperationSpec spec;
        for (auto &name : names) {
            spec.parameters.push_back({.name = std::move(name)});
        }
        return spec.bindsTabs();
    };
    EXPECT_TRUE(with({"dock", "tab"}));
    EXPECT_TRUE(with({"from_tab", "to_tab"}));
    EXPECT_TRUE(with({"to_tab"}));
    // Near misses do not count: the comparison is exact in length and case.
    EXPECT_FALSE(with({"dock", "tabs", "Tab"}));
    EXPECT_FALSE(with({}));
    // Withdrawn parameters count too.
    OperationSpec withdrawn;
    // itemsByPath is unavailable in the sandbox, but bindsTabs() takes no runtime and looks at the
    // declared parameters.
    withdrawn.parameters.push_back({.name = "tab", .needs = Capability::itemsByPath});
    EXPECT_TRUE(withdrawn.bindsTabs());
}

TEST(OperationSpec, EffectRawTexts) {
    EXPECT_EQ(rawValue(OperationSpec::Effect::destructive), "destructive");
    EXPECT_EQ(fromRaw<OperationSpec::Effect>("write"), OperationSpec::Effect::write);
    // Raw texts match exactly; a different case or an empty text gives no value instead of some
    // default effect.
    EXPECT_EQ(fromRaw<OperationSpec::Effect>("Read"), std::nullopt);
    EXPECT_EQ(fromRaw<OperationSpec::Effect>(""), std::nullopt);
}

TEST(ParameterSpec, FlagReplacesEveryUnderscore) {
    EXPECT_EQ((ParameterSpec{.name = "dry_run"}.flag()), "dry-run");
    // Two underscores, because replacing just the first would give a-b_c and still pass the
    // dry_run check.
    EXPECT_EQ((ParameterSpec{.name = "a_b_c"}.flag()), "a-b-c");
    EXPECT_EQ(ParameterSpec::flagFor("plain"), "plain");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
