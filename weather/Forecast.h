// The forecast service's compact reply, reduced to the members the weather client reads; every
// other member is ignored. A required member missing or of the wrong JSON type anywhere makes
// the whole reply undecodable. The steps keep the reply's order.
//
//     std::variant<Forecast, WeatherFailure> decoded = decodeForecast(body);
#pragma once

#include "weather/WeatherFailure.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane {

struct Forecast {
    // "summary": {"symbol_code": text}
    struct Period {
        std::string symbolCode{};
    };
    struct Step {
        // "time", as the service wrote it.
        std::string time{};
        // "data.instant.details.air_temperature"
        double airTemperature = 0;
        // "data.next_1_hours", "data.next_6_hours", "data.next_12_hours": absent or null is none.
        std::optional<Period> next1Hours{};
        std::optional<Period> next6Hours{};
        std::optional<Period> next12Hours{};
    };
    // "properties.timeseries"
    std::vector<Step> timeseries{};
};

// Reads the reply's JSON, nesting at most 128 levels deep; a failure carries the decoder's
// description with the place it names.
std::variant<Forecast, WeatherFailure> decodeForecast(std::string_view body);

} // namespace moorlane
