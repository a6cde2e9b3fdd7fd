/*
 * Refuses list changes that would hit the wrong list, words the notes and warnings that go with a
 * change, and moves docks between the shared list and lists of their own. The require methods
 * either return or throw without touching the settings. The warning methods take a bound handle
 * and the settings and only return text, naming docks through a ReferenceResolver that must belong
 * to the same settings. The two switch methods work on a copy and assign it back once the docks
 * have been checked, so a throw leaves the caller's settings as they were.
 */
#include "control/engine/ListGuards.h"

#include "control/engine/ControlEngine.h"
#include "control/engine/ItemReports.h"
#include "control/engine/internal/ItemText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "control/store/ControlStore.h"
#include "core/settings/SettingsEncoding.h"

#include <algorithm>

namespace moorlane {

namespace {

// One dock "shows", two docks "show"; callers pass the number of docks named in the sentence.
const char *verb(std::size_t count) { return count == 1 ? "shows" : "show"; }

// The references keep the order of docksShowingSharedList, and their number equals the dock count
// that the messages quote beside them.
std::vector<std::string> sharedReferences(const DockSettings &settings,
                                          const ReferenceResolver &resolver) {
    std::vector<std::string> refs;
    for (const DockConfig &dock : settings.docksShowingSharedList()) {
        refs.push_back(resolver.reference(dock));
    }
    return refs;
}

} // namespace

// The environment is kept by reference, here and in the binding, so it must outlive this object.
ListGuards::ListGuards(ControlEnvironment &environment, CallStyle style)
    : environment_(environment), style_(style), binding_(environment, style) {}

// Refuses a target dock that shows the macOS Dock, since its items are not ours to change. The
// hint offers content "own" as the way out, worded as a call or as a command depending on the
// style.
void ListGuards::requireChangeable(const ListTarget &target, const ReferenceResolver &resolver,
                                   std::string_view operation, std::string_view parameter) const {
    // The shared list gives no dock and passes at once. So does an ID the resolver's settings do
    // not hold; this guard does not report missing docks.
    const std::optional<DockConfig> dock = target.kind == ListTarget::Kind::dock
                                               ? resolver.settings().dock(target.dockID)
                                               : std::nullopt;
    // The flag is optional, and an unset one counts as not mirroring; comparing with true covers
    // both unset and false.
    if (!dock || dock->mirrorsSystemDock != true) {
        return;
    }
    const std::string ref = resolver.reference(*dock);
    const std::string hint =
        style_ == CallStyle::tool
            ? "Change the macOS Dock itself, or first call " +
                  style_.call("update_dock", {{"dock", ref}, {"content", "own"}}) +
                  ": the dock then gets its own list, starting as a copy of the macOS Dock where "
                  "this process can read it. Then repeat this call."
            : "Change the macOS Dock itself, or first run: " +
                  style_.call("update_dock", {{"dock", ref}, {"content", "own"}}) +
                  " (the dock then gets its own list, starting as a copy of the macOS Dock where "
                  "this process can read it), then repeat this command.";
    throw ControlError(
        ControlErrorCode::macOSDockReadOnly,
        ref + " shows the macOS Dock, which Moorlane only reads, so " + style_.name(operation) +
            " cannot change it. Nothing was changed.",
        hint, JSONObject{{"parameter", parameter}, {"dock", ref}, {"content", "macos_dock"}});
}

// Stops an operation that reached the shared list through one dock's name while other docks show
// that list too. Naming the list "shared" leaves viaDock empty and passes, which is how a caller
// confirms that all of them are meant.
void ListGuards::requireNamedList(const ListHandle &handle, const DockSettings &settings,
                                  std::string_view operation) const {
    if (!handle.isShared || !handle.viaDock) {
        return;
    }
    const std::vector<DockConfig> showing = settings.docksShowingSharedList();
    // With just one dock showing the shared list, a change through that dock affects no other, so
    // nothing needs confirming.
    if (showing.size() < 2) {
        return;
    }
    const std::vector<std::string> refs = sharedReferences(settings, binding_.resolver(settings));
    const std::string &via = *handle.viaDock;
    const std::string hint =
        style_ == CallStyle::tool
            ? "If all mirrored docks are meant, name the list \"shared\". If only this dock is "
              "meant, first call " +
                  style_.call("update_dock", {{"dock", via}, {"mode", "individual"}}) +
                  ", then repeat this call."
            : "If all mirrored docks are meant, use --dock shared. If only this dock is meant, "
              "first run: " +
                  style_.call("update_dock", {{"dock", via}, {"mode", "individual"}}) +
                  ", then repeat this command.";
    throw ControlError(
        ControlErrorCode::sharedListAffected,
        via + " is mirrored: it shows the shared list, which " + std::to_string(showing.size()) +
            " docks show (" + internal::joinedWords(refs, ", ") + "). " + style_.name(operation) +
            " through it would change all of them. Nothing was changed.",
        hint,
        JSONObject{{"parameter", "dock"}, {"dock", via}, {"shown_by", JSONValue::strings(refs)}});
}

// A bracketed remark with a leading space, made to be put right after the list's name or item
// count. An own list gives an empty string, so callers can append the result without a test.
std::string ListGuards::sharedNote(const ListHandle &handle, const DockSettings &settings) {
    if (!handle.isShared) {
        return "";
    }
    std::int64_t enabled = 0;
    std::int64_t disabled = 0;
    for (const DockConfig &dock : settings.docksShowingSharedList()) {
        // Picks one of the two counters and raises it. With three docks on the shared list, one of
        // them disabled, the note counts 2 mirrored docks and adds ", 1 more switched off".
        ++(dock.enabled ? enabled : disabled);
    }
    std::string note = " (shown by " + ControlEngine::plural(enabled, "mirrored dock");
    if (disabled > 0) {
        note += ", " + std::to_string(disabled) + " more switched off";
    }
    return note + ")";
}

std::vector<std::string> ListGuards::docksShowingAnotherTab(const ListHandle &handle,
                                                            const DockSettings &settings) const {
    // Skips building a resolver when no dock shows the handle's set, as there would be nothing to
    // name.
    if (ListBinding::candidateDocks(handle, settings).empty()) {
        return {};
    }
    return docksShowingAnotherTab(handle, settings, binding_.resolver(settings));
}

// Lists the docks that show the handle's set but currently stand on a different tab, so a change
// of the handle's tab is not visible there yet.
std::vector<std::string> ListGuards::docksShowingAnotherTab(const ListHandle &handle,
                                                            const DockSettings &settings,
                                                            const ReferenceResolver &resolver) {
    std::vector<std::string> refs;
    for (const DockConfig *dock : ListBinding::candidateDocks(handle, settings)) {
        const auto shown = settings.shownTab(dock->id);
        // A dock for which no shown tab can be told is listed too, since it cannot be said to show
        // the changed tab.
        if (!shown || shown->tabID != handle.tabID) {
            refs.push_back(resolver.reference(*dock));
        }
    }
    return refs;
}

std::vector<std::string> ListGuards::listWarnings(const ListHandle &handle,
                                                  const DockSettings &settings) const {
    return listWarnings(handle, settings, binding_.resolver(settings));
}

// Gathers what the user should know after a change: docks standing on another tab, a shared list
// changed through one dock, and a shared list that no dock shows. The last two cannot occur
// together, as one needs at least two docks showing the list and the other none.
std::vector<std::string> ListGuards::listWarnings(const ListHandle &handle,
                                                  const DockSettings &settings,
                                                  const ReferenceResolver &resolver) const {
    std::vector<std::string> warnings;
    const std::vector<std::string> others = docksShowingAnotherTab(handle, settings, resolver);
    if (!others.empty()) {
        // The verb is used twice in the sentence, and both uses agree with the number of docks
        // named.
        const char *v = verb(others.size());
        warnings.push_back("This changed the tab \"" + TextFold::clean(handle.tabName) + "\"" +
                           (handle.isPrimary ? " (the primary tab)" : "") + ". " +
                           internal::joinedWords(others, ", ") + " " + v +
                           " another tab of this list right now and " + v +
                           " the change after switching to it.");
    }
    // What follows concerns the shared list only; for an own list, the tab warning above is all
    // there is.
    if (!handle.isShared) {
        return warnings;
    }
    const std::vector<DockConfig> showing = settings.docksShowingSharedList();
    // The same condition under which requireNamedList refuses. Here the change has already been
    // made, so the text offers undo and then the switch to an individual list.
    if (handle.viaDock && showing.size() >= 2) {
        const std::string &via = *handle.viaDock;
        warnings.push_back(via + " is mirrored, so this changed the shared list, which " +
                           std::to_string(showing.size()) + " docks show: " +
                           internal::joinedWords(sharedReferences(settings, resolver), ", ") +
                           ". If only this display was meant: " + style_.call("undo") + ", then " +
                           style_.call("update_dock", {{"dock", via}, {"mode", "individual"}}) +
                           ", then repeat this call.");
    }
    if (showing.empty()) {
        // Decides the wording only: docks that show the macOS Dock are mentioned as a reason if
        // there are any, so the sentence does not claim that every dock is individual when some
        // are not.
        const bool anyMirrors =
            std::any_of(settings.docks.begin(), settings.docks.end(),
                        [](const DockConfig &dock) { return dock.mirrorsSystemDock == true; });
        warnings.push_back(std::string("No dock shows the shared list right now (every dock is "
                                       "individual") +
                           (anyMirrors ? " or shows the macOS Dock" : "") +
                           "), so this change is not visible until a dock is mirrored.");
    }
    return warnings;
}

// Describes each tab in the set's order without listing its items, giving only their number. The
// revision is written as text, not as a JSON number, so a reader must compare it as a string.
JSONValue ListGuards::tabsJSON(const DockTabSet &set) {
    JSONValue::Array tabs;
    tabs.reserve(set.tabs.size());
    for (const DockTab &tab : set.tabs) {
        tabs.emplace_back(JSONObject{{"id", tab.id.text()},
                                     {"name", TextFold::clean(tab.name)},
                                     {"primary", tab.id == set.primaryTabID},
                                     {"items", static_cast<std::int64_t>(tab.layout.items.size())},
                                     {"content_revision", std::to_string(tab.contentRevision)}});
    }
    return tabs;
}

// One warning naming all docks that show the macOS Dock, given only when this process cannot read
// it.
std::vector<std::string> ListGuards::mirrorWarnings(const DockSettings &settings,
                                                    const ReferenceResolver &resolver) const {
    std::vector<std::string> refs;
    for (const DockConfig &dock : settings.docks) {
        if (dock.mirrorsSystemDock == true) {
            refs.push_back(resolver.reference(dock));
        }
    }
    // The Dock is read only if at least one dock mirrors it, since the condition stops at an empty
    // list. When the read succeeds the items can be listed, and no warning is needed.
    if (refs.empty() || environment_.systemDockItems()) {
        return {};
    }
    // In the sandbox the app itself needs the user to connect the macOS Dock first, so the
    // sentence goes on to say what such a dock shows until then. Otherwise it simply ends.
    const std::string end =
        environment_.runtime().sandboxed()
            ? " once the user has connected the macOS Dock in its settings window (Docks, \"What "
              "does this dock show?\"); until then such a dock shows the shared list."
            : ".";
    return {internal::joinedWords(refs, ", ") + " " + verb(refs.size()) +
            " the macOS Dock. This process cannot read the macOS Dock, so its items are not listed "
            "here; the app shows them" +
            end};
}

// Answers a read of a dock that shows the macOS Dock. Such a dock has no tab to bind, so the
// payload is built here with the tab fields null or empty.
OperationOutcome ListGuards::listMirror(const DockConfig &dock, const Arguments &arguments,
                                        const ReferenceResolver &resolver,
                                        const DockSettings &settings) const {
    const std::string ref = resolver.reference(dock);
    // Any tab name is refused, even one the dock's own stored list has, because that list is not
    // what the dock shows now.
    if (const auto tab = arguments.string("tab")) {
        throw ControlError(
            ControlErrorCode::tabNotFound,
            "Dock " + ref + " shows the macOS Dock, which has no tab \"" +
                TextFold::shown(*tab, 80) + "\" here.",
            style_ == CallStyle::tool
                ? "Leave tab out to read the items of the macOS Dock. The dock keeps its own "
                  "tabs for later; " +
                      style_.call("update_dock", {{"dock", ref}, {"content", "own"}}) +
                      " shows them again."
                : "Leave --tab out to read the items of the macOS Dock. The dock keeps its own "
                  "tabs for later; " +
                      style_.call("update_dock", {{"dock", ref}, {"content", "own"}}) +
                      " shows them again.",
            JSONObject{{"parameter", "tab"}, {"candidates", JSONValue::Array{}}});
    }
    const std::optional<DockLayout> items = environment_.systemDockItems();
    const ItemConstruction construction(environment_, style_);
    OperationOutcome outcome;
    outcome.summary =
        items ? "Dock " + ref + " shows the macOS Dock with " +
                    ControlEngine::plural(static_cast<std::int64_t>(items->items.size()), "item") +
                    " (read-only here)."
              : "Dock " + ref + " shows the macOS Dock, which this process cannot read.";
    // An unreadable Dock gives an empty items array, just as an empty Dock does. The summary and
    // the warning from mirrorWarnings are what tell the two apart.
    outcome.payload =
        JSONObject{{"list", binding_.listBase(ListTarget::dock(dock.id), resolver).json},
                   {"items", ItemReports(construction).itemsJSON(items.value_or(DockLayout()))},
                   {"tab", JSONValue()},
                   {"tab_shown_by", JSONValue::Array{}},
                   {"tabs", JSONValue::Array{}}};
    outcome.warnings = mirrorWarnings(settings, resolver);
    return outcome;
}

// Gives the named docks lists of their own, all or none. Returns the Action Pads among them that
// do not show own items; they are left as they are and do not make the call fail.
std::vector<Uuid> ListGuards::switchToOwnItems(const std::vector<Uuid> &dockIDs,
                                               DockSettings &settings) const {
    DockSettings copy = settings;
    std::vector<Uuid> all;
    for (const DockConfig &dock : settings.docks) {
        all.push_back(dock.id);
    }
    std::vector<Uuid> given = dockIDs;
    // Both lists are sorted so that the order of the IDs in the call does not matter. For docks A
    // and B, the call B, A names them all; A, A has the right length but fails the comparison and
    // takes the path dock by dock.
    std::sort(all.begin(), all.end());
    std::sort(given.begin(), given.end());
    if (dockIDs.size() == settings.docks.size() && all == given) {
        // When every dock is named, the mode of the whole document is switched in one step instead
        // of one dock at a time.
        copy.setMode(DockMode::individual);
    } else {
        for (const Uuid &id : dockIDs) {
            copy.setUsesOwnItems(true, id);
        }
    }
    std::vector<Uuid> failed;
    std::vector<Uuid> leftAlone;
    // The setters' results are judged by reading the copy back: a dock that is missing, still
    // mirrors the macOS Dock or still does not use its own items was not switched.
    for (const Uuid &id : dockIDs) {
        const std::optional<DockConfig> dock = copy.dock(id);
        // Action Pads never switch: they keep what they show, which is no failure.
        if (dock && dock->isActionPad()) {
            if (!dock->usesOwnItems || dock->mirrorsSystemDock == true) {
                leftAlone.push_back(id);
            }
            continue;
        }
        if (!dock || dock->mirrorsSystemDock == true || !dock->usesOwnItems) {
            failed.push_back(id);
        }
    }
    if (failed.empty()) {
        // The only place where the caller's settings change, reached when no dock failed.
        settings = std::move(copy);
        return leftAlone;
    }
    // A general reason, kept if the attempt below encodes without an error and so gives nothing
    // more exact.
    std::string reason = "the copy of the shared list does not fit into the app's limits";
    try {
        (void)SettingsEncoding::encodedSize(candidateWithOwnCopies(failed, settings));
    } catch (...) {
        // Encoding is tried only for its error: the candidate has the lists the failed docks would
        // have received, and the message of the limit it breaks becomes the reason shown to the
        // user.
        reason = ControlStore::controlError(std::current_exception()).message;
    }
    throw ControlError(ControlErrorCode::limitReached, "A dock cannot get its own list: " + reason,
                       "Nothing was changed. Remove items, tabs or docks you no longer need, then "
                       "try again.");
}

// Switches the whole document to the shared list, all or nothing. Returns the Action Pads that
// show something else; they keep it.
std::vector<Uuid> ListGuards::switchAllToSharedList(DockSettings &settings) const {
    DockSettings copy = settings;
    copy.setMode(DockMode::mirrored);
    std::vector<Uuid> leftAlone;
    bool failed = false;
    for (const DockConfig &dock : copy.docks) {
        // Checked on the copy after the switch, so this tells where each dock ended up, not where
        // it began.
        const bool shared = dock.contentSource() == DockContentSource::shared;
        if (dock.isActionPad()) {
            if (!shared) {
                leftAlone.push_back(dock.id);
            }
        } else if (!shared) {
            // One ordinary dock that did not reach the shared list is enough to discard the whole
            // copy.
            failed = true;
        }
    }
    if (!failed) {
        settings = std::move(copy);
        return leftAlone;
    }
    // The switch keeps nothing that would not encode, so a document that cannot be stored as
    // it is leaves every dock as it was; say why when the document tells.
    std::string reason = "the switched settings do not fit into the app's limits";
    try {
        (void)SettingsEncoding::encodedSize(settings);
    } catch (...) {
        reason = ControlStore::controlError(std::current_exception()).message;
    }
    throw ControlError(ControlErrorCode::limitReached,
                       "A dock cannot be switched to the shared list: " + reason,
                       "Nothing was changed. Remove items, tabs or docks you no longer need, then "
                       "try again.");
}

// Builds the settings that a switch would have produced, so that switchToOwnItems can learn why it
// was refused. The result is only encoded there and never stored.
DockSettings ListGuards::candidateWithOwnCopies(const std::vector<Uuid> &dockIDs,
                                                const DockSettings &settings) {
    DockSettings candidate = settings;
    for (const Uuid &id : dockIDs) {
        const auto dock =
            std::find_if(candidate.docks.begin(), candidate.docks.end(), [&](const DockConfig &d) {
                // A dock whose own tabs already exist is passed over, since it needs no new copy
                // of the shared list and adds nothing to the size. An unknown ID finds no dock and
                // is skipped as well.
                return d.id == id && !d.ownTabs.isInitialized();
            });
        if (dock == candidate.docks.end()) {
            continue;
        }
        // Every dock gets its own copy with fresh IDs, so no two sets share tab or item IDs.
        dock->ownTabs = OwnTabs::initialized(settings.sharedTabs.withFreshIDs());
        dock->usesOwnItems = true;
        // Cleared as well, because a dock that still mirrors the macOS Dock would not show its own
        // list despite usesOwnItems.
        dock->mirrorsSystemDock.reset();
    }
    return candidate;
}

} // namespace moorlane
