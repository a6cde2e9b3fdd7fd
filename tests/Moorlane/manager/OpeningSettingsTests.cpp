// Opening the settings file at start: every read outcome gives its published document, notices
// and read-only reason; a pending upgrade is activated once; the request for a URL.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/widgets/DockShelfStore.h"
#include "core/settings/SettingsEncoding.h"
#include "core/widgets/ShelfContents.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

// Adds ways to make the text of a settings file, so a test can write a current, altered or broken
// document before start() reads it. Later checks compare the published settings, the notices and
// the file's bytes.
class OpeningSettings : public ManagerFixture {
  protected:
    // A valid current document with one dock on the simulated display.
    std::string document(double iconSize) const {
        DockSettings settings;
        settings.iconSize = iconSize;
        // Marks the first launch's import as done, so the icon size set here is not replaced by
        // the one from the macOS Dock.
        settings.didInitialImport = true;
        const Bytes bytes = SettingsEncoding::encode(settings);
        return std::string(bytes.begin(), bytes.end());
    }
    // Changes the version number in the text and nothing else, so the rest keeps its present form
    // whatever version it claims. The search depends on the encoder's exact spelling, with one
    // space and the number 5, and has to follow when the current schema changes.
    static std::string withVersion(std::string text, int version) {
        const std::string key = "\"schemaVersion\": 5";
        const auto at = text.find(key);
        EXPECT_NE(at, std::string::npos) << text.substr(0, 400);
        // EXPECT_NE reports a missing key but does not stop, and replace() at npos would throw.
        // The text is then returned unchanged, with the test already failed.
        if (at != std::string::npos) {
            text.replace(at, key.size(), "\"schemaVersion\": " + std::to_string(version));
        }
        return text;
    }
};

TEST_F(OpeningSettings, AReadyFileIsPublishedAndBound) {
    writeFile(document(60));
    const auto written = fileBytes();
    start();
    EXPECT_FALSE(manager->isFirstRun());
    EXPECT_FALSE(manager->readOnlyReason());
    EXPECT_EQ(manager->settings->iconSize, 60);
    EXPECT_TRUE(manager->boundRead());
    // A file from an earlier run is no first setup, so the login offer is not made.
    EXPECT_FALSE(manager->settings->offerLoginAtFirstSetup);
    EXPECT_TRUE(noticeTexts().empty());
}

TEST_F(OpeningSettings, UnusableFilesMakeTheManagerReadOnlyWithTheirReason) {
    struct Case {
        const char *name;
        std::string contents;
        std::string reasonStart;
        std::string reasonPart;
    };
    const std::string path = settingsFile().native();
    // Version 99 is above the current 5, so the file counts as written by a newer program; the
    // second row is no JSON at all. The reasons are checked by their start and by one part inside,
    // not as a whole.
    const std::vector<Case> cases = {
        {"later schema", withVersion(document(60), 99),
         "The settings in “" + path + "” were written by a newer version of Moorlane",
         "(tabs schema 99)"},
        {"damaged", "{ not json", "The settings in “" + path + "” cannot be used", "Reason: "},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh manager, because a manager that has been started ignores a second
        // start().
        manager = DockManager::make();
        writeFile(row.contents);
        const auto before = fileBytes();
        start();
        // Has to stop the test when there is no reason, since the lines below read through the
        // optional.
        ASSERT_TRUE(manager->readOnlyReason());
        EXPECT_TRUE(manager->readOnlyReason()->starts_with(row.reasonStart))
            << *manager->readOnlyReason();
        EXPECT_NE(manager->readOnlyReason()->find(row.reasonPart), std::string::npos);
        EXPECT_FALSE(manager->boundRead());
        // The failed read is kept apart: boundRead() is empty and unwritableRead() holds it, so
        // nothing can take the document for one that may be saved.
        EXPECT_TRUE(manager->unwritableRead());
        // Shown once, with the beep, after the runtime started; nothing written.
        EXPECT_EQ(noticeTexts(), std::vector<std::string>{*manager->readOnlyReason()});
        EXPECT_EQ(fileBytes(), before);
        // A read-only manager turns the edit down, and the bytes are compared once more to show
        // that nothing reached the disk on the way.
        EXPECT_FALSE(manager->edit([](DockSettings &s) { s.iconSize = 70; }));
        EXPECT_EQ(fileBytes(), before);
    }
}

// One member of the wrong type refuses the whole file; the log names the file, the member and
// what is wrong with it.
TEST_F(OpeningSettings, AFileWithOneBadMemberIsRefusedWithItsReasonLogged) {
    DockSettings settings;
    settings.didInitialImport = true;
    // The dock must be there, or the edit of docks[0] further down would have no member to spoil.
    ASSERT_TRUE(settings.addDock("Display-A", DockEdge::bottom));
    const Bytes bytes = SettingsEncoding::encode(settings);
    nlohmann::json edited = nlohmann::json::parse(bytes.begin(), bytes.end());
    // The number is put in after encoding, because a DockSettings can hold nothing but a DockEdge
    // here. The rest of the document stays valid, so this member alone causes the refusal.
    edited["docks"][0]["edge"] = 7;
    writeFile(edited.dump(2));
    std::vector<std::string> lines;
    // Set before start(), because the line is logged while the file is being read.
    manager->seams.log = [&lines](const std::string &line) { lines.push_back(line); };
    start();
    ASSERT_TRUE(manager->readOnlyReason());
    const std::string path = settingsFile().native();
    const auto refusal = std::find_if(lines.begin(), lines.end(), [&](const std::string &line) {
        return line.starts_with("settings read from " + path + ": cannot be used");
    });
    ASSERT_NE(refusal, lines.end());
    for (const std::string &part :
         {path + " is damaged", std::string("docks[0].edge: "), std::string("not a String")}) {
        EXPECT_NE(refusal->find(part), std::string::npos) << *refusal;
    }
}

TEST_F(OpeningSettings, ADamagedFileWithABackupIsRestored) {
    writeFile(document(60));
    start();
    reconcile();
    // A first change takes a before-change backup of the document in force.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 70; }));
    // The new manager works in the same folder, so it finds the backup that the first one left.
    // The damaged file in the earlier test has no backup and ends read-only instead.
    manager = DockManager::make();
    writeFile("{ damaged");
    start();
    EXPECT_FALSE(manager->readOnlyReason()) << *manager->readOnlyReason();
    // The backup was taken before the change, so the size is 60 again and not 70.
    EXPECT_EQ(manager->settings->iconSize, 60);
    ASSERT_FALSE(noticeTexts().empty());
    EXPECT_EQ(noticeTexts().front(),
              "Moorlane restored the last valid settings backup. The damaged file was kept next to "
              "the settings file. Please check your docks and permissions.");
}

TEST_F(OpeningSettings, AnOlderSchemaIsUpgradedOnceWithoutNotice) {
    writeFile(withVersion(document(60), 4));
    start();
    EXPECT_FALSE(manager->readOnlyReason()) << *manager->readOnlyReason();
    EXPECT_EQ(manager->settings->iconSize, 60);
    ASSERT_TRUE(manager->boundRead());
    // The upgrade is finished by the time the read is bound: its outcome is ready, like that of a
    // current file.
    EXPECT_EQ(manager->boundRead()->outcome, SettingsRead::Outcome::ready());
    // The upgraded document is on disk too, and the manager's record of what it last saved matches
    // it.
    EXPECT_EQ(fileBytes(), manager->lastSavedData());
    EXPECT_TRUE(noticeTexts().empty());
    // A ready read passes through unchanged.
    std::vector<DockManager::PendingNotice> notices;
    const SettingsRead again =
        manager->activate(*manager->boundRead(), *manager->settingsLocation(), notices);
    EXPECT_EQ(again, *manager->boundRead());
    EXPECT_TRUE(notices.empty());
}

TEST_F(OpeningSettings, TheDefaultFileIsTheDefaultRequestEvenWhenGiven) {
    // The kind follows from the path itself: naming the default file outright is the same as
    // naming none, while any other path makes an explicit request.
    EXPECT_EQ(DockManager::settingsRequest(requested()).kind(),
              SettingsLocation::Request::Kind::defaultSettings);
    EXPECT_EQ(DockManager::settingsRequest(app.temp.path() / "elsewhere.json").kind(),
              SettingsLocation::Request::Kind::explicitFile);
}

TEST_F(OpeningSettings, ASecondStartDoesNothing) {
    start();
    const auto written = fileBytes();
    const auto location = manager->settingsLocation();
    // Another path is passed on purpose: if the second start were carried out, the location would
    // move to other.json.
    manager->start(app.temp.path() / "other.json");
    EXPECT_EQ(manager->settingsLocation(), location);
    EXPECT_EQ(fileBytes(), written);
}

TEST_F(OpeningSettings, TheShelfStoreIsBoundToItsFileBesideTheSettings) {
    ShelfContents held;
    const Uuid shelfID = Uuid::random();
    held.add({{.id = Uuid::random(), .path = "/a", .name = "a"}}, shelfID, 1);
    const Bytes bytes = held.encoded();
    // Written before start(), in the same folder as the settings file, where the manager looks for
    // it when it binds the store.
    app.temp.write("home/.config/Moorlane/shelf.json", std::string(bytes.begin(), bytes.end()));
    auto shelf = DockShelfStore::make();
    // Set to true beforehand, so finding it false after the start proves that binding the store
    // clears it.
    shelf->setUnsaved(true);
    std::vector<std::string> calls;
    shelf->onChange = [&] { calls.push_back("old hook"); };
    manager->setShelfStore(shelf);
    writeFile(document(60));
    start();

    EXPECT_EQ(shelf->fileURL, folder() / "shelf.json");
    EXPECT_FALSE(shelf->unsaved().value());
    EXPECT_EQ(shelf->contents().value(), held);
    // The hook that was there before ran exactly once during the start. The manager then put its
    // own in its place, so the call below adds nothing to calls.
    EXPECT_EQ(calls, std::vector<std::string>{"old hook"});
    ASSERT_TRUE(shelf->onChange);
    shelf->onChange();
    EXPECT_EQ(calls.size(), 1u) << "the manager's hook replaced it";
}

TEST_F(OpeningSettings, AShelfFileThatCannotBeReadWholeIsKeptAside) {
    // One byte more than the store accepts, so the file is left unread because of its size.
    const std::string large(DockShelfStore::maxFileBytes + 1, ' ');
    app.temp.write("home/.config/Moorlane/shelf.json", large);
    auto shelf = DockShelfStore::make();
    manager->setShelfStore(shelf);
    writeFile(document(60));
    start();
    // The store starts empty, while the file on disk keeps its full length.
    EXPECT_TRUE(shelf->contents()->shelves().empty());
    EXPECT_EQ(std::filesystem::file_size(folder() / "shelf.json"), large.size())
        << "never rewritten by the start";

    const Path file = app.temp.write("docs/a.txt", "x");
    // This first change gives the store something to save over the unread file. Its old contents
    // must survive under another name in the same folder.
    EXPECT_EQ(shelf->add({file}, Uuid::random()), (DockShelfStore::Addition{1, 0, true}));
    std::size_t kept = 0;
    // The name goes on after "shelf.unread-", so the folder is searched by that beginning. The
    // size shows that the copy is whole, and the count that there is just one.
    for (const std::string &name : platform::namesIn(folder())) {
        if (name.starts_with("shelf.unread-")) {
            EXPECT_EQ(std::filesystem::file_size(folder() / name), large.size());
            ++kept;
        }
    }
    EXPECT_EQ(kept, 1u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
