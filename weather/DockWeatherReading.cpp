#include "weather/DockWeatherReading.h"

#include <string_view>

namespace moorlane {

namespace {

struct SymbolRule {
    std::string_view contained;
    std::string_view symbol;
};

// Tested in this order; the first contained text decides. "partlycloudy" comes before
// "cloudy", which it contains, and "night" only decides when no cloud or weather word does.
constexpr SymbolRule symbolRules[] = {
    {"thunder", "cloud.bolt.rain.fill"}, {"snow", "cloud.snow.fill"},
    {"sleet", "cloud.snow.fill"},        {"rain", "cloud.rain.fill"},
    {"fog", "cloud.fog.fill"},           {"partlycloudy", "cloud.sun.fill"},
    {"fair", "cloud.sun.fill"},          {"cloudy", "cloud.fill"},
    {"night", "moon.stars.fill"},
};

} // namespace

std::string DockWeatherReading::symbolName() const {
    for (const SymbolRule &rule : symbolRules) {
        if (symbolCode.find(rule.contained) != std::string::npos) {
            return std::string(rule.symbol);
        }
    }
    return "sun.max.fill";
}

} // namespace moorlane
