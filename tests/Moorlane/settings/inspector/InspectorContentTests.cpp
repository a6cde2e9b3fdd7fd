// The inspector's content source and the macOS Dock connection over a started manager: the three
// choices in their order with the texts that explain them, the copy row, the steps of the
// one-time grant and every outcome of its open panel.
#include "Moorlane/settings/inspector/DockInspector.h"

#include "Moorlane/support/MachineState.h"
#include "core/coexistence/SystemDockContents.h"
#include "foundation/PropertyList.h"
#include "platform/sim/SimulatedFileWatch.h"
#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using InspectorContent = testing::InspectorFixture;

// Drives the inspector's three content choices through a simulated page and checks both what the
// page says and what the dock's configuration stores. The first tests start where the macOS Dock
// list is readable and follow one dock between the shared list, its own list and the mirror. The
// connection tests use a fixture with a temporary home, where access must first be granted through
// an open panel whose answer is queued before the click. Each action is followed by settle(), so
// that later lookups see the page laid out for the new state.
const char *const sharedText =
    "Shows the list that all docks with this choice share. A change appears in all of them.";

// Looks the choices up by label and marks the selected one with " *". The order of the result is
// that of the literal list here, not of the page, so it can't prove the order on screen. A choice
// that isn't found is left out, which moves the later ones forward by one.
std::vector<std::string> choiceTitles(ui::Host &host) {
    std::vector<std::string> titles;
    for (const char *title :
         {"Same as the macOS Dock", "The shared Moorlane list", "A list of its own"}) {
        if (const ui::Node *node = host.find(ui::Query::label(title))) {
            titles.push_back(title +
                             std::string(node->accessibility("value") == "selected" ? " *" : ""));
        }
    }
    return titles;
}

TEST_F(InspectorContent, TheChoicesExplainThemselvesAndAnOwnListComesBack) {
    ASSERT_TRUE(state().canReadSystemDock());
    open();
    const ui::Node *mac = host->find(ui::Query::label("Same as the macOS Dock"));
    const ui::Node *own = host->find(ui::Query::label("A list of its own"));
    ASSERT_TRUE(mac && own);
    // Compares the placed frames because choiceTitles() returns its own fixed order whatever the
    // page does.
    EXPECT_LT(mac->placedFrame.minY(), own->placedFrame.minY());
    EXPECT_EQ(choiceTitles(*host),
              (std::vector<std::string>{"Same as the macOS Dock", "The shared Moorlane list *",
                                        "A list of its own"}));
    EXPECT_FALSE(host->find(ui::Query::label("Connect the macOS Dock…")));
    EXPECT_TRUE(host->find(ui::Query::anchor("Copy from the macOS Dock")));
    EXPECT_EQ(mac->accessibility("hint"),
              "Shows exactly the apps, folders and files of your macOS Dock in its order and "
              "follows every change there. Here it can only be viewed.");
    // The hint of this choice depends on the dock's history: a promised copy while there is no own
    // list yet, a plain description while the own list is in use, and a promise of its return
    // while it is kept but not shown.
    EXPECT_EQ(own->accessibility("hint"), "Gets its own list, independent of the other docks. It "
                                          "starts as a copy of the shared list.");

    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(host->click(ui::Query::label("A list of its own")));
    settle();
    EXPECT_TRUE(config().usesOwnItems);
    // Creating the own list and switching to it must count as a single undo step, so one undo
    // takes back the whole choice.
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    // The copy row goes with the shared list and a readable macOS Dock; a dock with its own list,
    // a mirror and a dock without access show none.
    EXPECT_FALSE(host->find(ui::Query::anchor("Copy from the macOS Dock")));
    EXPECT_EQ(host->find(ui::Query::label("The shared Moorlane list"))->accessibility("hint"),
              "Shows the shared list. This dock’s own list is kept and comes back when you choose "
              "“A list of its own” again.");
    EXPECT_EQ(host->find(ui::Query::label("A list of its own"))->accessibility("hint"),
              "Has its own list, independent of the other docks.");

    // Back to the shared list and again to its own: the same list.
    const OwnTabs kept = config().ownTabs;
    // Without this check the comparison at the end could pass with two lists that were never
    // filled. The snapshot is a copy, so later switches can't change it.
    ASSERT_TRUE(kept.isInitialized());
    ASSERT_TRUE(host->click(ui::Query::label("The shared Moorlane list")));
    settle();
    EXPECT_FALSE(config().usesOwnItems);
    EXPECT_EQ(host->find(ui::Query::label("A list of its own"))->accessibility("hint"),
              "Shows its own list again – the one it had before.");
    ASSERT_TRUE(host->click(ui::Query::label("A list of its own")));
    settle();
    EXPECT_EQ(config().ownTabs, kept);
}

TEST_F(InspectorContent, AMirrorThatNeverHadItsOwnListPromisesACopyOfWhatItCanRead) {
    // Runs before open(), which works because settle() skips the layout while there is no host.
    editDock(dock, [](DockConfig &d) {
        d.mirrorsSystemDock = true;
        d.ownTabs = OwnTabs::uninitialized();
    });
    // Built after the edit, since the inspector is handed the configuration and config() returns a
    // copy of the current one.
    const DockInspector inspector{manager->settingsModel(), config()};
    EXPECT_EQ(inspector.subtitle(DockContentSource::own),
              "Gets its own list, independent of the other docks. It starts as a copy of your "
              "macOS Dock.");
    // With no own list to keep, the shared choice uses its plain text instead of the one saying
    // that the own list comes back.
    EXPECT_EQ(inspector.subtitle(DockContentSource::shared), sharedText);
    EXPECT_EQ(inspector.contentChoice().get(), DockContentSource::macOSDock);
    open();
    EXPECT_FALSE(host->find(ui::Query::anchor("Copy from the macOS Dock")));
}

// Gives each test a temporary home with a readable Dock file and an access state that starts as
// not connected. The preparation comes before the base SetUp(), because that starts the manager.
class InspectorConnection : public testing::InspectorFixture {
  protected:
    // The grant's record lives in the machine's state, process-wide: every test starts without
    // one and leaves none behind.
    void SetUp() override {
        MachineState::forgetMemory();
        app.withoutSystemDockPreferences();
        home = app.temp.path() / "home";
        // An ofstream creates no directories, and write() doesn't check its stream, so without
        // this the file would be silently missing.
        std::filesystem::create_directories(home / "Library" / "Preferences");
        file = SystemDockContents::fileURL(home.string());
        write(file, true);
        testing::InspectorFixture::SetUp();
    }
    // Replaces whatever the file held, so a test can turn the same path from readable to
    // unreadable and back. Valid content is an XML property list with one app tile; otherwise the
    // ten characters "not a list" are written.
    static void write(const Path &path, bool valid) {
        using Dictionary = RawValue::Dictionary;
        const RawValue tile =
            Dictionary{{"tile-type", "file-tile"},
                       {"tile-data",
                        Dictionary{{"file-data",
                                    Dictionary{{"_CFURLString", "file:///Applications/Atlas.app/"},
                                               {"_CFURLStringType", 15}}}}}};
        const Bytes bytes =
            valid ? PropertyList::write(
                        RawValue(Dictionary{{"persistent-apps", RawValue::Array{tile}}}),
                        PropertyList::Format::xml)
                  : Bytes{'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'};
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Reverses the order of SetUp(): the manager's fixture is torn down first, and the
    // process-wide record is cleared last.
    void TearDown() override {
        testing::InspectorFixture::TearDown();
        MachineState::forgetMemory();
    }
    // The answer is queued first because the click is what opens the panel; nullopt stands for a
    // cancelled panel. The result says only that the button was found and clicked, not that the
    // connection succeeded, so callers check the access state or the notices themselves.
    bool connectAnswering(std::optional<std::vector<Path>> chosen) {
        app.desktop->queuePanel(std::move(chosen));
        const bool clicked = host->click(ui::Query::label(buttonTitle));
        settle();
        return clicked;
    }

    Path home;
    Path file;
    // Must match the button currently on the page. It changes to "Reconnect" once a grant is lost,
    // and each test begins with this default because GoogleTest builds a new fixture object for
    // it.
    std::string buttonTitle = "Connect the macOS Dock…";
};

TEST_F(InspectorConnection, BeforeTheGrantEveryDockShowsTheStepsAndOnlyThisDockSwitches) {
    Uuid other;
    edit([&](DockSettings &s) { other = *s.addDock(displayUUID(), DockEdge::top); });
    ASSERT_EQ(state().systemDockAccess(), SystemDockMirror::Access::notConnected);
    open();
    EXPECT_EQ(host->find(ui::Query::label("Same as the macOS Dock"))->accessibility("hint"),
              "This edition may read your macOS Dock only after you allow it once. Follow the "
              "steps below.");
    EXPECT_TRUE(hasText("Click “Connect the macOS Dock…”."));
    EXPECT_TRUE(hasText("Click “Connect”. This dock then shows your macOS Dock and follows every "
                        "change there."));
    EXPECT_FALSE(host->find(ui::Query::anchor("Copy from the macOS Dock")));

    // Choosing the macOS Dock starts the connection; cancelled, the shown source stays.
    app.desktop->queuePanel(std::nullopt);
    ASSERT_TRUE(host->click(ui::Query::label("Same as the macOS Dock")));
    settle();
    EXPECT_FALSE(config().mirrorsSystemDock.value_or(false));
    EXPECT_EQ(choiceTitles(*host)[1], "The shared Moorlane list *");

    // Both counts are baselines for all the attempts below: a cancelled panel adds no notice, the
    // wrong file makes it one more and the unreadable file two more, while the undo count must
    // stay put until the connection succeeds.
    const std::size_t notices = noticeTexts().size();
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(connectAnswering(std::nullopt));
    EXPECT_EQ(noticeTexts().size(), notices) << "cancelled: nothing";

    // This file has the same valid content as the real one, so only its location or name can be
    // the reason for the refusal.
    const Path elsewhere = home / "Library" / "Preferences" / "com.example.other.plist";
    write(elsewhere, true);
    ASSERT_TRUE(connectAnswering(std::vector<Path>{elsewhere}));
    ASSERT_EQ(noticeTexts().size(), notices + 1);
    EXPECT_EQ(noticeTexts().back(),
              "That is not the file of the macOS Dock. Choose “com.apple.dock.plist”.");

    // The reverse case: the right path with unreadable content, which must lead to a different
    // notice.
    write(file, false);
    ASSERT_TRUE(connectAnswering(std::vector<Path>{file}));
    ASSERT_EQ(noticeTexts().size(), notices + 2);
    EXPECT_EQ(noticeTexts().back(),
              "The file could not be read as the file of the macOS Dock. Nothing was changed.");
    EXPECT_EQ(state().systemDockAccess(), SystemDockMirror::Access::notConnected);
    EXPECT_EQ(model().undoStepCount(), steps);
    EXPECT_TRUE(host->find(ui::Query::label(buttonTitle))) << "the guide stays for another try";

    write(file, true);
    ASSERT_TRUE(connectAnswering(std::vector<Path>{file}));
    EXPECT_EQ(state().systemDockAccess(), SystemDockMirror::Access::connected);
    EXPECT_TRUE(config().mirrorsSystemDock.value_or(false));
    EXPECT_FALSE(config(other).mirrorsSystemDock.value_or(false)) << "only the inspected dock";
    // The three failed attempts left no steps, so the successful one accounts for exactly one.
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    EXPECT_FALSE(host->find(ui::Query::label(buttonTitle)));
    EXPECT_EQ(host->find(ui::Query::label("Same as the macOS Dock"))->accessibility("hint"),
              "Shows exactly the apps, folders and files of your macOS Dock in its order and "
              "follows every change there. Here it can only be viewed.");
}

TEST_F(InspectorConnection, AGrantLostAfterConnectingOffersReconnectWhichConnectsAgain) {
    open();
    ASSERT_TRUE(connectAnswering(std::vector<Path>{file}));
    ASSERT_EQ(state().systemDockAccess(), SystemDockMirror::Access::connected);
    ASSERT_TRUE(config().mirrorsSystemDock.value_or(false));

    // The granted file can no longer be read, and the mirror's watch of it ends.
    write(file, false);
    // The cast to a reference throws std::bad_cast if the watch isn't the simulated one, so a
    // wrong setup fails here instead of going unnoticed.
    dynamic_cast<platform::sim::SimulatedFileWatch &>(*app.record->fileWatch).loseWatch(file);
    app.time.advance(6);
    settle();
    ASSERT_EQ(state().systemDockAccess(), SystemDockMirror::Access::lost);
    EXPECT_EQ(host->find(ui::Query::label("Same as the macOS Dock"))->accessibility("hint"),
              "Moorlane can no longer read your macOS Dock. Connect it again below.");
    EXPECT_TRUE(hasText("Click “Reconnect”."));
    EXPECT_FALSE(host->find(ui::Query::label("Connect the macOS Dock…")));
    EXPECT_TRUE(config().mirrorsSystemDock.value_or(false)) << "the dock keeps its source";

    // Reconnected with the file readable again: the steps go.
    buttonTitle = "Reconnect";
    // The content must be readable before the panel answers, as choosing an unreadable file is
    // refused even at the right path.
    write(file, true);
    ASSERT_TRUE(connectAnswering(std::vector<Path>{file}));
    EXPECT_EQ(state().systemDockAccess(), SystemDockMirror::Access::connected);
    EXPECT_FALSE(host->find(ui::Query::label("Reconnect")));
    EXPECT_TRUE(config().mirrorsSystemDock.value_or(false));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
