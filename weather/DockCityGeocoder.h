// City names to weather places for the location picker, through the platform's place search.
// Only the typed name is sent; a text shorter than two characters after trimming is no search.
//
//     DockCityGeocoder geocoder(*platform.geocoder);
//     geocoder.cities("  Bergen ", cancel, [](DockCityGeocoder::Result result) {
//         if (auto *places = std::get_if<std::vector<DockWeatherLocation>>(&result)) ...
//     });
//     geocoder.cancel();   // the running search ends with the platform's cancelled error
//
// Places come back in the platform's order, named "locality (or name), area, country" from the
// parts they have, with their coordinates unchanged; places without coordinates are left out.
// One search at a time per geocoder. Main thread only.
#pragma once

#include "core/model/DockWeatherLocation.h"
#include "platform/machine/Geocoder.h"
#include "platform/runtime/Sync.h"
#include "weather/WeatherFailure.h"

#include <functional>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane {

class DockCityGeocoding {
  public:
    // The caller's own cancellation: a token cancelled while the search ran.
    using Failure = std::variant<platform::GeocodeError, WeatherCancelled>;
    using Result = std::variant<std::vector<DockWeatherLocation>, Failure>;

    virtual ~DockCityGeocoding() = default;
    virtual void cities(std::string_view name, platform::CancelToken cancel,
                        std::function<void(Result)> done) = 0;
    virtual void cancel() = 0;
};

class DockCityGeocoder final : public DockCityGeocoding {
  public:
    explicit DockCityGeocoder(platform::Geocoder &geocoder) : geocoder_(geocoder) {}

    // An empty list at once (nothing sent) for fewer than two characters after trimming.
    void cities(std::string_view name, platform::CancelToken cancel,
                std::function<void(Result)> done) override;
    void cancel() override;

    // The place as a weather location; none without coordinates.
    static std::optional<DockWeatherLocation> location(const platform::Placemark &place);

  private:
    platform::Geocoder &geocoder_;
};

} // namespace moorlane
