/*
 * Checks how forecast requests are written and how replies become readings, with no network and no
 * clock: the current time is passed in as a number and replies are plain values. Most reply tests
 * build a JSON body from steps, wrap it with a status and headers, and hand it over with the time
 * and, for a 304, the stored reading and forecast. Outcomes are reduced to one string, so tables
 * can compare successes and failures alike. The last tests call the choice of the current step and
 * the decoder directly.
 */
#include "weather/ForecastExchange.h"

#include "foundation/Time.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/weather/AllocationPeak.h"
#include "weather/ForecastHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace FX = ForecastExchange;

// 2024-06-01T12:00:00Z
constexpr double noon = 1717243200;

// Wraps the steps in the members the decoder looks for. An empty list still writes an empty
// "timeseries" array, which is a different case from a missing one: the first is out of date, the
// second fails to decode.
std::string stepsJSON(const std::vector<nlohmann::json> &steps) {
    nlohmann::json document = {{"type", "Feature"},
                               {"properties", {{"meta", {{"units", {}}}}, {"timeseries", steps}}}};
    return document.dump();
}

// The time is written as given, without a check. A null period leaves out the forecast period, and
// the symbol with it, which makes a step that decodes but is incomplete.
nlohmann::json step(std::string time, double temperature, const char *symbol = "fair_day",
                    const char *period = "next_1_hours") {
    nlohmann::json data = {{"instant", {{"details", {{"air_temperature", temperature}}}}}};
    if (period != nullptr) {
        data[period] = {{"summary", {{"symbol_code", symbol}}}};
    }
    return {{"time", std::move(time)}, {"data", std::move(data)}};
}

ForecastTransfer reply(int status, std::string body = {},
                       std::vector<platform::HttpHeaderField> headers = {}) {
    return ForecastTransfer{std::move(body), ForecastResponse{status, std::move(headers), ""}};
}

// Reduces an outcome to text for the tables. Outcomes without a message of their own get a word in
// parentheses, so they cannot be mistaken for a message; "(other)" takes in what remains, such as
// a URL error.
std::string errorMessage(const std::variant<FX::Reply, WeatherFailure> &outcome) {
    const auto *failure = std::get_if<WeatherFailure>(&outcome);
    if (failure == nullptr) {
        return "(success)";
    }
    if (const auto *error = std::get_if<DockWeatherError>(failure)) {
        return error->message();
    }
    if (const auto *problem = std::get_if<DockWeatherTransportProblem>(failure)) {
        return std::string(errorDescription(*problem));
    }
    if (std::holds_alternative<WeatherDecodingFailure>(*failure)) {
        return "(decoding)";
    }
    return "(other)";
}

TEST(ForecastRequest, WritesTheCoordinatesWithTwoDecimalsAndNoLocale) {
    const std::string base =
        "https://" + std::string(forecastHost) + "/weatherapi/locationforecast/2.0/compact";
    // Values are rounded, not cut off: -33.8688 gives -33.87 and 151.2093 gives 151.21. A small
    // negative value keeps its sign, so -0.001 becomes -0.00. The limits 90 and -180 themselves
    // are allowed.
    const std::pair<DockWeatherLocation, const char *> cases[] = {
        {{"Oslo", 59.9139, 10.7522}, "?lat=59.91&lon=10.75"},
        {{"", -0.001, 0.004}, "?lat=-0.00&lon=0.00"},
        {{"", 90, -180}, "?lat=90.00&lon=-180.00"},
        {{"", -33.8688, 151.2093}, "?lat=-33.87&lon=151.21"},
    };
    for (const auto &[place, query] : cases) {
        const auto made = FX::request(place, std::nullopt);
        ASSERT_TRUE(std::holds_alternative<ForecastRequest>(made)) << query;
        EXPECT_EQ(std::get<ForecastRequest>(made).url, base + query);
        EXPECT_EQ(std::get<ForecastRequest>(made).method, "GET");
        EXPECT_FALSE(std::get<ForecastRequest>(made).body);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The range must be checked on the value before it is rounded: 90.0001 would be written as
    // 90.00 and look valid. NaN and infinity are refused with the same message.
    for (const DockWeatherLocation &place :
         {DockWeatherLocation{"", 90.0001, 0}, DockWeatherLocation{"", 0, infinity},
          DockWeatherLocation{"", nan, 0}, DockWeatherLocation{"", 0, -180.0001}}) {
        const auto made = FX::request(place, "x");
        ASSERT_TRUE(std::holds_alternative<DockWeatherError>(made));
        EXPECT_EQ(std::get<DockWeatherError>(made).message(), "Choose a valid weather location");
    }
}

// The position of each header is checked as well as its content. With no stored date there are
// exactly two, and a given one is added as the third.
TEST(ForecastRequest, SendsItsHeadersInOrderAndIfModifiedSinceOnlyWhenGiven) {
    const DockWeatherLocation oslo{"Oslo", 59.9139, 10.7522};
    const auto plain = std::get<ForecastRequest>(FX::request(oslo, std::nullopt));
    ASSERT_EQ(plain.headers.size(), 2U);
    EXPECT_EQ(plain.headers[0].name, "User-Agent");
    EXPECT_EQ(plain.headers[0].value, FX::userAgent());
    EXPECT_EQ(plain.headers[1], (platform::HttpHeaderField{"Accept", "application/json"}));

    const std::string stored = "Tue, 16 Jun 2026 10:00:00 GMT";
    const auto conditional = std::get<ForecastRequest>(FX::request(oslo, stored));
    ASSERT_EQ(conditional.headers.size(), 3U);
    // The stored text is sent back unchanged; it is not parsed and written anew.
    EXPECT_EQ(conditional.headers[2], (platform::HttpHeaderField{"If-Modified-Since", stored}));
}

// The bundle keeps its settings from one check to the next, so each expectation builds on those
// before it.
TEST(ForecastRequest, IdentifiesItselfInTheFormTheBuildAllows) {
    EXPECT_EQ(FX::userAgentFrom(nullptr), "Quillet/1.0");
    platform::sim::SimulatedAppBundle bundle(400, 0);
    bundle.setInfo("CFBundleExecutable", "moorlane");
    bundle.setInfo("CFBundleShortVersionString", "0.1.0");
    EXPECT_EQ(FX::userAgentFrom(&bundle), "moorlane/0.1.0");
    bundle.setInfo("MoorlaneWebSite", "https://moorlane.example");
    // The parentheses appear with the first contact detail, and "; " only once there are two.
    EXPECT_EQ(FX::userAgentFrom(&bundle), "moorlane/0.1.0 (https://moorlane.example)");
    bundle.setInfo("MoorlaneSupportEmail", "help@moorlane.example");
    EXPECT_EQ(FX::userAgentFrom(&bundle),
              "moorlane/0.1.0 (https://moorlane.example; help@moorlane.example)");
    // What the rules refuse is left out with its separators.
    bundle.setInfo("MoorlaneSupportEmail", "Help <help@moorlane.example>");
    // The address is refused for its http scheme and the e-mail for its name and angle brackets.
    // With both gone the parentheses go too.
    bundle.setInfo("MoorlaneWebSite", "http://moorlane.example");
    EXPECT_EQ(FX::userAgentFrom(&bundle), "moorlane/0.1.0");
    // The two empty values are treated differently: an empty executable name falls back to the
    // default name, while an empty version is used as it is and leaves nothing after the slash.
    bundle.setInfo("CFBundleExecutable", "");
    bundle.setInfo("CFBundleShortVersionString", "");
    EXPECT_EQ(FX::userAgentFrom(&bundle), "Quillet/");
    // A version that is not a string counts as absent, so the default 1.0 returns, unlike for the
    // empty string above.
    bundle.setInfo("CFBundleShortVersionString", 3);
    EXPECT_EQ(FX::userAgentFrom(&bundle), "Quillet/1.0");
}

TEST(ForecastReply, ExpiresAtLeastTenMinutesAndAtMostADayAhead) {
    const std::string body = stepsJSON({step("2024-06-01T12:00:00Z", 12.5)});
    // The expiry is held between 600 and 86,400 seconds after the fetch. 12:05 is only 300 seconds
    // ahead and is raised to 600; 14:00 is 7,200 ahead and stays; the year 9999 is cut to one day.
    // A missing or unreadable date gives the minimum.
    const std::pair<std::optional<std::string>, double> cases[] = {
        {std::nullopt, noon + 600},
        {"not a date", noon + 600},
        {"Sat, 01 Jun 2024 12:05:00 GMT", noon + 600},
        {"Sat, 01 Jun 2024 14:00:00 GMT", noon + 7200},
        {"Sat, 01 Jun 2024 16:00:00 GMT", noon + 14400},
        {"Fri, 31 Dec 9999 23:59:59 GMT", noon + 86400},
    };
    for (const auto &[expires, expected] : cases) {
        std::vector<platform::HttpHeaderField> headers;
        // The first case sends no Expires field at all, which is not the same as sending one that
        // cannot be read.
        if (expires) {
            headers.push_back({"Expires", *expires});
        }
        const auto outcome = FX::handleReply(reply(200, body, headers), noon, {}, {});
        ASSERT_TRUE(std::holds_alternative<FX::Reply>(outcome)) << errorMessage(outcome);
        const DockWeatherReading &reading = std::get<FX::Reply>(outcome).reading;
        EXPECT_EQ(reading.expiresAt, expected) << expires.value_or("(none)");
        EXPECT_EQ(reading.fetchedAt, noon);
        EXPECT_EQ(reading.temperature, 12.5);
        EXPECT_EQ(reading.symbolCode, "fair_day");
        EXPECT_EQ(reading.forecastTime, noon);
        // The reply has no Last-Modified and there is no previous reading to take one from.
        EXPECT_FALSE(reading.lastModified);
    }
}

TEST(ForecastReply, KeepsOnlyALastModifiedThatCanBeSentBackAsItIs) {
    const std::string body = stepsJSON({step("2024-06-01T12:00:00Z", 1)});
    // The value is later sent as a request header, so it must be 1 to 128 printable ASCII
    // characters. It need not be a date. A line break would end the header and begin another, and
    // tabs and the bytes of an accented letter are refused too.
    const std::pair<std::string, bool> cases[] = {
        {"Sat, 01 Jun 2024 11:00:00 GMT", true},
        {"anything printable ~!", true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"", false},
        {"Sat, 01 Jun\r\nSet-Cookie: x", false},
        {"tab\there", false},
        {"caf\xc3\xa9", false},
    };
    for (const auto &[value, kept] : cases) {
        const auto outcome =
            FX::handleReply(reply(200, body, {{"Last-Modified", value}}), noon, {}, {});
        // A refused value costs only itself: the reply must still succeed, as std::get would throw
        // otherwise.
        const auto &reading = std::get<FX::Reply>(outcome).reading;
        EXPECT_EQ(reading.lastModified, kept ? std::optional(value) : std::nullopt) << value;
    }
}

TEST(ForecastReply, ANotModifiedReplyReusesTheStoredForecast) {
    // Two steps an hour apart with different temperatures, so the result shows which one was
    // chosen. The forecast is shared and const, and can be handed on without a copy.
    const auto stored = std::make_shared<const Forecast>(std::get<Forecast>(decodeForecast(
        stepsJSON({step("2024-06-01T12:00:00Z", 3, "rain"), step("2024-06-01T13:00:00Z", 4)}))));
    // This reading matches the 12:00 step and has already expired, so none of its times may be
    // carried over as they are.
    const DockWeatherReading previous{.temperature = 3,
                                      .symbolCode = "rain",
                                      .forecastTime = noon,
                                      .fetchedAt = noon - 3600,
                                      .expiresAt = noon - 1,
                                      .lastModified = "Sat, 01 Jun 2024 10:00:00 GMT"};
    // An hour on, with a body the reply must not read.
    const auto outcome = FX::handleReply(reply(304, "not json"), noon + 3600, previous, stored);
    ASSERT_TRUE(std::holds_alternative<FX::Reply>(outcome)) << errorMessage(outcome);
    const auto &served = std::get<FX::Reply>(outcome);
    // Compares pointers: the stored object itself is served, not an equal copy.
    EXPECT_EQ(served.forecast, stored);
    // At 13:00 the second step is nearest, so the temperature is 4 and not the previous 3. A 304
    // therefore chooses the step again from the stored forecast.
    EXPECT_EQ(served.reading.temperature, 4);
    EXPECT_EQ(served.reading.forecastTime, noon + 3600);
    EXPECT_EQ(served.reading.fetchedAt, noon + 3600);
    // No Expires field came with the 304, so the minimum of 600 seconds counts from the new fetch
    // time.
    EXPECT_EQ(served.reading.expiresAt, noon + 3600 + 600);
    // A 304 without the field keeps the stored value, so the next request can still be
    // conditional. The case below shows that a new value replaces it.
    EXPECT_EQ(served.reading.lastModified, previous.lastModified);

    const auto renamed =
        FX::handleReply(reply(304, {}, {{"Last-Modified", "Sat, 01 Jun 2024 12:30:00 GMT"}}), noon,
                        previous, stored);
    EXPECT_EQ(std::get<FX::Reply>(renamed).reading.lastModified, "Sat, 01 Jun 2024 12:30:00 GMT");

    // Nothing is stored, so a 304 has no forecast to stand for and is an error.
    EXPECT_EQ(errorMessage(FX::handleReply(reply(304), noon, {}, {})),
              "Weather unavailable. Try again later.");
}

TEST(ForecastReply, TheStatusSizeAndStepCountWinInThatOrder) {
    std::vector<nlohmann::json> many;
    // Hourly steps from noon on, one more than the 256 allowed. Removing the last gives a body
    // that just passes.
    for (int hour = 0; hour < 257; ++hour) {
        many.push_back(step(iso8601UTC(noon + hour * 3600.0), 1));
    }
    const std::string tooMany = stepsJSON(many);
    many.pop_back();
    const std::string enough = stepsJSON(many);
    std::string padded = stepsJSON({step("2024-06-01T12:00:00Z", 1)});
    // Spaces after the document are valid JSON, so the body can be brought to exactly 1,048,576
    // bytes and still decode.
    padded.append(URLSessionDockWeatherTransport::maximumBytes - padded.size(), ' ');

    struct Case {
        const char *what;
        ForecastTransfer transfer;
        std::string expected;
    };
    // Several cases break two rules at once, and the message shows which is judged first. The 203
    // has too many steps but reports its status. The run of "{" is not valid JSON but reports its
    // size. The step at 09:00 has no period but is exactly three hours old, so it is reported as
    // out of date and not as incomplete.
    const Case cases[] = {
        {"203 whatever its body", reply(203, tooMany),
         "Weather provider changed this API. Update Moorlane."},
        {"500", reply(500, enough), "Weather unavailable. Try again later."},
        {"one byte over", reply(200, padded + " "), "Weather response was too large"},
        {"over the limit before it is read", reply(200, std::string(1'048'577, '{')),
         "Weather response was too large"},
        {"exactly the limit", reply(200, padded), "(success)"},
        {"257 steps", reply(200, tooMany), "Weather response was too large"},
        {"256 steps", reply(200, enough), "(success)"},
        {"not JSON", reply(200, "{"), "(decoding)"},
        {"too deep", reply(200, std::string(200, '[') + std::string(200, ']')), "(decoding)"},
        {"a string temperature",
         reply(
             200,
             R"({"properties":{"timeseries":[{"time":"2024-06-01T12:00:00Z","data":{"instant":{"details":{"air_temperature":"1"}}}}]}})"),
         "(decoding)"},
        {"no timeseries", reply(200, R"({"properties":{}})"), "(decoding)"},
        {"a period without summary",
         reply(
             200,
             R"({"properties":{"timeseries":[{"time":"2024-06-01T12:00:00Z","data":{"instant":{"details":{"air_temperature":1}},"next_1_hours":{}}}]}})"),
         "(decoding)"},
        {"an empty series", reply(200, stepsJSON({})), "Weather forecast is out of date"},
        {"stale and incomplete",
         reply(200, stepsJSON({step("2024-06-01T09:00:00Z", 1, "x", nullptr)})),
         "Weather forecast is out of date"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(errorMessage(FX::handleReply(c.transfer, noon, {}, {})), c.expected) << c.what;
    }
    // The step count is judged before the present step is looked for.
    EXPECT_EQ(errorMessage(FX::handleReply(reply(200, tooMany), noon + 1e7, {}, {})),
              "Weather response was too large");
}

// A reply of the largest size read, made of as many tiny values as fit, is refused or read
// without holding memory for all of them: tiny steps fail at the first, tiny values of a member
// the forecast does not read are passed over.
TEST(ForecastReply, AMegabyteOfTinyValuesIsReadWithinTenTimesItsSize) {
    // The head ends inside an open array, and the tail begins with the bracket that closes it. The
    // loop below fills the space between them.
    struct Case {
        const char *head;
        std::string tiny;
        const char *tail;
        const char *expected;
    };
    const Case cases[] = {
        {R"({"properties":{"timeseries":[)", "0", "]}}", "(decoding)"},
        {R"({"properties":{"timeseries":[)", "{}", "]}}", "(decoding)"},
        {R"({"properties":{"timeseries":[],"meta":[)", "{}", "]}}",
         "Weather forecast is out of date"},
    };
    for (const Case &c : cases) {
        std::string body = c.head;
        const std::string tail = c.tail;
        // The 1 allows for the comma after each value. "{}," takes three bytes, so roughly 350,000
        // values fit under the limit.
        while (body.size() + c.tiny.size() + 1 + tail.size() <=
               URLSessionDockWeatherTransport::maximumBytes) {
            body += c.tiny + ",";
        }
        // Each value was followed by a comma, and JSON allows none after the last. That comma is
        // overwritten with the closing bracket, so the tail is added without its first character.
        body.back() = ']';
        body += tail.substr(1);
        const ForecastTransfer transfer = reply(200, body);
        // The outcome and the transfer are created outside the measured call, so the peak covers
        // the handling of the reply and not the making of the body.
        std::variant<FX::Reply, WeatherFailure> outcome = WeatherFailure(WeatherDecodingFailure{});
        const std::size_t peak =
            AllocationPeak::during([&] { outcome = FX::handleReply(transfer, noon, {}, {}); });
        EXPECT_EQ(errorMessage(outcome), c.expected) << c.head << c.tiny;
        // The bound is relative to the body, about 10 MiB here. Building an object for each value
        // before judging the reply is what it is meant to catch.
        EXPECT_LT(peak, 10 * body.size()) << c.head << c.tiny << ": " << peak << " bytes at most";
    }
}

TEST(ForecastCurrentStep, ChoosesTheNearestReadableStepAndTheEarlierOfTwo) {
    Forecast forecast;
    // Fills the step directly, without the decoder, so a test can use times in forms of its
    // choice.
    const auto add = [&forecast](std::string time, double temperature, const char *symbol) {
        Forecast::Step s{.time = std::move(time), .airTemperature = temperature};
        s.next1Hours = Forecast::Period{symbol};
        forecast.timeseries.push_back(s);
    };
    // This step lies exactly at noon and would win if its time were readable, but fractions of a
    // second are not accepted, so it is passed over like "not a time".
    add("2024-06-01T12:00:00.000Z", 0, "fraction");
    add("2024-06-01T11:00:00Z", 11, "eleven");
    add("2024-06-01T13:00:00Z", 13, "thirteen");
    add("not a time", 99, "broken");
    // 11:00 and 13:00 are both 3,600 seconds from noon, and the tie goes to the earlier. One
    // second later the distances are 3,601 and 3,599, and 13:00 wins.
    const auto chosen = std::get<FX::CurrentStep>(FX::currentStep(forecast, noon));
    EXPECT_EQ(chosen.symbolCode, "eleven");
    EXPECT_EQ(chosen.time, noon - 3600);
    EXPECT_EQ(std::get<FX::CurrentStep>(FX::currentStep(forecast, noon + 1)).symbolCode,
              "thirteen");

    Forecast single;
    single.timeseries.push_back({.time = "2024-06-01T12:00:00Z", .airTemperature = 1});
    single.timeseries.back().next1Hours = Forecast::Period{"a"};
    // A step serves while it is less than three hours away, before or after: 10,799 seconds pass,
    // 10,800 do not.
    EXPECT_TRUE(std::holds_alternative<FX::CurrentStep>(FX::currentStep(single, noon + 10799)));
    EXPECT_TRUE(std::holds_alternative<FX::CurrentStep>(FX::currentStep(single, noon - 10799)));
    for (const double now : {noon + 10800, noon - 10800}) {
        const auto stale = FX::currentStep(single, now);
        ASSERT_TRUE(std::holds_alternative<DockWeatherError>(stale));
        EXPECT_EQ(std::get<DockWeatherError>(stale).message(), "Weather forecast is out of date");
    }
}

TEST(ForecastCurrentStep, TakesTheSymbolOfTheShortestPeriodAndNeedsAFiniteTemperature) {
    // The periods are optional strings because a missing period and an empty symbol lead to
    // different results.
    struct Case {
        std::optional<const char *> one, six, twelve;
        double temperature;
        std::string expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first period present decides, even if its symbol is empty: "" for one hour gives "" and
    // does not move on to "six". A temperature that is not finite makes the step incomplete
    // although it has a symbol.
    const Case cases[] = {
        {"one", "six", "twelve", 1, "one"},
        {{}, "six", "twelve", 1, "six"},
        {{}, {}, "twelve", 1, "twelve"},
        {"", "six", {}, 1, ""},
        {{}, {}, {}, 1, "Weather response is incomplete"},
        {"one", {}, {}, nan, "Weather response is incomplete"},
        {"one", {}, {}, std::numeric_limits<double>::infinity(), "Weather response is incomplete"},
        {{}, {}, {}, nan, "Weather response is incomplete"},
    };
    for (const Case &c : cases) {
        Forecast forecast;
        Forecast::Step s{.time = "2024-06-01T12:00:00Z", .airTemperature = c.temperature};
        if (c.one) {
            s.next1Hours = Forecast::Period{*c.one};
        }
        if (c.six) {
            s.next6Hours = Forecast::Period{*c.six};
        }
        if (c.twelve) {
            s.next12Hours = Forecast::Period{*c.twelve};
        }
        forecast.timeseries.push_back(s);
        const auto result = FX::currentStep(forecast, noon);
        // A symbol and an error message end up in the same string, so one column of the table
        // covers both results.
        const std::string got = std::holds_alternative<FX::CurrentStep>(result)
                                    ? std::get<FX::CurrentStep>(result).symbolCode
                                    : std::get<DockWeatherError>(result).message();
        EXPECT_EQ(got, c.expected);
    }
}

// A null period means none, whereas an empty object in its place fails to decode, as the table of
// replies above shows. Unknown members are skipped at each level, from the document down to the
// summary.
TEST(ForecastDecoding, IgnoresUnknownMembersAndTakesNullPeriodsAsNone) {
    const auto decoded = decodeForecast(
        R"({"geometry":{"x":1},"properties":{"meta":{},"timeseries":[{"time":"t","extra":[1],"data":{"instant":{"details":{"air_temperature":-3,"wind":2}},"next_1_hours":null,"next_6_hours":{"summary":{"symbol_code":"snow","more":1},"details":{}}}}]}})");
    ASSERT_TRUE(std::holds_alternative<Forecast>(decoded));
    const Forecast::Step &only = std::get<Forecast>(decoded).timeseries.at(0);
    // "t" is no time, yet decoding keeps it as text. Whether a time can be read matters only when
    // the current step is chosen, so one bad time does not spoil the whole forecast.
    EXPECT_EQ(only.time, "t");
    EXPECT_EQ(only.airTemperature, -3);
    EXPECT_FALSE(only.next1Hours);
    ASSERT_TRUE(only.next6Hours);
    EXPECT_EQ(only.next6Hours->symbolCode, "snow");
    // This period is missing from the JSON, and the result is the same as for the null one.
    EXPECT_FALSE(only.next12Hours);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
