// The shelf popover's tree over a shelf store with real files in the test's folder: the empty
// state, rows of found and missing entries, removing, the save warning, the open panel, drops,
// and opening, revealing and copying through the simulated desktop.
#include "Moorlane/widgets/popovers/DockShelfPopover.h"

#include "Moorlane/widgets/DockShelfStore.h"
#include "core/widgets/ShelfContents.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Pasteboard.h"
#include "platform/linux/LinuxBookmarks.h"
#include "platform/linux/LinuxTrash.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/ui/Host.h"
#include "platform/ui/HtmlRenderer.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/widgets/WidgetStoreRigs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SystemCall;

// Tests fill the store and the files first and then ask for the host, which is built from the view
// at the first query. Two counters tell what happened: changes rises with the store's onChange,
// contentChanges with the popover's own callback, so a test can tell a stored change from a
// redraw. The clock of the store is fixed and the desktop simulated, so nothing depends on the
// machine the tests run on.
class ShelfPopoverTest : public ::testing::Test {
  protected:
    ShelfPopoverTest() {
        // Runs after the members are initialised, so the store already exists here. The returned
        // file layer is kept as a plain pointer, through which a test makes a chosen file call
        // fail.
        files = &testing::installShelfPlatform(app);
        store->onChange = [this] { ++changes; };
    }
    Path file(const std::string &relative) { return app.temp.write(relative, "x"); }
    // Builds the view once and hands out the same host afterwards. What a test adds before its
    // first call is part of the first build; what it adds later reaches the tree through a redraw,
    // and so needs settle() first.
    ui::Host &host() {
        if (!host_) {
            DockShelfPopover view{
                .shelfID = shelf, .store = store, .onContentChange = [this] { ++contentChanges; }};
            host_ =
                std::make_unique<ui::Host>(view.body(), app.time.mainLoop(), *app.record->fonts);
        }
        return *host_;
    }
    const ui::Node *find(const std::string &text) { return host().find(ui::Query::text(text)); }
    const ui::Node *labelled(const std::string &label) {
        return host().find(ui::Query::label(label));
    }
    // Reads the accessibility labels of the rows in tree order, so a missing entry would appear
    // with its ", cannot be found" ending. Without a list, as on an empty shelf, the result is
    // empty. Each row must carry a label, since the optional is dereferenced unchecked.
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        const ui::Node *list = host().find(ui::Query::anchor("list"));
        if (list) {
            for (const ui::Node &row : list->children) {
                names.push_back(*row.accessibility("label"));
            }
        }
        return names;
    }
    void settle() { app.time.runUntilIdle(); }
    // Keeps the first argument of each matching call, or an empty string for a call without
    // arguments, so the size of the result is still the number of calls.
    std::vector<std::string> workspaceCalls(const std::string &name) {
        std::vector<std::string> found;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            if (call.name == name) {
                found.push_back(call.arguments.empty() ? "" : call.arguments.front());
            }
        }
        return found;
    }

    SimulatedApplication app;
    platform::sim::FaultyFiles *files = nullptr;
    std::shared_ptr<DockShelfStore> store =
        DockShelfStore::make({.sandboxed = [] { return false; },
                              .now = [] { return 1'800'000'000.0; },
                              .log = [](const std::string &) {}});
    const Uuid shelf = Uuid::random();
    int changes = 0;
    int contentChanges = 0;
    // Declared last and therefore destroyed first: the host was built on the main loop and fonts
    // of app, and the view's callback points back into this fixture.
    std::unique_ptr<ui::Host> host_;
};

TEST_F(ShelfPopoverTest, AnEmptyShelfShowsItsEmptyStateAndAddFiles) {
    EXPECT_NE(find("Shelf"), nullptr);
    EXPECT_EQ(labelled("Remove All"), nullptr);
    EXPECT_NE(host().find(ui::Query::anchor("empty")), nullptr);
    EXPECT_EQ(host().find(ui::Query::label("Some files cannot be found")), nullptr);
    EXPECT_NE(labelled("Add Files…"), nullptr);
    EXPECT_EQ(find("The shelf could not be saved. These files stay on it only until Moorlane "
                   "quits."),
              nullptr);
}

// Takes the entries away by two routes, the row's button and its accessibility action, and then
// clicks a button that the store has already outrun.
TEST_F(ShelfPopoverTest, RemovingTheLastEntryShowsTheEmptyStateAndSignalsOnce) {
    const Path report = file("docs/report.txt");
    const Path notes = file("docs/notes.txt");
    store->add({report, notes}, shelf);
    // The first host() call falls here, after the add. The add therefore counts in changes but not
    // in contentChanges, which is why the totals below are 3 and 2.
    EXPECT_EQ(listed(), (std::vector<std::string>{"report.txt", "notes.txt"}));
    EXPECT_NE(labelled("Remove All"), nullptr);

    ASSERT_TRUE(host().click(ui::Query::label("Remove “report.txt” from the shelf")));
    settle();
    EXPECT_EQ(listed(), (std::vector<std::string>{"notes.txt"}));
    ASSERT_TRUE(
        host().performAccessibilityAction(ui::Query::label("notes.txt"), "Remove from Shelf"));
    settle();
    EXPECT_NE(host().find(ui::Query::anchor("empty")), nullptr);
    EXPECT_EQ(contentChanges, 2);
    EXPECT_EQ(changes, 3); // the addition and the two removals

    // "Remove All" on a shelf emptied meanwhile, before the view redrew: nothing saved or told.
    store->add({report}, shelf);
    settle();
    ASSERT_NE(labelled("Remove All"), nullptr);
    // The contents are edited in a copy and set back past the view. There is no settle() before
    // the click, since a redraw would take the button away and leave nothing to click.
    ShelfContents emptied = store->contents().value();
    emptied.clear(shelf);
    store->setContents(emptied);
    // Both counters are read after setContents, so whatever that call reports itself is left out
    // and the comparison measures the click alone.
    const int before = changes;
    const int contentBefore = contentChanges;
    ASSERT_TRUE(host().click(ui::Query::label("Remove All")));
    EXPECT_EQ(changes, before);
    settle();
    EXPECT_EQ(contentChanges, contentBefore + 1); // the one redraw for the emptied shelf
}

TEST_F(ShelfPopoverTest, FoldersUnderTheHomeReadWithATilde) {
    // The home is passed in, so neither files nor a host are needed. "/Users/xy" begins with the
    // characters of "/Users/x" but is a different folder, so a plain prefix comparison would fail
    // that case. A file at the root has the folder "/".
    const std::pair<const char *, const char *> cases[] = {
        {"/Users/x/file.txt", "~"},
        {"/Users/x/Documents/file.txt", "~/Documents"},
        {"/Users/xy/file.txt", "/Users/xy"},
        {"/Volumes/Disk/file.txt", "/Volumes/Disk"},
        {"/file.txt", "/"},
    };
    for (const auto &[path, shown] : cases) {
        EXPECT_EQ(DockShelfPopover::location(Path(path), "/Users/x"), shown) << path;
    }
}

TEST_F(ShelfPopoverTest, AMissingEntryCanOnlyBeRemoved) {
    const Path gone = file("docs/gone.txt");
    store->add({gone}, shelf);
    // Deleted after the add and before the first host() call, so the first build already meets an
    // entry whose file is gone.
    std::filesystem::remove(gone);
    const std::string label = "gone.txt, cannot be found";
    ASSERT_NE(labelled(label), nullptr);
    EXPECT_NE(find("Not found – moved, renamed or deleted"), nullptr);
    EXPECT_NE(labelled("Some files cannot be found"), nullptr);
    const ui::Node *name = find("gone.txt");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(
        std::get<std::string>(name->modifier(ui::ModifierKind::foreground)->props.at("shade")),
        "secondary");

    // The whole list of titles is compared, so an item for opening, revealing or copying would
    // fail the test as much as a missing "Remove from Shelf".
    std::vector<std::string> titles;
    for (const ui::MenuItem &item : host().menu(ui::Query::label(label))) {
        titles.push_back(item.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Remove from Shelf"}));
    // The row still accepts the double click; what must not follow is an opened address. Dragging
    // likewise yields no URL.
    EXPECT_TRUE(host().click(ui::Query::label(label), 2));
    EXPECT_TRUE(app.openedURLs().empty());
    EXPECT_EQ(host().dragOut(ui::Query::label(label)), std::nullopt);
}

TEST_F(ShelfPopoverTest, AFoundEntryOpensRevealsCopiesAndDragsOut) {
    const Path report = file("docs/report.txt");
    store->add({report}, shelf);
    // One URL, made from the same path, is the expected value for opening, copying and dragging
    // out. The lists are compared whole, so a second opening or a second copied item would fail
    // too.
    const Url url = Url::fileURL(report.native());
    EXPECT_TRUE(host().click(ui::Query::label("report.txt"), 2));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{url.absoluteString()}));
    EXPECT_TRUE(host().chooseMenuItem(ui::Query::label("report.txt"), "Show in Finder"));
    EXPECT_EQ(workspaceCalls("revealInFileViewer").size(), 1u);
    EXPECT_TRUE(host().chooseMenuItem(ui::Query::label("report.txt"), "Copy"));
    platform::Pasteboard &general = app.record->pasteboards->general();
    EXPECT_EQ(general.urls(true), (std::vector<Url>{url}));
    EXPECT_EQ(host().dragOut(ui::Query::label("report.txt")), url);
}

// In the page an entry shows the file's own icon over its 28-point square, and its remove
// button the cross in the secondary shade, as the native window draws them.
TEST_F(ShelfPopoverTest, AnEntryShowsTheFilesIconAndASecondaryRemoveButtonInThePage) {
    store->add({file("docs/report.txt")}, shelf);
    host().layout({320, 400});
    platform::Workspace &workspace = *app.record->workspace;
    // The renderer asks this function for a picture by path, which ties the page's icon to the
    // simulated workspace.
    const ui::HtmlRenderer renderer(*app.record->symbols, [&workspace](const std::string &path) {
        return workspace.icon(Path(path));
    });
    const std::string html = renderer.render(host().tree()).html;
    EXPECT_EQ(html.find("data-symbol=\"\""), std::string::npos) << "an empty square for the icon";
    const std::size_t icon = html.find("data-picture=");
    ASSERT_NE(icon, std::string::npos) << "no icon of the file";
    EXPECT_NE(html.find("width=\"28\" height=\"28\"", icon), std::string::npos);

    const platform::Color secondary =
        platform::systemColor(platform::SystemColor::secondaryLabel, platform::Appearance::light);
    // The alpha as the page writes numbers: its digits up to the last that is not a zero.
    std::string alpha = std::to_string(secondary.alpha);
    // std::to_string writes six decimals, so 0.5 comes as "0.500000" and is cut to "0.5", while 1
    // becomes "1." and loses its point below. The point is there in each case, so the search finds
    // a character that is not a zero.
    alpha.erase(alpha.find_last_not_of('0') + 1);
    if (alpha.ends_with('.')) {
        alpha.pop_back();
    }
    // Components run from 0 to 1 and the page writes them from 0 to 255, rounded: 0.5 gives 127.5
    // and so 128.
    const std::string shade = "color:rgba(" + std::to_string(std::lround(secondary.red * 255)) +
                              "," + std::to_string(std::lround(secondary.green * 255)) + "," +
                              std::to_string(std::lround(secondary.blue * 255)) + "," + alpha +
                              ");";
    const std::size_t cross = html.find("data-symbol=\"xmark.circle.fill\"");
    ASSERT_NE(cross, std::string::npos);
    // Searches backwards from the cross to the nearest button tag before it, then forwards for the
    // shade. The shade must come before the cross to belong to this button; if it is absent, npos
    // is larger than any position and the comparison fails.
    const std::size_t button = html.rfind("<button", cross);
    ASSERT_NE(button, std::string::npos);
    const std::size_t tinted = html.find(shade, button);
    EXPECT_LT(tinted, cross) << "the remove button is not in the secondary shade";
    // The cross takes that shade: the picture masks a rectangle in the current colour.
    EXPECT_NE(html.find("fill=\"currentColor\" mask=", cross), std::string::npos);
}

TEST_F(ShelfPopoverTest, DroppedFilesJoinInTheOrderTheirLoadsFinish) {
    const Path a = file("in/a.txt");
    const Path b = file("in/b.txt");
    const Path c = file("in/c.txt");
    // The drop point is taken from the placed frame of the content, which needs a layout first.
    host().layout({320, 400});
    const Rect content = host().tree().children.front().placedFrame;
    const Point inside{content.midX(), content.midY()};
    EXPECT_TRUE(host().dragEntered({"public.file-url"}, inside));
    settle();
    // Looks the modifier up in the current tree at each call, because a redraw between two calls
    // may have replaced the nodes.
    const auto highlight = [&] {
        const ui::Modifier *overlay =
            host().tree().children.front().modifier(ui::ModifierKind::background);
        return std::get<double>(overlay->props.at("opacity"));
    };
    EXPECT_EQ(highlight(), 1.0);
    host().dragExited();
    settle();
    EXPECT_EQ(highlight(), 0.0);

    host().layout({320, 400});
    // The latencies go with the files in order: a takes 0.3 seconds, b 0.1 and c 0.2, so they
    // finish as b, c, a. Advancing by one second outlasts the slowest, and the single change shows
    // that the three are added together.
    host().setDropLoadLatencies({0.3, 0.1, 0.2});
    ASSERT_TRUE(host().drop(
        {Url::fileURL(a.native()), Url::fileURL(b.native()), Url::fileURL(c.native())}, inside));
    app.time.advance(1);
    settle();
    EXPECT_EQ(listed(), (std::vector<std::string>{"b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(changes, 1) << "one addition";

    host().layout({320, 400});
    // The drop itself is accepted, but a web address is no file: the three entries and the count
    // of changes stay as they were.
    EXPECT_TRUE(host().drop({*Url::parse("https://example.com/page")}, inside));
    app.time.advance(1);
    settle();
    EXPECT_EQ(listed().size(), 3u);
    EXPECT_EQ(changes, 1);
}

TEST_F(ShelfPopoverTest, TheOpenPanelAddsEveryChosenItemInOneCall) {
    const Path a = file("chosen/a.txt");
    const Path folder = app.temp / "chosen/folder";
    std::filesystem::create_directories(folder);
    host().click(ui::Query::label("Add Files…")); // declined: nothing changes
    EXPECT_EQ(changes, 0);
    app.desktop->queuePanel(std::vector<Path>{a, folder});
    ASSERT_TRUE(host().click(ui::Query::label("Add Files…")));
    // Checked before settle(): the entries are added during the click, and one change for two
    // items shows a single call to the store.
    EXPECT_EQ(changes, 1);
    settle();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt", "folder"}));
}

TEST_F(ShelfPopoverTest, TheSaveWarningStaysUntilASaveSucceeds) {
    // Gives the store a file to save to. The failures below are matched against this file name.
    store->bind(app.temp / "shelves/shelf.json");
    const std::string warning =
        "The shelf could not be saved. These files stay on it only until Moorlane quits.";
    // Must be queued before the add, whose save it is meant to hit. The check of unsaved()
    // confirms that it did, so the failure is not left waiting for a later step.
    files->failNext(SystemCall::rename, "*/shelf.json", EIO);
    store->add({file("docs/report.txt")}, shelf);
    ASSERT_TRUE(store->unsaved().value());
    EXPECT_NE(labelled(warning), nullptr);

    // A second failure for the first "Try Again", so the warning has to survive a retry. The next
    // click has no failure queued, its save succeeds and the warning goes, while the entry stays
    // listed.
    files->failNext(SystemCall::rename, "*/shelf.json", EIO);
    ASSERT_TRUE(host().click(ui::Query::label("Try Again")));
    settle();
    EXPECT_NE(labelled(warning), nullptr);
    ASSERT_TRUE(host().click(ui::Query::label("Try Again")));
    settle();
    EXPECT_EQ(labelled(warning), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{"report.txt"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
