// The conversation with the forecast service: the conditional request for one place with its
// identification, the reading of the reply (status, expiry, "Last-Modified", the compact JSON)
// and the rule that picks the step standing for the present.
//
//     auto request = ForecastExchange::request(oslo, stored.lastModified);   // or a failure
//     auto reply = ForecastExchange::handleReply(transfer, now, previousReading, previousForecast);
//     auto step = ForecastExchange::currentStep(*forecast, now);
//
// Numbers and texts are written without a locale. Times are Unix seconds. Nothing throws.
#pragma once

#include "core/model/DockWeatherLocation.h"
#include "weather/DockWeatherReading.h"
#include "weather/DockWeatherTransport.h"
#include "weather/Forecast.h"
#include "weather/WeatherFailure.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace moorlane::platform {
class AppBundle;
}

namespace moorlane::ForecastExchange {

inline constexpr std::string_view path = "/weatherapi/locationforecast/2.0/compact";
// Steps accepted in one forecast.
inline constexpr std::size_t maximumForecastEntries = 256;
// The shortest and the longest time a success stays fresh. The upper bound keeps a far
// "Expires" from holding a place off the network after its forecast has run out.
inline constexpr double shortestValidity = 600;
inline constexpr double longestValidity = 86400;
// The present step must lie closer than this.
inline constexpr double stalenessBound = 10800;
// The longest "Last-Modified" text kept to be sent back.
inline constexpr std::size_t maximumLastModifiedBytes = 128;

// "lat=59.91&lon=10.75" and the rest of the address; none for an invalid place.
std::optional<std::string> address(const DockWeatherLocation &location);

// The request for a place: GET with "User-Agent", "Accept" and, when given, "If-Modified-Since"
// in this order. Fails with "Choose a valid weather location".
std::variant<ForecastRequest, DockWeatherError>
request(const DockWeatherLocation &location, const std::optional<std::string> &lastModified);

// The identification sent with every request, built once from the main bundle's information.
const std::string &userAgent();
// The same, from a given bundle (none: the defaults).
std::string userAgentFrom(const platform::AppBundle *bundle);

// An "Expires" value; none for no text or one that does not parse.
std::optional<double> httpDate(const std::optional<std::string> &text);

// A server's "Last-Modified" value when it may be sent back as it is: 1 to 128 bytes of
// printable ASCII or space.
std::optional<std::string> keptLastModified(const std::string *text);

struct CurrentStep {
    double time = 0;
    double temperature = 0;
    std::string symbolCode{};
};

// The step nearest to `now` (the earlier of two equally near), or "Weather forecast is out of
// date" / "Weather response is incomplete".
std::variant<CurrentStep, DockWeatherError> currentStep(const Forecast &forecast, double now);

struct Reply {
    DockWeatherReading reading{};
    std::shared_ptr<const Forecast> forecast{};
};

// Reads one reply at `now`, with the reading and forecast that the cache held for the place
// when the fetch began (which serve a 304).
std::variant<Reply, WeatherFailure>
handleReply(const ForecastTransfer &transfer, double now,
            const std::optional<DockWeatherReading> &previousReading,
            const std::shared_ptr<const Forecast> &previousForecast);

} // namespace moorlane::ForecastExchange
