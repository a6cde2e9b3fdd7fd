/*
 * Turns tiles, displays, logged notices and version strings into plain values that the settings
 * pages can compare. The functions keep no state between calls and work from their arguments,
 * apart from the text lookup. The arrangement map needs two of them in order: previewSnapshot()
 * lists the tiles, then placementOfDrawnTiles() expresses the drawn tiles as indices into that
 * same list, so the list must not be reordered or filtered in between.
 */
#include "Moorlane/settings/model/SettingsSnapshots.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/Tile.h"

#include <algorithm>
#include <map>

namespace moorlane {

namespace {

// A tile without a running app of its own still counts as running while it has running members.
bool tileIsRunning(const Tile &tile) {
    return tile.runningApp != nullptr || !tile.runningMembers.empty();
}

} // namespace

// Top edges decide a tie: of two displays at x 0 with tops at 1440 and 1080, the one at 1440 comes
// first. Two displays with the same left and top edges compare false both ways, as sorting
// requires.
bool displayOrderBefore(const DisplaySnapshot &a, const DisplaySnapshot &b) {
    if (a.frame.minX() != b.frame.minX()) {
        return a.frame.minX() < b.frame.minX();
    }
    return a.frame.maxY() > b.frame.maxY();
}

std::string settingsDisplayName(std::string_view uuid, const std::vector<DisplaySnapshot> &displays,
                                const TextMap &remembered) {
    const auto found = std::find_if(displays.begin(), displays.end(),
                                    [uuid](const DisplaySnapshot &d) { return d.uuid == uuid; });
    if (found == displays.end()) {
        const auto known = remembered.find(uuid);
        if (known != remembered.end() && !known->second.empty()) {
            return std::string(known->second);
        }
        return StringTables::lookup("Unknown display");
    }
    // Pointers into the caller's list instead of copies, so that the display found above can be
    // recognised by its address after sorting.
    std::vector<const DisplaySnapshot *> sameName;
    for (const DisplaySnapshot &display : displays) {
        if (display.name == found->name) {
            sameName.push_back(&display);
        }
    }
    if (sameName.size() == 1) {
        return found->name;
    }
    std::stable_sort(sameName.begin(), sameName.end(),
                     [](const DisplaySnapshot *a, const DisplaySnapshot *b) {
                         return displayOrderBefore(*a, *b);
                     });
    // The search compares addresses, since displays in this list share their name. With two called
    // "Studio" at x 0 and x 1920, the one at 1920 stands at index 1 and becomes "Studio (2)".
    const auto at = std::find(sameName.begin(), sameName.end(), &*found);
    return formatText("%@ (%d)", {found->name, static_cast<long long>(at - sameName.begin() + 1)});
}

std::string settingsVersionText(const std::optional<std::string> &shortVersion,
                                const std::optional<std::string> &build) {
    if (!shortVersion) {
        return "\u2013";
    }
    // Short version "2.1" with build "57" gives "2.1 (57)"; with build "2.1" it stays "2.1".
    if (!build || *build == *shortVersion) {
        return *shortVersion;
    }
    return *shortVersion + " (" + *build + ")";
}

std::vector<SettingsNotice> settingsNotices(const std::vector<LoggedNotice> &log,
                                            const std::optional<std::string> &current,
                                            const std::optional<double> &launchDate,
                                            const std::optional<double> &clearedAt) {
    std::vector<SettingsNotice> notices;
    notices.reserve(log.size() + 1);
    // This looks through the whole log before clearing is applied. A current notice whose logged
    // copy has been cleared is therefore not put back in front with the launch date.
    const bool logged = current && std::any_of(log.begin(), log.end(), [&](const LoggedNotice &n) {
                            return n.text == *current;
                        });
    if (current && !current->empty() && !logged) {
        notices.push_back(SettingsNotice{0, launchDate, *current});
    }
    for (const LoggedNotice &entry : log) {
        notices.push_back(SettingsNotice{0, entry.date, entry.text});
    }
    if (clearedAt) {
        // The limit is inclusive: after clearing at 100, a notice dated 100 goes and one dated
        // 100.5 stays. The current notice added above follows the same rule with the launch date.
        std::erase_if(notices, [&](const SettingsNotice &notice) {
            return !notice.date || *notice.date <= *clearedAt;
        });
    }
    // Numbering comes after the removal so that ids have no gaps; the 0 given above is only a
    // placeholder. An id is a position, so the same notice can have another id in the next list.
    std::int64_t next = 0;
    for (SettingsNotice &notice : notices) {
        notice.id = next++;
    }
    return notices;
}

std::vector<DockEntry> settingsEntries(const std::vector<Tile> &tiles) {
    std::vector<DockEntry> entries;
    for (const Tile &tile : tiles) {
        // The item is dereferenced below, so a tile of the item kind that carries no item is
        // skipped as well.
        if (tile.source.kind != Tile::Source::Kind::item || !tile.source.item) {
            continue;
        }
        const DockItem &item = *tile.source.item;
        entries.push_back(DockEntry{.id = item.id,
                                    .kind = item.kind,
                                    .title = tile.title,
                                    .icon = tile.icon,
                                    .isMissing = tile.isMissing,
                                    .url = tile.url,
                                    .isRunning = tileIsRunning(tile)});
    }
    return entries;
}

// No tile is skipped, so an entry's index equals its tile's index.
std::vector<MapDockEntry> previewSnapshot(const std::vector<Tile> &tiles) {
    std::vector<MapDockEntry> entries;
    entries.reserve(tiles.size());
    for (const Tile &tile : tiles) {
        entries.push_back(MapDockEntry{.identity = tile.identity(),
                                       .slot = tile.slot,
                                       .icon = tile.icon,
                                       .isPinned = tile.source.kind == Tile::Source::Kind::item,
                                       .title = tile.title,
                                       .isRunning = tileIsRunning(tile),
                                       .badge = tile.badge});
    }
    return entries;
}

std::optional<DockPlacement> placementOfDrawnTiles(const std::vector<MapDockEntry> &entries,
                                                   const std::vector<std::string> &drawn,
                                                   const DockPlacement &placement) {
    // Each identity's entries in order; the k-th drawn tile of an identity takes the k-th.
    std::map<std::string_view, std::vector<std::int64_t>> byIdentity;
    // The keys are views of the strings in entries, and those of the second map also of the
    // strings in drawn; both lists outlive the maps.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        byIdentity[entries[index].identity].push_back(static_cast<std::int64_t>(index));
    }
    std::map<std::string_view, std::size_t> taken;
    std::vector<std::int64_t> kept;
    kept.reserve(drawn.size());
    for (const std::string &identity : drawn) {
        const auto found = byIdentity.find(identity);
        // Counts how many entries of this identity are used up. Entries a, b, a with drawn a, a, b
        // give the indices 0, 2, 1; a third drawn a finds no entry left and ends with none.
        std::size_t &next = taken[identity];
        if (found == byIdentity.end() || next >= found->second.size()) {
            return std::nullopt;
        }
        kept.push_back(found->second[next++]);
    }
    // A bar that draws fewer tiles of an identity than the list holds is not the list's bar.
    for (const auto &[identity, indices] : byIdentity) {
        // An identity that was never drawn gets a fresh count of 0 here, which differs from its
        // one or more entries.
        if (taken[identity] != indices.size()) {
            return std::nullopt;
        }
    }
    // Only the kept indices are replaced; the rest of the placement is carried over as given.
    DockPlacement mapped = placement;
    mapped.keptIndices = std::move(kept);
    return mapped;
}

} // namespace moorlane
