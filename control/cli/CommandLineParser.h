// The words of a control command line (the arguments after the program name) turned into one
// CLIInvocation: the command, the operation's arguments as JSON, and the general flags.
//
//     CLIInvocation call = CommandLineParser::parse({"dock", "add", "studio", "--edge=top"});
//     auto *op = std::get_if<CLICommand::Operation>(&call.command.value);
//     op->spec->name          // "add_dock"
//     op->arguments           // {"display":"studio","edge":"top"}
//
//     CommandLineParser::parse({"stat"})      // throws UsageError: Unknown command "stat".
//
// The parser only places words: whether required arguments are there, have the right type or
// resolve is the argument bag's business later, exactly as for a tool call. So a word that
// does not convert to its parameter's kind is passed on as a string. It reads nothing but the
// operation table, prints nothing, and fails only with UsageError, whose message and hint are
// final English sentences (the caller makes them safe to print).
#pragma once

#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONValue.h"
#include "control/foundation/OperationSpec.h"
#include "control/foundation/ParameterSpec.h"
#include "control/foundation/UsageError.h"

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace moorlane {

struct CLICommand {
    struct Help {
        std::vector<std::string> topic;
        bool operator==(const Help &) const = default;
    };
    struct Operation {
        const OperationSpec *spec = nullptr; // an entry of OperationTable::all()
        JSONObject arguments{};
        bool operator==(const Operation &) const = default;
    };
    struct Version {
        bool operator==(const Version &) const = default;
    };
    struct MCP {
        bool operator==(const MCP &) const = default;
    };

    std::variant<Help, Operation, Version, MCP> value{};

    bool operator==(const CLICommand &) const = default;
};

struct CLIInvocation {
    CLICommand command{};
    bool json = false;
    bool dryRun = false;
    // Trimmed, never empty.
    std::optional<std::string> settingsFile{};
    // The command was `call`: hints are then worded for tools.
    bool viaCall = false;

    bool operator==(const CLIInvocation &) const = default;
};

class CommandLineParser {
  public:
    CommandLineParser() = delete;

    // One command route: the command words and the operation they name.
    struct Route {
        std::vector<std::string> path;
        const OperationSpec *spec;
    };

    static CLIInvocation parse(std::span<const std::string> words);
    static CLIInvocation parse(std::initializer_list<std::string> words) {
        const std::vector<std::string> list(words);
        return parse(std::span<const std::string>(list));
    }

    // Every operation's path and aliases, longest path first; among paths of one length the
    // table's order, an operation's own path before its aliases.
    static const std::vector<Route> &routes();

    // The arguments of one operation from the words after its command words.
    static JSONObject parseOperation(const OperationSpec &spec, std::span<const std::string> words);
    // The command of the words after "call": an operation name and at most one JSON object.
    static CLICommand parseCall(std::span<const std::string> words);
    // The JSON value of a word for a parameter of this kind; a word that does not convert
    // stays a string.
    static JSONValue convert(std::string_view word, const ParameterSpec::Kind &kind);
    // The value of "--settings-file", trimmed; throws when it is empty or a flag.
    static std::string settingsPath(std::string_view value);
    // "<subject> was given twice: <first> and <second>."
    static UsageError twice(std::string_view subject, std::string_view first,
                            std::string_view second);
};

} // namespace moorlane
