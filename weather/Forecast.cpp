#include "weather/Forecast.h"

#include "foundation/Coding.h"
#include "foundation/JSONParser.h"

#include <nlohmann/json.hpp>

namespace moorlane {

namespace {

std::optional<Forecast::Period> decodePeriod(const Decoder &values, std::string_view key) {
    const std::optional<Decoder> period = values.ifPresent(key);
    if (!period) {
        return std::nullopt;
    }
    return Forecast::Period{(*period)["summary"]["symbol_code"].stringValue()};
}

Forecast decodeTree(const nlohmann::json &root) {
    const Decoder document(root);
    const Decoder series = document["properties"]["timeseries"];
    Forecast forecast;
    const std::size_t count = series.size();
    forecast.timeseries.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const Decoder step = series[index];
        const Decoder values = step["data"];
        Forecast::Step decoded;
        decoded.time = step["time"].stringValue();
        decoded.airTemperature = values["instant"]["details"]["air_temperature"].doubleValue();
        decoded.next1Hours = decodePeriod(values, "next_1_hours");
        decoded.next6Hours = decodePeriod(values, "next_6_hours");
        decoded.next12Hours = decodePeriod(values, "next_12_hours");
        forecast.timeseries.push_back(std::move(decoded));
    }
    return forecast;
}

} // namespace

std::variant<Forecast, WeatherFailure> decodeForecast(std::string_view body) {
    try {
        if (holdsNulByte(body)) {
            return WeatherFailure(WeatherDecodingFailure{"The data is not valid JSON."});
        }
        std::optional<nlohmann::json> root = parseJSON(body, maxDocumentDepth);
        if (!root) {
            // Asked again only for the wording of the refusal, which throws.
            root = parseDocument(body, maxDocumentDepth);
        }
        return decodeTree(*root);
    } catch (const DecodingError &error) {
        const std::string path = renderCodingPath(error.codingPath());
        return WeatherFailure(WeatherDecodingFailure{
            path.empty() ? error.description() : path + ": " + error.description()});
    } catch (const std::exception &error) {
        return WeatherFailure(WeatherDecodingFailure{error.what()});
    }
}

} // namespace moorlane
