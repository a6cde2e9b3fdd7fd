// The JSON self-description and the MCP instructions, built from the fixed texts
// (SelfDescriptionTexts.cpp), the operation table, the option table and the error codes.
#include "control/engine/SelfDescription.h"

#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/OptionTable.h"
#include "core/environment/RuntimeEnvironment.h"

#include <iterator>

namespace moorlane {

namespace {

// The note key is present only when there is a note, so a reader tests for the key and not for
// empty text.
JSONValue stepJSON(const SelfDescription::Step &step) {
    JSONObject call{{"operation", step.operation}, {"arguments", step.arguments}};
    if (!step.note.empty()) {
        call.set("note", step.note);
    }
    return call;
}

JSONValue conceptsJSON(const RuntimeEnvironment &runtime) {
    JSONValue::Array list;
    for (const auto &entry : SelfDescription::concepts(runtime)) {
        list.emplace_back(JSONObject{{"term", entry.term}, {"meaning", entry.meaning}});
    }
    return list;
}

// An object keyed by kind, unlike the arrays of the other tables: a reader looks up the forms of
// one kind directly.
JSONValue referencesJSON() {
    JSONObject references;
    for (const auto &reference : SelfDescription::references()) {
        references.set(reference.kind, JSONValue::strings(reference.forms));
    }
    return references;
}

JSONValue errorCodesJSON() {
    JSONValue::Array list;
    for (ControlErrorCode code : allControlErrorCodes()) {
        list.emplace_back(JSONObject{{"code", rawValue(code)}, {"meaning", meaning(code)}});
    }
    return list;
}

JSONValue workedExamplesJSON(const RuntimeEnvironment &runtime) {
    JSONValue::Array list;
    for (const auto &example : SelfDescription::workedExamples(runtime)) {
        // Each example gets its own array, which is moved into the entry once its steps are in;
        // the next round starts with an empty one.
        JSONValue::Array calls;
        for (const auto &step : example.steps) {
            calls.push_back(stepJSON(step));
        }
        list.emplace_back(JSONObject{{"request", example.request}, {"calls", std::move(calls)}});
    }
    return list;
}

// Gives the request in three forms: the words of the user, the arguments of the tool call and the
// command line. Calls that must come first are listed separately, under "after" for tools and
// "cli_after" for the command line, and either key is missing when its list is empty.
JSONValue exampleJSON(const OperationSpec &operation) {
    JSONObject example{{"request", operation.example.request},
                       {"arguments", operation.example.arguments},
                       {"cli", operation.example.cli}};
    if (!operation.exampleSetup.empty()) {
        JSONValue::Array after;
        for (const auto &call : operation.exampleSetup) {
            after.emplace_back(
                JSONObject{{"operation", call.operation}, {"arguments", call.arguments}});
        }
        example.set("after", std::move(after));
    }
    if (!operation.cliSetup.empty()) {
        example.set("cli_after", JSONValue::strings(operation.cliSetup));
    }
    return example;
}

} // namespace

bool SelfDescription::sandboxed(const RuntimeEnvironment &runtime) { return runtime.sandboxed(); }

// The single test behind the variants on dock control: the what paragraph, the confirm rule, the
// hide examples and the instructions all depend on it, so they cannot contradict each other within
// one output.
bool SelfDescription::dockControlAvailable(const RuntimeEnvironment &runtime) {
    return runtime.availability(Capability::systemDockControl).isAvailable();
}

std::vector<SelfDescription::Concept> SelfDescription::concepts(const RuntimeEnvironment &runtime) {
    // A copy of the shared table. Appending to it leaves the list behind commonConcepts() as it
    // was for the next caller.
    std::vector<Concept> list = commonConcepts();
    list.push_back(sandboxConcept(sandboxed(runtime)));
    return list;
}

std::vector<std::string> SelfDescription::rulesOfThumb(const RuntimeEnvironment &runtime) {
    // Copied for the same reason as in concepts(). The insert position below is counted from the
    // front, so the common rules must number at least two, and reordering the first ones changes
    // what the confirm rule follows.
    std::vector<std::string> rules = commonRules();
    // After the rules on get_state and on naming, before the rules on editing lists.
    rules.insert(std::next(rules.begin(), 2), confirmRule(dockControlAvailable(runtime)));
    return rules;
}

std::vector<SelfDescription::WorkedExample>
SelfDescription::workedExamples(const RuntimeEnvironment &runtime) {
    std::vector<WorkedExample> examples = commonExamples();
    if (dockControlAvailable(runtime)) {
        // Both calls return a reference to the same vector, which is what makes begin and end a
        // valid pair. If hideExamples() returned by value, they would belong to two different
        // temporaries.
        examples.insert(examples.end(), hideExamples().begin(), hideExamples().end());
    }
    return examples;
}

// Returns an object and not a JSONValue so that optionJSON() can merge the keys into its own.
JSONObject SelfDescription::availabilityJSON(const ControlOption &option,
                                             const RuntimeEnvironment &runtime) {
    JSONObject json;
    if (option.needs) {
        json.set("needs", rawValue(*option.needs));
    }
    // The availability of the option as a whole; its single values are tested further down.
    const Availability own = option.availability(runtime);
    // An option that merely lacks a permission counts as available here, and needs_permission then
    // tells what is still to be granted. Only the kind "unavailable" gives false.
    json.set("available", own.kind() != Availability::Kind::unavailable);
    if (const auto permission = own.permission()) {
        json.set("needs_permission", rawValue(*permission));
    }
    if (const auto reason = own.reason()) {
        json.set("unavailable_because", unavailabilityText(*reason));
        json.set("unavailable_code", own.code());
    }
    // Values are tested one by one because an option can work while some of its choices do not.
    // Values that only need a permission are not listed, by the same test as for the option
    // itself.
    std::vector<std::string> gatedAway;
    for (const std::string &value : option.choices()) {
        if (option.availability(value, runtime).kind() == Availability::Kind::unavailable) {
            gatedAway.push_back(value);
        }
    }
    if (!gatedAway.empty()) {
        json.set("unavailable_values", JSONValue::strings(gatedAway));
    }
    return json;
}

JSONValue SelfDescription::operationJSON(const OperationSpec &operation,
                                         const RuntimeEnvironment &runtime) {
    JSONValue::Array parameters;
    // The parameters are asked for with the runtime, so the same operation can list different ones
    // in different processes.
    for (const ParameterSpec &parameter : operation.toolParameters(runtime)) {
        parameters.emplace_back(JSONObject{{"name", parameter.name},
                                           {"type", parameter.typeText()},
                                           {"required", parameter.required},
                                           {"description", parameter.description(runtime)}});
    }
    // Both flags come from the one effect. A read gives changes_settings false and destructive
    // false, a destructive operation gives true and true, and any other effect gives true and
    // false.
    return JSONObject{{"name", operation.name},
                      {"brief", operation.brief},
                      {"description", operation.description(runtime)},
                      {"changes_settings", operation.effect != OperationSpec::Effect::read},
                      {"destructive", operation.effect == OperationSpec::Effect::destructive},
                      {"parameters", std::move(parameters)},
                      {"cli", operation.usage(runtime)},
                      {"example", exampleJSON(operation)}};
}

// Describes one option in three layers: the fixed facts from the table, the meaning of each value
// where the option is a choice, and what the runtime allows. The confirmation keys come last and
// depend on that runtime part.
JSONValue SelfDescription::optionJSON(const ControlOption &option,
                                      const RuntimeEnvironment &runtime) {
    JSONObject json{{"key", option.key},
                    {"type", option.typeName()},
                    {"allowed", option.allowedText()},
                    {"default", option.defaultValue()},
                    {"scope", rawValue(option.scope())},
                    {"meaning", option.meaning}};
    if (option.kind.which() == ControlOption::Kind::Case::choice) {
        // Maps each value to its meaning. Values that cannot be used in this process stay in the
        // map and are named again under unavailable_values.
        JSONObject meanings;
        for (const auto &choice : option.kind.choices()) {
            meanings.set(choice.value, choice.meaning);
        }
        json.set("meanings", std::move(meanings));
    }
    // The availability keys are placed beside the others and not in an object of their own.
    json.merge(availabilityJSON(option, runtime));
    // A value that cannot be set here needs no confirmation either.
    if (option.confirmation && option.isAvailable(runtime)) {
        // Confirmation is tied to one value of the option, so both the value and the reason are
        // given.
        json.set("needs_confirm_for", option.confirmation->value);
        json.set("confirm_reason", option.confirmation->reason);
    }
    return json;
}

JSONObject SelfDescription::payload(const RuntimeEnvironment &runtime) {
    // Worked out once for the what paragraph; the rules and examples ask again through their own
    // functions, with the same runtime and so the same answer.
    const bool dockControl = dockControlAvailable(runtime);
    // Operations and options are collected first, in table order, and then moved into the result,
    // so these potentially large arrays are not copied from the locals.
    JSONValue::Array operations;
    for (const OperationSpec &operation : OperationTable::all()) {
        operations.push_back(operationJSON(operation, runtime));
    }
    JSONValue::Array options;
    for (const ControlOption &option : OptionTable::all()) {
        options.push_back(optionJSON(option, runtime));
    }
    return JSONObject{{"product", JSONObject{{"name", product},
                                             {"what", whatParagraph(dockControl)},
                                             {"how_it_works", howItWorksParagraph()},
                                             {"sandboxed", sandboxed(runtime)}}},
                      {"concepts", conceptsJSON(runtime)},
                      {"references", referencesJSON()},
                      {"results", JSONValue::strings(resultRules())},
                      {"operations", std::move(operations)},
                      {"options", std::move(options)},
                      {"error_codes", errorCodesJSON()},
                      {"rules_of_thumb", JSONValue::strings(rulesOfThumb(runtime))},
                      {"worked_examples", workedExamplesJSON(runtime)},
                      {"cli", JSONValue::strings(cliNotes(runtime))},
                      {"mcp", JSONValue::strings(mcpNotes())}};
}

// The three parts are joined without a separator, so the fixed texts have to bring their own
// spaces or line breaks at the seams.
std::string SelfDescription::instructions(const RuntimeEnvironment &runtime) {
    return instructionsOpening() + instructionsConfirm(dockControlAvailable(runtime)) +
           instructionsClosing();
}

} // namespace moorlane
