/*
 * Connects a list named by a call to one tab of the settings and carries reads and changes to it.
 * listBase() describes the list, bind() turns that into a handle with a tab and content context,
 * layout() reads through the handle, and the three mutate functions write through change(). A dock
 * without a list of its own gets a handle with IDs chosen in advance, and the list is created
 * under those IDs by the first real change. change() moves the handle's context on after a write,
 * so one handle serves for reading, changing and reading again.
 */
#include "control/engine/ListBinding.h"

#include "control/engine/DisplayDirectory.h"
#include "control/engine/ListGuards.h"
#include "control/engine/internal/ItemText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/TextFold.h"
#include "control/store/ControlStore.h"
#include "foundation/Unicode.h"

#include <algorithm>

namespace moorlane {

namespace {

// How a tab name and a caller's text are compared.
DockConfig *findDock(std::vector<DockConfig> &docks, const Uuid &id) {
    // The result points into the vector, so it holds only until docks are added or removed. It is
    // null when no dock has the ID.
    const auto found = std::find_if(docks.begin(), docks.end(),
                                    [&](const DockConfig &dock) { return dock.id == id; });
    return found == docks.end() ? nullptr : &*found;
}

} // namespace

ListBinding::ListBinding(ControlEnvironment &environment, CallStyle style)
    : environment_(environment), style_(style) {}

// Makes a resolver that does not depend on the settings being left alone afterwards, which suits
// settings that may change during the call.
ReferenceResolver ListBinding::resolver(const DockSettings &settings) const {
    return ReferenceResolver(settings, environment_, style_, environment_.homeDirectory());
}

// Reads the settings in place, so they must outlive the resolver and stay unchanged while it is
// used.
ReferenceResolver ListBinding::resolverOver(const DockSettings &settings) const {
    return ReferenceResolver::over(settings, environment_, style_, environment_.homeDirectory());
}

std::string ListBinding::stateHint() const {
    return style_ == CallStyle::tool ? "Call get_state and try again."
                                     : "Run radozov state and try again.";
}

// Sorts the target into four cases: the shared list named directly, a dock showing the macOS Dock,
// a dock showing the shared list, and a dock with its own list. The JSON "kind" and the set
// reference follow from the case, and bind() later looks only at the set reference to find the
// tabs.
ListBase ListBinding::listBase(const ListTarget &target, const ReferenceResolver &resolver) const {
    const DockSettings &settings = resolver.settings();
    std::vector<std::string> sharedRefs;
    for (const DockConfig &dock : settings.docksShowingSharedList()) {
        sharedRefs.push_back(resolver.reference(dock));
    }
    const std::optional<DockConfig> dock =
        target.kind == ListTarget::Kind::dock ? settings.dock(target.dockID) : std::nullopt;
    if (!dock) {
        return ListBase{
            .isShared = true,
            .name = "shared list",
            .json = JSONObject{{"kind", "shared"}, {"shown_by", JSONValue::strings(sharedRefs)}},
            .set = SetReference::shared()};
    }
    const std::string ref = resolver.reference(*dock);
    // Tested before usesOwnItems, so a dock that mirrors the macOS Dock counts as such even if it
    // also has its own items. candidateDocks() keeps the same precedence.
    if (dock->mirrorsSystemDock == true) {
        return ListBase{.dockID = dock->id,
                        .name = "macOS Dock shown by dock " + ref,
                        .json = JSONObject{{"kind", "macos_dock"},
                                           {"dock", ref},
                                           {"shown_by", JSONValue::strings({ref})}},
                        .set = SetReference::macOSDock(dock->id)};
    }
    // The dock's ID is kept although the set is the shared one. viaDock records that the list was
    // reached through a dock, and "shown_by" names the docks showing the shared list, not just
    // this one.
    if (!dock->usesOwnItems) {
        return ListBase{.dockID = dock->id,
                        .isShared = true,
                        .name = "shared list",
                        .json = JSONObject{{"kind", "shared"},
                                           {"via_dock", ref},
                                           {"shown_by", JSONValue::strings(sharedRefs)}},
                        .viaDock = ref,
                        .set = SetReference::shared()};
    }
    return ListBase{
        .dockID = dock->id,
        .name = "list of dock " + ref,
        .json = JSONObject{{"kind", "own"}, {"dock", ref}, {"shown_by", JSONValue::strings({ref})}},
        .set = SetReference::own(dock->id)};
}

// Finds the tab set, then the tab, and records both in a handle. The settings are only read, even
// when the dock has no list yet. The handle keeps a pointer to what context.read holds, so that
// must outlive the handle.
ListHandle ListBinding::bind(const ListBase &base, const DockSettings &settings,
                             const std::optional<std::string> &tab, std::string_view parameter,
                             const ControlContext &context) const {
    const DockTabSet *set = nullptr;
    switch (base.set.kind) {
    case SetReference::Kind::macOSDock:
        // Mirrored docks have no tab in the settings, so callers must answer for them before
        // binding, as ItemRoad::run does.
        throw ControlError(ControlErrorCode::internalError,
                           "The " + base.name + " shows no tab of its own.", stateHint());
    case SetReference::Kind::own: {
        const auto dock = std::find_if(
            settings.docks.begin(), settings.docks.end(),
            [&](const DockConfig &candidate) { return candidate.id == base.set.dockID; });
        if (dock == settings.docks.end()) {
            throw ControlError(ControlErrorCode::internalError, "The dock disappeared.",
                               stateHint());
        }
        set = dock->ownTabs.set();
        break;
    }
    case SetReference::Kind::shared:
        set = &settings.sharedTabs;
        break;
    }
    const StoreIdentity store{settings.documentID, context.storeURL()};

    // Only a dock's own list can get here, since the shared set always has an address. Naming a
    // tab is refused because there is none to match; without a name, the list is planned.
    if (set == nullptr) {
        if (tab) {
            throw ControlError(
                ControlErrorCode::tabNotFound,
                "The " + base.name + " has no tabs yet, so it has no tab \"" +
                    TextFold::shown(*tab, 80) + "\".",
                "Leave " + std::string(parameter) +
                    " out: a change then creates the list with one tab. Nothing "
                    "was changed.",
                JSONObject{{"parameter", parameter}, {"candidates", JSONValue::Array{}}});
        }
        // The IDs are fixed now but nothing is stored. change() creates the set and tab under
        // these same IDs, so the context made here fits the list once it exists.
        const Uuid setID = Uuid::random();
        const Uuid tabID = Uuid::random();
        ListHandle handle(base,
                          ContentContext{store, ArrangementScope::current(), setID, tabID, 0, 0});
        handle.setID = setID;
        handle.tabID = tabID;
        // The same name that change() gives the tab when it creates it, so a report taken before
        // the change agrees with the result.
        handle.tabName = "General";
        handle.isPrimary = true;
        // Marks the list as planned. plannedSetExists(), layout() and change() look at this field
        // to tell a list still to be made from one that is there.
        handle.initializesOwnForDockID = base.dockID;
        handle.read = context.read ? &*context.read : nullptr;
        return handle;
    }

    // A reference into the settings' own tab set, not a copy; what the handle needs from it is
    // copied below.
    const DockTab &bound = resolveTab(tab, *set, parameter, base.name);
    std::optional<ContentContext> content;
    try {
        content =
            settings.context(set->id, bound.id, ArrangementScope::current(), store.effectiveURL, 0);
    } catch (const std::exception &error) {
        throw ControlError(ControlErrorCode::internalError,
                           "The tab " + TextFold::shown(bound.name, 80) + " cannot be bound (" +
                               error.what() + ").",
                           stateHint());
    }
    ListHandle handle(base, std::move(*content));
    // The tab is mentioned only where there is a choice: with two tabs the name becomes tab "Work"
    // of the shared list, with one it stays "shared list".
    if (set->tabs.size() >= 2) {
        handle.name =
            "tab \"" + TextFold::shown(TextFold::clean(bound.name), 60) + "\" of the " + base.name;
    }
    handle.setID = set->id;
    handle.tabID = bound.id;
    handle.tabName = bound.name;
    handle.isPrimary = bound.id == set->primaryTabID;
    handle.contentRevision = bound.contentRevision;
    handle.tabs = ListGuards::tabsJSON(*set);
    handle.tabCount = set->tabs.size();
    handle.read = context.read ? &*context.read : nullptr;
    return handle;
}

// Without a name the primary tab is taken; otherwise the text is tried as an ID and then as a
// name. The result refers into the given set and is valid only as long as that set is unchanged.
const DockTab &ListBinding::resolveTab(const std::optional<std::string> &tab, const DockTabSet &set,
                                       std::string_view parameter,
                                       std::string_view listName) const {
    const auto withID = [&](const Uuid &id) {
        return std::find_if(set.tabs.begin(), set.tabs.end(),
                            [&](const DockTab &candidate) { return candidate.id == id; });
    };
    if (!tab) {
        const auto primary = withID(set.primaryTabID);
        if (primary == set.tabs.end()) {
            throw ControlError(ControlErrorCode::internalError,
                               "The " + std::string(listName) + " has no primary tab.",
                               stateHint());
        }
        return *primary;
    }
    const std::string query(unicode::trimWhitespaceAndNewlines(*tab));
    // An ID that parses but belongs to no tab is not refused yet: the text goes on to the name
    // comparison, so a tab whose name looks like an ID can still be found.
    if (const auto id = Uuid::parse(query)) {
        if (const auto found = withID(*id); found != set.tabs.end()) {
            return *found;
        }
    }
    // Both sides go through the same folding, so two tabs whose names differ only in what it
    // removes count as the same name.
    const std::string wanted = internal::foldedName(query);
    std::vector<const DockTab *> matches;
    for (const DockTab &candidate : set.tabs) {
        if (internal::foldedName(candidate.name) == wanted) {
            matches.push_back(&candidate);
        }
    }
    if (matches.size() == 1) {
        return *matches.front();
    }
    const std::string shownQuery = TextFold::shown(query, 80);
    // Several matches are not settled by order, since that could change the wrong tab. The
    // candidates are IDs here, because the names are what failed to tell the tabs apart; for two
    // matches the hint joins them as "first or second".
    if (matches.size() > 1) {
        std::string ids;
        std::vector<std::string> candidates;
        for (const DockTab *match : matches) {
            ids += (ids.empty() ? "" : " or ") + match->id.text();
            candidates.push_back(match->id.text());
        }
        throw ControlError(
            ControlErrorCode::ambiguousTab,
            std::to_string(matches.size()) + " tabs of the " + std::string(listName) +
                " are called \"" + shownQuery + "\".",
            "Name the tab by its id: " + ids + " (list_items shows the tabs). Nothing was changed.",
            JSONObject{{"parameter", parameter}, {"candidates", JSONValue::strings(candidates)}});
    }
    // The error details carry the names of all tabs in the set, cleaned for display.
    std::vector<std::string> names;
    for (const DockTab &candidate : set.tabs) {
        names.push_back(TextFold::clean(candidate.name));
    }
    throw ControlError(
        ControlErrorCode::tabNotFound,
        "The " + std::string(listName) + " has no tab \"" + shownQuery + "\".",
        "Tabs of the " + std::string(listName) + ": " + TextFold::alternatives(names, 12) +
            ". Name one by its name or id, or leave " + std::string(parameter) +
            " out for the primary tab. Nothing was changed.",
        JSONObject{{"parameter", parameter}, {"candidates", JSONValue::strings(names)}});
}

// True only if the dock's list carries the set ID planned in the handle. A list made for the dock
// under another ID gives false, as does a handle that never planned one.
bool ListBinding::plannedSetExists(const ListHandle &handle, const DockSettings &settings) {
    if (!handle.initializesOwnForDockID) {
        return false;
    }
    const auto dock = std::find_if(settings.docks.begin(), settings.docks.end(),
                                   [&](const DockConfig &candidate) {
                                       return candidate.id == *handle.initializesOwnForDockID;
                                   });
    return dock != settings.docks.end() && dock->ownTabs.isInitialized() &&
           dock->ownTabs.set()->id == handle.setID;
}

DockLayout ListBinding::layout(const ListHandle &handle, const DockSettings &settings) const {
    // A planned list reads as empty, so an operation can treat it like a list without items. After
    // the change that creates it, the normal read below applies.
    if (handle.initializesOwnForDockID && !plannedSetExists(handle, settings)) {
        return DockLayout();
    }
    try {
        return settings.layout(handle.context);
    } catch (const std::exception &error) {
        throw ControlError(ControlErrorCode::internalError,
                           "The bound tab cannot be read (" + std::string(error.what()) + ").",
                           stateHint());
    }
}

// The edit runs once on a copy to see whether it alters anything, and again on the real tab if it
// does. It must therefore give the same result both times and have no effects outside the layout,
// such as counting or collecting.
void ListBinding::mutate(ListHandle &handle, DockSettings &settings, const Edit &edit) const {
    change(handle, settings, edit, [&](const DockLayout &current) {
        DockLayout edited = current;
        edit(edited);
        return edited == current;
    });
}

// Both lambdas refer to the caller's items, which is enough because change() has finished with
// them when it returns.
void ListBinding::mutateSetItems(ListHandle &handle, DockSettings &settings,
                                 const DockLayout &items) const {
    change(
        handle, settings, [&](DockLayout &layout) { layout = items; },
        [&](const DockLayout &current) { return current == items; });
}

void ListBinding::mutateCopyItems(ListHandle &handle, DockSettings &settings,
                                  const DockLayout &source) const {
    // Fresh IDs each time, so the copy never shares an identity with its source; so the copy
    // equals the current items only when both are empty.
    change(
        handle, settings, [&](DockLayout &layout) { layout = source.withFreshIDs(); },
        [&](const DockLayout &current) { return current == source.withFreshIDs(); });
}

// All three mutations end here. First the change is tested for effect, then a planned list is
// created, then the update is made, and only after it succeeds is the handle moved on.
void ListBinding::change(ListHandle &handle, DockSettings &settings, const Edit &edit,
                         const std::function<bool(const DockLayout &current)> &unchanged) const {
    // A change without effect stops before anything is written: the revision stays, and a dock
    // without its own list does not get one from, say, removing an item from an empty layout.
    if (unchanged(layout(handle, settings))) {
        return;
    }
    // The dock's own list is made only for a change that needs it, and unmade when the change
    // fails, so that the settings stay as they were.
    DockConfig *created = nullptr;
    if (handle.initializesOwnForDockID && !plannedSetExists(handle, settings)) {
        DockConfig *dock = findDock(settings.docks, *handle.initializesOwnForDockID);
        // If the dock has gained a list under another ID since the binding, that list is kept and
        // the change is refused instead of replacing it.
        if (dock == nullptr || dock->ownTabs.isInitialized()) {
            throw ControlError(ControlErrorCode::internalError,
                               "The own list of the dock cannot be created.", stateHint());
        }
        DockTab tab;
        tab.id = handle.tabID;
        tab.name = "General";
        // The set must exist before updateLayout(), whose context names this set and tab. The new
        // tab is also the set's primary tab, as the handle already says.
        dock->ownTabs =
            OwnTabs::initialized(DockTabSet{handle.setID, handle.tabID, {std::move(tab)}});
        created = dock;
    }
    try {
        // Held in a local because updateLayout() receives only a pointer to it; a temporary would
        // be gone before the call.
        const std::optional<DockSettings::ProvenForm> proven =
            handle.read != nullptr ? handle.read->provenForm() : std::nullopt;
        settings.updateLayout(handle.context, edit, proven ? &*proven : nullptr);
    } catch (...) {
        // Only a list created in this call is taken back; one that existed before is left in
        // place. The pointer relies on the docks vector not being resized in between.
        if (created != nullptr) {
            created->ownTabs = OwnTabs::uninitialized();
        }
        throw ControlStore::controlError(std::current_exception());
    }
    // The guarded update raised the bound tab's revision by exactly one.
    ++handle.context.contentRevision;
    // Back to the value bind() starts with. Only the context moves on: for a tab bound at revision
    // 4 it now says 5, while handle.contentRevision, which tabJSON() reports, remains 4.
    handle.context.arrangementGeneration = 0;
}

// Builds a resolver just for this call; a caller that already has one should use the other
// overload.
JSONObject ListBinding::tabPayload(const ListHandle &handle, const DockSettings &settings) const {
    return tabPayload(handle, resolver(settings));
}

// Which docks show the tab is read from the resolver's settings, so a resolver made before a
// change reports the state before it.
JSONObject ListBinding::tabPayload(const ListHandle &handle, const ReferenceResolver &resolver) {
    return JSONObject{{"tab", tabJSON(handle)},
                      {"tab_shown_by", JSONValue::strings(tabShownBy(handle, resolver))}};
}

// The revision is written as text, because a JSON reader that stores numbers as doubles is exact
// only up to 2^53.
JSONValue ListBinding::tabJSON(const ListHandle &handle) {
    return JSONObject{{"id", handle.tabID.text()},
                      {"name", TextFold::clean(handle.tabName)},
                      {"set_id", handle.setID.text()},
                      {"primary", handle.isPrimary},
                      {"content_revision", std::to_string(handle.contentRevision)}};
}

// Docks that could show the list, whichever tab they are on: for the shared list those with
// neither a mirror nor own items, for an own list just its dock, and for the macOS Dock none. The
// pointers lead into the given settings.
std::vector<const DockConfig *> ListBinding::candidateDocks(const ListHandle &handle,
                                                            const DockSettings &settings) {
    std::vector<const DockConfig *> docks;
    for (const DockConfig &dock : settings.docks) {
        const bool mirrors = dock.mirrorsSystemDock == true;
        const bool shows = handle.set.kind == SetReference::Kind::shared
                               ? !mirrors && !dock.usesOwnItems
                               : handle.set.kind == SetReference::Kind::own &&
                                     dock.id == handle.set.dockID && dock.usesOwnItems && !mirrors;
        if (shows) {
            docks.push_back(&dock);
        }
    }
    return docks;
}

std::vector<std::string> ListBinding::tabShownBy(const ListHandle &handle,
                                                 const ReferenceResolver &resolver) {
    const DockSettings &settings = resolver.settings();
    std::vector<std::string> refs;
    for (const DockConfig *dock : candidateDocks(handle, settings)) {
        const auto shown = settings.shownTab(dock->id);
        // Showing the list is not enough, the tab must match as well. If dock A is on the first
        // shared tab and dock B on the second, a handle for the first yields only A.
        if (shown && shown->tabID == handle.tabID) {
            refs.push_back(resolver.reference(*dock));
        }
    }
    return refs;
}

} // namespace moorlane
