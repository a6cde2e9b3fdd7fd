#include "weather/DockCityGeocoder.h"

#include "foundation/Unicode.h"

#include <string>
#include <utility>

namespace moorlane {

void DockCityGeocoder::cities(std::string_view name, platform::CancelToken cancel,
                              std::function<void(Result)> done) {
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(name);
    // Characters as the user sees them: one accented letter or one emoji is one.
    if (unicode::graphemeCount(trimmed) < 2) {
        done(std::vector<DockWeatherLocation>{});
        return;
    }
    geocoder_.geocode(std::string(trimmed), [cancel = std::move(cancel), done = std::move(done)](
                                                platform::GeocodeResult result) {
        if (auto *error = std::get_if<platform::GeocodeError>(&result)) {
            done(Failure(std::move(*error)));
            return;
        }
        // The places are discarded when the caller gave up meanwhile.
        if (cancel.isCancelled()) {
            done(Failure(WeatherCancelled{}));
            return;
        }
        std::vector<DockWeatherLocation> locations;
        for (const platform::Placemark &place :
             std::get<std::vector<platform::Placemark>>(result)) {
            if (auto found = location(place)) {
                locations.push_back(std::move(*found));
            }
        }
        done(std::move(locations));
    });
}

void DockCityGeocoder::cancel() { geocoder_.cancel(); }

std::optional<DockWeatherLocation> DockCityGeocoder::location(const platform::Placemark &place) {
    if (!place.location) {
        return std::nullopt;
    }
    std::string name;
    bool any = false;
    // A part that is present but empty still takes its place in the join.
    const auto append = [&](const std::optional<std::string> &part) {
        if (!part) {
            return;
        }
        if (any) {
            name += ", ";
        }
        name += *part;
        any = true;
    };
    append(place.locality ? place.locality : place.name);
    append(place.administrativeArea);
    append(place.country);
    return DockWeatherLocation{std::move(name), place.location->latitude,
                               place.location->longitude};
}

} // namespace moorlane
