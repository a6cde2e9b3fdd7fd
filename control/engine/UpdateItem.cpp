// update_item: the options of one item already in a list (how a folder opens and sorts, the
// tint of a folder or group, a group's name, symbol and members, a spacer's size), and the
// change lines that describe what an update changed.
#include "control/engine/ItemOperations.h"
#include "control/engine/internal/ItemText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/StackWords.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <array>

namespace moorlane {

namespace {

// The change arguments, in the order they are checked and listed.
constexpr std::array<std::string_view, 11> itemChangeArguments = {
    "style", "sort",   "order",   "icon",        "color",         "size",
    "name",  "symbol", "members", "add_members", "remove_members"};

// What a kind of item is called in messages, and the change arguments it takes.
struct KindFit {
    // Includes the article, because the messages put it straight into a sentence: "which is a
    // folder".
    std::string_view words;
    // Empty for a kind that update_item cannot change; refuseMisfit words its hint by that.
    std::vector<std::string> takes;
};

// Ties the arguments to the kinds. A new change argument has to be added both here and to
// itemChangeArguments: the array makes it count as a change, and this table decides which kinds
// accept it.
KindFit fitOf(DockItemKind kind) {
    switch (kind) {
    case DockItemKind::folder:
        return {"a folder", {"style", "sort", "order", "icon", "color"}};
    case DockItemKind::group:
        return {"a group",
                {"style", "name", "symbol", "color", "members", "add_members", "remove_members"}};
    case DockItemKind::spacer:
        return {"a spacer", {"size"}};
    case DockItemKind::app:
        return {"an app", {}};
    case DockItemKind::file:
        return {"a file", {}};
    case DockItemKind::separator:
        return {"a separator", {}};
    case DockItemKind::trash:
        return {"the Trash", {}};
    case DockItemKind::widget:
        return {"a widget", {}};
    case DockItemKind::link:
        return {"a link", {}};
    case DockItemKind::action:
        return {"an action", {}};
    }
    // Reached only by a value outside the cases above. Without a default label, a compiler can
    // still warn when a new kind is not handled.
    return {"an item", {}};
}

// Tests that the argument is there, whatever its value.
bool given(const Arguments &arguments, std::string_view name) {
    return arguments.value(name).has_value();
}

// Does not return: it throws in both styles. The plain argument names go into "allowed" even when
// the hint shows command-line flags.
void refuseNothingToChange(const Arguments &arguments, CallStyle style) {
    std::vector<std::string> names(itemChangeArguments.begin(), itemChangeArguments.end());
    std::string hint;
    if (style == CallStyle::tool) {
        hint = "Pass at least one of: " + internal::joinedWords(names, ", ") + ".";
    } else {
        std::vector<std::string> flags;
        // The loop variable is a copy on purpose. Replacing the underscores in place would change
        // names, which is still needed for "allowed": add_members becomes "--add-members" in the
        // hint only.
        for (std::string name : names) {
            std::replace(name.begin(), name.end(), '_', '-');
            flags.push_back("--" + name);
        }
        hint = "Give at least one of: " + internal::joinedWords(flags, ", ") + ".";
    }
    throw ControlError(ControlErrorCode::missingArgument,
                       style.name("update_item") + " was called without anything to change.",
                       hint + " " + arguments.exampleText(),
                       JSONObject{{"allowed", JSONValue::strings(names)}});
}

// The first change argument of the call that the item's kind does not take.
void refuseMisfit(const Arguments &arguments, const DockItem &item, CallStyle style) {
    // Arguments are checked in the order of itemChangeArguments, not in the order of the call. A
    // spacer given both color and sort is refused for sort, which stands earlier in the array.
    const KindFit fit = fitOf(item.kind);
    for (const std::string_view argument : itemChangeArguments) {
        if (!given(arguments, argument) ||
            std::find(fit.takes.begin(), fit.takes.end(), argument) != fit.takes.end()) {
            continue;
        }
        std::string hint;
        if (!fit.takes.empty()) {
            hint = "For " + std::string(fit.words) +
                   " pass: " + internal::joinedWords(fit.takes, ", ") + ".";
        } else {
            // Turns the first letter into a capital by its distance from 'a'. This works because
            // every phrase in fitOf starts with a lower-case ASCII letter: "an app" becomes "An
            // app", "the Trash" becomes "The Trash".
            std::string kind(fit.words);
            kind.front() = static_cast<char>(kind.front() - 'a' + 'A');
            hint = kind + " has nothing " + style.name("update_item") +
                   " can change. Folders take style, sort, order, icon, color; groups take "
                   "style, name, symbol, color, members; spacers take size.";
        }
        throw ControlError(
            ControlErrorCode::invalidArgument,
            std::string(argument) + " does not fit " + internal::shownName(item) + ", which is " +
                std::string(fit.words) + ".",
            std::move(hint),
            JSONObject{{"parameter", argument}, {"allowed", JSONValue::strings(fit.takes)}});
    }
}

JSONObject updatedParameterDetail(std::string_view parameter) {
    return JSONObject{{"parameter", parameter}};
}

// The group's name, symbol and members as the call changes them; the item comes out canonical.
void updateGroup(DockItem &edited, const DockItem &old, const DockLayout &list,
                 const Arguments &arguments, const ItemConstruction &construction,
                 const ReferenceResolver &resolver, const std::string &listName,
                 std::vector<std::string> &warnings) {
    // Only the style is taken from the stack fields; sort, order and icon do not fit a group and
    // were refused before this function is called.
    if (const StackFields fields = ItemConstruction::stackFields(arguments); fields.style) {
        edited.stackStyle = fields.style;
    }
    if (const std::optional<std::string> name = arguments.string("name")) {
        // Trimming comes last, so that a blank left at the end by clipping the name to its byte
        // limit is removed as well, and a name of nothing but spaces ends up empty and is refused
        // below.
        const std::string cleaned(unicode::trimSpacesAndTabs(
            TextHygiene::clipped(TextHygiene::clean(*name), TextHygiene::maxNameBytes)));
        if (cleaned.empty()) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               "The name of a group cannot be empty.",
                               "Pass a name such as \"Office\". Nothing was changed.",
                               updatedParameterDetail("name"));
        }
        // Both names go through the same folding before they are compared. The group itself is
        // left out by its id, so passing the name it already has is not a clash.
        const std::string wanted = internal::foldedName(cleaned);
        const bool taken =
            std::any_of(list.items.begin(), list.items.end(), [&](const DockItem &i) {
                return i.kind == DockItemKind::group && i.id != old.id &&
                       internal::foldedName(ReferenceResolver::name(i)) == wanted;
            });
        if (taken) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               "Another group in the " + listName + " is already called \"" +
                                   TextFold::shown(cleaned, internal::itemEchoLimit) + "\".",
                               "Choose another name. Nothing was changed.",
                               updatedParameterDetail("name"));
        }
        edited.name = cleaned;
    }
    if (const std::optional<std::string> symbol = arguments.string("symbol")) {
        const std::string trimmed(unicode::trimSpacesAndTabs(*symbol));
        // Tested before the symbol check, because the word "default" itself fits the pattern of a
        // symbol name and would otherwise be stored as one. Upper and lower case do not matter
        // here.
        if (unicode::lowercased(trimmed) == "default") {
            edited.symbol.reset();
        } else if (DockItem::isValidSymbol(trimmed)) {
            edited.symbol = trimmed;
        } else {
            throw ControlError(
                ControlErrorCode::invalidArgument,
                "\"" + TextFold::shown(trimmed, internal::itemEchoLimit) +
                    "\" is not the name of an SF Symbol: lower-case letters, digits and dots, at "
                    "most 64 characters.",
                "Pass a name such as \"briefcase\" or \"square.grid.2x2\", or \"default\" for the "
                "icon made from the first members. Nothing was changed.",
                updatedParameterDetail("symbol"));
        }
    }

    // Taken from the edited item, so messages about members already use a name given in the same
    // call.
    const std::string groupName = ReferenceResolver::name(edited);
    // A working copy: old keeps the former members, which are needed below for the limits and for
    // telling which members are new.
    std::vector<DockItem> members = old.groupMembers();
    const std::optional<std::vector<std::string>> replacing = arguments.strings("members");
    const std::optional<std::vector<std::string>> removing = arguments.strings("remove_members");
    const std::optional<std::vector<std::string>> adding = arguments.strings("add_members");
    // Only the presence of the other two lists matters here, so the combination is refused before
    // any member is built.
    if (replacing) {
        if (removing || adding) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               "members replaces the whole list of members; it cannot be combined "
                               "with add_members or remove_members.",
                               "Pass either members, or add_members and remove_members. Nothing "
                               "was changed.",
                               updatedParameterDetail("members"));
        }
        // The present members are handed over together with the new entries; the add_members case
        // below passes an empty list and looks for duplicates itself.
        members = construction.groupMembers(*replacing, members, groupName);
    }
    // Removal runs before adding, so an entry named in both lists is taken out and then put back
    // at the end.
    if (removing) {
        // Each entry is found among the members the earlier entries left.
        for (const std::string &entry : *removing) {
            const DockLayout current(members);
            // The position must be looked up anew each time. With Mail, Notes and Safari, removing
            // Mail moves Safari from index 2 to 1, so positions worked out in advance would point
            // at the wrong member.
            const std::size_t index = resolver.itemIndex(JSONValue(entry), current,
                                                         "group " + groupName, "remove_members");
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    if (adding) {
        for (DockItem &addition : construction.groupMembers(*adding, {}, groupName)) {
            // Compared by target and not by id. A target the group already holds, or one added
            // just before by the same call, is skipped without an error.
            if (std::none_of(members.begin(), members.end(),
                             [&](const DockItem &member) { return member.sameTarget(addition); })) {
                members.push_back(std::move(addition));
            }
        }
    }
    // Checks the final number, after removals and additions, so that removing one member and
    // adding another counts as no growth. The former number goes along because list still contains
    // the group as it was.
    construction.checkMemberLimits(static_cast<std::int64_t>(members.size()), list,
                                   static_cast<std::int64_t>(old.groupMembers().size()), groupName);
    for (const DockItem &member : members) {
        const std::vector<DockItem> &was = old.groupMembers();
        // A member is new if its id was not in the group before; those that stay are not warned
        // about a second time.
        const bool isNew = std::none_of(was.begin(), was.end(),
                                        [&](const DockItem &w) { return w.id == member.id; });
        if (isNew) {
            if (auto warning = construction.riskWarning(member)) {
                warnings.push_back(std::move(*warning));
            }
        }
    }
    // The last use of the working copy. Up to here a refusal has touched only edited, which
    // belongs to the caller's preparation and is not yet in the list.
    edited.members = std::move(members);
    edited = std::move(edited).canonicalized();
}

} // namespace

// Returns one line per difference, such as "order ascending → descending", and an empty list if
// none of the compared fields differ. Style, sort, order, icon and size are compared by their
// effective values, so writing out a value that already applied yields no line; symbol and color
// are compared as stored.
std::vector<std::string> ItemOperations::itemChanges(const DockItem &from, const DockItem &to) {
    std::vector<std::string> lines;
    const auto line = [&lines](std::string_view field, std::string_view old, std::string_view now) {
        lines.push_back(std::string(field) + " " + std::string(old) + " \u2192 " +
                        std::string(now));
    };
    // Limited to groups, the one kind whose name update_item can change.
    if (from.kind == DockItemKind::group &&
        ReferenceResolver::name(from) != ReferenceResolver::name(to)) {
        line("name", internal::shownName(from), internal::shownName(to));
    }
    if (from.effectiveStackStyle() != to.effectiveStackStyle()) {
        line("style", rawValue(from.effectiveStackStyle()), rawValue(to.effectiveStackStyle()));
    }
    if (from.effectiveSortKey() != to.effectiveSortKey()) {
        line("sort", StackWords::word(from.effectiveSortKey()),
             StackWords::word(to.effectiveSortKey()));
    }
    const auto direction = [](bool ascending) { return ascending ? "ascending" : "descending"; };
    if (from.effectiveSortAscending() != to.effectiveSortAscending()) {
        line("order", direction(from.effectiveSortAscending()),
             direction(to.effectiveSortAscending()));
    }
    if (from.effectiveTileIcon() != to.effectiveTileIcon()) {
        line("icon", StackWords::word(from.effectiveTileIcon()),
             StackWords::word(to.effectiveTileIcon()));
    }
    // An unset symbol is shown as "default", the same word that a caller passes to unset it.
    if (from.symbol != to.symbol) {
        line("symbol", from.symbol.value_or("default"), to.symbol.value_or("default"));
    }
    if (from.tint != to.tint) {
        const auto color = [](const std::optional<StackTint> &tint) {
            return tint ? std::string(rawValue(*tint)) : std::string("none");
        };
        line("color", color(from.tint), color(to.tint));
    }
    if (from.kind == DockItemKind::spacer &&
        from.effectiveSpacerSize() != to.effectiveSpacerSize()) {
        line("size", rawValue(from.effectiveSpacerSize()), rawValue(to.effectiveSpacerSize()));
    }
    // The whole lists are compared in order, so a new arrangement of the same members is reported
    // too, with equal counts on both sides.
    if (from.kind == DockItemKind::group && from.groupMembers() != to.groupMembers()) {
        const std::vector<DockItem> &after = to.groupMembers();
        // The old side is just a number, while the new side adds the names: "3 → 2 (Mail, Notes)".
        // An emptied group shows "0" without brackets.
        std::string now = std::to_string(after.size());
        if (!after.empty()) {
            std::vector<std::string> names;
            for (const DockItem &member : after) {
                names.push_back(internal::shownName(member));
            }
            now += " (" + internal::joinedWords(names, ", ") + ")";
        }
        line("members", std::to_string(from.groupMembers().size()), now);
    }
    return lines;
}

// Hands ItemRoad a function that finds the item, checks the arguments and prepares the edited
// copy. That function returns two more: one that puts the copy into the layout, and one that
// describes the result from the list as it stands afterwards.
OperationOutcome ItemOperations::updateItem(ControlEngine &engine, OperationCall &call) {
    ItemRoad road(engine, call);
    return road.run({.operation = "update_item", .changes = true}, [](ItemRoad &road) {
        const Arguments &arguments = road.arguments();
        // A missing "item" is passed on as null, which leaves the answer to the resolver.
        const std::size_t index =
            road.resolver().itemIndex(arguments.value("item").value_or(JSONValue()), road.before(),
                                      road.handle().name, "item");
        // Copied because it is compared with the stored item later, after the list has changed.
        const DockItem old = road.before().items[index];
        if (std::none_of(itemChangeArguments.begin(), itemChangeArguments.end(),
                         [&](std::string_view name) { return given(arguments, name); })) {
            refuseNothingToChange(arguments, road.style());
        }
        // Must follow the check for an empty call. Together they guarantee that the switch below
        // sees at least one argument and only arguments that fit the kind.
        refuseMisfit(arguments, old, road.style());

        DockItem edited = old;
        std::vector<std::string> warnings;
        // Shared by folders and groups, so it is handled ahead of the switch. "none" clears the
        // tint.
        if (const auto color = arguments.choice("color", OperationTable::colors())) {
            edited.tint = *color == "none" ? std::nullopt : fromRaw<StackTint>(*color);
        }
        switch (old.kind) {
        case DockItemKind::spacer:
            if (const auto size = arguments.choice("size", OperationTable::spacerSizes())) {
                edited.spacerSize = fromRaw<SpacerSize>(*size);
            }
            edited = std::move(edited).canonicalized();
            // Warns only when the spacer becomes flexible, not when it was stored as flexible
            // before.
            if (edited.effectiveSpacerSize() == SpacerSize::flexible &&
                old.spacerSize != SpacerSize::flexible) {
                warnings.push_back("A flexible spacer makes the bar as long as its screen edge "
                                   "and pushes what follows it to the far end; the alignment of "
                                   "the dock then has no effect.");
            }
            break;
        case DockItemKind::group:
            updateGroup(edited, old, road.before(), arguments, road.construction(), road.resolver(),
                        road.handle().name, warnings);
            break;
        case DockItemKind::folder:
            ItemConstruction::apply(ItemConstruction::stackFields(arguments), edited);
            break;
        // Nothing is left to do for the other kinds: they accept no argument, so refuseMisfit has
        // already thrown.
        default:
            break;
        }

        // Both functions capture by value, since they are handed back and the locals of this one
        // are gone by the time they can run.
        return ItemChange::change(
            [id = old.id, edited](DockLayout &layout) {
                // Finds the item by its id and replaces it as a whole with the prepared copy.
                layout.update(id, [&edited](DockItem &item) { item = edited; });
            },
            [old, index, warnings](ItemRoad &road) {
                // The edit replaces the item where it stands, so the index found before the change
                // still leads to it. The change lines are made from this stored item, not from the
                // prepared copy, and so show what the list really holds.
                const DockItem &stored = road.after().items.at(index);
                const std::vector<std::string> changes = itemChanges(old, stored);
                OperationOutcome outcome;
                outcome.payload = JSONObject{{"item", road.reports().itemJSON(stored, index)},
                                             {"changes", JSONValue::strings(changes)},
                                             {"list", road.handle().json}};
                outcome.payload.merge(road.tabPayload());
                const std::string item = internal::shownName(old);
                // The payload with the item and its list is already complete at this point; the
                // warnings collected earlier are not added to an unchanged item.
                if (stored == old) {
                    outcome.summary = "Nothing to change: " + item + " in the " +
                                      road.handle().name + " already has these values.";
                    return outcome;
                }
                outcome.summary =
                    "Updated " + item + " in the " + road.handle().name + road.sharedNote() +
                    (changes.empty() ? "" : ": " + internal::joinedWords(changes, ", ")) + ".";
                // Warnings from preparing the change come first, followed by those about the list
                // as a whole.
                outcome.warnings = warnings;
                for (std::string &warning : road.listWarnings()) {
                    outcome.warnings.push_back(std::move(warning));
                }
                return outcome;
            });
    });
}

} // namespace moorlane
