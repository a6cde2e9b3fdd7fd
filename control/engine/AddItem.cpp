// add_item: one new item in one list, or, for an item the list already holds, a report of it
// (and a move with a position). An item already there is never altered.
#include "control/engine/ItemOperations.h"
#include "control/engine/ItemWords.h"
#include "control/engine/internal/ItemText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <array>

namespace moorlane {

namespace {

// The arguments that only some kinds of item take, and whether the call gave each.
struct Refusals {
    // The entries index present, names and fits, so the four must keep one order; count stays last
    // because it is the length of the arrays. addItem fills present by position in this same
    // order.
    enum Entry { sort, order, icon, name, members, style, size, widget, count };
    std::array<bool, count> present{};

    static constexpr std::array<std::string_view, count> names = {
        "sort", "order", "icon", "name", "members", "style", "size", "widget"};
    // Completes "is for ..." in the hint, so an entry has to cover the kinds whose lists below
    // leave it out: style is missing from the lists of folder and group, hence "a folder or a
    // group".
    static constexpr std::array<std::string_view, count> fits = {
        "a folder", "a folder", "a folder", "a group", "a group", "a folder or a group",
        "a spacer", "a widget"};

    // Throws M6 for the first present entry the kind refuses, in the order of the entries.
    void refuse(DockItemKind kind, CallStyle callStyle) const {
        // Each list follows the order of the entries, which makes the first hit predictable. A
        // folder given both name and size is refused with "name does not fit a folder." and hears
        // nothing of size until the next call.
        std::vector<Entry> refused;
        std::string_view what;
        switch (kind) {
        case DockItemKind::folder:
            refused = {name, members, size, widget};
            what = "a folder";
            break;
        case DockItemKind::group:
            refused = {sort, order, icon, size, widget};
            what = "a group";
            break;
        case DockItemKind::spacer:
            refused = {sort, order, icon, name, members, style, widget};
            what = "a spacer";
            break;
        case DockItemKind::widget:
            refused = {sort, order, icon, name, members, style, size};
            what = "a widget";
            break;
        case DockItemKind::app:
        case DockItemKind::file:
            refused = {sort, order, icon, name, members, style, size, widget};
            what = kind == DockItemKind::app ? "an app" : "a file";
            break;
        default:
            // The Trash and the separator take none of these arguments and differ just in the
            // words.
            refused = {sort, order, icon, name, members, style, size, widget};
            what = kind == DockItemKind::trash ? "the Trash" : "a separator";
            break;
        }
        for (const Entry entry : refused) {
            if (!present[entry]) {
                continue;
            }
            const std::string argument(names[entry]);
            throw ControlError(ControlErrorCode::invalidArgument,
                               argument + " does not fit " + std::string(what) + ".",
                               argument + " is for " + std::string(fits[entry]) +
                                   (callStyle == CallStyle::tool
                                        ? ". Leave it out, or see describe."
                                        : ". Leave it out, or see radozov help item add."),
                               JSONObject{{"parameter", argument}});
        }
    }
};

// Where a new item goes without a position: an app after the last app, a group after the last
// app or group, the Trash to the end, anything else to the end but before a Trash there.
std::size_t defaultIndex(const DockItem &item, const DockLayout &layout) {
    // Gives a zero-based index for insertion, from 0 to the number of items. In the list app,
    // group, folder, Trash a new app goes to 1, a new group to 2, a new folder to 3 and thus
    // before the Trash.
    const std::vector<DockItem> &items = layout.items;
    // The search runs backwards, and the distance from the match to rend() is already one past its
    // forward index: with the last app at index 1 the result is 2. Without a match the item goes
    // to the front.
    const auto after = [&](auto matches) {
        const auto last = std::find_if(items.rbegin(), items.rend(), matches);
        return last == items.rend() ? std::size_t{0}
                                    : static_cast<std::size_t>(items.rend() - last);
    };
    switch (item.kind) {
    case DockItemKind::app:
        return after([](const DockItem &i) { return i.kind == DockItemKind::app; });
    case DockItemKind::group:
        return after([](const DockItem &i) {
            return i.kind == DockItemKind::app || i.kind == DockItemKind::group;
        });
    case DockItemKind::trash:
        return items.size();
    default:
        // A Trash counts here when it is the last item; one further up does not hold the new item
        // back. The test for an empty list has to come first, because back() needs an item.
        return !items.empty() && items.back().kind == DockItemKind::trash ? items.size() - 1
                                                                          : items.size();
    }
}

// Wraps the two items in lists of one, so that the layout's own comparison of content decides.
bool sameContent(const DockItem &a, const DockItem &b) {
    return DockLayout({a}).sameContent(DockLayout({b}));
}

// The words of the summary for a new item.
std::string addedWords(const DockItem &item, std::vector<std::string> &notes) {
    // Besides returning the words, this may append to notes. The caller therefore has to call it
    // before it copies the notes into the warnings.
    const std::string name = internal::shownName(item);
    switch (item.kind) {
    case DockItemKind::widget:
        return "the " + name;
    case DockItemKind::spacer:
        // effectiveSpacerSize is asked instead of a raw field, so the note and the returned words
        // go by the same size.
        if (item.effectiveSpacerSize() == SpacerSize::flexible) {
            notes.push_back("A flexible spacer makes the bar as long as its screen edge and pushes "
                            "what follows it to the far end; the alignment of the dock then has "
                            "no effect.");
        }
        return "a " + std::string(rawValue(item.effectiveSpacerSize())) + " spacer";
    case DockItemKind::group: {
        const std::vector<DockItem> &members = item.groupMembers();
        if (members.empty()) {
            return "the group " + name + " (no members yet)";
        }
        std::vector<std::string> names;
        for (const DockItem &member : members) {
            names.push_back(internal::shownName(member));
        }
        return "the group " + name + " (" +
               ControlEngine::plural(static_cast<std::int64_t>(members.size()), "member") + ": " +
               internal::joinedWords(names, ", ") + ")";
    }
    default:
        return name;
    }
}

} // namespace

// The lambda settles what item is meant, whether the list holds it and where it should go, but
// changes nothing itself. It returns an ItemChange: a step that alters the layout, or none,
// together with a report that is written from the list before and after. Refusals are thrown
// before either is returned.
OperationOutcome ItemOperations::addItem(ControlEngine &engine, OperationCall &call) {
    ItemRoad road(engine, call);
    return road.run({.operation = "add_item", .changes = true}, [](ItemRoad &road) {
        const Arguments &arguments = road.arguments();
        const CallStyle style = road.style();
        const ItemConstruction &construction = road.construction();
        const ListHandle &handle = road.handle();
        const DockLayout &current = road.before();
        Refusals refusals;

        // The kind is worked out in steps, each of which acts only while it is still open: the
        // kind argument, a target that is a special word, a target that names a widget, then name,
        // members or widget without a target. If it stays open, the target itself decides in
        // makeItem.
        std::optional<DockItemKind> kind;
        if (const auto word = arguments.choice("kind", {"app", "folder", "file", "separator",
                                                        "spacer", "group", "trash", "widget"})) {
            kind = fromRaw<DockItemKind>(*word);
        }
        std::optional<std::string> target = arguments.string("target");
        std::optional<SpacerSize> size;
        if (const auto word = arguments.choice("size", OperationTable::spacerSizes())) {
            size = fromRaw<SpacerSize>(*word);
        }
        if (!kind && target) {
            if (const auto special = ItemWords::specialItem(*target)) {
                kind = special->kind;
                // A size given as an argument wins over the one that the word carries.
                size = size ? size : special->size;
                // The word has been used up as a kind. Left in place, the target would be refused
                // further down, where kinds such as spacer take none.
                target.reset();
            }
        }
        std::optional<DockWidget> widget;
        if (const auto word = arguments.choice("widget", OperationTable::widgets())) {
            widget = fromRaw<DockWidget>(*word);
        }
        if (!kind && target) {
            if (const auto named = ItemWords::widgetReference(*target)) {
                kind = DockItemKind::widget;
                target.reset();
                // Here too the argument wins over the target: widget was read before, and the name
                // in the target just fills the gap.
                widget = widget ? widget : named;
            }
        }
        const std::optional<std::string> name = arguments.string("name");
        const std::optional<std::vector<std::string>> memberWords = arguments.strings("members");
        if (!kind && !target) {
            // Name or members come before widget. A call with name and widget but no kind thus
            // becomes a group, and the refusals then answer that widget does not fit a group. A
            // size alone settles no kind and ends at the missing target.
            if (name || memberWords) {
                kind = DockItemKind::group;
            } else if (widget) {
                kind = DockItemKind::widget;
            }
        }
        const StackFields fields = ItemConstruction::stackFields(arguments);
        // Filled after the target was interpreted, so a size or widget taken from the target
        // counts as given. The values stand in the order of Refusals::Entry; swapping two would
        // blame the wrong argument.
        refusals.present = {fields.sort.has_value(), fields.order.has_value(),
                            fields.icon.has_value(), name.has_value(),
                            memberWords.has_value(), fields.style.has_value(),
                            size.has_value(),        widget.has_value()};

        std::vector<std::string> notes;
        // The zero-based index of the listed item that the call means, empty while none is found.
        // It later decides between reporting or moving and adding.
        std::optional<std::size_t> present;
        DockItem item;
        // Finds the first listed item with the same target; later ones are not considered.
        const auto presentAt = [&](const DockItem &made) -> std::optional<std::size_t> {
            const auto found =
                std::find_if(current.items.begin(), current.items.end(),
                             [&](const DockItem &listed) { return listed.sameTarget(made); });
            if (found == current.items.end()) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(found - current.items.begin());
        };

        // An open kind takes this branch as well, because makeItem finds it out from the target.
        if (!kind || *kind == DockItemKind::app || *kind == DockItemKind::folder ||
            *kind == DockItemKind::file) {
            if (!target) {
                throw ControlError(
                    ControlErrorCode::missingArgument,
                    style == CallStyle::tool
                        ? "add_item needs a target (app name, bundle id or path) unless kind is "
                          "separator, spacer, group or trash."
                        : "radozov item add needs a target (app name, bundle id or path) unless "
                          "--separator, --spacer, --group or --trash is given.",
                    arguments.exampleText(), JSONObject{{"parameter", "target"}});
            }
            item = construction.makeItem(*target, kind, "target");
            // Goes by the kind of the finished item, not by the argument, which may be missing.
            // The folder fields are applied afterwards, when they are known to fit.
            refusals.refuse(item.kind, style);
            if (item.kind == DockItemKind::folder) {
                ItemConstruction::apply(fields, item);
            }
            present = presentAt(item);
            // The note is considered just for a folder whose call gave at least one of these
            // fields, since the listed item stays unaltered and those wishes would otherwise be
            // dropped in silence.
            if (present && item.kind == DockItemKind::folder &&
                (fields.style || fields.sort || fields.order || fields.icon) &&
                !sameContent(current.items[*present], item)) {
                notes.push_back(internal::shownName(item) +
                                " is already in the list and keeps how it opens "
                                "and sorts; " +
                                style.name("add_item") + " does not change an item. Use " +
                                style.name("update_item") + " for that.");
            }
        } else if (target) {
            // Reached only with an explicit kind, because the steps that infer one have reset the
            // target or found none. The echoed target is shortened to the echo limit before it
            // goes into the message and the hint.
            const std::string given = TextFold::shown(*target, internal::itemEchoLimit);
            std::string hint;
            if (*kind == DockItemKind::widget) {
                hint = "A widget is named with widget: " +
                       internal::joinedWords(OperationTable::widgets(), ", ") + ".";
            } else if (*kind == DockItemKind::group) {
                hint = "A group is named with name; its apps go into members.";
            } else {
                hint = "Leave target out, or leave kind out to add \"" + given + "\".";
            }
            throw ControlError(ControlErrorCode::invalidArgument,
                               "kind=" + std::string(rawValue(*kind)) +
                                   " takes no target, but target \"" + given + "\" was given.",
                               std::move(hint), JSONObject{{"parameter", "target"}});
        } else if (*kind == DockItemKind::spacer) {
            refusals.refuse(*kind, style);
            // Without a size the spacer is a small one.
            item = DockItem::spacer(size.value_or(SpacerSize::small));
        } else if (*kind == DockItemKind::widget) {
            refusals.refuse(*kind, style);
            // Can happen with an explicit kind=widget; an inferred widget kind already comes with
            // its widget.
            if (!widget) {
                throw ControlError(ControlErrorCode::missingArgument,
                                   style.name("add_item") + " needs widget for a widget: " +
                                       internal::joinedWords(OperationTable::widgets(), ", ") + ".",
                                   style == CallStyle::tool
                                       ? "Pass widget, e.g. \"clock\"."
                                       : "Example: radozov item add --dock shared --widget clock",
                                   JSONObject{{"parameter", "widget"}});
            }
            construction.refuseUnprobedWidget();
            item = DockItem::widgetItem(*widget);
        } else if (*kind == DockItemKind::group) {
            refusals.refuse(*kind, style);
            // The name is limited first and trimmed after. One made of blanks ends up empty and is
            // refused like a missing one, as is a call that gives members but no name.
            const std::string groupName(unicode::trimWhitespaceAndNewlines(
                TextHygiene::limited(name.value_or(std::string()))));
            if (groupName.empty()) {
                throw ControlError(ControlErrorCode::missingArgument,
                                   style.name("add_item") + " needs a name for the group.",
                                   style == CallStyle::tool
                                       ? "Pass name, e.g. \"Office\", and the apps as members."
                                       : "Example: radozov item add --dock shared --group Office "
                                         "--members Pages,Numbers,Keynote",
                                   JSONObject{{"parameter", "name"}});
            }
            // Names are compared in folded form and among groups only, so an app with the same
            // name does not stand in the way of a new group.
            const std::string wanted = internal::foldedName(groupName);
            const auto found = std::find_if(
                current.items.begin(), current.items.end(), [&](const DockItem &listed) {
                    return listed.kind == DockItemKind::group &&
                           internal::foldedName(ReferenceResolver::name(listed)) == wanted;
                });
            if (found != current.items.end()) {
                present = static_cast<std::size_t>(found - current.items.begin());
            }
            // The members are built even when the group already exists, because the comparison
            // below needs them.
            const std::vector<DockItem> members = construction.groupMembers(
                memberWords.value_or(std::vector<std::string>{}), {}, groupName);
            // The limits matter for a new group alone; an existing one gets no members from this
            // call.
            if (!present) {
                construction.checkMemberLimits(static_cast<std::int64_t>(members.size()), current,
                                               0, groupName);
            }
            item = DockItem::group(groupName, members);
            item.stackStyle = fields.style;
            item = std::move(item).canonicalized();
            // Risk warnings for members belong to a group that is really added. For an existing
            // group the call can at most earn the note that its wishes were not carried out.
            if (!present) {
                for (const DockItem &member : item.groupMembers()) {
                    if (auto warning = construction.riskWarning(member)) {
                        notes.push_back(std::move(*warning));
                    }
                }
            } else if (memberWords || fields.style) {
                // The copy takes over the id and name of the listed group, so that a fresh id or
                // another spelling of the name does not count as a difference. What remains to
                // compare is what the call asked for, such as members and style.
                DockItem compared = item;
                compared.id = found->id;
                compared.name = found->name;
                if (!sameContent(*found, compared)) {
                    notes.push_back(
                        "The group " + TextFold::shown(groupName, internal::itemEchoLimit) +
                        " already exists and was left as it is; " + style.name("add_item") +
                        " does not change a group. Change its members, style or "
                        "icon with " +
                        style.name("update_item") + ".");
                }
            }
        } else {
            // What is left here is the Trash or a separator, neither of which needs more than its
            // kind.
            refusals.refuse(*kind, style);
            item = *kind == DockItemKind::trash ? DockItem::trash() : DockItem::separator();
        }

        // Stands before the split into present and new, so the check applies to both.
        ItemConstruction::requireActionPadFit({item}, handle, road.settings());
        // Resolved against the list as it is before the change, which is the list that the indexes
        // below refer to.
        std::optional<ReferenceResolver::Position> position;
        if (const auto value = arguments.value("position")) {
            position = road.resolver().position(*value, current, handle.name);
        }
        // Catches the kinds whose branches have not looked for themselves, such as the Trash. An
        // index already found is kept.
        if (!present) {
            present = presentAt(item);
        }

        if (present) {
            const std::size_t k = *present;
            // Copied, like everything the report captures: the report outlives this scope and runs
            // when the change is done.
            const DockItem existing = current.items[k];
            const std::string words = internal::shownName(item);
            const auto report = [existing, k, words, notes](ItemRoad &road) {
                // The item is looked up by id after the change, with the old index as a fallback.
                // Moved from index 4 to the front it gives j = 0, and the summary says from
                // position 5 to position 1.
                const std::size_t j = road.after().index(existing.id).value_or(k);
                OperationOutcome outcome;
                outcome.payload = JSONObject{{"item", road.reports().itemJSON(existing, j)},
                                             {"already_present", true},
                                             {"previous_index", static_cast<std::int64_t>(k) + 1},
                                             {"list", road.handle().json},
                                             {"items", road.namesAfter()}};
                outcome.payload.merge(road.tabPayload());
                outcome.warnings = notes;
                // Comparing the lists covers both a call without a position and a move to the
                // place where the item already is. Either way the report ends here, with the notes
                // but without the list warnings.
                if (road.after() == road.before()) {
                    outcome.summary = "Nothing to change: " + words + " is already in the " +
                                      road.handle().name + ", at position " +
                                      std::to_string(k + 1) + ".";
                    return outcome;
                }
                outcome.summary = words + " was already in the " + road.handle().name +
                                  "; moved it from position " + std::to_string(k + 1) +
                                  " to position " + std::to_string(j + 1) + road.sharedNote() + ".";
                for (std::string &warning : road.listWarnings()) {
                    outcome.warnings.push_back(std::move(warning));
                }
                return outcome;
            };
            if (!position) {
                return ItemChange::nothing(report);
            }
            // The move needs k as well as the position, because the item still occupies a place in
            // the list it is moved within.
            const std::int64_t destination = moveDestination(*position, k, current, handle.name);
            return ItemChange::change([id = existing.id, destination](
                                          DockLayout &layout) { layout.move(id, destination); },
                                      report);
        }

        // Counts the item to come, hence the 1. The check stands after the branch above, so a full
        // list still accepts a call for an item it holds.
        construction.checkListLimit(static_cast<std::int64_t>(current.items.size()) + 1,
                                    handle.name);
        const std::size_t n = current.items.size();
        // Holds unless a position was given, which overrides it in the switch.
        std::size_t index = defaultIndex(item, current);
        if (position) {
            using Kind = ReferenceResolver::Position::Kind;
            switch (position->kind) {
            case Kind::number: {
                const std::int64_t p = position->number;
                // Numbers count from 1 and may point one past the end: with 3 items 4 is allowed
                // and becomes index 3, the end, while 0 and 5 are refused. The message repeats the
                // number as written if that is known.
                if (p < 1 || p > static_cast<std::int64_t>(n) + 1) {
                    const std::string written =
                        position->written.empty() ? std::to_string(p) : position->written;
                    throw ControlError(
                        ControlErrorCode::invalidPosition,
                        "Position " + written + " is outside the " + handle.name + ", which has " +
                            ControlEngine::plural(static_cast<std::int64_t>(n), "item") + ".",
                        "Use a number from 1 to " + std::to_string(n + 1) +
                            ", or \"start\" / \"end\".",
                        JSONObject{
                            {"parameter", "position"},
                            {"allowed",
                             JSONObject{{"min", 1}, {"max", static_cast<std::int64_t>(n) + 1}}}});
                }
                index = static_cast<std::size_t>(p - 1);
                break;
            }
            case Kind::start:
                index = 0;
                break;
            case Kind::end:
                index = n;
                break;
            case Kind::relative:
                // The position names a listed item: before the one at index 2 means index 2, which
                // pushes it back, and after it means 3.
                index = position->index + (position->after ? 1 : 0);
                break;
            }
        }
        std::vector<std::string> warnings;
        // Reached for an item that is really added; one already in the list is reported without
        // this warning.
        if (auto warning = construction.riskWarning(item)) {
            warnings.push_back(std::move(*warning));
        }
        // Has to run before the next line, since it may add the note about a flexible spacer. The
        // warnings then come in a fixed order: the risk of the item, the notes, and in the report
        // those of the list.
        const std::string words = addedWords(item, notes);
        warnings.insert(warnings.end(), notes.begin(), notes.end());
        return ItemChange::change(
            [item, index](DockLayout &layout) {
                // Both lambdas hold their own copies of the item, index, words and warnings,
                // because they run after this scope has ended.
                layout.insert(item, static_cast<std::int64_t>(index));
            },
            [id = item.id, index, words, warnings](ItemRoad &road) {
                // The report states where the item ended up, found by its id, and not merely where
                // it was meant to go. Added at index 3 to a list of 3 it reads "at position 4 of
                // 4".
                const std::size_t j = road.after().index(id).value_or(index);
                OperationOutcome outcome;
                outcome.payload =
                    JSONObject{{"item", road.reports().itemJSON(road.after().items.at(j), j)},
                               {"list", road.handle().json},
                               {"items", road.namesAfter()}};
                outcome.payload.merge(road.tabPayload());
                outcome.summary = "Added " + words + " to the " + road.handle().name +
                                  " at position " + std::to_string(j + 1) + " of " +
                                  std::to_string(road.after().items.size()) + road.sharedNote() +
                                  ".";
                outcome.warnings = warnings;
                for (std::string &warning : road.listWarnings()) {
                    outcome.warnings.push_back(std::move(warning));
                }
                return outcome;
            });
    });
}

} // namespace moorlane
