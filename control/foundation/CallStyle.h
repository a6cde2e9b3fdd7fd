// The vocabulary of a control caller. Every hint names an operation or writes a call through
// here, so one sentence reads as a command line for a person at the terminal and as an
// operation with arguments for an assistant speaking MCP (or a script using "radozov call").
//
//     CallStyle style = CallStyle::commandLine;
//     style.name("add_dock")                                   // "radozov dock add"
//     style.call("add_dock", {{"display", "Studio Display"}, {"edge", "top"}})
//                                                  // radozov dock add "Studio Display" top
//     CallStyle(CallStyle::tool).call("set_option", {{"key", "iconSize"}, {"value", "64"}})
//                                                  // set_option (key "iconSize", value 64)
//
// Hints are meant to be run, and their values (item, display and tab names, paths) come from
// the user's machine or an imported document, so a hint must never run something else:
// - command line: a value made only of letters, digits and " _./:@%+=,-" is written as it is,
//   in double quotation marks when it holds a blank; any other value is enclosed in single
//   quotes (each "'" written '\''), so the shell passes it on literally. A value beginning with
//   "-" is given as "--flag=value", never by position or as a separate word, so that the parser
//   cannot take it for a flag.
// - tool: a value is written bare when it is a placeholder, true, false, null or a decimal
//   number, else as a JSON string (quotes, backslashes and control characters escaped).
// - In both, a placeholder ("<dock>", "<items>...", "<hide|reveal|show>") stays bare; a value
//   that begins with "<" but holds other characters is quoted like any value.
// The style changes only wording, never behaviour.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace moorlane {

class CallStyle {
  public:
    enum Value {
        tool,        // operations by name, calls with argument names
        commandLine, // operations by command, calls as command lines
    };

    // One argument of a written call: its name and its value as text.
    using Argument = std::pair<std::string_view, std::string_view>;

    constexpr CallStyle(Value value) : value_(value) {}
    constexpr Value value() const { return value_; }

    // commandLine: "radozov" and the operation's command words ("radozov dock add"); tool, or an
    // operation the table does not know: the name unchanged.
    std::string name(std::string_view operation) const;
    // A call of the operation with the arguments in this order. An unknown operation gives its
    // name unchanged. commandLine: "radozov", the command words, the leading positional
    // arguments, then the others as flags (an argument that names no parameter is left out;
    // the variadic parameter's value is written unchanged, as the words to type). tool: the
    // name, " (", each argument as its name, a blank and its value, joined by ", ", and ")".
    std::string call(std::string_view operation, std::span<const Argument> arguments) const;
    std::string call(std::string_view operation,
                     std::initializer_list<Argument> arguments = {}) const {
        return call(operation, std::span<const Argument>(arguments.begin(), arguments.size()));
    }

    // One value as a word to type on the command line, by the rule above (without the "-"
    // rule, which needs a flag): for callers that put names or paths into a variadic value.
    static std::string shellWord(std::string_view value);
    // The same for a value that is never a placeholder, such as a path in a suggested shell
    // command: it always reaches the program exactly as given.
    static std::string shellLiteral(std::string_view value);
    // Whether the value is a placeholder for the reader to fill in ("<dock>").
    static bool isPlaceholder(std::string_view value);

    bool operator==(const CallStyle &) const = default;

  private:
    Value value_;
};

} // namespace moorlane

template <> struct std::hash<moorlane::CallStyle> {
    std::size_t operator()(const moorlane::CallStyle &style) const noexcept {
        return std::hash<int>()(static_cast<int>(style.value()));
    }
};
