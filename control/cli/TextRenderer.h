// The text a person (or an assistant reading a terminal) sees for one control result or error,
// when the command line runs without --json.
//
//     TextRenderer::render(result)        // the summary, "Note: " lines, then the report
//     TextRenderer::renderError(error)    // "Error (dock_not_found): ...", "Hint: ...",
//                                         // and "Candidates: ..." when there are some
//     TextRenderer::table({"KEY", "VALUE"}, rows, "  ")   // aligned lines, nothing for no rows
//     TextRenderer::help({"dock", "add"}, runtime)         // what "radozov help dock add" prints
//
// Pure functions that never fail: a payload key that is missing or of another type than a
// report expects gives that cell's fallback ("", "–", "?", "(empty)", "(none)") or no line.
// Every free text (summary, warnings, messages, names, paths, values) is shown through
// TextFold::visible, so invisible and control characters print as escapes and can neither hide
// nor rewrite what is on the terminal. Widths count characters as the reader sees them
// (grapheme clusters). Lines are joined by "\n", without one after the last; every command is
// written "radozov" (the run replaces it by the name the user typed).
#pragma once

#include "control/engine/ControlResult.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/OperationSpec.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class RuntimeEnvironment;

class TextRenderer {
  public:
    TextRenderer() = delete;

    static std::string render(const ControlResult &result);
    // Two or three lines.
    static std::string renderError(const ControlError &error);
    // The header line and one line per row, each starting with `indent`, cells joined by two
    // spaces and padded to their column's width except the last (no line ends in a space).
    // Nothing at all, header included, without rows.
    static std::vector<std::string> table(const std::vector<std::string> &header,
                                          const std::vector<std::vector<std::string>> &rows,
                                          std::string_view indent = "  ");
    // The text of one value: "yes"/"no", a string made visible, an array's texts joined by ", ",
    // "–" for null, compact JSON for numbers and objects, "" for no value.
    static std::string text(const JSONValue *value);

    // Help texts, built from the operation and option tables so that they document exactly
    // what the parser accepts (HelpTexts.cpp).

    // The help for the words after "help": none when there is none for these words.
    static std::optional<std::string> help(std::span<const std::string> topic,
                                           const RuntimeEnvironment &runtime);
    // The same in every runtime.
    static std::string generalHelp(const RuntimeEnvironment &runtime);
    // Usage, description, aliases, arguments, shortcuts, options and the example.
    static std::string help(const OperationSpec &operation, const RuntimeEnvironment &runtime);
    // A text written for tool callers in command-line wording: operation names with "_" become
    // "radozov" and their command words, "confirm=true" becomes "--confirm" and so on.
    static std::string forCommandLine(std::string_view text);
};

} // namespace moorlane
