/*
 * Checks how the macOS Dock's preferences become items and layouts, from property list bytes up to
 * stable identifiers. The helpers build tiles in the Dock's own nesting and supply a pretend file
 * system, where existence is decided by path prefix. Single tiles go through itemOf, whole lists
 * through layout, and mirrorLayout gives identifiers that repeat between readings. The last test
 * instead creates files in a temporary folder and installs a live platform to examine them.
 */
#include "core/coexistence/SystemDockContents.h"

#include "foundation/PropertyList.h"
#include "platform/Platform.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Dictionary = RawValue::Dictionary;
using Array = RawValue::Array;

const std::string home = "/Users/ada";

// A tile as the macOS Dock writes one.
RawValue tile(std::string url, std::optional<std::int64_t> urlType = 15,
              std::string type = "file-tile", Dictionary extra = {}) {
    Dictionary fileData{{"_CFURLString", std::move(url)}};
    // Without a type the key is left out altogether, which lets a test show that the string is
    // then judged by its own form.
    if (urlType) {
        fileData.emplace("_CFURLStringType", *urlType);
    }
    Dictionary data = std::move(extra);
    data.emplace("file-data", std::move(fileData));
    return Dictionary{{"tile-type", std::move(type)}, {"tile-data", std::move(data)}};
}

RawValue spacer(std::string type) { return Dictionary{{"tile-type", std::move(type)}}; }

// Everything under "/Applications" and "/present" exists; the factory makes applications of
// ".app" paths and files of everything else, as the callers' factories do.
bool exists(const std::string &path) {
    // The second prefix has no closing slash, so "/present" itself counts as existing too. Paths
    // under "/Volumes", "/gone" and the home folder do not, which is how the tests get missing
    // entries.
    return path.starts_with("/Applications/") || path.starts_with("/present");
}
// Files get a fresh random identifier on each call, so the tests compare single fields, or copy
// the identifier across before they compare a whole item.
DockItem make(const std::string &path) {
    if (path.ends_with(".app")) {
        return DockItem::app(path);
    }
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::file, .path = path};
}

// Fixes the home folder and both callbacks so that a test varies only the tile. An empty result
// means that the tile is unusable, not that its file is missing: a missing file still gives an
// item.
std::optional<DockItem> itemOf(const RawValue &t) {
    return SystemDockContents::item(t, home, exists, make);
}

TEST(SystemDockContents, TilesBecomeItems) {
    // Spacers: "flex" is small here, any other spacer large.
    EXPECT_EQ(itemOf(spacer("flex-spacer-tile"))->effectiveSpacerSize(), SpacerSize::small);
    EXPECT_EQ(itemOf(spacer("small-spacer-tile"))->effectiveSpacerSize(), SpacerSize::small);
    EXPECT_EQ(itemOf(spacer("spacer-tile"))->effectiveSpacerSize(), SpacerSize::large);
    // An unfamiliar prefix still gives a spacer, of the large size, instead of dropping the tile.
    EXPECT_EQ(itemOf(spacer("wide-spacer-tile"))->effectiveSpacerSize(), SpacerSize::large);

    // A plain path and a file URL name the same file.
    const auto plain = itemOf(tile("/Applications/Safari.app", 0));
    // The closing slash of the URL has to go, or one application would have two different paths.
    const auto url = itemOf(tile("file:///Applications/Safari.app/", 15));
    const auto noType = itemOf(tile("file:///Applications/Safari.app/", std::nullopt));
    ASSERT_TRUE(plain && url && noType);
    EXPECT_EQ(plain->kind, DockItemKind::app);
    EXPECT_EQ(plain->path, "/Applications/Safari.app");
    EXPECT_EQ(url->path, plain->path);
    EXPECT_EQ(noType->path, plain->path);
    EXPECT_EQ(itemOf(tile("file:///present/My%20Notes.txt"))->path, "/present/My Notes.txt");
    // A relative plain path is read from the top folder.
    EXPECT_EQ(itemOf(tile("present/a.txt", 0))->path, "/present/a.txt");

    // An existing folder that the factory took for a file is a folder, with its options.
    const auto folder = itemOf(tile("file:///present/Work/", 15, "directory-tile",
                                    {{"showas", 1}, {"arrangement", 3}, {"displayas", 0}}));
    // The factory makes a file of this path because it lacks ".app", yet the result is a folder.
    // The numbers choose its options: 1 for fan, 3 for date modified and 0 for the stack icon.
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, DockItemKind::folder);
    EXPECT_EQ(folder->stackStyle, StackStyle::fan);
    EXPECT_EQ(folder->sortKey, StackSortKey::dateModified);
    EXPECT_EQ(folder->tileIcon, StackTileIcon::stack);

    // Missing entries keep their last known path and label.
    const auto missingApp = itemOf(tile("file:///Volumes/Old/Mail.app/", 15, "file-tile",
                                        {{"file-label", "Mail"}, {"bundle-identifier", "com.x"}}));
    ASSERT_TRUE(missingApp);
    // The identifier is copied from the result because it cannot be foretold. Fields not named
    // here must still hold their defaults for the two items to be equal.
    EXPECT_EQ(*missingApp, (DockItem{.id = missingApp->id,
                                     .kind = DockItemKind::app,
                                     .path = "/Volumes/Old/Mail.app",
                                     .bundleID = "com.x",
                                     .name = "Mail"}));
    const auto missingFolder = itemOf(tile("file:///gone/Projects/", 15, "directory-tile",
                                           {{"file-label", "Projects"}, {"showas", 1.0}}));
    ASSERT_TRUE(missingFolder);
    EXPECT_EQ(missingFolder->kind, DockItemKind::folder);
    EXPECT_EQ(missingFolder->name, "Projects");
    // The option was given as the real number 1.0, and it selects fan just as the integer 1 does.
    EXPECT_EQ(missingFolder->stackStyle, StackStyle::fan);
    const auto missingFile =
        itemOf(tile("file:///gone/a.txt", 15, "file-tile", {{"bundle-identifier", ""}}));
    EXPECT_EQ(missingFile->kind, DockItemKind::file);
    EXPECT_EQ(missingFile->bundleID, std::nullopt);

    // Unusable tiles give nothing.
    const RawValue unusable[] = {
        RawValue("a tile"),
        tile("https://example.com/", 15),
        tile("file://%zz", 15),
        tile("", 0),
        Dictionary{{"tile-type", "file-tile"}},
        Dictionary{{"tile-data", Dictionary{}}},
        Dictionary{{"tile-data", Dictionary{{"file-data", "x"}}}},
        Dictionary{{"tile-data", Dictionary{{"file-data", Dictionary{{"_CFURLString", 5}}}}}},
    };
    // These fail at different depths: the tile is not a dictionary, the URL is not a usable file
    // URL, or an entry on the way to the URL string is absent or of the wrong type. Each gives an
    // empty result without throwing.
    for (const RawValue &t : unusable) {
        EXPECT_EQ(itemOf(t), std::nullopt);
    }
}

TEST(SystemDockContents, FolderOptions) {
    struct Case {
        Dictionary options;
        std::string path;
        std::optional<StackStyle> style;
        std::optional<StackSortKey> sort;
        std::optional<StackTileIcon> icon;
    };
    // Sort numbers 2, 4 and 5 select date added, date created and kind, and 5.7 is cut down to 5.
    // Text and booleans do not count as numbers: if true were read as 1, the style would be fan.
    // An icon value of 0 selects the stack only outside protected places, and 1 leaves the icon
    // unset.
    const Case cases[] = {
        {{}, "/present/A", std::nullopt, std::nullopt, std::nullopt},
        {{{"showas", 2}, {"arrangement", 1}},
         "/present/A",
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {{{"arrangement", 2}}, "/present/A", std::nullopt, StackSortKey::dateAdded, std::nullopt},
        {{{"arrangement", 4}}, "/present/A", std::nullopt, StackSortKey::dateCreated, std::nullopt},
        {{{"arrangement", 5.7}}, "/present/A", std::nullopt, StackSortKey::kind, std::nullopt},
        {{{"arrangement", "2"}, {"showas", true}},
         "/present/A",
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {{{"displayas", 0}}, "/present/A", std::nullopt, std::nullopt, StackTileIcon::stack},
        {{{"displayas", 1}}, "/present/A", std::nullopt, std::nullopt, std::nullopt},
        // Protected places keep their icon.
        {{{"displayas", 0}}, home + "/Downloads", std::nullopt, std::nullopt, std::nullopt},
        {{{"displayas", 0}}, "/Volumes/Backup/x", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // The folder starts with a style and a sort key, so an empty expectation for either proves
        // that the old value was cleared. With no options at all, both list and kind disappear.
        const DockItem folder{.id = Uuid::random(),
                              .kind = DockItemKind::folder,
                              .path = c.path,
                              .stackStyle = StackStyle::list,
                              .sortKey = StackSortKey::kind};
        const DockItem got = SystemDockContents::applyFolderOptions(
            Dictionary{{"tile-data", c.options}}, folder, home);
        EXPECT_EQ(got.stackStyle, c.style) << c.path;
        EXPECT_EQ(got.sortKey, c.sort) << c.path;
        EXPECT_EQ(got.tileIcon, c.icon) << c.path;
    }
}

TEST(SystemDockContents, ProtectedFolders) {
    struct Case {
        std::string path;
        bool isProtected;
    };
    // Paths are tidied before the comparison: "~" stands for home, and "Work/../Downloads/"
    // becomes "Downloads". Whole path components must match, so "/VolumesX" and "DesktopPictures"
    // do not count although they begin with a protected name. Library itself is not protected,
    // only certain folders in it, and another user's Desktop is not covered.
    const Case cases[] = {
        {"/Volumes", true},
        {"/Volumes/Backup", true},
        {"/VolumesX", false},
        {"/Users/ada/Desktop", true},
        {"~/Documents/Letters", true},
        {"/Users/ada/Work/../Downloads/", true},
        {"/Users/ada/Library/Mobile Documents/x", true},
        {"/Users/ada/Library/CloudStorage", true},
        {"/Users/ada/Library", false},
        {"/Users/ada/DesktopPictures", false},
        {"/Users/bob/Desktop", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SystemDockContents::isProtectedFolder(c.path, home), c.isProtected) << c.path;
        // A closing slash on home must make no difference. Simple joining would give
        // "/Users/ada//Desktop" and miss the folder.
        EXPECT_EQ(SystemDockContents::isProtectedFolder(c.path, home + "/"), c.isProtected)
            << c.path;
    }
}

// The second list is a RawValue and not an Array so that a test can pass one of the wrong type.
// Without it the key is absent.
Dictionary preferences(Array apps, std::optional<RawValue> others = std::nullopt) {
    Dictionary prefs{{"persistent-apps", std::move(apps)}, {"tilesize", 48}};
    if (others) {
        prefs.emplace("persistent-others", std::move(*others));
    }
    return prefs;
}

// Reduces a layout to its kinds in order, because items built anew carry random identifiers and
// would not compare equal.
std::vector<DockItemKind> kindsOf(const DockLayout &layout) {
    std::vector<DockItemKind> kinds;
    for (const DockItem &item : layout.items) {
        kinds.push_back(item.kind);
    }
    return kinds;
}

TEST(SystemDockContents, LayoutJoinsTheTwoLists) {
    using K = DockItemKind;
    const RawValue safari = tile("file:///Applications/Safari.app/");
    const RawValue work = tile("file:///present/Work/", 15, "directory-tile");
    const DockItem finder = DockItem::app("/System/Library/CoreServices/Finder.app");
    const auto layoutOf = [&](const Dictionary &prefs, bool finderFirst, bool trash) {
        return SystemDockContents::layout(prefs, finderFirst ? std::optional(finder) : std::nullopt,
                                          trash, home, exists, make);
    };

    // The application list is required: if it is absent or of the wrong type there is no layout at
    // all, even with a Finder item and trash asked for.
    EXPECT_EQ(layoutOf(Dictionary{{"persistent-others", Array{work}}}, true, true), std::nullopt);
    EXPECT_EQ(layoutOf(Dictionary{{"persistent-apps", "x"}}, true, true), std::nullopt);
    EXPECT_EQ(kindsOf(*layoutOf(preferences({safari}, Array{work}), true, true)),
              (std::vector<K>{K::app, K::app, K::separator, K::folder, K::trash}));
    EXPECT_EQ(layoutOf(preferences({safari}), true, false)->items.front(), finder);
    // A malformed second list is an empty one; nothing to divide.
    EXPECT_EQ(kindsOf(*layoutOf(preferences({safari}, RawValue("x")), false, false)),
              (std::vector<K>{K::app}));
    // With no applications there is no separator, since it only stands between two lists that both
    // gave items.
    EXPECT_EQ(kindsOf(*layoutOf(preferences({}, Array{work, work}), false, true)),
              (std::vector<K>{K::folder, K::folder, K::trash}));
    EXPECT_EQ(kindsOf(*layoutOf(preferences({}), false, false)), std::vector<K>{});

    // 300 tiles of each list become items; unusable tiles do not count.
    Array many(1, RawValue("not a tile"));
    // Together with the unusable first tile this makes 302 entries, of which App0 to App300 are
    // usable. The cap then leaves out App300.
    for (int i = 0; i < 301; ++i) {
        many.push_back(tile("file:///Applications/App" + std::to_string(i) + ".app/"));
    }
    const DockLayout full = *layoutOf(preferences(many, Array{work}), false, false);
    // 300 applications, one separator and one folder. Had the unusable tile taken a place, App298
    // would be the last application and the total 301.
    ASSERT_EQ(full.items.size(), 302u);
    EXPECT_EQ(full.items[299].path, "/Applications/App299.app");
    EXPECT_EQ(full.items[300].kind, K::separator);
    EXPECT_EQ(full.items[301].kind, K::folder);
}

TEST(SystemDockContents, StableIDsRepeatOnEveryReading) {
    const RawValue safari = tile("file:///Applications/Safari.app/", 15, "file-tile",
                                 {{"bundle-identifier", "com.apple.Safari"}});
    const RawValue missingSafari = tile("file:///Applications/Gone/Safari.app/", 15, "file-tile",
                                        {{"bundle-identifier", "com.apple.Safari"}});
    const Dictionary prefs =
        preferences({safari, safari, spacer("spacer-tile"), missingSafari},
                    Array{tile("file:///present/Work/", 15, "directory-tile")});
    // Gives the existing Safari its bundle identifier here, so that the expected key does not
    // depend on what is installed on the machine running the test.
    const auto makeWithID = [](const std::string &path) {
        DockItem item = make(path);
        if (path == "/Applications/Safari.app") {
            item.bundleID = "com.apple.Safari";
        }
        return item;
    };
    const auto read = [&] {
        return *SystemDockContents::mirrorLayout(prefs, std::nullopt, true, home, exists,
                                                 makeWithID);
    };
    const DockLayout first = read();
    const DockLayout second = read();
    // Two Safaris, the spacer, the missing Safari, the separator, the folder and the trash make 7.
    ASSERT_EQ(first.items.size(), 7u);
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < first.items.size(); ++i) {
        EXPECT_EQ(first.items[i].id, second.items[i].id) << i;
        ids.insert(first.items[i].id);
    }
    // A set drops duplicates, so equal sizes mean that all seven identifiers differ. The two
    // identical tiles are told apart by their running number, the missing Safari by its path.
    EXPECT_EQ(ids.size(), first.items.size());
    // Computed apart from this code (see the Uuid tests): the key
    // "app|com.apple.Safari|/Applications/Safari.app|#0" and then "#1".
    EXPECT_EQ(first.items[0].id.text(), "074E84B7-D884-882A-8363-FDE31FB45F3E");
    EXPECT_EQ(first.items[1].id.text(), "074E85B7-D884-89DD-8364-7DE31FB538BE");
    // This is the key before a running number is added: kind, bundle identifier, path and a detail
    // such as the spacer size. A part that an item lacks is left empty, but its bar stays.
    EXPECT_EQ(SystemDockContents::identityKey(first.items[2]), "spacer|||large");
    EXPECT_EQ(SystemDockContents::identityKey(first.items[4]), "separator|||");

    // Members are keyed inside their group, so the same member in two groups differs.
    const DockItem member = DockItem::app("/Applications/Notes.app");
    DockLayout grouped({DockItem::group("A", {member, member}), DockItem::group("A", {member})});
    const DockLayout stable = SystemDockContents::withStableIDs(grouped);
    // Both groups are named "A", but the name is not in the key, so the running number is what
    // separates them. A member's key is its group's full key, a slash and its own key, and the
    // number starts again at 0 in each group.
    EXPECT_EQ(stable.items[0].id, SystemDockContents::stableID("group|||#0"));
    EXPECT_EQ((*stable.items[0].members)[1].id,
              SystemDockContents::stableID("group|||#0/app||/Applications/Notes.app|#1"));
    EXPECT_EQ((*stable.items[1].members)[0].id,
              SystemDockContents::stableID("group|||#1/app||/Applications/Notes.app|#0"));
}

TEST(SystemDockContents, PreferencesAreABoundedDictionary) {
    const Dictionary prefs = preferences({tile("file:///Applications/Safari.app/")});
    for (PropertyList::Format format : {PropertyList::Format::xml, PropertyList::Format::binary}) {
        EXPECT_EQ(SystemDockContents::preferences(PropertyList::write(prefs, format)), prefs);
    }
    // A well-formed list whose root is not a dictionary gives ReadError, unlike bytes that cannot
    // be parsed, which give PropertyListError.
    const Bytes list = PropertyList::write(Array{1}, PropertyList::Format::binary);
    EXPECT_THROW(SystemDockContents::preferences(list), SystemDockContents::ReadError);
    const Bytes garbage{'{', ' ', 'a', ' ', '=', ' ', 'b', ';', '}'};
    EXPECT_THROW(SystemDockContents::preferences(garbage), PropertyListError);
    Bytes huge = PropertyList::write(prefs, PropertyList::Format::xml);
    // XML allows white space after the root element, so the size, one byte over the limit, is the
    // only reason left to refuse these bytes.
    huge.resize(PropertyList::maxBytes + 1, ' ');
    // The error is caught by hand because EXPECT_THROW would check its type but not its kind.
    try {
        SystemDockContents::preferences(huge);
        ADD_FAILURE() << "an oversized file was read";
    } catch (const PropertyListError &error) {
        EXPECT_EQ(error.kind(), PropertyListError::Kind::tooLarge);
    }
}

TEST(SystemDockContents, RecognisesThePreferenceFileExactly) {
    platform::TemporaryFolder folder;
    const std::string user = (folder / "home/ada").native();
    const std::string file = SystemDockContents::fileURL(user);
    EXPECT_EQ(file, user + "/Library/Preferences/com.apple.dock.plist");
    folder.write("home/ada/Library/Preferences/com.apple.dock.plist", "x");
    folder.write("home/ada/Library/Preferences/other.plist", "y");
    folder.link("elsewhere/dock.plist", file);
    // A hard link is a second name for the same file with nothing to follow, so resolving the path
    // does not lead back to the first name; the file's identity has to be compared.
    ASSERT_EQ(link(file.c_str(), (folder / "hard.plist").c_str()), 0);

    // Locals are destroyed in reverse order, so the platform outlives the object that installs it.
    const std::unique_ptr<platform::Platform> live = platform::makeLinuxPlatform();
    const platform::ScopedPlatform installed(*live);
    const SystemDockContents::FileChecks checks = SystemDockContents::FileChecks::system();
    struct Case {
        std::string path;
        bool recognised;
    };
    // Recognition goes by the file and not by its folder or a similar name: the neighbour in the
    // same folder is refused, and so is the upper-case spelling.
    const Case cases[] = {
        {file, true},
        {user + "/Library/./Preferences/../Preferences/com.apple.dock.plist", true},
        {(folder / "elsewhere/dock.plist").native(), true}, // through a link
        {(folder / "hard.plist").native(), true},           // the same file by another name
        {user + "/Library/Preferences/COM.APPLE.DOCK.PLIST", false},
        {user + "/Library/Preferences/other.plist", false},
        {user + "/Library/Preferences/missing.plist", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SystemDockContents::isDockPreferencesFile(c.path, user, checks), c.recognised)
            << c.path;
    }
    // Before the file exists, its own path is still recognised.
    EXPECT_TRUE(SystemDockContents::isDockPreferencesFile(SystemDockContents::fileURL("/nowhere"),
                                                          "/nowhere", checks));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
