// Tile activation through the manager on the simulated desktop: launches reach the workspace,
// an application replaced at its path is recognised, the stored path is repaired only where it
// may be written, and the eject menu tracks once.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/TileLayers.h"
#include "Moorlane/manager/BundleIdentifierCache.h"
#include "Moorlane/manager/DockManager.h"
#include "platform/files/Trash.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

class ManagerActivation : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        apps = app.temp.path() / "home/Applications";
    }

    // An application bundle with that identifier at Applications/<name>.app, replacing
    // whatever lay there.
    Path install(const std::string &name, const std::string &bundleID) {
        const Path bundle = apps / (name + ".app");
        std::filesystem::remove_all(bundle);
        std::filesystem::create_directories(bundle / "Contents");
        std::ofstream(bundle / "Contents/Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>)"
            << bundleID
            << R"(</string><key>CFBundlePackageType</key><string>APPL</string></dict></plist>)";
        return bundle;
    }
    // The dock's tile for an item added to its shown tab.
    Tile added(DockItem item, const Path &url) {
        EXPECT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items.push_back(item); }));
        Tile tile{.source = Tile::Source::ofItem(item), .title = "Atlas"};
        tile.url = url;
        return tile;
    }
    std::vector<std::string> opened() {
        std::vector<std::string> paths;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            if (call.name == "openApplication") {
                paths.push_back(call.arguments.front());
            }
        }
        return paths;
    }
    // The screen point at the middle of the tile of the application at that path, with the
    // tile's identity.
    std::optional<std::pair<Point, std::string>> tileCentre(const Path &bundle) {
        const auto panel = manager->controller(dock);
        if (!panel || !panel->panel()) {
            return std::nullopt;
        }
        DockBarView &bar = panel->barView();
        const std::vector<Rect> rects = bar.tileViewRects();
        for (std::size_t i = 0; i < bar.tiles.size() && i < rects.size(); ++i) {
            const Tile &tile = bar.tiles[i];
            if (tile.source.item && tile.source.item->path == bundle.native()) {
                const Point inView{rects[i].midX(), rects[i].midY()};
                return std::pair{
                    panel->panel()->convertToScreen(bar.convertToView(inView, nullptr)),
                    tile.identity()};
            }
        }
        return std::nullopt;
    }
    // Over the tile, then again over it once any magnification has settled; the tile's identity.
    std::string clickTile(platform::sim::Input &input, const Path &bundle) {
        auto target = tileCentre(bundle);
        EXPECT_TRUE(target);
        if (!target) {
            return {};
        }
        input.moveTo(target->first);
        app.time.advance(1);
        target = tileCentre(bundle);
        EXPECT_TRUE(target);
        if (!target) {
            return {};
        }
        input.moveTo(target->first);
        input.click();
        return target->second;
    }
    std::optional<std::string> storedPath(const Uuid &itemID) {
        const auto content = manager->shownContent(dock);
        const DockLayout &layout = manager->settings->layout(*content);
        const auto index = layout.index(itemID);
        return index ? layout.items[*index].path : std::nullopt;
    }

    Uuid dock;
    Path apps;
};

TEST_F(ManagerActivation, AClickLaunchesThroughTheWorkspaceAndAReplacedAppIsRefused) {
    const Path bundle = install("Atlas", "org.example.atlas");
    const Tile tile = added(DockItem::app(bundle.native(), "org.example.atlas", "Atlas"), bundle);
    EXPECT_TRUE(manager->activate(tile, dock, nullptr, {}, {}, ActivationContext::Source::click));
    app.time.runUntilIdle();
    EXPECT_EQ(opened(), std::vector<std::string>{bundle.native()});

    // Another application put at the same path is read afresh, not taken from the cache.
    install("Atlas", "org.example.impostor");
    EXPECT_FALSE(manager->launch(tile, dock, false));
    app.time.runUntilIdle();
    EXPECT_EQ(opened().size(), 1u);
    EXPECT_EQ(noticeTexts().back(), "“Atlas” was not opened: a different app now lies at “" +
                                        bundle.native() +
                                        "”. Remove the item and add the app again.");
}

// The running application end to end: a click through the window server on the tile launches
// the application and the tile bounces.
TEST_F(ManagerActivation, AClickThroughTheInputLaunchesTheApplicationAndItsTileBounces) {
    const platform::CairoDrawingInstalled drawing;
    platform::sim::Input input{*app.record, *app.desktop};
    const Path bundle = install("Atlas", "org.example.atlas");
    added(DockItem::app(bundle.native(), "org.example.atlas", "Atlas"), bundle);
    app.time.runUntilIdle();
    const auto panel = manager->controller(dock);
    ASSERT_TRUE(panel && panel->panel());
    const std::string clicked = clickTile(input, bundle);
    // It bounces from the click on, until the launched application runs.
    const auto &layers = panel->barView().tileLayers();
    ASSERT_TRUE(layers.contains(clicked));
    EXPECT_NE(layers.at(clicked)->container->animation("bounce"), nullptr);
    app.time.advance(0.1);
    EXPECT_EQ(opened(), std::vector<std::string>{bundle.native()});
}

// With Accessibility trusted and a second display: the window the launched application opens
// on the other display is brought to the clicked dock's display, keeping its size.
class ManagerActivationPlacement : public ManagerActivation {
  protected:
    void SetUp() override {
        app.desktop->change([](platform::sim::DesktopWorld &world) {
            world.accessibilityTrusted = true;
            world.displays.push_back({.id = 2,
                                      .uuid = std::string("D2"),
                                      .name = "Second",
                                      .frame = {{1440, 0}, {1280, 800}}});
        });
        ManagerActivation::SetUp();
    }
};

TEST_F(ManagerActivationPlacement, AClickedLaunchBringsTheNewWindowToTheDocksDisplay) {
    const platform::CairoDrawingInstalled drawing;
    platform::sim::Input input{*app.record, *app.desktop};
    const Path bundle = install("Atlas", "org.example.atlas");
    added(DockItem::app(bundle.native(), "org.example.atlas", "Atlas"), bundle);
    ASSERT_TRUE(manager->edit(
        [](DockSettings &s) { s.windowPlacement = WindowPlacementMode::clickedDisplay; }));
    app.time.runUntilIdle();
    const auto panel = manager->controller(dock);
    ASSERT_TRUE(panel && panel->screen());
    ASSERT_EQ(panel->screen()->displayID, 1u);
    clickTile(input, bundle);
    app.time.advance(0.5);
    std::int32_t pid = 0;
    for (const auto &running : app.desktop->applications()) {
        if (running->bundleID() == "org.example.atlas") {
            pid = running->pid();
        }
    }
    ASSERT_NE(pid, 0) << "launched";
    const std::uint32_t window = app.desktop->openWindow(
        {.pid = pid, .bounds = {{1500, 100}, {600, 400}}, .title = std::string("Atlas")});
    app.time.advance(1);
    Rect placed;
    for (const auto &each : app.desktop->world()->windows) {
        if (each.number == window) {
            placed = each.bounds;
        }
    }
    EXPECT_TRUE((Rect{{0, 0}, {1440, 900}}).contains(placed)) << placed.minX();
    EXPECT_EQ(placed.size, (Size{600, 400}));
}

// A copy of this application is never started from a tile: the instance guard handles it.
TEST_F(ManagerActivation, ACopyOfThisApplicationIsNotOpened) {
    const Path bundle = install("Moorlane Beta", "com.halvardsen.Moorlane.beta");
    const Tile tile =
        added(DockItem::app(bundle.native(), "com.halvardsen.Moorlane.beta", "Beta"), bundle);
    EXPECT_TRUE(manager->launch(tile, dock, false));
    app.time.runUntilIdle();
    EXPECT_TRUE(opened().empty());
}

// The bundle identifier is read once per bundle as it lies on disk.
TEST_F(ManagerActivation, BundleIdentifiersAreCachedByWhatLiesAtThePath) {
    const Path bundle = install("Atlas", "org.example.atlas");
    int reads = 0;
    BundleIdentifierCache cache(
        [&](const Path &path) {
            ++reads;
            return BundleIdentifierCache::system().identifier(path);
        },
        [&](const Path &path) -> std::optional<platform::FileFacts> {
            auto facts = app.record->files->facts(path, true);
            return facts ? std::optional<platform::FileFacts>(*facts) : std::nullopt;
        });
    EXPECT_EQ(cache.identifier(bundle), "org.example.atlas");
    EXPECT_EQ(cache.identifier(bundle), "org.example.atlas");
    EXPECT_EQ(reads, 1);
    install("Atlas", "org.example.impostor");
    EXPECT_EQ(cache.identifier(bundle), "org.example.impostor");
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(cache.size(), 1u); // the entry of the bundle that went is gone too
    std::filesystem::remove_all(bundle);
    EXPECT_EQ(cache.identifier(bundle), std::nullopt);
}

// A path that only differs in its spelling is left alone; a stale one follows the application,
// except in read-only mode, where the click still opens and nothing is said.
TEST_F(ManagerActivation, TheStoredPathIsRepairedOnlyWhereItMayBeWritten) {
    const Path bundle = install("Atlas", "org.example.atlas");
    const DockItem stale = DockItem::app((apps / "Old/Atlas.app").native(), "org.example.atlas");
    const Tile tile = added(stale, bundle);

    manager->enterReadOnly("Read-only for the test.");
    const std::size_t notices = manager->noticeLog->size();
    EXPECT_TRUE(manager->launch(tile, dock, false));
    app.time.runUntilIdle();
    EXPECT_EQ(storedPath(stale.id), stale.path);
    EXPECT_EQ(manager->noticeLog->size(), notices);
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(ManagerActivation, AStalePathFollowsTheApplication) {
    const Path bundle = install("Atlas", "org.example.atlas");
    const DockItem stale = DockItem::app((apps / "Old/Atlas.app").native(), "org.example.atlas");
    Tile tile = added(stale, bundle);
    tile.url = apps / "x/../Atlas.app";
    EXPECT_TRUE(manager->launch(tile, dock, false));
    EXPECT_EQ(storedPath(stale.id), bundle.native());
}

TEST_F(ManagerActivation, AMissingApplicationIsToldAndChangesNothing) {
    const Path bundle = apps / "Gone.app";
    Tile tile = added(DockItem::app(bundle.native(), "org.example.gone"), bundle);
    tile.isMissing = true;
    const DockSettings before = manager->settings.value();
    EXPECT_FALSE(
        manager->activate(tile, dock, nullptr, {}, {}, ActivationContext::Source::keyboard));
    EXPECT_EQ(noticeTexts().back(), "“Atlas” could not be found. The app was moved or deleted – "
                                    "remove the item or add the app again.");
    EXPECT_EQ(manager->settings.value(), before);
    EXPECT_TRUE(opened().empty());
}

TEST_F(ManagerActivation, ProgramsAreJudgedByTheOneLaunchRiskList) {
    const Path folder = app.temp.path() / "files";
    std::filesystem::create_directories(folder);
    const auto make = [&](const std::string &name, bool executable) {
        const Path file = folder / name;
        std::ofstream(file) << "x";
        std::filesystem::permissions(file, executable ? std::filesystem::perms::owner_all
                                                      : std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
        return file;
    };
    // A link named like a document is judged by what it leads to as well.
    const auto link = [&](const std::string &name, const Path &target) {
        std::filesystem::create_symlink(target, folder / name);
        return folder / name;
    };
    const std::vector<std::pair<Path, bool>> cases{
        {make("Editor.desktop", false), true},
        {make("Tool.AppImage", false), true},
        {make("setup.run", false), true},
        {make("build.SH", false), true},
        {make("notes.txt", false), false},
        {make("script", true), true},
        {link("readme.txt", make("install.sh", false)), true},
        {link("todo.txt", folder / "notes.txt"), false},
    };
    for (const auto &[file, runs] : cases) {
        EXPECT_EQ(DockManager::runsWhenOpened(file), runs) << file.filename();
    }
}

// A program opens only after the question, which the simulated alert declines by default; once
// allowed it opens without asking again in this run.
TEST_F(ManagerActivation, AProgramOpensOnlyAfterTheQuestion) {
    const Path script = app.temp.path() / "files/build.sh";
    std::filesystem::create_directories(script.parent_path());
    std::ofstream(script) << "echo";
    const auto opens = [&] {
        std::size_t count = 0;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            count += call.name == "open" ? 1 : 0;
        }
        return count;
    };
    manager->openFile(script, dock);
    EXPECT_EQ(opens(), 0u);
    int asked = 0;
    manager->confirmationHandler = [&](const DockManager::Confirmation &question) {
        ++asked;
        EXPECT_EQ(question, DockManager::Confirmation::openExecutable(script));
        return true;
    };
    manager->openFile(script, dock);
    manager->openFile(script, dock);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opens(), 2u);
}

// Until the Trash's own actions are installed a click on its tile shows its files folder.
TEST_F(ManagerActivation, TheTrashTileOpensTheTrash) {
    const Tile trash{.source = Tile::Source::ofItem(DockItem::trash()), .title = "Trash"};
    EXPECT_FALSE(manager->activate(trash, dock, nullptr, {}, {}, ActivationContext::Source::click));
    std::vector<std::string> opens;
    for (const auto &call : app.desktop->log().calls("workspace")) {
        if (call.name == "open") {
            opens.push_back(call.arguments.front());
        }
    }
    EXPECT_EQ(
        opens,
        std::vector<std::string>{
            Url::fileURL((app.record->trash->homeTrash() / "files").native()).absoluteString()});
    int installed = 0;
    manager->trashOpener = [&] { ++installed; };
    manager->activate(trash, dock, nullptr, {}, {}, ActivationContext::Source::click);
    EXPECT_EQ(installed, 1);
}

// The eject menu counts one tracking while it is up and keeps the dock revealed.
TEST_F(ManagerActivation, TheEjectMenuTracksOnceAndSaysNoDriveCanBeEjected) {
    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    menus.play(platform::sim::MenuScript().wait(0.5));
    std::optional<int> depthWhileOpen;
    std::optional<bool> menuOpenWhileOpen;
    app.record->mainLoop->postAfter(
        0.25,
        [&] {
            depthWhileOpen = manager->menuTrackingDepth();
            if (const auto panel = manager->controller(dock)) {
                menuOpenWhileOpen = panel->menuOpen;
            }
        },
        platform::RunLoopModes::eventTracking);
    DockItem eject{.id = Uuid::random(),
                   .kind = DockItemKind::action,
                   .action = DockAction(DockActionKind::ejectVolumes)};
    Tile tile{.source = Tile::Source::ofItem(eject), .title = "Eject"};
    EXPECT_FALSE(manager->activate(tile, dock, nullptr, {{0, 0}, {48, 48}}, {},
                                   ActivationContext::Source::click));
    ASSERT_EQ(menus.shown().size(), 1u);
    const auto &menu = *menus.shown().front().menu;
    ASSERT_EQ(menu.items.size(), 1u);
    EXPECT_EQ(menu.items.front()->title, "No drive to eject");
    EXPECT_FALSE(menu.items.front()->enabled);
    EXPECT_EQ(depthWhileOpen, 1);
    ASSERT_TRUE(manager->controller(dock));
    EXPECT_EQ(menuOpenWhileOpen, true);
    EXPECT_FALSE(manager->controller(dock)->menuOpen);
    EXPECT_EQ(manager->menuTrackingDepth(), 0);
}

// A date widget's popover opens through the coordinator and holds the dock revealed until it
// closes; a clock widget has none.
TEST_F(ManagerActivation, AWidgetPopoverHoldsTheDockUntilItCloses) {
    const auto panel = manager->controller(dock);
    ASSERT_TRUE(panel);
    const auto widget = [](DockWidget kind) {
        DockItem item = DockItem::widgetItem(kind);
        return Tile{.source = Tile::Source::ofItem(item), .title = "Widget"};
    };
    EXPECT_FALSE(manager->activate(widget(DockWidget::clock), dock, nullptr, {{0, 0}, {48, 48}}, {},
                                   ActivationContext::Source::click));
    EXPECT_FALSE(manager->popovers().current());

    EXPECT_FALSE(manager->activate(widget(DockWidget::date), dock, nullptr, {{0, 0}, {48, 48}}, {},
                                   ActivationContext::Source::click));
    ASSERT_TRUE(manager->popovers().current());
    EXPECT_EQ(manager->popovers().anchor()->dockID, dock);
    const auto holds = [&] {
        std::vector<std::string> reasons;
        for (const auto &[token, reason] : panel->extraHolds) {
            reasons.push_back(reason);
        }
        return reasons;
    };
    EXPECT_EQ(holds(), std::vector<std::string>{"information"});
    EXPECT_TRUE(panel->barView().popoverOpen);

    // A second widget replaces the first: still one hold.
    manager->activate(widget(DockWidget::calendar), dock, nullptr, {{60, 0}, {48, 48}}, {},
                      ActivationContext::Source::click);
    EXPECT_EQ(holds(), std::vector<std::string>{"information"});

    manager->popovers().dismiss(PopoverDismissReason::escape);
    EXPECT_TRUE(holds().empty());
    EXPECT_FALSE(panel->barView().popoverOpen);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
