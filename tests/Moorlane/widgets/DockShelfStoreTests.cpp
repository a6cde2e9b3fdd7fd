// The shelves of shelf tiles in a temporary folder with real files, bookmark records and Trash:
// what a drop adds, how entries are found again after a rename and lost to the Trash, the face
// and its summary, and the shelf file: written privately, failures told and logged, and a file
// that could not be read kept aside rather than replaced.
#include "Moorlane/widgets/DockShelfStore.h"

#include "Moorlane/support/ItemFactory.h"

#include "core/widgets/ShelfContents.h"
#include "foundation/Time.h"
#include "platform/linux/LinuxBookmarks.h"
#include "platform/linux/LinuxTrash.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedBookmarks.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/widgets/WidgetStoreRigs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::FaultyFiles;
using platform::sim::FileOp;
using platform::sim::SystemCall;

using platform::contentsOf;
using platform::modeOf;

// Drives a DockShelfStore over real files in a temporary folder, with a file layer that can be
// told to fail a chosen call. A drop goes through add into the contents in memory and, once a file
// is bound, on to that file; entries looks each item up again and queues corrections for the main
// loop, which settle runs. The store reads the clock and the sandbox flag from the fixture and
// writes its log lines there, so a test changes its surroundings by setting a member. Binding
// comes before adding wherever the file on disk matters.
class ShelfStoreTest : public ::testing::Test {
  protected:
    // Runs after all members are initialised, so the store and the change counter already exist
    // when the platform is installed and the hook is set.
    ShelfStoreTest() {
        files = &testing::installShelfPlatform(app);
        store->onChange = [this] { ++changes; };
    }

    // Returns the full path of a file that really exists, which a drop needs: paths without a file
    // are not taken.
    Path file(const std::string &relative, std::string_view text = "x") {
        return app.temp.write(relative, text);
    }
    // The entries as they are kept, without looking for their files. Comparing them with
    // store->entries shows what a listing found but has not yet written back.
    std::vector<ShelfEntry> stored() const { return store->contents()->entries(shelf); }
    // Lets the write-back queued by a listing run.
    void settle() { app.time.runUntilIdle(); }

    SimulatedApplication app;
    // Not owned: points to the file layer the constructor installs, and is used to order failures.
    FaultyFiles *files = nullptr;
    std::vector<std::string> logged;
    // Stands still unless a test moves it, which makes names derived from the time predictable.
    double clock = 1'800'000'000;
    // Read through the hook whenever the store asks, so a test can enter or leave the sandbox with
    // the same store.
    bool sandboxed = false;
    std::shared_ptr<DockShelfStore> store =
        DockShelfStore::make({.sandboxed = [this] { return sandboxed; },
                              .now = [this] { return clock; },
                              .log = [this](const std::string &line) { logged.push_back(line); }});
    const Uuid shelf = Uuid::random();
    // Neither of the two folders above the file exists at first; the first save has to create
    // both.
    const Path shelfFile = app.temp / "shelves/Moorlane/shelf.json";
    int changes = 0;
};

TEST_F(ShelfStoreTest, TakesFilesOnceUpToItsCapacityInMemoryWhenNeverBound) {
    std::vector<Path> dropped;
    // Runs to the limit inclusive and so makes one file more than a shelf can hold, 101 for a
    // capacity of 100.
    for (std::size_t i = 0; i <= ShelfContents::maxEntriesPerShelf; ++i) {
        dropped.push_back(file("shelf/f" + std::to_string(i)));
    }
    const Path missing = app.temp / "shelf/missing";

    // The three numbers are what was added, what found no room or could not be stored, and whether
    // the result is saved. The missing file and the repeated path count in neither of the first
    // two.
    EXPECT_EQ(store->add({dropped[0], missing, dropped[0]}, shelf),
              (DockShelfStore::Addition{1, 0, true}));
    // 99 entries on the shelf and two new files: one fits.
    std::vector<Path> more(dropped.begin() + 1, dropped.begin() + 99);
    // Entries 1 to 98 join the one already there, which makes 99 and leaves a single place.
    store->add(more, shelf);
    ASSERT_EQ(stored().size(), 99u);
    EXPECT_EQ(store->add({dropped[99], dropped[100]}, shelf),
              (DockShelfStore::Addition{1, 1, true}));
    EXPECT_EQ(store->add({dropped[5]}, shelf), (DockShelfStore::Addition{0, 0, true}))
        << "a path already on the shelf";
    // The first drop, the 98 files and the one that still fitted each told of a change once,
    // however many files they held.
    EXPECT_EQ(changes, 3) << "nothing added, nothing told";
    EXPECT_EQ(stored().front().path, dropped[0].native());
    EXPECT_EQ(stored().back().name, "f99");
    // Without a bound file there is nothing to be behind with, so the contents count as saved
    // although no file exists.
    EXPECT_FALSE(store->unsaved().value());
    EXPECT_FALSE(std::filesystem::exists(shelfFile));
}

TEST_F(ShelfStoreTest, SavesToAPrivateFileInAFolderItMakesPrivate) {
    // The file does not exist yet. Binding to it gives empty shelves and is no error.
    store->bind(shelfFile);
    EXPECT_TRUE(store->contents()->shelves().empty());
    const Path report = file("docs/report.txt");
    EXPECT_EQ(store->add({report}, shelf), (DockShelfStore::Addition{1, 0, true}));

    // Both levels were created by the save and are closed to other users, as is the file itself.
    EXPECT_EQ(modeOf(shelfFile.parent_path()), 0700u);
    EXPECT_EQ(modeOf(shelfFile.parent_path().parent_path()), 0700u);
    EXPECT_EQ(modeOf(shelfFile), 0600u);
    // Decoded from the disk rather than taken from the store, so this proves what a later start
    // would read.
    const ShelfContents written = ShelfContents::decode(contentsOf(shelfFile));
    EXPECT_EQ(written.entries(shelf), stored());
    EXPECT_TRUE(stored().front().bookmark);
    EXPECT_EQ(platform::namesIn(shelfFile.parent_path()), std::vector<std::string>{"shelf.json"})
        << "no temporary file stays behind";
    EXPECT_TRUE(logged.empty());

    // Bound again: the file's shelves, and the old hook called once.
    auto again = DockShelfStore::make({.now = [] { return 0.0; }});
    int told = 0;
    again->onChange = [&] { ++told; };
    // A second store shares nothing with the first but the file, so its contents can only come
    // from there.
    again->bind(shelfFile);
    EXPECT_EQ(again->contents()->entries(shelf), stored());
    EXPECT_EQ(told, 1);
}

TEST_F(ShelfStoreTest, ARenamedFileIsFoundAndWrittenBackOnce) {
    store->bind(shelfFile);
    const Path original = file("docs/draft.txt");
    store->add({original}, shelf);
    // Drops the change counted for the add, so that any count at the end would come from the
    // write-back.
    changes = 0;
    const ShelfEntry before = stored().front();
    std::filesystem::rename(original, app.temp / "docs/final.txt");

    int contentChanges = 0;
    const platform::Subscription heard =
        store->onContentsWillChange([&](const ShelfContents &) { ++contentChanges; });
    // Listed twice before the main loop runs, so both listings find the rename and each queues its
    // own correction.
    const auto first = store->entries(shelf);
    const auto second = store->entries(shelf);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].url, app.temp / "docs/final.txt");
    // The listing already shows the new name, while the stored entry keeps the old one until the
    // loop has run.
    EXPECT_EQ(first[0].entry.name, "final.txt");
    EXPECT_EQ(first, second);
    EXPECT_EQ(stored().front(), before) << "never changed inside a listing";

    settle();
    EXPECT_EQ(contentChanges, 1) << "two write-backs, one change";
    const ShelfEntry after = stored().front();
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.path, (app.temp / "docs/final.txt").native());
    EXPECT_NE(after.bookmark, before.bookmark) << "the stale record is renewed";
    // The correction reaches the shelf file as well, so the new path survives a restart.
    EXPECT_EQ(ShelfContents::decode(contentsOf(shelfFile)).entries(shelf).front(), after);
    EXPECT_EQ(changes, 0) << "a write-back is not the user's change";

    // Found by its record from now on, without another write.
    contentChanges = 0;
    // The entry now has the new path and a renewed record, so this listing has nothing to correct
    // and queues no change.
    EXPECT_FALSE(store->entries(shelf).front().isMissing());
    settle();
    EXPECT_EQ(contentChanges, 0);
}

TEST_F(ShelfStoreTest, TrashedAndDeletedFilesAreMissing) {
    const Path kept = file("docs/kept.txt");
    const Path trashed = file("docs/trashed.txt");
    const Path deleted = file("docs/deleted.txt");
    // These three files exist and can be read, but lie inside Trash folders of different layouts:
    // directly in .Trash, in a per-user .Trash-1000, and in a user's folder within a shared
    // .Trash. Location alone makes them missing.
    const Path macTrash = file("vol/.Trash/old.txt");
    const Path volumeTrash = file("vol/.Trash-1000/files/old.txt");
    const Path sharedTrash = file("vol/.Trash/1000/files/old.txt");
    store->add({kept, trashed, deleted, macTrash, volumeTrash, sharedTrash}, shelf);
    ASSERT_EQ(stored().size(), 6u);
    // The warning symbol is due before anything is moved, because three of the six are in a Trash
    // from the start.
    EXPECT_EQ(store->face({.id = shelf}).symbol, "exclamationmark.triangle");

    ASSERT_TRUE(app.record->trash->moveToTrash(trashed));
    std::filesystem::remove(deleted);
    std::vector<bool> missing;
    for (const auto &resolved : store->entries(shelf)) {
        missing.push_back(resolved.isMissing());
    }
    // In the order they were added: only the first file is still in an ordinary place. One was
    // moved to the Trash, one deleted, and three were there already.
    EXPECT_EQ(missing, (std::vector<bool>{false, true, true, true, true, true}));
    const WidgetFace face = store->face({.id = shelf});
    EXPECT_EQ(face.spoken, "6 items on the shelf, 5 cannot be found");
    EXPECT_EQ(face.symbol, "exclamationmark.triangle");
}

TEST_F(ShelfStoreTest, ABookmarkThatFindsTheTrashedFileWinsOverTheStoredPath) {
    // Replaces the bookmarks before the add, so that the entry's record is one the simulation made
    // and can follow.
    auto bookmarks = std::make_unique<platform::sim::SimulatedBookmarks>(app.desktop->log(),
                                                                         app.desktop->script());
    platform::sim::SimulatedBookmarks *records = bookmarks.get();
    app.record->bookmarks = std::move(bookmarks);
    const Path original = file("docs/a.txt");
    store->add({original}, shelf);
    const auto moved = app.record->trash->moveToTrash(original);
    ASSERT_TRUE(moved);
    // The simulated records do not watch the disk; they have to be told where the file went.
    records->moved(original, *moved);
    // A different file now occupies the old path. If the path were tried although the bookmark
    // leads to the Trash, this file would be shown in place of the dropped one.
    file("docs/a.txt", "another file");
    EXPECT_TRUE(store->entries(shelf).front().isMissing());

    // Without a record that finds anything, the stored path is tried.
    store->setContents(ShelfContents{});
    store->add({original}, shelf);
    ShelfContents plain = store->contents().value();
    ShelfEntry entry = plain.entries(shelf).front();
    // Works on a copy of the contents, which is then set back, to obtain an entry that has a path
    // but no record.
    entry.bookmark.reset();
    plain.update(entry, shelf);
    store->setContents(plain);
    EXPECT_EQ(store->entries(shelf).front().url, original);
    auto sandboxedStore = DockShelfStore::make({.sandboxed = [] { return true; }});
    sandboxedStore->setContents(plain);
    EXPECT_TRUE(sandboxedStore->entries(shelf).front().isMissing())
        << "no path fallback in a sandbox";
}

TEST_F(ShelfStoreTest, InsideTheSandboxOnlyBookmarksFindFiles) {
    sandboxed = true;
    // The resolver keeps its results for the whole run, so answers from earlier tests are dropped
    // first.
    BookmarkResolver::reset();
    auto simulated = std::make_unique<platform::sim::SimulatedBookmarks>(app.desktop->log(),
                                                                         app.desktop->script());
    platform::sim::SimulatedBookmarks *records = simulated.get();
    app.record->bookmarks = std::move(simulated);
    const Path kept = file("docs/kept.txt");
    const Path unmarked = file("docs/unmarked.txt");
    // Refuses the second bookmark, which is that of unmarked.txt because files are handled in the
    // order they are passed. Swapping the two paths below would refuse the other file.
    app.desktop->script().add(
        {.seam = "bookmarks", .name = "create", .nthCall = 2, .refuse = true});
    EXPECT_EQ(store->add({kept, unmarked}, shelf), (DockShelfStore::Addition{1, 0, true}))
        << "no bookmark: skipped, counted nowhere";
    ASSERT_EQ(stored().size(), 1u);
    const auto found = store->entries(shelf);
    EXPECT_EQ(found.front().url, kept) << "through the resolver of the run";
    EXPECT_FALSE(found.front().isMissing());

    // Moved: the resolver's renewed record goes into the entry.
    const Bytes old = *stored().front().bookmark;
    // Without this the resolver could answer from the lookup above, made while the file was at its
    // first place.
    BookmarkResolver::reset();
    std::filesystem::rename(kept, app.temp / "docs/moved.txt");
    records->moved(kept, app.temp / "docs/moved.txt");
    EXPECT_EQ(store->entries(shelf).front().url, app.temp / "docs/moved.txt");
    settle();
    // The renewed record is filed under the old bytes, which is why they were copied before the
    // move. Asserting the key first keeps at() from throwing on the next line.
    ASSERT_TRUE(BookmarkResolver::renewed().contains(old));
    EXPECT_EQ(stored().front().bookmark, BookmarkResolver::renewed().at(old));
    EXPECT_EQ(stored().front().path, (app.temp / "docs/moved.txt").native());
    BookmarkResolver::reset();

    // Outside, a file without a bookmark is kept with its path.
    sandboxed = false;
    EXPECT_EQ(store->add({unmarked}, shelf), (DockShelfStore::Addition{1, 0, true}));
}

TEST_F(ShelfStoreTest, Summaries) {
    const std::tuple<std::int64_t, std::int64_t, std::string> cases[] = {
        {0, 0, "Shelf is empty"},
        {1, 0, "1 item on the shelf"},
        {1, 1, "1 item on the shelf, 1 cannot be found"},
        {5, 2, "5 items on the shelf, 2 cannot be found"},
    };
    // One item takes the singular, and the part about missing files appears only when there are
    // any.
    for (const auto &[count, missing, text] : cases) {
        EXPECT_EQ(DockShelfStore::summary(count, missing), text);
    }
    EXPECT_EQ(
        store->face({.id = shelf}),
        (WidgetFace{.widget = DockWidget::shelf, .symbol = "tray", .spoken = "Shelf is empty"}));
}

TEST_F(ShelfStoreTest, FailedSavesAreToldLoggedAndLeaveTheFileAsItWas) {
    store->bind(shelfFile);
    store->add({file("docs/one.txt")}, shelf);
    const std::string before = contentsOf(shelfFile);
    const Path two = file("docs/two.txt");

    // One failure per row: the call to fail, the path it must concern, the error number, and
    // whether the new file has already taken the old one's place by then.
    struct Case {
        SystemCall call;
        std::string glob;
        int code;
        bool replaced;
    };
    const Case cases[] = {
        // Something already at the temporary name: a file, or a link, refused by the open.
        {SystemCall::open, "*/.shelf.json.*.tmp", EEXIST, false},
        {SystemCall::open, "*/.shelf.json.*.tmp", ELOOP, false},
        // The folder may not be written.
        {SystemCall::open, "*/.shelf.json.*.tmp", EACCES, false},
        {SystemCall::write, "*/.shelf.json.*.tmp", ENOSPC, false},
        {SystemCall::rename, "*/shelf.json", EIO, false},
        // The folder's flush after the rename: the new file is in place but not yet durable.
        {SystemCall::fsync, "*/shelves/Moorlane", EIO, true},
    };
    for (const Case &c : cases) {
        // Binding again starts each row from the file on disk, before the failure is armed.
        store->bind(shelfFile);
        logged.clear();
        files->failNext(c.call, c.glob, c.code);
        const DockShelfStore::Addition added = store->add({two}, shelf);
        // The drop still counts as added: the entry stays in memory and only the saving failed.
        EXPECT_EQ(added, (DockShelfStore::Addition{1, 0, false})) << c.code;
        EXPECT_TRUE(store->unsaved().value());
        EXPECT_EQ(logged, std::vector<std::string>{"Moorlane: shelf could not be saved "
                                                   "(NSPOSIXErrorDomain " +
                                                   std::to_string(c.code) + ")"});
        // Up to and including a refused rename, the old file is untouched. When only the folder's
        // flush fails, the new content is already there, yet the save is still reported as failed.
        EXPECT_EQ(contentsOf(shelfFile) == before, !c.replaced) << c.code;
        EXPECT_EQ(platform::namesIn(shelfFile.parent_path()),
                  std::vector<std::string>{"shelf.json"});
        // Written back to the old state for the next row.
        store->setContents(ShelfContents::decode(before));
        // Setting the contents is followed by an explicit save, which succeeds because the ordered
        // failure applied to one call only. That clears the unsaved mark for the next row.
        store->save();
        EXPECT_FALSE(store->unsaved().value());
    }

    // A path that is no UTF-8 cannot be stored: refused, never altered.
    const Path odd = file("docs/caf\xE9.txt");
    // Byte E9 followed by a dot is not valid UTF-8. The file is counted as refused, and since the
    // shelf did not change there is no failed save to report.
    EXPECT_EQ(store->add({odd}, shelf), (DockShelfStore::Addition{0, 1, true}));
}

TEST_F(ShelfStoreTest, AFileThatCouldNotBeReadIsKeptAsideBeforeTheFirstSave) {
    ShelfContents two;
    two.add({{.id = Uuid::random(), .path = "/a", .name = "a"}}, Uuid::random(), 1);
    two.add({{.id = Uuid::random(), .path = "/b", .name = "b"}}, shelf, 2);
    const Bytes good = two.encoded();
    // The array of the first shelf moves under another key and "entries" becomes 7, so the text
    // remains valid JSON and only that shelf is unreadable. One lost shelf is enough for the whole
    // file to be kept aside.
    std::string damaged(good.begin(), good.end());
    // The first shelf's entries turn into a number: that shelf cannot be decoded.
    damaged.replace(damaged.find("\"entries\""), 9, "\"entries\": 7, \"was\"");

    struct Case {
        const char *name;
        std::string bytes;
        bool keptAside;
    };
    const Case cases[] = {
        {"too large", std::string(DockShelfStore::maxFileBytes + 1, ' '), true},
        {"not JSON", "{\"shelves\": ", true},
        {"one shelf damaged", damaged, true},
        {"whole", std::string(good.begin(), good.end()), false},
    };
    for (const Case &c : cases) {
        // Removes the folder with any file kept aside by the previous row, which would otherwise
        // appear in the listing of names.
        std::filesystem::remove_all(shelfFile.parent_path());
        app.temp.write("shelves/Moorlane/shelf.json", c.bytes, 0600);
        store->bind(shelfFile);
        clock += 1;
        // The add brings about the first save after binding, and that is when an unreadable file
        // is moved out of the way. Binding alone does not replace it.
        store->add({file("docs/new.txt")}, Uuid::random());
        // The name carries the store's time, here the clock just moved forward, so the test can
        // work it out in advance.
        const std::string aside = "shelf.unread-" + iso8601UTC(clock) + ".json";
        if (c.keptAside) {
            EXPECT_EQ(platform::namesIn(shelfFile.parent_path()),
                      (std::vector<std::string>{"shelf.json", aside}))
                << c.name;
            // The bytes are kept exactly, including the oversized file, so nothing the store could
            // not understand is lost.
            EXPECT_EQ(contentsOf(shelfFile.parent_path() / aside), c.bytes) << c.name;
            EXPECT_EQ(modeOf(shelfFile.parent_path() / aside), 0600u);
        } else {
            EXPECT_EQ(platform::namesIn(shelfFile.parent_path()),
                      std::vector<std::string>{"shelf.json"})
                << c.name;
            // The two shelves from the file and the new one: a file read in full is extended, not
            // replaced.
            EXPECT_EQ(store->contents()->shelves().size(), 3u);
        }
        EXPECT_FALSE(store->unsaved().value()) << c.name;
    }

    // A read that failed for a moment is tried again before the save, and nothing is lost.
    std::filesystem::remove_all(shelfFile.parent_path());
    app.temp.write("shelves/Moorlane/shelf.json", std::string(good.begin(), good.end()), 0600);
    // Fails one read only, the one made by bind. The store then starts out empty although the file
    // is whole.
    files->failNext(FileOp::read, "*/shelf.json", EIO);
    store->bind(shelfFile);
    EXPECT_TRUE(store->contents()->shelves().empty());
    const Uuid fresh = Uuid::random();
    store->add({file("docs/new.txt")}, fresh);
    // No file is kept aside, because the second attempt, made before saving, could read it.
    EXPECT_EQ(platform::namesIn(shelfFile.parent_path()), std::vector<std::string>{"shelf.json"});
    const ShelfContents merged = ShelfContents::decode(contentsOf(shelfFile));
    // Two shelves from the file plus the one added while they were still unread. Saving what was
    // in memory alone would have left one.
    EXPECT_EQ(merged.shelves().size(), 3u);
    EXPECT_EQ(merged.entries(shelf), two.entries(shelf));
    EXPECT_EQ(merged.entries(fresh).size(), 1u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
