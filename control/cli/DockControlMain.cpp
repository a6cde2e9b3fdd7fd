#include "control/cli/DockControlMain.h"

#include "control/foundation/JSONNumber.h"
#include "control/foundation/TextFold.h"

#include <algorithm>
#include <vector>

namespace moorlane {

namespace {

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N> &words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool isHelpOrVersionFlag(std::string_view word) {
    return isOneOf(word, DockControlMain::helpFlags) ||
           isOneOf(word, DockControlMain::versionFlags);
}

bool isPlainFlag(std::string_view word) {
    return isHelpOrVersionFlag(word) || isOneOf(word, DockControlMain::otherPlainFlags);
}

std::string notACommand(std::string_view word) {
    const std::vector<std::string> &commands = DockControlMain::shownCommands();
    std::string message =
        "\"" + TextFold::visible(TextFold::shown(word, 60)) + "\" is not a command.";
    if (const std::optional<std::string> near = TextFold::nearest(word, commands)) {
        message += " Did you mean \"" + *near + "\"?";
    }
    message += " Commands: ";
    for (std::size_t i = 0; i < commands.size(); ++i) {
        message += (i == 0 ? "" : ", ");
        message += commands[i];
    }
    message += ". Without arguments this program starts the Moorlane app.";
    return message;
}

} // namespace

const std::vector<std::string> &DockControlMain::shownCommands() {
    static const std::vector<std::string> shown = [] {
        std::vector<std::string> words;
        for (std::string_view word : commandWords) {
            if (!word.starts_with('-')) {
                words.emplace_back(word);
            }
        }
        return words;
    }();
    return shown;
}

DockControlMain::Invocation DockControlMain::classify(std::span<const std::string> arguments) {
    if (arguments.size() <= 1) {
        return Invocation::app();
    }
    const std::span<const std::string> words = arguments.subspan(1);
    // The system adds single-dash arguments when it launches an application; a negative
    // number is a word like any other. The reading is locale-independent and takes the whole
    // word: "-5abc" is no number.
    const std::string &first = words.front();
    if (first.starts_with('-') && !first.starts_with("--") && !isPlainFlag(first) &&
        !JSONNumber::readDecimal(first)) {
        return Invocation::app();
    }

    bool helpOrVersion = false;
    bool settingsGiven = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (isPlainFlag(word)) {
            helpOrVersion = helpOrVersion || isHelpOrVersionFlag(word);
            continue;
        }
        if (word == settingsFlag) {
            settingsGiven = true;
            ++i; // its value, whatever it is
            continue;
        }
        if (word.starts_with(std::string(settingsFlag) + "=")) {
            settingsGiven = true;
            continue;
        }
        if (isOneOf(std::string_view(word), commandWords) || helpOrVersion) {
            return Invocation::control();
        }
        return Invocation::rejected(notACommand(word));
    }
    if (helpOrVersion) {
        return Invocation::control();
    }
    if (settingsGiven) {
        return Invocation::rejected(
            "--settings-file needs a command, e.g. state --settings-file <path>. The app itself "
            "always uses its own settings; without arguments this program starts it.");
    }
    return Invocation::rejected(
        "A command is missing, e.g. state --json. Without arguments this program starts the "
        "Moorlane app.");
}

} // namespace moorlane
