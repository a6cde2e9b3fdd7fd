// set_items and copy_items: a whole list rewritten at once, from the words of the call (items
// that stay keep their identity) or as a copy of another list, tab or the macOS Dock's items.
#include "control/engine/ItemOperations.h"
#include "control/engine/internal/ItemText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"

#include <algorithm>

namespace moorlane {

namespace {

// Joins the display names in list order for the summary sentence. setItems calls it for a
// non-empty list only, since an empty one has its own wording.
std::string shownNames(const DockLayout &layout) {
    std::vector<std::string> names;
    names.reserve(layout.items.size());
    for (const DockItem &item : layout.items) {
        names.push_back(internal::shownName(item));
    }
    return internal::joinedWords(names, ", ");
}

// The notes for copied tiles (and members of copied groups) whose target the list did not hold
// before, so a copied item is announced as an added one is.
std::vector<std::string> copiedRisks(const ItemConstruction &construction, const DockLayout &copy,
                                     const DockLayout &before) {
    // Matches by target and not by ID, because the copy carries fresh IDs and an ID comparison
    // would call every copied item new. The earlier list's groups are searched too: an app that
    // sat inside a group before and stands alone in the copy counts as held and brings no note.
    const auto known = [&before](const DockItem &item) {
        return std::any_of(before.items.begin(), before.items.end(), [&](const DockItem &held) {
            if (held.sameTarget(item)) {
                return true;
            }
            // One level is searched: the members of a held group, not anything nested inside those
            // members.
            const std::vector<DockItem> &members = held.groupMembers();
            return std::any_of(members.begin(), members.end(),
                               [&](const DockItem &member) { return member.sameTarget(item); });
        });
    };
    std::vector<std::string> warnings;
    // Only the list as it was before is consulted, not the notes gathered so far, so a new target
    // that occurs twice in the copy can be noted twice.
    const auto note = [&](const DockItem &item) {
        if (!known(item)) {
            if (auto warning = construction.riskWarning(item)) {
                warnings.push_back(std::move(*warning));
            }
        }
    };
    // A group is noted itself and then its members, each judged on its own, so a group held before
    // still brings a note for a member that is new.
    for (const DockItem &item : copy.items) {
        note(item);
        for (const DockItem &member : item.groupMembers()) {
            note(member);
        }
    }
    return warnings;
}

} // namespace

// Replaces the bound tab's items with those the call spells out. The outer lambda checks and
// builds the new layout and hands it over as a change; the inner one runs on the result and words
// the outcome from the layouts before and after.
OperationOutcome ItemOperations::setItems(ControlEngine &engine, OperationCall &call) {
    ItemRoad road(engine, call);
    return road.run(
        {.operation = "set_items", .changes = true, .namedList = true}, [](ItemRoad &road) {
            // A call without items is read as an empty list, the same as passing one with no
            // entries, and so empties the tab.
            const std::vector<std::string> entries =
                road.arguments().strings("items").value_or(std::vector<std::string>{});
            // The limit is checked on the raw entry count, before any entry is turned into an
            // item, so an oversized call fails without that work.
            road.construction().checkListLimit(static_cast<std::int64_t>(entries.size()),
                                               road.handle().name);
            // The current items go in along with the entries, so that an entry naming an item
            // already held keeps that item's ID. The comparison and the warnings in the report
            // below rely on this.
            DockLayout items(road.construction().items(entries, road.before(), road.resolver()));
            // Needs the finished items and the bound handle, so it comes after construction; it
            // must stay ahead of the replace so that a list that does not fit is refused before
            // the tab is touched.
            ItemConstruction::requireActionPadFit(items.items, road.handle(), road.settings());
            return ItemChange::replace(std::move(items), [](ItemRoad &road) {
                const DockLayout &before = road.before();
                const DockLayout &after = road.after();
                OperationOutcome outcome;
                // Filled before the comparison, so a call that changes nothing still reports both
                // lists and the tab.
                outcome.payload = JSONObject{{"list", road.handle().json},
                                             {"items", road.reports().itemsJSON(after)},
                                             {"previous_items", road.reports().itemsJSON(before)}};
                outcome.payload.merge(road.tabPayload());
                const std::string &name = road.handle().name;
                // Plain equality works here because entries that stay keep their IDs. copyItems
                // has to use sameContent instead, as its result carries fresh ones.
                if (after == before) {
                    outcome.summary = "Nothing to change: the " + name +
                                      " already holds exactly these " +
                                      internal::countItems(after.items.size()) + ".";
                    return outcome;
                }
                // An empty list gets its own phrase, since the other form would end in a colon
                // with no names after it.
                const std::string content =
                    after.items.empty() ? "is now empty"
                                        : "now holds " + internal::countItems(after.items.size()) +
                                              ": " + shownNames(after);
                outcome.summary = "The " + name + " " + content +
                                  " (before: " + internal::countItems(before.items.size()) + ")" +
                                  road.sharedNote() + ".";
                for (const DockItem &item : after.items) {
                    // An item counts as kept when its ID was in the list before. With IDs a and b
                    // before and a and c after, only c is asked for a risk warning, so reordering
                    // items raises none.
                    const bool kept =
                        std::any_of(before.items.begin(), before.items.end(),
                                    [&](const DockItem &held) { return held.id == item.id; });
                    if (!kept) {
                        if (auto warning = road.construction().riskWarning(item)) {
                            outcome.warnings.push_back(std::move(*warning));
                        }
                    }
                }
                for (std::string &warning : road.listWarnings()) {
                    outcome.warnings.push_back(std::move(warning));
                }
                return outcome;
            });
        });
}

// Copies one list over another. Both ends are resolved first, then the source items are read into
// a local value, then the target is described, and only then does runBound bind the target tab and
// apply the copy. Everything that can refuse the source therefore does so before the target
// changes.
OperationOutcome ItemOperations::copyItems(ControlEngine &engine, OperationCall &call) {
    ItemRoad road(engine, call);
    // A copy that ends where it began is taken back whole: no fresh IDs, no own list created,
    // no revision raised.
    const DockSettings received = call.settings();
    const DockSettings &settings = call.settings();
    const Arguments &arguments = road.arguments();
    const ReferenceResolver &resolver = road.resolve();
    const ListBinding &binding = road.binding();

    const ListTarget from = resolver.list(arguments.string("from").value_or(""), "from");
    const ListTarget to = resolver.list(arguments.string("to").value_or(""), "to");
    // Only the target is guarded. A source that shows the macOS Dock is allowed and handled below,
    // because reading it changes nothing.
    road.guards().requireChangeable(to, resolver, "copy_items", "to");

    // Stays empty when the items come from the macOS Dock, which has no set or tab of ours. The
    // same-list check and the from_tab payload below test for that.
    std::optional<ListHandle> source;
    DockLayout sourceItems;
    std::string sourceName;
    // The shared list is no dock, so it gives no value here and takes the ordinary binding path.
    const std::optional<DockConfig> fromDock =
        from.kind == ListTarget::Kind::dock ? settings.dock(from.dockID) : std::nullopt;
    if (fromDock && fromDock->mirrorsSystemDock == true) {
        const std::string ref = resolver.reference(*fromDock);
        // The macOS Dock has no tabs, so any from_tab is refused instead of being ignored; the
        // empty candidates array tells the caller that no other name would work either.
        if (const std::optional<std::string> tab = arguments.string("from_tab")) {
            throw ControlError(
                ControlErrorCode::tabNotFound,
                "Dock " + ref + " shows the macOS Dock, which has no tab \"" +
                    TextFold::shown(*tab, internal::itemEchoLimit) + "\" here.",
                "Leave from_tab out to copy the items of the macOS Dock. Nothing "
                "was changed.",
                JSONObject{{"parameter", "from_tab"}, {"candidates", JSONValue::Array{}}});
        }
        std::optional<DockLayout> items = engine.environment().systemDockItems();
        // No value means the Dock could not be read and is an error. A Dock that was read but
        // holds no items passes, and copying it empties the target.
        if (!items) {
            throw ControlError(ControlErrorCode::unavailable,
                               ref + " shows the macOS Dock, which this process cannot read, so "
                                     "there is nothing to copy. Nothing was changed.",
                               "In the settings window of Moorlane the shared list has the button "
                               "\"Copy from the macOS Dock\"; tell the user. Nothing else can do "
                               "it from here.",
                               JSONObject{{"parameter", "from"}});
        }
        sourceItems = std::move(*items);
        sourceName = binding.listBase(from, resolver).name;
    } else {
        source.emplace(binding.bind(binding.listBase(from, resolver), settings,
                                    arguments.string("from_tab"), "from_tab", call.context()));
        // Held as a value of its own, so the later change of the target cannot alter what is being
        // copied, even when both are tabs of one set.
        sourceItems = binding.layout(*source, settings);
        sourceName = source->name;
    }

    // A dock named as target means its own list, whatever it shows at the moment. The base is
    // therefore put together by hand with SetReference::own, so that copying to a mirrored dock
    // does not write into the shared list.
    ListBase target;
    std::optional<std::string> mirrored;
    if (to.kind == ListTarget::Kind::shared) {
        target = binding.listBase(to, resolver);
    } else {
        const std::optional<DockConfig> dock = settings.dock(to.dockID);
        // The target was resolved against these same settings a moment ago, so a missing dock is
        // an internal error and not a wrong argument.
        if (!dock) {
            throw ControlError(ControlErrorCode::internalError, "The target dock disappeared.",
                               binding.stateHint());
        }
        const std::string ref = resolver.reference(*dock);
        const bool mirrorsSystemDock = dock->mirrorsSystemDock == true;
        // The dock appears in shown_by only while it really displays its own list. For a mirrored
        // dock the array is empty, although the copy is stored for it.
        const bool showsOwn = dock->usesOwnItems && !mirrorsSystemDock;
        target =
            ListBase{.dockID = dock->id,
                     .name = "own list of dock " + ref,
                     .json = JSONObject{{"kind", "own"},
                                        {"dock", ref},
                                        {"shown_by", showsOwn ? JSONValue::strings({ref})
                                                              : JSONValue(JSONValue::Array{})}},
                     .set = SetReference::own(dock->id)};
        // Prepared here, where the dock's state is at hand, but added to the outcome only if the
        // copy changes something.
        if (!mirrorsSystemDock && !dock->usesOwnItems) {
            mirrored = "Dock " + ref +
                       " is mirrored and keeps showing the shared list. Switch it with " +
                       road.style().call("update_dock", {{"dock", ref}, {"mode", "individual"}}) +
                       " to see the copied list.";
        }
    }

    return road.runBound(
        target, arguments.string("to_tab"), "to_tab", {.operation = "copy_items"},
        [&](ItemRoad &road) {
            const ListHandle &handle = road.handle();
            // Both the set and the tab must match: copying between two tabs of one list is
            // allowed. A mirrored dock as source binds the shared list, so copying from it to
            // "shared" ends up here as well.
            if (source && source->setID == handle.setID && source->tabID == handle.tabID) {
                if (source->isShared && handle.isShared) {
                    // With a single tab, the message speaks of the list alone, as the caller may
                    // not know that tabs exist.
                    const bool tabs = handle.tabCount > 1;
                    throw ControlError(ControlErrorCode::invalidArgument,
                                       tabs ? "Source and target are both the same tab of the "
                                              "shared list."
                                            : "Source and target are both the shared list.",
                                       "Copy from an individual dock to \"shared\", from "
                                       "\"shared\" to a dock, or between two tabs with from_tab "
                                       "and to_tab.",
                                       JSONObject{{"parameter", "from"}});
                }
                throw ControlError(ControlErrorCode::invalidArgument,
                                   "Source and target are the same list (" + handle.name + ").",
                                   "Name two different lists, or two different tabs with "
                                   "from_tab and to_tab.",
                                   JSONObject{{"parameter", "to"}});
            }
            // Null for the macOS Dock, which has no tab to name.
            JSONValue fromTab = source ? ListBinding::tabJSON(*source) : JSONValue();
            JSONValue toTab = ListBinding::tabJSON(handle);
            // fromTab and toTab are captured by value because they are locals of this lambda,
            // which has returned by the time the report runs. The things captured by reference,
            // such as received, mirrored and sourceName, belong to copyItems and last until
            // runBound returns.
            return ItemChange::copy(sourceItems, [&, fromTab, toTab](ItemRoad &road) {
                const DockLayout &before = road.before();
                const DockLayout &after = road.after();
                OperationOutcome outcome;
                outcome.payload = JSONObject{{"list", road.handle().json},
                                             {"items", road.namesAfter()},
                                             {"previous_items", road.reports().itemsJSON(before)},
                                             {"from_tab", fromTab},
                                             {"to_tab", toTab}};
                // Compares without regard to the fresh IDs; a plain equality test would see a
                // change in every copy that has items.
                if (after.sameContent(before)) {
                    call.changeable() = received;
                    outcome.summary = "Nothing to change: the " + road.handle().name +
                                      " already matches the " + sourceName + ".";
                    return outcome;
                }
                outcome.summary = "Copied the " + sourceName + " (" +
                                  internal::countItems(after.items.size()) + ") over the " +
                                  road.handle().name + ", which had " +
                                  internal::countItems(before.items.size()) + ".";
                // Comes ahead of the other warnings: the copy succeeded, but the user will not see
                // it on this dock until its mode is switched.
                if (mirrored) {
                    outcome.warnings.push_back(*mirrored);
                }
                for (std::string &warning : copiedRisks(road.construction(), after, before)) {
                    outcome.warnings.push_back(std::move(warning));
                }
                // The list warnings are added for a shared target only; a copy into an own list
                // leaves them out.
                if (road.handle().set.kind == SetReference::Kind::shared) {
                    for (std::string &warning : road.listWarnings()) {
                        outcome.warnings.push_back(std::move(warning));
                    }
                }
                return outcome;
            });
        });
}

} // namespace moorlane
