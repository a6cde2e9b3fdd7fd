// Items from files, folders, application bundles and links; where an item resolves to; and the
// bookmarks, which only a sandboxed process makes and consults.
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/ItemFactory.h"
#include "platform/files/Bookmarks.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

const char *const atlasInfo =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.atlas</string>
<key>CFBundlePackageType</key><string>APPL</string></dict></plist>)";

// Bookmarks by path that count their resolutions and can be made stale.
class CountingBookmarks final : public platform::Bookmarks {
  public:
    // A bookmark here is "bm:" and the path. After a stale resolution ":2" is added, so the
    // renewed bytes differ from the old ones: "/x" gives "bm:/x" first and "bm:/x:2" later.
    std::optional<Bytes> create(const Path &path) override {
        const std::string text = "bm:" + path.native() + (renewed ? ":2" : "");
        return Bytes(text.begin(), text.end());
    }
    std::optional<platform::ResolvedBookmark> resolve(const Bytes &bookmark) override {
        // Counted before the prefix is checked, so a failed attempt counts too.
        ++resolutions;
        const std::string text(bookmark.begin(), bookmark.end());
        if (!text.starts_with("bm:")) {
            return std::nullopt;
        }
        std::string path = text.substr(3);
        // Both forms lead to the same path: "bm:/x:2" becomes "/x:2" and then "/x".
        if (path.ends_with(":2")) {
            path.resize(path.size() - 2);
        }
        // Set during the resolution, so that a bookmark created right after it already has the
        // renewed form.
        renewed = stale;
        return platform::ResolvedBookmark{.path = path, .stale = stale};
    }
    int resolutions = 0;
    bool stale = false;
    bool renewed = false;
};

// The two caches and the current environment are shared by the whole process. The caches are
// emptied before and after each test, and TearDown also takes back the sandbox, so that no test
// sees another's answers.
class ItemFactoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BookmarkResolver::reset();
        BundleIdentifiers::reset();
        app.temp.write("home/Applications/Atlas.app/Contents/Info.plist", atlasInfo);
        app.temp.write("home/Documents/report.txt", "x");
        // Only the name says application: the folder holds no Info.plist.
        app.temp.folder("home/Documents/Fake.app");
        std::filesystem::create_symlink(home() / "Applications/Atlas.app", home() / "Atlas link");
    }
    void TearDown() override {
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
        BookmarkResolver::reset();
        BundleIdentifiers::reset();
    }
    Path home() const { return app.temp.path() / "home"; }
    // Takes the unrestricted facts and changes just the sandbox evidence, so the tests differ from
    // the normal case in that one point. Calling it affects items made afterwards, not those
    // already made.
    void sandbox() {
        RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    }

    SimulatedApplication app;
};

TEST_F(ItemFactoryTest, ItemsOfEachKind) {
    const DockItem application = ItemFactory::item(home() / "Applications/Atlas.app");
    EXPECT_EQ(application.kind, DockItemKind::app);
    EXPECT_EQ(application.name, "Atlas");
    EXPECT_EQ(application.bundleID, "org.example.atlas");
    EXPECT_FALSE(application.bookmark);

    // A link to an application keeps its own path and loses the ".app".
    const DockItem link = ItemFactory::item(home() / "Atlas link");
    EXPECT_EQ(link.kind, DockItemKind::app);
    EXPECT_EQ(link.path, (home() / "Atlas link").native());
    EXPECT_EQ(link.bundleID, "org.example.atlas");
    EXPECT_TRUE(ItemFactory::isApplication(home() / "Atlas link"));
    // The application's own path for the bundle; a link to it is taken as the application.
    EXPECT_EQ(ItemFactory::applicationURL(home() / "Applications/Atlas.app"),
              home() / "Applications/Atlas.app");
    EXPECT_TRUE(ItemFactory::applicationURL(home() / "Atlas link"));

    // A folder named like an application is a folder with its name.
    const DockItem fake = ItemFactory::item(home() / "Documents/Fake.app");
    EXPECT_EQ(fake.kind, DockItemKind::folder);
    EXPECT_FALSE(ItemFactory::isApplication(home() / "Documents/Fake.app"));
    EXPECT_EQ(ItemFactory::applicationURL(home() / "Documents/Fake.app"), std::nullopt);

    // The "./" in the middle is dropped from the stored path, so one file does not get two
    // spellings.
    const DockItem file = ItemFactory::item(home() / "Documents/./report.txt");
    EXPECT_EQ(file.kind, DockItemKind::file);
    EXPECT_EQ(file.path, (home() / "Documents/report.txt").native());
    EXPECT_FALSE(file.bookmark);

    // Nothing there: its directory flag cannot be read, so a file.
    EXPECT_EQ(ItemFactory::item(home() / "gone").kind, DockItemKind::file);
}

TEST_F(ItemFactoryTest, AnApplicationResolvesToItsInstalledCopyOnlyInTheApplicationFolders) {
    // Nothing exists at the stored path, so the identifier leads to the copy in the home's
    // Applications folder. With an identifier that no installed bundle has, the stored path is
    // returned although it is missing. An application still at its path needs no identifier at
    // all.
    DockItem moved = DockItem::app((home() / "Old/Atlas.app").native(), "org.example.atlas");
    EXPECT_EQ(ItemFactory::resolvedURL(moved), home() / "Applications/Atlas.app");
    moved.bundleID = "org.example.unknown";
    EXPECT_EQ(ItemFactory::resolvedURL(moved), home() / "Old/Atlas.app");
    const DockItem present = DockItem::app((home() / "Applications/Atlas.app").native());
    EXPECT_EQ(ItemFactory::resolvedURL(present), home() / "Applications/Atlas.app");
}

TEST_F(ItemFactoryTest, BookmarksOnlyInTheSandboxResolvedOnceAndRenewedWhenStale) {
    // Ownership moves to the record, so a reference is kept to read the counter and set the flag.
    // It is valid as long as the record keeps this object.
    auto counting = std::make_unique<CountingBookmarks>();
    CountingBookmarks &bookmarks = *counting;
    app.record->bookmarks = std::move(counting);

    DockItem outside = ItemFactory::item(home() / "Documents/report.txt");
    EXPECT_FALSE(outside.bookmark);
    // These bytes are a valid bookmark for "/x". Were it consulted outside the sandbox, the result
    // would be "/x" and the counter 1.
    outside.bookmark = Bytes{'b', 'm', ':', '/', 'x'};
    EXPECT_EQ(ItemFactory::resolvedURL(outside), home() / "Documents/report.txt");
    EXPECT_EQ(bookmarks.resolutions, 0);

    sandbox();
    const DockItem inside = ItemFactory::item(home() / "Documents/report.txt");
    ASSERT_TRUE(inside.bookmark);
    // Set after the item was made, so its bookmark has the old form and the first resolution
    // reports it stale.
    bookmarks.stale = true;
    // The first call resolves and renews; the second is answered from the cache, which the counter
    // of 1 confirms.
    EXPECT_EQ(ItemFactory::resolvedURL(inside), home() / "Documents/report.txt");
    EXPECT_EQ(ItemFactory::resolvedURL(inside), home() / "Documents/report.txt");
    EXPECT_EQ(bookmarks.resolutions, 1);
    ASSERT_EQ(BookmarkResolver::renewed().size(), 1U);
    // The renewed bookmarks are keyed by the old bytes, so a holder of the old bookmark can look
    // up its replacement.
    const Bytes fresh = BookmarkResolver::renewed().at(*inside.bookmark);
    EXPECT_NE(fresh, *inside.bookmark);
    // The fresh bookmark is known to the resolver already: it gives the path without another
    // resolution.
    EXPECT_EQ(BookmarkResolver::url(fresh), home() / "Documents/report.txt");
    EXPECT_EQ(bookmarks.resolutions, 1);
    // Taking hands the renewed bookmarks over and empties the list, so each is delivered once.
    EXPECT_EQ(BookmarkResolver::takeRenewed().size(), 1U);
    EXPECT_TRUE(BookmarkResolver::renewed().empty());
}

TEST_F(ItemFactoryTest, AMissIsLookedUpOnce) {
    const Path notABundle = home() / "Documents/report.txt";
    EXPECT_EQ(BundleIdentifiers::identifier(notABundle), std::nullopt);
    EXPECT_EQ(BundleIdentifiers::identifier(home() / "Applications/Atlas.app"),
              "org.example.atlas");
    // Cached, even after the bundle changed.
    app.temp.write("home/Applications/Atlas.app/Contents/Info.plist", "");
    // The property list on disk is empty by now, so a new read could not give this identifier.
    EXPECT_EQ(BundleIdentifiers::identifier(home() / "Applications/Atlas.app"),
              "org.example.atlas");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
