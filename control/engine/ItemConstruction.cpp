/*
 * Turns the words a caller gives into dock items: one target, a whole list or the members of a
 * group. Building a list or a group sorts out reserved words first and leaves the rest to
 * makeItem, which tells paths from names and asks the environment what is really there. Where the
 * current list or group already holds the same target, the stored item is returned in place of the
 * new one, so its ID and its own settings survive. Size limits, risks and the fit with an Action
 * Pad are separate checks that building does not run, so callers have to make them. What cannot be
 * accepted is thrown as a ControlError, and no settings are written here.
 */
#include "control/engine/ItemConstruction.h"

#include "control/engine/ItemWords.h"
#include "control/engine/ListHandle.h"
#include "control/engine/ReferenceResolver.h"
#include "control/engine/internal/ItemText.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/StackWords.h"
#include "control/foundation/TextFold.h"
#include "core/environment/Capability.h"
#include "core/model/ApplicationFolders.h"
#include "core/settings/DockSettings.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "foundation/Url.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace moorlane {

namespace {

// A web address or another link ("https://…", "mailto:…"), which names no application.
bool looksLikeLink(std::string_view target) {
    // A link needs a scheme in front of its first colon, and a scheme starts with a letter, so
    // ":x" and "/a:b" are ruled out at once. The cast matters because isalpha is undefined for
    // negative values, which bytes of non-ASCII text can be.
    const std::size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(target.front()))) {
        return false;
    }
    // Only characters that a URL scheme may hold are accepted; a name such as "My App: Pro" fails
    // at the blank.
    for (const char c : target.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    const std::string_view rest = target.substr(colon + 1);
    return rest.starts_with("//") || (target.substr(0, colon) == "mailto" && !rest.empty());
}

// The limit applies to the text alone; the quotes are added afterwards, so the closing one is not
// lost when the text is cut.
std::string inQuotes(std::string_view text, std::size_t limit = internal::itemEchoLimit) {
    return "\"" + TextFold::shown(text, limit) + "\"";
}

JSONObject parameterDetail(std::string_view parameter) {
    return JSONObject{{"parameter", parameter}};
}

// "an app", "a folder", ...: a kind as the messages name it.
std::string kindWords(DockItemKind kind) {
    return kind == DockItemKind::app ? "an app" : "a " + std::string(rawValue(kind));
}

// How names of groups and tabs are compared with what a caller typed.
bool isWholeNumber(std::string_view text) {
    // Accepts "12", " 12 ", "+3" and "-1"; refuses an empty text, a sign alone, "1.5" and "3D". At
    // most one sign is removed.
    text = unicode::trimWhitespaceAndNewlines(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The app, folder or file of the list that a word names as an item reference does, whether or
// not its target is still there; nothing when none or several match. A number is a position
// to the resolver, never a name here.
std::optional<DockItem> listedItem(const std::string &word, const DockLayout &targets,
                                   const ReferenceResolver &resolver) {
    // The resolver would read a number as a position in the reduced list passed here, which is not
    // the list the caller sees. Such a word therefore goes on to makeItem, where an application
    // called "1234" can still be found.
    if (targets.items.empty() || isWholeNumber(word)) {
        return std::nullopt;
    }
    try {
        // The index counts within targets and means nothing in the full list, so the item itself
        // is returned.
        return targets.items[resolver.itemIndex(JSONValue(word), targets, "list", "items")];
    } catch (const ControlError &) {
        return std::nullopt;
    }
}

} // namespace

ItemConstruction::ItemConstruction(ControlEnvironment &environment, CallStyle style)
    : environment_(environment), style_(style) {}

// Decides two things that must agree: makeItem refuses folders and files by path when this is
// false, and appNotFoundHint then does not suggest passing one.
bool ItemConstruction::itemsByPathAvailable() const {
    return environment_.runtime().availability(Capability::itemsByPath).isAvailable();
}

// A target that starts with / or ~ is a path; anything else is an application's name or bundle ID.
// The kind does not steer what is looked for, apart from refusing a folder or file without a path:
// it is an expectation, checked against the item once that is known. The parameter is the name
// under which errors report the argument.
DockItem ItemConstruction::makeItem(std::string_view target, std::optional<DockItemKind> kind,
                                    std::string_view parameter) const {
    const std::string text(unicode::trimWhitespaceAndNewlines(target));
    if (text.empty()) {
        throw ControlError(ControlErrorCode::invalidArgument, "The target is empty.",
                           "Give an app name (\"Safari\"), a bundle id (\"com.apple.Safari\") or "
                           "a path.",
                           parameterDetail(parameter));
    }

    DockItem item;
    if (text.front() == '/' || text.front() == '~') {
        // "~name" would be another user's home folder, which is not looked up: taken as written
        // it would name a file relative to wherever this process happens to run.
        const bool otherHome = text.front() == '~' && text != "~" && !text.starts_with("~/");
        // For the form "~name" this stays empty and no item is looked up, so the target ends as a
        // path that does not exist.
        std::string path;
        if (!otherHome) {
            const std::string home = environment_.homeDirectory();
            // With the home folder /Users/me, "~/Downloads" loses its first two characters and
            // becomes /Users/me/Downloads; "~" alone becomes the home folder.
            const std::string expanded = text == "~"           ? home
                                         : text.front() == '~' ? home + "/" + text.substr(2)
                                                               : text;
            path = standardizedPath(expanded, "/");
        }
        // Both forms are measured, because putting the home folder in front can push a text that
        // was short enough over the limit. This happens before the file system is asked.
        if (text.size() > static_cast<std::size_t>(DockItem::maxPathLength) ||
            path.size() > static_cast<std::size_t>(DockItem::maxPathLength) ||
            !DockItem::hasStorablePathText(text) || !DockItem::hasStorablePathText(path)) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               "The path is longer than 4096 bytes or contains control "
                               "characters.",
                               "Pass a normal absolute path such as \"/Applications/Safari.app\".",
                               parameterDetail(parameter));
        }
        const std::optional<ItemInfo> info = otherHome ? std::nullopt : environment_.itemInfo(path);
        if (!info) {
            throw ControlError(ControlErrorCode::pathNotFound,
                               "Nothing exists at " + TextFold::shown(text, 300) + ".",
                               "Check the path. Apps can also be given by name or bundle id, e.g. "
                               "\"Safari\" or \"com.apple.Safari\".",
                               parameterDetail(parameter));
        }
        // Applications pass without this test. The path has already been found at this point, so a
        // mistyped folder is reported as missing and not as unavailable.
        if (info->kind != DockItemKind::app) {
            if (!itemsByPathAvailable()) {
                throw ControlError(ControlErrorCode::unavailable,
                                   "Folders and files cannot be added by path: the app sandbox "
                                   "only grants access to what the user hands over.",
                                   "Ask the user to drag the folder or file onto a dock. Apps can "
                                   "be added by name.",
                                   parameterDetail(parameter));
            }
            // The random ID is provisional: items and groupMembers replace the whole item if the
            // current list or group has one with the same target.
            item = DockItem{
                .id = Uuid::random(), .kind = info->kind, .path = path, .name = info->name};
        } else if (auto app = environment_.resolveApplication(path)) {
            // The resolved application supplies path and name. Its bundle ID is preferred, and the
            // one read from the path fills in when it has none.
            item = DockItem::app(std::move(app->path),
                                 app->bundleID ? std::move(app->bundleID) : info->bundleID,
                                 std::move(app->name));
        } else {
            // An application that exists on disk but cannot be resolved is still accepted, with
            // what the look at its path gave.
            item = DockItem::app(path, info->bundleID, info->name);
        }
    } else {
        // Refused before the lookup: a word like "Downloads" with kind folder would otherwise be
        // searched among the applications, and the answer would miss the point.
        if (kind == DockItemKind::folder || kind == DockItemKind::file) {
            throw ControlError(
                ControlErrorCode::invalidArgument,
                "A " + std::string(rawValue(*kind)) + " needs a path, not " + inQuotes(text) + ".",
                "Pass the full path as target, e.g. \"~/Downloads\".", parameterDetail(parameter));
        }
        // Checked before the text is used for the search and for suggestions.
        if (text.size() > static_cast<std::size_t>(DockItem::maxNameLength)) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               "The target is " + std::to_string(text.size()) +
                                   " bytes long; an app name or bundle id has at most 200.",
                               "Give an app name (\"Safari\"), a bundle id (\"com.apple.Safari\") "
                               "or a path starting with / or ~.",
                               parameterDetail(parameter));
        }
        auto app = environment_.resolveApplication(text);
        if (!app) {
            // The suggestions go out twice: as a list in the details for a program to choose from,
            // and as a sentence in the hint, for which appNotFoundHint asks for them itself.
            const std::vector<std::string> suggestions = environment_.applicationSuggestions(text);
            JSONObject details = parameterDetail(parameter);
            if (!suggestions.empty()) {
                details.set("candidates", JSONValue::strings(suggestions));
            }
            throw ControlError(ControlErrorCode::appNotFound,
                               "No application matches " + inQuotes(text) + ".",
                               appNotFoundHint(text), std::move(details));
        }
        item = DockItem::app(std::move(app->path), std::move(app->bundleID), std::move(app->name));
    }

    // Applies to paths and names alike. If nothing is left of the name after limiting, it is
    // removed altogether, so an item has either a usable name or none.
    if (item.name) {
        std::string name = TextHygiene::limited(std::move(*item.name));
        item.name = name.empty() ? std::nullopt : std::optional(std::move(name));
    }
    // Detection has the last word. A folder passed with kind file gives "is a folder, not a file",
    // and the error points at kind, not at the target.
    if (kind && item.kind != *kind) {
        throw ControlError(
            ControlErrorCode::invalidArgument,
            inQuotes(text) + " is " + kindWords(item.kind) + ", not " + kindWords(*kind) + ".",
            "Leave kind out; it is detected from the target.", parameterDetail("kind"));
    }
    return item;
}

// Put together from optional sentences. Each optional one in front ends with a blank, so they can
// be combined or left out freely before the fixed advice that follows.
std::string ItemConstruction::appNotFoundHint(const std::string &target) const {
    const bool byPath = itemsByPathAvailable();
    std::string hint;
    // Catches a folder that was named without its path: for "Downloads" it looks in the home
    // folder and, if there is a folder of that name, proposes "~/Downloads". A target with a slash
    // is not tried.
    if (byPath && target.find('/') == std::string::npos) {
        const std::string path = standardizedPath(environment_.homeDirectory() + "/" + target, "/");
        // Only a path that could be stored is looked at.
        if (DockItem::hasStorablePathText(path)) {
            const auto info = environment_.itemInfo(path);
            if (info && info->kind == DockItemKind::folder) {
                hint += "There is a folder \"~/" +
                        TextFold::shown(target, internal::itemEchoLimit) +
                        "\": pass that path as target to add the folder. ";
            }
        }
    }
    if (looksLikeLink(target)) {
        hint += "A link cannot be added by this command: links are made in Moorlane's settings "
                "window. ";
    }
    const std::vector<std::string> suggestions = environment_.applicationSuggestions(target);
    if (!suggestions.empty()) {
        hint += "Did you mean: ";
        for (std::size_t i = 0; i < suggestions.size(); ++i) {
            hint += (i > 0 ? ", " : "") + TextFold::shown(suggestions[i], internal::itemEchoLimit);
        }
        hint += "? ";
    }
    hint += "Use the exact app name, the bundle id (e.g. \"com.apple.Safari\") or the full path "
            "to the .app.";
    if (byPath) {
        hint += " For a folder or file pass its path, e.g. \"~/Downloads\".";
    }
    hint += " For the Trash or a separator pass ";
    // The same advice in the form that fits the caller: arguments for a tool, options for the
    // command line.
    hint += style_ == CallStyle::tool ? "kind \"trash\" / \"separator\" and no target"
                                      : "--trash / --separator instead of a name";
    hint += ".";
    return hint;
}

// Builds the list in the order of the words; an item of the current list that no word names is
// missing from the result. The order of the tests matters: reserved words, widgets and groups come
// first, then items already listed, and only what remains is looked up as something new.
std::vector<DockItem> ItemConstruction::items(const std::vector<std::string> &words,
                                              const DockLayout &current,
                                              const ReferenceResolver &resolver) const {
    // The current list is split by how its items are found again. Separators and spacers have no
    // target and are handed out one by one; apps, folders and files are found by name. The other
    // kinds are in neither part, because their branches below look at the current list or make a
    // new item.
    std::vector<DockItem> pool;
    DockLayout targets;
    for (const DockItem &item : current.items) {
        if (item.kind == DockItemKind::separator || item.kind == DockItemKind::spacer) {
            pool.push_back(item);
        } else if (item.kind == DockItemKind::app || item.kind == DockItemKind::folder ||
                   item.kind == DockItemKind::file) {
            targets.items.push_back(item);
        }
    }
    // A separator or spacer of the list, used up in order, else a new one.
    const auto plain = [&pool](DockItemKind kind, std::optional<SpacerSize> size) {
        // A spacer without a size counts as small, so it takes over a small spacer only. With two
        // separators in the list and three asked for, the first two keep their IDs and the third
        // is new.
        const SpacerSize asked = size.value_or(SpacerSize::small);
        const auto found = std::find_if(pool.begin(), pool.end(), [&](const DockItem &item) {
            return item.kind == kind &&
                   (kind != DockItemKind::spacer || item.effectiveSpacerSize() == asked);
        });
        if (found != pool.end()) {
            // Copied before the erase, which would leave the iterator invalid. Removing it from
            // the pool keeps the same stored item from being used twice.
            DockItem item = *found;
            pool.erase(found);
            return item;
        }
        return kind == DockItemKind::separator ? DockItem::separator() : DockItem::spacer(asked);
    };

    std::vector<DockItem> result;
    result.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        // Texts count from 1 and parameter names from 0: the third word is "entry 3" and
        // "items[2]".
        const std::string entry = std::to_string(i + 1);
        DockItem made;
        if (const auto special = ItemWords::specialItem(word)) {
            made = special->kind == DockItemKind::trash ? DockItem::trash()
                                                        : plain(special->kind, special->size);
        } else if (const auto widget = ItemWords::widgetReference(word)) {
            // A widget that is already in the list may stay even where new ones are refused;
            // otherwise a mere reordering of such a list would fail.
            const bool shown =
                std::any_of(current.items.begin(), current.items.end(), [&](const DockItem &item) {
                    return item.kind == DockItemKind::widget && item.widget == *widget;
                });
            if (!shown) {
                refuseUnprobedWidget();
            }
            made = DockItem::widgetItem(*widget);
        } else if (const auto groupName = ItemWords::groupReference(word)) {
            // A group can only be kept here, not created, since a word carries no members. Its
            // folded name must match exactly one group of the list.
            const std::string wanted = internal::foldedName(*groupName);
            std::vector<const DockItem *> groups;
            std::vector<const DockItem *> matches;
            for (const DockItem &item : current.items) {
                if (item.kind == DockItemKind::group) {
                    groups.push_back(&item);
                    if (internal::foldedName(ReferenceResolver::name(item)) == wanted) {
                        matches.push_back(&item);
                    }
                }
            }
            const std::string parameter = "items[" + std::to_string(i) + "]";
            if (matches.empty()) {
                std::vector<std::string> names;
                std::vector<std::string> shownNames;
                // The details get the full names, which can be passed back unchanged; the hint
                // gets shortened ones.
                for (const DockItem *group : groups) {
                    names.push_back(ReferenceResolver::name(*group));
                    shownNames.push_back(TextFold::shown(names.back(), internal::itemEchoLimit));
                }
                std::string hint =
                    names.empty()
                        ? "The list has no group. "
                        : "Groups in the list: " + TextFold::alternatives(shownNames, 5) + ". ";
                hint += "\"group:<name>\" keeps a group that is already there; create a new one "
                        "with " +
                        style_.name("add_item") + " (kind group) afterwards.";
                throw ControlError(ControlErrorCode::itemNotFound,
                                   "The list has no group called " + inQuotes(*groupName) +
                                       " (entry " + entry + " of items).",
                                   std::move(hint),
                                   JSONObject{{"parameter", parameter},
                                              {"candidates", JSONValue::strings(names)}});
            }
            if (matches.size() > 1) {
                throw ControlError(ControlErrorCode::ambiguousItem,
                                   std::to_string(matches.size()) +
                                       " groups in the list are called " + inQuotes(*groupName) +
                                       " (entry " + entry + " of items).",
                                   "Rename one of them with " + style_.name("update_item") +
                                       " (item = its index, name = the new name), then repeat "
                                       "this call.",
                                   parameterDetail(parameter));
            }
            const Uuid &id = matches.front()->id;
            // Groups are compared by ID. A repeated word leads to the same stored group, and
            // adding it again would put one ID into the list twice.
            if (std::any_of(result.begin(), result.end(),
                            [&](const DockItem &item) { return item.id == id; })) {
                throw ControlError(ControlErrorCode::invalidArgument,
                                   "The group " + internal::shownName(*matches.front()) +
                                       " appears twice in items (entry " + entry + ").",
                                   "List every group once.", parameterDetail("items"));
            }
            // The stored group is taken over whole, members included.
            made = *matches.front();
        } else if (auto listed = listedItem(word, targets, resolver)) {
            // Matched first, so that an item whose application is gone can still be named.
            made = std::move(*listed);
        } else {
            // No kind is expected, so a path to a folder or file is accepted as well as an
            // application.
            made = makeItem(word, std::nullopt, "items[" + std::to_string(i) + "]");
        }

        // Compares targets, not words, so an application given once by name and once by path is
        // caught when both lead to the same target. Separators and spacers may repeat, which
        // relies on sameTarget being false for two of them.
        if (std::any_of(result.begin(), result.end(),
                        [&](const DockItem &item) { return item.sameTarget(made); })) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               internal::shownName(made) + " appears twice in items (entry " +
                                   entry + ": " + inQuotes(word) + ").",
                               "List every app, folder and file once. Separators and spacers "
                               "may repeat.",
                               parameterDetail("items"));
        }
        // The stored item wins over the one just made. If "Safari" was looked up anew and got a
        // random ID, the listed Safari with its old ID goes into the result.
        const auto existing =
            std::find_if(current.items.begin(), current.items.end(),
                         [&](const DockItem &item) { return item.sameTarget(made); });
        result.push_back(existing != current.items.end() ? *existing : std::move(made));
    }
    return result;
}

// Works like items, but reserved words are refused instead of served. The number of members is not
// checked here; that is the task of checkMemberLimits.
std::vector<DockItem> ItemConstruction::groupMembers(const std::vector<std::string> &words,
                                                     const std::vector<DockItem> &current,
                                                     std::string_view groupName) const {
    std::vector<DockItem> members;
    members.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        const std::string entry = std::to_string(i + 1);
        const std::string parameter = "members[" + std::to_string(i) + "]";
        // Tested before makeItem, which would otherwise search for an application called like the
        // reserved word.
        if (ItemWords::specialItem(word) || ItemWords::groupReference(word) ||
            ItemWords::widgetReference(word)) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               inQuotes(word) + " cannot be a member of a group (entry " + entry +
                                   " of members).",
                               "A group holds apps, files and folders \u2013 no separator, "
                               "spacer, Trash or other group.",
                               parameterDetail(parameter));
        }
        DockItem member = makeItem(word, std::nullopt, parameter).canonicalized();
        // A new member starts without stack settings, icon or tint of its own, whatever makeItem
        // and canonicalizing left in these fields.
        member.stackStyle.reset();
        member.sortKey.reset();
        member.sortAscending.reset();
        member.tileIcon.reset();
        member.tint.reset();
        if (std::any_of(members.begin(), members.end(),
                        [&](const DockItem &item) { return item.sameTarget(member); })) {
            throw ControlError(ControlErrorCode::invalidArgument,
                               internal::shownName(member) +
                                   " appears twice in the members of the group " +
                                   TextFold::shown(groupName, internal::itemEchoLimit) +
                                   " (entry " + entry + ": " + inQuotes(word) + ").",
                               "List every app, file and folder once.", parameterDetail("members"));
        }
        // A member the group already has is returned as it is stored, so the clearing above
        // affects new members only.
        const auto kept = std::find_if(current.begin(), current.end(), [&](const DockItem &item) {
            return item.sameTarget(member);
        });
        members.push_back(kept != current.end() ? *kept : std::move(member));
    }
    return members;
}

// count is the size the group would have, and replacing is the number of its members already
// included in the layout; for a new group that is 0.
void ItemConstruction::checkMemberLimits(std::int64_t count, const DockLayout &layout,
                                         std::int64_t replacing, std::string_view groupName) const {
    if (count > DockLayout::maxGroupMembers) {
        throw ControlError(
            ControlErrorCode::limitReached,
            "The group " + TextFold::shown(groupName, internal::itemEchoLimit) + " would have " +
                std::to_string(count) + " members; the app allows at most 64 in one group.",
            "Pass fewer members, or make a second group. Nothing was changed.",
            JSONObject{{"parameter", "members"},
                       {"allowed", JSONObject{{"max", DockLayout::maxGroupMembers}}}});
    }
    // Example: the list holds 590 members, 20 of them in this group, which is to have 35. 590 - 20
    // + 35 = 605, more than the 600 the message names, so it is refused although the group itself
    // is small enough. The cast comes first so that the subtraction is signed.
    const std::int64_t total = static_cast<std::int64_t>(layout.memberCount()) - replacing + count;
    if (total > DockLayout::maxGroupMembersPerList) {
        throw ControlError(
            ControlErrorCode::limitReached,
            "The groups of this list would have " + std::to_string(total) +
                " members together; the app allows at most 600 in one list.",
            "Remove members you no longer need with " + style_.name("update_item") +
                " (remove_members). Nothing was changed.",
            JSONObject{{"parameter", "members"},
                       {"allowed", JSONObject{{"max", DockLayout::maxGroupMembersPerList}}}});
    }
}

// The count is that of the list after the change, and exactly the maximum is still allowed. The
// test and the details use the constant while the sentence spells the number out, so the two have
// to be kept in step, as in checkMemberLimits.
void ItemConstruction::checkListLimit(std::int64_t count, std::string_view listName) const {
    if (count <= DockLayout::maxItemsPerList) {
        return;
    }
    throw ControlError(ControlErrorCode::limitReached,
                       "The " + std::string(listName) + " would have " + std::to_string(count) +
                           " items; the app allows at most 300 in one list.",
                       "Remove items you no longer need with " + style_.name("remove_item") +
                           ", or pass a shorter list.",
                       JSONObject{{"allowed", JSONObject{{"max", DockLayout::maxItemsPerList}}}});
}

// Only reads the arguments. A field that was not given stays empty, and apply then leaves that
// property of the item alone.
StackFields ItemConstruction::stackFields(const Arguments &arguments) {
    StackFields fields;
    if (const auto style = arguments.choice("style", OperationTable::stackStyles())) {
        fields.style = fromRaw<StackStyle>(*style);
    }
    if (const auto sort = arguments.choice("sort", OperationTable::sortKeys())) {
        fields.sort = StackWords::sortKey(*sort);
    }
    // Kept as a word because three cases must stay distinct: "default" clears the stored
    // direction, the other two set it, and an absent argument changes nothing.
    fields.order = arguments.choice("order", {"default", "ascending", "descending"});
    if (const auto icon = arguments.choice("icon", OperationTable::tileIcons())) {
        fields.icon = StackWords::tileIcon(*icon);
    }
    return fields;
}

// The sort key is handled before the order. A new key drops the old direction, and an order given
// in the same call then sets the new one; the other way round, the reset would wipe out what was
// asked for.
void ItemConstruction::apply(const StackFields &fields, DockItem &item) {
    if (fields.style) {
        item.stackStyle = fields.style;
    }
    if (fields.sort) {
        // Compared with the key in effect, not the stored one: naming the key an item already
        // sorts by, even if only by default, keeps its direction. An item sorted descending that
        // changes its key without an order goes back to the default direction.
        if (*fields.sort != item.effectiveSortKey()) {
            item.sortAscending.reset();
        }
        item.sortKey = fields.sort;
    }
    if (fields.order == "ascending") {
        item.sortAscending = true;
    } else if (fields.order == "descending") {
        item.sortAscending = false;
    } else if (fields.order == "default") {
        item.sortAscending.reset();
    }
    if (fields.icon) {
        item.tileIcon = fields.icon;
    }
    // Done last, so that canonicalizing sees the fields in their final combination.
    item = std::move(item).canonicalized();
}

// At most one risk is reported, and only for a file or an application with a path; items of other
// kinds give none.
std::optional<ItemRisk> ItemConstruction::risk(const DockItem &item) const {
    if (!item.path) {
        return std::nullopt;
    }
    if (item.kind == DockItemKind::file && environment_.runsWhenOpened(*item.path)) {
        return ItemRisk::runsWhenOpened;
    }
    // The home folder is passed along because the test for application folders depends on whose
    // home it is.
    if (item.kind == DockItemKind::app &&
        !ApplicationFolders::contains(*item.path, environment_.homeDirectory())) {
        return ItemRisk::outsideApplicationFolders;
    }
    return std::nullopt;
}

std::optional<std::string> ItemConstruction::riskWarning(const DockItem &item) const {
    const auto found = risk(item);
    if (!found) {
        return std::nullopt;
    }
    // The whole path: the user is to see exactly what a click starts.
    const std::string path = TextFold::shown(*item.path, DockItem::maxPathLength);
    if (*found == ItemRisk::runsWhenOpened) {
        return internal::shownName(item) + " is a script or program, not a document: " + path +
               ". A click on the item runs it (Moorlane asks the user once before it does). Tell "
               "the user this path before they use it.";
    }
    // Reached for the one other risk that exists in risk. A further kind of risk needs its own
    // branch above, or it would be described as an application.
    return internal::shownName(item) + " is an app outside the usual application folders: " + path +
           ". A click on the item starts whatever lies at that path. Tell the user this path "
           "before they use it.";
}

// Does nothing outside the sandbox and throws for every widget inside it. It does not know which
// widgets are already in a list, so the caller has to make that exception, as items does.
void ItemConstruction::refuseUnprobedWidget() const {
    if (!environment_.runtime().sandboxed()) {
        return;
    }
    throw ControlError(
        ControlErrorCode::unavailable,
        "Widgets are not available here: It has not been verified inside the App Sandbox yet, so "
        "the app does not offer it there.",
        "Tell the user; there is no other way from here. Nothing was changed.",
        JSONObject{{"parameter", "widget"},
                   {"unavailable_code",
                    Availability::unavailable(Unavailability::notVerifiedInSandbox).code()}});
}

// Only a list that belongs to one dock can be an Action Pad's. A handle without a dock ID, an
// unknown dock and an ordinary dock all pass unchecked.
void ItemConstruction::requireActionPadFit(const std::vector<DockItem> &items,
                                           const ListHandle &handle, const DockSettings &settings) {
    if (!handle.dockID) {
        return;
    }
    const std::optional<DockConfig> dock = settings.dock(*handle.dockID);
    if (!dock || !dock->isActionPad()) {
        return;
    }
    for (const DockItem &item : items) {
        // The permitted kinds are listed and the rest is refused, folders, files, groups and the
        // Trash among them. A newly added kind is therefore kept out of Action Pads until it is
        // named here. The continue goes on with the next item of the loop.
        switch (item.kind) {
        case DockItemKind::app:
        case DockItemKind::separator:
        case DockItemKind::spacer:
        case DockItemKind::widget:
        case DockItemKind::action:
            continue;
        default:
            throw ControlError(ControlErrorCode::invalidArgument,
                               "An Action Pad holds only apps and action and information tiles; "
                               "add folders, files and links to a dock.",
                               "Use a dock for folders, files, links and groups; put apps and "
                               "widgets in the Action Pad.",
                               parameterDetail("dock"));
        }
    }
}

} // namespace moorlane
