/*
 * Checks the arguments of one call against its operation's spec, then hands them out by type on
 * request. The constructor refuses unknown names and missing required ones; wrong types come to
 * light only when a getter asks for the value. Values live in two places: raw_ holds parsed JSON
 * members, texts_ holds members still in their JSON text. value, object and objectText look in
 * texts_ first, while the other getters read raw_ alone. A getter returns nullopt for an argument
 * that was not given and throws the error built by invalid for one it cannot convert.
 */
#include "control/foundation/Arguments.h"

#include "control/foundation/Coerce.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/JSONSlice.h"
#include "control/foundation/TextFold.h"
#include "foundation/Unicode.h"

#include <utility>

namespace moorlane {
namespace {

// The separator depends on the text so far, not on the position, so empty words at the front leave
// no stray separator: "" and "a" give "a".
std::string joinedWords(const std::vector<std::string> &words, std::string_view separator) {
    std::string text;
    for (const std::string &word : words) {
        if (!text.empty()) {
            text += separator;
        }
        text += word;
    }
    return text;
}

// For these two kinds null is a value the operation has to see. For the others the constructor
// drops it, which makes it the same as not given.
bool takesNull(const ParameterSpec &parameter) {
    const auto which = parameter.kind.which();
    return which == ParameterSpec::Kind::Case::numberOrNull ||
           which == ParameterSpec::Kind::Case::any;
}

} // namespace

// The body must use spec_, runtime_ and texts_, since the parameters they were built from have
// been moved away. Unknown names are looked for before missing ones, so a misspelt required
// argument is reported as unknown, with the allowed names beside it.
Arguments::Arguments(OperationSpec spec, const JSONObject &raw, RuntimeEnvironment runtime,
                     CallStyle style, ArgumentTexts texts)
    : spec_(std::move(spec)), runtime_(std::move(runtime)), style_(style),
      texts_(std::move(texts)) {
    // The list depends on the runtime, so an argument left out of it for this environment is
    // refused like any unknown one.
    const std::vector<ParameterSpec> allowed = spec_.toolParameters(runtime_);
    std::vector<std::string> names;
    for (const ParameterSpec &parameter : allowed) {
        names.push_back(parameter.name);
    }
    // The pointer refers into allowed, which is const and lives to the end of the constructor.
    auto find = [&](std::string_view name) -> const ParameterSpec * {
        for (const ParameterSpec &parameter : allowed) {
            if (parameter.name == name) {
                return &parameter;
            }
        }
        return nullptr;
    };

    const auto known = [&](std::string_view key) -> const ParameterSpec & {
        const ParameterSpec *parameter = find(key);
        if (parameter == nullptr) {
            // The key is the caller's own text and can have any length, so the message and the
            // details carry a shortened form.
            const std::string shownKey = TextFold::shown(key, 80);
            const std::string hint = names.empty()
                                         ? spec_.name + " takes no arguments."
                                         : spec_.name + " takes: " + joinedWords(names, ", ") + ".";
            throw ControlError(
                ControlErrorCode::unknownArgument,
                spec_.name + " has no argument \"" + shownKey + "\".", hint,
                JSONObject{{"parameter", shownKey}, {"allowed", JSONValue::strings(names)}});
        }
        return *parameter;
    };
    for (const auto &[key, value] : raw) {
        // The name is checked before the value, so an unknown argument is refused even when it is
        // null.
        const ParameterSpec &parameter = known(key);
        if (!value.isNull() || takesNull(parameter)) {
            raw_.set(key, value);
        }
    }
    // Only the names are checked here; the texts stay unparsed until a getter needs them.
    for (const auto &given : texts_) {
        (void)known(given.first);
    }

    for (const ParameterSpec &parameter : allowed) {
        // A required argument given as null has been dropped above and counts as missing, unless
        // its kind takes null. One that came as text counts as given whatever it says.
        if (!parameter.required || raw_.contains(parameter.name) || textOf(parameter.name)) {
            continue;
        }
        std::string argument;
        if (style_.value() == CallStyle::tool) {
            argument = "the argument \"" + parameter.name + "\"";
        } else {
            argument = "<";
            argument += parameter.flag();
            argument += '>';
        }
        throw ControlError(ControlErrorCode::missingArgument,
                           style_.name(spec_.name) + " needs " + argument + ".",
                           parameter.name + ": " + help(parameter) + " " + exampleText(),
                           JSONObject{{"parameter", parameter.name}});
    }
}

std::string Arguments::help(const ParameterSpec &parameter) const {
    return parameter.description(runtime_);
}

std::string Arguments::exampleText() const {
    if (style_.value() == CallStyle::tool) {
        return "Example arguments: " + JSONValue(spec_.example.arguments).serialized();
    }
    return "Example: " + spec_.example.cli;
}

// The text wins when a name is in both places, and it is parsed anew on each call.
std::optional<JSONValue> Arguments::value(std::string_view name) const {
    if (const std::optional<std::string_view> text = textOf(name)) {
        return JSONValue::parse(*text);
    }
    if (const JSONValue *member = raw_[name]) {
        return *member;
    }
    return std::nullopt;
}

// Returns a view and not a copy, so the result must not outlive the stored text. With the name
// given twice, as "1" and then "2", the answer is "2".
std::optional<std::string_view> Arguments::textOf(std::string_view name) const {
    // The last one, as of repeated members of an object.
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it) {
        if (it->first == name) {
            return it->second;
        }
    }
    return std::nullopt;
}

// Returns the error and leaves the throw to the getter. The list of allowed words is passed only
// by choice; with a null pointer the details name the parameter alone.
ControlError Arguments::invalid(std::string_view name, std::string_view expected,
                                const JSONValue &got,
                                const std::vector<std::string> *allowed) const {
    std::string gotText = got.serialized();
    // Long values are replaced by the name of their type. The count covers the JSON form, so a
    // string of 59 plain characters comes to 61 with its quotes and is not echoed.
    if (unicode::graphemeCount(gotText) > 60) {
        gotText = std::string(got.typeName());
    }
    std::string hint;
    if (const ParameterSpec *parameter = spec_.parameter(name)) {
        hint = std::string(name) + ": " + help(*parameter);
    } else {
        hint = style_.value() == CallStyle::tool ? "Call describe for the arguments."
                                                 : "See: radozov help";
    }
    JSONObject details{{"parameter", std::string(name)}};
    if (allowed != nullptr) {
        details.set("allowed", JSONValue::strings(*allowed));
    }
    std::string message = "\"";
    message.append(name).append("\" must be ").append(expected);
    message.append(", not ").append(gotText).append(".");
    return ControlError(ControlErrorCode::invalidArgument, std::move(message), std::move(hint),
                        std::move(details));
}

// Whole numbers are accepted and turned into text, so 3 gives "3". A number without a whole value,
// a boolean or a list is refused.
std::optional<std::string> Arguments::string(std::string_view name) const {
    const JSONValue *member = raw_[name];
    if (member == nullptr) {
        return std::nullopt;
    }
    if (const std::string *text = member->stringValue()) {
        return *text;
    }
    const auto kind = member->kind();
    if (kind == JSONValue::Kind::integer || kind == JSONValue::Kind::floating ||
        kind == JSONValue::Kind::exactNumber) {
        if (const auto whole = member->intValue()) {
            return std::to_string(*whole);
        }
    }
    throw invalid(name, "a string", *member);
}

std::optional<bool> Arguments::boolean(std::string_view name) const {
    const JSONValue *member = raw_[name];
    if (member == nullptr) {
        return std::nullopt;
    }
    if (const auto flag = Coerce::boolean(*member)) {
        return flag;
    }
    throw invalid(name, "true or false", *member);
}

std::optional<double> Arguments::number(std::string_view name) const {
    const JSONValue *member = raw_[name];
    // A null kept for a numberOrNull parameter looks the same here as an absent one. An operation
    // that must tell them apart has to use value or raw.
    if (member == nullptr || member->isNull()) {
        return std::nullopt;
    }
    if (const auto number = Coerce::number(*member)) {
        return number;
    }
    throw invalid(name, "a number", *member);
}

// Returns the spelling from the allowed list and not the caller's, so " ASK " yields "ask" and the
// result can be compared directly. Values that are not strings are refused with the list of
// allowed words.
std::optional<std::string> Arguments::choice(std::string_view name,
                                             std::span<const std::string> allowed) const {
    const JSONValue *member = raw_[name];
    if (member == nullptr) {
        return std::nullopt;
    }
    if (const std::string *text = member->stringValue()) {
        const std::string wanted = unicode::lowercased(unicode::trimSpacesAndTabs(*text));
        for (const std::string &word : allowed) {
            if (unicode::lowercased(word) == wanted) {
                return word;
            }
        }
    }
    const std::vector<std::string> list(allowed.begin(), allowed.end());
    throw invalid(name, "one of " + joinedWords(list, ", "), *member, &list);
}

std::optional<std::string>
Arguments::choice(std::string_view name, std::initializer_list<std::string_view> allowed) const {
    // The local copies may go out of scope on return, because the other overload gives back a
    // string of its own.
    const std::vector<std::string> list(allowed.begin(), allowed.end());
    return choice(name, std::span<const std::string>(list));
}

std::optional<JSONObject> Arguments::object(std::string_view name) const {
    if (const std::optional<std::string_view> text = textOf(name)) {
        return *JSONValue::parse(*text).objectValue();
    }
    const JSONValue *member = raw_[name];
    if (member == nullptr) {
        return std::nullopt;
    }
    if (const JSONObject *object = member->objectValue()) {
        return *object;
    }
    throw invalid(name, "a JSON object", *member);
}

std::optional<std::string> Arguments::objectText(std::string_view name, std::size_t atMost) const {
    if (const std::optional<std::string_view> text = textOf(name)) {
        return JSONSlice(*text).compactText(atMost);
    }
    const JSONValue *member = raw_[name];
    if (member == nullptr) {
        return std::nullopt;
    }
    if (member->objectValue() == nullptr) {
        throw invalid(name, "a JSON object", *member);
    }
    std::string text = member->serialized();
    if (text.size() > atMost) {
        // One byte more than the limit is kept as the sign of an overlong text: with atMost 10, a
        // text of 25 bytes comes back with 11. Such a text is cut off and must not be parsed.
        text.resize(atMost + 1);
    }
    return text;
}

// A single string is taken as a list of one and is not split at commas. An empty list comes back
// as an empty vector, distinct from nullopt, so the caller decides what it means.
std::optional<std::vector<std::string>> Arguments::strings(std::string_view name) const {
    const JSONValue *member = raw_[name];
    if (member == nullptr) {
        return std::nullopt;
    }
    if (const std::string *text = member->stringValue()) {
        return std::vector<std::string>{*text};
    }
    if (const JSONValue::Array *array = member->arrayValue()) {
        std::vector<std::string> list;
        list.reserve(array->size());
        for (const JSONValue &element : *array) {
            const std::string *text = element.stringValue();
            // One wrong element refuses the whole list. Numbers are not converted as string does,
            // so [1, 2] is an error.
            if (text == nullptr) {
                throw invalid(name, "a list of strings", *member);
            }
            list.push_back(*text);
        }
        return list;
    }
    throw invalid(name, "a list of strings", *member);
}

} // namespace moorlane
