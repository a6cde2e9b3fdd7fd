/*
 * Holds the editing rules for a dock's ordered tile list: finding tiles, inserting, moving,
 * grouping and ungrouping them, and the pass that rebuilds the list within given limits. The
 * methods work on one vector, `items`, whose groups carry their members by value, so tiles are
 * found by linear scan and an index goes stale after the next insertion or removal. Edits name a
 * tile by ID and leave the list as it was when that ID is unknown. Inserting and grouping do not
 * clean texts or paths; `sanitize` does that, and `decode` does not call it.
 */
#include "core/model/DockLayout.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/model/DecodeLedger.h"
#include "core/model/DockLink.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace moorlane {

namespace {

// Positions come from callers (drags, the control command) and are clamped, never trusted.
std::size_t clampedPosition(std::int64_t position, std::size_t count) {
    // The result lies between 0 and `count` inclusive, so it is a valid insertion gap, `count`
    // meaning the end. With four tiles, -3 gives 0, 2 stays 2 and 9 gives 4. Negative values must
    // leave first, because the cast to unsigned below would turn them into huge ones.
    if (position <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(position) >= count ? count
                                                         : static_cast<std::size_t>(position);
}

// Stops at the smallest value instead of overflowing, which is undefined for signed integers. It
// guards a positive `b`; the caller here passes a count.
std::int64_t saturatingSubtract(std::int64_t a, std::int64_t b) {
    if (b > 0 && a < std::numeric_limits<std::int64_t>::min() + b) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return a - b;
}

// These are the kinds that point at a path, which `MemberTargets` relies on when it reads the path
// of a member.
bool isMemberKind(DockItemKind kind) {
    return kind == DockItemKind::app || kind == DockItemKind::file || kind == DockItemKind::folder;
}

// A member tile has no stack options and no colour.
void clearStackOptions(DockItem &item) {
    item.stackStyle.reset();
    item.sortKey.reset();
    item.sortAscending.reset();
    item.tileIcon.reset();
    item.tint.reset();
}

// Canonical form alone may keep a folder's stack options, since a folder tile uses them in the
// list itself; they are cleared afterwards for its place in a group.
DockItem asMember(DockItem item) {
    DockItem member = std::move(item).canonicalized();
    clearStackOptions(member);
    return member;
}

bool hasSameTarget(const std::vector<DockItem> &list, const DockItem &item) {
    return std::any_of(list.begin(), list.end(),
                       [&](const DockItem &other) { return other.sameTarget(item); });
}

void cleanName(DockItem &item) {
    if (item.name) {
        // Cleaning can leave nothing of a name. An empty one becomes absent, so the tile falls
        // back to its target's own name.
        item.name = TextHygiene::limited(std::move(*item.name));
        if (item.name->empty()) {
            item.name.reset();
        }
    }
}

bool isAudioKind(DockActionKind kind) {
    return kind == DockActionKind::audioOutput || kind == DockActionKind::audioInput;
}

// An audio action without a device it can name could never be stored: the document's
// validation refuses it. The identifier is cleaned, never clipped, since a shortened one would
// name another device.
bool cleanAudioDevice(DockAction &action) {
    // Other kinds need no device and pass unchanged.
    if (!isAudioKind(action.kind)) {
        return true;
    }
    if (!action.deviceUID) {
        return false;
    }
    action.deviceUID = TextHygiene::clean(std::move(*action.deviceUID));
    // The cleaned text is measured, in UTF-8 bytes: an identifier of 200 bytes passes and one of
    // 201 is refused. Whitespace alone counts as no device.
    return !unicode::trimWhitespaceAndNewlines(*action.deviceUID).empty() &&
           static_cast<std::int64_t>(action.deviceUID->size()) <= DockItem::maxNameLength;
}

// Brings an action back into the form its constructors give (fields may have been assigned
// freely since), leaving out audio steps without a usable device; false when the action itself
// is an audio action without one.
bool cleanAction(DockAction &action) {
    if (!cleanAudioDevice(action)) {
        return false;
    }
    // Stays absent when the action has no step list. A present list whose steps are all left out
    // is passed on as an empty one.
    std::optional<std::vector<DockActionStep>> steps;
    if (action.steps) {
        steps.emplace();
        for (DockActionStep &step : *action.steps) {
            if (cleanAudioDevice(step.action)) {
                // The step's action is rebuilt from its kind and device alone, so steps nested
                // inside a step are not carried over.
                steps->emplace_back(DockAction(step.action.kind, std::move(step.action.deviceUID)),
                                    step.pause);
            }
        }
    }
    action = DockAction(action.kind, std::move(action.deviceUID), std::move(steps));
    return true;
}

// The ID is taken as it is unless an earlier item or member already has it.
void makeIDUnique(DockItem &item, std::unordered_set<Uuid> &seen) {
    // The first holder keeps the ID and later ones get a random one, so the order of calls decides
    // which tile remains reachable under its old ID.
    if (seen.contains(item.id)) {
        item.id = Uuid::random();
    }
    seen.insert(item.id);
}

// What `sameTarget` answers against every member kept so far, from hash sets of canonical (NFC)
// texts, so that rebuilding a long group stays linear. Holds application, file and folder tiles
// with a path, which is all a group keeps.
class MemberTargets {
  public:
    // The item must have a path, since it is read unchecked; `rebuildMembers` runs `cleanTarget`
    // first for that reason. Kinds have separate sets, so a file and a folder with the same path
    // count as different targets.
    bool containsSameTarget(const DockItem &item) const {
        const std::string path = unicode::nfc(*item.path);
        switch (item.kind) {
        case DockItemKind::app:
            // Two applications compare by bundle identifier when both have one, else by path.
            if (item.bundleID) {
                // The second lookup covers kept applications without an identifier, which compare
                // by path. If the kept one has path P and identifier B, a candidate with P and
                // identifier C is a different target, while a candidate with P and no identifier
                // is the same one.
                return bundleIDs_.contains(unicode::nfc(*item.bundleID)) ||
                       appPathsWithoutBundleID_.contains(path);
            }
            return appPaths_.contains(path);
        case DockItemKind::folder:
            return folderPaths_.contains(path);
        case DockItemKind::file:
            return filePaths_.contains(path);
        default:
            return false;
        }
    }

    void insert(const DockItem &item) {
        std::string path = unicode::nfc(*item.path);
        switch (item.kind) {
        case DockItemKind::app:
            if (item.bundleID) {
                bundleIDs_.insert(unicode::nfc(*item.bundleID));
            } else {
                // The path is copied here because it is needed again for `appPaths_`, which takes
                // every application's path whether or not it has an identifier.
                appPathsWithoutBundleID_.insert(path);
            }
            appPaths_.insert(std::move(path));
            break;
        case DockItemKind::folder:
            folderPaths_.insert(std::move(path));
            break;
        case DockItemKind::file:
            filePaths_.insert(std::move(path));
            break;
        default:
            break;
        }
    }

  private:
    std::unordered_set<std::string> bundleIDs_;
    std::unordered_set<std::string> appPaths_;
    std::unordered_set<std::string> appPathsWithoutBundleID_;
    std::unordered_set<std::string> folderPaths_;
    std::unordered_set<std::string> filePaths_;
};

// Replaces the group's members with the cleaned, distinct ones. `budget` is shared by all groups
// of one `sanitize` call and falls by one per kept member: with a budget of 5, groups of four and
// three valid members keep four and one.
void rebuildMembers(DockItem &group, std::int64_t groupLimit, std::int64_t &budget,
                    std::unordered_set<Uuid> &seen) {
    std::vector<DockItem> kept;
    MemberTargets keptTargets;
    if (group.members) {
        // The limit cuts by position before any check, so a refused member still uses up its place
        // among the first `groupLimit`.
        const std::size_t considered = clampedPosition(groupLimit, group.members->size());
        kept.reserve(considered);
        for (std::size_t i = 0; i < considered && budget > 0; ++i) {
            DockItem &member = (*group.members)[i];
            if (!isMemberKind(member.kind)) {
                continue;
            }
            DockItem candidate = asMember(std::move(member));
            cleanName(candidate);
            // The order matters: `cleanTarget` guarantees a path and cleans the bundle identifier,
            // and the duplicate test then compares that cleaned form.
            if (!DockLayout::cleanTarget(candidate) || keptTargets.containsSameTarget(candidate)) {
                continue;
            }
            // Runs after the refusals above, so a dropped member does not reserve its ID.
            makeIDUnique(candidate, seen);
            keptTargets.insert(candidate);
            kept.push_back(std::move(candidate));
            --budget;
        }
    }
    // The list is set even when nothing was kept, so a group comes out with an empty member list
    // rather than an absent one.
    group.members = std::move(kept);
}

// Gives tiles and their members one common ID, so that comparing two items ignores identity.
void clearIDs(DockItem &item) {
    item.id = Uuid();
    if (item.members) {
        for (DockItem &member : *item.members) {
            clearIDs(member);
        }
    }
}

void freshenIDs(DockItem &item) {
    item.id = Uuid::random();
    if (item.members) {
        for (DockItem &member : *item.members) {
            freshenIDs(member);
        }
    }
}

} // namespace

// Checks that the path is present, absolute, within the length limit and storable. The references
// are cleaned after these checks, so a refused item is left unchanged.
bool DockLayout::cleanTarget(DockItem &item) {
    if (!item.path || !item.path->starts_with('/') ||
        static_cast<std::int64_t>(item.path->size()) > DockItem::maxPathLength) {
        return false;
    }
    if (!DockItem::hasStorablePathText(*item.path)) {
        return false;
    }
    item.cleanReferences();
    return true;
}

std::optional<std::size_t> DockLayout::index(const Uuid &id) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

// Compares targets, not IDs, and looks at the list's own tiles: an application held inside a group
// does not count.
bool DockLayout::contains(const DockItem &target) const { return hasSameTarget(items, target); }

// Gives the gap after the last application and the groups that follow it. For app, folder, app,
// spacer, group, separator the last application ends at 3 and the group moves the result to 5.
std::size_t DockLayout::appsEnd() const {
    std::size_t end = 0;
    for (std::size_t i = items.size(); i > 0; --i) {
        if (items[i - 1].kind == DockItemKind::app) {
            end = i;
            break;
        }
    }
    // Groups (with spacers between them) right after the applications belong with them.
    std::size_t result = end;
    for (std::size_t i = end; i < items.size(); ++i) {
        if (items[i].kind == DockItemKind::group) {
            // A spacer neither ends the run nor extends it. For app, spacer, separator the result
            // stays 1, in front of the spacer.
            result = i + 1;
        } else if (items[i].kind != DockItemKind::spacer) {
            break;
        }
    }
    return result;
}

std::size_t DockLayout::memberCount() const {
    std::size_t count = 0;
    for (const DockItem &item : items) {
        count += item.groupMembers().size();
    }
    return count;
}

// Returns copies in display order, with a group directly followed by its members. The group's own
// copy still contains those members too.
std::vector<DockItem> DockLayout::allItems() const {
    std::vector<DockItem> all;
    all.reserve(items.size() + memberCount());
    for (const DockItem &item : items) {
        all.push_back(item);
        const auto &members = item.groupMembers();
        all.insert(all.end(), members.begin(), members.end());
    }
    return all;
}

DockLayout DockLayout::compactMapItems(const ItemTransform &transform) const & {
    // The temporary copy selects the overload for expiring objects below; calling through `*this`
    // would select this one again without end.
    return DockLayout(*this).compactMapItems(transform);
}

// Passes the tiles through `transform` and drops those for which it returns nothing. The layout's
// tiles are moved out, so it should not be read afterwards.
DockLayout DockLayout::compactMapItems(const ItemTransform &transform) && {
    DockLayout mapped;
    mapped.items.reserve(items.size());
    for (DockItem &item : items) {
        std::optional<DockItem> result = transform(std::move(item));
        if (!result) {
            continue;
        }
        // The group itself is transformed first, and the members it then holds are passed on one
        // by one. A group losing all its members stays, with an empty list.
        if (result->kind == DockItemKind::group) {
            std::vector<DockItem> given =
                std::move(result->members).value_or(std::vector<DockItem>{});
            std::vector<DockItem> members;
            members.reserve(given.size());
            for (DockItem &member : given) {
                if (std::optional<DockItem> kept = transform(std::move(member))) {
                    members.push_back(std::move(*kept));
                }
            }
            result->members = std::move(members);
        }
        mapped.items.push_back(std::move(*result));
    }
    return mapped;
}

std::optional<Uuid> DockLayout::insert(DockItem item, std::int64_t position) {
    // The duplicate test precedes the size test, so a full list still answers with the ID of the
    // tile already there. That tile is not moved to `position`.
    for (const DockItem &existing : items) {
        if (existing.sameTarget(item)) {
            return existing.id;
        }
    }
    if (static_cast<std::int64_t>(items.size()) >= maxItemsPerList) {
        return std::nullopt;
    }
    // Copied now, since `item` is moved into the list before the return.
    const Uuid id = item.id;
    items.insert(items.begin() +
                     static_cast<std::ptrdiff_t>(clampedPosition(position, items.size())),
                 std::move(item));
    return id;
}

// Inserts the new tiles as a run in their given order and returns how many did not fit. With four
// tiles, a limit of 5 and three new targets, one goes in and the result is 2.
std::int64_t DockLayout::insert(const std::vector<DockItem> &tiles, std::int64_t position,
                                std::int64_t limit) {
    std::size_t at = clampedPosition(position, items.size());
    std::int64_t refused = 0;
    for (const DockItem &tile : tiles) {
        // Looks at the list as it grows, so a target given twice is inserted once; a skipped
        // duplicate does not count as refused.
        if (contains(tile)) {
            continue;
        }
        if (static_cast<std::int64_t>(items.size()) < limit) {
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), tile);
            ++at;
        } else {
            ++refused;
        }
    }
    return refused;
}

std::optional<DockItem> DockLayout::remove(const Uuid &id) {
    const auto i = index(id);
    if (!i) {
        return std::nullopt;
    }
    DockItem removed = std::move(items[*i]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(*i));
    return removed;
}

namespace {

// The drag rule shared by items and members: the destination is a gap of the list as it was.
void moveElement(std::vector<DockItem> &list, std::size_t from, std::int64_t position) {
    std::size_t to = clampedPosition(position, list.size());
    // Taking the tile out shifts later gaps down by one. Moving A in A, B, C, D to position 3
    // gives gap 2 and the order B, C, A, D; positions 0 and 1 both leave A in place.
    if (from < to) {
        --to;
    }
    DockItem moving = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    to = std::min(to, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
}

} // namespace

void DockLayout::move(const Uuid &id, std::int64_t position) {
    if (const auto i = index(id)) {
        moveElement(items, *i, position);
    }
}

void DockLayout::update(const Uuid &id, const std::function<void(DockItem &)> &edit) {
    const auto i = index(id);
    if (!i) {
        return;
    }
    // The edit works on a copy, so the list is untouched if it throws. The ID is put back
    // afterwards, and canonical form clears fields that a changed kind no longer uses. The
    // callback must not add or remove tiles in this layout, because the index found above is used
    // again.
    DockItem edited = items[*i];
    edit(edited);
    edited.id = id;
    items[*i] = std::move(edited).canonicalized();
}

std::optional<DockLayout::MemberPosition> DockLayout::groupContaining(const Uuid &memberID) const {
    for (std::size_t g = 0; g < items.size(); ++g) {
        if (items[g].kind != DockItemKind::group) {
            continue;
        }
        const auto &members = items[g].groupMembers();
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (members[m].id == memberID) {
                return MemberPosition{g, m};
            }
        }
    }
    return std::nullopt;
}

// True means that a new member was added. False also covers a target already in the group, even
// when it was moved to `position`.
bool DockLayout::addMember(DockItem item, const Uuid &groupID,
                           std::optional<std::int64_t> position) {
    const auto g = index(groupID);
    if (!g || items[*g].kind != DockItemKind::group || !isMemberKind(item.kind)) {
        return false;
    }
    DockItem &group = items[*g];
    if (group.members) {
        auto &members = *group.members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (!members[m].sameTarget(item)) {
                continue;
            }
            if (position) {
                DockItem existing = std::move(members[m]);
                members.erase(members.begin() + static_cast<std::ptrdiff_t>(m));
                // The position counts in the list without the moved member, unlike in
                // `moveMember`: moving A in A, B, C to 1 gives B, A, C.
                const std::size_t to = clampedPosition(*position, members.size());
                members.insert(members.begin() + static_cast<std::ptrdiff_t>(to),
                               std::move(existing));
            }
            return false;
        }
    }
    // Checked after the duplicate search, so members of a full group can still be reordered. The
    // second bound covers the members of all groups in the list together.
    if (static_cast<std::int64_t>(group.groupMembers().size()) >= maxGroupMembers ||
        static_cast<std::int64_t>(memberCount()) >= maxGroupMembersPerList) {
        return false;
    }
    auto &members = group.members ? *group.members : group.members.emplace();
    const std::size_t to = position ? clampedPosition(*position, members.size()) : members.size();
    members.insert(members.begin() + static_cast<std::ptrdiff_t>(to), asMember(std::move(item)));
    return true;
}

// The group stays in the list even when its last member is taken out.
std::optional<DockItem> DockLayout::removeMember(const Uuid &memberID, const Uuid &groupID) {
    const auto g = index(groupID);
    if (!g || !items[*g].members) {
        return std::nullopt;
    }
    auto &members = *items[*g].members;
    for (std::size_t m = 0; m < members.size(); ++m) {
        if (members[m].id == memberID) {
            DockItem removed = std::move(members[m]);
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(m));
            return removed;
        }
    }
    return std::nullopt;
}

void DockLayout::moveMember(const Uuid &memberID, const Uuid &groupID, std::int64_t position) {
    const auto g = index(groupID);
    if (!g || !items[*g].members) {
        return;
    }
    auto &members = *items[*g].members;
    for (std::size_t m = 0; m < members.size(); ++m) {
        if (members[m].id == memberID) {
            moveElement(members, m, position);
            return;
        }
    }
}

std::optional<Uuid> DockLayout::makeGroup(std::optional<std::string> name,
                                          const std::vector<Uuid> &ids, std::int64_t position) {
    // A set, used for lookup alone: members follow their order in the list, not the order of
    // `ids`. Unknown IDs and kinds that cannot be members are passed over.
    const std::unordered_set<Uuid> wanted(ids.begin(), ids.end());
    std::vector<DockItem> members;
    std::unordered_set<Uuid> memberIDs;
    std::int64_t pickedBefore = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DockItem &item = items[i];
        if (!wanted.contains(item.id) || !isMemberKind(item.kind)) {
            continue;
        }
        // Every picked tile before the position counts, also those beyond the 64th.
        if (static_cast<std::int64_t>(i) < position) {
            ++pickedBefore;
        }
        if (static_cast<std::int64_t>(members.size()) < maxGroupMembers) {
            members.push_back(asMember(item));
            memberIDs.insert(item.id);
        }
    }
    if (members.empty()) {
        return std::nullopt;
    }
    std::erase_if(items, [&](const DockItem &item) { return memberIDs.contains(item.id); });
    DockItem group = DockItem::group(std::move(name), std::move(members));
    const Uuid id = group.id;
    // `position` is a gap of the list before the tiles were taken out. Grouping A and C of A, B,
    // C, D at position 3 finds two picked tiles before it, so the group goes to gap 1 of B, D,
    // giving B, group, D.
    const std::size_t at =
        clampedPosition(saturatingSubtract(position, pickedBefore), items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(group));
    return id;
}

// Turns an application tile into a group that opens all its members. The group takes that tile's
// place under a new ID, with the application as first member.
std::optional<Uuid> DockLayout::makeBundle(const Uuid &around, const std::vector<DockItem> &with,
                                           std::optional<std::string> name) {
    const auto i = index(around);
    if (!i || items[*i].kind != DockItemKind::app) {
        return std::nullopt;
    }
    std::vector<DockItem> members{items[*i].canonicalized()};
    for (const DockItem &tile : with) {
        if (static_cast<std::int64_t>(members.size()) >= maxGroupMembers) {
            break;
        }
        if (tile.kind != DockItemKind::app || hasSameTarget(members, tile)) {
            continue;
        }
        DockItem copy = tile.canonicalized();
        // The given tiles are not removed from wherever they are, so the copy needs an ID of its
        // own.
        copy.id = Uuid::random();
        members.push_back(std::move(copy));
    }
    DockItem bundle = DockItem::group(std::move(name), std::move(members));
    bundle.groupClick = GroupClickMode::openAll;
    const Uuid id = bundle.id;
    items[*i] = std::move(bundle);
    return id;
}

void DockLayout::ungroup(const Uuid &groupID) {
    const auto g = index(groupID);
    if (!g || items[*g].kind != DockItemKind::group) {
        return;
    }
    // The members are moved out first, because erasing the group would destroy them with it.
    std::vector<DockItem> members = std::move(items[*g].members).value_or(std::vector<DockItem>{});
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(*g));
    std::size_t at = *g;
    for (DockItem &member : members) {
        // A member whose target is already in the list is dropped, not inserted twice. Ungrouping
        // a group of A, X and B in the list X, group, Y gives X, A, B, Y.
        if (contains(member)) {
            continue;
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(member));
        ++at;
    }
}

// Order counts, IDs do not: a layout has the same content as its `withFreshIDs` copy.
bool DockLayout::sameContent(const DockLayout &other) const {
    if (items.size() != other.items.size()) {
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        DockItem a = items[i];
        DockItem b = other.items[i];
        clearIDs(a);
        clearIDs(b);
        if (!(a == b)) {
            return false;
        }
    }
    return true;
}

// Rebuilds the list from canonical, cleaned tiles. `groupLimit` bounds a single group and
// `memberLimit` all groups together. Tiles of the list that share a target are both kept;
// duplicates are removed within groups.
void DockLayout::sanitize(std::int64_t itemLimit, std::int64_t groupLimit,
                          std::int64_t memberLimit) {
    std::unordered_set<Uuid> seen;
    std::int64_t budget = memberLimit;
    // Items beyond the limit are cut before any check, so later valid items never move up
    // into the places of dropped ones.
    const std::size_t considered = clampedPosition(itemLimit, items.size());
    std::vector<DockItem> kept;
    kept.reserve(considered);
    for (std::size_t i = 0; i < considered; ++i) {
        DockItem item = std::move(items[i]).canonicalized();
        // One set of IDs serves tiles and members alike. A tile's ID is entered before the tile is
        // judged, so a tile dropped below still keeps its ID from later ones.
        makeIDUnique(item, seen);
        cleanName(item);
        bool keep = true;
        switch (item.kind) {
        case DockItemKind::app:
        case DockItemKind::file:
        case DockItemKind::folder:
            keep = cleanTarget(item);
            break;
        case DockItemKind::separator:
        case DockItemKind::trash:
        case DockItemKind::spacer:
            break;
        case DockItemKind::widget:
            keep = item.widget.has_value();
            break;
        case DockItemKind::link:
            keep = DockLink::isValid(item.url);
            break;
        case DockItemKind::action:
            keep = item.action && cleanAction(*item.action);
            break;
        case DockItemKind::group:
            // An unusable symbol costs the group its symbol, not its place in the list.
            if (item.symbol && !DockItem::isValidSymbol(*item.symbol)) {
                item.symbol.reset();
            }
            rebuildMembers(item, groupLimit, budget, seen);
            break;
        }
        if (keep) {
            kept.push_back(std::move(item));
        }
    }
    items = std::move(kept);
}

// Renews the IDs of tiles and members in a copy, leaving this layout as it is.
DockLayout DockLayout::withFreshIDs() const {
    DockLayout copy = *this;
    for (DockItem &item : copy.items) {
        freshenIDs(item);
    }
    return copy;
}

void DockLayout::encode(Encoder &encoder) const { encoder.encode("items", items); }

// Without an `items` entry the layout is empty. Limits and distinct IDs are not enforced here;
// `sanitize` applies them.
DockLayout DockLayout::decode(const Decoder &decoder) {
    DockLayout layout;
    if (auto list = decoder.ifPresent("items")) {
        layout.items = decodeLossyList<DockItem>(*list);
    }
    return layout;
}

} // namespace moorlane
