/*
 * Turns command line words into a list of runs and performs them strictly one after another,
 * writing one line of JSON for each. parse checks and sorts the words without touching the
 * manager; run registers the intents and starts a session. The session moves on by callbacks: the
 * answer to one run writes its line and starts the next, and the finished callback follows the
 * last. A failed action is reported in its line and does not stop the runs after it.
 */
#include "Moorlane/intents/IntentDevelopment.h"

#include "Moorlane/intents/MoorlaneIntents.h"
#include "Moorlane/manager/DockManager.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"

#include <nlohmann/json.hpp>

namespace moorlane {

namespace {

using platform::IntentOutcome;

// NAME=VALUE, both non-empty.
std::optional<std::pair<std::string, std::string>> pairOf(const std::string &word) {
    // Splits at the first "=", so a value may contain more of them: "a=b=c" gives a and "b=c".
    // "=b" and "a=" are refused.
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == word.size()) {
        return std::nullopt;
    }
    return std::pair{word.substr(0, equals), word.substr(equals + 1)};
}

nlohmann::json valueJSON(const platform::IntentValue &value) {
    if (const bool *flag = std::get_if<bool>(&value)) {
        return *flag;
    }
    if (const std::string *text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto *list = std::get_if<std::vector<std::string>>(&value)) {
        return *list;
    }
    // Whatever is none of the three kinds above is written as null.
    return nullptr;
}

nlohmann::json entitiesJSON(const std::vector<platform::IntentEntity> &entities) {
    // Made an array explicitly, so that a type without entities is written as [] and not as null.
    nlohmann::json rows = nlohmann::json::array();
    for (const platform::IntentEntity &entity : entities) {
        nlohmann::json row = {{"id", entity.id}, {"title", entity.title}};
        if (entity.subtitle) {
            row["subtitle"] = *entity.subtitle;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The refusal of a run whose identifier or argument is not UTF-8, which no action could be given
// (Shortcuts hands over only text); nothing for a run whose words all are.
std::optional<std::string> notTextRefusal(const IntentDevelopment::Run &run) {
    const std::string_view hint =
        " is not valid UTF-8 text. Give actions and their values as UTF-8 text. Nothing was "
        "changed.";
    if (!unicode::isValidUtf8(run.intent)) {
        return "The action \"" + unicode::repairUtf8(run.intent) + "\"" + std::string(hint);
    }
    for (const auto &[name, value] : run.values) {
        // Joined for the message, yet checked as one: "=" is plain ASCII and cannot complete a
        // broken sequence, so the word is valid exactly when name and value both are.
        const std::string word = name + "=" + value;
        if (!unicode::isValidUtf8(word)) {
            return "The argument \"" + unicode::repairUtf8(word) + "\"" + std::string(hint);
        }
    }
    return std::nullopt;
}

// One line of JSON; a text that is not UTF-8 would make the writer throw.
std::string lineOf(const nlohmann::json &line) {
    // The -1 keeps everything on one line, false leaves letters beyond ASCII unescaped, and
    // replace writes U+FFFD for broken bytes.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Holds what the chain of callbacks shares. Each callback keeps a shared pointer to the session,
// which is what keeps it alive once run has returned; it must therefore be made by make_shared, or
// shared_from_this would throw.
struct DevelopmentSession : std::enable_shared_from_this<DevelopmentSession> {
    std::shared_ptr<platform::IntentShortcuts> host;
    // Must not change once the first step has begun, as step goes by index and holds a reference
    // to the current run.
    std::vector<IntentDevelopment::Run> runs;
    std::function<void(std::string_view)> out;
    std::function<void()> finished;

    // Performs the run at index and leaves the following one to the callback. An index equal to
    // the number of runs ends the session, so an empty list finishes at once without a line.
    void step(std::size_t index) {
        if (index == runs.size()) {
            finished();
            return;
        }
        const IntentDevelopment::Run &run = runs[index];
        auto self = shared_from_this();
        const auto next = [self, index] { self->step(index + 1); };
        if (run.kind == IntentDevelopment::Run::Kind::list) {
            listEntities(
                std::make_shared<nlohmann::json>(nlohmann::json{
                    {"catalogue", host->catalogue()}, {"suggested", nlohmann::json::object()}}),
                0, next);
            return;
        }
        const std::string name =
            run.kind == IntentDevelopment::Run::Kind::intent ? run.intent : "DockFocusFilter";
        // Writes the line before it starts the next run, which keeps the output in the order of
        // the runs. A failure line has "failure" only; a success has "value" and "dialog", either
        // of which may be null.
        const auto report = [self, name, next](IntentOutcome outcome) {
            // The name is repaired because a run refused for its broken identifier is reported
            // through here too.
            nlohmann::json line = {{"intent", unicode::repairUtf8(name)}, {"ok", !outcome.failure}};
            if (outcome.failure) {
                line["failure"] = *outcome.failure;
            } else {
                line["value"] = valueJSON(outcome.value);
                line["dialog"] = outcome.dialog ? nlohmann::json(self->host->shown(*outcome.dialog))
                                                : nlohmann::json(nullptr);
            }
            self->out(lineOf(line));
            next();
        };
        if (const std::optional<std::string> refusal = notTextRefusal(run)) {
            report(IntentOutcome::failed(*refusal));
            return;
        }
        if (run.kind == IntentDevelopment::Run::Kind::intent) {
            host->perform(run.intent, run.values, report);
        } else {
            host->runFocusFilter(run.values, report);
        }
    }

    // Asks for one entity type at a time and calls itself with the next from the answer. The
    // listing is shared by these calls and written as one line when type reaches the number of
    // entity types; then next goes on with the runs.
    void listEntities(std::shared_ptr<nlohmann::json> listing, std::size_t type,
                      std::function<void()> next) {
        const nlohmann::json &types = (*listing)["catalogue"]["entityTypes"];
        if (type == types.size()) {
            out(lineOf(*listing));
            next();
            return;
        }
        const std::string id = types[type]["id"].get<std::string>();
        auto self = shared_from_this();
        host->suggestedEntities(
            id, [self, listing, type, id, next](std::vector<platform::IntentEntity> entities) {
                (*listing)["suggested"][id] = entitiesJSON(entities);
                self->listEntities(listing, type + 1, next);
            });
    }
};

} // namespace

// Goes through the words once, and the first mistake ends it with a message in place of the runs.
// Words that belong to no flag here are collected in rest, in their order.
std::variant<IntentDevelopment::Parsed, std::string>
IntentDevelopment::parse(std::span<const std::string> words) {
    Parsed parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == listFlag) {
            parsed.runs.push_back({Run::Kind::list});
        } else if (word == runFlag) {
            // A word starting with "-" is taken for the next flag, not for an identifier.
            if (i + 1 == words.size() || words[i + 1].starts_with("-")) {
                return "--run-intent needs the identifier of an action";
            }
            parsed.runs.push_back({Run::Kind::intent, words[++i]});
        } else if (word == argumentFlag) {
            // An argument goes to the latest run, so that run must be an action; after a list or a
            // focus filter it is refused.
            if (parsed.runs.empty() || parsed.runs.back().kind != Run::Kind::intent) {
                return "--intent-arg belongs after --run-intent";
            }
            const auto pair = i + 1 < words.size() ? pairOf(words[i + 1]) : std::nullopt;
            if (!pair) {
                return "--intent-arg needs NAME=VALUE";
            }
            ++i;
            // A name given twice for the same action keeps its last value.
            parsed.runs.back().values[pair->first] = pair->second;
        } else if (word == focusFlag) {
            Run run{Run::Kind::focusFilter};
            // Takes words up to the next one starting with "-" or the end, possibly none. For
            // "hide=on preset=2" the run gets hideDocks "true" and preset "2"; the preset's value
            // is not checked here to be a number.
            for (; i + 1 < words.size() && !words[i + 1].starts_with("-"); ++i) {
                const auto pair = pairOf(words[i + 1]);
                if (pair && pair->first == "hide" &&
                    (pair->second == "on" || pair->second == "off")) {
                    run.values["hideDocks"] = pair->second == "on" ? "true" : "false";
                } else if (pair && pair->first == "preset") {
                    run.values["preset"] = pair->second;
                } else {
                    return "--run-focus-filter takes hide=on|off and preset=N, not \"" +
                           words[i + 1] + "\"";
                }
            }
            parsed.runs.push_back(std::move(run));
        } else {
            parsed.rest.push_back(word);
        }
    }
    return parsed;
}

void IntentDevelopment::run(std::vector<Run> runs, std::shared_ptr<DockManager> manager,
                            platform::IntentHost &host,
                            std::shared_ptr<platform::IntentShortcuts> shortcuts,
                            std::function<void(std::string_view line)> out,
                            std::function<void()> finished) {
    auto session = std::make_shared<DevelopmentSession>();
    session->host = std::move(shortcuts);
    // Registered before the first step, so that the actions are known when the session asks for
    // them. The lambda holds the manager by shared pointer and so keeps it alive as long as the
    // lambda exists.
    MoorlaneIntents::registerAll(host, *platform::Platform::current().mainLoop,
                                 [manager] { return manager; });
    session->runs = std::move(runs);
    session->out = std::move(out);
    session->finished = std::move(finished);
    session->step(0);
}

} // namespace moorlane
