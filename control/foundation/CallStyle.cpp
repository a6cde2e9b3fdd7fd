#include "control/foundation/CallStyle.h"

#include "control/foundation/JSONNumber.h"
#include "control/foundation/JSONValue.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/internal/Words.h"

#include <vector>

namespace moorlane {

namespace {

bool isAsciiAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters no shell gives a meaning to, inside double quotation marks or (without the blank)
// outside them.
bool isPlainCharacter(char c) {
    return isAsciiAlphanumeric(c) ||
           std::string_view(" _./:@%+=,-").find(c) != std::string_view::npos;
}

// Characters of a placeholder's name: what "<display in the document>" needs, nothing a shell
// would act on.
bool isPlaceholderCharacter(char c) {
    return isAsciiAlphanumeric(c) || std::string_view(" _.,-").find(c) != std::string_view::npos;
}

// A value given on the command line as "--flag=value": one beginning with "-" would otherwise be
// read as a flag (or as a general flag such as "--help") instead of as the value.
bool needsInlineFlag(std::string_view value) { return value.starts_with('-'); }

std::string toolValue(std::string_view value) {
    if (CallStyle::isPlaceholder(value) || value == "true" || value == "false" || value == "null" ||
        JSONNumber::readDecimal(value)) {
        return std::string(value);
    }
    return JSONValue(value).serialized();
}

} // namespace

bool CallStyle::isPlaceholder(std::string_view value) {
    // One or more "<name>" joined by "/" or "=", then optionally "...".
    if (value.ends_with("...")) {
        value.remove_suffix(3);
    }
    std::size_t i = 0;
    while (true) {
        if (i >= value.size() || value[i] != '<') {
            return false;
        }
        ++i;
        while (i < value.size() && isPlaceholderCharacter(value[i])) {
            ++i;
        }
        if (i >= value.size() || value[i] != '>') {
            return false;
        }
        ++i;
        if (i == value.size()) {
            return true;
        }
        if (value[i] != '/' && value[i] != '=') {
            return false;
        }
        ++i;
    }
}

std::string CallStyle::shellWord(std::string_view value) {
    return isPlaceholder(value) ? std::string(value) : shellLiteral(value);
}

std::string CallStyle::shellLiteral(std::string_view value) {
    bool plain = !value.empty();
    for (char c : value) {
        plain = plain && isPlainCharacter(c);
    }
    if (plain) {
        const std::string word(value);
        return word.find(' ') == std::string::npos ? word : "\"" + word + "\"";
    }
    // Inside single quotes the shell takes every character literally; a quote itself closes
    // them, is written escaped, and opens them again.
    std::string word = "'";
    for (char c : value) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

std::string CallStyle::name(std::string_view operation) const {
    const OperationSpec *spec = OperationTable::find(operation);
    if (value_ == commandLine && spec) {
        return "radozov " + internal::joinedWords(spec->cli.path, " ");
    }
    return std::string(operation);
}

std::string CallStyle::call(std::string_view operation, std::span<const Argument> arguments) const {
    const OperationSpec *spec = OperationTable::find(operation);
    if (!spec) {
        return std::string(operation);
    }
    if (value_ == tool) {
        if (arguments.empty()) {
            return std::string(operation);
        }
        std::vector<std::string> pairs;
        for (const auto &[argument, value] : arguments) {
            pairs.push_back(std::string(argument) + " " + toolValue(value));
        }
        return std::string(operation) + " (" + internal::joinedWords(pairs, ", ") + ")";
    }

    std::vector<std::string> words{"radozov"};
    words.insert(words.end(), spec->cli.path.begin(), spec->cli.path.end());
    std::vector<bool> used(arguments.size(), false);
    // Leading positional arguments; from the first one missing (or one that must be written as
    // a flag) on, the rest are written as flags.
    for (const auto &positional : spec->cli.positionals) {
        std::size_t index = 0;
        while (index < arguments.size() && arguments[index].first != positional) {
            ++index;
        }
        if (index == arguments.size() || needsInlineFlag(arguments[index].second)) {
            break;
        }
        words.push_back(shellWord(arguments[index].second));
        used[index] = true;
    }
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const auto &[argument, value] = arguments[index];
        const ParameterSpec *parameter = spec->parameter(argument);
        if (used[index] || !parameter) {
            continue;
        }
        if (spec->cli.variadic == parameter->name) {
            words.emplace_back(value); // already the words to type
            continue;
        }
        const std::string flag = "--" + parameter->flag();
        if (parameter->kind.which() == ParameterSpec::Kind::Case::boolean && value == "true") {
            words.push_back(flag);
        } else if (needsInlineFlag(value)) {
            words.push_back(flag + "=" + shellWord(value));
        } else {
            words.push_back(flag);
            words.push_back(shellWord(value));
        }
    }
    return internal::joinedWords(words, " ");
}

} // namespace moorlane
