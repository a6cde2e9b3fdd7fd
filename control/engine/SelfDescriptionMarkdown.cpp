// The markdown guide: the content of the JSON self-description, in the same order of topics,
// laid out for a reader. Built as a list of lines joined by line feeds; an element may hold
// several lines (the pretty JSON of the result examples).
#include "control/engine/SelfDescription.h"

#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/OptionTable.h"
#include "core/environment/RuntimeEnvironment.h"

#include <utility>

namespace moorlane {

namespace {

// The lines of the guide; `empty()` adds the blank line that separates blocks.
class MarkdownLines {
  public:
    // Takes one element without any line feed at its end; joined() puts those between the
    // elements.
    void add(std::string line) { lines_.push_back(std::move(line)); }
    // Appends a blank line. Despite the familiar name it does not ask whether the list is empty,
    // nor does it clear it.
    void empty() { lines_.emplace_back(); }
    // Adds any block followed by a blank line. It serves for ordinary paragraphs as well as
    // headings, so the text must bring its own "#" marks.
    void heading(std::string text) {
        add(std::move(text));
        empty();
    }
    // Line feeds go between elements only, so the end of the text depends on the last element: "a"
    // followed by a blank element gives "a" and one line feed, while "a" alone gives none.
    std::string joined() const {
        std::string text;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            text += (i == 0 ? "" : "\n") + lines_[i];
        }
        return text;
    }

  private:
    std::vector<std::string> lines_;
};

std::string code(std::string_view text) {
    std::string quoted;
    // Room for the text and the two backticks, so the appends need no second allocation.
    quoted.reserve(text.size() + 2);
    quoted.append("`").append(text).append("`");
    return quoted;
}

// The one-line form, for JSON inside a sentence or a table cell, where the indented form would
// break the line.
std::string compact(const JSONValue &value) { return value.serialized(); }

// A fixed sample, built on the first call and shared from then on. Its numbers illustrate a result
// and are not read from the option table or from the user's settings.
const JSONValue &successExample() {
    static const JSONValue example = JSONObject{
        {"ok", true},
        {"operation", "set_option"},
        {"summary", "Set iconSize to 64 (was 52)."},
        {"changed", true},
        {"option",
         JSONObject{{"key", "iconSize"}, {"value", 64}, {"previous", 52}, {"default", 52}}}};
    return example;
}

const JSONValue &failureExample() {
    static const JSONValue example = JSONObject{
        {"ok", false},
        {"operation", "add_dock"},
        {"error",
         JSONObject{{"code", "edge_occupied"},
                    {"message", "Studio Display already has a dock at the bottom edge: "
                                "studio/bottom (id 6F2C…)."},
                    {"hint", "Change that dock with update_dock (dock \"studio/bottom\"), or use "
                             "a free edge of this display: top, left, right."}}},
        {"dock", "studio/bottom"},
        {"free_edges", JSONValue::strings({"top", "left", "right"})}};
    return example;
}

void resultExample(MarkdownLines &lines, std::string label, const JSONValue &example) {
    lines.heading(std::move(label));
    lines.add("```json");
    // Serialized with true for the indented form, which fits here because the fence keeps line
    // breaks.
    lines.add(example.serialized(true));
    lines.add("```");
    lines.empty();
}

std::string parameterLine(const ParameterSpec &parameter, const RuntimeEnvironment &runtime) {
    // A parameter that takes an option key refers the reader to the Options section in place of
    // its type text. A required one named key reads "- `key` (option key, see Options, required):
    // " and then its description.
    const std::string type = parameter.kind.which() == ParameterSpec::Kind::Case::optionKey
                                 ? "option key, see Options"
                                 : parameter.typeText();
    return "- " + code(parameter.name) + " (" + type + (parameter.required ? ", required" : "") +
           "): " + parameter.description(runtime);
}

// Puts the tool call and the command line for the same request into one sentence, each followed by
// what has to run before it.
std::string exampleLine(const OperationSpec &operation) {
    std::string setup;
    for (const auto &call : operation.exampleSetup) {
        // The first setup call starts with " after" and later ones with " and after", so two calls
        // a and b read "after a with … and after b with …". With no setup the text stays empty and
        // the sentence closes up without a gap.
        setup += std::string(setup.empty() ? "" : " and") + " after " + code(call.operation) +
                 " with " + code(compact(call.arguments));
    }
    std::string cliSetup;
    for (const auto &line : operation.cliSetup) {
        cliSetup += std::string(cliSetup.empty() ? "" : " and") + " after " + code(line);
    }
    return "Example, for \"" + operation.example.request + "\": " + code(operation.name) +
           " with " + code(compact(operation.example.arguments)) + setup + ", or " +
           code(operation.example.cli) + cliSetup;
}

void operationSection(MarkdownLines &lines, const RuntimeEnvironment &runtime) {
    lines.heading("## Operations");
    lines.heading("The operation names are the MCP tool names. Arguments are the same in MCP, in "
                  "`radozov call` and, as flags, in the verbs of the command line.");
    for (const OperationSpec &operation : OperationTable::all()) {
        lines.heading("### " + operation.name);
        lines.heading(operation.description(runtime));
        // Kept in a local so that the loop and the test for an empty list look at the same result.
        const auto parameters = operation.toolParameters(runtime);
        for (const ParameterSpec &parameter : parameters) {
            lines.add(parameterLine(parameter, runtime));
        }
        // The list depends on the runtime, so the emptiness is judged on what this process offers
        // and not on the operation's table entry.
        if (parameters.empty()) {
            lines.add("No arguments.");
        }
        // The parameters are added without blank lines so that they form one list; this line
        // closes it before the next paragraph.
        lines.empty();
        lines.heading("Command line: " + code(operation.usage(runtime)));
        lines.heading(exampleLine(operation));
    }
}

// Appends the remark from mark() after one space, or returns the text unchanged when there is
// none. Whole options and single choices both go through it, so they are worded alike.
std::string remarked(std::string text, const Availability &availability) {
    if (const auto remark = SelfDescription::mark(availability)) {
        text += " " + *remark;
    }
    return text;
}

std::string markdownOptionRow(const ControlOption &option, const RuntimeEnvironment &runtime) {
    const Availability own = option.availability(runtime);
    std::string meaning = remarked(option.meaning, own);
    // The confirmation is mentioned only where the option can be used or merely needs a
    // permission; on an unavailable option the remark with the reason stands alone.
    if (option.confirmation && own.kind() != Availability::Kind::unavailable) {
        meaning += " Needs confirm=true for " + compact(option.confirmation->value) + ".";
    }
    // Six cells, in the order of the table head in optionSection(). A column added or moved here
    // has to be changed there too, in the head and in the separator row.
    return "| " + code(option.key) + " | " + std::string(option.typeName()) + " | " +
           option.allowedText() + " | " + compact(option.defaultValue()) + " | " +
           std::string(rawValue(option.scope())) + " | " + meaning + " |";
}

std::string choiceLine(const ControlOption &option, const RuntimeEnvironment &runtime) {
    std::string entries;
    for (const auto &choice : option.kind.choices()) {
        // The separator is chosen before the entry is appended, so the first one gets none: two
        // values without remarks read "`a` = first; `b` = second". The remark is worked out for
        // the single value, not for the option.
        entries +=
            (entries.empty() ? "" : "; ") + remarked(code(choice.value) + " = " + choice.meaning,
                                                     option.availability(choice.value, runtime));
    }
    return code(option.key) + ": " + entries + ".";
}

void optionSection(MarkdownLines &lines, const RuntimeEnvironment &runtime) {
    lines.heading("## Options");
    lines.heading("Set with `set_option` (key, value), read with `get_options` or in `get_state` "
                  "under `options`. scope: preset = part of what a preset stores, global = the "
                  "same whichever preset is loaded. An option that cannot work in this process is "
                  "listed with the reason; `set_option` on it fails with `unavailable`.");
    // The head, the separator and all rows are added without blank lines between them, because a
    // blank line ends a markdown table.
    lines.add("| key | type | allowed | default | scope | meaning |");
    lines.add("|---|---|---|---|---|---|");
    for (const ControlOption &option : OptionTable::all()) {
        lines.add(markdownOptionRow(option, runtime));
    }
    // Ends the table; without it the choice lines below would be read as further rows.
    lines.empty();
    // A second pass over the same options, since the explanations of the choices are paragraphs
    // and cannot stand between table rows.
    for (const ControlOption &option : OptionTable::all()) {
        if (option.kind.which() == ControlOption::Kind::Case::choice) {
            lines.heading(choiceLine(option, runtime));
        }
    }
}

void exampleSection(MarkdownLines &lines, const RuntimeEnvironment &runtime) {
    lines.heading("## Worked examples");
    for (const auto &example : SelfDescription::workedExamples(runtime)) {
        lines.heading("**\"" + example.request + "\"**");
        // Numbering starts again at 1 for each example.
        int number = 0;
        for (const auto &step : example.steps) {
            std::string line = std::to_string(++number);
            line.append(". ").append(code(step.operation));
            // A call without arguments shows just its name, not an empty pair of braces.
            if (!step.arguments.isEmpty()) {
                line.append(" ").append(code(compact(step.arguments)));
            }
            if (!step.note.empty()) {
                line += ": " + step.note;
            }
            lines.add(std::move(line));
        }
        lines.empty();
    }
}

// Writes one bullet for each item and then the blank line that ends the list. With no items, only
// the blank line is added.
void list(MarkdownLines &lines, const std::vector<std::string> &items) {
    for (const auto &item : items) {
        lines.add("- " + item);
    }
    lines.empty();
}

} // namespace

std::optional<std::string> SelfDescription::mark(const Availability &availability) {
    // Only an availability that carries a reason gets a remark, so an option waiting for a
    // permission is shown without one.
    const auto reason = availability.reason();
    if (!reason) {
        return std::nullopt;
    }
    // No default branch: a reason not listed here would leave the switch and get the last sentence
    // of the function, so a new enumerator needs its own case.
    switch (*reason) {
    // The sandbox gets a short sentence of its own, as it can recur in many rows and choices. The
    // next two reasons use the same explanation that the JSON gives under unavailable_because.
    case Unavailability::sandbox:
        return "Not available inside the App Sandbox.";
    case Unavailability::strippedBuild:
    case Unavailability::systemRefused:
        return "Not available here: " + unavailabilityText(*reason);
    case Unavailability::notVerifiedInSandbox:
        break;
    }
    return "Not offered inside the App Sandbox yet.";
}

// Builds the whole guide top to bottom in one MarkdownLines. Each block ends with its own blank
// line, so the sections can be moved as units without adjusting their neighbors.
std::string SelfDescription::markdown(const RuntimeEnvironment &runtime) {
    MarkdownLines lines;
    lines.heading("# Moorlane: guide for AI assistants");
    std::string purpose = "This file is generated by `radozov describe`. It is written for an AI "
                          "assistant that configures ";
    // The product name is a string_view, which append() accepts directly.
    purpose.append(product).append(" for a user.");
    lines.heading(purpose);

    lines.heading("## What it is");
    lines.heading(whatParagraph(dockControlAvailable(runtime)));
    lines.heading(howItWorksParagraph());

    lines.heading("## Concepts");
    for (const auto &entry : concepts(runtime)) {
        lines.add("- **" + entry.term + "**: " + entry.meaning);
    }
    lines.empty();

    lines.heading("## References");
    for (const auto &reference : references()) {
        lines.heading("**" + reference.kind + "**");
        list(lines, reference.forms);
    }

    lines.heading("## Results and errors");
    list(lines, resultRules());
    resultExample(lines, "Example of a success:", successExample());
    resultExample(lines, "Example of a failure:", failureExample());
    lines.heading("Error codes:");
    // Walks the same list of codes as the JSON output, so a new code appears in both without a
    // change here.
    for (ControlErrorCode errorCode : allControlErrorCodes()) {
        lines.add("- " + code(rawValue(errorCode)) + ": " + std::string(meaning(errorCode)));
    }
    lines.empty();

    operationSection(lines, runtime);
    optionSection(lines, runtime);

    lines.heading("## Rules of thumb");
    // Numbers are given to the finished list, after the confirm rule has been inserted, so that
    // rule is shown as number 3.
    int number = 0;
    for (const auto &rule : rulesOfThumb(runtime)) {
        lines.add(std::to_string(++number) + ". " + rule);
    }
    lines.empty();

    exampleSection(lines, runtime);

    lines.heading("## Command line");
    list(lines, cliNotes(runtime));
    lines.heading("## MCP");
    // The list ends with a blank element, and that gives the document its closing line feed. A
    // section added after this one must end the same way.
    list(lines, mcpNotes());
    return lines.joined();
}

} // namespace moorlane
