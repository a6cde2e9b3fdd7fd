// City names through the simulated, offline place search on virtual time: which texts are
// searched at all and how, the display names made from the parts of a place, places without a
// position left out, and a search cancelled by the geocoder or by its caller.
#include "weather/DockCityGeocoder.h"

#include "platform/sim/SimulatedGeocoder.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::GeocodeError;
using platform::Placemark;

// Joins the geocoder under test to a simulated platform search whose answers arrive as the test
// moves virtual time. A test that cares about the moment of an answer calls the geocoder itself;
// the others use search(), which runs the time until nothing is left to do.
class CityGeocoderTest : public ::testing::Test {
  protected:
    // The answer once it arrived.
    std::optional<DockCityGeocoding::Result> search(std::string_view text,
                                                    platform::CancelToken cancel = {}) {
        std::optional<DockCityGeocoding::Result> answer;
        geocoder.cities(text, std::move(cancel),
                        [&](DockCityGeocoding::Result result) { answer = std::move(result); });
        // The callback writes to a local by reference, so the answer has to arrive before this
        // returns. An empty optional tells the test that none came.
        time.runUntilIdle();
        return answer;
    }
    static std::vector<DockWeatherLocation> places(const DockCityGeocoding::Result &result) {
        // EXPECT is used because gtest's ASSERT macros need a function returning void. A failure
        // therefore reports itself here and goes on as an empty list.
        const auto *found = std::get_if<std::vector<DockWeatherLocation>>(&result);
        EXPECT_NE(found, nullptr);
        return found != nullptr ? *found : std::vector<DockWeatherLocation>{};
    }

    // Declaration order matters: the simulated search takes the main loop of time, and the
    // geocoder takes the search.
    platform::sim::VirtualTime time;
    platform::sim::SimulatedGeocoder platformSearch{time.mainLoop()};
    DockCityGeocoder geocoder{platformSearch};
};

TEST_F(CityGeocoderTest, ShortTextsAreNoSearchAndOthersAreSearchedTrimmed) {
    // Length is counted in characters as a reader sees them, after trimming. The letter e with a
    // combining accent and the flag made of two regional indicators are two code points each, yet
    // count as one and are too short.
    for (const char *text : {"", "B", " \n B \t", "\u00E9", "e\u0301", "\U0001F1F3\U0001F1F4"}) {
        const auto answer = search(text);
        ASSERT_TRUE(answer) << text << ": answered at once";
        EXPECT_TRUE(places(*answer).empty()) << text;
    }
    EXPECT_TRUE(platformSearch.searches().empty());

    // Two characters are enough. The answers are ignored here, since what matters is the text that
    // reached the platform: outer blanks and line breaks gone, the inner space kept.
    search("Bo");
    search("  \nSan Jos\u00E9 \t");
    EXPECT_EQ(platformSearch.searches(), (std::vector<std::string>{"Bo", "San Jos\u00E9"}));
}

TEST_F(CityGeocoderTest, DisplayNamesFromThePartsAPlaceHas) {
    const Placemark::Coordinate at{60.39, 5.32};
    // Each place tries one rule. Locality wins over name, and name stands in where locality is
    // absent. A locality that is present but empty still counts as a part, which gives ", Area".
    // The place without a location is dropped, and the two equal ones at the end both stay, so
    // eight places give seven results in the same order.
    platformSearch.script(
        "Bergen", {.places = {{.location = at,
                               .locality = "Bergen",
                               .name = "Bergen sentrum",
                               .administrativeArea = "Vestland",
                               .country = "Norway"},
                              {.location = at, .name = "Bergen op Zoom", .country = "Netherlands"},
                              {.name = "No position", .country = "Nowhere"},
                              {.location = at, .country = "Norway"},
                              {.location = at, .locality = "", .administrativeArea = "Area"},
                              {.location = Placemark::Coordinate{123.4, -500}},
                              {.location = at, .locality = "Bergen", .country = "Norway"},
                              {.location = at, .locality = "Bergen", .country = "Norway"}},
                   .delay = 0.4});
    std::optional<DockCityGeocoding::Result> answer;
    geocoder.cities("Bergen", {}, [&](DockCityGeocoding::Result r) { answer = std::move(r); });
    time.advance(0.39);
    EXPECT_FALSE(answer) << "the platform answers on its own time";
    time.advance(0.01);
    ASSERT_TRUE(answer);
    EXPECT_EQ(places(*answer), (std::vector<DockWeatherLocation>{
                                   {"Bergen, Vestland, Norway", 60.39, 5.32},
                                   {"Bergen op Zoom, Netherlands", 60.39, 5.32},
                                   {"Norway", 60.39, 5.32},
                                   {", Area", 60.39, 5.32},
                                   // As the platform gave it: no rounding, no validity test.
                                   {"", 123.4, -500},
                                   {"Bergen, Norway", 60.39, 5.32},
                                   {"Bergen, Norway", 60.39, 5.32},
                               }));
}

TEST_F(CityGeocoderTest, FailuresAndCancellations) {
    const GeocodeError offline{GeocodeError::Kind::network, "offline"};
    platformSearch.script("Oslo", {.error = offline});
    EXPECT_EQ(*search("Oslo"), DockCityGeocoding::Result(DockCityGeocoding::Failure(offline)));

    // The geocoder's cancel ends the running search with the platform's error.
    platformSearch.script("Tromso", {.places = {{.location = {{69.65, 18.96}}}}, .delay = 5});
    std::optional<DockCityGeocoding::Result> answer;
    geocoder.cities("Tromso", {}, [&](DockCityGeocoding::Result r) { answer = std::move(r); });
    // One second into the scripted five, so the search is still running when it is cancelled.
    time.advance(1);
    geocoder.cancel();
    EXPECT_FALSE(answer) << "told on a later turn, never inside cancel";
    time.runUntilIdle();
    ASSERT_TRUE(answer);
    const auto *failure = std::get_if<DockCityGeocoding::Failure>(&*answer);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(std::get<GeocodeError>(*failure).kind, GeocodeError::Kind::cancelled);
    // Moves past the first search's five seconds before answer is used again.
    time.advance(10);

    // A caller that gave up meanwhile gets its own cancellation; the places are dropped.
    platform::CancelToken token;
    answer.reset();
    geocoder.cities("Tromso", token, [&](DockCityGeocoding::Result r) { answer = std::move(r); });
    // The geocoder was given a copy of the token, and cancelling this one reaches it.
    token.cancel();
    time.advance(5);
    ASSERT_TRUE(answer);
    // The two cancellations differ in type: the geocoder's own cancel gave a GeocodeError of kind
    // cancelled, the caller's token gives WeatherCancelled.
    EXPECT_EQ(*answer, DockCityGeocoding::Result(DockCityGeocoding::Failure(WeatherCancelled{})));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
