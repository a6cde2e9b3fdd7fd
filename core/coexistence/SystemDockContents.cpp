/*
 * Turns the macOS Dock's property list into dock items and recognises the file it comes from.
 * Bytes become a dictionary in preferences(); layout() then walks its two tile lists and hands the
 * tiles to item(), which finds a path and either asks the caller's factory or builds the item from
 * what the tile records. Folder items pass through applyFolderOptions() on the way out.
 * mirrorLayout() runs layout(), then applies the limits, then assigns the IDs. No state is kept
 * between calls.
 */
#include "core/coexistence/SystemDockContents.h"

#include "foundation/PropertyList.h"
#include "foundation/RawEnum.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"

#include <cmath>
#include <map>
#include <set>

namespace moorlane {

namespace {

// A number of any kind, taken as an integer (a fraction is cut off); nothing for other kinds.
std::optional<std::int64_t> numberIn(const RawValue::Dictionary *data, std::string_view key) {
    // A null dictionary counts as an absent key, so applyFolderOptions() can pass its options on
    // unchecked.
    if (data == nullptr) {
        return std::nullopt;
    }
    const auto found = data->find(key);
    if (found == data->end()) {
        return std::nullopt;
    }
    const std::optional<double> number = found->second.number();
    // NaN and infinity have no integer value, and the bound stays below the 64-bit limit of about
    // 9.22e18, beyond which the cast would be undefined behaviour.
    if (!number || !std::isfinite(*number) || std::fabs(*number) >= 9.0e18) {
        return std::nullopt;
    }
    // 2.9 becomes 2 and -0.5 becomes 0.
    return static_cast<std::int64_t>(std::trunc(*number));
}

const std::string *stringIn(const RawValue::Dictionary *data, std::string_view key) {
    if (data == nullptr) {
        return nullptr;
    }
    const auto found = data->find(key);
    return found == data->end() ? nullptr : found->second.string();
}

// The file path a tile's "file-data" names, standardised; nothing when it names none.
std::optional<std::string> tilePath(const RawValue::Dictionary &fileData) {
    const std::string *text = stringIn(&fileData, "_CFURLString");
    if (text == nullptr) {
        return std::nullopt;
    }
    const auto type = fileData.find("_CFURLStringType");
    // Only an integer 0 marks the text as a plain path. With it "/Applications/A.app" is taken as
    // it stands; a missing type, another number or a value of another kind sends the text through
    // the URL parser, which must then yield a file URL.
    const bool plainPath = type != fileData.end() &&
                           type->second.kind() == RawValue::Kind::integer &&
                           type->second.integer() == 0;
    std::string path;
    if (plainPath) {
        path = *text;
    } else {
        const std::optional<Url> url = Url::parse(*text);
        if (!url || !url->isFileURL()) {
            return std::nullopt; // unparsable, or a web address
        }
        path = url->filePath();
    }
    // An empty path names no file, so the tile is dropped instead of being resolved against the
    // top folder.
    if (path.empty()) {
        return std::nullopt;
    }
    // A relative path is read from the top folder, never from the working directory.
    return standardizedPath(path, "/");
}

// Only "~" alone and a leading "~/" are expanded: with home "/Users/me", "~/Desktop" becomes
// "/Users/me/Desktop", while "~other/x" comes back unchanged.
std::string expandingTilde(std::string_view path, std::string_view home) {
    if (path == "~") {
        return std::string(home);
    }
    if (path.starts_with("~/")) {
        return appendingPathComponent(home, path.substr(2));
    }
    return std::string(path);
}

} // namespace

const char *SystemDockContents::ReadError::what() const noexcept {
    return "The macOS Dock's preferences are not a dictionary.";
}

// Both functions look up Platform::current() when they are called, not when they are made, so they
// follow whichever platform is current at that moment.
SystemDockContents::FileChecks SystemDockContents::FileChecks::system() {
    return FileChecks{
        .resolvingLinks =
            [](const std::string &path) {
                const Result<Path> canonical =
                    platform::Platform::current().files->canonicalPath(Path(path));
                // On failure the unresolved path comes back, which adds no second form in
                // isDockPreferencesFile().
                return canonical ? canonical->native() : path;
            },
        .identity = [](const std::string &path) -> std::optional<platform::FileIdentity> {
            const Result<platform::FileFacts> facts =
                platform::Platform::current().files->facts(Path(path), /*followLinks=*/true);
            if (!facts || !facts->exists) {
                return std::nullopt;
            }
            return facts->identity;
        }};
}

std::string SystemDockContents::preferencesFolder(std::string_view home) {
    return appendingPathComponent(appendingPathComponent(home, "Library"), "Preferences");
}

std::string SystemDockContents::fileURL(std::string_view home) {
    return appendingPathComponent(preferencesFolder(home), fileName);
}

// Compares up to two spellings of each path first and asks for file identities only when no
// spelling agrees. An empty function in `checks` leaves its test out.
bool SystemDockContents::isDockPreferencesFile(std::string_view path, std::string_view home,
                                               const FileChecks &checks) {
    const std::string file = fileURL(home);
    const auto forms = [&](const std::string &of) {
        std::set<std::string> result{absoluteStandardizedPath(of)};
        if (checks.resolvingLinks) {
            result.insert(absoluteStandardizedPath(checks.resolvingLinks(of)));
        }
        return result;
    };
    const std::set<std::string> given = forms(std::string(path));
    for (const std::string &form : forms(file)) {
        if (given.contains(form)) {
            return true;
        }
    }
    // Another name of the same file (a hard link, or a case-insensitive file system).
    if (checks.identity) {
        const auto identity = checks.identity(std::string(path));
        // The first test matters: without it, two paths that both name nothing would compare equal
        // as two empty optionals and count as the same file.
        return identity && identity == checks.identity(file);
    }
    return false;
}

RawValue::Dictionary SystemDockContents::preferences(std::span<const std::uint8_t> bytes) {
    RawValue value = PropertyList::read(bytes);
    RawValue::Dictionary *top = value.dictionary();
    if (top == nullptr) {
        throw ReadError(ReadError::Kind::notADictionary);
    }
    // The value is local and about to be destroyed, so its dictionary is moved out instead of
    // copied with all its nested tiles.
    return std::move(*top);
}

std::optional<DockLayout> SystemDockContents::layout(const RawValue::Dictionary &preferences,
                                                     const std::optional<DockItem> &finder,
                                                     bool includeTrash, std::string_view home,
                                                     const Exists &exists, const MakeItem &make) {
    const auto apps = preferences.find("persistent-apps");
    if (apps == preferences.end() || apps->second.array() == nullptr) {
        return std::nullopt;
    }
    const auto others = preferences.find("persistent-others");
    // Gives the reference below something to bind to when "persistent-others" is missing or not a
    // list. It must live as long as otherTiles. Unlike "persistent-apps", that list is optional.
    const RawValue::Array none;
    const RawValue::Array &otherTiles =
        others != preferences.end() && others->second.array() ? *others->second.array() : none;

    const auto convert = [&](const RawValue::Array &tiles, std::vector<DockItem> &into) {
        // Counts converted items, not tiles read, and starts anew for each list. Of 310 tiles with
        // 20 unusable ones 290 become items; with 5 unusable ones the loop stops at 300. The
        // Finder item is not counted.
        std::int64_t taken = 0;
        for (const RawValue &tile : tiles) {
            if (taken >= maxTilesPerList) {
                break;
            }
            if (std::optional<DockItem> converted = item(tile, home, exists, make)) {
                into.push_back(std::move(*converted));
                ++taken;
            }
        }
    };
    std::vector<DockItem> first;
    if (finder) {
        first.push_back(*finder);
    }
    convert(*apps->second.array(), first);
    std::vector<DockItem> second;
    convert(otherTiles, second);

    DockLayout result(std::move(first));
    // A separator needs something on both sides. Without a Finder item and usable apps the second
    // group starts the layout directly; with apps but neither other items nor the Trash, nothing
    // follows them. The test reads result.items because `first` has been moved from.
    if (!result.items.empty() && (!second.empty() || includeTrash)) {
        result.items.push_back(DockItem::separator());
    }
    result.items.insert(result.items.end(), std::make_move_iterator(second.begin()),
                        std::make_move_iterator(second.end()));
    if (includeTrash) {
        result.items.push_back(DockItem::trash());
    }
    return result;
}

std::optional<DockItem> SystemDockContents::item(const RawValue &tile, std::string_view home,
                                                 const Exists &exists, const MakeItem &make) {
    if (tile.dictionary() == nullptr) {
        return std::nullopt;
    }
    const std::string *typeText = stringIn(tile.dictionary(), "tile-type");
    // A missing type becomes an empty string, which matches none of the special types, so the tile
    // is handled as an ordinary file entry.
    const std::string type = typeText ? *typeText : std::string();
    // These exact names must be tested before the suffix below, which both of them also end in;
    // otherwise they would become large spacers. Spacers are settled before "tile-data" is looked
    // at, so they need none.
    if (type == "small-spacer-tile" || type == "flex-spacer-tile") {
        return DockItem::spacer(SpacerSize::small);
    }
    if (type.ends_with("spacer-tile")) {
        return DockItem::spacer(SpacerSize::large);
    }
    const RawValue *data = tile.find("tile-data");
    if (data == nullptr || data->dictionary() == nullptr || data->dictionary()->empty()) {
        return std::nullopt;
    }
    const RawValue *fileData = data->find("file-data");
    if (fileData == nullptr || fileData->dictionary() == nullptr) {
        return std::nullopt;
    }
    const std::optional<std::string> path = tilePath(*fileData->dictionary());
    if (!path) {
        return std::nullopt;
    }
    const bool directory = type == "directory-tile";
    DockItem result;
    if (exists(*path)) {
        result = make(*path);
        // The tile type only turns a plain file into a folder. If the factory recognised another
        // kind, such as an app, that kind stays.
        if (directory && result.kind == DockItemKind::file) {
            result.kind = DockItemKind::folder;
        }
    } else {
        // A missing entry keeps its last known path and label.
        const std::string *label = stringIn(data->dictionary(), "file-label");
        std::optional<std::string> name = label ? std::optional(*label) : std::nullopt;
        const std::string *bundleID = stringIn(data->dictionary(), "bundle-identifier");
        // A missing entry with a bundle identifier is taken as an app whatever its tile type, and
        // returns before the folder options. An empty identifier counts as none.
        if (bundleID != nullptr && !bundleID->empty()) {
            return DockItem::app(*path, *bundleID, std::move(name));
        }
        // This ID differs at each reading; withStableIDs() replaces it on the way through
        // mirrorLayout(), but direct callers of item() and layout() receive it as it is.
        result = DockItem{.id = Uuid::random(),
                          .kind = directory ? DockItemKind::folder : DockItemKind::file,
                          .path = *path,
                          .name = std::move(name)};
    }
    // Reached by existing and missing folders alike, so a folder on an unmounted disk keeps its
    // view options.
    if (result.kind == DockItemKind::folder) {
        result = applyFolderOptions(tile, std::move(result), home);
    }
    return result;
}

std::optional<DockLayout> SystemDockContents::mirrorLayout(const RawValue::Dictionary &preferences,
                                                           const std::optional<DockItem> &finder,
                                                           bool includeTrash, std::string_view home,
                                                           const Exists &exists,
                                                           const MakeItem &make) {
    std::optional<DockLayout> result =
        layout(preferences, finder, includeTrash, home, exists, make);
    if (!result) {
        return std::nullopt;
    }
    // The limits come before the IDs, because an ID depends on the item's place among equal
    // entries and must be worked out from the list that is finally shown.
    result->sanitize(DockLayout::maxItemsPerList, DockLayout::maxGroupMembers,
                     DockLayout::maxGroupMembersPerList);
    return withStableIDs(*result);
}

// For an entry with identity key K the first gets the ID of "K#0" and a second equal one that of
// "K#1". Moving an entry past different ones therefore keeps its ID, while removing the first of
// two equal entries gives its ID to the other.
DockLayout SystemDockContents::withStableIDs(const DockLayout &layout) {
    std::map<std::string, std::int64_t, std::less<>> occurrences;
    std::set<Uuid> given;
    // A lambda cannot call itself by name, so it receives itself as `self` to descend into groups.
    const auto assign = [&](DockItem &item, const std::string &scope, const auto &self) -> void {
        const std::string itemKey = scope + identityKey(item);
        const std::int64_t occurrence = occurrences[itemKey]++;
        const std::string fullKey = itemKey + "#" + std::to_string(occurrence);
        Uuid id = stableID(fullKey);
        // insert() reports false when the ID was already given in this layout; random ones are
        // then drawn until one is new.
        while (!given.insert(id).second) {
            id = Uuid::random();
        }
        item.id = id;
        if (item.members) {
            for (DockItem &member : *item.members) {
                // The group's full key becomes the scope, as in "K#0/M#0" for a member M, so the
                // same app in two groups is counted separately and gets two IDs.
                self(member, fullKey + "/", self);
            }
        }
    };
    DockLayout result = layout;
    for (DockItem &item : result.items) {
        assign(item, "", assign);
    }
    return result;
}

DockItem SystemDockContents::applyFolderOptions(const RawValue &tile, DockItem item,
                                                std::string_view home) {
    const RawValue *data = tile.find("tile-data");
    const RawValue::Dictionary *options = data ? data->dictionary() : nullptr;

    // An absent number never equals 1, so it clears the style just as other numbers do, replacing
    // whatever the factory had set.
    item.stackStyle =
        numberIn(options, "showas") == 1 ? std::optional(StackStyle::fan) : std::nullopt;

    item.sortKey = std::nullopt;
    // A missing arrangement reads as 0 and, like 1 and unlisted numbers, leaves the sort key
    // empty.
    switch (numberIn(options, "arrangement").value_or(0)) {
    case 2:
        item.sortKey = StackSortKey::dateAdded;
        break;
    case 3:
        item.sortKey = StackSortKey::dateModified;
        break;
    case 4:
        item.sortKey = StackSortKey::dateCreated;
        break;
    case 5:
        item.sortKey = StackSortKey::kind;
        break;
    default:
        break;
    }

    // Showing the contents of a protected place would ask the user for access at every look.
    if (numberIn(options, "displayas") == 0 && item.path && !isProtectedFolder(*item.path, home)) {
        // An absent "displayas" does not count as 0. In the cases that do not get here the item
        // keeps the tile icon it came with.
        item.tileIcon = StackTileIcon::stack;
    }
    return std::move(item).canonicalized();
}

bool SystemDockContents::isProtectedFolder(std::string_view path, std::string_view home) {
    // Both the path and home are standardised before comparing, so "~/Downloads/../Desktop/x" is
    // recognised as lying under "Desktop".
    const std::string standardized = standardizedPath(expandingTilde(path, home), "/");
    const std::string base = standardizedPath(home, "/");
    const std::string roots[] = {appendingPathComponent(base, "Desktop"),
                                 appendingPathComponent(base, "Documents"),
                                 appendingPathComponent(base, "Downloads"),
                                 appendingPathComponent(base, "Library/Mobile Documents"),
                                 appendingPathComponent(base, "Library/CloudStorage"),
                                 "/Volumes"};
    for (const std::string &root : roots) {
        if (standardized == root || isInsideFolder(standardized, root)) {
            return true;
        }
    }
    return false;
}

Uuid SystemDockContents::stableID(std::string_view key) {
    // The prefix is part of the hashed text: changing it would give the entries of existing
    // mirrors new IDs.
    return Uuid::hashed("moorlane.macos-dock|" + std::string(key));
}

// Absent fields stay empty but keep their bars, so a path cannot be mistaken for a bundle
// identifier: a file at "/a" gives its kind followed by "||/a|". The name is left out, so a
// changed label keeps the ID. Altering this format changes the IDs.
std::string SystemDockContents::identityKey(const DockItem &item) {
    std::string key(rawValue(item.kind));
    key += '|';
    key += item.bundleID.value_or("");
    key += '|';
    key += item.path.value_or("");
    key += '|';
    if (item.kind == DockItemKind::spacer) {
        key += rawValue(item.effectiveSpacerSize());
    }
    return key;
}

} // namespace moorlane
