// The command-line form of one control operation: its command words, further words naming the
// same operation, the parameters given by position, a list parameter that takes the remaining
// words, flags that set several parameters at once, and flags that build an object from
// "<source>=<target>" values.
//
//     CLIBinding{.path = {"item", "add"}, .positionals = {"target"},
//                .shortcuts = {{"trash", {{"kind", "trash"}}},           // --trash: kind "trash"
//                              {"app", {{"target", {}}, {"kind", "app"}}}}} // --app Safari
//
// The command-line parser routes the words of `path` and `aliases` itself; the operation table
// only describes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct CLIBinding {
    // One parameter a shortcut sets: to the value given with the flag when `value` is absent,
    // else to that fixed text.
    struct Setting {
        std::string parameter{};
        std::optional<std::string> value{};

        bool operator==(const Setting &) const = default;
    };

    // A flag that sets several parameters at once.
    struct Shortcut {
        std::string flag{};
        std::vector<Setting> set{};

        bool operator==(const Shortcut &) const = default;
    };

    // A repeatable flag whose "<source>=<target>" values build the named object parameter, one
    // key per flag.
    struct KeyValueFlag {
        std::string flag{};
        std::string parameter{};

        bool operator==(const KeyValueFlag &) const = default;
    };

    std::vector<std::string> path{};
    std::vector<std::vector<std::string>> aliases{};
    std::vector<std::string> positionals{};
    std::optional<std::string> variadic{};
    std::vector<Shortcut> shortcuts{};
    std::vector<KeyValueFlag> keyValueFlags{};

    bool isPositional(const std::string &parameter) const;
    // The key-value flag that builds the parameter, or a null pointer.
    const KeyValueFlag *keyValueFlag(const std::string &parameter) const;

    bool operator==(const CLIBinding &) const = default;
};

} // namespace moorlane
