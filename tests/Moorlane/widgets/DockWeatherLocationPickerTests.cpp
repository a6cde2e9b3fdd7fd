// The weather location picker on the view tree over the simulated place search: when Search may
// start, the consent box, the places found and the message lines with their announcements,
// cancelling, a new search clearing the old one, choosing a place, and what is never offered.
#include "Moorlane/widgets/DockWeatherLocationPicker.h"

#include "Moorlane/support/MachineState.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedGeocoder.h"
#include "platform/ui/Host.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Placemark;
using platform::sim::ScriptedGeocode;

const std::string agreeLabel = "I agree to this data transfer";

// The country is fixed, so place("Bergen", ...) is expected on screen as "Bergen, Norway", the
// form the label lookups in these tests use.
Placemark place(std::string locality, double latitude, double longitude) {
    return {.location = Placemark::Coordinate{latitude, longitude},
            .locality = std::move(locality),
            .country = "Norway"};
}

class WeatherLocationPicker : public ::testing::Test {
  protected:
    // Consent stored by an earlier test would start the box ticked, so each test begins with the
    // stored state cleared.
    WeatherLocationPicker() { MachineState::forgetMemory(); }

    // The view is built on the first call, not in the constructor, so a test can store state or
    // script replies first. After host_.reset() the next call builds a new picker from scratch.
    ui::Host &host() {
        if (!host_) {
            host_ = std::make_unique<ui::Host>(
                DockWeatherLocationPicker::view(
                    [this](const DockWeatherLocation &chosen) { selected.push_back(chosen); },
                    [this] { ++cancelled; }),
                app.time.mainLoop(), *app.record->fonts);
        }
        return *host_;
    }
    // The reference form of dynamic_cast throws std::bad_cast when the installed geocoder is not
    // the simulated one, so a wrong setup cannot pass as an empty result.
    platform::sim::SimulatedGeocoder &geocoder() {
        return dynamic_cast<platform::sim::SimulatedGeocoder &>(*app.record->geocoder);
    }
    // The priority check is non-fatal: a wrong priority marks the test as failed, but the text is
    // still collected for the caller to compare.
    std::vector<std::string> spoken() {
        std::vector<std::string> texts;
        for (const auto &said :
             dynamic_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility)
                 .announcements()) {
            EXPECT_EQ(said.priority, 90) << said.text;
            texts.push_back(said.text);
        }
        return texts;
    }
    // A key window to announce in.
    void keyWindow() {
        // The window is held by the fixture so that it outlives this call. Tests that expect
        // announcements call this before searching.
        window =
            app.record->windows->makeWindow({.nonactivatingPanel = false, .borderless = false});
        window->orderFrontRegardless();
        window->makeKey();
    }
    // A failed ASSERT here returns from this helper only, and the calling test goes on.
    void agree() {
        ASSERT_TRUE(host().set(ui::Query::label(agreeLabel), true));
        settle();
    }
    void enter(const std::string &city) {
        ASSERT_TRUE(host().set(ui::Query::label("City"), city));
        settle();
    }
    // Runs the work that is ready without sitting out a scripted delay. A search scripted with 0.3
    // s is therefore still running afterwards, while one without a delay has finished.
    void settle() { app.time.runUntilIdle(); }
    // Looks the button up afresh on every call, because a change followed by settle() may replace
    // the node an earlier call returned.
    const ui::Node *searchButton() { return host().find(ui::Query::label("Search")); }
    std::vector<std::string> placeButtons() {
        std::vector<std::string> names;
        // Only these three labels are looked for, in this order. The result says nothing about the
        // order on screen, and other places do not appear in it.
        for (const std::string name : {"Bergen, Norway", "Oslo, Norway", "Bergen"}) {
            if (host().find(ui::Query::label(name))) {
                names.push_back(name);
            }
        }
        return names;
    }
    // An empty result stands both for a node without a help modifier and for one whose help text
    // is empty.
    std::string help(const ui::Node &node) {
        const ui::Modifier *m = node.modifier(ui::ModifierKind::help);
        return m ? std::get<std::string>(m->props.at("text")) : std::string();
    }

    // Declared before host_ and window, so it is destroyed after them; the host uses the main loop
    // and fonts that belong to it.
    SimulatedApplication app;
    std::unique_ptr<ui::Host> host_;
    std::shared_ptr<platform::Window> window;
    std::vector<DockWeatherLocation> selected;
    int cancelled = 0;
};

TEST_F(WeatherLocationPicker, SearchWaitsForTheAgreementAndTwoCharacters) {
    enter("Bergen");
    ASSERT_TRUE(searchButton());
    EXPECT_FALSE(searchButton()->enabled) << "not agreed";
    EXPECT_EQ(help(*searchButton()), "Agree to the data transfer first.");
    // The key reports false because nothing handled it: Return does not get past a disabled Search
    // button.
    EXPECT_FALSE(host().key(platform::KeyCode::returnKey));

    agree();
    EXPECT_EQ(help(*searchButton()), "");
    // The length counts after trimming: " a " has three characters but only one that matters,
    // while "ab" just reaches the minimum of two.
    const struct {
        const char *city;
        bool enabled;
    } cases[] = {
        {" a ", false}, {"\n b\t", false}, {"ab", true}, {"  Bergen \n", true}, {"", false}};
    for (const auto &c : cases) {
        enter(c.city);
        EXPECT_EQ(searchButton()->enabled, c.enabled) << c.city;
    }
    // Several valid cities have been typed by now, yet typing alone must send nothing to the
    // geocoder.
    EXPECT_TRUE(geocoder().searches().empty());
    enter("Oslo");
    EXPECT_TRUE(host().key(platform::KeyCode::returnKey)) << "Return searches once enabled";
    EXPECT_EQ(geocoder().searches(), std::vector<std::string>{"Oslo"});
    EXPECT_FALSE(DockWeatherLocationPicker::searchEnabled(true, true, "Oslo")) << "searching";
}

TEST_F(WeatherLocationPicker, TheBoxStartsTickedAfterEarlierConsent) {
    const ui::Node *box = host().find(ui::Query::label(agreeLabel));
    ASSERT_TRUE(box);
    EXPECT_EQ(std::get<bool>(*box->prop("isOn")), false);

    // Consent is stored while no picker exists, and the next host() call builds one that finds it.
    host_.reset();
    MachineState::set(true, MachineState::Key::weatherTransferConsent);
    box = host().find(ui::Query::label(agreeLabel));
    ASSERT_TRUE(box);
    EXPECT_EQ(std::get<bool>(*box->prop("isOn")), true);
}

TEST_F(WeatherLocationPicker, PlacesFoundNoneAndFailuresAreShownAndAnnounced) {
    keyWindow();
    // The delay keeps this search pending across settle(), so the "Searching…" label can be seen
    // before the clock moves on.
    geocoder().script(
        "Bergen",
        {.places = {place("Bergen", 60.39, 5.32), place("Oslo", 59.91, 10.75)}, .delay = 0.3});
    geocoder().script("Trondheim", {.places = {place("Trondheim", 63.43, 10.39)}});
    // A reply with neither places nor an error is a search that succeeded and found nothing, which
    // has its own message.
    geocoder().script("Atlantis", {});
    geocoder().script("Offline",
                      {.error = platform::GeocodeError{platform::GeocodeError::Kind::network}});
    agree();

    enter("Bergen");
    ASSERT_TRUE(host().click(ui::Query::label("Search")));
    settle();
    EXPECT_TRUE(host().find(ui::Query::label("Searching…"))) << "while the search runs";
    EXPECT_FALSE(searchButton()->enabled);
    app.time.advance(0.3);
    settle();
    EXPECT_FALSE(host().find(ui::Query::label("Searching…")));
    EXPECT_EQ(placeButtons(), (std::vector<std::string>{"Bergen, Norway", "Oslo, Norway"}));
    EXPECT_FALSE(host().find(ui::Query::text("No city found. Try adding a country.")));

    enter("Trondheim");
    ASSERT_TRUE(host().click(ui::Query::label("Search")));
    settle();
    // "Trondheim, Norway" is not among the labels placeButtons() knows, so an empty list means
    // that Bergen and Oslo are gone.
    EXPECT_TRUE(placeButtons().empty()) << "the new search cleared the old places";
    EXPECT_TRUE(host().find(ui::Query::label("Trondheim, Norway")));

    enter("Atlantis");
    ASSERT_TRUE(host().click(ui::Query::label("Search")));
    settle();
    EXPECT_TRUE(host().find(ui::Query::text("No city found. Try adding a country.")));

    enter("Offline");
    ASSERT_TRUE(host().click(ui::Query::label("Search")));
    settle();
    EXPECT_FALSE(host().find(ui::Query::text("No city found. Try adding a country.")));
    EXPECT_TRUE(host().find(
        ui::Query::text("The city search failed. Check your internet connection and try again.")));
    // One announcement per finished search, in order; starting a search is not announced. The
    // wording does not change for a single place.
    EXPECT_EQ(spoken(),
              (std::vector<std::string>{
                  "2 places found", "1 places found", "No city found. Try adding a country.",
                  "The city search failed. Check your internet connection and try again."}));
}

TEST_F(WeatherLocationPicker, CancelDuringASearchEndsItSilently) {
    keyWindow();
    // The search would answer after 2 s. Escape comes at 1 s, and the later advance of 5 s runs
    // well past the reply, so a late result would show up in the checks below.
    geocoder().script("Bergen", {.places = {place("Bergen", 60.39, 5.32)}, .delay = 2});
    agree();
    enter("Bergen");
    ASSERT_TRUE(host().click(ui::Query::label("Search")));
    settle();
    app.time.advance(1);
    ASSERT_TRUE(host().key(platform::KeyCode::escape)) << "Escape is Cancel";
    settle();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(host().find(ui::Query::label("Searching…")));
    app.time.advance(5);
    settle();
    EXPECT_TRUE(placeButtons().empty());
    EXPECT_FALSE(host().find(
        ui::Query::text("The city search failed. Check your internet connection and try again.")));
    EXPECT_TRUE(spoken().empty());
    EXPECT_EQ(cancelled, 1);
}

TEST_F(WeatherLocationPicker, AChosenPlaceComesBackUnchangedAndOnlyWhileAgreed) {
    geocoder().script("Bergen", {.places = {place("Bergen", 60.39, 5.32),
                                            // Not on the globe: never offered.
                                            place("Nowhere", 91, 0),
                                            // No name: named by what was searched.
                                            {.location = Placemark::Coordinate{61.5, 6.25}}}});
    agree();
    // The reply is scripted under "Bergen", so it is found only if the spaces are trimmed before
    // the search. The place without a name then takes the trimmed text as well.
    enter(" Bergen ");
    ASSERT_TRUE(host().click(ui::Query::label("Search")));
    settle();
    EXPECT_EQ(placeButtons(), (std::vector<std::string>{"Bergen, Norway", "Bergen"}));
    EXPECT_TRUE(spoken().empty()) << "no window, no announcement";

    ASSERT_TRUE(host().click(ui::Query::label("Bergen, Norway")));
    // No settle() is needed in between: the selection callback runs within the click.
    ASSERT_EQ(selected.size(), 1U);
    EXPECT_EQ(selected[0].name, "Bergen, Norway");
    // Exact comparison is intended, since the coordinates must pass through without rounding or
    // conversion.
    EXPECT_EQ(selected[0].latitude, 60.39);
    EXPECT_EQ(selected[0].longitude, 5.32);

    // Unticked, the places stay shown but cannot be chosen.
    ASSERT_TRUE(host().set(ui::Query::label(agreeLabel), false));
    settle();
    EXPECT_EQ(placeButtons().size(), 2U);
    // The refused click must not reach the callback either; the count of exactly two after the
    // next accepted click confirms it.
    EXPECT_FALSE(host().click(ui::Query::label("Bergen")));
    ASSERT_TRUE(host().set(ui::Query::label(agreeLabel), true));
    settle();
    ASSERT_TRUE(host().click(ui::Query::label("Bergen")));
    ASSERT_EQ(selected.size(), 2U);
    // This place has no country, so its name is the bare search text without ", Norway".
    EXPECT_EQ(selected[1], (DockWeatherLocation{"Bergen", 61.5, 6.25}));
    EXPECT_EQ(cancelled, 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
