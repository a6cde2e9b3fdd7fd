// The program is both the application and the control command. From the argument vector alone
// (the program path first) classify() tells which this process is: the application, a control
// run, a render of the docks to PNG files (a development output the application's code makes),
// or a mistaken call with the one-line reason to print.
//
//     DockControlMain::classify({"moorlane"})                    // app
//     DockControlMain::classify({"moorlane", "-psn_0_1234"})     // app: a launch argument
//     DockControlMain::classify({"radozov", "state", "--json"})  // control
//     DockControlMain::classify({"radozov", "--render-docks", "out"})   // render
//     DockControlMain::classify({"moorlane", "--look", "popover-calendar"})  // app
//     DockControlMain::classify({"moorlane", "--run-intent", "HideDocksIntent"})   // app
//     DockControlMain::classify({"radozov", "stat"})             // rejected: "Did you mean..."
//
// Pure and safe on any thread: the single-instance guard also classifies other processes'
// argument lists with it, to tell the application from a control command.
//
// The entry point hands the whole vector to runIfControlInvocation() before anything of the
// application exists: no value means "the application's code runs" (the application, or a
// render, which classify tells apart), a value is the exit code of a control run (0 done, 1
// failed in the current state, 2 a wrong call).
//
//     if (auto code = DockControlMain::runIfControlInvocation(arguments)) return *code;
#pragma once

#include "control/cli/ControlIO.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockControlMain {
  public:
    DockControlMain() = delete;

    struct Invocation {
        // render: the application's code draws the docks to files and ends; it is neither the
        // running application nor a control run, so no check for either counts it.
        enum class Kind { app, control, render, rejected };

        Kind kind = Kind::app;
        // Why a call is refused, without the program name; empty otherwise.
        std::string message{};

        static Invocation app() { return {Kind::app, {}}; }
        static Invocation control() { return {Kind::control, {}}; }
        static Invocation render() { return {Kind::render, {}}; }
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
    // A first word of these makes the call a render; the application reads the rest.
    static constexpr std::array<std::string_view, 3> renderFlags = {"--render-docks", "--pointer",
                                                                    "--click"};
    // A first word of these starts the application itself, which reads the rest.
    static constexpr std::array<std::string_view, 1> applicationFlags = {"--look"};

    // A first word of these runs the application (or, with --render-docks among the words, a
    // render) with Shortcuts actions performed after its start; the application reads the rest.
    static constexpr std::array<std::string_view, 3> intentFlags = {
        "--list-intents", "--run-intent", "--run-focus-filter"};

    // The command words that do not begin with "-", in list order: the 22 commands that
    // refusals and suggestions offer.
    static const std::vector<std::string> &shownCommands();

    static Invocation classify(std::span<const std::string> arguments);

    // Classifies; runs a control call with ControlIO::system() and SIGPIPE ignored, or writes a
    // refusal's one line and answers 2; nothing for the application.
    static std::optional<std::int32_t>
    runIfControlInvocation(std::span<const std::string> arguments);
    // For callers that already know the arguments are a control call: SIGPIPE ignored, then
    // run(arguments, ControlIO::system()), optionally with another machine.
    static std::int32_t run(std::span<const std::string> arguments);
    static std::int32_t run(std::span<const std::string> arguments,
                            std::function<std::shared_ptr<ControlEnvironment>()> makeEnvironment);
    // Carries out one control command line, argument 0 first, and answers its exit code. Reads
    // the settings file's folders and services from the installed platform.
    static std::int32_t run(std::span<const std::string> arguments, ControlIO io);

    // The version the control command reports: the build's project version, or "1.0.0" when
    // that is empty or an unreplaced placeholder.
    static std::string version();
    static std::string version(std::string_view built);

    // The last path component of argument 0 ("radozov" without arguments), made visible.
    static std::string commandName(std::span<const std::string> arguments);
    // The text with "radozov" replaced by `name` where it names the command: a whole word after
    // the start, a blank, a quote or a backtick and before a blank, the end, a quote, a backtick
    // or ":". Unchanged when the name is empty or "radozov".
    static std::string namingCommand(std::string_view text, std::string_view name);
};

} // namespace moorlane
