// Real bookmarks on the test's own folder: a record finds its file under the same name, or under
// a new name in the same folder (stale), and nothing else.
#include "platform/linux/LinuxBookmarks.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// rename() replaces an existing target in one step, which the row about replacement depends on. A
// failed assertion here returns from this helper only, not from the test that called it.
void renameFile(const Path &from, const Path &to) {
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from << " -> " << to;
}

class LinuxBookmarksTest : public ::testing::Test {
  protected:
    LinuxBookmarks bookmarks;
    TemporaryFolder temp;
};

TEST_F(LinuxBookmarksTest, ARecordFindsItsObjectUnderTheSameOrANewNameInItsFolder) {
    struct Case {
        const char *what;
        // Lays out "shelf/report.txt" (or more) and changes it; the path the record should
        // find afterwards, relative to the folder, or empty for nothing.
        std::function<void(const TemporaryFolder &)> change;
        std::string found;
        // True where the object turned up under another name than the one recorded.
        bool stale;
    };
    const std::vector<Case> cases{
        {"unchanged", [](const TemporaryFolder &) {}, "shelf/report.txt", false},
        {"renamed in its folder",
         [](const TemporaryFolder &folder) {
             renameFile(folder / "shelf/report.txt", folder / "shelf/final.txt");
         },
         "shelf/final.txt", true},
        {"renamed, and another file took its name",
         [](const TemporaryFolder &folder) {
             // The old name now leads to a different inode, so a lookup that trusted the name
             // would return the impostor.
             renameFile(folder / "shelf/report.txt", folder / "shelf/final.txt");
             folder.write("shelf/report.txt", "an impostor");
         },
         "shelf/final.txt", true},
        {"replaced by another file",
         [](const TemporaryFolder &folder) {
             // Written beside it first, so that the new file cannot reuse the old inode.
             folder.write("shelf/report.new", "new contents, new inode");
             // The old inode loses its only name here: the recorded name leads to a stranger, and
             // no other entry in the folder matches.
             renameFile(folder / "shelf/report.new", folder / "shelf/report.txt");
         },
         "", false},
        {"moved to another folder",
         [](const TemporaryFolder &folder) {
             folder.folder("elsewhere");
             // The file still exists, but the search does not go beyond the folder it was recorded
             // in.
             renameFile(folder / "shelf/report.txt", folder / "elsewhere/report.txt");
         },
         "", false},
        {"removed",
         [](const TemporaryFolder &folder) {
             std::filesystem::remove(folder / "shelf/report.txt");
         },
         "", false},
        {"its folder removed",
         [](const TemporaryFolder &folder) { std::filesystem::remove_all(folder / "shelf"); }, "",
         false},
    };
    for (const Case &row : cases) {
        // Each row gets a folder of its own, so one row's changes cannot leak into the next.
        TemporaryFolder folder;
        folder.write("shelf/report.txt", "quarterly");
        // A neighbour that must never be taken for the missing file, for example in the row where
        // the report is removed.
        folder.write("shelf/notes.txt", "other");
        // Recorded before the change, as the record has to describe the object in its first state.
        const auto record = bookmarks.create(folder / "shelf/report.txt");
        ASSERT_TRUE(record) << row.what;
        row.change(folder);
        const auto resolved = bookmarks.resolve(*record);
        if (row.found.empty()) {
            EXPECT_EQ(resolved, std::nullopt) << row.what;
        } else {
            EXPECT_EQ(resolved, (ResolvedBookmark{folder / row.found, row.stale})) << row.what;
        }
    }
}

TEST_F(LinuxBookmarksTest, FoldersAndLinksAreFoundAsThemselves) {
    temp.folder("docs/Projects");
    // The target is relative, so it is read from within "docs".
    const Path link = temp.link("docs/latest", "Projects");
    // The trailing slash must not matter: the folder is later found as "docs/Archive", without
    // one.
    const auto folderRecord = bookmarks.create(temp / "docs/Projects/");
    const auto linkRecord = bookmarks.create(link);
    ASSERT_TRUE(folderRecord && linkRecord);
    // The record of a link is the link's, not its target's.
    EXPECT_EQ(bookmarks.resolve(*linkRecord), (ResolvedBookmark{link, false}));
    // This leaves the link dangling, since its target "Projects" is gone. Its record still has to
    // resolve, because it identifies the link itself.
    renameFile(temp / "docs/Projects", temp / "docs/Archive");
    renameFile(link, temp / "docs/newest");
    EXPECT_EQ(bookmarks.resolve(*folderRecord), (ResolvedBookmark{temp / "docs/Archive", true}));
    EXPECT_EQ(bookmarks.resolve(*linkRecord), (ResolvedBookmark{temp / "docs/newest", true}));
}

TEST_F(LinuxBookmarksTest, NoRecordForAPathThatNamesNothingUsable) {
    // The NUL is built as a one-character string because a literal would end at it. Passed on as a
    // C string, this path would silently shrink to the one ending in "a".
    const std::string withNul = (temp / "a").native() + std::string(1, '\0') + "b";
    for (const Path &path :
         {Path(), Path("relative/report.txt"), temp / "missing", Path(withNul)}) {
        EXPECT_EQ(bookmarks.create(path), std::nullopt) << path;
    }
}

TEST_F(LinuxBookmarksTest, DataThatIsNoRecordResolvesToNothing) {
    const Path file = temp.write("report.txt", "x");
    const Bytes good = *bookmarks.create(file);
    // Every edit works on a fresh copy, so each refused record differs from the good one in a
    // single way.
    const auto edited = [&good](const std::function<void(Bytes &)> &edit) {
        Bytes bytes = good;
        edit(bytes);
        return bytes;
    };
    // The path begins at byte 21, right after the header. Cutting the record to 21 bytes thus
    // leaves a header alone, overwriting byte 21 replaces the leading slash, and inserting at 22
    // puts a NUL just behind that slash.
    const std::vector<Bytes> refused{
        Bytes{},
        Bytes(good.begin(), good.begin() + 5),
        Bytes(good.begin(), good.begin() + 21), // no path
        edited([](Bytes &bytes) { bytes[0] = 'X'; }),
        edited([](Bytes &bytes) { bytes[4] = 2; }),    // a format this build does not know
        edited([](Bytes &bytes) { bytes[21] = 'r'; }), // a relative path
        edited([](Bytes &bytes) { bytes.insert(bytes.begin() + 22, 0); }),
    };
    for (std::size_t index = 0; index < refused.size(); ++index) {
        EXPECT_EQ(bookmarks.resolve(refused[index]), std::nullopt) << "case " << index;
    }
    // The unedited record still resolves, so the refusals above come from the edits and not from
    // the file.
    EXPECT_EQ(bookmarks.resolve(good), (ResolvedBookmark{file, false}));
}

TEST_F(LinuxBookmarksTest, TheScanOfTheFolderStopsAtItsLimit) {
    const Path file = temp.write("shelf/report.txt", "x");
    struct Case {
        std::size_t limit;
        // A limit of zero allows no entry to be looked at, so a renamed file cannot be found.
        bool found;
    } cases[] = {{0, false}, {1, true}, {LinuxBookmarks::defaultScanLimit, true}};
    for (const Case &row : cases) {
        LinuxBookmarks limited(row.limit);
        const Bytes record = *limited.create(file);
        // Without the rename the recorded name would still match, and the limit on the scan would
        // not come into play.
        renameFile(file, temp / "shelf/final.txt");
        // The only entry in the folder: found within a limit of one.
        EXPECT_EQ(limited.resolve(record).has_value(), row.found) << row.limit;
        // Puts the name back, because the next row makes its record from the same path.
        renameFile(temp / "shelf/final.txt", file);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
