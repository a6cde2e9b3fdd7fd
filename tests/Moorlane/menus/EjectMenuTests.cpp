// The eject tile's menu over scripted volumes: its items for none, one and two volumes with
// their images, what choosing an item ejects and reports, and the manager popping it up over
// an eject tile with one tracking, and the first listing of the shared cache reaching the tile.
#include "Moorlane/actions/CachedDockVolumes.h"
#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/menus/EjectMenu.h"
#include "platform/graphics/Image.h"
#include "platform/sim/SimulatedVolumes.h"
#include "tests/Moorlane/menus/MenuTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

struct ListedVolumes final : DockVolumeControlling {
    std::vector<DockVolume> listed;
    std::vector<std::string> refused;
    std::vector<std::string> ejected;

    std::vector<DockVolume> ejectableVolumes() override { return listed; }
    void eject(const DockVolume &volume,
               std::function<void(std::optional<std::string>)> completion) override {
        ejected.push_back(volume.name);
        const bool refuses =
            std::find(refused.begin(), refused.end(), volume.name) != refused.end();
        completion(refuses ? std::optional<std::string>("busy") : std::nullopt);
    }
};

class EjectMenuTest : public MenuFixture {
  protected:
    void SetUp() override { dock = startOnSharedTabs(); }

    std::shared_ptr<platform::Menu> build() {
        return EjectMenu::menu(services,
                               [this](const std::string &text) { reports.push_back(text); });
    }

    ListedVolumes *volumes = new ListedVolumes;
    DockActionServices services{nullptr, nullptr, nullptr,
                                std::unique_ptr<DockVolumeControlling>(volumes)};
    std::vector<std::string> reports;
    Uuid dock;
};

TEST_F(EjectMenuTest, ListsEachVolumeAndEjectAllOnlyForTwoOrMore) {
    EXPECT_EQ(menuLines(*build()), std::vector<std::string>{"No drive to eject (off)"});

    const auto icon =
        platform::Image::drawn({16, 16}, [](platform::Canvas &, platform::Appearance) {});
    volumes->listed = {DockVolume{.mountPoint = "/media/a", .name = "Alpha", .icon = icon}};
    const auto one = build();
    EXPECT_EQ(menuLines(*one), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(std::static_pointer_cast<ActionMenuItem>(one->items[0])->image, icon);

    volumes->listed.push_back(DockVolume{.mountPoint = "/media/b", .name = "Beta"});
    const auto two = build();
    EXPECT_EQ(menuLines(*two), (std::vector<std::string>{"Alpha", "Beta", "-", "Eject All"}));
    EXPECT_EQ(std::static_pointer_cast<ActionMenuItem>(two->items[1])->image,
              EjectMenu::placeholder());
    EXPECT_EQ(std::static_pointer_cast<ActionMenuItem>(two->items[3])->image, nullptr);
}

TEST_F(EjectMenuTest, ChoosingEjectsAndReportsOnlyWhatDidNotGo) {
    volumes->listed = {DockVolume{.mountPoint = "/media/a", .name = "Alpha"},
                       DockVolume{.mountPoint = "/media/b", .name = "Beta"}};
    volumes->refused = {"Beta"};
    choose(build(), {"Alpha"});
    EXPECT_EQ(volumes->ejected, std::vector<std::string>{"Alpha"});
    EXPECT_TRUE(reports.empty());

    choose(build(), {"Eject All"});
    EXPECT_EQ(volumes->ejected, (std::vector<std::string>{"Alpha", "Alpha", "Beta"}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "“Beta” could not be ejected. It may still be in use – quit the apps "
                          "using it and try again.");
}

TEST_F(EjectMenuTest, TheInstalledMenuPopsUpOverTheTileWithOneTracking) {
    EjectMenu::install(manager);
    auto &host = menus();
    host.play(platform::sim::MenuScript().wait(0.5));
    std::optional<int> depthWhileOpen;
    app.record->mainLoop->postAfter(
        0.25, [&] { depthWhileOpen = manager->menuTrackingDepth(); },
        platform::RunLoopModes::eventTracking);
    DockItem eject{.id = Uuid::random(),
                   .kind = DockItemKind::action,
                   .action = DockAction(DockActionKind::ejectVolumes)};
    Tile tile{.source = Tile::Source::ofItem(eject), .title = "Eject"};
    manager->activate(tile, dock, nullptr, {{0, 0}, {48, 48}}, {},
                      ActivationContext::Source::click);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(menuLines(*host.shown().front().menu),
              std::vector<std::string>{"No drive to eject (off)"});
    EXPECT_EQ(depthWhileOpen, 1);
    EXPECT_EQ(manager->menuTrackingDepth(), 0);
}

// Through the process's own action services: the cache answers nothing at first, its first
// listing calls onChange on the main loop, and the manager draws the count on the tile.
TEST_F(EjectMenuTest, TheFirstListingReachesTheTileThroughTheManager) {
    auto &mounts = dynamic_cast<platform::sim::SimulatedVolumes &>(*app.record->volumes);
    const platform::VolumeFacts removable{.removable = true, .local = true};
    mounts.setMounts({{"/media/a", removable}, {"/media/b", removable}});
    // As at the application's start: nothing listed yet.
    auto *cache = dynamic_cast<CachedDockVolumes *>(&DockActionServices::shared().volumes());
    ASSERT_NE(cache, nullptr);
    cache->reset();
    EjectMenu::install(manager);
    DockItem eject{.id = Uuid::random(),
                   .kind = DockItemKind::action,
                   .action = DockAction(DockActionKind::ejectVolumes)};
    // The eject tile's text each time the bars were drawn anew.
    std::vector<std::string> drawn;
    const platform::Subscription rebuilt = manager->barsDidRebuild.subscribe([&] {
        for (const Tile &tile : manager->controller(dock)->barView().tiles) {
            if (tile.source.itemID() && *tile.source.itemID() == eject.id) {
                drawn.push_back(tile.status.value_or("-"));
            }
        }
    });
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                [&](DockLayout &layout) { layout.items.push_back(eject); }));
    app.time.runUntilIdle();
    // Drawn at once from the empty cache, then again when the first listing came in.
    EXPECT_EQ(drawn, (std::vector<std::string>{"No drive to eject", "2 drives"}));
    EXPECT_EQ(menuLines(*EjectMenu::menu(DockActionServices::shared(), nullptr)),
              (std::vector<std::string>{"a", "b", "-", "Eject All"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
