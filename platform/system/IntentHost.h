// What the application registers with the system's Shortcuts host: its actions (intent types
// with their parameters), the types of the things those parameters name (entity types with their
// queries), the enumerations of choices, its Focus filter and its ready-made shortcuts. The host
// lists them as Shortcuts would, keeps parameter values as stored identifiers, and performs an
// action or runs the Focus filter with such values.
//
//     host.registerIntent({.identifier = "ToggleDocksIntent", .titleKey = "Toggle Docks",
//                          .perform = [](const IntentArguments &, IntentCompletion done) {...}});
//     host.registerShortcut({"ToggleDocksIntent", "Toggle docks in ", "Toggle Docks",
//                            "dock.rectangle"});
//
// Titles, parameter titles, type names and choice titles are keys the host looks up in the
// bundle's default table (an intent may name another table). A perform or query completes once,
// from the main loop; the application does its work there. There is no real Shortcuts on Linux:
// sim::IntentHost stands in for it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane::platform {

// A result value: none, a Boolean, a text or a list of texts.
using IntentValue = std::variant<std::monostate, bool, std::string, std::vector<std::string>>;

// What Shortcuts shows or speaks: a key the host looks up in the application's strings, or a
// text the application has already looked up and filled, shown unchanged.
struct IntentDialog {
    bool isKey = false;
    std::string text;

    static IntentDialog key(std::string key) { return {true, std::move(key)}; }
    static IntentDialog ready(std::string text) { return {false, std::move(text)}; }
    bool operator==(const IntentDialog &) const = default;
};

// A performed action: its value and dialog, or the failure's message (shown as it is).
struct IntentOutcome {
    IntentValue value{};
    std::optional<IntentDialog> dialog{};
    std::optional<std::string> failure{};

    static IntentOutcome failed(std::string message) {
        return {{}, std::nullopt, std::move(message)};
    }
    bool operator==(const IntentOutcome &) const = default;
};

// Parameter values by parameter name, as the host stores them (a slot, a UUID, "dock/tab",
// "on", "true"...).
using IntentValues = std::map<std::string, std::string>;
using IntentCompletion = std::function<void(IntentOutcome)>;

// What an action is performed with: the stored values, and for each parameter that names an
// entity the title the host knows it by (the identifier itself when nothing has it any more).
struct IntentArguments {
    IntentValues values{};
    IntentValues titles{};
};

struct IntentParameter {
    std::string name;
    std::string titleKey;
    // "Bool", an enumeration's or an entity type's identifier.
    std::string type;
    std::optional<std::string> defaultValue{};
    // May be left without a value (and without a default).
    bool optional = false;
    // The stored values offered, in order; empty: those of the type.
    std::vector<std::string> choices{};
    bool operator==(const IntentParameter &) const = default;
};

struct IntentType {
    std::string identifier;
    std::string titleKey;
    std::string titleTable = "Localizable";
    std::vector<IntentParameter> parameters{};
    bool opensApplication = false;
    std::function<void(const IntentArguments &, IntentCompletion)> perform{};
};

// One thing a parameter may name, as Shortcuts shows it in a list.
struct IntentEntity {
    std::string id;
    std::string title;
    std::optional<std::string> subtitle{};
    bool operator==(const IntentEntity &) const = default;
};
using IntentEntitiesCompletion = std::function<void(std::vector<IntentEntity>)>;

struct IntentEntityType {
    std::string identifier;
    std::string displayNameKey;
    std::function<void(IntentEntitiesCompletion)> suggestedEntities{};
    // Those of the stored identifiers that still name something.
    std::function<void(const std::vector<std::string> &, IntentEntitiesCompletion)> entities{};
};

struct IntentEnumCase {
    std::string rawValue;
    std::string titleKey;
    bool operator==(const IntentEnumCase &) const = default;
};

struct IntentEnumType {
    std::string identifier;
    std::string displayNameKey;
    std::vector<IntentEnumCase> cases{};
};

// How a Focus shows the filter's configuration: keys, a subtitle shown as it is.
struct FocusFilterRepresentation {
    std::string titleKey;
    std::optional<std::string> subtitle{};
    bool operator==(const FocusFilterRepresentation &) const = default;
};

struct FocusFilterType {
    std::string titleKey;
    std::string descriptionKey;
    std::vector<IntentParameter> parameters{};
    // An outcome without a failure: applied.
    std::function<void(const IntentArguments &, IntentCompletion)> perform{};
    std::function<FocusFilterRepresentation(const IntentValues &)> representation{};
};

struct AppShortcut {
    std::string intent;
    // Followed by the application's name.
    std::string phrase;
    std::string shortTitle;
    std::string symbolName;
    bool operator==(const AppShortcut &) const = default;
};

class IntentHost {
  public:
    virtual ~IntentHost() = default;

    virtual void registerIntent(IntentType intent) = 0;
    virtual void registerEntityType(IntentEntityType type) = 0;
    virtual void registerEnumType(IntentEnumType type) = 0;
    virtual void registerFocusFilter(FocusFilterType filter) = 0;
    virtual void registerShortcut(AppShortcut shortcut) = 0;
};

// What Shortcuts does with what the application registered: lists it, asks the queries,
// performs an action or runs the Focus filter with stored values, and shows a dialog.
class IntentShortcuts {
  public:
    virtual ~IntentShortcuts() = default;

    // Everything registered, with every title looked up: "intents", "entityTypes",
    // "enumerations", "focusFilters", "shortcuts".
    virtual nlohmann::json catalogue() const = 0;
    virtual void suggestedEntities(std::string_view type, IntentEntitiesCompletion done) const = 0;
    virtual void entities(std::string_view type, std::vector<std::string> ids,
                          IntentEntitiesCompletion done) const = 0;
    virtual void perform(std::string_view intent, IntentValues values, IntentCompletion done) = 0;
    virtual void runFocusFilter(IntentValues values, IntentCompletion done) = 0;
    // The dialog as Shortcuts shows it.
    virtual std::string shown(const IntentDialog &dialog) const = 0;
};

} // namespace moorlane::platform
