// One global setting of the settings document that the control layer lists and changes by
// name: its key, the document field it is stored in, its kind with range or choices, its help
// text, what it needs of the running process, an optional confirmation, and a reader and a
// writer between the document and a JSON value. The 44 records are OptionTable::all().
//
//     const ControlOption &size = *OptionTable::find("icon-size");
//     size.allowedText()                 // "24 to 128 (points)"
//     size.read(settings)                // 52 (an int: the stored 52.0 is whole)
//     size.write(settings, JSONValue(60));
//     size.scope()                       // ControlOption::Scope::preset
//
// Nothing here validates or reports an error: `write` stores a value the caller has already
// checked against the record (range, choices, confirmation, availability). Given a value of the
// wrong JSON type, a number or choice writer changes nothing, while the display, shortcut,
// bundle-ID and edge-choice writers clear their setting. The shortcut writer never narrows: a
// key code outside 0 to 127 or modifiers outside 0 to 15 clear the shortcut too.
#pragma once

#include "control/foundation/JSONValue.h"
#include "control/foundation/NumberRange.h"
#include "core/environment/Availability.h"
#include "core/environment/Capability.h"
#include "foundation/RawEnum.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockSettings;
class RuntimeEnvironment;

struct ControlOption {
    // What values an option takes.
    class Kind {
      public:
        enum class Case {
            number,    // within the range; the unit names what the number counts
            choice,    // one of the choice values
            flag,      // true or false
            display,   // a display reference, or null
            shortcut,  // a global keyboard shortcut, or null
            bundleIDs, // a list of application bundle identifiers
        };

        // The raw text of one case as stored in the document, and an English phrase.
        struct Choice {
            std::string value;
            std::string meaning;

            bool operator==(const Choice &) const = default;
        };

        Kind() = default;
        static Kind number(NumberRange range, std::string unit) {
            return Kind(Case::number, range, std::move(unit), {});
        }
        static Kind choice(std::vector<Choice> choices) {
            return Kind(Case::choice, {}, {}, std::move(choices));
        }
        static Kind flag() { return Kind(Case::flag, {}, {}, {}); }
        static Kind display() { return Kind(Case::display, {}, {}, {}); }
        static Kind shortcut() { return Kind(Case::shortcut, {}, {}, {}); }
        static Kind bundleIDs() { return Kind(Case::bundleIDs, {}, {}, {}); }

        Case which() const { return case_; }
        // The range of a number option; nothing for the other kinds.
        std::optional<NumberRange> range() const;
        // The unit or scale of a number option ("points", "seconds"); empty otherwise.
        const std::string &unit() const { return unit_; }
        // The choice list in order; empty for the other kinds.
        const std::vector<Choice> &choices() const { return choices_; }

        bool operator==(const Kind &) const = default;

      private:
        Kind(Case c, NumberRange range, std::string unit, std::vector<Choice> choices)
            : case_(c), range_(range), unit_(std::move(unit)), choices_(std::move(choices)) {}

        Case case_ = Case::flag;
        NumberRange range_;
        std::string unit_;
        std::vector<Choice> choices_;
    };

    // Whether a preset stores the option (it travels with save_preset and load_preset) or it
    // stays with the document whichever preset is loaded.
    enum class Scope { preset, global };

    // A value that may be set only when the caller confirms it, and why.
    struct Confirmation {
        JSONValue value;
        std::string reason;

        bool operator==(const Confirmation &) const = default;
    };

    using ValueGate =
        std::function<std::optional<Availability>(std::string_view, const RuntimeEnvironment &)>;
    using Gate = std::function<std::optional<Availability>(const RuntimeEnvironment &)>;
    using Reader = std::function<JSONValue(const DockSettings &)>;
    using Writer = std::function<void(DockSettings &, const JSONValue &)>;

    // What callers pass and reports show.
    std::string key;
    // The document key and DockSettings field; equal to `key` except for
    // windowPlacementDisplay ("windowPlacementDisplayUUID").
    std::string storedKey;
    Kind kind;
    // The English help text.
    std::string meaning;
    // The capability the option as a whole depends on.
    std::optional<Capability> needs;
    // Capabilities single choice values depend on.
    std::map<std::string, Capability, std::less<>> valueNeeds;
    std::optional<Confirmation> confirmation;
    // Extra rule for single values; nothing means no objection.
    ValueGate valueGate;
    // Extra rule for the whole option, asked only when `needs` is empty.
    Gate gate;
    // The current value in a document.
    Reader read;
    // Stores a value the caller has already validated.
    Writer write;

    // preset when PresetContent::keys holds `storedKey`, global otherwise.
    Scope scope() const;
    // "number", "enum", "boolean", "display", "shortcut" or "array".
    std::string_view typeName() const;
    // What a caller may pass: "24 to 128 (points)", "glass, dark, light, clear",
    // "true or false (or toggle)", ...
    std::string allowedText() const;
    // The values of a choice option, in order; empty for the other kinds.
    std::vector<std::string> choices() const;
    // The value a new document (DockSettings()) carries, read without normalising it.
    JSONValue defaultValue() const;

    // The runtime's answer for `needs` when set; otherwise the gate's answer when it gives one;
    // otherwise available.
    Availability availability(const RuntimeEnvironment &runtime) const;
    // Whether availability() is anything but unavailable: needing a permission counts as
    // available.
    bool isAvailable(const RuntimeEnvironment &runtime) const;
    // The runtime's answer for the capability `valueNeeds` names for exactly this value;
    // otherwise the value gate's answer when it gives one; otherwise available. The option's
    // own availability is not repeated here: a caller setting a value asks both.
    Availability availability(std::string_view value, const RuntimeEnvironment &runtime) const;
};

template <> struct RawEnumTable<ControlOption::Scope> {
    static constexpr RawEnumEntry<ControlOption::Scope> entries[] = {
        MOORLANE_RAW_CASE(ControlOption::Scope, preset),
        MOORLANE_RAW_CASE(ControlOption::Scope, global)};
};

} // namespace moorlane
