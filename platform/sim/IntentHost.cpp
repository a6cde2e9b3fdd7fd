/*
 * Keeps the intents, entity types, enumerations, Focus filters and shortcuts an application
 * registers, describes them as JSON, and runs them on request. Both ways of running something end
 * in one routine that checks the given values, fills in defaults and collects the entity
 * parameters whose titles are needed. Those titles are then fetched one query at a time, and only
 * after the last does the action go to the serial queue. A request that fails a check calls its
 * completion before the call returns and never reaches the queue. The registered lists are shared
 * state: registration appends to them, and everything else reads them.
 */
#include "platform/sim/IntentHost.h"

#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>

namespace moorlane::platform::sim {

// Entries stay in registration order and are found by linear search, so the first of two entries
// with the same identifier wins. The pointers handed out point into the vectors and hold only
// until the next registration of that kind, which may move the elements.
struct IntentHost::Registry {
    std::vector<IntentType> intents;
    std::vector<IntentEntityType> entityTypes;
    std::vector<IntentEnumType> enumTypes;
    std::vector<FocusFilterType> focusFilters;
    std::vector<AppShortcut> shortcuts;

    const IntentEntityType *entityType(std::string_view id) const {
        for (const IntentEntityType &type : entityTypes) {
            if (type.identifier == id) {
                return &type;
            }
        }
        return nullptr;
    }
    const IntentEnumType *enumType(std::string_view id) const {
        for (const IntentEnumType &type : enumTypes) {
            if (type.identifier == id) {
                return &type;
            }
        }
        return nullptr;
    }
};

namespace {

// Shortcuts hears of an action once, whatever the action does afterwards.
IntentCompletion deliveredOnce(IntentCompletion done) {
    // The flag lives on the heap because the returned callable gets copied, and all copies must
    // share one flag. The atomic exchange returns the old value, so of two calls racing on
    // different threads just one sees false and delivers.
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    return [delivered, done = std::move(done)](IntentOutcome outcome) {
        if (!delivered->exchange(true)) {
            done(std::move(outcome));
        }
    };
}

// The entity titles of the parameters, one query after another (each completes from the main
// loop), then the action on the host's queue. Kept alive by the query waiting for it alone.
struct IntentTitleResolution : std::enable_shared_from_this<IntentTitleResolution> {
    const IntentHost *host = nullptr;
    std::vector<std::pair<std::string, std::string>> pending; // parameter, entity type
    IntentArguments arguments;
    std::function<void(IntentArguments)> act;

    // Handles one pending parameter and is called again from that query's completion. With two
    // pending, step(0) and step(1) each start a query and step(2) equals the size, so it runs the
    // action; with none pending, step(0) runs it directly.
    void step(std::size_t index) {
        if (index == pending.size()) {
            act(std::move(arguments));
            return;
        }
        const std::string parameter = pending[index].first;
        // at() finds a value here because run() adds a parameter to the pending list only once it
        // has one.
        const std::string id = arguments.values.at(parameter);
        // The completion holds this reference, which keeps the object alive while the query is
        // outstanding.
        auto self = shared_from_this();
        host->entities(pending[index].second, {id},
                       [self, index, parameter, id](std::vector<IntentEntity> found) {
                           // An identifier the query no longer knows does not stop the action; the
                           // identifier itself stands in as the title.
                           self->arguments.titles[parameter] =
                               found.empty() ? id : found.front().title;
                           self->step(index + 1);
                       });
    }
};

} // namespace

IntentHost::IntentHost(const AppBundle &bundle, Queues &queues)
    : bundle_(bundle), queue_(queues.serial("Moorlane.intents")),
      registry_(std::make_shared<Registry>()) {}

IntentHost::~IntentHost() = default;

void IntentHost::registerIntent(IntentType intent) {
    registry_->intents.push_back(std::move(intent));
}
void IntentHost::registerEntityType(IntentEntityType type) {
    registry_->entityTypes.push_back(std::move(type));
}
void IntentHost::registerEnumType(IntentEnumType type) {
    registry_->enumTypes.push_back(std::move(type));
}
void IntentHost::registerFocusFilter(FocusFilterType filter) {
    registry_->focusFilters.push_back(std::move(filter));
}
void IntentHost::registerShortcut(AppShortcut shortcut) {
    registry_->shortcuts.push_back(std::move(shortcut));
}

std::string IntentHost::lookup(std::string_view key, std::string_view table) const {
    // The key is passed twice: once to look up, and once as the text to fall back on when the
    // table lacks it.
    return bundle_.localizedString(key, key, table);
}

std::string IntentHost::shown(const IntentDialog &dialog) const {
    return dialog.isKey ? lookup(dialog.text) : dialog.text;
}

nlohmann::json IntentHost::catalogue() const {
    const auto parameters = [this](const std::vector<IntentParameter> &list) {
        nlohmann::json rows = nlohmann::json::array();
        for (const IntentParameter &parameter : list) {
            nlohmann::json row = {{"name", parameter.name},
                                  {"title", lookup(parameter.titleKey)},
                                  {"type", parameter.type}};
            // The key is left out when there is no default, so a reader can tell that from an
            // empty default.
            if (parameter.defaultValue) {
                row["default"] = *parameter.defaultValue;
            }
            if (!parameter.choices.empty()) {
                row["choices"] = parameter.choices;
            }
            rows.push_back(std::move(row));
        }
        return rows;
    };
    nlohmann::json result = nlohmann::json::object();
    nlohmann::json &intents = result["intents"] = nlohmann::json::array();
    for (const IntentType &intent : registry_->intents) {
        intents.push_back({{"id", intent.identifier},
                           {"title", lookup(intent.titleKey, intent.titleTable)},
                           {"parameters", parameters(intent.parameters)},
                           {"opensApplication", intent.opensApplication}});
    }
    nlohmann::json &entities = result["entityTypes"] = nlohmann::json::array();
    for (const IntentEntityType &type : registry_->entityTypes) {
        entities.push_back({{"id", type.identifier}, {"displayName", lookup(type.displayNameKey)}});
    }
    nlohmann::json &enums = result["enumerations"] = nlohmann::json::array();
    for (const IntentEnumType &type : registry_->enumTypes) {
        nlohmann::json cases = nlohmann::json::array();
        for (const IntentEnumCase &c : type.cases) {
            cases.push_back({{"value", c.rawValue}, {"title", lookup(c.titleKey)}});
        }
        enums.push_back({{"id", type.identifier},
                         {"displayName", lookup(type.displayNameKey)},
                         {"cases", std::move(cases)}});
    }
    nlohmann::json &filters = result["focusFilters"] = nlohmann::json::array();
    for (const FocusFilterType &filter : registry_->focusFilters) {
        filters.push_back({{"title", lookup(filter.titleKey)},
                           {"description", lookup(filter.descriptionKey)},
                           {"parameters", parameters(filter.parameters)}});
    }
    // CFBundleName may be absent or not a string; either way the fixed name is used.
    const std::optional<nlohmann::json> named = bundle_.info("CFBundleName");
    const std::string appName =
        named && named->is_string() ? named->get<std::string>() : std::string("Moorlane");
    nlohmann::json &shortcuts = result["shortcuts"] = nlohmann::json::array();
    for (const AppShortcut &shortcut : registry_->shortcuts) {
        shortcuts.push_back({{"intent", shortcut.intent},
                             {"phrases", {lookup(shortcut.phrase, "AppShortcuts") + appName}},
                             {"shortTitle", lookup(shortcut.shortTitle, "AppShortcuts")},
                             {"symbol", shortcut.symbolName}});
    }
    return result;
}

void IntentHost::suggestedEntities(std::string_view type, IntentEntitiesCompletion done) const {
    const IntentEntityType *found = registry_->entityType(type);
    // An unknown type and a type registered without this query both answer with an empty list,
    // before the call returns.
    if (found == nullptr || !found->suggestedEntities) {
        done({});
        return;
    }
    found->suggestedEntities(std::move(done));
}

void IntentHost::entities(std::string_view type, std::vector<std::string> ids,
                          IntentEntitiesCompletion done) const {
    const IntentEntityType *found = registry_->entityType(type);
    if (found == nullptr || !found->entities) {
        done({});
        return;
    }
    found->entities(ids, std::move(done));
}

void IntentHost::perform(std::string_view intent, IntentValues values, IntentCompletion done) {
    for (const IntentType &type : registry_->intents) {
        if (type.identifier == intent) {
            run(type.parameters, type.perform, std::move(values), std::move(done));
            return;
        }
    }
    done(IntentOutcome::failed("There is no action \"" + std::string(intent) + "\"."));
}

void IntentHost::runFocusFilter(IntentValues values, IntentCompletion done) {
    if (registry_->focusFilters.empty()) {
        done(IntentOutcome::failed("There is no Focus filter."));
        return;
    }
    // Only the filter registered first is ever run; the others appear just in the catalogue.
    const FocusFilterType &filter = registry_->focusFilters.front();
    run(filter.parameters, filter.perform, std::move(values), std::move(done));
}

// The parameter list is a reference into the registry and is read only before this returns. The
// action is taken by value because it runs later, on the queue.
void IntentHost::run(const std::vector<IntentParameter> &parameters,
                     std::function<void(const IntentArguments &, IntentCompletion)> perform,
                     IntentValues values, IntentCompletion done) {
    done = deliveredOnce(std::move(done));
    // Names are checked before defaults are added, so a misspelt name is reported as such and not
    // hidden by a default or by a complaint about a missing value.
    for (auto given = values.begin(); given != values.end(); ++given) {
        const std::string &name = given->first;
        const bool known =
            std::any_of(parameters.begin(), parameters.end(),
                        [&name](const IntentParameter &p) { return p.name == name; });
        if (!known) {
            done(IntentOutcome::failed("There is no parameter \"" + name + "\"."));
            return;
        }
    }
    auto resolution = std::make_shared<IntentTitleResolution>();
    // A plain pointer, so the host must outlive the title queries.
    resolution->host = this;
    for (const IntentParameter &parameter : parameters) {
        auto value = values.find(parameter.name);
        if (value == values.end() && parameter.defaultValue) {
            // The default joins the given values, so it passes the same checks below and reaches
            // the action like a given one.
            value = values.emplace(parameter.name, *parameter.defaultValue).first;
        }
        if (value == values.end()) {
            if (!parameter.optional) {
                done(IntentOutcome::failed("\"" + parameter.name + "\" needs a value."));
                return;
            }
            // An optional parameter without a value gets no entry at all, so the action finds
            // neither a value nor a title for it.
            continue;
        }
        std::vector<std::string> allowed = parameter.choices;
        // The parameter's own choices take precedence over the enumeration's cases, which count
        // only when no choices are listed.
        if (const IntentEnumType *enumeration = registry_->enumType(parameter.type);
            enumeration != nullptr && allowed.empty()) {
            for (const IntentEnumCase &c : enumeration->cases) {
                allowed.push_back(c.rawValue);
            }
        }
        // This replaces whatever was gathered above: a Bool given as "yes" fails, and only "true"
        // or "false" passes.
        if (parameter.type == "Bool") {
            allowed = {"true", "false"};
        }
        // An empty list means there is no restriction, as for free text or an entity identifier.
        if (!allowed.empty() &&
            std::find(allowed.begin(), allowed.end(), value->second) == allowed.end()) {
            done(IntentOutcome::failed("\"" + value->second + "\" is no value of \"" +
                                       parameter.name + "\"."));
            return;
        }
        if (registry_->entityType(parameter.type) != nullptr) {
            resolution->pending.emplace_back(parameter.name, parameter.type);
        }
    }
    // Moved only after the loop, which searches and extends the values.
    resolution->arguments.values = std::move(values);
    // Holds its own share of the queue and copies of the action and completion, so this last stage
    // does not go through the host.
    resolution->act = [queue = queue_, perform = std::move(perform),
                       done](IntentArguments arguments) {
        queue->async(
            [perform, arguments = std::move(arguments), done] { perform(arguments, done); });
    };
    resolution->step(0);
}

} // namespace moorlane::platform::sim
