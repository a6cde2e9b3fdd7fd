// The weather client's hot paths. "readings": 10,000 readings answered from a fresh entry holding
// a 256-step forecast (key, lookup, use order, the current-step rule), against a bare
// nearest-step scan of the same series. "decode": reading a 256-step reply 1,000 times into a
// forecast, against a bare nlohmann::json::parse of the same bytes.
#include "bench/BenchTiming.h"

#include "foundation/Time.h"
#include "weather/DockWeatherService.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Times two paths of the weather client against simpler work on the same reply. An inline queue, a
// canned transport and a clock that stands still make each request finish before its call returns,
// so no waiting or network enters the figures. The first benchmark asks once to fill the service's
// entry and then repeats the question; the second has no service and decodes the reply text
// directly. Both report the quotient of their medians and the first side's time in milliseconds.
constexpr double start = 1767225600; // 2026-01-01T00:00:00Z

std::string replyBody() {
    nlohmann::json steps = nlohmann::json::array();
    // The steps are one hour apart, from hour 0 to hour 255, which is 15:00 UTC on 11 January. The
    // temperature rises by 0.1 a step, so it tells which step was chosen: hour 3 gives 0.3.
    for (int hour = 0; hour < 256; ++hour) {
        steps.push_back({{"time", iso8601UTC(start + hour * 3600.0)},
                         {"data",
                          {{"instant",
                            {{"details",
                              {{"air_temperature", hour * 0.1},
                               {"air_pressure_at_sea_level", 1012.5},
                               {"relative_humidity", 80.1},
                               {"wind_speed", 3.2}}}}},
                           {"next_1_hours",
                            {{"summary", {{"symbol_code", "partlycloudy_day"}}},
                             {"details", {{"precipitation_amount", 0.0}}}}},
                           {"next_6_hours", {{"summary", {{"symbol_code", "rain"}}}}}}}});
    }
    // A braced list whose items are all pairs starting with a string becomes a JSON object, while
    // the three bare numbers stay an array. GeoJSON puts the longitude first.
    return nlohmann::json{
        {"type", "Feature"},
        {"geometry", {{"type", "Point"}, {"coordinates", {10.75, 59.91, 20}}}},
        {"properties", {{"meta", {{"updated_at", "2026-01-01T00:00:00Z"}}}, {"timeseries", steps}}}}
        .dump();
}

// Runs every item at once, on the caller's thread: the service's own work is what is timed.
class InlineQueue final : public platform::SerialQueue {
  public:
    void async(std::function<void()> work) override { work(); }
    // The delay is ignored and the work is done before the return, so the empty item leaves
    // nothing to cancel.
    platform::WorkItem asyncAfter(double, std::function<void()> work) override {
        work();
        return {};
    }
    void syncIfNeeded(const std::function<void()> &work) override { work(); }
    bool isCurrent() const override { return true; }
    const std::string &label() const override { return label_; }

  private:
    // Kept as a member because label() returns a reference, which must not point to a temporary.
    std::string label_ = "Moorlane.weather";
};

// Answers every request with the same fresh reply.
class ReplyTransport final : public DockWeatherTransport {
  public:
    explicit ReplyTransport(std::string body) : body_(std::move(body)) {}
    void data(const ForecastRequest &request, platform::CancelToken,
              std::function<void(DockWeatherTransportResult)> done) override {
        // The reply expires 24 hours after start, while the benchmark's clock stands at 03:20 on
        // the first day. That leaves 20 hours 40 minutes, and the clock never moves, so the entry
        // does not age during the run.
        done(ForecastTransfer{body_,
                              {200, {{"Expires", "Fri, 02 Jan 2026 00:00:00 GMT"}}, request.url}});
    }

  private:
    std::string body_;
};

void BM_WeatherReadingsFromAFreshEntry(benchmark::State &state) {
    const std::string body = replyBody();
    // The service reads this variable through a reference, so it is declared first and outlives
    // the service.
    double now = start + 3 * 3600 + 1200;
    auto service =
        DockWeatherService::make(std::make_shared<ReplyTransport>(body),
                                 std::make_shared<InlineQueue>(), [&now] { return now; });
    const DockWeatherLocation oslo{"Oslo", 59.9139, 10.7522};
    const auto inlineTarget = [](std::function<void()> fn) { fn(); };
    double sink = 0;
    const auto ask = [&] {
        service->reading(oslo, false, {}, inlineTarget, [&sink](DockWeatherService::Result result) {
            // Any other outcome yields a null pointer here. Throwing ends the run, so failed
            // answers are never timed as readings.
            const auto *reading = std::get_if<DockWeatherReading>(&result);
            if (reading == nullptr) {
                throw std::runtime_error("the weather benchmark got no reading");
            }
            sink += reading->temperature;
        });
    };
    ask(); // the download that fills the entry

    // Decoded once outside the timing; std::get throws if the reply was not read as a forecast.
    const auto forecast = std::get<Forecast>(decodeForecast(body));
    const auto bareScan = [&] {
        // Starting from infinity lets the first readable time win. At 03:20 the 03:00 step is
        // 1,200 seconds away and the 04:00 step 2,400, so the temperature is 0.3. The strict
        // comparison would keep the earlier step on a tie.
        double best = INFINITY;
        double temperature = 0;
        for (const Forecast::Step &step : forecast.timeseries) {
            const std::optional<double> time = parseInternetDateTimeUTC(step.time);
            if (time && std::fabs(*time - now) < best) {
                best = std::fabs(*time - now);
                temperature = step.airTemperature;
            }
        }
        sink += temperature;
    };

    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int i = 0; i < 10'000; ++i) {
                    ask();
                }
            },
            [&] {
                for (int i = 0; i < 10'000; ++i) {
                    bareScan();
                }
            });
    }
    benchmark::DoNotOptimize(sink);
    // The figure covers all 10,000 readings of a block, so 5 ms means 500 ns for each.
    state.counters["readings_ms"] = times.firstMedian() * 1000;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WeatherReadingsFromAFreshEntry)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WeatherDecodeReply(benchmark::State &state) {
    const std::string body = replyBody();
    std::size_t sink = 0;
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int i = 0; i < 1000; ++i) {
                    // The sizes only keep the results in use. A text that fails to decode makes
                    // std::get throw and ends the run.
                    sink += std::get<Forecast>(decodeForecast(body)).timeseries.size();
                }
            },
            [&] {
                for (int i = 0; i < 1000; ++i) {
                    // Adds 3 each time, for the top-level keys type, geometry and properties.
                    sink += nlohmann::json::parse(body).size();
                }
            });
    }
    benchmark::DoNotOptimize(sink);
    // With 1,000 decodes in a block, this number also reads as microseconds for each reply.
    state.counters["decode_ms"] = times.firstMedian() * 1000;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WeatherDecodeReply)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
