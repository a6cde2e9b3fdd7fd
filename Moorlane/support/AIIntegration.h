// The texts that hand the control command to an AI coding assistant: the command's path and a
// ready-made prompt naming it, shown on the automation settings page for the user to copy.
//
//     AIIntegration::cliPath();           // ".../build/release/radozov"
//     AIIntegration::assistantPrompt();   // "... the command-line tool \"/…/radozov\". First run
//     …"
//
// The path is quoted for a POSIX shell inside double quotes, so that pasting the prompt's command
// into a shell runs that file and nothing else. Main thread.
#pragma once

#include <string>
#include <string_view>

namespace moorlane {

class AIIntegration {
  public:
    AIIntegration() = delete;

    // Where the bundle reports no executable.
    static constexpr std::string_view standardPath =
        "/Applications/Moorlane.app/Contents/MacOS/Moorlane";

    // The "radozov" link beside the running executable when it leads to that executable, else
    // the executable itself (which runs the same commands), else standardPath.
    static std::string cliPath();
    // The prompt with cliPath() filled in twice.
    static std::string assistantPrompt();
    // The prompt naming the given path, shell-quoted, twice.
    static std::string assistantPrompt(std::string_view path);
    // The path inside double quotes, with backslash, double quote, "$" and backtick escaped.
    static std::string shellQuoted(std::string_view path);
};

} // namespace moorlane
