/*
 * Derives the help texts and the JSON Schema of a parameter from its record. typeText and schema
 * both branch on the kind, so a new Case needs a branch in each. They read bounds through
 * Kind::range and option keys through OptionTable::keys, which keeps the printed type and the
 * schema in step. The runtime changes only the description and the availability, not the type.
 */
#include "control/foundation/ParameterSpec.h"

#include "control/foundation/OptionTable.h"
#include "control/foundation/internal/Words.h"
#include "core/environment/RuntimeEnvironment.h"

namespace moorlane {

namespace {

// A bound as the JSON layer writes it: 24, not 24.0.

} // namespace

// range_ exists in every Kind, so the case is checked first; otherwise the default range of, say,
// a boolean would pass for real bounds.
std::optional<NumberRange> ParameterSpec::Kind::range() const {
    if (case_ == Case::number || case_ == Case::numberOrNull) {
        return range_;
    }
    return std::nullopt;
}

std::string ParameterSpec::flagFor(std::string_view parameterName) {
    std::string text(parameterName);
    for (char &c : text) {
        if (c == '_') {
            c = '-';
        }
    }
    return text;
}

const std::string &ParameterSpec::description(const RuntimeEnvironment &runtime) const {
    // The condition groups as (sandboxed and sandboxText present), so a present but empty
    // sandboxText still wins. The result refers to a string inside this record and must not
    // outlive it.
    return runtime.sandboxed() && sandboxText ? *sandboxText : text;
}

bool ParameterSpec::isAvailable(const RuntimeEnvironment &runtime) const {
    return !needs || runtime.availability(*needs).kind() != Availability::Kind::unavailable;
}

std::string ParameterSpec::typeText() const {
    using Case = Kind::Case;
    switch (kind.which()) {
    case Case::number:
    case Case::numberOrNull: {
        // The dereference relies on range() holding a value for exactly these two cases. Bounds
        // {0.5, 2} give "number 0.5–2", and numberOrNull appends " or null".
        const NumberRange range = *kind.range();
        std::string text = "number " + internal::numberText(range.lower) + "\u2013" +
                           internal::numberText(range.upper);
        return kind.which() == Case::number ? text : text + " or null";
    }
    case Case::choice:
        return internal::joinedWords(kind.words(), " | ");
    case Case::string:
        return "string";
    case Case::reference:
    case Case::position:
        return "string or integer";
    case Case::boolean:
        return "boolean";
    case Case::stringList:
        return "list of strings";
    case Case::optionKey:
        return internal::joinedWords(OptionTable::keys(), " | ");
    case Case::any:
        return "any";
    case Case::object:
        return "object";
    }
    // The switch has no default label, so a compiler that checks switches can report a Case
    // without a branch; such a value would end here as empty text.
    return {};
}

JSONValue ParameterSpec::schema(const RuntimeEnvironment &runtime) const {
    using Case = Kind::Case;
    JSONObject schema;
    switch (kind.which()) {
    case Case::number:
    case Case::numberOrNull: {
        const NumberRange range = *kind.range();
        // In JSON Schema "minimum" and "maximum" constrain numbers only, so null still passes for
        // numberOrNull although the bounds are set for both cases.
        schema.set("type", kind.which() == Case::number
                               ? JSONValue("number")
                               : JSONValue(JSONValue::Array{"number", "null"}));
        schema.set("minimum", JSONValue::number(range.lower));
        schema.set("maximum", JSONValue::number(range.upper));
        break;
    }
    case Case::choice:
        schema.set("type", "string");
        schema.set("enum", JSONValue::strings(kind.words()));
        break;
    case Case::string:
        schema.set("type", "string");
        break;
    case Case::reference:
    case Case::position:
        schema.set("type", JSONValue::Array{"string", "integer"});
        break;
    case Case::boolean:
        schema.set("type", "boolean");
        break;
    case Case::stringList:
        schema.set("type", "array");
        schema.set("items", JSONObject{{"type", "string"}});
        break;
    case Case::optionKey:
        schema.set("type", "string");
        schema.set("enum", JSONValue::strings(OptionTable::keys()));
        break;
    case Case::any:
        // Arrays too: set_option takes one for disabledBadgeBundleIDs, and a client that checks
        // arguments against the schema must not refuse that documented call.
        schema.set("type",
                   JSONValue::Array{"string", "number", "boolean", "object", "array", "null"});
        break;
    case Case::object:
        schema.set("type", "object");
        break;
    }
    schema.set("description", description(runtime));
    return schema;
}

} // namespace moorlane
