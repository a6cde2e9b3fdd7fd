/*
 * Derives the usage lines, the argument schema and the per-channel parameter lists from one
 * operation record without changing it. A filter by channel and runtime picks the parameters on
 * offer, and the text builders turn what is left into tokens that are joined at the end.
 * Positional and variadic placeholders come from the command-line binding, while the flag list
 * leaves those same names out, so a parameter shows up in a usage line either as a placeholder or
 * as a flag.
 */
#include "control/foundation/OperationSpec.h"

#include "control/foundation/internal/Words.h"
#include "core/environment/RuntimeEnvironment.h"

#include <algorithm>

namespace moorlane {

namespace {

// "<flag>": a parameter's value in a usage line.
std::string angled(const std::string &flag) {
    std::string token = "<";
    token += flag;
    token += '>';
    return token;
}

// "<display>" for a required positional, "[<display>]" for an optional one, nothing for a name
// that is no parameter.
void appendPositionalTokens(const OperationSpec &spec, std::vector<std::string> &tokens) {
    for (const auto &name : spec.cli.positionals) {
        if (const ParameterSpec *parameter = spec.parameter(name)) {
            // The placeholder shows the spelling from flag(), the same one the flag tokens use,
            // and not the parameter's name.
            const std::string token = angled(parameter->flag());
            tokens.push_back(parameter->required ? token : "[" + token + "]");
        }
    }
    // Comes after the positionals and is built from the bound name alone, without looking up a
    // parameter: if flagFor gives "files", the token is "<files>...".
    if (spec.cli.variadic) {
        tokens.push_back(angled(ParameterSpec::flagFor(*spec.cli.variadic)) + "...");
    }
}

// The command-line parameters that are written as flags: neither positional nor variadic.
std::vector<ParameterSpec> flagParameters(const OperationSpec &spec,
                                          const RuntimeEnvironment &runtime) {
    std::vector<ParameterSpec> parameters = spec.commandLineParameters(runtime);
    // An unset variadic compares unequal to every name, so without one only the positionals are
    // removed. The others keep their order, which becomes the order of the flags in the usage
    // line.
    std::erase_if(parameters, [&](const ParameterSpec &parameter) {
        return spec.cli.isPositional(parameter.name) || spec.cli.variadic == parameter.name;
    });
    return parameters;
}

// What follows "--flag" in a usage line.
std::string flagTypeText(const ParameterSpec &parameter) {
    using Case = ParameterSpec::Kind::Case;
    // Each text starts with its own space because it is appended directly to the flag. There is no
    // default label, so a compiler that checks enum switches can point out a new kind that has no
    // text here.
    switch (parameter.kind.which()) {
    case Case::number:
        return " <number>";
    case Case::numberOrNull:
        return " <number|null>";
    case Case::choice:
        return " <" + internal::joinedWords(parameter.kind.words(), "|") + ">";
    case Case::string:
    case Case::reference:
        return " <" + parameter.flag() + ">";
    case Case::boolean:
        return " [true|false]";
    case Case::stringList:
        return " <a,b,...>";
    case Case::optionKey:
        return " <key>";
    case Case::position:
        return " <position>";
    case Case::any:
        return " <value>";
    case Case::object:
        return " <json>";
    }
    // Reached only when which() holds none of the cases above; the flag then stands without a
    // type.
    return {};
}

// The token has no outer brackets; usage adds them for an optional parameter. With a key-value
// flag "map" and an object flag "mapping", the token "--map <source>=<target>]... [--mapping
// <json>" becomes "[--map <source>=<target>]... [--mapping <json>]".
std::string flagToken(const OperationSpec &spec, const ParameterSpec &parameter) {
    if (parameter.kind.which() == ParameterSpec::Kind::Case::object) {
        if (const auto *keyValue = spec.cli.keyValueFlag(parameter.name)) {
            // Enclosed in brackets this reads as two alternatives: the repeatable key-value
            // flag, or the whole object as JSON.
            return "--" + keyValue->flag + " <source>=<target>]... [--" + parameter.flag() +
                   " <json>";
        }
    }
    return "--" + parameter.flag() + flagTypeText(parameter);
}

} // namespace

std::vector<ParameterSpec> OperationSpec::toolParameters(const RuntimeEnvironment &runtime) const {
    std::vector<ParameterSpec> offered;
    for (const auto &parameter : parameters) {
        if (parameter.access != ParameterSpec::Access::commandLineOnly &&
            parameter.isAvailable(runtime)) {
            offered.push_back(parameter);
        }
    }
    return offered;
}

// Excludes the opposite access value from toolParameters, so an available parameter that is
// neither toolOnly nor commandLineOnly is in both lists.
std::vector<ParameterSpec>
OperationSpec::commandLineParameters(const RuntimeEnvironment &runtime) const {
    std::vector<ParameterSpec> offered;
    for (const auto &parameter : parameters) {
        if (parameter.access != ParameterSpec::Access::toolOnly && parameter.isAvailable(runtime)) {
            offered.push_back(parameter);
        }
    }
    return offered;
}

// The pointer leads into this record's own vector and is valid only until that vector changes or
// the record goes away. Null means no such name, which appendPositionalTokens relies on to skip
// it.
const ParameterSpec *OperationSpec::parameter(std::string_view parameterName) const {
    for (const auto &candidate : parameters) {
        if (candidate.name == parameterName) {
            return &candidate;
        }
    }
    return nullptr;
}

const std::string &OperationSpec::description(const RuntimeEnvironment &runtime) const {
    // The && binds tighter than the ?:, so the optional is dereferenced only when it holds a text.
    // The reference returned is to a member of this record and must not outlive it.
    return runtime.sandboxed() && sandboxText ? *sandboxText : text;
}

std::string OperationSpec::usage(const RuntimeEnvironment &runtime) const {
    std::vector<std::string> tokens{"radozov"};
    tokens.insert(tokens.end(), cli.path.begin(), cli.path.end());
    appendPositionalTokens(*this, tokens);
    for (const auto &parameter : flagParameters(*this, runtime)) {
        const std::string token = flagToken(*this, parameter);
        tokens.push_back(parameter.required ? token : "[" + token + "]");
    }
    return internal::joinedWords(tokens, " ");
}

std::string OperationSpec::shortUsage() const {
    static const RuntimeEnvironment unrestricted = RuntimeEnvironment::unrestricted();
    std::vector<std::string> tokens = cli.path;
    appendPositionalTokens(*this, tokens);
    bool optionalRemain = false;
    for (const auto &parameter : flagParameters(*this, unrestricted)) {
        if (parameter.required) {
            // Unlike in usage, the flag's own name stands in for its type: a required choice with
            // the flag "edge" gives "--edge <edge>", not its list of words.
            tokens.push_back("--" + parameter.flag() + " <" + parameter.flag() + ">");
        } else {
            // Only remembered here, so that several optional flags still give a single "[options]"
            // behind the required ones.
            optionalRemain = true;
        }
    }
    if (optionalRemain) {
        tokens.push_back("[options]");
    }
    return internal::joinedWords(tokens, " ");
}

JSONValue OperationSpec::inputSchema(const RuntimeEnvironment &runtime) const {
    JSONObject schema{{"type", "object"}};
    const std::vector<ParameterSpec> offered = toolParameters(runtime);
    if (!offered.empty()) {
        JSONObject properties;
        std::vector<std::string> required;
        for (const auto &parameter : offered) {
            properties.set(parameter.name, parameter.schema(runtime));
            if (parameter.required) {
                required.push_back(parameter.name);
            }
        }
        schema.set("properties", std::move(properties));
        // With no required parameter the member is left out instead of being written as an empty
        // array.
        if (!required.empty()) {
            schema.set("required", JSONValue::strings(required));
        }
    }
    schema.set("additionalProperties", false);
    return schema;
}

bool OperationSpec::bindsTabs() const {
    return std::any_of(parameters.begin(), parameters.end(), [](const ParameterSpec &parameter) {
        return std::find(tabParameters.begin(), tabParameters.end(), parameter.name) !=
               tabParameters.end();
    });
}

} // namespace moorlane
