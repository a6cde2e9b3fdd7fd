/*
 * Builds the operation list, the word lists and parameters that operations can share, and a sample
 * settings document, each once on first use. Every accessor keeps its result in a function-local
 * static and returns a reference to it, so initialization is thread-safe and the references stay
 * valid until the statics are destroyed at process exit. The name list and the lookup both go
 * through the full operation list, which therefore gets built first whichever of them is called
 * first.
 */
#include "control/foundation/OperationTable.h"

#include "control/foundation/JSONValue.h"
#include "control/foundation/StackWords.h"
#include "control/foundation/internal/OperationEntries.h"
#include "core/model/DockItem.h"
#include "core/model/DockOptions.h"
#include "core/model/DockWidget.h"
#include "core/transfer/SettingsExport.h"

#include <utility>

namespace moorlane {

namespace {

// The raw texts of an enumeration's cases, in declaration order, after `first` words.
template <RawEnumeration E>
std::vector<std::string> rawWords(std::initializer_list<const char *> first = {}) {
    // The extra words go in front, so a caller's special choice leads the list: {"default"}
    // followed by raw texts "a" and "b" gives default, a, b.
    std::vector<std::string> words(first.begin(), first.end());
    for (const auto &entry : rawEnumEntries<E>()) {
        words.emplace_back(entry.raw);
    }
    return words;
}

// The words of a table of StackWords, in its order.
template <class E, std::size_t N>
std::vector<std::string> tableWords(const RawEnumEntry<E> (&table)[N]) {
    // The table is taken by reference to an array, which lets N be deduced; a pointer would lose
    // the length the loop needs. The order is the table's own and need not be the enumeration's.
    std::vector<std::string> words;
    for (const auto &entry : table) {
        words.emplace_back(entry.raw);
    }
    return words;
}

} // namespace

// The order of the groups below fixes the order of the whole list, and with it that of names().
const std::vector<OperationSpec> &OperationTable::all() {
    static const std::vector<OperationSpec> operations = [] {
        // Held as non-const local vectors so that their records can be moved out below.
        std::vector<OperationSpec> groups[] = {internal::stateAndDockOperations(),
                                               internal::itemOperations(),
                                               internal::settingsOperations()};
        std::vector<OperationSpec> list;
        // Reserving the sum of the three sizes means the list is not reallocated while the groups
        // are appended. A fourth group has to be added to this sum as well to keep that true.
        list.reserve(groups[0].size() + groups[1].size() + groups[2].size());
        for (std::vector<OperationSpec> &group : groups) {
            // Moves each record, with its strings and vectors, instead of copying it. The emptied
            // records left in the groups are dropped when the lambda returns.
            list.insert(list.end(), std::make_move_iterator(group.begin()),
                        std::make_move_iterator(group.end()));
        }
        return list;
    }();
    return operations;
}

// Holds copies of the names, at the same positions as their records in all().
const std::vector<std::string> &OperationTable::names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto &operation : all()) {
            list.push_back(operation.name);
        }
        return list;
    }();
    return names;
}

// Compares the whole name exactly, case included, and answers null when nothing matches. The
// pointer leads into the static list, so callers may keep it while the process runs; if two
// records shared a name, the first would be found.
const OperationSpec *OperationTable::find(std::string_view name) {
    for (const auto &operation : all()) {
        if (operation.name == name) {
            return &operation;
        }
    }
    return nullptr;
}

const ParameterSpec &OperationTable::dryRun() {
    // Members not named here take the defaults that ParameterSpec declares; the same goes for
    // tabParameter.
    static const ParameterSpec parameter{
        .name = "dry_run",
        .kind = ParameterSpec::Kind::boolean(),
        .text = "true = compute and return the result without saving anything."};
    return parameter;
}

// The name "tab" is one of OperationSpec::tabParameters, so an operation that includes this
// parameter answers true from bindsTabs(). Renaming it in one place only would break that link.
const ParameterSpec &OperationTable::tabParameter() {
    static const ParameterSpec parameter{
        .name = "tab",
        .kind = ParameterSpec::Kind::string(),
        .text = "Which tab of that list: its id or its exact name (list_items shows them under "
                "tabs). It is looked up only among the tabs of the list named; a name that "
                "several tabs share is refused (ambiguous_tab). Default: the primary tab of that "
                "list, whatever tab a display shows right now."};
    return parameter;
}

// Read from the enumeration's raw table, as are the other lists made with rawWords, so a case
// added to that table appears here without an edit.
const std::vector<std::string> &OperationTable::edges() {
    static const std::vector<std::string> words = rawWords<DockEdge>();
    return words;
}

const std::vector<std::string> &OperationTable::modes() {
    static const std::vector<std::string> words = rawWords<DockMode>();
    return words;
}

const std::vector<std::string> &OperationTable::contents() {
    static const std::vector<std::string> words = rawWords<DockContentSource>();
    return words;
}

const std::vector<std::string> &OperationTable::alignments() {
    static const std::vector<std::string> words = rawWords<DockAlignment>();
    return words;
}

// "default" is an extra word placed ahead of the raw texts of FullScreenBehavior, so positions in
// this list are shifted by one against the enumeration's entries.
const std::vector<std::string> &OperationTable::fullScreenChoices() {
    static const std::vector<std::string> words = rawWords<FullScreenBehavior>({"default"});
    return words;
}

const std::vector<std::string> &OperationTable::widgets() {
    static const std::vector<std::string> words = rawWords<DockWidget>();
    return words;
}

const std::vector<std::string> &OperationTable::stackStyles() {
    static const std::vector<std::string> words = rawWords<StackStyle>();
    return words;
}

// Follows the StackWords table, so its words and order are changed there; tileIcons works the same
// way.
const std::vector<std::string> &OperationTable::sortKeys() {
    static const std::vector<std::string> words = tableWords(StackWords::sort);
    return words;
}

const std::vector<std::string> &OperationTable::tileIcons() {
    static const std::vector<std::string> words = tableWords(StackWords::icons);
    return words;
}

// "none" is put first in the same way as "default" in fullScreenChoices.
const std::vector<std::string> &OperationTable::colors() {
    static const std::vector<std::string> words = rawWords<StackTint>({"none"});
    return words;
}

const std::vector<std::string> &OperationTable::spacerSizes() {
    static const std::vector<std::string> words = rawWords<SpacerSize>();
    return words;
}

const JSONObject &OperationTable::exampleDocument() {
    static const JSONObject document = [] {
        // Used twice below, for the display and for the dock placed on it. The two must stay
        // equal, or the dock would name a display that the document does not list.
        const char *const displayUUID = "00000000-0000-0000-0000-000000000001";
        // Gives every app item the same four members in the same order.
        const auto app = [](const char *path, const char *bundleID, const char *name) {
            return JSONObject{
                {"kind", "app"}, {"path", path}, {"bundleID", bundleID}, {"name", name}};
        };
        // The app version is a string on purpose of its form: as a double, 1.0 would be written by
        // the serializer as 1. The format name comes from SettingsExport, so the sample follows
        // that constant, while formatVersion is a literal here and has to be changed by hand.
        return JSONObject{
            {"format", std::string(SettingsExport::format)},
            {"formatVersion", 1},
            {"app", JSONObject{{"version", "1.0"}, {"variant", "standard"}}},
            {"homeDirectory", "/Users/verrin"},
            {"displays", JSONValue::Array{JSONObject{{"uuid", displayUUID},
                                                     {"name", "Built-in Retina Display"},
                                                     {"builtIn", true},
                                                     {"main", true},
                                                     {"connected", true},
                                                     {"x", 0},
                                                     {"y", 0},
                                                     {"width", 1512},
                                                     {"height", 982}}}},
            {"settings",
             JSONObject{{"docks", JSONValue::Array{JSONObject{{"displayUUID", displayUUID},
                                                              {"edge", "bottom"}}}},
                        {"sharedLayout",
                         JSONObject{{"items", JSONValue::Array{app("/Applications/Safari.app",
                                                                   "com.apple.Safari", "Safari"),
                                                               app("/System/Applications/Mail.app",
                                                                   "com.apple.mail", "Mail")}}}}}}};
    }();
    return document;
}

} // namespace moorlane
