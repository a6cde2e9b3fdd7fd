/*
 * Pins down which weather locations count as valid, when two are equal and how one passes through
 * JSON. A location is built without any check, so a bad one can exist in memory; the range rule
 * shows in isValid() and again on decoding, which throws. The coding test goes from value to JSON
 * and back, then feeds faulty documents to the decoder.
 */
#include "core/model/DockWeatherLocation.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(DockWeatherLocation, ValidityIsTheGlobeWithItsBounds) {
    // The limits belong to the range: latitude 90 passes and 90.000001 does not. NaN compares
    // false with everything, so a check that only looks for values beyond a limit would accept it.
    const struct {
        double latitude, longitude;
        bool valid;
    } cases[] = {
        {90, -180, true},  {-90, 180, true},  {0, 0, true},    {90.000001, 0, false},
        {0, 180.5, false}, {-90.5, 0, false}, {inf, 0, false}, {0, -inf, false},
        {nan, 0, false},   {0, nan, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ((DockWeatherLocation{"", c.latitude, c.longitude}.isValid()), c.valid)
            << c.latitude << ", " << c.longitude;
    }
}

TEST(DockWeatherLocation, EqualityByCanonicalNameAndNumericCoordinates) {
    // The two spellings differ in bytes, U+00FC against u with U+0308, but are canonically
    // equivalent.
    const DockWeatherLocation composed{"Z\u00fcrich", 47.37, 8.54};
    EXPECT_EQ(composed, (DockWeatherLocation{"Zu\u0308rich", 47.37, 8.54}));
    EXPECT_NE(composed, (DockWeatherLocation{"zurich", 47.37, 8.54}));
    EXPECT_NE(composed, (DockWeatherLocation{"Z\u00fcrich", 47.38, 8.54}));
    // -0.0 equals 0.0 as a number although the bits differ, so a bytewise comparison would fail
    // here.
    EXPECT_EQ((DockWeatherLocation{"", -0.0, 0}), (DockWeatherLocation{"", 0.0, 0}));
    const DockWeatherLocation undefined{"x", nan, 0};
    EXPECT_NE(undefined, undefined);
}

TEST(DockWeatherLocation, CodingRoundTripsAndRefusesPlacesOffTheGlobe) {
    const DockWeatherLocation empty{"", 90, -180};
    const auto json = encodeValue(empty);
    // The keys come out in alphabetical order and whole numbers keep their ".0".
    EXPECT_EQ(writeCompact(json), R"({"latitude":90.0,"longitude":-180.0,"name":""})");
    EXPECT_EQ(decodeValue<DockWeatherLocation>(json), empty);

    const struct {
        const char *text;
        DecodingError::Kind kind;
        const char *description; // nullptr: only the kind is checked
    } failures[] = {
        {R"({"name":"a","latitude":91,"longitude":0})", DecodingError::Kind::dataCorrupted,
         "a weather location needs finite geographic coordinates"},
        {R"({"name":"a","latitude":0,"longitude":-181})", DecodingError::Kind::dataCorrupted,
         "a weather location needs finite geographic coordinates"},
        {R"({"latitude":0,"longitude":0})", DecodingError::Kind::keyNotFound, nullptr},
        {R"({"name":"a","latitude":"0","longitude":0})", DecodingError::Kind::typeMismatch,
         nullptr},
        {R"({"name":"a","latitude":0,"longitude":null})", DecodingError::Kind::valueNotFound,
         nullptr},
    };
    // A value built in memory can hold what JSON text cannot.
    nlohmann::json infinite = {{"name", "a"}, {"latitude", inf}, {"longitude", 0}};
    EXPECT_THROW(decodeValue<DockWeatherLocation>(infinite), DecodingError);
    for (const auto &c : failures) {
        try {
            decodeValue<DockWeatherLocation>(parseDocument(c.text));
            // Reached only if decoding did not throw; the loop then goes on with the next
            // document.
            ADD_FAILURE() << c.text;
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), c.kind) << c.text;
            if (c.description != nullptr) {
                EXPECT_EQ(error.description(), c.description);
                // The path is "latitude" for both rows, even where the longitude of -181 is at
                // fault.
                EXPECT_EQ(renderCodingPath(error.codingPath()), "latitude");
            }
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
