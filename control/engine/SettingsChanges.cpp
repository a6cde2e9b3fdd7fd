// The settings change report: the lines by which undo, presets, import and dock updates tell the
// caller what differs between two settings values.
#include "control/engine/ControlEngine.h"

#include "control/foundation/OptionTable.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "core/settings/DockPreset.h"
#include "core/settings/DockSettings.h"
#include "foundation/RawEnum.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {

// Compares two settings values and describes the differences as short text lines, without changing
// either value. The full comparison goes from options to docks, then to the shared list, tabs and
// presets, and the order of the lines follows that path. Docks are matched by id and presets by
// slot, so a dock that merely moved within the list is not taken for a removed one. A second entry
// point compares a single pair of docks through the same line builder. Each side is named and
// resolved with its own settings, because defaults and references may differ between the two.
constexpr std::string_view arrow = " → ";
// Longest tab name in a change line, in characters.
constexpr std::size_t tabNameLimit = 60;

std::string items(std::size_t count) {
    return ControlEngine::plural(static_cast<std::int64_t>(count), "item");
}

// Gives sizes only: a list of four items that was reordered or had one item replaced reads as four
// on both sides.
std::string counted(const DockLayout &before, const DockLayout &after) {
    return items(before.items.size()) + std::string(arrow) + items(after.items.size());
}

// Returns a pointer into the docks of the given settings, or null when the id is absent. It stays
// valid only while that vector is alive and unchanged.
const DockConfig *dockWithID(const DockSettings &settings, const Uuid &id) {
    const auto found =
        std::ranges::find_if(settings.docks, [&](const DockConfig &dock) { return dock.id == id; });
    return found == settings.docks.end() ? nullptr : &*found;
}

enum class Content { macosDock, own, shared };

// The macOS Dock is tested first and wins: a dock that mirrors it counts as such even if it is
// also flagged to use its own items.
Content content(const DockConfig &dock) {
    if (dock.mirrorsSystemDock == true) {
        return Content::macosDock;
    }
    return dock.usesOwnItems ? Content::own : Content::shared;
}

// Reports a change of kind, not of items: a dock that keeps its own list but gains items yields
// nothing here, and the full comparison covers that with a separate list line.
std::optional<std::string> contentLine(const DockConfig &before, const DockConfig &after) {
    const Content from = content(before);
    const Content to = content(after);
    if (from == to) {
        return std::nullopt;
    }
    // Counts the items after the change, as this text is used only when the dock ends up with its
    // own list.
    const std::string ownList = "(own list with " + items(after.items().items.size()) + ")";
    switch (to) {
    case Content::shared:
        return from == Content::macosDock
                   ? "content macos_dock → shared (shows the shared list)"
                   : "mode individual → mirrored (shows the shared list; its own list is kept)";
    case Content::own:
        return (from == Content::macosDock ? "content macos_dock → own "
                                           : "mode mirrored → "
                                             "individual ") +
               ownList;
    case Content::macosDock:
        return from == Content::shared
                   ? "content shared → macos_dock (shows the macOS Dock, read-only here; the "
                     "shared list stays as it is)"
                   : "content own → macos_dock (shows the macOS Dock, read-only here; its own "
                     "list is kept)";
    }
    // The switch handles each enumerator, so this is reached only by a value outside the
    // enumeration; it keeps a return on every path.
    return std::nullopt;
}

double effectiveIconSize(const DockConfig &dock, const DockSettings &settings) {
    return dock.usesOwnIconSize() ? dock.iconSize() : settings.iconSize;
}

// A dock's own value followed by " (own)", or the settings' value followed by " (default)".
template <typename Value>
std::string ownOrDefault(const std::optional<Value> &own, Value fallback) {
    // Tests whether an own value is present, not whether it differs from the default. An own value
    // equal to the default is therefore still marked as own.
    return own ? std::string(rawValue(*own)) + " (own)"
               : std::string(rawValue(fallback)) + " (default)";
}

// The changes of one dock, each side named through the resolver of its own settings.
std::vector<std::string> dockLines(const DockConfig &before, const ReferenceResolver &old,
                                   const DockConfig &after, const ReferenceResolver &now) {
    // The resolvers bring their settings along, so a caller must pair each dock with the resolver
    // made from the settings it belongs to. Swapping them would resolve defaults and display names
    // on the wrong side.
    const DockSettings &oldSettings = old.settings();
    const DockSettings &newSettings = now.settings();
    std::vector<std::string> lines;
    if (!unicode::textEquals(before.displayUUID, after.displayUUID)) {
        const auto name = [](const ReferenceResolver &resolver, const std::string &uuid) {
            // The lookup gives null for a display that this resolver has no entry for, and the
            // line then falls back to a fixed text instead of failing.
            const DisplayEntry *entry = resolver.displays().entry(uuid);
            return entry ? entry->name : std::string("Unknown display");
        };
        lines.push_back("display " + name(old, before.displayUUID) + std::string(arrow) +
                        name(now, after.displayUUID));
    }
    if (before.edge != after.edge) {
        lines.push_back("edge " + std::string(rawValue(before.edge)) + std::string(arrow) +
                        std::string(rawValue(after.edge)));
    }
    if (before.alignment != after.alignment) {
        lines.push_back("alignment " + std::string(rawValue(before.alignment)) +
                        std::string(arrow) + std::string(rawValue(after.alignment)));
    }
    if (before.enabled != after.enabled) {
        lines.emplace_back(after.enabled ? "switched on" : "switched off");
    }
    if (std::optional<std::string> line = contentLine(before, after)) {
        lines.push_back(std::move(*line));
    }
    const double oldSize = effectiveIconSize(before, oldSettings);
    const double newSize = effectiveIconSize(after, newSettings);
    // The flag is compared as well as the size. A dock going from a default of 48 to an own size
    // of 48 gets a line, although both numbers are equal. A default going from 48 to 64 also gives
    // one for a dock without its own size.
    if (before.usesOwnIconSize() != after.usesOwnIconSize() || oldSize != newSize) {
        lines.push_back("icon size " + internal::numberText(oldSize) + std::string(arrow) +
                        internal::numberText(newSize) +
                        (after.usesOwnIconSize() ? " (own)" : " (shared)"));
    }
    // Compares the docks' optional values, not the resolved ones, so a changed default alone gives
    // no line here. The same holds for automatic hiding and the tab bar below.
    if (before.fullScreenBehavior != after.fullScreenBehavior) {
        lines.push_back("in full screen " +
                        ownOrDefault(before.fullScreenBehavior, oldSettings.fullScreenBehavior) +
                        std::string(arrow) +
                        ownOrDefault(after.fullScreenBehavior, newSettings.fullScreenBehavior));
    }
    if (before.autohide != after.autohide) {
        lines.push_back(
            "automatic hiding " + ControlEngine::autohideNote(before.autohide, oldSettings) +
            std::string(arrow) + ControlEngine::autohideNote(after.autohide, newSettings));
    }
    if (before.tabStripVisibility != after.tabStripVisibility) {
        lines.push_back("tab bar " +
                        ownOrDefault(before.tabStripVisibility, oldSettings.tabStripVisibility) +
                        std::string(arrow) +
                        ownOrDefault(after.tabStripVisibility, newSettings.tabStripVisibility));
    }
    // Compares the effective switchers, so a value that is merely spelled out where it was implied
    // before makes no line.
    if (before.effectiveTabSwitcher() != after.effectiveTabSwitcher()) {
        lines.push_back("tab switcher " + std::string(rawValue(before.effectiveTabSwitcher())) +
                        std::string(arrow) + std::string(rawValue(after.effectiveTabSwitcher())));
    }
    return lines;
}

// The dock without what the change report leaves to other lines or ignores: which tab it shows,
// its own tab set, and a tab switcher at start written out or left out.
DockConfig comparable(DockConfig dock) {
    // The parameter is a copy, so these resets leave the caller's dock alone. They remove tab
    // selection and tab contents from the equality test, which otherwise would report a dock as
    // changed each time another tab was shown.
    dock.selectedOwnTabID.reset();
    dock.selectedSharedTabID.reset();
    dock.ownTabs = OwnTabs::uninitialized();
    // Writes the effective switcher back into the copy, which brings both sides to one form before
    // they are compared.
    dock.setEffectiveTabSwitcher(dock.effectiveTabSwitcher());
    return dock;
}

// The presets by slot: stored or gone, renamed, or holding another arrangement, display sets or
// targets. The Presets page shows every one of these, so none is a detail the app does not use.
std::vector<std::string> presetLines(const DockSettings &before, const DockSettings &after) {
    const auto shownName = [](const std::string &name) {
        const std::string clean = TextFold::clean(name);
        // A name with nothing left after cleaning shows as "none", so the line never has a gap
        // where the name belongs.
        return clean.empty() ? std::string("none") : TextFold::shown(clean, tabNameLimit);
    };
    std::vector<std::string> lines;
    // Both bounds are slot numbers in use, hence the inclusive comparison.
    for (std::int64_t slot = DockSettings::presetSlots.lower;
         slot <= DockSettings::presetSlots.upper; ++slot) {
        const std::optional<DockPreset> old = before.preset(slot);
        const std::optional<DockPreset> now = after.preset(slot);
        const std::string title = "preset " + std::to_string(slot);
        if (!old && !now) {
            continue;
        }
        // The order of these tests matters: with both sides empty ruled out, a missing new preset
        // means the old one existed, and after the next test both can be dereferenced.
        if (!now) {
            lines.push_back(title + " removed");
            continue;
        }
        if (!old) {
            lines.push_back(title + " back (" + shownName(now->name) + ")");
            continue;
        }
        std::vector<std::string> changes;
        if (!unicode::textEquals(old->name, now->name)) {
            changes.push_back("name " + shownName(old->name) + std::string(arrow) +
                              shownName(now->name));
        }
        // Gives a copy of the old preset the new name, so that equality then covers everything
        // except the name. A preset that was only renamed gets the name change and not the second
        // text.
        DockPreset renamed = *old;
        renamed.name = now->name;
        if (!(renamed == *now)) {
            changes.emplace_back("stored arrangement, displays or targets changed");
        }
        if (!changes.empty()) {
            lines.push_back(title + ": " + internal::joinedWords(changes, ", "));
        }
    }
    return lines;
}

} // namespace

std::string ControlEngine::autohideNote(std::optional<bool> autohide,
                                        const DockSettings &settings) {
    // Presence and value are separate questions: an own value of false gives "off (own)", while an
    // absent one falls through to the settings' default.
    if (autohide) {
        return *autohide ? "on (own)" : "off (own)";
    }
    return settings.autohide ? "on (default)" : "off (default)";
}

std::vector<std::string> ControlEngine::tabChanges(const DockTabSet *before,
                                                   const DockTabSet *after, std::string_view list) {
    // Stands in for a missing tab set. It is static so that the references below bind to a lasting
    // object, and a null set is treated like one without tabs.
    static const std::vector<DockTab> none;
    const std::vector<DockTab> &oldTabs = before ? before->tabs : none;
    const std::vector<DockTab> &newTabs = after ? after->tabs : none;
    std::vector<std::string> lines;
    // With at most one tab on both sides there is nothing to tell about tabs. Going from one tab
    // to three passes this test and reports 1 and 3.
    if (oldTabs.size() <= 1 && newTabs.size() <= 1) {
        return lines;
    }
    if (oldTabs.size() != newTabs.size()) {
        lines.push_back("tabs of " + std::string(list) + ": " + std::to_string(oldTabs.size()) +
                        std::string(arrow) + std::to_string(newTabs.size()));
    }
    for (const DockTab &tab : newTabs) {
        // The dereference of the new set is sound here, because the loop runs only when that set
        // was given; a null one leaves the vector empty.
        if (tab.id == after->primaryTabID) {
            continue;
        }
        const auto old = std::ranges::find_if(
            oldTabs, [&](const DockTab &candidate) { return candidate.id == tab.id; });
        // Tabs are matched by id and compared by layout, so a tab that was only renamed or moved
        // makes no line, and neither does a tab that is new.
        if (old == oldTabs.end() || old->layout == tab.layout) {
            continue;
        }
        lines.push_back("tab " + TextFold::shown(TextFold::clean(tab.name), tabNameLimit) + " of " +
                        std::string(list) + ": " + counted(old->layout, tab.layout));
    }
    return lines;
}

// Compares the pair without the equality test that the full comparison applies first. A changed
// default icon size can thus show up here even when the dock itself is the same.
std::vector<std::string> ControlEngine::dockChanges(const DockConfig &before,
                                                    const DockSettings &beforeSettings,
                                                    const DockConfig &after,
                                                    const DockSettings &afterSettings) const {
    return dockLines(before, makeResolver(beforeSettings), after, makeResolver(afterSettings));
}

std::vector<std::string> ControlEngine::differences(const DockSettings &before,
                                                    const DockSettings &after) const {
    std::vector<std::string> lines;
    for (const OptionTable::Difference &difference :
         OptionTable::differences(before, after, std::nullopt)) {
        lines.push_back(difference.option.key + " " + difference.from.serialized() +
                        std::string(arrow) + difference.to.serialized());
    }

    // Two resolvers are needed because a removed dock can be found only in the old settings and an
    // added one only in the new.
    const ReferenceResolver old = makeResolver(before);
    const ReferenceResolver now = makeResolver(after);
    for (const DockConfig &dock : before.docks) {
        if (dockWithID(after, dock.id) == nullptr) {
            lines.push_back("dock " + old.reference(dock) + " removed");
        }
    }
    for (const DockConfig &dock : after.docks) {
        const DockConfig *earlier = dockWithID(before, dock.id);
        if (earlier == nullptr) {
            lines.push_back("dock " + now.reference(dock) + " back");
            continue;
        }
        // A list that differs while neither side uses its own items is left out, since the dock
        // showed that list neither before nor after.
        if (!(earlier->items() == dock.items()) && (earlier->usesOwnItems || dock.usesOwnItems)) {
            lines.push_back("list of dock " + now.reference(dock) + ": " +
                            counted(earlier->items(), dock.items()));
        }
        // The line builder runs only if the dock itself differs, so a changed default is not
        // repeated for each dock that follows it. When the docks differ in something no line
        // describes, the text says "as it was".
        if (!(comparable(*earlier) == comparable(dock))) {
            const std::vector<std::string> changes = dockLines(*earlier, old, dock, now);
            lines.push_back("dock " + old.reference(*earlier) + ": " +
                            (changes.empty() ? std::string("as it was")
                                             : internal::joinedWords(changes, ", ")));
        }
    }

    if (!(before.sharedLayout() == after.sharedLayout())) {
        lines.push_back("shared list: " + counted(before.sharedLayout(), after.sharedLayout()));
    }
    std::ranges::move(tabChanges(&before.sharedTabs, &after.sharedTabs, "the shared list"),
                      std::back_inserter(lines));
    // A second pass over the docks puts the tab lines after the shared list. Docks without an
    // earlier state are skipped, having been reported as back already.
    for (const DockConfig &dock : after.docks) {
        if (const DockConfig *earlier = dockWithID(before, dock.id)) {
            std::ranges::move(tabChanges(earlier->ownTabs.set(), dock.ownTabs.set(),
                                         "the own list of dock " + now.reference(dock)),
                              std::back_inserter(lines));
        }
    }
    std::ranges::move(presetLines(before, after), std::back_inserter(lines));
    return lines;
}

} // namespace moorlane
