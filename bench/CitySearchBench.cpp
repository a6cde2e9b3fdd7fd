// The city search's own work: 1,000 places of a platform answer turned into weather places
// (trimming the text, naming each place from its parts, leaving out places without a position),
// against a bare copy of the same answer.
#include "bench/BenchTiming.h"

#include "weather/DockCityGeocoder.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Answers at once with the same places: only the geocoder's own work is timed.
class InlineGeocoder final : public platform::Geocoder {
  public:
    explicit InlineGeocoder(std::vector<platform::Placemark> places) : places_(std::move(places)) {}
    void geocode(const std::string &, std::function<void(platform::GeocodeResult)> done) override {
        done(places_);
    }
    void cancel() override {}

  private:
    std::vector<platform::Placemark> places_;
};

std::vector<platform::Placemark> answer() {
    std::vector<platform::Placemark> places;
    for (int i = 0; i < 1000; ++i) {
        platform::Placemark place;
        if (i % 10 != 9) {
            place.location = platform::Placemark::Coordinate{50.0 + i * 0.001, 8.0 - i * 0.001};
        }
        if (i % 3 != 0) {
            place.locality = "Springfield " + std::to_string(i);
        } else {
            place.name = "Springfield Station " + std::to_string(i);
        }
        place.administrativeArea = "Region " + std::to_string(i % 50);
        place.country = i % 2 == 0 ? "United States" : "Deutschland";
        places.push_back(std::move(place));
    }
    return places;
}

void BM_CitySearchNamesPlaces(benchmark::State &state) {
    const std::vector<platform::Placemark> places = answer();
    InlineGeocoder platformSearch(places);
    DockCityGeocoder geocoder(platformSearch);
    std::size_t sink = 0;
    const auto search = [&] {
        geocoder.cities("  Springfield \n", {}, [&sink](DockCityGeocoding::Result result) {
            const auto *found = std::get_if<std::vector<DockWeatherLocation>>(&result);
            if (found == nullptr || found->size() != 900) {
                throw std::runtime_error("the city search benchmark got the wrong places");
            }
            sink += found->back().name.size();
        });
    };
    const auto copy = [&] {
        const std::vector<platform::Placemark> copied = places;
        sink += copied.size();
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(5, search, copy);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["search_us"] = times.firstMedian() * 1e6;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_CitySearchNamesPlaces)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
