/*
 * Lists, removes and moves items of a Dock list, works out the offset a move needs, and registers
 * the item operations by name. Each handler builds an ItemRoad from the engine and the call and
 * hands it a callback that returns an ItemChange: a report alone for listing, or a layout edit
 * paired with a report. References and positions are resolved against the list as it was before
 * the edit, while the reports of the edits read the list after it. The edit and report callbacks
 * therefore carry their own copies of what was resolved first.
 */
#include "control/engine/ItemOperations.h"
#include "control/engine/internal/ItemText.h"
#include "control/foundation/internal/Words.h"

#include "control/foundation/ControlError.h"
#include "control/foundation/TextFold.h"

namespace moorlane {

namespace {

// The tab as summaries and warnings name it: tab "Work".
std::string tabLabel(const ListHandle &handle) {
    return "tab \"" + TextFold::shown(TextFold::clean(handle.tabName), 60) + "\"";
}

// The "item" or "position" of the call as it came; null when absent.
JSONValue rawArgument(const Arguments &arguments, std::string_view name) {
    // An absent argument goes on as a null value, so what a missing item or position means is left
    // to the resolver that receives it.
    return arguments.value(name).value_or(JSONValue());
}

} // namespace

// Asks the road for a report without an edit, which is why `changes` stays unset and the list is
// read from `before()`. The wording has three cases: a list not reached through a Dock, a Dock
// that mirrors the shared list, and a Dock with a list of its own.
OperationOutcome ItemOperations::listItems(ControlEngine &engine, OperationCall &call) {
    ItemRoad road(engine, call);
    return road.run({.operation = "list_items", .defaultList = "shared"}, [](ItemRoad &) {
        return ItemChange::nothing([](ItemRoad &road) {
            const ListHandle &handle = road.handle();
            const std::size_t count = road.before().items.size();
            const bool severalTabs = handle.tabCount > 1;
            OperationOutcome outcome;
            // No Dock ID means the list was not reached through a Dock, so it is named by its own
            // name. This test comes first because the other two branches put the Dock into the
            // sentence.
            if (!handle.dockID) {
                outcome.summary = "The " + handle.name + " has " + internal::countItems(count) +
                                  road.sharedNote() + ".";
            } else if (handle.isShared) {
                outcome.summary = severalTabs
                                      ? "Dock " + road.dockReference() + " is mirrored; the " +
                                            tabLabel(handle) + " of the shared list has " +
                                            internal::countItems(count) + "."
                                      : "Dock " + road.dockReference() +
                                            " is mirrored and shows the shared list with " +
                                            internal::countItems(count) + ".";
            } else {
                outcome.summary =
                    severalTabs ? "Dock " + road.dockReference() + " has its own list; its " +
                                      tabLabel(handle) + " has " + internal::countItems(count) + "."
                                : "Dock " + road.dockReference() + " has its own list with " +
                                      internal::countItems(count) + ".";
            }
            outcome.payload = JSONObject{{"list", handle.json},
                                         {"items", road.reports().itemsJSON(road.before())}};
            // A list without tabs still answers with all three tab keys, null or empty, so a
            // reader of the payload need not test whether they exist. The early return also keeps
            // `*handle.tabs` below from being read when it is absent.
            if (!handle.tabs) {
                outcome.payload.set("tab", JSONValue());
                outcome.payload.set("tab_shown_by", JSONValue::Array{});
                outcome.payload.set("tabs", JSONValue::Array{});
                return outcome;
            }
            outcome.payload.merge(road.tabPayload());
            outcome.payload.set("tabs", *handle.tabs);
            const std::vector<std::string> others =
                ListGuards::docksShowingAnotherTab(handle, road.settings(), road.resolver());
            // The count and names above describe one tab, which may differ from what a Dock
            // displays now, so the warning names the Docks concerned. The verb follows their
            // number: one entry gives "shows", two give "show".
            if (!others.empty()) {
                outcome.warnings.push_back(
                    "These are the items of the " + tabLabel(handle) +
                    (handle.isPrimary ? " (the primary tab)" : "") + "; " +
                    internal::joinedWords(others, ", ") +
                    (others.size() == 1 ? " shows" : " show") +
                    " another tab of this list right now. Pass tab to read another tab.");
            }
            return outcome;
        });
    });
}

OperationOutcome ItemOperations::removeItem(ControlEngine &engine, OperationCall &call) {
    ItemRoad road(engine, call);
    return road.run(
        {.operation = "remove_item", .changes = true, .namedList = true}, [](ItemRoad &road) {
            const std::size_t index = road.resolver().itemIndex(
                rawArgument(road.arguments(), "item"), road.before(), road.handle().name, "item");
            // A copy, because the report needs the item's name and details after the edit has
            // taken it out of the layout. `index` is likewise its offset before the removal.
            const DockItem removed = road.before().items[index];
            // The edit finds the item by ID and not by offset, so it does not depend on the
            // position looked up earlier.
            return ItemChange::change(
                [id = removed.id](DockLayout &layout) { layout.remove(id); },
                [removed, index](ItemRoad &road) {
                    OperationOutcome outcome;
                    outcome.summary = "Removed " + internal::shownName(removed) + " from the " +
                                      road.handle().name + road.sharedNote() + "; " +
                                      internal::countItems(road.after().items.size()) + " left.";
                    outcome.payload =
                        JSONObject{{"removed_item", road.reports().itemJSON(removed, index)},
                                   {"list", road.handle().json},
                                   {"items", road.namesAfter()}};
                    outcome.payload.merge(road.tabPayload());
                    outcome.warnings = road.listWarnings();
                    return outcome;
                });
        });
}

OperationOutcome ItemOperations::moveItem(ControlEngine &engine, OperationCall &call) {
    ItemRoad road(engine, call);
    return road.run({.operation = "move_item", .changes = true}, [](ItemRoad &road) {
        const std::string &listName = road.handle().name;
        const std::size_t from = road.resolver().itemIndex(rawArgument(road.arguments(), "item"),
                                                           road.before(), listName, "item");
        const DockItem moved = road.before().items[from];
        const ReferenceResolver::Position position = road.resolver().position(
            rawArgument(road.arguments(), "position"), road.before(), listName);
        // The offset is worked out from the same `before()` layout that gave `from` and
        // `position`; mixing in a changed layout would shift its meaning.
        const std::int64_t destination = moveDestination(position, from, road.before(), listName);
        return ItemChange::change(
            [id = moved.id, destination](DockLayout &layout) { layout.move(id, destination); },
            [moved, from](ItemRoad &road) {
                // The new place is read from the resulting layout and not derived from
                // `destination`, which can be one higher than the final offset. Should the ID not
                // be found, the old offset stands in.
                const std::size_t to = road.after().index(moved.id).value_or(from);
                OperationOutcome outcome;
                // Filled before the test for an unchanged list, so both outcomes carry the same
                // payload. Offsets count from 0 and reported positions from 1: `from` 2 is given
                // as `previous_index` 3.
                outcome.payload =
                    JSONObject{{"item", road.reports().itemJSON(moved, to)},
                               {"previous_index", static_cast<std::int64_t>(from) + 1},
                               {"list", road.handle().json},
                               {"items", road.namesAfter()}};
                outcome.payload.merge(road.tabPayload());
                // A move to the item's present place succeeds with its own summary and returns
                // before the list warnings are added, since nothing was altered.
                if (road.after() == road.before()) {
                    outcome.summary = "Nothing to change: " + internal::shownName(moved) +
                                      " is already at position " + std::to_string(from + 1) +
                                      " of the " + road.handle().name + ".";
                    return outcome;
                }
                outcome.summary = "Moved " + internal::shownName(moved) + " from position " +
                                  std::to_string(from + 1) + " to position " +
                                  std::to_string(to + 1) + " in the " + road.handle().name +
                                  road.sharedNote() + ".";
                outcome.warnings = road.listWarnings();
                return outcome;
            });
    });
}

// Returns an insertion offset counted while the moved item still occupies its old place, so it
// runs from 0 to the item count. Going towards the end, the offset is one more than the final
// index, because taking the item out shifts the later ones down. `from` must be a valid offset in
// `layout`.
std::int64_t ItemOperations::moveDestination(const ReferenceResolver::Position &position,
                                             std::size_t from, const DockLayout &layout,
                                             std::string_view listName) {
    using Kind = ReferenceResolver::Position::Kind;
    const auto count = static_cast<std::int64_t>(layout.items.size());
    const auto f = static_cast<std::int64_t>(from);
    switch (position.kind) {
    case Kind::number: {
        const std::int64_t n = position.number;
        if (n < 1 || n > count) {
            // The error repeats the position as the call wrote it when that text was kept, and
            // otherwise the parsed number.
            const std::string written =
                position.written.empty() ? std::to_string(n) : position.written;
            throw ControlError(ControlErrorCode::invalidPosition,
                               "Position " + written + " is outside the " + std::string(listName) +
                                   ", which has " + internal::countItems(layout.items.size()) + ".",
                               "Use a number from 1 to " + std::to_string(count) +
                                   ", or \"start\" / \"end\".",
                               JSONObject{{"parameter", "position"},
                                          {"allowed", JSONObject{{"min", 1}, {"max", count}}}});
        }
        // With five items, moving offset 1 to position 4 gives 4: once the item leaves its old
        // place it ends at offset 3, which is position 4. Moving offset 4 to position 2 gives 1,
        // as nothing before that point shifts. For position 2 with `from` 1 the result is 1, the
        // item's own place.
        return f >= n - 1 ? n - 1 : n;
    }
    case Kind::relative: {
        const auto r = static_cast<std::int64_t>(position.index);
        // An item has no place relative to itself, so this is refused even though a number naming
        // its present position is accepted.
        if (r == f) {
            throw ControlError(ControlErrorCode::invalidPosition,
                               "An item cannot be placed before or after itself.",
                               "Name another item, or use a number, \"start\" or \"end\".",
                               JSONObject{{"parameter", "position"}});
        }
        // Needs no correction for direction, since the reference item's offset is also counted
        // before the move. With the reference at offset 2, "before" gives 2 and "after" gives 3,
        // wherever the moved item starts.
        return position.after ? r + 1 : r;
    }
    case Kind::start:
        return 0;
    case Kind::end:
        // The last item gets its own offset back, so the move leaves the list as it is. With four
        // items, `from` 1 gives 4 and `from` 3 gives 3.
        return f < count - 1 ? count : count - 1;
    }
    // Reached only if `kind` holds none of the values handled above, as each case returns or
    // throws.
    return count;
}

// The names are the ones calls use; the handlers above pass the same text to the road as
// `operation`, so a rename has to be made in both places.
void addItemOperations(OperationHandlers &handlers) {
    handlers.add("list_items", &ItemOperations::listItems);
    handlers.add("add_item", &ItemOperations::addItem);
    handlers.add("remove_item", &ItemOperations::removeItem);
    handlers.add("move_item", &ItemOperations::moveItem);
    handlers.add("update_item", &ItemOperations::updateItem);
    handlers.add("set_items", &ItemOperations::setItems);
    handlers.add("copy_items", &ItemOperations::copyItems);
}

} // namespace moorlane
