// The control layer's guide for AI assistants and for people who script it: the fixed English
// texts and tables of the guide, and the three outputs built from them, the operation table, the
// option table and the error codes.
//
//     RuntimeEnvironment runtime = environment.runtime();
//     SelfDescription::payload(runtime)        // the describe operation's payload (JSON)
//     SelfDescription::markdown(runtime)       // what "radozov describe" prints
//     SelfDescription::instructions(runtime)   // the MCP server's short instructions
//     SelfDescription::availabilityJSON(option, runtime)   // also used by get_options
//     SelfDescription::usageCodes()            // also part of the general help
//
// Every output is worked out for the runtime of the calling process and is otherwise fixed; none
// depends on the caller's CallStyle (the guide itself says how hints differ between the command
// line and tools). Only two runtime facts choose between text variants: whether the process is
// sandboxed, and whether it can control the macOS Dock (systemDockControl exactly available; a
// capability that still needs a permission does not count). Everything else the runtime changes
// comes through the tables: the parameters a tool call is offered, usage lines, availability.
//
// The tables are built once, on first use, and never change; every member is a pure function of
// its arguments and of those tables, so any thread may call any of them. Nothing here fails.
#pragma once

#include "control/foundation/ControlOption.h"
#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONValue.h"
#include "control/foundation/OperationSpec.h"
#include "core/environment/Availability.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class RuntimeEnvironment;

class SelfDescription {
  public:
    SelfDescription() = delete;

    // A term of the guide's vocabulary and what it means.
    struct Concept {
        std::string term;
        std::string meaning;

        bool operator==(const Concept &) const = default;
    };

    // One kind of reference (a display, a dock, ...) and the forms a caller may write.
    struct Reference {
        std::string kind;
        std::vector<std::string> forms;

        bool operator==(const Reference &) const = default;
    };

    // One call of a worked example; an empty note means none.
    struct Step {
        std::string operation;
        JSONObject arguments;
        std::string note;

        bool operator==(const Step &) const = default;
    };

    // A user's request and the calls that answer it.
    struct WorkedExample {
        std::string request;
        std::vector<Step> steps;

        bool operator==(const WorkedExample &) const = default;
    };

    // The fixed content.

    static constexpr std::string_view product = "Moorlane";

    static const std::vector<Concept> &commonConcepts();
    // The runtime concept "sandbox", by whether the process is sandboxed.
    static const Concept &sandboxConcept(bool sandboxed);
    static const std::vector<Reference> &references();
    static const std::vector<std::string> &resultRules();
    // "24 to 128": the icon sizes a caller may set.
    static const std::string &iconSizes();
    static const std::vector<std::string> &commonRules();
    // The rule on what to confirm with the user first, by whether dock control is available.
    static const std::string &confirmRule(bool dockControl);
    static const std::vector<WorkedExample> &commonExamples();
    // The examples that need dock control.
    static const std::vector<WorkedExample> &hideExamples();
    // The raw values of the usage error codes in declaration order, joined by ", ".
    static const std::string &usageCodes();
    static const std::vector<std::string> &mcpNotes();
    // The "what" paragraph, whose tail says whether Moorlane can hide the macOS Dock.
    static const std::string &whatParagraph(bool dockControl);
    static const std::string &howItWorksParagraph();
    // Why something is unavailable, in one sentence.
    static const std::string &unavailabilityText(Unavailability reason);
    // The MCP instructions: the opening, the confirm sentence by dock control, the closing.
    static const std::string &instructionsOpening();
    static const std::string &instructionsConfirm(bool dockControl);
    static const std::string &instructionsClosing();

    // The runtime facts that choose between variants.

    static bool sandboxed(const RuntimeEnvironment &runtime);
    static bool dockControlAvailable(const RuntimeEnvironment &runtime);

    // The lists as the JSON payload and the markdown guide both show them.

    // The 26 common concepts, then the sandbox concept of the runtime.
    static std::vector<Concept> concepts(const RuntimeEnvironment &runtime);
    // The 11 command-line notes; the last one by whether the runtime is sandboxed.
    static std::vector<std::string> cliNotes(const RuntimeEnvironment &runtime);
    // The common rules with the confirm rule of the runtime inserted as the third: 21 rules.
    static std::vector<std::string> rulesOfThumb(const RuntimeEnvironment &runtime);
    // The common examples, then the hide examples when dock control is available.
    static std::vector<WorkedExample> workedExamples(const RuntimeEnvironment &runtime);

    // The outputs.

    // "needs", "available", then "needs_permission" or "unavailable_because" and
    // "unavailable_code", then "unavailable_values", each only where it applies.
    static JSONObject availabilityJSON(const ControlOption &option,
                                       const RuntimeEnvironment &runtime);
    static JSONValue operationJSON(const OperationSpec &operation,
                                   const RuntimeEnvironment &runtime);
    static JSONValue optionJSON(const ControlOption &option, const RuntimeEnvironment &runtime);
    // product, concepts, references, results, operations, options, error_codes,
    // rules_of_thumb, worked_examples, cli and mcp, in this order.
    static JSONObject payload(const RuntimeEnvironment &runtime);
    static std::string instructions(const RuntimeEnvironment &runtime);
    // The same content as payload(), laid out as one markdown document ending in a line feed.
    static std::string markdown(const RuntimeEnvironment &runtime);
    // The markdown remark for an availability: none when it is available or only needs a
    // permission.
    static std::optional<std::string> mark(const Availability &availability);
};

} // namespace moorlane
