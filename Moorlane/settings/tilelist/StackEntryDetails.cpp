/*
 * Turns dock tiles into the texts, icons and marks of settings rows. Rows of a dock list arrive
 * already made, and decorated() matches them to the layout's tiles by ID and overwrites fields
 * according to the tile's kind. Rows for a group's members are built from scratch by
 * memberEntries(), which also asks the file system about applications. install() hooks decorated()
 * into the settings model; until then the model does not call it from here.
 */
#include "Moorlane/settings/tilelist/StackEntryDetails.h"

#include "Moorlane/manager/GroupIcons.h"
#include "Moorlane/manager/IconCache.h"
#include "Moorlane/settings/model/EntryDecoration.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "core/model/DockAction.h"
#include "foundation/TextHygiene.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace moorlane {

namespace {

// A platform without a file service and a failed lookup both count as "not there", so
// memberEntries() marks the application missing in those cases as well.
bool memberFileExists(const Path &path) {
    platform::Files *files = platform::Platform::current().files.get();
    if (!files) {
        return false;
    }
    const auto facts = files->facts(path);
    return facts.ok() && facts->exists;
}

// A stored name wins and is returned unchanged; only a name taken from the path goes through
// TextHygiene. Applications lose their extension, other kinds keep it: "Notes.app" gives "Notes",
// while "report.pdf" stays whole. With neither a name nor a path the title is empty.
std::string memberTitle(const DockItem &member, const std::optional<Path> &url) {
    if (member.name) {
        return *member.name;
    }
    if (!url) {
        return {};
    }
    const Path name = url->filename();
    return TextHygiene::display(member.kind == DockItemKind::app ? name.stem().native()
                                                                 : name.native());
}

// Each case writes only the fields it decides, and the others keep what the row came with: a
// folder keeps its title, icon, path and missing mark. Fields that don't apply to the kind are
// reset, so no value from the incoming row shows through.
void decorate(DockEntry &row, const DockItem &tile) {
    switch (tile.kind) {
    case DockItemKind::folder:
        row.spacerSize.reset();
        row.detail = StackEntryDetails::folderDetail(tile);
        row.memberCount.reset();
        return;
    case DockItemKind::group:
        row.title = tile.name ? *tile.name : StringTables::lookup("Group");
        row.icon = GroupIcons::icon(tile, nullptr).first;
        row.isMissing = false;
        row.url.reset();
        row.spacerSize.reset();
        row.detail = StackEntryDetails::groupDetail(tile);
        row.memberCount = static_cast<std::int64_t>(tile.groupMembers().size());
        return;
    case DockItemKind::spacer:
        row.title = StackEntryDetails::rowTitle(tile.effectiveSpacerSize());
        row.icon.reset();
        row.isMissing = false;
        row.url.reset();
        row.isRunning = false;
        row.spacerSize = tile.effectiveSpacerSize();
        row.detail.reset();
        row.memberCount.reset();
        return;
    case DockItemKind::action:
        // Only a sequence is changed here, and it keeps its title and icon. Other actions, and a
        // tile without a stored action, leave the row as it came.
        if (tile.action && tile.action->kind == DockActionKind::sequence) {
            row.isMissing = false;
            row.url.reset();
            row.isRunning = false;
            row.spacerSize.reset();
            row.detail = StackEntryDetails::stepCount(
                static_cast<std::int64_t>(tile.action->sequenceSteps().size()));
            row.memberCount.reset();
        }
        return;
    default:
        return;
    }
}

} // namespace

std::vector<DockEntry> StackEntryDetails::decorated(std::vector<DockEntry> rows,
                                                    const DockLayout &layout) {
    // The index points into layout.items, which must stay unchanged while the rows are decorated.
    // It saves a scan of the whole list for every row.
    std::unordered_map<Uuid, const DockItem *> tiles;
    tiles.reserve(layout.items.size());
    for (const DockItem &tile : layout.items) {
        // try_emplace leaves an existing entry alone, which is what makes the first tile of a
        // repeated ID win.
        tiles.try_emplace(tile.id, &tile);
    }
    for (DockEntry &row : rows) {
        if (const auto found = tiles.find(row.id); found != tiles.end()) {
            decorate(row, *found->second);
        }
    }
    return rows;
}

// A folder with no stored style or sort key is described as automatic and by name. "Reversed" is
// measured against the key's own natural direction, not against ascending: a key that naturally
// runs downwards gets the word when it is sorted ascending.
std::string StackEntryDetails::folderDetail(const DockItem &folder) {
    const StackSortKey key = folder.sortKey.value_or(StackSortKey::name);
    const std::string text = formatText(
        "%@ · %@", {title(folder.stackStyle.value_or(StackStyle::automatic)), byPhrase(key)});
    if (folder.effectiveSortAscending() != naturallyAscending(key)) {
        return formatText("%@, reversed", {text});
    }
    return text;
}

std::string StackEntryDetails::groupDetail(const DockItem &group) {
    const std::vector<DockItem> &members = group.groupMembers();
    // all_of is true for an empty list, so an empty group reads "0 apps". Two applications and a
    // file read "3 items", a single folder "1 item".
    const bool apps = std::all_of(members.begin(), members.end(), [](const DockItem &member) {
        return member.kind == DockItemKind::app;
    });
    const auto count = static_cast<std::int64_t>(members.size());
    if (count == 1) {
        return StringTables::lookup(apps ? "1 app" : "1 item");
    }
    return formatText(apps ? "%d apps" : "%d items", {count});
}

std::vector<DockEntry> StackEntryDetails::memberEntries(const DockItem &group) {
    std::vector<DockEntry> rows;
    for (const DockItem &member : group.groupMembers()) {
        const std::optional<Path> url = ItemFactory::resolvedURL(member);
        DockEntry row{.id = member.id, .kind = member.kind, .title = memberTitle(member, url)};
        row.url = url;
        if (url) {
            row.icon = IconCache::shared().icon(*url);
        }
        // Only applications can be marked missing. The test for a path comes first, so the file
        // check never dereferences an empty one. A file or folder that doesn't resolve just has no
        // icon, and no title unless it has a stored name.
        row.isMissing = member.kind == DockItemKind::app && (!url || !memberFileExists(*url));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string StackEntryDetails::rowTitle(SpacerSize size) {
    switch (size) {
    case SpacerSize::small:
        return StringTables::lookup("Small Spacer");
    case SpacerSize::large:
        return StringTables::lookup("Large Spacer");
    case SpacerSize::flexible:
        return StringTables::lookup("Flexible Spacer");
    }
    return {};
}

std::string StackEntryDetails::byPhrase(StackSortKey key) {
    switch (key) {
    case StackSortKey::name:
        return StringTables::lookup("by name");
    case StackSortKey::dateAdded:
        return StringTables::lookup("by date added");
    case StackSortKey::dateModified:
        return StringTables::lookup("by date modified");
    case StackSortKey::dateCreated:
        return StringTables::lookup("by date created");
    case StackSortKey::kind:
        return StringTables::lookup("by kind");
    }
    return {};
}

std::string StackEntryDetails::stepCount(std::int64_t count) {
    if (count == 0) {
        return StringTables::lookup("No steps yet");
    }
    if (count == 1) {
        return StringTables::lookup("1 step");
    }
    return formatText("%d steps", {count});
}

// Only sets the hook, so calling it again changes nothing.
void StackEntryDetails::install() { EntryDecoration::decorate = &StackEntryDetails::decorated; }

} // namespace moorlane
