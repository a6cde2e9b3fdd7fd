// Folder menus on the simulated desktop with virtual time: what a listing becomes, when a menu
// shows and when it does not, submenus listed once, and the lister's time-out.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/menus/FolderMenu.h"
#include "Moorlane/tabs/TabCommand.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::FileOp;
using platform::sim::MenuScript;
using testing::ManagerFixture;

// Lists one level only and writes a separator as "---". Whether an entry is enabled does not show
// here, so tests check that separately.
std::vector<std::string> titles(const platform::Menu &menu) {
    std::vector<std::string> result;
    for (const auto &item : menu.items) {
        result.push_back(item->separator ? "---" : item->title);
    }
    return result;
}

class FolderMenus : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        // Listings go through files that the test can hold or fail.
        real = std::move(app.record->files);
        // The wrapper refers to the real files and does not own them. They stay in the fixture's
        // member for that reason and must outlive the wrapper.
        app.record->files = std::make_unique<platform::sim::FaultyFiles>(*real);
        window = app.record->windows->makeWindow({});
        window->setFrame({{100, 0}, {600, 80}}, false);
        view = std::make_shared<platform::View>();
        window->setContentView(view);
        folder = app.temp.path() / "Stuff";
        std::filesystem::create_directories(folder);
    }
    // Puts the real files back and destroys the wrapper in the same step, before the fixture's
    // members go.
    void TearDown() override { app.record->files = std::move(real); }

    platform::sim::FaultyFiles &files() {
        return static_cast<platform::sim::FaultyFiles &>(*app.record->files);
    }
    platform::sim::SimulatedMenuHost &menus() {
        return static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    }
    // The number is padded to four digits, so that sorting by name gives the same order as
    // counting: file-0002 comes before file-0010.
    void makeFiles(int count, const std::string &prefix = "file-") {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%04d.txt", prefix.c_str(), i);
            std::ofstream(folder / name) << "x";
        }
    }
    // Only starts the listing; the menu appears once the virtual time has run. A dock or a request
    // is passed where a test checks that the click still holds.
    void present(std::optional<Uuid> dockID = std::nullopt,
                 std::shared_ptr<PresentationRequest> request = nullptr) {
        FolderMenu::present(folder, view, {24, 24}, StackSortKey::name, true, manager, dockID,
                            std::move(request));
    }
    // The one menu shown since the last look, or nothing.
    std::shared_ptr<platform::Menu> shownMenu() {
        const auto &shown = menus().shown();
        // The host keeps all menus it has shown, and the counter marks how far the test has
        // looked. Each call takes one menu, the oldest first, so an unexpected second one turns up
        // at the next call.
        if (shown.size() == seen) {
            return nullptr;
        }
        return shown[seen++].menu;
    }
    std::vector<std::string> workspaceOpens() {
        std::vector<std::string> opens;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            if (call.name == "open") {
                opens.push_back(call.arguments.front());
            }
        }
        return opens;
    }

    Uuid dock;
    std::unique_ptr<platform::Files> real;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> view;
    Path folder;
    std::size_t seen = 0;
};

// Every listing state gives "Open in Finder" and a separator first, then its explanation.
TEST_F(FolderMenus, EveryListingStateAfterOpenInFinder) {
    const std::vector<std::string> head{"Open in Finder", "---"};
    struct Case {
        FolderListing listed;
        std::vector<std::string> rest;
    };
    FolderListing entries{
        .entries = {StackEntry{.path = "/s/a.txt", .name = "a.txt"},
                    StackEntry{.path = "/s/Sub", .name = "Sub", .isFolder = true}}};
    // A default listing is a successful one without entries, hence "Empty". The error text of the
    // unreadable case does not appear in the menu.
    const std::vector<Case> cases{
        {{}, {"Empty"}},
        {entries, {"a.txt", "Sub"}},
        {{.kind = FolderListing::Kind::unreadable, .text = "I/O error"},
         {"This folder cannot be read."}},
        {{.kind = FolderListing::Kind::timedOut}, {"This folder is not responding."}},
        {{.kind = FolderListing::Kind::missing},
         {"“Stuff” can’t be found. The folder was moved, renamed or deleted, or its disk is not "
          "connected."}},
        {{.kind = FolderListing::Kind::denied},
         {"Moorlane may not read this folder.",
          "1. Open System Settings › Privacy & Security › Files & Folders.",
          "2. Allow Moorlane access to this folder there.",
          "3. Click the folder in the dock again."}},
    };
    for (const Case &row : cases) {
        platform::Menu menu;
        FolderMenu::fill(menu, folder, FolderMenu::listing(row.listed), {});
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), row.rest.begin(), row.rest.end());
        EXPECT_EQ(titles(menu), expected);
        for (std::size_t i = 2; i < menu.items.size(); ++i) {
            // An empty folder has the same kind as a full one, so the kind alone does not tell.
            // Its "Empty" line is an explanation and disabled like the others.
            const bool isEntry =
                row.listed.kind == FolderListing::Kind::entries && !row.listed.entries.empty();
            EXPECT_EQ(menu.items[i]->enabled, isEntry) << menu.items[i]->title;
        }
    }
}

TEST_F(FolderMenus, AtMost150EntriesThenTheRestCountedOrTruncated) {
    struct Case {
        std::size_t count;
        bool truncated;
        std::string closing;
    };
    // The limit is tested on both sides: 150 entries fit without a closing line, and 151 leave 151
    // - 150 = 1 to count. A truncated listing does not know the real total, so its line gives no
    // number.
    const std::vector<Case> cases{{150, false, ""},
                                  {151, false, "1 more items – open the folder in Finder"},
                                  {2000, true, "More items – open the folder in Finder"}};
    for (const Case &row : cases) {
        FolderListing listed;
        listed.truncated = row.truncated;
        for (std::size_t i = 0; i < row.count; ++i) {
            listed.entries.push_back(
                {.path = "/s/" + std::to_string(i), .name = std::to_string(i)});
        }
        platform::Menu menu;
        FolderMenu::fill(menu, folder, FolderMenu::listing(listed), {});
        const auto shown = titles(menu);
        // A closing line brings a separator with it, which makes 2 + 150 + 2 = 154 items instead
        // of 152.
        const std::size_t closing = row.closing.empty() ? 0 : 2;
        ASSERT_EQ(shown.size(), 2 + 150 + closing) << row.count;
        // The names count from 0 and two items precede them, so the 150th entry, "149", stands at
        // index 151.
        EXPECT_EQ(shown[151], "149");
        if (closing) {
            EXPECT_EQ(shown[152], "---");
            EXPECT_EQ(shown.back(), row.closing);
            EXPECT_FALSE(menu.items.back()->enabled);
        }
    }
}

// A click's menu lists the folder on the lister's pool, by name, and a chosen file opens through
// the manager.
TEST_F(FolderMenus, AFolderTilesMenuListsByNameAndOpensTheChosenFile) {
    makeFiles(3);
    std::filesystem::create_directories(folder / "Beta");
    std::ofstream(folder / ".hidden") << "x";
    // The script has to be in place before the menu opens, since it makes the choice while the
    // menu is up.
    menus().play(MenuScript().choose({"file-0001.txt"}));
    present();
    EXPECT_FALSE(shownMenu()); // the listing comes later
    app.time.runUntilIdle();
    const auto menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title, "Stuff");
    // The folder Beta stands among the files by its name alone, and the dot file is left out.
    EXPECT_EQ(titles(*menu),
              (std::vector<std::string>{"Open in Finder", "---", "Beta", "file-0000.txt",
                                        "file-0001.txt", "file-0002.txt"}));
    EXPECT_TRUE(menu->items[2]->submenu);
    EXPECT_EQ(workspaceOpens(),
              std::vector<std::string>{
                  Url::fileURL((folder / "file-0001.txt").native()).absoluteString()});
    EXPECT_EQ(manager->menuTrackingDepth(), 0);
}

// A submenu lists its folder when first opened, and only then.
TEST_F(FolderMenus, ASubmenuIsListedOnceWhenFirstOpened) {
    std::filesystem::create_directories(folder / "Sub");
    std::ofstream(folder / "Sub" / "inner.txt") << "x";
    auto submenu = FolderMenu::lazySubmenu(folder / "Sub", [](const Path &) {});
    EXPECT_TRUE(submenu->items.empty());
    // Stands in for the menu host, which asks the delegate when the submenu is about to open.
    // Until then nothing is listed, and the placeholder stays until the listing arrives.
    submenu->delegate->menuNeedsUpdate(*submenu);
    EXPECT_EQ(titles(*submenu), std::vector<std::string>{"Loading…"});
    app.time.runUntilIdle();
    EXPECT_EQ(titles(*submenu), (std::vector<std::string>{"Open in Finder", "---", "inner.txt"}));
    // Added after the first listing. That the second opening does not show it proves that the
    // folder was not read again.
    std::ofstream(folder / "Sub" / "later.txt") << "x";
    submenu->delegate->menuNeedsUpdate(*submenu);
    app.time.runUntilIdle();
    EXPECT_EQ(titles(*submenu), (std::vector<std::string>{"Open in Finder", "---", "inner.txt"}));
}

// A folder that does not answer: after 3 s the top menu tells so and stays so; a submenu shows
// the same text first and then the real listing.
TEST_F(FolderMenus, ATimeOutThenTheRealListing) {
    makeFiles(2);
    const auto hung = app.time.gate("stale mount");
    // Both the click's menu and the submenu read this folder, so the one gate holds up both
    // listings.
    files().holdAlways(FileOp::forEachEntry, folder.native(), [hung] { hung->wait(); });
    present();
    auto submenu = FolderMenu::lazySubmenu(folder, [](const Path &) {});
    submenu->delegate->menuNeedsUpdate(*submenu);
    // Just short of the limit of 3 s; the next step reaches 3.1 s and passes it.
    app.time.advance(2.9);
    EXPECT_FALSE(shownMenu());
    app.time.advance(0.2);
    const auto menu = shownMenu();
    ASSERT_TRUE(menu);
    const std::vector<std::string> notResponding{"Open in Finder", "---",
                                                 "This folder is not responding."};
    EXPECT_EQ(titles(*menu), notResponding);
    EXPECT_EQ(titles(*submenu), notResponding);
    // Lets the held listings finish after both have already been reported as timed out.
    hung->open();
    app.time.advance(1);
    EXPECT_FALSE(shownMenu()); // the top menu shows only its first result
    EXPECT_EQ(titles(*submenu), (std::vector<std::string>{"Open in Finder", "---", "file-0000.txt",
                                                          "file-0001.txt"}));
}

// A tab switched, a cancelled keyboard request or a view that left its window during the listing:
// no menu and no notice.
TEST_F(FolderMenus, NothingShowsWhenTheClickNoLongerHolds) {
    makeFiles(1);
    const std::size_t notices = manager->noticeLog->size();

    present(dock);
    // Comes between the click and its listing, as the other two disturbances below do. Creating a
    // tab moves the dock away from the tab that was clicked.
    manager->settingsModel()->run(TabCommand::create(), manager->renderContext(dock));
    app.time.runUntilIdle();
    EXPECT_FALSE(shownMenu());

    // The request's own condition always agrees, so only the cancellation can keep the menu away.
    auto request = std::make_shared<PresentationRequest>([] { return true; });
    present(dock, request);
    request->cancel();
    app.time.runUntilIdle();
    EXPECT_FALSE(shownMenu());

    present(dock);
    window->setContentView(nullptr);
    app.time.runUntilIdle();
    EXPECT_FALSE(shownMenu());

    EXPECT_EQ(manager->noticeLog->size(), notices);

    // With all of it still holding, the same click shows its menu.
    window->setContentView(view);
    // Shows that the silence above came from the disturbances and not from a fixture unable to
    // show a menu at all.
    present(dock);
    app.time.runUntilIdle();
    EXPECT_TRUE(shownMenu());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
