// One parameter of a control operation, as data: its name, the shape of its value, whether a
// call must give it, its help text (with a second text for the sandboxed edition), the
// capability it needs, further command-line flag names and the channel it is offered on.
//
// The argument bag validates against these records, the command line builds its flags from
// them, and the help, the MCP tool list and the self-description print what they derive here:
//
//     ParameterSpec size{.name = "icon_size",
//                        .kind = ParameterSpec::Kind::number({24, 128}),
//                        .text = "Own icon size in whole points for this dock.",
//                        .flags = {"size"}};
//     size.flag()                     // "icon-size": the main flag is "--icon-size"
//     size.typeText()                 // "number 24–128"
//     size.schema(runtime)            // {"type":"number","minimum":24,"maximum":128,
//                                     //  "description":"Own icon size ..."}
//
// A parameter that needs a capability exists only where the runtime does not report that
// capability unavailable; one that merely needs a permission stays. Every derived text follows
// the one number rule of the control JSON layer, so whole bounds carry no fraction.
#pragma once

#include "control/foundation/JSONValue.h"
#include "control/foundation/NumberRange.h"
#include "core/environment/Capability.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class RuntimeEnvironment;

struct ParameterSpec {
    // Through which channel a parameter is offered.
    enum class Access {
        everywhere,
        commandLineOnly, // such as the path of a file the command line reads or writes
        toolOnly,        // such as a whole document passed as JSON
    };

    // The shape of a value: a case, with a range for the two number cases and the words of a
    // choice.
    class Kind {
      public:
        enum class Case {
            number,       // within the range, bounds included
            numberOrNull, // such a number, or null
            choice,       // one of the words, in their order
            string,
            reference, // a display, dock, list, item or stored state, as text or integer
            boolean,
            stringList,
            optionKey, // one of OptionTable::keys()
            position,  // a place in a list, as text or integer
            any,       // any JSON value
            object,    // a JSON object
        };

        Kind() = default;
        static Kind number(NumberRange range) { return Kind(Case::number, range, {}); }
        static Kind numberOrNull(NumberRange range) { return Kind(Case::numberOrNull, range, {}); }
        static Kind choice(std::vector<std::string> words) {
            return Kind(Case::choice, {}, std::move(words));
        }
        static Kind string() { return Kind(Case::string, {}, {}); }
        static Kind reference() { return Kind(Case::reference, {}, {}); }
        static Kind boolean() { return Kind(Case::boolean, {}, {}); }
        static Kind stringList() { return Kind(Case::stringList, {}, {}); }
        static Kind optionKey() { return Kind(Case::optionKey, {}, {}); }
        static Kind position() { return Kind(Case::position, {}, {}); }
        static Kind any() { return Kind(Case::any, {}, {}); }
        static Kind object() { return Kind(Case::object, {}, {}); }

        Case which() const { return case_; }
        // The range of number and numberOrNull; nothing for the other cases.
        std::optional<NumberRange> range() const;
        // The words of a choice; empty for the other cases.
        const std::vector<std::string> &words() const { return words_; }

        bool operator==(const Kind &) const = default;

      private:
        Kind(Case c, NumberRange range, std::vector<std::string> words)
            : case_(c), range_(range), words_(std::move(words)) {}

        Case case_ = Case::string;
        NumberRange range_;
        std::vector<std::string> words_;
    };

    // snake_case; the key of the argument in a tool call's JSON object.
    std::string name{};
    Kind kind{};
    bool required = false;
    std::string text{};
    // Used instead of `text` inside the App Sandbox.
    std::optional<std::string> sandboxText{};
    // When present, the parameter exists only where this capability is not unavailable.
    std::optional<Capability> needs{};
    // Further command-line flag names, without hyphens; each is used unchanged after "--".
    std::vector<std::string> flags{};
    Access access = Access::everywhere;
    // A whole document (an object) that the operation reads as its compact text: a transport may
    // hand it over as the text the caller wrote (ArgumentTexts) rather than build it.
    bool document = false;

    // The name with every "_" replaced by "-"; the main command-line flag is "--" and this.
    std::string flag() const { return flagFor(name); }
    // "dry_run" gives "dry-run".
    static std::string flagFor(std::string_view parameterName);
    // `sandboxText` when the runtime is sandboxed and there is one, else `text`.
    const std::string &description(const RuntimeEnvironment &runtime) const;
    // True without `needs`, or when the runtime reports the capability available or needing a
    // permission; false when it is unavailable.
    bool isAvailable(const RuntimeEnvironment &runtime) const;
    // The human-readable type, which depends on the kind alone: "number 24–128" (an en dash),
    // "number 24–128 or null", "a | b", "string", "string or integer", "boolean",
    // "list of strings", the option keys joined by " | ", "any" or "object".
    std::string typeText() const;
    // The JSON Schema of one argument: "type", the kind's further keys ("minimum" and "maximum",
    // "enum" or "items"), then "description" with description(runtime).
    JSONValue schema(const RuntimeEnvironment &runtime) const;

    bool operator==(const ParameterSpec &) const = default;
};

} // namespace moorlane
