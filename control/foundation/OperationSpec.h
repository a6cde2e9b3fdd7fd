// One control operation, as data: its name, texts, parameters, effect, command-line form and a
// worked example. Nothing about an operation's surface is written twice: the argument bag, the
// command-line parser, the help, the MCP tool list and the self-description all read or derive
// from this record (the 27 records themselves are OperationTable).
//
//     const OperationSpec &addDock = *OperationTable::find("add_dock");
//     addDock.usage(runtime)        // "radozov dock add <display> <edge> [--content ...] ..."
//     addDock.shortUsage()          // "dock add <display> <edge> [options]"
//     addDock.inputSchema(runtime)  // {"type":"object","properties":{...},"required":[...],
//                                   //  "additionalProperties":false}
//     addDock.toolParameters(runtime)         // what a tool call may pass here
//     addDock.commandLineParameters(runtime)  // what the command line may pass here
//
// What is offered depends on the running process: a parameter whose capability is unavailable
// is withdrawn from both channels, its usage and its schema; `toolOnly` parameters never show
// on the command line and `commandLineOnly` ones never in a schema. The order of the parameters
// is the order of every derived text and schema.
#pragma once

#include "control/foundation/CLIBinding.h"
#include "control/foundation/JSONValue.h"
#include "control/foundation/ParameterSpec.h"
#include "foundation/RawEnum.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class RuntimeEnvironment;

struct OperationSpec {
    enum class Effect {
        read,        // changes nothing
        write,       // changes the settings
        destructive, // changes the settings by replacing or deleting what was there
    };

    // A user's request in words, the tool arguments that answer it, and the same call as a
    // command line.
    struct Example {
        std::string request{};
        JSONObject arguments{};
        std::string cli{};

        bool operator==(const Example &) const = default;
    };

    // A call that must run before the example for the example to succeed.
    struct SetupCall {
        std::string operation{};
        JSONObject arguments{};

        bool operator==(const SetupCall &) const = default;
    };

    // The parameter names that bind a call to one tab's revision.
    static constexpr std::array<std::string_view, 3> tabParameters = {"tab", "from_tab", "to_tab"};

    // snake_case; the MCP tool name and the key of OperationTable::find.
    std::string name{};
    std::string title{};
    // One line for command overviews.
    std::string brief{};
    std::string text{};
    // Used instead of `text` inside the App Sandbox.
    std::optional<std::string> sandboxText{};
    // Every parameter, in documented order; names are unique within one operation.
    std::vector<ParameterSpec> parameters{};
    Effect effect = Effect::read;
    // Repeating the same call leaves the same state.
    bool idempotent = false;
    CLIBinding cli{};
    Example example{};
    std::vector<SetupCall> exampleSetup{};
    // Command lines that must run before the command-line example.
    std::vector<std::string> cliSetup{};

    // The parameters offered to tool calls in this runtime: not commandLineOnly, and available.
    std::vector<ParameterSpec> toolParameters(const RuntimeEnvironment &runtime) const;
    // The parameters offered on the command line in this runtime: not toolOnly, and available.
    std::vector<ParameterSpec> commandLineParameters(const RuntimeEnvironment &runtime) const;
    // The first parameter of exactly this name, whatever the runtime and channel.
    const ParameterSpec *parameter(std::string_view name) const;
    // `sandboxText` when the runtime is sandboxed and there is one, else `text`.
    const std::string &description(const RuntimeEnvironment &runtime) const;

    // "radozov", the command words, the positional and variadic placeholders, then every other
    // command-line parameter as "--flag <type>", in brackets when optional.
    std::string usage(const RuntimeEnvironment &runtime) const;
    // For command overviews, worked out for RuntimeEnvironment::unrestricted(): the command
    // words, the placeholders, each required flag as "--flag <flag>", then "[options]" when
    // optional flags remain.
    std::string shortUsage() const;
    // The JSON Schema of a tool call's arguments; {"type":"object","additionalProperties":false}
    // when nothing is offered.
    JSONValue inputSchema(const RuntimeEnvironment &runtime) const;
    // Whether any parameter, whatever the runtime, is named in tabParameters.
    bool bindsTabs() const;

    bool operator==(const OperationSpec &) const = default;
};

template <> struct RawEnumTable<OperationSpec::Effect> {
    static constexpr RawEnumEntry<OperationSpec::Effect> entries[] = {
        MOORLANE_RAW_CASE(OperationSpec::Effect, read),
        MOORLANE_RAW_CASE(OperationSpec::Effect, write),
        MOORLANE_RAW_CASE(OperationSpec::Effect, destructive)};
};

} // namespace moorlane
