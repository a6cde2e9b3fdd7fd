// The mirror of the macOS Dock's list over the simulated platform on virtual time: its access
// states, the re-read after file changes, losing and regaining the file, and connecting a file.
#include "Moorlane/systemdock/SystemDockMirror.h"

#include "foundation/PropertyList.h"
#include "platform/desktop/Dialogs.h"
#include "platform/files/FileWatch.h"
#include "platform/sim/SimulatedFileWatch.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Access = SystemDockMirror::Access;
using Outcome = SystemDockMirror::ConnectOutcome;
using Dictionary = RawValue::Dictionary;
using Array = RawValue::Array;

RawValue appTile(const std::string &path) {
    return Dictionary{
        {"tile-type", "file-tile"},
        {"tile-data", Dictionary{{"file-data", Dictionary{{"_CFURLString", "file://" + path + "/"},
                                                          {"_CFURLStringType", 15}}}}}};
}

// Holds the state behind the mirror's services: the tests steer a mirror by changing these fields
// and read its effects from them. The services capture the fixture by pointer, so a mirror must
// not outlive it; each test keeps its mirrors in locals.
class MirrorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home = app.temp.path() / "home";
        // The directories must exist first, because an output stream creates the file but not its
        // parents.
        std::filesystem::create_directories(home / "Library" / "Preferences");
        file = SystemDockContents::fileURL(home.string());
        writeApps({"/Applications/Atlas.app"});
    }

    // Replaces the whole file, and the stream closes on return, so the bytes are readable before a
    // following changed(). Writing alone announces nothing to the mirror.
    void writeBytes(const Bytes &bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // An empty vector still writes the "persistent-apps" key, with an empty array; that differs
    // from a file lacking the key.
    void writeApps(const std::vector<std::string> &paths) {
        Array apps;
        for (const auto &path : paths) {
            apps.push_back(appTile(path));
        }
        writeBytes(PropertyList::write(RawValue(Dictionary{{"persistent-apps", apps}}),
                                       PropertyList::Format::xml));
    }
    // Only delivers the event. Write the new contents before calling it, and then advance the time
    // past the delay to see the read.
    void changed() {
        static_cast<platform::sim::SimulatedFileWatch &>(*app.record->fileWatch)
            .emit(file, {platform::FileChange::Kind::written, ""});
    }

    std::unique_ptr<SystemDockMirror> make() {
        SystemDockMirror::Services services = SystemDockMirror::Services::system();
        // Asked at call time, so a test can grant or withdraw the access of a mirror that already
        // exists.
        services.mayReadPreferences = [this] { return mayRead; };
        services.includeTrash = [] { return false; };
        services.home = [this] { return home.string(); };
        services.listPreferences = [this]() -> std::optional<Dictionary> {
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            // A parse that throws becomes an empty answer, so bad contents reach the mirror as a
            // failed read rather than as an exception.
            try {
                return SystemDockContents::preferences(Bytes(text.begin(), text.end()));
            } catch (const std::exception &) {
                return std::nullopt;
            }
        };
        services.finder = [] { return std::optional<DockItem>(); };
        services.exists = [](const std::string &) { return true; };
        // Gives every made item a bookmark, so that finding none on the mirrored items shows that
        // the mirror dropped it.
        services.makeItem = [](const std::string &path) {
            DockItem item = DockItem::app(path);
            item.bookmark = Bytes{1, 2, 3};
            return item;
        };
        // Kept in the fixture and not in the mirror: a second make() starts with the bookmark the
        // first one stored, as after a relaunch.
        services.loadBookmark = [this] { return stored; };
        services.storeBookmark = [this](const Bytes &bookmark) { stored = bookmark; };
        services.chooseFile = [this](const platform::OpenPanelOptions &options) {
            panelMessage = options.message;
            return chosen;
        };
        auto mirror = std::make_unique<SystemDockMirror>(std::move(services));
        // One counter serves all mirrors of a test, so compare it with a value taken just before
        // the step.
        mirror->setOnChange([this] { ++changes; });
        return mirror;
    }

    // Needs a layout: value() throws when the mirror has none. Items without a path are left out.
    std::vector<std::string> paths(const SystemDockMirror &mirror) const {
        std::vector<std::string> result;
        for (const DockItem &item : mirror.layout().value().items) {
            if (item.path) {
                result.push_back(*item.path);
            }
        }
        return result;
    }

    SimulatedApplication app;
    Path home;
    Path file;
    bool mayRead = false;
    std::optional<Bytes> stored;
    std::optional<Path> chosen;
    std::string panelMessage;
    int changes = 0;
};

TEST_F(MirrorTest, AccessFollowsThePreferencesTheBookmarkAndTheFile) {
    auto mirror = make();
    mirror->refreshAccess();
    EXPECT_EQ(mirror->access(), Access::notConnected);
    EXPECT_EQ(changes, 0);

    chosen = file;
    ASSERT_EQ(mirror->connect(), Outcome::connected);
    EXPECT_EQ(mirror->access(), Access::connected);
    EXPECT_TRUE(stored.has_value());
    EXPECT_NE(panelMessage.find("“Connect”"), std::string::npos);

    // With the bookmark stored but its file removed, a new mirror reports lost, not notConnected.
    std::filesystem::remove(file);
    auto later = make();
    later->refreshAccess();
    EXPECT_EQ(later->access(), Access::lost);

    // Permission to read the preferences takes precedence over the bookmark, even while the file
    // is still missing.
    mayRead = true;
    later->refreshAccess();
    EXPECT_EQ(later->access(), Access::preferences);
}

TEST_F(MirrorTest, ChangesWithinTheDelayAreOneReadAndMirroredItemsCarryNoBookmarks) {
    mayRead = true;
    auto mirror = make();
    mirror->setActive(true);
    ASSERT_TRUE(mirror->isWatching());
    EXPECT_EQ(paths(*mirror), std::vector<std::string>{"/Applications/Atlas.app"});
    const int before = changes;

    writeApps({"/Applications/Birch.app", "/Applications/Atlas.app"});
    changed();
    app.time.advance(0.1);
    changed();
    // Now 0.39 after the first event but 0.29 after the second: a delay counted from the first
    // would have ended already, so each event restarts it.
    app.time.advance(0.29);
    EXPECT_EQ(changes, before);
    // At 0.31 after the second event the single read has happened.
    app.time.advance(0.02);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(paths(*mirror),
              (std::vector<std::string>{"/Applications/Birch.app", "/Applications/Atlas.app"}));
    for (const DockItem &item : mirror->layout()->items) {
        EXPECT_FALSE(item.bookmark.has_value());
    }

    mirror->setActive(false);
    EXPECT_FALSE(mirror->isWatching());
    // The list on disk now differs, so a read by the inactive mirror would show up as a change.
    writeApps({});
    changed();
    app.time.advance(1);
    EXPECT_EQ(changes, before + 1);
}

TEST_F(MirrorTest, AnUnreadableFileIsLostKeepingTheListAndComesBackConnected) {
    chosen = file;
    auto mirror = make();
    ASSERT_EQ(mirror->connect(), Outcome::connected);
    mirror->setActive(true);
    const auto shown = paths(*mirror);
    const int before = changes;

    writeBytes(Bytes{'n', 'o', 'p', 'e'});
    changed();
    app.time.advance(0.31);
    EXPECT_EQ(mirror->access(), Access::lost);
    // The list stays as it was; the one notification is for the access turning to lost.
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(paths(*mirror), shown);

    // The same list again: back to connected, and told although the list did not change.
    writeApps({"/Applications/Atlas.app"});
    changed();
    app.time.advance(0.31);
    EXPECT_EQ(mirror->access(), Access::connected);
    EXPECT_EQ(changes, before + 2);
}

TEST_F(MirrorTest, ConnectingRefusesOtherFilesAndKeepsTheStoredBookmark) {
    const Path other = app.temp.path() / "other" / "Library" / "Preferences";
    std::filesystem::create_directories(other);
    // Same file name and parent folders, with good contents, but under another home: only its
    // location can make it the wrong file.
    const Path otherFile = other / "com.apple.dock.plist";
    std::filesystem::copy_file(file, otherFile);

    auto mirror = make();
    // Nothing is chosen yet, which stands for a dismissed panel.
    EXPECT_EQ(mirror->connect(), Outcome::cancelled);
    chosen = otherFile;
    EXPECT_EQ(mirror->connect(), Outcome::wrongFile);
    // The right place and a well-formed property list, but without "persistent-apps", so it gets
    // past the location check and fails on its contents. The copy above was taken earlier and
    // keeps the good list.
    writeBytes(
        PropertyList::write(RawValue(Dictionary{{"tilesize", 48}}), PropertyList::Format::xml));
    chosen = file;
    EXPECT_EQ(mirror->connect(), Outcome::unreadable);
    EXPECT_FALSE(stored.has_value());
    EXPECT_EQ(mirror->access(), Access::notConnected);
    EXPECT_EQ(changes, 0);
}

TEST_F(MirrorTest, ReadingOnceLeavesAnInactiveMirrorInactive) {
    mayRead = true;
    auto mirror = make();
    const auto read = mirror->readNow();
    ASSERT_TRUE(read.has_value());
    // The answer is also kept as the mirror's layout, though no watch was started.
    EXPECT_EQ(read->items.size(), mirror->layout()->items.size());
    EXPECT_FALSE(mirror->isActive());
    EXPECT_FALSE(mirror->isWatching());

    // A good file is still on disk, but with neither permission nor a bookmark the read gives
    // nothing.
    mayRead = false;
    auto unconnected = make();
    EXPECT_FALSE(unconnected->readNow().has_value());
    EXPECT_EQ(unconnected->access(), Access::notConnected);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
