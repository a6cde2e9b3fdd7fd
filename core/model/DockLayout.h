// The ordered tiles of one tab, from the start of the bar to its end, and every edit of them:
// inserting with duplicate and capacity checks, moving, removing and updating tiles, group
// members, making and dissolving groups and application bundles, and sanitising a whole list
// into its stored form.
//
//     DockLayout layout;
//     auto id = layout.insert(DockItem::app("/Applications/Mail.app", "com.example.mail"), 0);
//     layout.move(*id, 99);                        // positions are clamped, never trusted
//     auto group = layout.makeGroup("Work", {*id}, 0);
//     layout.sanitize();                           // the stored form, within the limits
//
// A layout has two levels: top-level items, and the members of group items. Operations find
// tiles by ID, act on the first top-level item with that ID, and search group members only
// where they say so. No operation throws: a refusal shows in the result or as no change.
#pragma once

#include "foundation/Coding.h"
#include "foundation/Uuid.h"
#include "core/model/DockItem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct DockLayout {
    // The settings document's limits on one list.
    static constexpr std::int64_t maxItemsPerList = 300;
    static constexpr std::int64_t maxGroupMembers = 64;
    static constexpr std::int64_t maxGroupMembersPerList = 600;

    std::vector<DockItem> items;

    DockLayout() = default;
    explicit DockLayout(std::vector<DockItem> items) : items(std::move(items)) {}

    // Position of the first top-level item with that ID.
    std::optional<std::size_t> index(const Uuid &id) const;
    // Whether some top-level item points at the same thing.
    bool contains(const DockItem &target) const;
    // Where new applications go: after the last application tile and the groups (with the
    // spacers between them) that directly follow it.
    std::size_t appsEnd() const;
    // Members of all top-level items together.
    std::size_t memberCount() const;
    // Each top-level item followed directly by its members.
    std::vector<DockItem> allItems() const;

    // Gives an item its replacement, or nothing to drop it.
    using ItemTransform = std::function<std::optional<DockItem>(DockItem)>;
    // Each item replaced by the transform's result, in order, those it drops left out; a group
    // that comes out gets its members (an absent list counting as empty) transformed the same
    // way, one level deep. What the transform throws is passed on.
    DockLayout compactMapItems(const ItemTransform &transform) const &;
    // The same, handing over this layout's items instead of copies.
    DockLayout compactMapItems(const ItemTransform &transform) &&;

    // Inserts the tile as it is. When a top-level item has the same target, nothing is
    // inserted and that item's ID is the result; a full list (300) gives nothing.
    std::optional<Uuid> insert(DockItem item, std::int64_t position);
    // Inserts the tiles in order from `position`, skipping those whose target is already in
    // the list; returns how many were refused because the list held `limit` items.
    std::int64_t insert(const std::vector<DockItem> &tiles, std::int64_t position,
                        std::int64_t limit);
    std::optional<DockItem> remove(const Uuid &id);
    // `position` lies between the tiles of the list as it was, as in a drag: moving the first
    // of [A, B, C] to 2 gives [B, A, C].
    void move(const Uuid &id, std::int64_t position);
    // Edits a copy of the item, keeps its ID and stores the canonical form in its place.
    void update(const Uuid &id, const std::function<void(DockItem &)> &edit);

    struct MemberPosition {
        std::size_t groupIndex;
        std::size_t memberIndex;
        bool operator==(const MemberPosition &) const = default;
    };
    // The first group whose members hold that ID.
    std::optional<MemberPosition> groupContaining(const Uuid &memberID) const;
    // Adds an application, file or folder tile to a group without stack options or colour.
    // A tile already in the group is moved to `position` instead (and false is the result).
    bool addMember(DockItem item, const Uuid &groupID,
                   std::optional<std::int64_t> position = std::nullopt);
    std::optional<DockItem> removeMember(const Uuid &memberID, const Uuid &groupID);
    void moveMember(const Uuid &memberID, const Uuid &groupID, std::int64_t position);
    // Gathers the application, file and folder tiles among `ids` (at most 64) into a new
    // group at `position`; the result is the group's ID, or nothing when none was eligible.
    std::optional<Uuid> makeGroup(std::optional<std::string> name, const std::vector<Uuid> &ids,
                                  std::int64_t position);
    // Replaces an application tile with a bundle of it and copies of the other applications
    // in `with` (at most 64 in all).
    std::optional<Uuid> makeBundle(const Uuid &around, const std::vector<DockItem> &with,
                                   std::optional<std::string> name);
    // Puts a group's members in its place, skipping those already in the list.
    void ungroup(const Uuid &groupID);

    // The same tiles in the same order, IDs aside.
    bool sameContent(const DockLayout &other) const;

    // The stored form: at most `itemLimit` items (later ones are dropped, not moved up), each
    // canonical with a clean name and a unique ID; tiles without a usable target or payload
    // dropped; groups of at most `groupLimit` eligible, distinct members, with at most
    // `memberLimit` members in the whole list. Pass the largest integer for cleaning alone.
    void sanitize(std::int64_t itemLimit, std::int64_t groupLimit, std::int64_t memberLimit);
    void sanitize() { sanitize(maxItemsPerList, maxGroupMembers, maxGroupMembersPerList); }

    // Every item and member, at every depth, with a new random ID.
    DockLayout withFreshIDs() const;

    // Whether an application, file or folder tile names a usable path: absolute, at most 4096
    // bytes, valid UTF-8 without control characters. When it does, its identifier and bookmark
    // are brought within their limits; the path itself is never changed.
    static bool cleanTarget(DockItem &item);

    friend bool operator==(const DockLayout &, const DockLayout &) = default;

    // {"items": [...]}, always with the key.
    void encode(Encoder &encoder) const;
    // Items are read leniently (an unreadable tile is left out and recorded in the ledger); a
    // missing "items" gives an empty layout; a layout that is not an object, or "items" that
    // is not an array, fails.
    static DockLayout decode(const Decoder &decoder);
};

} // namespace moorlane
