// The one weather value the rest of the system sees: temperature and condition of the forecast
// step nearest to the present, with when it was fetched and until when it counts as fresh.
//
//     DockWeatherReading r{.temperature = 12.3, .symbolCode = "partlycloudy_night",
//                          .forecastTime = t, .fetchedAt = now, .expiresAt = now + 600};
//     r.symbolName();   // "cloud.sun.fill"
//
// Times are Unix seconds. Readings live only in memory: nothing here is coded.
#pragma once

#include <optional>
#include <string>

namespace moorlane {

struct DockWeatherReading {
    // Degrees Celsius as the service sent them, not rounded.
    double temperature = 0;
    // The service's condition code, verbatim.
    std::string symbolCode{};
    double forecastTime = 0;
    double fetchedAt = 0;
    double expiresAt = 0;
    // The service's "Last-Modified" text, kept byte for byte to send back in
    // "If-Modified-Since"; none when it sent none (which differs from an empty text).
    std::optional<std::string> lastModified{};

    // The system symbol drawn for the condition code.
    std::string symbolName() const;

    // Field-wise; a temperature that is not a number makes the reading equal to none.
    bool operator==(const DockWeatherReading &) const = default;
};

} // namespace moorlane
