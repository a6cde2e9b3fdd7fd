// The weather popover's tree over the weather store on virtual time, with the real weather
// service and scripted replies: the consent request, the reading, failures with "Try again",
// loading, the out-of-date note and the licence link.
#include "Moorlane/widgets/popovers/DockWeatherPopover.h"

#include "Moorlane/support/MachineState.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "foundation/Time.h"
#include "platform/sim/SimulatedHttpClient.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/widgets/WidgetStoreRigs.h"
#include "weather/DockWeatherService.h"
#include "weather/DockWeatherTransport.h"
#include "weather/ForecastExchange.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::UrlError;
using platform::UrlErrorKind;
using platform::sim::ScriptedHttpReply;

// Used for the item and for the address that script() answers. The two must agree, or the scripted
// reply would belong to a request that the item never causes.
const DockWeatherLocation tromso{"Tromsø", 69.65, 18.96};

// The service and the store are the real ones; the HTTP client and the clock beneath them are
// simulated, so replies arrive when a test advances time. The item must be complete before the
// first host() call, because the view is built from it there.
class WeatherPopoverTest : public ::testing::Test {
  protected:
    WeatherPopoverTest() {
        item.weatherLocation = tromso;
        // MachineState is reached through static functions and outlives a fixture, so a consent
        // given in one test would otherwise still hold in the next.
        MachineState::forgetMemory();
    }
    // A forecast of a single step at the fixture's start time, with -3.4 degrees and snow. The
    // delay of 0.5 seconds leaves a loading phase to look at between the request and its reply.
    ScriptedHttpReply forecast() {
        nlohmann::json steps = nlohmann::json::array();
        steps.push_back({{"time", iso8601UTC(start)},
                         {"data",
                          {{"instant", {{"details", {{"air_temperature", -3.4}}}}},
                           {"next_1_hours", {{"summary", {{"symbol_code", "snow"}}}}}}}});
        ScriptedHttpReply reply{.status = 200,
                                .body =
                                    nlohmann::json{{"properties", {{"timeseries", steps}}}}.dump(),
                                .delay = 0.5};
        return reply;
    }
    // Builds a real request just to learn its address, so the reply is filed under the URL the
    // service will ask for. std::get throws if no ForecastRequest comes back for the location.
    void script(ScriptedHttpReply reply) {
        http->script(std::get<ForecastRequest>(ForecastExchange::request(tromso, std::nullopt)).url,
                     std::move(reply));
    }
    ui::Host &host() {
        if (!host_) {
            DockWeatherPopover view{
                .item = item, .store = store, .onContentChange = [this] { ++contentChanges; }};
            // Moves the view's clock alone: with drawnAt set, the popover draws for that moment
            // while the service and the store stay on virtual time.
            view.time.now = [this] { return drawnAt ? *drawnAt : time.clock().wall(); };
            host_ = std::make_unique<ui::Host>(view.body(), time.mainLoop(), *app.record->fonts);
            host_->setOpenURL([this](const std::string &address) { opened.push_back(address); });
        }
        return *host_;
    }
    bool shows(const std::string &text) { return host().find(ui::Query::text(text)) != nullptr; }
    // One second outlasts the reply's 0.5 seconds; the second call then runs whatever the reply
    // set off.
    void settle() {
        time.advance(1);
        time.runUntilIdle();
    }

    SimulatedApplication app;
    // Members are initialised in the order they are declared, so this reference must stand before
    // start, weather and store, which use it. In the same way http and service refer into the rig
    // declared above them.
    platform::sim::VirtualTime &time = app.time;
    const double start = time.clock().wall();
    testing::WeatherServiceRig weather{time};
    std::shared_ptr<platform::sim::SimulatedHttpClient> &http = weather.http;
    std::shared_ptr<DockWeatherService> &service = weather.service;
    std::shared_ptr<DockWeatherStore> store =
        DockWeatherStore::make({.loop = &time.mainLoop(),
                                .service = [this]() -> DockWeatherService & { return *service; },
                                .locale = [] { return std::string("en_US"); }});
    DockItem item = DockItem::widgetItem(DockWidget::weather);
    std::optional<double> drawnAt;
    int contentChanges = 0;
    std::vector<std::string> opened;
    std::unique_ptr<ui::Host> host_;
};

TEST_F(WeatherPopoverTest, AsksForConsentFirstThenLoadsAndRefits) {
    script(forecast());
    store->update({item}, true);
    // The item has a location and a scripted reply, yet without consent no job is started.
    EXPECT_EQ(store->jobCount(), 0u);
    EXPECT_TRUE(shows("Tromsø"));
    EXPECT_TRUE(shows("Weather needs your consent"));
    EXPECT_TRUE(shows(DockWeatherPopover::consentText()));
    EXPECT_NE(DockWeatherPopover::consentText().find("(api.met.no)"), std::string::npos);
    EXPECT_TRUE(shows("You can withdraw your consent at any time in Settings under Privacy."));

    // The consent, the job and the callback are checked before the main loop runs again, so the
    // click itself must bring about all three.
    ASSERT_TRUE(host().click(ui::Query::label("Agree and Load Weather")));
    EXPECT_TRUE(MachineState::boolean(MachineState::Key::weatherTransferConsent));
    EXPECT_EQ(store->jobCount(), 1u);
    EXPECT_EQ(contentChanges, 1);
    // Runs what is due without waiting out the reply's delay, so the progress is drawn but the
    // reading is not there yet.
    time.runUntilIdle();
    EXPECT_FALSE(shows("Weather needs your consent"));
    EXPECT_NE(host().find(ui::Query::label("Loading weather")), nullptr);
    settle();
    EXPECT_EQ(host().find(ui::Query::label("Loading weather")), nullptr);
    const DockWeatherReading reading = *store->state(item.id).reading;
    // The label is taken from the store's face for the same moment, so the popover has to agree
    // with the tile's value and not with a number written here.
    const ui::Node *value =
        host().find(ui::Query::label(store->face(item, time.clock().wall()).value));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->resolvedFont.size, 26) << "the large title";
    EXPECT_EQ(std::get<std::string>(*value->prop("symbol")), reading.symbolName());
    EXPECT_TRUE(shows("Snow"));
    bool forecastTime = false;
    // rfind with position 0 matches at the start alone, so this is a test for the prefix. The
    // child must also name the year.
    for (const ui::Node &child : host().tree().children.front().children) {
        forecastTime = forecastTime || (child.text().rfind("Forecast time: ", 0) == 0 &&
                                        child.text().find("2026") != std::string::npos);
    }
    EXPECT_TRUE(forecastTime);

    // Once the service's cache has expired, a cycle's request runs beside the reading it will
    // replace.
    for (int step = 0; step < 4000; ++step) {
        const DockWeatherStore::State state = store->state(item.id);
        if (state.loading && state.reading) {
            break;
        }
        time.advance(0.25);
    }
    ASSERT_TRUE(store->state(item.id).loading);
    time.runUntilIdle();
    EXPECT_NE(host().find(ui::Query::label("Loading weather")), nullptr);
    EXPECT_TRUE(shows("Snow"));
    settle();
}

TEST_F(WeatherPopoverTest, WithConsentAndNoStateOnlyTheFrame) {
    MachineState::set(true, MachineState::Key::weatherTransferConsent);
    // Done before the first host() call, so the view starts without a location. The store is never
    // given the item and has no state for it. The full list of texts shows that neither a reading
    // nor a consent request is drawn.
    item.weatherLocation.reset();
    const ui::Node &stack = host().tree().children.front();
    std::vector<std::string> texts;
    for (const ui::Node &child : stack.children) {
        texts.push_back(child.text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Choose a weather location",
                         "Forecast for a manually selected city. No device location is requested.",
                         "MET Norway · CC BY 4.0", "Temperature rounded for display."}));
    EXPECT_TRUE(host().click(ui::Query::text("MET Norway · CC BY 4.0")));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://api.met.no/doc/License"}));
}

TEST_F(WeatherPopoverTest, AFailureOffersTryAgainWhichSkipsTheCache) {
    MachineState::set(true, MachineState::Key::weatherTransferConsent);
    script(forecast());
    store->update({item}, true);
    settle();
    ASSERT_TRUE(shows("Snow"));
    script({.error = UrlError{UrlErrorKind::timedOut, "late"}});
    // Eleven minutes, or 660 seconds, carry the store past its next refresh, which meets the
    // scripted timeout.
    time.advance(11 * 60);
    time.runUntilIdle();
    const std::string failure =
        "No connection to the weather service. Check your internet connection.";
    // The reading the service still holds first, then the failure and its button.
    const ui::Node &stack = host().tree().children.front();
    std::vector<std::string> order;
    for (const ui::Node &child : stack.children) {
        // Buttons are recorded by kind, so the order can be compared without their wording. The
        // size is asserted before the indexing, as index 6 needs at least seven children.
        order.push_back(child.kind == ui::Kind::button ? "button" : child.text());
    }
    ASSERT_GE(order.size(), 7u);
    EXPECT_EQ(order[2], "Snow");
    EXPECT_EQ(order[5], failure);
    EXPECT_EQ(order[6], "button");

    script(forecast());
    // A higher count afterwards shows that the retry went out to the client and was not answered
    // from the cached reading.
    const std::size_t before = http->requests().size();
    ASSERT_TRUE(host().click(ui::Query::label("Try again")));
    time.runUntilIdle();
    EXPECT_NE(host().find(ui::Query::label("Loading weather")), nullptr);
    settle();
    EXPECT_GT(http->requests().size(), before);
    EXPECT_FALSE(shows(failure));
}

TEST_F(WeatherPopoverTest, OutOfDateFromExpiryInTheSchemesColour) {
    MachineState::set(true, MachineState::Key::weatherTransferConsent);
    script(forecast());
    store->update({item}, true);
    settle();
    const double expires = store->state(item.id).reading->expiresAt;
    // One second before the expiry the note is absent; at the very moment of expiry it is there,
    // so the limit itself counts as out of date. The virtual clock stands still meanwhile, and no
    // new reading replaces this one.
    drawnAt = expires - 1;
    // Assigning drawnAt tells the host nothing, so a redraw has to be asked for.
    host().invalidate();
    time.runUntilIdle();
    EXPECT_FALSE(shows("Out of date"));
    drawnAt = expires;
    host().invalidate();
    for (const auto scheme : {platform::Appearance::light, platform::Appearance::dark}) {
        host().setEnvironment({.colorScheme = scheme});
        time.runUntilIdle();
        const ui::Node *note = host().find(ui::Query::text("Out of date"));
        ASSERT_NE(note, nullptr);
        const ui::Modifier *colour = note->modifier(ui::ModifierKind::foreground);
        ASSERT_NE(colour, nullptr);
        const platform::Color expected = scheme == platform::Appearance::dark
                                             ? DockWeatherPopover::outOfDateDark
                                             : DockWeatherPopover::outOfDateLight;
        EXPECT_EQ(std::get<double>(colour->props.at("red")), expected.red);
        EXPECT_EQ(std::get<double>(colour->props.at("green")), expected.green);
        EXPECT_EQ(std::get<double>(colour->props.at("blue")), expected.blue);
    }

    // Without consent the request comes back, whatever the tile's state still holds.
    MachineState::set(false, MachineState::Key::weatherTransferConsent);
    host().invalidate();
    time.runUntilIdle();
    // Confirms that the reading is still held, so its absence from the tree comes from the missing
    // consent and not from an emptied store.
    ASSERT_TRUE(store->state(item.id).reading);
    EXPECT_TRUE(shows("Weather needs your consent"));
    EXPECT_FALSE(shows("Out of date"));
    EXPECT_FALSE(shows("Snow"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
