// Docks that show the macOS Dock's item list, through the manager's real passes on virtual time:
// the first launch's start configuration, a written change followed, the connected file lost and
// regained, connecting a file, and a list replaced by the macOS Dock's items.
#include "foundation/PropertyList.h"
#include "platform/desktop/Dialogs.h"
#include "platform/files/FileWatch.h"
#include "platform/sim/SimulatedFileWatch.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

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

// Keeps the order of the given paths. The same array feeds the preferences domain and the written
// file, so both sources describe an app in the same way.
Array appTiles(const std::vector<std::string> &paths) {
    Array tiles;
    for (const auto &path : paths) {
        tiles.push_back(appTile(path));
    }
    return tiles;
}

// Items without a path are passed over, so the result can be shorter than layout.items and its
// indexes do not match those of the layout.
std::vector<std::string> paths(const DockLayout &layout) {
    std::vector<std::string> result;
    for (const DockItem &item : layout.items) {
        if (item.path) {
            result.push_back(*item.path);
        }
    }
    return result;
}

// Compares whole strings: the path must be written as the layout holds it, without the slash that
// appTile() adds.
bool contains(const std::vector<std::string> &all, const std::string &path) {
    return std::find(all.begin(), all.end(), path) != all.end();
}

// Gives each test two sources for the Dock's list, the preferences domain and the file, and
// records what the manager says through beeps, log lines and alerts. A test prepares its source
// first and then calls start() and reconcile(), because the first launch already acts on what it
// can read.
class MirroredList : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        home = app.temp.path() / "home";
        // An output stream creates a missing file but not its folders, so without this
        // writeBytes() would write nothing.
        std::filesystem::create_directories(home / "Library" / "Preferences");
        file = SystemDockContents::fileURL(home.string());
        // Both recorders are in place before a test calls start(), so beeps and log lines from the
        // launch itself are caught too.
        manager->seams.beep = [this] { ++beeps; };
        manager->seams.log = [this](const std::string &line) { log.push_back(line); };
        hideSystemDock();
    }

    // The macOS Dock's own list, as its preferences domain holds it.
    void setDockApps(const std::vector<std::string> &apps) {
        // The list is replaced as a whole, not added to: a later call has to name the earlier apps
        // again to keep them.
        app.desktop->change([&](platform::sim::DesktopWorld &world) {
            world.systemDock->preferences->dictionary()->insert_or_assign("persistent-apps",
                                                                          appTiles(apps));
        });
    }
    // The preferences file the user connects where the domain cannot be read.
    void writeFile(const std::optional<std::vector<std::string>> &apps) {
        // Without apps the result is still a valid property list, but has no "persistent-apps"
        // key. That differs from an empty vector, which writes the key with an empty list.
        Dictionary top{{"tilesize", 40}};
        if (apps) {
            top["persistent-apps"] = appTiles(*apps);
        }
        writeBytes(PropertyList::write(RawValue(top), PropertyList::Format::xml));
    }
    // Truncates first, so a shorter text leaves no remains of a longer one, and empty bytes leave
    // an existing file of length zero. The stream closes on return, so the contents are on disk
    // before a test reports the change.
    void writeBytes(const Bytes &bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Reports a write without making one. The event carries the file's path and none of its
    // contents, so it can equally announce a change that setDockApps() made in the preferences
    // domain. The cast relies on the application's watch being the simulated one.
    void fileChanged() {
        static_cast<platform::sim::SimulatedFileWatch &>(*app.record->fileWatch)
            .emit(file, {platform::FileChange::Kind::written, ""});
    }
    // Needs at least one dock in the settings, so it is for use after the start has made the first
    // dock.
    Uuid firstDock() const { return manager->settings->docks.front().id; }
    std::vector<std::string> shown() const { return paths(manager->displayedLayout(firstDock())); }
    // Looks for a log line that begins with "rebuilt: dock " and ends, for 3 tiles, with "shown
    // with 3 tiles"; for 1 the word is singular. The log is not emptied between steps, so a
    // rebuild from any earlier moment of the test matches as well.
    bool rebuiltWith(std::size_t tiles) const {
        const std::string ending =
            "shown with " + std::to_string(tiles) + (tiles == 1 ? " tile" : " tiles");
        return std::any_of(log.begin(), log.end(), [&](const std::string &line) {
            return line.starts_with("rebuilt: dock ") && line.ends_with(ending);
        });
    }
    // Returns the arguments of the alerts shown so far, oldest first. The same log also holds the
    // file chooser's calls, which are passed over. The list grows through a test, so a later step
    // has to expect the earlier alerts in the count.
    std::vector<std::vector<std::string>> alerts() const {
        std::vector<std::vector<std::string>> shown;
        for (const auto &call : app.desktop->log().calls("dialogs")) {
            if (call.name == "runModal") {
                shown.push_back(call.arguments);
            }
        }
        return shown;
    }

    Path home;
    Path file;
    int beeps = 0;
    std::vector<std::string> log;
};

TEST_F(MirroredList, AFirstLaunchTakesOverTheMacOSDocksItemsAndSizesAndMirrorsInTheFirstDock) {
    // The preferences are filled before start(), since the first launch copies items and sizes
    // from them once and then marks the import as done.
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        Dictionary &preferences = *world.systemDock->preferences->dictionary();
        preferences["persistent-apps"] = appTiles({"/Applications/Atlas.app"});
        preferences["tilesize"] = 40;
        preferences["magnification"] = false;
        preferences["largesize"] = 100;
    });
    start();
    reconcile();
    const DockSettings &settings = manager->settings.value();
    EXPECT_TRUE(settings.didInitialImport);
    // The first launch does two things with the list: it copies the items into the shared list,
    // and it sets the first dock to mirror the macOS Dock. Both are checked, since either could
    // work without the other.
    EXPECT_TRUE(contains(paths(settings.sharedLayout()), "/Applications/Atlas.app"));
    EXPECT_EQ(settings.iconSize, 40);
    EXPECT_FALSE(settings.magnification);
    EXPECT_EQ(settings.magnifiedSize, 100);
    ASSERT_EQ(settings.docks.size(), 1u);
    EXPECT_TRUE(settings.isMirroringSystemDock(firstDock()));
    EXPECT_FALSE(manager->offersSystemDockConnection());

    EXPECT_EQ(manager->systemDockMirrorAccess.value(), Access::preferences);
    EXPECT_TRUE(manager->systemDockMirror().isActive());
    EXPECT_TRUE(contains(shown(), "/Applications/Atlas.app"));
    // A mirrored item carries its path but no bookmark.
    for (const DockItem &item : manager->displayedLayout(firstDock()).items) {
        EXPECT_FALSE(item.bookmark.has_value());
    }

    // Shutting down ends the mirror's watch.
    manager->shutdown();
    EXPECT_FALSE(manager->systemDockMirror().isActive());
    EXPECT_FALSE(manager->systemDockMirror().isWatching());
}

TEST_F(MirroredList, AFirstLaunchThatCannotReadTheMacOSDockShowsTheDefaultListAndOffersToConnect) {
    // Has to come before start(): the first launch decides from this one read whether the first
    // dock mirrors the macOS Dock or shows the default list.
    app.withoutSystemDockPreferences();
    start();
    reconcile();
    const DockSettings &settings = manager->settings.value();
    // Compared with a fresh DockSettings instead of fixed numbers, so the test still holds when a
    // default changes.
    EXPECT_EQ(settings.iconSize, DockSettings().iconSize);
    EXPECT_EQ(settings.magnification, DockSettings().magnification);
    EXPECT_FALSE(settings.isMirroringSystemDock(firstDock()));
    EXPECT_FALSE(manager->systemDockMirror().isActive());
    EXPECT_EQ(manager->systemDockMirrorAccess.value(), Access::notConnected);
    EXPECT_TRUE(manager->offersSystemDockConnection());
    // Not connected: the dock cannot be made to show it, and nothing changes.
    const DockSettings before = manager->settings.value();
    EXPECT_FALSE(manager->chooseContent(DockContentSource::macOSDock, firstDock()));
    // The whole document is compared, so a refused choice may not leave even a small setting
    // changed.
    EXPECT_EQ(manager->settings.value(), before);
}

TEST_F(MirroredList, AWrittenChangeIsReadOnceAfterTheLastChangeAndRebuildsThePanel) {
    setDockApps({"/Applications/Atlas.app"});
    // The watched file exists but is empty, so the apps shown below can come from the preferences
    // domain alone. The file's part here is to report that something was written.
    writeBytes({});
    start();
    reconcile();
    ASSERT_TRUE(manager->systemDockMirror().isWatching());
    // The tile count and the revision are taken as starting values; the checks below look at the
    // difference from them and not at fixed totals.
    const std::size_t before = manager->tiles(firstDock()).size();
    const int revision = manager->systemDockMirrorRevision.value();

    setDockApps({"/Applications/Atlas.app", "/Applications/Bolt.app"});
    fileChanged();
    app.time.advance(0.2);
    // The second event starts the 0.3 s wait again. Counted from the first event, the next check
    // falls at 0.45 s: past 0.3 s, where the first wait would have ended, but before 0.5 s, where
    // the second one ends.
    fileChanged();
    app.time.advance(0.25);
    // Still within 0.3 s of the last change.
    EXPECT_EQ(manager->systemDockMirrorRevision.value(), revision);
    EXPECT_FALSE(contains(shown(), "/Applications/Bolt.app"));
    // Now 0.55 s after the first event and 0.35 s after the second, so the wait is over. The
    // revision rises by exactly one, which shows that two events led to one read.
    app.time.advance(0.1);
    EXPECT_EQ(manager->systemDockMirrorRevision.value(), revision + 1);
    EXPECT_TRUE(contains(shown(), "/Applications/Bolt.app"));
    // The new list is in the layout at once, but the panel is rebuilt after a delay of its own, so
    // the clock must pass that too before tiles are counted.
    app.time.advance(DockManager::rebuildDelay + 0.01);
    EXPECT_EQ(manager->tiles(firstDock()).size(), before + 1);
    EXPECT_TRUE(rebuiltWith(before + 1));

    // The own list made from it is a copy of what it showed; the mirror then rests.
    ASSERT_TRUE(manager->chooseContent(DockContentSource::own, firstDock()));
    EXPECT_TRUE(manager->settings->dock(firstDock())->usesOwnItems);
    EXPECT_TRUE(contains(shown(), "/Applications/Bolt.app"));
    EXPECT_FALSE(manager->systemDockMirror().isActive());
}

TEST_F(MirroredList, AConnectedFileLostAndRegainedIsToldOnceAndKeepsTheLastList) {
    app.withoutSystemDockPreferences();
    // A readable file lies in place from the start, yet the access stays notConnected until the
    // user picks it in the panel.
    writeFile(std::vector<std::string>{"/Applications/Atlas.app"});
    start();
    reconcile();

    // Cancelled, another file, a file without the list: each told, nothing connected.
    const struct {
        // No value stands for a panel closed without a choice.
        std::optional<Path> chosen;
        Outcome outcome;
        // Null means that no notice is expected, as for a cancelled panel.
        const char *notice;
    } refusals[] = {
        {std::nullopt, Outcome::cancelled, nullptr},
        {home / "Library/Preferences/com.apple.finder.plist", Outcome::wrongFile,
         "That is not the file of the macOS Dock. Choose “com.apple.dock.plist”."},
        {file, Outcome::unreadable,
         "The file could not be read as the file of the macOS Dock. Nothing was changed."},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(static_cast<int>(refusal.outcome));
        // The last row picks the right file, so its contents have to be what fails: a valid
        // property list without "persistent-apps".
        if (refusal.outcome == Outcome::unreadable) {
            writeFile(std::nullopt);
        }
        // The answer has to wait in the queue before connectSystemDock() opens the panel; each
        // turn of the loop queues one and uses one.
        app.desktop->queuePanel(refusal.chosen ? std::optional(std::vector<Path>{*refusal.chosen})
                                               : std::nullopt);
        const auto notices = manager->noticeLog->size();
        const int beepsBefore = beeps;
        EXPECT_EQ(manager->connectSystemDock(), refusal.outcome);
        EXPECT_EQ(manager->systemDockMirrorAccess.value(), Access::notConnected);
        if (refusal.notice) {
            EXPECT_EQ(manager->notice.value(), refusal.notice);
            EXPECT_EQ(beeps, beepsBefore + 1);
        } else {
            // The length of the notice log is compared because the current notice may still hold
            // an older text.
            EXPECT_EQ(manager->noticeLog->size(), notices);
        }
    }
    // The panel starts in the preferences folder.
    const auto panels = app.desktop->log().calls("dialogs");
    const auto chooser = std::find_if(panels.begin(), panels.end(),
                                      [](const auto &call) { return call.name == "chooseFiles"; });
    // Stops the test here if no chooser was opened, since the next line reads through the
    // iterator.
    ASSERT_NE(chooser, panels.end());
    EXPECT_EQ(chooser->arguments.at(1), (home / "Library/Preferences").native());

    // The last refusal left the file without its list, so it is written anew before the connection
    // can succeed.
    writeFile(std::vector<std::string>{"/Applications/Atlas.app"});
    app.desktop->queuePanel(std::vector<Path>{file});
    ASSERT_EQ(manager->connectSystemDock(), Outcome::connected);
    EXPECT_EQ(manager->notice.value(),
              "Your macOS Dock is connected. Docks that show it now follow it.");
    EXPECT_EQ(manager->systemDockMirrorAccess.value(), Access::connected);
    // Connecting gives access but does not change what a dock shows. The dock has to be switched
    // to the macOS Dock's list, and after that the file is watched.
    ASSERT_TRUE(manager->chooseContent(DockContentSource::macOSDock, firstDock()));
    EXPECT_TRUE(manager->systemDockMirror().isWatching());
    EXPECT_TRUE(contains(shown(), "/Applications/Atlas.app"));

    // Unreadable: lost, told once with a beep, the last list still shown.
    const std::string lostNotice =
        "Moorlane can no longer read your macOS Dock. To keep docks that show it up to date, "
        "connect it again in the settings under “What does this dock show?”.";
    // Counts in the notice log and not in the current notice: a second notice with the same text
    // would leave the current one looking unchanged.
    const auto count = [&] {
        const auto &entries = manager->noticeLog.value();
        return std::count_if(entries.begin(), entries.end(),
                             [&](const auto &entry) { return entry.text == lostNotice; });
    };
    const int beepsBefore = beeps;
    writeBytes(Bytes{'n', 'o'});
    fileChanged();
    // Just past the 0.3 s that a read waits after the last change.
    app.time.advance(0.31);
    EXPECT_EQ(manager->systemDockMirrorAccess.value(), Access::lost);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(beeps, beepsBefore + 1);
    EXPECT_TRUE(contains(shown(), "/Applications/Atlas.app"));
    // A second event while the file is still unreadable leads to another failed read. The access
    // is already lost, so the count stays at 1.
    fileChanged();
    app.time.advance(0.31);
    EXPECT_EQ(count(), 1);

    // Readable again, the same list: connected, and told.
    const int revision = manager->systemDockMirrorRevision.value();
    writeFile(std::vector<std::string>{"/Applications/Atlas.app"});
    fileChanged();
    app.time.advance(0.31);
    EXPECT_EQ(manager->systemDockMirrorAccess.value(), Access::connected);
    // The list equals the one shown before the loss, yet the revision still goes up by one:
    // regaining the file counts as a change in itself.
    EXPECT_EQ(manager->systemDockMirrorRevision.value(), revision + 1);
}

TEST_F(MirroredList, ReplacingAListWithTheMacOSDocksItemsAsksAndCanBeDeclined) {
    setDockApps({"/Applications/Atlas.app"});
    start();
    reconcile();
    // After the launch the first dock mirrors the macOS Dock. It is moved to the shared list,
    // which is then emptied, so an Atlas entry found there later can come from the replacement
    // alone.
    ASSERT_TRUE(manager->chooseContent(DockContentSource::shared, firstDock()));
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.setSharedLayout({}); }));
    ASSERT_TRUE(manager->settings->sharedLayout().items.empty());

    // Declined (the simulated alert closes): nothing changes.
    manager->reimportFromSystemDock(true, std::nullopt);
    ASSERT_EQ(alerts().size(), 1u);
    // The recorded arguments are the title, the text and then the buttons from first to last.
    // "Replace" is the second button, which is why the accepting answer further down is
    // firstButton + 1.
    EXPECT_EQ(alerts()[0],
              (std::vector<std::string>{
                  "Replace the dock items with those of the macOS Dock?",
                  "The current items are replaced. Right afterwards you can take this back with "
                  "“Undo”.",
                  "Cancel", "Replace"}));
    EXPECT_TRUE(manager->settings->sharedLayout().items.empty());

    // Replaced, with IDs of its own.
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    // This call names the dock where the declined one passed no dock. The dock shows the shared
    // list, so that is the list replaced.
    manager->reimportFromSystemDock(true, firstDock());
    const DockLayout &replaced = manager->settings->sharedLayout();
    EXPECT_TRUE(contains(paths(replaced), "/Applications/Atlas.app"));
    // If the mirror has no layout, this gives an empty one. The size check then fails, because the
    // replaced list holds at least Atlas.
    const DockLayout mirrored = manager->systemDockMirror().layout().value_or(DockLayout{});
    ASSERT_EQ(replaced.items.size(), mirrored.items.size());
    for (std::size_t i = 0; i < replaced.items.size(); ++i) {
        // Items at the same place are the same app but must differ in ID, or an ID would no longer
        // tell an item of the shared list from its mirrored counterpart.
        EXPECT_NE(replaced.items[i].id, mirrored.items[i].id);
    }

    // Unreadable: told, nothing asked.
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        world.systemDock->preferences->dictionary()->erase("persistent-apps");
    });
    // A copy, so the comparison at the end is with the list as it stood before the call.
    const DockLayout kept = manager->settings->sharedLayout();
    manager->reimportFromSystemDock(true, std::nullopt);
    EXPECT_EQ(manager->notice.value(),
              "The items of the macOS Dock could not be read, so nothing was changed. Add apps "
              "with “Add App or Folder…” instead.");
    // Still the two alerts from the declined and the accepted call: the list is read before the
    // question is asked, and a failed read ends the matter there.
    EXPECT_EQ(alerts().size(), 2u);
    EXPECT_EQ(manager->settings->sharedLayout(), kept);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
