// The program is both the application and the control command. From the argument vector alone
// (the program path first) classify() tells which this process is: the application, a control
// run, or a mistaken call with the one-line reason to print.
//
//     DockControlMain::classify({"moorlane"})                    // app
//     DockControlMain::classify({"moorlane", "-psn_0_1234"})     // app: a launch argument
//     DockControlMain::classify({"radozov", "state", "--json"})  // control
//     DockControlMain::classify({"radozov", "stat"})             // rejected: "Did you mean..."
//
// Pure and safe on any thread: the single-instance guard also classifies other processes'
// argument lists with it, to tell the application from a control command.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockControlMain {
  public:
    DockControlMain() = delete;

    struct Invocation {
        enum class Kind { app, control, rejected };

        Kind kind = Kind::app;
        // Why a call is refused, without the program name; empty otherwise.
        std::string message{};

        static Invocation app() { return {Kind::app, {}}; }
        static Invocation control() { return {Kind::control, {}}; }
        static Invocation rejected(std::string message) {
            return {Kind::rejected, std::move(message)};
        }
        bool operator==(const Invocation &) const = default;
    };

    // The words that make a call a control run, compared exactly; the command-line parser
    // offers the same list for suggestions.
    static constexpr std::array<std::string_view, 23> commandWords = {
        "help",    "describe", "state",  "displays", "docks",   "dock", "mode",        "item",
        "items",   "set",      "get",    "options",  "history", "undo", "environment", "preset",
        "presets", "export",   "import", "call",     "version", "mcp",  "--mcp"};
    static constexpr std::array<std::string_view, 2> helpFlags = {"-h", "--help"};
    static constexpr std::array<std::string_view, 3> versionFlags = {"--version", "-V", "-v"};
    // Flags that take no value: the help and version flags and these.
    static constexpr std::array<std::string_view, 2> otherPlainFlags = {"--json", "--dry-run"};
    // Followed by a value word, or written as "--settings-file=<path>".
    static constexpr std::string_view settingsFlag = "--settings-file";

    // The command words that do not begin with "-", in list order: the 22 commands that
    // refusals and suggestions offer.
    static const std::vector<std::string> &shownCommands();

    static Invocation classify(std::span<const std::string> arguments);
};

} // namespace moorlane
