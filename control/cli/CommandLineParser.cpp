/*
 * Turns the words of a command line into one CLIInvocation, or throws a UsageError with a message
 * and a hint. `parse` first takes out the general flags, then picks the command; an operation is
 * found through the route table, and the words after its path go to OperationWords. That class
 * places flags first and positionals second, and remembers how each argument was given, so that a
 * second, different value is refused instead of silently winning. `convert` shapes each word by
 * its parameter's kind and leaves a word that does not fit as text. `call` bypasses all this
 * placing and takes its arguments as one JSON object.
 */
#include "control/cli/CommandLineParser.h"

#include "control/cli/DockControlMain.h"
#include "control/foundation/Coerce.h"
#include "control/foundation/JSONParseError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "core/environment/RuntimeEnvironment.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <map>
#include <set>

namespace moorlane {

namespace {

using internal::isOneOf;

using internal::joinedWords;

// Shared by the three ways the flag can lack a usable path: nothing follows it, the value is
// empty, or the value is another flag.
const std::string settingsExample =
    "Example: radozov state --settings-file \"$HOME/dock-vezed/settings.json\". An empty value "
    "is never read as \"use the app's own settings\".";

// Changes only A to Z and leaves every other byte alone, so UTF-8 text stays intact and the result
// does not depend on the locale.
std::string asciiLowercased(std::string_view word) {
    std::string lowered(word);
    for (char &c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

// Uses the unrestricted environment, as the parser does for the parameters, so that the usage
// shown lists what the parser accepts.
std::string usageOf(const OperationSpec &spec) {
    return spec.usage(RuntimeEnvironment::unrestricted());
}

std::string commandOf(const OperationSpec &spec) {
    return "radozov " + joinedWords(spec.cli.path, " ");
}

std::string operationNames() { return joinedWords(OperationTable::names(), ", "); }

// The JSON text of a word when it is one JSON value of the wanted kinds.
std::optional<JSONValue> parsedJSON(std::string_view word, bool arrays) {
    // Text that does not parse and values of another kind both give none: "7" is valid JSON but
    // neither an object nor an array. An array counts only when `arrays` is set.
    try {
        JSONValue value = JSONValue::parse(word);
        if (value.objectValue() || (arrays && value.arrayValue())) {
            return value;
        }
    } catch (const JSONParseError &) {
    }
    return std::nullopt;
}

// The arguments of one operation while its words are placed, with the text by which each was
// given, for the "given twice" messages.
class OperationWords {
  public:
    // The spec and the words are referred to, not copied, so both must outlive this object.
    OperationWords(const OperationSpec &spec, std::span<const std::string> words)
        : spec_(spec), words_(words),
          parameters_(spec.commandLineParameters(RuntimeEnvironment::unrestricted())) {}

    // Goes through the words once, placing flags as they come and holding the others back until
    // all flags are known. The arguments are moved out at the end, so an object serves for one
    // call. Handlers may advance `next_` to take a value, which is why the loop does not count by
    // itself. A word with a single dash, such as "-5", is a positional.
    JSONObject place() {
        std::vector<std::string> positional;
        bool endOfFlags = false;
        for (next_ = 0; next_ < words_.size();) {
            const std::string &word = words_[next_++];
            if (endOfFlags || !word.starts_with("--")) {
                positional.push_back(word);
            } else if (word == "--") {
                endOfFlags = true;
            } else {
                flag(std::string_view(word).substr(2));
            }
        }
        placePositionals(positional);
        return std::move(arguments_);
    }

  private:
    void flag(std::string_view body) {
        // Splits at the first "=" only, so "--name=a=b" gives the value "a=b". "--name=" gives an
        // empty inline value, which is not the same as none: no following word is taken for it.
        const std::size_t equals = body.find('=');
        const std::string name(body.substr(0, equals));
        std::optional<std::string> inlineValue;
        if (equals != std::string_view::npos) {
            inlineValue = std::string(body.substr(equals + 1));
        }
        // The order decides when a name occurs twice: shortcuts win over key/value flags, and both
        // win over parameters.
        for (const CLIBinding::Shortcut &shortcut : spec_.cli.shortcuts) {
            if (shortcut.flag == name) {
                return applyShortcut(shortcut, inlineValue);
            }
        }
        for (const CLIBinding::KeyValueFlag &pair : spec_.cli.keyValueFlags) {
            if (pair.flag == name) {
                return addKeyValue(pair, inlineValue);
            }
        }
        for (const ParameterSpec &parameter : parameters_) {
            if (name == parameter.flag() || name == parameter.name ||
                std::find(parameter.flags.begin(), parameter.flags.end(), name) !=
                    parameter.flags.end()) {
                return setParameter(parameter, name, inlineValue);
            }
        }
        unknownFlag(name);
    }

    // A shortcut sets one or more parameters, each either to a fixed value or to the word given
    // with the flag. That word is read only when the first setting needs it and then shared by the
    // rest, so a shortcut with fixed values alone does not swallow the word after it.
    void applyShortcut(const CLIBinding::Shortcut &shortcut,
                       const std::optional<std::string> &inlineValue) {
        std::optional<std::string> value = inlineValue;
        for (const CLIBinding::Setting &setting : shortcut.set) {
            if (setting.value) {
                setByFlag(setting.parameter, JSONValue(*setting.value), "--" + shortcut.flag);
                continue;
            }
            const ParameterSpec *parameter = spec_.parameter(setting.parameter);
            if (!parameter) {
                continue;
            }
            if (!value) {
                value = valueWord(shortcut.flag);
            }
            setByFlag(parameter->name, CommandLineParser::convert(*value, parameter->kind),
                      "--" + shortcut.flag + " " + *value);
        }
    }

    // Collects repeated <source>=<target> flags into one object. Two flags "a=x" and "b=y" give
    // {"a":"x","b":"y"}. The split is at the first "=", so "a=b=c" maps "a" to "b=c"; an empty
    // source is refused, an empty target is kept.
    void addKeyValue(const CLIBinding::KeyValueFlag &pair,
                     const std::optional<std::string> &inlineValue) {
        const std::string word = inlineValue ? *inlineValue : valueWord(pair.flag);
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0) {
            throw UsageError("--" + pair.flag + " needs <source>=<target>, got \"" +
                                 TextFold::shown(word, 60) + "\".",
                             "Example: --" + pair.flag +
                                 " \"Studio Display=main\". Usage: " + usageOf(spec_));
        }
        const std::string source = "--" + pair.flag + " " + word;
        // Only the flag that began the object may add to it. If the parameter was set in any other
        // way, it has no filler or a different one, and merging would mix two answers to the same
        // question.
        const auto filler = keyValueFiller_.find(pair.parameter);
        if (sources_.contains(pair.parameter) &&
            (filler == keyValueFiller_.end() || filler->second != pair.flag)) {
            throw CommandLineParser::twice(pair.parameter, sources_[pair.parameter], source);
        }
        const std::string key = word.substr(0, equals);
        const std::string target = word.substr(equals + 1);
        JSONObject members;
        if (const JSONValue *held = arguments_[pair.parameter]; held && held->objectValue()) {
            members = *held->objectValue();
        }
        // The same pair again changes nothing; the same key with another target is a contradiction
        // and is refused.
        if (const JSONValue *earlier = members[key]) {
            if (*earlier == JSONValue(target)) {
                return;
            }
            throw CommandLineParser::twice("--" + pair.flag + " " + key,
                                           earlier->stringValue() ? *earlier->stringValue() : "",
                                           target);
        }
        members.set(key, JSONValue(target));
        arguments_.set(pair.parameter, JSONValue(std::move(members)));
        // Keeps the text of the first pair, which later messages quote as the way the parameter
        // was given.
        if (!sources_.contains(pair.parameter)) {
            sources_[pair.parameter] = source;
            keyValueFiller_[pair.parameter] = pair.flag;
        }
    }

    void setParameter(const ParameterSpec &parameter, const std::string &name,
                      const std::optional<std::string> &inlineValue) {
        using Case = ParameterSpec::Kind::Case;
        // A boolean flag may stand alone and then means true. The next word is only looked at, and
        // is taken only when it reads as a boolean: in "--flag true" it belongs to the flag, while
        // in "--flag main" it stays behind as a positional.
        if (parameter.kind.which() == Case::boolean) {
            if (inlineValue) {
                return setByFlag(parameter.name,
                                 CommandLineParser::convert(*inlineValue, parameter.kind),
                                 "--" + name + "=" + *inlineValue);
            }
            if (next_ < words_.size()) {
                if (std::optional<bool> given = Coerce::boolean(JSONValue(words_[next_]))) {
                    const std::string &word = words_[next_++];
                    return setByFlag(parameter.name, JSONValue(*given), "--" + name + " " + word);
                }
            }
            return setByFlag(parameter.name, JSONValue(true), "--" + name);
        }
        const std::string value = inlineValue ? *inlineValue : valueWord(name);
        JSONValue converted = CommandLineParser::convert(value, parameter.kind);
        // A repeated list flag adds to the list instead of counting as given twice: "--name a,b
        // --name c" gives ["a","b","c"]. Only the first one goes through `setByFlag` and records
        // its text.
        if (parameter.kind.which() == Case::stringList) {
            if (JSONValue *held = arguments_[parameter.name]; held && held->arrayValue()) {
                for (const JSONValue &item : *converted.arrayValue()) {
                    held->arrayValue()->push_back(item);
                }
                return;
            }
        }
        setByFlag(parameter.name, std::move(converted), "--" + name + " " + value);
    }

    // The word after a flag that needs a value, consumed whatever it looks like.
    std::string valueWord(const std::string &name) {
        if (next_ >= words_.size()) {
            throw UsageError("--" + name + " needs a value.", "Usage: " + usageOf(spec_));
        }
        return words_[next_++];
    }

    // A value given by a flag: the same value again is accepted, another one is refused.
    void setByFlag(const std::string &parameter, JSONValue value, std::string source) {
        // `sources_` is the record of what has been given. Values are compared after conversion,
        // so two spellings of the same value, such as "1" and "1.0" for a number, agree.
        if (const auto earlier = sources_.find(parameter); earlier != sources_.end()) {
            const JSONValue *held = arguments_[parameter];
            if (held && *held == value) {
                return;
            }
            throw CommandLineParser::twice(parameter, earlier->second, source);
        }
        arguments_.set(parameter, std::move(value));
        sources_[parameter] = std::move(source);
    }

    // Lists every spelling this operation takes, looks for the closest one to suggest and then
    // throws. The general flags are added last, and each only if it is not listed yet.
    [[noreturn]] void unknownFlag(const std::string &name) const {
        std::vector<std::string> known;
        for (const ParameterSpec &parameter : parameters_) {
            known.push_back("--" + parameter.flag());
            for (const std::string &flag : parameter.flags) {
                known.push_back("--" + flag);
            }
        }
        for (const CLIBinding::Shortcut &shortcut : spec_.cli.shortcuts) {
            known.push_back("--" + shortcut.flag);
        }
        for (const CLIBinding::KeyValueFlag &pair : spec_.cli.keyValueFlags) {
            known.push_back("--" + pair.flag);
        }
        // A command that takes --dry-run itself names it among its own options already.
        for (std::string_view general : {"--json", "--dry-run", "--settings-file", "--help"}) {
            if (std::ranges::find(known, general) == known.end()) {
                known.emplace_back(general);
            }
        }
        std::string hint;
        if (const std::optional<std::string> near = TextFold::nearest("--" + name, known)) {
            hint = "Did you mean " + *near + "? ";
        }
        hint += "Options: " + joinedWords(known, ", ") + ". Usage: " + usageOf(spec_);
        throw UsageError(commandOf(spec_) + " has no option --" + TextFold::shown(name, 40) + ".",
                         hint);
    }

    void placePositionals(const std::vector<std::string> &words) {
        // Runs after all flags are placed, so a positional already given by its flag is left out
        // and the words move up to the next open one, wherever the flag stood on the line.
        std::vector<std::string> open;
        for (const std::string &name : spec_.cli.positionals) {
            if (!arguments_.contains(name)) {
                open.push_back(name);
            }
        }
        std::set<std::string> filledHere;
        std::vector<std::string> extras;
        for (const std::string &word : words) {
            if (!open.empty()) {
                const std::string name = open.front();
                open.erase(open.begin());
                const ParameterSpec *parameter = spec_.parameter(name);
                arguments_.set(name, parameter ? CommandLineParser::convert(word, parameter->kind)
                                               : JSONValue(word));
                sources_[name] = "\"" + word + "\"";
                // Remembers which positionals were filled by words, so that a surplus word is not
                // reported as clashing with one of them.
                filledHere.insert(name);
            } else if (spec_.cli.variadic) {
                extras.push_back(word);
            } else {
                cannotPlace(word, filledHere);
            }
        }
        if (!extras.empty()) {
            const std::string &name = *spec_.cli.variadic;
            JSONValue::Array items;
            // Surplus words are added after items already given by the list's flag, and unlike
            // those they are not split at commas.
            if (const JSONValue *held = arguments_[name]; held && held->arrayValue()) {
                items = *held->arrayValue();
            }
            for (const std::string &word : extras) {
                items.emplace_back(word);
            }
            arguments_.set(name, JSONValue(std::move(items)));
        }
    }

    // Explains a word left over. If a positional was taken by a flag, the word was probably meant
    // for it, so the message names both values; otherwise it only says that there is no place for
    // the word.
    [[noreturn]] void cannotPlace(const std::string &word,
                                  const std::set<std::string> &filledHere) const {
        for (const std::string &name : spec_.cli.positionals) {
            const auto source = sources_.find(name);
            if (source != sources_.end() && !filledHere.contains(name)) {
                throw UsageError("<" + ParameterSpec::flagFor(name) + "> was given twice: \"" +
                                     TextFold::shown(word, 60) + "\" and " +
                                     TextFold::shown(source->second, 60) + ".",
                                 "Give it once. Usage: " + usageOf(spec_));
            }
        }
        throw UsageError(commandOf(spec_) + " got an argument it cannot place: \"" +
                             TextFold::shown(word, 60) + "\".",
                         "Usage: " + usageOf(spec_));
    }

    const OperationSpec &spec_;
    std::span<const std::string> words_;
    std::vector<ParameterSpec> parameters_;
    std::size_t next_ = 0;
    JSONObject arguments_;
    std::map<std::string, std::string> sources_;
    // The key/value flag that fills an object parameter, which may repeat with new keys.
    std::map<std::string, std::string> keyValueFiller_;
};

bool beginsWith(std::span<const std::string> words, const std::vector<std::string> &path) {
    // The size is compared first because std::equal reads as many words as the path has.
    return words.size() >= path.size() && std::equal(path.begin(), path.end(), words.begin());
}

// Needs at least one word. When some route begins with the first word, the hint lists those
// routes; otherwise it suggests the nearest command.
[[noreturn]] void noRoute(std::span<const std::string> words) {
    const std::string &first = words.front();
    std::vector<std::string> candidates;
    for (const CommandLineParser::Route &route : CommandLineParser::routes()) {
        if (route.path.front() == first) {
            candidates.push_back("radozov " + joinedWords(route.path, " "));
        }
    }
    if (!candidates.empty()) {
        std::sort(candidates.begin(), candidates.end());
        const std::string hint =
            "Use one of: " + joinedWords(candidates, ", ") + ". See: radozov help " + first;
        // A route of this single word would have matched already, so each candidate needs at least
        // one word more.
        if (words.size() == 1) {
            throw UsageError("\"" + first + "\" needs a subcommand.", hint);
        }
        throw UsageError(
            "\"" + first + " " + TextFold::shown(words[1], 80) + "\" is not a command.", hint);
    }
    const std::vector<std::string> &commands = DockControlMain::shownCommands();
    std::string hint;
    if (const std::optional<std::string> near = TextFold::nearest(first, commands)) {
        hint = "Did you mean \"" + *near + "\"? ";
    }
    hint += "Commands: " + joinedWords(commands, ", ") + ". See: radozov help";
    throw UsageError("Unknown command \"" + TextFold::shown(first, 80) + "\".", hint);
}

} // namespace

// Returns the error instead of throwing it, so that callers write the `throw` themselves. Both
// values are shortened for display.
UsageError CommandLineParser::twice(std::string_view subject, std::string_view first,
                                    std::string_view second) {
    return UsageError(std::string(subject) + " was given twice: " + TextFold::shown(first, 60) +
                          " and " + TextFold::shown(second, 60) + ".",
                      "Give it once.");
}

std::string CommandLineParser::settingsPath(std::string_view value) {
    // White space at both ends is dropped before the tests, so a value of blanks counts as empty.
    // A path that really begins with "--" can be written as "./--name".
    const std::string path(unicode::trimWhitespaceAndNewlines(value));
    if (path.empty()) {
        throw UsageError("--settings-file needs a path (the value is empty).", settingsExample);
    }
    if (path.starts_with("--")) {
        throw UsageError("--settings-file needs a path (\"" + TextFold::shown(path, 80) +
                             "\" is a flag, not a path).",
                         settingsExample);
    }
    return path;
}

// Built on the first call and kept. The routes point at the entries of the operation table, so
// they rely on those staying in place.
const std::vector<CommandLineParser::Route> &CommandLineParser::routes() {
    static const std::vector<Route> table = [] {
        std::vector<Route> built;
        for (const OperationSpec &spec : OperationTable::all()) {
            built.push_back({spec.cli.path, &spec});
            for (const std::vector<std::string> &alias : spec.cli.aliases) {
                built.push_back({alias, &spec});
            }
        }
        // Longer paths come first, because `parse` takes the first route that fits: with both "a"
        // and "a b" in the table, the words "a b" must reach the second. The sort is stable, so
        // paths of equal length keep the table's order.
        std::stable_sort(built.begin(), built.end(), [](const Route &a, const Route &b) {
            return a.path.size() > b.path.size();
        });
        return built;
    }();
    return table;
}

// Does not refuse a word that fails to fit its kind: the word comes back as text, so a number
// parameter given "wide" receives the string "wide".
JSONValue CommandLineParser::convert(std::string_view word, const ParameterSpec::Kind &kind) {
    using Case = ParameterSpec::Kind::Case;
    const JSONValue text{word};
    switch (kind.which()) {
    case Case::numberOrNull: {
        const std::string lowered = asciiLowercased(word);
        if (lowered == "null" || lowered == "none" || lowered == "shared") {
            return JSONValue();
        }
        // Any other word is read as for a plain number.
        [[fallthrough]];
    }
    case Case::number:
        if (const std::optional<double> number = Coerce::number(text)) {
            return JSONValue::number(*number);
        }
        return text;
    case Case::boolean:
        if (const std::optional<bool> flag = Coerce::boolean(text)) {
            return JSONValue(*flag);
        }
        return text;
    case Case::stringList: {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        // Runs up to and including the end, so the last piece needs no comma after it. "a, b,,c"
        // gives ["a","b","c"]: the gap between two commas is skipped and blanks around a piece are
        // trimmed. An empty word gives an empty list.
        while (start <= word.size()) {
            const std::size_t comma = std::min(word.find(',', start), word.size());
            if (comma > start) {
                pieces.emplace_back(unicode::trimSpacesAndTabs(word.substr(start, comma - start)));
            }
            start = comma + 1;
        }
        return JSONValue::strings(pieces);
    }
    case Case::any: {
        // The readings are tried from the narrowest to the widest: null, true or false, number,
        // JSON object or array, text. "7" becomes a number, "[1]" an array and "top" a string.
        const std::string lowered = asciiLowercased(word);
        if (lowered == "null") {
            return JSONValue();
        }
        // Only the words true and false count here, in any case; whatever else Coerce::boolean may
        // accept goes on to the later readings.
        if (Coerce::boolean(text) && (lowered == "true" || lowered == "false")) {
            return JSONValue(lowered == "true");
        }
        if (const std::optional<double> number = Coerce::number(text)) {
            return JSONValue::number(*number);
        }
        if (std::optional<JSONValue> json = parsedJSON(word, true)) {
            return *json;
        }
        return text;
    }
    case Case::object:
        // An array is not an object, so it stays text here.
        if (std::optional<JSONValue> json = parsedJSON(word, false)) {
            return *json;
        }
        return text;
    case Case::choice:
    case Case::string:
    case Case::reference:
    case Case::optionKey:
    case Case::position:
        return text;
    }
    return text;
}

JSONObject CommandLineParser::parseOperation(const OperationSpec &spec,
                                             std::span<const std::string> words) {
    // The OperationWords lives only for this expression, so it is gone before the spec or the
    // words can be.
    return OperationWords(spec, words).place();
}

CLICommand CommandLineParser::parseCall(std::span<const std::string> words) {
    if (words.empty()) {
        throw UsageError(
            "call needs an operation name.",
            "Example: radozov call add_dock '{\"display\":\"main\",\"edge\":\"top\"}'. "
            "Operations: " +
                operationNames() + ".");
    }
    const OperationSpec *spec = OperationTable::find(words[0]);
    if (!spec) {
        throw UsageError("There is no operation \"" + TextFold::shown(words[0], 80) + "\".",
                         "Operations: " + operationNames() + ".");
    }
    // More than two words usually means that the shell split unquoted JSON at its blanks:
    // {"display": "main"} without quotes arrives as two words. The count in the message leaves out
    // the operation's name.
    if (words.size() > 2) {
        throw UsageError("call takes the operation and one JSON object, got " +
                             std::to_string(words.size() - 1) + " extra words.",
                         "Put the JSON in single quotes: radozov call " + spec->name + " '{…}'");
    }
    if (words.size() == 1) {
        // Without JSON the operation gets an empty object.
        return CLICommand{CLICommand::Operation{spec, {}}};
    }
    std::optional<JSONValue> arguments = parsedJSON(words[1], false);
    if (!arguments) {
        throw UsageError("The arguments of call must be one JSON object, got: " +
                             TextFold::shown(words[1], 200),
                         "Example: radozov call " + spec->name + " '" +
                             JSONValue(spec->example.arguments).serialized() + "'");
    }
    // `parsedJSON` was told to accept objects only, so the pointer is not null. The members keep
    // the types they have in the JSON; `convert` is not applied.
    return CLICommand{CLICommand::Operation{spec, *arguments->objectValue()}};
}

CLIInvocation CommandLineParser::parse(std::span<const std::string> words) {
    // JSON and the settings document hold only UTF-8, and a repaired path would name another
    // file: a word that is not UTF-8 is refused, never mended.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!unicode::isValidUtf8(words[i])) {
            throw UsageError("Argument " + std::to_string(i + 1) + " is not valid UTF-8 text.",
                             "Give names and paths as UTF-8 text. Nothing was changed.");
        }
    }

    // The first pass takes out the general flags wherever they stand before a "--", so they may
    // precede the command. A value that looks like one of them has to be written inline, as in
    // "--name=--json".
    CLIInvocation invocation;
    bool helpAsked = false;
    bool versionAsked = false;
    bool endOfFlags = false;
    std::vector<std::string> commandWords;
    const auto giveSettings = [&](std::string_view value) {
        std::string path = settingsPath(value);
        // The same path twice is accepted. Paths are compared as text, so "a.json" and "./a.json"
        // count as different.
        if (invocation.settingsFile && *invocation.settingsFile != path) {
            throw twice("--settings-file", *invocation.settingsFile, path);
        }
        invocation.settingsFile = std::move(path);
    };
    const std::string settingsPrefix = std::string(DockControlMain::settingsFlag) + "=";
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (endOfFlags || word == "--") {
            // The "--" itself is kept, because OperationWords needs it to know that the words
            // after it are not options of the operation. All later words go through untouched,
            // even "--json".
            commandWords.push_back(word);
            endOfFlags = true;
        } else if (word == "--json") {
            invocation.json = true;
        } else if (word == "--dry-run") {
            invocation.dryRun = true;
        } else if (isOneOf(word, DockControlMain::helpFlags)) {
            helpAsked = true;
        } else if (isOneOf(word, DockControlMain::versionFlags)) {
            versionAsked = true;
        } else if (word == DockControlMain::settingsFlag) {
            if (i + 1 == words.size()) {
                throw UsageError("--settings-file needs a path (nothing follows the flag).",
                                 settingsExample);
            }
            // Steps over the value, so that it is not read as a flag of its own; `settingsPath`
            // refuses one that begins with "--".
            giveSettings(words[++i]);
        } else if (word.starts_with(settingsPrefix)) {
            giveSettings(std::string_view(word).substr(settingsPrefix.size()));
        } else {
            // Flags not known here are kept in place, since only the operation can tell whether
            // they are its own.
            commandWords.push_back(word);
        }
    }

    // Taking `subspan(1)` of an empty span would be out of range, hence the test. The span looks
    // into `commandWords`, which must not change from here on.
    const std::span<const std::string> rest =
        commandWords.empty() ? std::span<const std::string>()
                             : std::span<const std::string>(commandWords).subspan(1);
    // Version comes before help, and both come before the command is looked at, so asking for help
    // works even when the rest of the line would be refused.
    if (versionAsked) {
        invocation.command.value = CLICommand::Version{};
    } else if (helpAsked) {
        CLICommand::Help help;
        for (const std::string &word : commandWords) {
            // Drops flags from the topic: "state --foo --help" asks for help on "state".
            if (!word.starts_with('-')) {
                help.topic.push_back(word);
            }
        }
        invocation.command.value = std::move(help);
    } else if (commandWords.empty()) {
        invocation.command.value = CLICommand::Help{};
    } else if (commandWords[0] == "help") {
        invocation.command.value = CLICommand::Help{{rest.begin(), rest.end()}};
    } else if (commandWords[0] == "version") {
        invocation.command.value = CLICommand::Version{};
    } else if (commandWords[0] == "mcp" || commandWords[0] == "--mcp") {
        if (!rest.empty()) {
            throw UsageError("mcp takes no further arguments, got: " + joinedWords(rest, " ") + ".",
                             "Start the server with: radozov mcp [--settings-file <path>]");
        }
        invocation.command.value = CLICommand::MCP{};
    } else if (commandWords[0] == "call") {
        invocation.command = parseCall(rest);
        // Records that the operation came through `call`, since the command value alone looks like
        // one given by its own route.
        invocation.viaCall = true;
    } else {
        // The path has to be the first of the remaining words, so an operation's options may only
        // follow it. The longest path that fits comes first in the table.
        const auto route = std::find_if(routes().begin(), routes().end(), [&](const Route &r) {
            return beginsWith(commandWords, r.path);
        });
        if (route == routes().end()) {
            noRoute(commandWords);
        }
        // Cuts off the path that matched, not the operation's main path, because an alias may have
        // another length.
        const std::span<const std::string> operationWords =
            std::span<const std::string>(commandWords).subspan(route->path.size());
        invocation.command.value =
            CLICommand::Operation{route->spec, parseOperation(*route->spec, operationWords)};
    }
    return invocation;
}

} // namespace moorlane
