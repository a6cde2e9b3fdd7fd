// The guide must not name what does not exist: every operation, argument, option key, error
// code, command and flag its texts and examples mention is looked up in the tables. The texts
// are read as a whole, in every variant, so a renamed operation or option that the guide still
// names fails here.
#include "control/engine/SelfDescription.h"

#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/OptionTable.h"
#include "core/environment/Capability.h"
#include "core/environment/RuntimeEnvironment.h"
#include "tests/control/foundation/TestRuntimes.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Names = std::set<std::string, std::less<>>;

// Every text of the guide, in all its variants.
std::vector<std::string> guideTexts() {
    // Collects the texts by calling each part of the guide directly. Parts that take a runtime are
    // read once outside and once inside the sandbox, and parts that take a flag are read with both
    // values. A text that appears in both variants is simply listed twice, which does no harm to
    // lookups.
    std::vector<std::string> texts;
    const auto add = [&](const std::vector<std::string> &list) {
        texts.insert(texts.end(), list.begin(), list.end());
    };
    for (const RuntimeEnvironment &runtime :
         {RuntimeEnvironment::unrestricted(), sandboxedRuntime()}) {
        for (const auto &entry : SelfDescription::concepts(runtime)) {
            texts.push_back(entry.meaning);
        }
        add(SelfDescription::cliNotes(runtime));
        add(SelfDescription::rulesOfThumb(runtime));
        texts.push_back(SelfDescription::instructions(runtime));
    }
    for (const auto &reference : SelfDescription::references()) {
        add(reference.forms);
    }
    add(SelfDescription::resultRules());
    add(SelfDescription::mcpNotes());
    // The two paragraphs depend on a plain flag, so both wordings are reached without building a
    // runtime for each.
    for (bool dockControl : {true, false}) {
        texts.push_back(SelfDescription::confirmRule(dockControl));
        texts.push_back(SelfDescription::whatParagraph(dockControl));
    }
    texts.push_back(SelfDescription::howItWorksParagraph());
    // The examples are read for the unrestricted runtime alone, which includes the additional
    // example for hiding the macOS Dock.
    for (const auto &example :
         SelfDescription::workedExamples(RuntimeEnvironment::unrestricted())) {
        texts.push_back(example.request);
        for (const auto &step : example.steps) {
            texts.push_back(step.note);
        }
    }
    return texts;
}

// Returns one capture group of each hit in the guide's texts; group 0 is the whole hit. The
// results are copied into strings, so a caller may pass a temporary regex and loop over the
// returned list after that regex is gone. Repeated names stay in the list.
std::vector<std::string> matches(const std::regex &pattern, std::size_t group) {
    std::vector<std::string> found;
    for (const std::string &text : guideTexts()) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
             it != std::sregex_iterator(); ++it) {
            found.push_back((*it)[group].str());
        }
    }
    return found;
}

Names operationNames() {
    // The two iterators come from separate calls, so names() has to hand out the same container
    // each time.
    return Names(OperationTable::names().begin(), OperationTable::names().end());
}

Names parameterNames() {
    Names names;
    for (const OperationSpec &spec : OperationTable::all()) {
        for (const ParameterSpec &parameter : spec.parameters) {
            names.insert(parameter.name);
        }
    }
    return names;
}

// The words parameters and options take as values.
Names valueWords() {
    // Joins the words of parameter kinds with the choices of options, since a text may mention
    // either, such as makeRoom for fullScreenBehavior.
    Names words;
    for (const OperationSpec &spec : OperationTable::all()) {
        for (const ParameterSpec &parameter : spec.parameters) {
            words.insert(parameter.kind.words().begin(), parameter.kind.words().end());
        }
    }
    for (const ControlOption &option : OptionTable::all()) {
        for (const std::string &choice : option.choices()) {
            words.insert(choice);
        }
    }
    return words;
}

Names errorCodes() {
    Names codes;
    for (ControlErrorCode code : allControlErrorCodes()) {
        codes.emplace(rawValue(code));
    }
    return codes;
}

// Adds the raw spelling of E's entries, so a value added to the enum becomes a known name without
// a change here.
template <class E> void insertRaw(Names &names) {
    for (const auto &entry : rawEnumEntries<E>()) {
        names.emplace(entry.raw);
    }
}

// Keys of results and reports the guide refers to; they belong to the operations' payloads,
// which no table lists.
const Names resultKeys{
    "active_tab_id",     "also_changed",       "assistant_access", "effective_settings_file",
    "free_edges",        "icon_size_own",      "items_readable",   "legacy_source_file",
    "migration_pending", "not_shown_because",  "shared_tabs",      "system_dock",
    "tab_shown_by",      "unavailable_because"};

TEST(SelfDescriptionNames, WorkedExamplesCallExistingOperationsWithTheirArguments) {
    const RuntimeEnvironment runtime = RuntimeEnvironment::unrestricted();
    for (const auto &example : SelfDescription::workedExamples(runtime)) {
        for (const auto &step : example.steps) {
            // An unknown operation ends the test here, because the checks below dereference spec.
            const OperationSpec *spec = OperationTable::find(step.operation);
            ASSERT_NE(spec, nullptr) << example.request << ": " << step.operation;
            // The arguments are compared with what the operation offers in this runtime, not with
            // its whole parameter list.
            const auto offered = spec->toolParameters(runtime);
            for (const std::string &key : step.arguments.keys()) {
                EXPECT_TRUE(
                    std::any_of(offered.begin(), offered.end(),
                                [&](const auto &parameter) { return parameter.name == key; }))
                    << example.request << ": " << step.operation << " has no argument " << key;
            }
            // For set_option the option's name is the value of the argument key, so checking
            // argument names alone would let a renamed option through.
            if (step.operation == "set_option") {
                const JSONValue *key = step.arguments["key"];
                ASSERT_TRUE(key != nullptr && key->stringValue() != nullptr);
                EXPECT_NE(OptionTable::find(*key->stringValue()), nullptr) << *key->stringValue();
            }
        }
    }
}

TEST(SelfDescriptionNames, SnakeCaseNamesExist) {
    // merge moves the entries out of the temporary sets; a name already known stays behind and is
    // dropped with the temporary.
    Names known = operationNames();
    known.merge(parameterNames());
    known.merge(errorCodes());
    known.merge(valueWords());
    known.insert(resultKeys.begin(), resultKeys.end());
    // A hit needs at least one underscore: get_state is checked, while a single word such as undo
    // cannot be told from prose and is passed over.
    for (const std::string &name : matches(std::regex(R"(\b[a-z]+(_[a-z0-9]+)+\b)"), 0)) {
        EXPECT_TRUE(known.contains(name)) << name;
    }
}

TEST(SelfDescriptionNames, CamelCaseNamesExist) {
    Names known(OptionTable::keys().begin(), OptionTable::keys().end());
    // Choice values can be camelCase too, so option keys alone would not cover the texts.
    known.merge(valueWords());
    insertRaw<Capability>(known);
    insertRaw<Unavailability>(known);
    insertRaw<Permission>(known);
    // The members of an MCP tool result, and the system's name.
    known.insert({"structuredContent", "isError", "macOS"});
    // A hit starts with a small letter and has a capital later on, as in iconSize. Ordinary
    // capitalized words do not match, but macOS does and therefore has to be listed above.
    for (const std::string &name : matches(std::regex(R"(\b[a-z]+[A-Z][A-Za-z]*\b)"), 0)) {
        EXPECT_TRUE(known.contains(name)) << name;
    }
}

TEST(SelfDescriptionNames, ArgumentsWrittenWithAValueExist) {
    Names known = parameterNames();
    known.insert(resultKeys.begin(), resultKeys.end());
    // Keys of the records in results: a display's, a dock's, an option's.
    known.insert({"asleep", "shown", "available", "ok"});
    // Captures the name before the equals sign: confirm=true gives confirm. hideSystemDock=true
    // gives nothing, as the capital letters break the pattern, and is covered by the camelCase
    // test.
    for (const std::string &name : matches(std::regex(R"(\b([a-z_]+)=)"), 1)) {
        EXPECT_TRUE(known.contains(name)) << name;
    }
}

TEST(SelfDescriptionNames, CommandsAndFlagsExist) {
    // These commands and flags are listed by hand; the rest is gathered from the operations below.
    Names commands{"help", "version", "call", "mcp"};
    Names flags{"json", "dry-run", "settings-file", "help", "version"};
    for (const OperationSpec &spec : OperationTable::all()) {
        // Only the first word of a path or alias is kept, because the pattern below captures one
        // word: "dock add" is looked up as dock.
        commands.insert(spec.cli.path.front());
        for (const auto &alias : spec.cli.aliases) {
            commands.insert(alias.front());
        }
        for (const ParameterSpec &parameter : spec.parameters) {
            flags.insert(parameter.flag());
            flags.insert(parameter.flags.begin(), parameter.flags.end());
        }
        for (const auto &shortcut : spec.cli.shortcuts) {
            flags.insert(shortcut.flag);
        }
        for (const auto &keyValue : spec.cli.keyValueFlags) {
            flags.insert(keyValue.flag);
        }
    }
    // "A radozov built from the source package" is prose, not a command.
    const auto named = matches(std::regex(R"(\bradozov (?!built )([a-z]+))"), 1);
    // Without this, a pattern that matches nothing would let the loop pass without checking a
    // single command.
    EXPECT_FALSE(named.empty());
    for (const std::string &command : named) {
        EXPECT_TRUE(commands.contains(command)) << command;
    }
    // The flag must open the text or follow a space or a round bracket, and group 2 is its name
    // without the dashes: --dry-run gives dry-run. Flags in square brackets, as in [--json], are
    // not picked up.
    for (const std::string &flag : matches(std::regex(R"((^|[ (])--([a-z][a-z-]*))"), 2)) {
        EXPECT_TRUE(flags.contains(flag)) << flag;
    }
    // Commands written after a verb-less mention: "export --file <path> and import <path>".
    for (const std::string &command : matches(std::regex(R"(\b(export|import) (--|<|-|>))"), 1)) {
        EXPECT_TRUE(commands.contains(command)) << command;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
