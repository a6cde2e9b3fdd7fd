// The weather store on virtual time, over the real weather service and transport with scripted
// HTTP replies: which jobs run for which items, what a cycle stores after a success, a failure
// or a cancellation, the consent switch, the retry, and the faces and condition words.
#include "Moorlane/widgets/DockWeatherStore.h"

#include "Moorlane/support/MachineState.h"
#include "core/widgets/LocaleFormat.h"
#include "foundation/Time.h"
#include "platform/sim/SimulatedHttpClient.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/widgets/WidgetStoreRigs.h"
#include "weather/DockWeatherService.h"
#include "weather/DockWeatherTransport.h"
#include "weather/ForecastExchange.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::UrlError;
using platform::UrlErrorKind;
using platform::sim::ScriptedHttpReply;

// Replies and request counts are kept by address, so the two places need different coordinates to
// be told apart.
const DockWeatherLocation oslo{"Oslo", 59.91, 10.75};
const DockWeatherLocation bergen{"Bergen", 60.39, 5.32};

DockItem weatherItem(std::optional<DockWeatherLocation> place) {
    DockItem item = DockItem::widgetItem(DockWidget::weather);
    item.weatherLocation = std::move(place);
    return item;
}

// The fixture keeps three counters: begun holds the cycles started for each item, announced the
// notices sent before states change, and changes the onChange calls. Comparing begun with
// requestsTo() shows which cycles were answered without a new HTTP request.
class WeatherStoreTest : public ::testing::Test {
  protected:
    WeatherStoreTest() {
        script(oslo, forecast("rain"));
        script(bergen, forecast("fair_day"));
        // Every announced change that begins a request, per item: the store's own requests.
        cycles_ = store->onStatesWillChange([this](const DockWeatherStore::States &next) {
            for (const auto &[id, state] : next) {
                // The callback runs before the new states are in place, so store->state(id) still
                // gives the old one. Only a step from not loading to loading counts, and a notice
                // in which an item is still loading adds nothing.
                if (state.loading && !store->state(id).loading) {
                    ++begun[id];
                }
            }
            ++announced;
        });
        store->onChange = [this] { ++changes; };
    }

    // Hourly steps from the start of the virtual wall clock, 12.3 °C first.
    static std::string forecastBody(const std::string &symbol, double start) {
        nlohmann::json steps = nlohmann::json::array();
        for (int hour = 0; hour < 6; ++hour) {
            // Each step is one degree warmer than the one before, from 12.3 at the start to 17.3
            // five hours later, so the temperature tells which step a reading came from.
            steps.push_back({{"time", iso8601UTC(start + hour * 3600.0)},
                             {"data",
                              {{"instant", {{"details", {{"air_temperature", 12.3 + hour}}}}},
                               {"next_1_hours", {{"summary", {{"symbol_code", symbol}}}}}}}});
        }
        return nlohmann::json{{"properties", {{"timeseries", steps}}}}.dump();
    }
    // The half-second delay lets a test stop in the middle of a request with advance(0.1), while
    // settle() still covers the whole reply.
    ScriptedHttpReply forecast(const std::string &symbol) {
        return {.status = 200, .body = forecastBody(symbol, start), .delay = 0.5};
    }
    // The address comes from the same exchange code that builds real requests, so scripts match
    // what is sent. std::get throws if the exchange returns something other than a request.
    static std::string addressOf(const DockWeatherLocation &place) {
        return std::get<ForecastRequest>(ForecastExchange::request(place, std::nullopt)).url;
    }
    // Scripting a place again replaces its earlier reply, which is how tests turn a working
    // forecast into a failure.
    void script(const DockWeatherLocation &place, ScriptedHttpReply reply) {
        http->script(addressOf(place), std::move(reply));
    }
    // Counts what reached the HTTP client. A cycle answered from the service's cache does not
    // appear here, although it does count in begun.
    std::size_t requestsTo(const DockWeatherLocation &place) const {
        std::size_t count = 0;
        for (const auto &request : http->requests()) {
            count += request.url == addressOf(place) ? 1 : 0;
        }
        return count;
    }
    // Long enough for a scripted reply, far short of the next cycle.
    void settle() { time.advance(1); }
    // After moving the clock, also finishes work that became ready at the very end of the
    // interval, so checks on a cycle boundary do not depend on leftover tasks.
    void wait(double seconds) {
        time.advance(seconds);
        time.runUntilIdle();
    }

    // Texts are looked up in the installed platform's bundle.
    SimulatedApplication app;
    // Members are initialised in the order they are declared: this reference needs app, the
    // service rig needs the clock, and the store needs the service and the consent flag. Keep that
    // order when adding or moving members.
    platform::sim::VirtualTime &time = app.time;
    // Taken once, before the clock moves, so that forecast steps and face times share a fixed
    // origin.
    const double start = time.clock().wall();
    testing::WeatherServiceRig weather{time};
    std::shared_ptr<platform::sim::SimulatedHttpClient> &http = weather.http;
    std::shared_ptr<DockWeatherService> &service = weather.service;
    // The store reads this through a callback, so changing it in the middle of a test tells the
    // store nothing until it next asks.
    bool consent = true;
    std::shared_ptr<DockWeatherStore> store =
        DockWeatherStore::make({.loop = &time.mainLoop(),
                                .service = [this]() -> DockWeatherService & { return *service; },
                                .consent = [this] { return consent; },
                                .locale = [] { return std::string("en_US"); }});
    std::map<Uuid, int> begun;
    int announced = 0;
    int changes = 0;

  private:
    // Declared last and so destroyed first, ahead of the counters and the store that its callback
    // uses.
    platform::Subscription cycles_;
};

TEST_F(WeatherStoreTest, OneJobPerWeatherItemAskingOncePerMinute) {
    const DockItem a = weatherItem(oslo);
    const DockItem b = weatherItem(bergen);
    const DockItem clock = DockItem::widgetItem(DockWidget::clock);
    // The clock item gets no job and the repeated item only one, so four entries give two jobs.
    store->update({a, clock, a, b}, true);
    EXPECT_EQ(store->jobCount(), 2u) << "an item listed twice gets one job";
    settle();
    EXPECT_EQ(store->state(a.id).reading->temperature, 12.3);
    EXPECT_EQ(store->state(b.id).reading->symbolCode, "fair_day");
    EXPECT_FALSE(store->state(a.id).loading);
    // One change for each reading that arrived. Starting a request is announced to
    // onStatesWillChange listeners but does not call onChange.
    EXPECT_EQ(changes, 2);

    const int announcedBefore = announced;
    store->update({a, clock, a, b}, true);
    EXPECT_EQ(announced, announcedBefore) << "the same items again change nothing";
    EXPECT_EQ(store->jobCount(), 2u);

    // A cycle a minute, counted from the end of the previous one; the service's cache answers.
    wait(59);
    // The first reply came at 0.5 s, so the next cycle is due at 60.5 s. The clock now stands at
    // 60 s, and at 61 s after the next wait.
    EXPECT_EQ(begun[a.id], 1);
    wait(1);
    EXPECT_EQ(begun[a.id], 2);
    wait(60 * 5);
    // The clock stands at 361 s. Cycles began at 0, 60.5, 120.5, 180.5, 240.5, 300.5 and 360.5 s,
    // which makes seven.
    EXPECT_EQ(begun[a.id], 7);
    EXPECT_EQ(begun[b.id], 7);
    EXPECT_EQ(requestsTo(oslo), 1u) << "the service's cache holds the reading for ten minutes";
}

TEST_F(WeatherStoreTest, InactiveStopsJobsAndKeepsTheStatesOfPresentItems) {
    const DockItem a = weatherItem(oslo);
    const DockItem b = weatherItem(bergen);
    store->update({a, b}, true);
    settle();
    // One call tests two rules: going inactive ends the jobs but keeps what the remaining item
    // shows, and the item missing from the list is dropped altogether.
    store->update({a}, false);
    EXPECT_EQ(store->jobCount(), 0u);
    EXPECT_TRUE(store->state(a.id).reading);
    EXPECT_FALSE(store->states()->contains(b.id)) << "a gone item loses its state";
    EXPECT_EQ(store->locations().size(), 1u);
    wait(600);
    EXPECT_EQ(begun[a.id], 1) << "no cycle runs while inactive";

    // Active again without consent: everything is forgotten.
    consent = false;
    // Missing consent clears more than inactivity does: the readings and the remembered places go
    // too, even though the item is still listed.
    store->update({a}, true);
    EXPECT_TRUE(store->states()->empty());
    EXPECT_TRUE(store->locations().empty());
}

TEST_F(WeatherStoreTest, PlacesDecideWhenJobsStartAndRestart) {
    DockItem item = weatherItem(std::nullopt);
    // Without a place there is nothing to request, so the item gets neither a job nor a state,
    // even while active and with consent.
    store->update({item}, true);
    settle();
    EXPECT_EQ(store->jobCount(), 0u);
    EXPECT_FALSE(store->states()->contains(item.id));

    item.weatherLocation = oslo;
    store->update({item}, true);
    settle();
    EXPECT_EQ(store->state(item.id).reading->symbolCode, "rain");

    // A changed place cancels, clears and starts in the same call.
    item.weatherLocation = bergen;
    store->update({item}, true);
    // Checked before the loop runs again. The Oslo reading must be gone at once, or it would show
    // under the name of Bergen until the new reply arrived.
    EXPECT_FALSE(store->states()->contains(item.id));
    EXPECT_EQ(store->locations().at(item.id), bergen);
    EXPECT_TRUE(store->hasJob(item.id));
    settle();
    EXPECT_EQ(store->state(item.id).reading->symbolCode, "fair_day");

    // The place taken away: no job, no state.
    item.weatherLocation.reset();
    // Losing the place while active must also end the running job, or it would go on requesting
    // the old one.
    store->update({item}, true);
    EXPECT_FALSE(store->hasJob(item.id));
    EXPECT_FALSE(store->states()->contains(item.id));
    EXPECT_FALSE(store->locations().contains(item.id));
}

TEST_F(WeatherStoreTest, AJobCancelledDuringItsRequestLeavesLoadingUntilTheNextJob) {
    const DockItem item = weatherItem(oslo);
    store->update({item}, true);
    time.advance(0.1); // the request is under way
    ASSERT_TRUE(store->state(item.id).loading);
    store->update({item}, false);
    // Runs far past the 0.5 s at which the reply was due, and past two cycle times, so neither a
    // late answer nor a surviving job could stay hidden.
    wait(120);
    // Cancelling does not tidy the state: loading stays set, with no reading and no error, until
    // the first cycle of a new job replaces it.
    EXPECT_EQ(store->state(item.id), (DockWeatherStore::State{.loading = true}));
    EXPECT_EQ(changes, 0) << "a cancelled job stores and tells nothing";

    store->update({item}, true);
    settle();
    EXPECT_FALSE(store->state(item.id).loading);
    EXPECT_TRUE(store->state(item.id).reading);
}

TEST_F(WeatherStoreTest, FailuresKeepWhatTheServiceStillHolds) {
    const DockItem a = weatherItem(oslo);
    const DockItem b = weatherItem(bergen);
    script(bergen, {.error = UrlError{UrlErrorKind::timedOut, "late"}});
    store->update({a, b}, true);
    settle();
    const std::string connection =
        "No connection to the weather service. Check your internet connection.";
    // Bergen never had a successful reply, so there is no older reading to keep and the state
    // holds the error alone.
    EXPECT_EQ(store->state(b.id), (DockWeatherStore::State{.error = connection}));

    // After the cache expires the next request fails; the forecast the service holds still
    // gives a reading, shown with the failure.
    // The service's own English text, untranslated here, is stored as it stands.
    script(oslo, {.status = 203});
    // 660 s is past the ten minutes the cache holds a reading, so one of the cycles in this span
    // sends a real request and meets the new reply.
    wait(11 * 60);
    const DockWeatherStore::State held = store->state(a.id);
    ASSERT_TRUE(held.reading);
    EXPECT_EQ(held.error, "Weather provider changed this API. Update Moorlane.");
    EXPECT_FALSE(held.loading);
    // A held reading takes precedence over the failure on the face, and 12.3 is shown rounded to
    // 12.
    EXPECT_EQ(store->face(a, time.clock().wall()).value, "12\u00B0C") << "the reading, not \"!\"";
}

TEST_F(WeatherStoreTest, FailureTexts) {
    const std::string connection =
        "No connection to the weather service. Check your internet connection.";
    const std::string unavailable = "Weather unavailable. Try again later.";
    // Five kinds of lost connection share one text that points to the user's own network. Other
    // URL errors, transport problems and undecodable replies share the general one, and their
    // details ("TLS", "bad") are not shown. A message made by the service itself passes through
    // unchanged.
    const std::pair<WeatherFailure, std::string> cases[] = {
        {UrlError{UrlErrorKind::timedOut, ""}, connection},
        {UrlError{UrlErrorKind::cannotFindHost, ""}, connection},
        {UrlError{UrlErrorKind::cannotConnectToHost, ""}, connection},
        {UrlError{UrlErrorKind::notConnectedToInternet, ""}, connection},
        {UrlError{UrlErrorKind::networkConnectionLost, ""}, connection},
        {UrlError{UrlErrorKind::other, "TLS"}, unavailable},
        {UrlError{UrlErrorKind::dataLengthExceedsMaximum, ""}, unavailable},
        {DockWeatherTransportProblem::redirected, unavailable},
        {WeatherDecodingFailure{"bad"}, unavailable},
        {DockWeatherError::unavailable("The place is not on this map."),
         "The place is not on this map."},
    };
    for (const auto &[failure, text] : cases) {
        EXPECT_EQ(DockWeatherStore::message(failure), text) << text;
    }
}

TEST_F(WeatherStoreTest, RetryForcesOnlyItsFirstRequest) {
    const DockItem item = weatherItem(oslo);
    // The store has not been given any items yet, so a retry has nothing to restart and must not
    // create a job.
    store->retry(item.id);
    EXPECT_EQ(store->jobCount(), 0u) << "no retry before the docks were active";
    store->update({item}, true);
    settle();
    ASSERT_EQ(requestsTo(oslo), 1u);
    const int changesBefore = changes;

    store->retry(item.id);
    EXPECT_FALSE(store->states()->contains(item.id)) << "the face shows loading";
    // The retry clears the state and reports it within the same call. The forced reading then adds
    // a second change and the cached cycle a minute later a third.
    EXPECT_EQ(changes, changesBefore + 1);
    settle();
    EXPECT_EQ(requestsTo(oslo), 2u) << "forced past the cache";
    wait(60);
    EXPECT_EQ(requestsTo(oslo), 2u) << "later cycles use the cache";
    // The first cycle, the forced one and the cached one. Only the first two reached the network.
    EXPECT_EQ(begun[item.id], 3);

    store->retry(Uuid::random());
    consent = false;
    store->retry(item.id);
    // Neither an unknown item nor missing consent adds to the three changes counted since
    // changesBefore.
    EXPECT_EQ(changes, changesBefore + 3) << "a retry that cannot run does nothing";
}

TEST_F(WeatherStoreTest, TheConsentStartsAndStopsEveryJobAtOnce) {
    MachineState::forgetMemory();
    // Made without a consent callback, so this store falls back to the consent kept in
    // MachineState. The stored value is cleared before and after the test to keep it from reaching
    // others.
    auto shared =
        DockWeatherStore::make({.loop = &time.mainLoop(),
                                .service = [this]() -> DockWeatherService & { return *service; },
                                .locale = [] { return std::string("en_US"); }});
    int sharedChanges = 0;
    int sharedAnnounced = 0;
    shared->onChange = [&] { ++sharedChanges; };
    const platform::Subscription heard =
        shared->onStatesWillChange([&](const auto &) { ++sharedAnnounced; });
    const DockItem item = weatherItem(oslo);
    shared->update({item}, true);
    EXPECT_EQ(shared->jobCount(), 0u) << "no consent stored means none given";

    // Stores the consent and passes it to the given store in one call. The store already knows its
    // items from the update before, so it can start their jobs straight away.
    WeatherConsent::set(true, shared.get());
    EXPECT_TRUE(MachineState::boolean(MachineState::Key::weatherTransferConsent));
    EXPECT_EQ(shared->jobCount(), 1u) << "started without waiting for the manager";
    // Reported before any reading exists, because the consent alone already changes what the tile
    // shows.
    EXPECT_EQ(sharedChanges, 1);
    settle();
    EXPECT_TRUE(shared->state(item.id).reading);

    shared->update({item}, false);
    // Reset so that only the notices caused by withdrawing consent are counted.
    sharedAnnounced = 0;
    WeatherConsent::set(false, shared.get());
    EXPECT_TRUE(shared->state(item.id).reading) << "inactive: the states stay";
    // No state differs, but the face also depends on consent, so listeners have to hear of it to
    // draw the tile again.
    EXPECT_EQ(sharedAnnounced, 1) << "announced though nothing changed";
    // The reading is still stored, yet the face asks for consent: missing consent comes before any
    // reading.
    EXPECT_EQ(shared->face(item, time.clock().wall()).symbol, "hand.raised.fill");
    MachineState::forgetMemory();
}

TEST_F(WeatherStoreTest, ACycleThatFindsTheConsentGoneEndsItsJob) {
    const DockItem item = weatherItem(oslo);
    store->update({item}, true);
    settle();
    const int changesBefore = changes;
    // Unlike WeatherConsent::set(), this does not notify the store. The job finds out at its next
    // cycle, due at 60.5 s and reached by the wait below.
    consent = false;
    wait(60);
    EXPECT_FALSE(store->states()->contains(item.id));
    EXPECT_FALSE(store->hasJob(item.id));
    EXPECT_EQ(changes, changesBefore + 1);
    // The cycle checks consent before asking the service, so no further request goes out.
    EXPECT_EQ(requestsTo(oslo), 1u);
}

TEST_F(WeatherStoreTest, FacesInTheirOrder) {
    const double now = start;
    const DockItem placeless = weatherItem(std::nullopt);
    const DockItem item = weatherItem(oslo);
    // A time of 0 stands for now, so most checks can leave it out and only the staleness checks
    // pass a later moment.
    const auto face = [&](const DockItem &of, double at = 0) {
        return store->face(of, at == 0 ? now : at);
    };

    EXPECT_EQ(face(placeless), (WidgetFace{.widget = DockWidget::weather,
                                           .value = "?",
                                           .symbol = "cloud.sun.fill",
                                           .spoken = "Choose a weather location"}));
    // The store has not been given this item yet. An item with a place but no state shows as
    // loading, not as an error.
    EXPECT_EQ(face(item), (WidgetFace{.widget = DockWidget::weather,
                                      .top = "Oslo",
                                      .value = "\u2026",
                                      .symbol = "cloud.sun.fill",
                                      .spoken = "Loading weather"}));
    consent = false;
    EXPECT_EQ(face(placeless).value, "?") << "no place comes before no consent";
    // No value is set in this face; the symbol and the spoken text carry the message.
    EXPECT_EQ(face(item), (WidgetFace{.widget = DockWidget::weather,
                                      .top = "Oslo",
                                      .symbol = "hand.raised.fill",
                                      .spoken = "Weather needs your consent before it loads. "
                                                "Open the tile to agree."}));
    consent = true;

    store->update({item}, true);
    script(oslo, {.error = UrlError{UrlErrorKind::other, "refused"}});
    settle();
    // "!" appears only when there is no reading to show, unlike a failure that still has a held
    // forecast.
    EXPECT_EQ(face(item), (WidgetFace{.widget = DockWidget::weather,
                                      .top = "Oslo",
                                      .value = "!",
                                      .symbol = "cloud.sun.fill",
                                      .spoken = "Weather unavailable. Try again later."}));

    // A reading: stale from `expiresAt` on, and strictly after three hours from its forecast
    // time (valid here for six hours).
    ScriptedHttpReply sixHours = forecast("rain");
    // The late expiry separates the two staleness rules: at 10,801 s the reading is still valid by
    // its expiry at 21,600 s, so only its age can make it out of date.
    sixHours.headers = {{"Expires", "Thu, 01 Jan 2026 06:00:00 GMT"}};
    script(oslo, sixHours);
    // The last cycle failed and the next is a minute away, so a retry is used to fetch the new
    // reply at once.
    store->retry(item.id);
    settle();
    const DockWeatherReading reading = *store->state(item.id).reading;
    // The checks below measure age from now, which is right only if the forecast time equals it,
    // so a mismatch ends the test here.
    ASSERT_EQ(reading.forecastTime, now);
    ASSERT_EQ(reading.expiresAt, now + 6 * 3600);
    const std::string fresh = "Oslo, 12\u00B0C, Rain";
    EXPECT_EQ(face(item), (WidgetFace{.widget = DockWidget::weather,
                                      .top = "Oslo",
                                      .value = "12\u00B0C",
                                      .symbol = reading.symbolName(),
                                      .spoken = fresh}));
    EXPECT_EQ(face(item, now + 10'800).bottom, std::nullopt) << "exactly three hours";
    EXPECT_EQ(face(item, now + 10'801).bottom, "Out of date");
    EXPECT_EQ(face(item, now + 10'801).spoken, fresh + ", Out of date");
    EXPECT_EQ(face(item, reading.expiresAt).bottom, "Out of date");
}

TEST(WeatherConditionWords, TheFirstMatchInTableOrderWins) {
    // The condition words come from the installed platform's bundle, so an application must exist
    // even though nothing refers to it.
    const SimulatedApplication app;
    // Several codes fit more than one word, and the order decides. "rainandthunder" contains
    // "rain" but gives "Thunderstorm", "sleet_snow" gives "Sleet", and "partlycloudy_night" is
    // matched before plain "cloudy". A code that fits nothing, such as the empty one, ends as
    // "Clear sky".
    const std::pair<const char *, const char *> cases[] = {
        {"rainandthunder", "Thunderstorm"},
        {"heavysleetshowersandthunder_day", "Thunderstorm"},
        {"sleet_snow", "Sleet"},
        {"heavysnow", "Snow"},
        {"lightrain", "Rain"},
        {"fog", "Fog"},
        {"partlycloudy_night", "Partly cloudy"},
        {"fair_day", "Mostly clear"},
        {"cloudy", "Cloudy"},
        {"clearsky_day", "Clear sky"},
        {"", "Clear sky"},
        {"Rain", "Clear sky"}, // case-sensitive
    };
    for (const auto &[code, words] : cases) {
        EXPECT_EQ(conditionDescription({.symbolCode = code}), words) << code;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
