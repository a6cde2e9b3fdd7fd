/*
 * Reads one stored JSON value as a number, choice, flag, shortcut or list of bundle identifiers,
 * and either returns the accepted result or throws a ControlError. The caller picks the method
 * that suits the option; nothing here compares the two. The methods are const and share only the
 * option, the given value and the call style, so they can be called in any order. Each settles the
 * form of the value before it applies limits or conflicts. Wrong forms go through invalid, which
 * composes the common message, while range and conflict refusals build their own.
 */
#include "control/foundation/OptionInput.h"

#include "control/foundation/Coerce.h"
#include "control/foundation/OptionLookup.h"
#include "control/foundation/OptionTable.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "core/environment/RuntimeEnvironment.h"
#include "foundation/Unicode.h"
#include "core/settings/DockSettings.h"

#include <algorithm>
#include <cmath>

namespace moorlane {
namespace {

// Formats through JSONValue so that a number in a message is spelled as it is when serialized as
// JSON.
std::string numberText(double x) { return JSONValue::number(x).serialized(); }

// Counts the elements as given, before duplicates are dropped: 301 copies of one identifier are
// refused, 300 are accepted.
constexpr std::size_t maxBundleIDs = 300;

// Trimmed of spaces and tabs and lower-cased, as words are compared.
std::string foldedWord(const std::string &text) {
    return unicode::lowercased(unicode::trimSpacesAndTabs(text));
}

} // namespace

// The given value is moved in and owned here, while the style only matters for the wording when
// choice refuses an unavailable value.
OptionInput::OptionInput(const ControlOption &option, JSONValue given, CallStyle style)
    : option_(option), given_(std::move(given)), style_(style) {}

// Builds the error without throwing it, so callers decide when to throw. The sentence lists the
// option's own allowed text; the allowed argument goes only into the structured data and may have
// another shape, such as a min and max object.
ControlError OptionInput::invalid(std::string_view expected, JSONValue allowed) const {
    return ControlError(ControlErrorCode::invalidValue,
                        option_.key + " must be " + std::string(expected) + ", not " +
                            TextFold::shown(given_.serialized(), 80) + ".",
                        "Allowed for " + option_.key + ": " + option_.allowedText() + ".",
                        JSONObject{{"parameter", "value"}, {"allowed", std::move(allowed)}});
}

JSONValue OptionInput::number(const DockSettings &settings) const {
    // The range is dereferenced unchecked, so this method may only be called for an option whose
    // kind has one.
    const NumberRange range = *option_.kind.range();
    std::optional<double> converted = Coerce::number(given_);
    if (!converted) {
        // Tried only after the plain reading fails; the key is passed along because the divisor
        // for percentages differs by option.
        converted = OptionTable::fromPercent(given_, option_.key);
    }
    if (!converted) {
        throw invalid("a number", JSONObject{{"min", JSONValue::number(range.lower)},
                                             {"max", JSONValue::number(range.upper)}});
    }
    const double n = *converted;
    double lower = range.lower;
    std::string notes;
    // The magnified size never falls below the shared icon size: the settings rules would
    // raise it straight back.
    if (option_.key == "magnifiedSize" && settings.iconSize > lower) {
        // The raised bound replaces the table's in the check, the message and the data alike. With
        // a table minimum of 16 and an icon size of 64, a magnified size of 50 is refused with a
        // lower limit of 64, and the note says where that limit comes from.
        lower = settings.iconSize;
        notes = " The lower limit is the global icon size (" + numberText(settings.iconSize) + ").";
    }
    if (n < lower || n > range.upper) {
        const auto divisor = OptionTable::percentDivisor().find(option_.key);
        if (divisor != OptionTable::percentDivisor().end()) {
            // The divisor is the percentage that corresponds to 1. With a divisor of 100 and an
            // upper bound of 1, the note reads "100 % is 1" and offers 0.6 as the equivalent of
            // "60%".
            const double d = divisor->second;
            notes +=
                " The settings window shows this as a percentage: " + numberText(d * range.upper) +
                " % is " + numberText(range.upper) + "; pass e.g. \"60%\" or " +
                numberText(60 / d) + ".";
        }
        throw ControlError(
            ControlErrorCode::outOfRange,
            option_.key + " " + numberText(n) + " is outside the allowed range " +
                numberText(lower) + " to " + numberText(range.upper) + " (" + option_.kind.unit() +
                ")." + notes,
            "Pass a number from " + numberText(lower) + " to " + numberText(range.upper) +
                ". Nothing was changed.",
            JSONObject{{"parameter", "value"},
                       {"allowed", JSONObject{{"min", JSONValue::number(lower)},
                                              {"max", JSONValue::number(range.upper)}}}});
    }
    // Fractions are refused instead of rounded, and the two neighbours are offered: 48.5 leads to
    // "Pass 48 or 49". This runs after the range check, so a fractional value outside the range
    // gets the range error.
    if (option_.key == "iconSize" && n != std::round(n)) {
        throw ControlError(ControlErrorCode::invalidValue,
                           "iconSize must be a whole number of points, not " + numberText(n) + ".",
                           "Pass " + numberText(std::floor(n)) + " or " + numberText(std::ceil(n)) +
                               ". Nothing was changed.",
                           JSONObject{{"parameter", "value"}});
    }
    return JSONValue::number(n);
}

std::string OptionInput::choice(const RuntimeEnvironment &runtime) const {
    const std::vector<std::string> values = option_.choices();
    const std::string *text = given_.stringValue();
    const std::string wanted = text ? foldedWord(*text) : std::string();
    // The null test keeps a value that is not text from matching through the empty word that
    // stands in for it. Only the given text is trimmed; the listed values are just lower-cased.
    const auto match = std::ranges::find_if(values, [&](const std::string &value) {
        return text != nullptr && unicode::lowercased(value) == wanted;
    });
    if (match == values.end()) {
        throw invalid("one of " + internal::joinedWords(values, ", "), JSONValue::strings(values));
    }
    // Checked with the listed spelling, not the caller's. Only the unavailable kind is refused;
    // any other availability lets the value through.
    const Availability availability = option_.availability(*match, runtime);
    if (availability.kind() == Availability::Kind::unavailable) {
        throw OptionLookup::unavailable(option_.key + " = " + *match, availability, style_);
    }
    return *match;
}

bool OptionInput::flag(const JSONValue &current) const {
    // When the current value is not a boolean there is nothing to flip, so "toggle" falls through
    // to the ordinary reading below.
    if (const std::string *text = given_.stringValue(); text && foldedWord(*text) == "toggle") {
        if (const std::optional<bool> now = current.boolValue()) {
            return !*now;
        }
    }
    if (const std::optional<bool> value = Coerce::boolean(given_)) {
        return *value;
    }
    throw invalid("true or false", JSONValue::Array{true, false});
}

JSONValue OptionInput::shortcut() const {
    if (given_.isNull()) {
        return nullptr;
    }
    // Prepared once because both form checks below throw the same error.
    const ControlError wrongForm =
        invalid("an object with integer keyCode (0 to 127) and modifiers (0 to 15), or null",
                option_.allowedText());
    const JSONObject *object = given_.objectValue();
    // Exactly two members, both present: an extra member is refused instead of ignored, and the
    // lookups below can dereference their results.
    if (object == nullptr || object->count() != 2 || !object->contains("keyCode") ||
        !object->contains("modifiers")) {
        throw wrongForm;
    }
    const std::optional<std::int64_t> keyCode = (*object)["keyCode"]->intValue();
    const std::optional<std::int64_t> modifiers = (*object)["modifiers"]->intValue();
    // The limits must be tested before the narrowing casts below. A modifiers value of 257 cast to
    // eight bits would become 1 and pass for a valid flag.
    if (!keyCode || !modifiers || *keyCode < 0 || *keyCode > 127 || *modifiers < 0 ||
        *modifiers > 15) {
        throw wrongForm;
    }
    const WindowSwitcherShortcut shortcut{static_cast<std::uint32_t>(*keyCode),
                                          ShortcutModifiers(static_cast<std::uint8_t>(*modifiers))};
    // Runs only on a well-formed shortcut, so the caller learns the specific reason and not the
    // general message about the form.
    if (const auto conflict = WindowShortcutRules::conflict(shortcut)) {
        throw ControlError(
            ControlErrorCode::invalidValue,
            option_.key + " cannot use this combination. " + std::string(conflictReason(*conflict)),
            "Allowed for " + option_.key + ": " + option_.allowedText() + ". Nothing was changed.",
            JSONObject{{"parameter", "value"}, {"allowed", option_.allowedText()}});
    }
    return JSONObject{{"keyCode", *keyCode}, {"modifiers", *modifiers}};
}

JSONValue OptionInput::bundleIDs() const {
    const JSONValue::Array *array = given_.arrayValue();
    if (array == nullptr || array->size() > maxBundleIDs) {
        throw invalid("an array of app bundle identifiers", option_.allowedText());
    }
    std::vector<std::string> identifiers;
    for (const JSONValue &element : *array) {
        const std::string *text = element.stringValue();
        // One bad element refuses the whole array; nothing is skipped silently. An empty array
        // passes and yields an empty list.
        if (text == nullptr || !DockSettings::isValidBadgeBundleID(*text)) {
            throw invalid("an array of app bundle identifiers", option_.allowedText());
        }
        identifiers.push_back(*text);
    }
    // std::unique removes only neighbouring duplicates, so sorting has to come first: b, a, b
    // becomes a, b, b and then a, b.
    std::ranges::sort(identifiers);
    identifiers.erase(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());
    return JSONValue::strings(identifiers);
}

// The views point to string literals and stay valid for the whole program. A value outside the
// enumerators gives an empty view.
std::string_view OptionInput::conflictReason(WindowShortcutConflict conflict) {
    switch (conflict) {
    case WindowShortcutConflict::missingModifier:
        return "The shortcut needs Command, Control or Option; Shift alone is not enough.";
    case WindowShortcutConflict::modifierKey:
        return "A modifier key cannot be the shortcut's main key.";
    case WindowShortcutConflict::appSwitcher:
        return "Command-Tab and Command-Shift-Tab belong to the macOS app switcher.";
    case WindowShortcutConflict::voiceOver:
        return "Control-Option belongs to VoiceOver.";
    case WindowShortcutConflict::existingDockShortcut:
        return "This combination belongs to the existing dock shortcuts.";
    case WindowShortcutConflict::invalidKey:
        return "The key code or modifier flags are not valid.";
    }
    return {};
}

} // namespace moorlane
