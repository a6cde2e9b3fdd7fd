// The information tiles in the manager: faces from the widget ticker, a rebuild when a face that
// is not drawn in place changes, a redraw in place for the rest that leaves weather and shelf
// tiles alone, the in-place refresh of action, weather and shelf tiles, the weather store told of
// the shown items by every poll evaluation, and a ticker and stores that stop for good at
// shutdown.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "Moorlane/widgets/AIUsageSource.h"
#include "Moorlane/widgets/DockShelfStore.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "Moorlane/widgets/InformationWidgetSource.h"
#include "Moorlane/widgets/PowerSource.h"
#include "Moorlane/widgets/SystemLoadSource.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "foundation/Time.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/SimulatedHttpClient.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "weather/DockWeatherService.h"
#include "weather/DockWeatherTransport.h"
#include "weather/ForecastExchange.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Puts fixed or scripted sources behind the manager, so that each change on a tile can be traced
// to one cause. Readings flow from a source through the ticker or a store into the face of a tile,
// and the manager counts whether that took a redraw or a rebuild. The fixture hands the ticker and
// both stores to the manager before the dock starts, then adds five widget items and one action
// item. Time is simulated: work waiting on the loop runs when a test advances the clock or runs it
// until idle, so most checks follow such a step.
class NoUsage final : public AIUsageSource {
  public:
    std::optional<AIUsageReading> reading(DockWidget) override { return std::nullopt; }
};

class NoInformation final : public InformationWidgetSource {
  public:
    std::optional<std::int64_t> gpuPercent() override { return std::nullopt; }
    std::vector<BluetoothBatteryReading> bluetoothBatteries() override { return {}; }
    std::vector<LocalInterfaceAddress> localAddresses() override { return {}; }
};

class InformationTilesTest : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        auto loadSource = std::make_unique<FixedSystemLoad>(SystemLoadReading(10, 40));
        // Taken before the source is moved into the ticker, since loadSource is null afterwards.
        // The ticker owns the object; this pointer serves to change the reading later and is good
        // only while the ticker keeps the source.
        load = loadSource.get();
        // The lambdas below capture this reference, which names the clock of the fixture and not a
        // local copy, so they stay usable after SetUp returns.
        platform::Clock &clock = app.time.clock();
        // Wall time, elapsed time and locale all come from the fixture, so no face depends on the
        // machine that runs the test.
        ticker = WidgetTicker::make(
            {.power = std::make_unique<FixedPowerSource>(),
             .load = std::move(loadSource),
             .usage = std::make_unique<NoUsage>(),
             .information = std::make_unique<NoInformation>()},
            {.loop = &app.time.mainLoop(),
             .events = app.record->systemEvents.get(),
             .now = [&clock] { return clock.wall(); },
             .elapsedTime = [&clock] { return clock.continuous(); },
             .locale = [] { return WidgetLocale{.locale = "en_US", .calendar = {}}; }});
        manager->setWidgetTicker(ticker);
        // Forecasts come from a simulated HTTP client: only scripted addresses answer.
        http = std::make_shared<platform::sim::SimulatedHttpClient>(
            app.time.queues().serial("Moorlane.http"));
        service = DockWeatherService::make(
            std::make_shared<URLSessionDockWeatherTransport>(http, 20),
            app.time.queues().serial("Moorlane.weather"), [&clock] { return clock.wall(); });
        // Service and consent are read through the fixture at each call. Setting consent later
        // therefore needs no new store, and the service has to exist before the store first asks
        // for it.
        weather = DockWeatherStore::make(
            {.loop = &app.time.mainLoop(),
             .service = [this]() -> DockWeatherService & { return *service; },
             .consent = [this] { return consent; },
             .locale = [] { return std::string("en_US"); }});
        manager->setWeatherStore(weather);
        manager->setShelfStore(shelf);
        // Half a minute before the turn of a minute.
        app.time.setWall(1767225600 + 30);
        dock = startOnSharedTabs();
        // The layout is edited as a copy and put back whole; without setSharedLayout the added
        // items would be lost.
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            DockLayout layout = s.sharedLayout();
            for (const DockWidget kind : {DockWidget::clock, DockWidget::cpu, DockWidget::timer,
                                          DockWidget::weather, DockWidget::shelf}) {
                layout.items.push_back(DockItem::widgetItem(kind));
            }
            // The one added item that is not a widget. The refresh test finds its tile by this
            // kind.
            layout.items.push_back(DockItem{.id = Uuid::random(),
                                            .kind = DockItemKind::action,
                                            .action = DockAction(DockActionKind::ejectVolumes)});
            s.setSharedLayout(layout);
        }));
        app.time.advance(0.5);
    }

    // Looks the bar up anew at each call. The dock must have a controller, as the result is
    // dereferenced unchecked.
    DockBarView &bar() { return manager->controller(dock)->barView(); }
    // Gives the first tile whose face is of this kind, or null. The pointer leads into the bar's
    // own list of tiles, so ask again after anything that may rebuild them.
    Tile *widgetTile(DockWidget kind) {
        for (Tile &tile : bar().tiles) {
            if (tile.widgetFace && tile.widgetFace->widget == kind) {
                return &tile;
            }
        }
        return nullptr;
    }

    // Null when there is no such tile, and also when the tile does not come from an item. The
    // pointer goes stale together with the tile.
    const DockItem *itemOf(DockWidget kind) {
        Tile *tile = widgetTile(kind);
        return tile != nullptr && tile->source.item ? &*tile->source.item : nullptr;
    }

    FixedSystemLoad *load = nullptr;
    std::shared_ptr<WidgetTicker> ticker;
    // Starts as false, so a test that wants a forecast has to grant consent itself.
    bool consent = false;
    std::shared_ptr<platform::sim::SimulatedHttpClient> http;
    std::shared_ptr<DockWeatherService> service;
    std::shared_ptr<DockWeatherStore> weather;
    // Made with the fixture object, hence ready when SetUp passes it to the manager.
    std::shared_ptr<DockShelfStore> shelf = DockShelfStore::make();
    Uuid dock;
};

TEST_F(InformationTilesTest, TilesShowTheTickersFacesButWeatherAndShelfKeepTheirOwn) {
    EXPECT_TRUE(ticker->isRunning());
    for (const DockWidget kind : {DockWidget::clock, DockWidget::cpu, DockWidget::timer}) {
        ASSERT_NE(widgetTile(kind), nullptr);
        EXPECT_EQ(*widgetTile(kind)->widgetFace, ticker->face(kind));
    }
    // The meter follows the first number of SystemLoadReading(10, 40), not the second.
    EXPECT_EQ(widgetTile(DockWidget::cpu)->widgetFace->meter, 10);
    ASSERT_NE(itemOf(DockWidget::weather), nullptr);
    // The weather face depends on the item and on the time, so the store is asked with the tile's
    // own item and the same clock.
    EXPECT_EQ(*widgetTile(DockWidget::weather)->widgetFace,
              weather->face(*itemOf(DockWidget::weather), app.time.clock().wall()));
    EXPECT_EQ(widgetTile(DockWidget::weather)->widgetFace->value, "?");
    // Whole faces are compared, so a count left in the value of an empty shelf would fail here
    // too.
    EXPECT_EQ(
        *widgetTile(DockWidget::shelf)->widgetFace,
        (WidgetFace{.widget = DockWidget::shelf, .symbol = "tray", .spoken = "Shelf is empty"}));
}

TEST_F(InformationTilesTest, FilesPutOnAShelfShowTheirCountInPlace) {
    ASSERT_NE(itemOf(DockWidget::shelf), nullptr);
    // The ID is copied, since the pointer from itemOf is good only as long as the tile.
    const Uuid shelfID = itemOf(DockWidget::shelf)->id;
    const int rebuilds = manager->counters().rebuilds;
    int announced = 0;
    // Declared after the counter its callback writes to, and so destroyed before it.
    const auto subscription = manager->barsDidRebuild.subscribe([&] { ++announced; });

    const Path file = app.temp.write("docs/a.txt", "x");
    EXPECT_EQ(shelf->add({file}, shelfID), (DockShelfStore::Addition{1, 0, true}));
    // No time passes between the add and this check: the count reaches the tile within the call.
    EXPECT_EQ(widgetTile(DockWidget::shelf)->widgetFace->value, "1");
    EXPECT_EQ(widgetTile(DockWidget::shelf)->widgetFace->spoken, "1 item on the shelf");
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds) << "in place, without a rebuild";
    // The store was made without a path; by now its file lies beside the settings file.
    EXPECT_EQ(shelf->fileURL, settingsFile().parent_path() / "shelf.json");
    // Decoding the file again shows that the entry reached the disk under the ID of this item, and
    // not just the memory of the store.
    EXPECT_EQ(ShelfContents::decode(platform::contentsOf(folder() / "shelf.json"))
                  .entries(shelfID)
                  .size(),
              1u);
}

TEST_F(InformationTilesTest, TheWeatherStoreHearsOfTheShownItemsAtEveryPollEvaluation) {
    const DockItem *tile = itemOf(DockWidget::weather);
    ASSERT_NE(tile, nullptr);
    // The edit below can replace the tiles, so everything after it goes by the ID and not by the
    // pointer.
    const Uuid weatherID = tile->id;
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        DockLayout layout = s.sharedLayout();
        for (DockItem &item : layout.items) {
            if (item.id == weatherID) {
                item.weatherLocation = DockWeatherLocation{"Oslo", 59.91, 10.75};
            }
        }
        s.setSharedLayout(layout);
    }));
    app.time.advance(0.5);
    EXPECT_EQ(weather->locations().size(), 0u) << "nothing without consent";
    EXPECT_EQ(widgetTile(DockWidget::weather)->widgetFace->symbol, "hand.raised.fill");

    // With consent and a forecast the tile shows the temperature after the first poll.
    const double now = app.time.clock().wall();
    // The entry is stamped with the start of the current hour: a little over 30 s past 1767225600,
    // the floor gives 1767225600 again.
    const nlohmann::json forecast{
        {"properties",
         {{"timeseries",
           {{{"time", iso8601UTC(std::floor(now / 3600) * 3600)},
             {"data",
              {{"instant", {{"details", {{"air_temperature", 12.3}}}}},
               {"next_1_hours", {{"summary", {{"symbol_code", "rain"}}}}}}}}}}}}};
    // The address is built from the same place as the item's location. Other coordinates would
    // give an address that nothing answers. The reply takes 0.2 s, well within the second advanced
    // below.
    http->script(std::get<ForecastRequest>(
                     ForecastExchange::request(DockWeatherLocation{"Oslo", 59.91, 10.75}, {}))
                     .url,
                 {.status = 200, .body = forecast.dump(), .delay = 0.2});
    consent = true;
    // Consent is a plain flag that tells nobody of its change, so the manager has to evaluate its
    // poll conditions again before a job can start.
    manager->updatePollConditions();
    EXPECT_TRUE(weather->hasJob(weatherID));
    EXPECT_EQ(weather->locations().at(weatherID).name, "Oslo");
    app.time.advance(1);
    // The forecast's 12.3 is shown as a whole number, 12.
    EXPECT_EQ(widgetTile(DockWidget::weather)->widgetFace->value, "12\u00B0C");
    EXPECT_EQ(widgetTile(DockWidget::weather)->widgetFace->spoken, "Oslo, 12\u00B0C, Rain");

    // Screens asleep: the docks are not active, and the job stops.
    app.record->systemEvents->post(platform::SystemEvent::screensDidSleep);
    app.time.runUntilIdle();
    EXPECT_FALSE(weather->hasJob(weatherID));
    EXPECT_EQ(weather->locations().size(), 1u) << "a shown item keeps its place";

    manager->shutdown();
    EXPECT_TRUE(weather->locations().empty()) << "nothing is shown any more";
    // The fixture still holds both stores, so a callback left in place could call into a manager
    // that has shut down.
    EXPECT_FALSE(weather->onChange);
    EXPECT_FALSE(shelf->onChange);
    // Consent is still granted at this point, so it is the shutdown that keeps a new job from
    // starting.
    manager->updatePollConditions();
    EXPECT_EQ(weather->jobCount(), 0u);
}

TEST_F(InformationTilesTest, FacesThatChangeInPlaceAreRedrawnAndTheMinuteRebuildsOnce) {
    const DockManager::PollCounters before = manager->counters();
    const int syncs = bar().layerSyncs();
    // The shelf's face comes from its store: the redraw must not put the ticker's on it.
    const WidgetFace shelfFace{.widget = DockWidget::shelf, .value = "3"};
    // Set by hand while the shelf store is empty, so a face fetched anew from anywhere would
    // differ from this one.
    widgetTile(DockWidget::shelf)->widgetFace = shelfFace;
    const WidgetFace clockFace = *widgetTile(DockWidget::clock)->widgetFace;

    ticker->startCountdown(5);
    app.time.runUntilIdle();
    EXPECT_EQ(manager->counters().faceRedraws, before.faceRedraws + 1);
    EXPECT_EQ(manager->counters().rebuilds, before.rebuilds);
    // The reference is used for the next two checks only; the rebuild at the minute may replace
    // the tile.
    const Tile &timer = *widgetTile(DockWidget::timer);
    EXPECT_EQ(timer.widgetFace->top, "Running");
    // The icon key has to be renewed together with the face, or the two would disagree about what
    // is drawn.
    EXPECT_EQ(timer.iconKey, timer.widgetFace->key());
    EXPECT_EQ(*widgetTile(DockWidget::shelf)->widgetFace, shelfFace);
    EXPECT_EQ(*widgetTile(DockWidget::clock)->widgetFace, clockFace) << "no other tile touched";
    EXPECT_EQ(bar().layerSyncs(), syncs + 1) << "the bar synced once";

    // A new CPU figure at the ticker's next wake reaches the tile.
    load->value = SystemLoadReading(75, 40);
    app.time.advance(3.1);
    EXPECT_EQ(widgetTile(DockWidget::cpu)->widgetFace->meter, 75);

    // The clock turns at the minute: one rebuild, whatever else changed with it.
    load->value = SystemLoadReading(20, 40);
    const int faceRebuilds = manager->counters().faceRebuilds;
    // The clock was set 30 s past a minute. With the 0.5 s of SetUp and the 3.1 s above, 27 s more
    // make at least 30.6 s, so the minute turns within this step.
    app.time.advance(27);
    EXPECT_EQ(manager->counters().faceRebuilds, faceRebuilds + 1);
    EXPECT_NE(*widgetTile(DockWidget::clock)->widgetFace, clockFace);
    EXPECT_EQ(*widgetTile(DockWidget::clock)->widgetFace, ticker->face(DockWidget::clock));
}

TEST_F(InformationTilesTest, RefreshingInformationTilesReplacesOnlyChangedDrawings) {
    int announced = 0;
    const auto subscription = manager->barsDidRebuild.subscribe([&] { ++announced; });
    const int syncs = bar().layerSyncs();

    manager->refreshInformationTiles();
    EXPECT_EQ(announced, 0) << "nothing drawn differently";
    EXPECT_EQ(bar().layerSyncs(), syncs);

    // An action tile whose drawing went stale is built again in its place.
    auto action = std::find_if(bar().tiles.begin(), bar().tiles.end(), [](const Tile &tile) {
        return tile.source.item && tile.source.item->kind == DockItemKind::action;
    });
    // Guards the iterator, which is dereferenced on the next line.
    ASSERT_NE(action, bar().tiles.end());
    const Tile fresh = *action;
    // The title is changed behind the manager's back, which makes the signature differ from that
    // of a freshly built tile.
    action->title = "stale";
    ASSERT_NE(action->signature(), fresh.signature());
    const std::size_t count = bar().tiles.size();
    manager->refreshInformationTiles();
    EXPECT_EQ(announced, 1);
    // Compared with the count from before the first refresh, so this also shows that the first one
    // added no sync.
    EXPECT_EQ(bar().layerSyncs(), syncs + 1);
    EXPECT_EQ(bar().tiles.size(), count);
    // The iterator dates from before the refresh. It can still be read because the tile is
    // replaced in its slot and the list does not move.
    EXPECT_EQ(action->signature(), fresh.signature());
}

TEST_F(InformationTilesTest, TheTickerRunsOnlyWhileTheDocksAreActive) {
    ASSERT_TRUE(ticker->isRunning());
    app.record->systemEvents->post(platform::SystemEvent::screensDidSleep);
    app.time.runUntilIdle();
    EXPECT_FALSE(ticker->isRunning());
    EXPECT_FALSE(ticker->hasTimer());
    const int redraws = manager->counters().faceRedraws;
    load->value = SystemLoadReading(90, 40);
    // Far longer than the 3.1 s that brought a new figure to the tile in the test above, so a
    // ticker still at work would show up in the counter.
    app.time.advance(10);
    EXPECT_EQ(manager->counters().faceRedraws, redraws);

    app.record->systemEvents->post(platform::SystemEvent::screensDidWake);
    // Past the displays' settling after the wake, when the docks are active again.
    app.time.advance(10);
    EXPECT_TRUE(ticker->isRunning());
    // The figure set during the sleep was not lost: it arrives once the ticker runs again.
    EXPECT_EQ(widgetTile(DockWidget::cpu)->widgetFace->meter, 90);
}

TEST_F(InformationTilesTest, ShutdownStopsTheTickerForGood) {
    manager->shutdown();
    EXPECT_FALSE(ticker->isRunning());
    EXPECT_FALSE(ticker->onChange);
    EXPECT_FALSE(ticker->onLoadChange);
    const DockManager::PollCounters before = manager->counters();
    // Evaluating the conditions is what would start the ticker again, so it is tried on purpose
    // after the shutdown.
    manager->updatePollConditions();
    load->value = SystemLoadReading(99, 99);
    // Two minutes hold two turns of the clock, each of which would rebuild the tiles of a live
    // manager.
    app.time.advance(120);
    EXPECT_FALSE(ticker->isRunning());
    EXPECT_EQ(manager->counters(), before);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
