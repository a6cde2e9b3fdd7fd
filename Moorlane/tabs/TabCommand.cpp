/*
 * Turns one tab command into a full copy of the settings with the change made, leaving the given
 * settings as they are. The planner first checks that the render context still matches what the
 * dock shows, then handles the command on a candidate copy. A changed set goes back to the dock or
 * to the shared settings, depending on usesOwnItems. Moves, selections, additions and removals end
 * in a check of the whole candidate, so a broken one throws instead of being returned.
 */
#include "Moorlane/tabs/TabCommand.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/model/TabError.h"
#include "core/settings/SettingsEncoding.h"

#include <algorithm>

namespace moorlane {

namespace {

constexpr std::int64_t maxTabsPerSet = 12;

using Plan = TabCommandPlanner::Plan;

// The pointer refers into the given settings, so it holds only while they live and their dock list
// is not resized. Null when no dock has the ID.
DockConfig *findDock(DockSettings &settings, const Uuid &dockID) {
    const auto found = std::find_if(settings.docks.begin(), settings.docks.end(),
                                    [&](const DockConfig &dock) { return dock.id == dockID; });
    return found == settings.docks.end() ? nullptr : &*found;
}

std::optional<Uuid> &selectionField(DockConfig &dock, bool own) {
    return own ? dock.selectedOwnTabID : dock.selectedSharedTabID;
}

// Throws what a document that breaks a limit or outgrows the settings file throws.
void validateAndSizeCheck(const DockSettings &candidate) {
    // Both calls are made only for what they throw; the encoded form is dropped.
    candidate.validateTabs();
    (void)SettingsEncoding::encode(candidate);
}

} // namespace

// Works on a copy and writes only after dock, set and target tab have been found, so a patch kept
// for undo throws once one of them is gone. The present selection is not compared with `before` or
// `after`: it is overwritten whatever it is.
DockSettings TabSelectionPatch::applied(const DockSettings &settings, bool reversing) const {
    DockSettings result = settings;
    DockConfig *dock = findDock(result, dockID);
    if (dock == nullptr) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    // The two arms differ in value category, so the result is a temporary copy, and the reference
    // keeps it alive to the end of the function.
    const std::optional<Uuid> &target = reversing ? before : std::optional<Uuid>(after);
    const DockTabSet *set = own ? dock->ownTabs.set() : &result.sharedTabs;
    // Comparing IDs keeps a patch made for one set from writing into another set that has taken
    // its place.
    if (set == nullptr || set->id != setID) {
        throw TabError::of(TabError::Kind::missingSet);
    }
    // No target, possible only when reversing, skips the search: clearing the field makes the dock
    // follow the primary tab again.
    if (target && std::none_of(set->tabs.begin(), set->tabs.end(),
                               [&](const DockTab &tab) { return tab.id == *target; })) {
        throw TabError::of(TabError::Kind::missingTab);
    }
    selectionField(*dock, own) = target;
    return result;
}

Plan TabCommandPlanner::plan(const TabCommand &command, const DockSettings &settings,
                             const RenderContext &context, bool confirmed,
                             const TabNaming &naming) {
    using Kind = TabError::Kind;
    const auto found = std::find_if(settings.docks.begin(), settings.docks.end(),
                                    [&](const DockConfig &d) { return d.id == context.dockID; });
    if (found == settings.docks.end()) {
        throw TabError::of(Kind::missingDock);
    }
    const DockConfig &dock = *found;
    const std::size_t dockIndex = static_cast<std::size_t>(found - settings.docks.begin());
    // Tested before the set is looked at, so a mirroring dock gets this refusal whatever state its
    // tabs are in.
    if (dock.mirrorsSystemDock == true) {
        throw TabCommandRefusal::mirrorsSystemDock();
    }
    const bool own = dock.usesOwnItems;
    if (own && !dock.ownTabs.isInitialized()) {
        throw TabError::of(Kind::missingSet);
    }
    const DockTabSet &set = own ? *dock.ownTabs.set() : settings.sharedTabs;
    (void)settings.layout(context.content);
    if (set.id != context.content.setID) {
        throw TabError::of(Kind::missingSet);
    }
    // The dock must still show the tab the context was drawn for. Otherwise a late command could
    // rename or remove a tab that the user no longer sees.
    const auto shown = settings.shownTab(dock.id);
    if (!shown || shown->setID != set.id || shown->tabID != context.content.tabID) {
        throw TabError::of(Kind::staleContent);
    }
    const auto current = std::find_if(set.tabs.begin(), set.tabs.end(), [&](const DockTab &tab) {
        return tab.id == context.content.tabID;
    });
    if (current == set.tabs.end()) {
        throw TabError::of(Kind::staleContent);
    }
    const DockTab &tab = *current;
    // The shown tab's position from 0, signed like the tab count so that both compare directly
    // with toIndex.
    const std::int64_t h = current - set.tabs.begin();
    const std::int64_t n = static_cast<std::int64_t>(set.tabs.size());

    // The candidate is a copy, so `dock`, `set` and `tab` go on referring to the unchanged
    // settings while it is edited.
    Plan plan{.candidate = settings};
    // The set changed as a whole, installed where it came from.
    const auto install = [&](DockTabSet changed) {
        if (own) {
            plan.candidate.docks[dockIndex].ownTabs = OwnTabs::initialized(std::move(changed));
        } else {
            plan.candidate.sharedTabs = std::move(changed);
        }
    };
    const auto updateTab = [&](const DockSettings::TabEdit &edit) {
        plan.candidate.updateTab(context.content, edit);
    };

    switch (command.kind) {
    case TabCommand::Kind::rename: {
        // A blank name resets the tab to the default for its place: the third tab becomes "Tab 3"
        // in the English wording, if no other tab has that name.
        const std::string name =
            TabNaming::cleanedName(command.name).value_or(naming.freshDefaultName(set, tab.id));
        // An equal value skips the edit, so the candidate stays equal to the given settings;
        // colour and running apps do the same.
        if (name != tab.name) {
            updateTab([&](DockTab &t) { t.name = name; });
        }
        return plan;
    }
    case TabCommand::Kind::color:
        if (command.color != tab.color) {
            updateTab([&](DockTab &t) { t.color = command.color; });
        }
        return plan;
    case TabCommand::Kind::runningApps:
        if (command.runningApps != tab.runningApps) {
            updateTab([&](DockTab &t) { t.runningApps = command.runningApps; });
        }
        return plan;
    case TabCommand::Kind::move: {
        const std::int64_t to = command.toIndex;
        // The index is the final position, so the count itself is out of range.
        if (to < 0 || to >= n) {
            throw TabError::invalidStructure("tabs[" + std::to_string(to) + "]");
        }
        if (to == h) {
            return plan;
        }
        DockTabSet changed = set;
        DockTab moving = std::move(changed.tabs[static_cast<std::size_t>(h)]);
        // Erasing first makes `to` the final position in both directions. Moving A in A B C D to 2
        // leaves B C D, and inserting at 2 gives B C A D. The largest index, 3, inserts at the
        // end.
        changed.tabs.erase(changed.tabs.begin() + h);
        changed.tabs.insert(changed.tabs.begin() + to, std::move(moving));
        install(std::move(changed));
        validateAndSizeCheck(plan.candidate);
        return plan;
    }
    case TabCommand::Kind::select: {
        if (std::none_of(set.tabs.begin(), set.tabs.end(),
                         [&](const DockTab &t) { return t.id == command.tabID; })) {
            throw TabError::of(Kind::missingTab);
        }
        // Choosing the tab already shown is no change, so there is no patch, even if the dock only
        // shows it for want of a stored selection.
        if (command.tabID == tab.id) {
            return plan;
        }
        // `before` takes the stored field, not the tab shown, so undoing can restore a selection
        // that was none.
        TabSelectionPatch patch{.dockID = dock.id,
                                .own = own,
                                .setID = set.id,
                                .before = own ? dock.selectedOwnTabID : dock.selectedSharedTabID,
                                .after = command.tabID};
        plan.candidate = patch.applied(settings, false);
        validateAndSizeCheck(plan.candidate);
        plan.selectionOnly = true;
        plan.selectionPatch = patch;
        return plan;
    }
    case TabCommand::Kind::create:
    case TabCommand::Kind::duplicate: {
        // With 12 tabs the error reports the limit 12 and the wanted count 13.
        if (n > maxTabsPerSet - 1) {
            throw TabError::capacityExceeded("tabs", maxTabsPerSet, n + 1);
        }
        DockTab made;
        made.id = Uuid::random();
        made.contentRevision = 0;
        if (command.kind == TabCommand::Kind::create) {
            made.name = naming.freshDefaultName(set, std::nullopt);
        } else {
            made.name = naming.copyName(tab.name);
            made.color = tab.color;
            made.runningApps = tab.runningApps;
            made.layout = tab.layout.withFreshIDs();
        }
        // Kept because `made` is moved from before the selection is set.
        const Uuid madeID = made.id;
        DockTabSet changed = set;
        // The new tab goes right after the shown one: with position 1 shown it takes position 2.
        changed.tabs.insert(changed.tabs.begin() + h + 1, std::move(made));
        install(std::move(changed));
        selectionField(plan.candidate.docks[dockIndex], own) = madeID;
        validateAndSizeCheck(plan.candidate);
        return plan;
    }
    case TabCommand::Kind::remove: {
        // A set keeps at least one tab, which also guarantees the successor below.
        if (n < 2) {
            throw TabError::of(Kind::lastTab);
        }
        // The left neighbour, or the right one for the first tab: of A B C, removing B selects A
        // and removing A selects B.
        const DockTab &successor = set.tabs[static_cast<std::size_t>(h == 0 ? 1 : h - 1)];
        const bool primary = tab.id == set.primaryTabID;
        const auto entries = static_cast<std::int64_t>(tab.layout.items.size());
        // A tab that is neither primary nor holds items goes without a question. When asking, the
        // plan returns with the candidate still unchanged.
        if (!confirmed && (primary || entries > 0)) {
            plan.question = Question{.title = formatText("Remove the tab “%@”?", {tab.name}),
                                     .message = primary ? TabCopy::removePrimaryMessage(
                                                              tab.name, successor.name, entries)
                                                        : TabCopy::removeMessage(tab.name, entries),
                                     .confirmTitle = StringTables::lookup("Remove Tab")};
            return plan;
        }
        const Uuid removed = tab.id;
        const Uuid next = successor.id;
        DockTabSet changed = set;
        changed.tabs.erase(changed.tabs.begin() + h);
        // The primary ID must not go on naming a tab that has left the set.
        if (primary) {
            changed.primaryTabID = next;
        }
        const Uuid setID = changed.id;
        install(std::move(changed));
        selectionField(plan.candidate.docks[dockIndex], own) = next;
        // Every other dock that showed the removed tab shows the successor.
        for (std::size_t i = 0; i < plan.candidate.docks.size(); ++i) {
            if (i == dockIndex) {
                continue;
            }
            DockConfig &other = plan.candidate.docks[i];
            // For the shared set, stored selections are changed even in docks that now use their
            // own items, so they do not name a removed tab after switching back. Docks without a
            // stored selection need no change.
            if (!own) {
                if (other.selectedSharedTabID == removed) {
                    other.selectedSharedTabID = next;
                }
            } else if (const DockTabSet *otherSet = other.ownTabs.set();
                       otherSet != nullptr && otherSet->id == setID &&
                       other.selectedOwnTabID == removed) {
                other.selectedOwnTabID = next;
            }
        }
        validateAndSizeCheck(plan.candidate);
        return plan;
    }
    }
    // Each case above returns, so only a value outside the enumerators gets here, with nothing
    // changed.
    return plan;
}

} // namespace moorlane
