// The one object through which the application obtains weather. Given a place it yields a
// DockWeatherReading (the forecast step nearest to the present), answering from a cache of 32
// forecasts until the service's expiry, joining concurrent calls for one place into one request,
// allowing at most 32 requests in flight, and answering with a failure for ten minutes after a
// failed request instead of asking the network again. Between downloads the reading follows the
// hourly steps of the stored forecast.
//
//     auto &service = DockWeatherService::shared();
//     const auto onMain = [&loop](std::function<void()> fn) { loop.post(std::move(fn)); };
//     service.reading(place, /*force=*/false, token, onMain, [](DockWeatherService::Result r) {
//         if (auto *failure = std::get_if<WeatherFailure>(&r); failure && isCancellation(*failure))
//             return;                                    // never shown
//         ...
//     });
//
// All state lives on one serial queue, "Moorlane.weather": every operation and every
// continuation (the transport's answer) runs there, one at a time, so each step between two
// waits is uninterrupted, and waiting for the network leaves the queue free. Results reach the
// caller through the `ResultTarget` it names (the main loop for the weather store). A caller
// cancelled while waiting still waits for the request's end; the request itself is never
// cancelled and always caches its outcome. Places are keyed by their request address, so places
// whose coordinates round to the same two decimals share one entry.
#pragma once

#include "core/model/DockWeatherLocation.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/Sync.h"
#include "weather/DockWeatherReading.h"
#include "weather/DockWeatherTransport.h"
#include "weather/Forecast.h"
#include "weather/WeatherFailure.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace moorlane {

class DockWeatherService : public std::enable_shared_from_this<DockWeatherService> {
  public:
    static constexpr std::size_t maximumCacheEntries = 32;
    static constexpr std::size_t maximumPendingRequests = 32;
    static constexpr std::size_t maximumForecastEntries = 256;
    static constexpr double failureBackOff = 600;
    static constexpr std::string_view attribution =
        "Weather data: MET Norway (CC BY 4.0). Temperature rounded for display.";

    using Result = std::variant<DockWeatherReading, WeatherFailure>;
    // Runs a result callback where the caller wants it (posts it to its loop or queue).
    using ResultTarget = std::function<void(std::function<void()>)>;
    // Wall seconds.
    using Now = std::function<double()>;

    static std::shared_ptr<DockWeatherService> make(std::shared_ptr<DockWeatherTransport> transport,
                                                    std::shared_ptr<platform::SerialQueue> queue,
                                                    Now now);
    // Made on first use over the current platform record: the HTTP module's client with a
    // time-out of 20 seconds, the queue "Moorlane.weather" and the wall clock. Lives for the
    // process.
    static DockWeatherService &shared();

    // The request for a place (Part of the service's static interface).
    static std::variant<ForecastRequest, DockWeatherError>
    request(const DockWeatherLocation &location, const std::optional<std::string> &lastModified);
    static const std::string &userAgent();
    static std::optional<double> httpDate(const std::optional<std::string> &text);

    // The last reading for a place without asking the network; none for an invalid or unknown
    // place, or when the stored forecast has nothing near the present.
    void cached(const DockWeatherLocation &location, ResultTarget target,
                std::function<void(std::optional<DockWeatherReading>)> done);
    // A reading for a place; `force` skips the cache (it still joins a running request).
    void reading(const DockWeatherLocation &location, bool force, platform::CancelToken cancel,
                 ResultTarget target, std::function<void(Result)> done);

    DockWeatherService(const DockWeatherService &) = delete;
    DockWeatherService &operator=(const DockWeatherService &) = delete;
    ~DockWeatherService();

  private:
    struct Entry {
        std::optional<DockWeatherReading> reading{};
        std::shared_ptr<const Forecast> forecast{};
        double nextAttempt = 0;
        std::optional<WeatherFailure> failure{};
    };
    struct Waiter {
        platform::CancelToken cancel{};
        ResultTarget target{};
        std::function<void(Result)> done{};
    };
    struct Job {
        std::vector<Waiter> waiters{};
    };

    DockWeatherService(std::shared_ptr<DockWeatherTransport> transport,
                       std::shared_ptr<platform::SerialQueue> queue, Now now);

    // On the queue.
    std::optional<DockWeatherReading> cachedNow(const DockWeatherLocation &location);
    void readingNow(const DockWeatherLocation &location, bool force, Waiter waiter);
    void fetch(const DockWeatherLocation &location, const std::string &key);
    void fetched(const std::string &key, const Entry &previous, DockWeatherTransportResult result);
    void store(Entry entry, const std::string &key);
    void touchCacheKey(const std::string &key);
    std::variant<DockWeatherReading, DockWeatherError> refresh(Entry &entry);
    static void deliver(const Waiter &waiter, Result result);

    std::unordered_map<std::string, Entry> cache_{};
    // Least recently used first.
    std::vector<std::string> cacheOrder_{};
    std::map<std::string, std::shared_ptr<Job>> pending_{};
    const std::shared_ptr<DockWeatherTransport> transport_{};
    const std::shared_ptr<platform::SerialQueue> queue_{};
    const Now now_{};
};

} // namespace moorlane
