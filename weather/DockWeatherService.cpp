/*
 * Answers weather requests per place from an in-memory cache, and fetches a forecast when the
 * cached one is due or the caller forces it. The public calls for readings hop onto one serial
 * queue, where the cache, its usage order and the table of running jobs are used without a lock;
 * answers leave through the caller's target. A request the cache cannot answer joins the running
 * job for the same address or starts one. The transport's answer returns to the queue, updates the
 * cache and goes to the waiters of that job.
 */
#include "weather/DockWeatherService.h"

#include "platform/Platform.h"
#include "platform/net/HttpModule.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Queues.h"
#include "weather/ForecastExchange.h"

#include <algorithm>

namespace moorlane {

// The service must be owned by a shared_ptr from the start: queued work takes shared_from_this(),
// which throws without such an owner.
std::shared_ptr<DockWeatherService>
DockWeatherService::make(std::shared_ptr<DockWeatherTransport> transport,
                         std::shared_ptr<platform::SerialQueue> queue, Now now) {
    return std::shared_ptr<DockWeatherService>(
        new DockWeatherService(std::move(transport), std::move(queue), std::move(now)));
}

DockWeatherService::DockWeatherService(std::shared_ptr<DockWeatherTransport> transport,
                                       std::shared_ptr<platform::SerialQueue> queue, Now now)
    : transport_(std::move(transport)), queue_(std::move(queue)), now_(std::move(now)) {}

DockWeatherService::~DockWeatherService() = default;

DockWeatherService &DockWeatherService::shared() {
    // Never destroyed: requests may still answer while the process ends.
    static DockWeatherService *service =
        [] {
            platform::Platform &record = platform::Platform::current();
            platform::Clock *clock = record.clock.get();
            auto transport = std::make_shared<URLSessionDockWeatherTransport>(
                platform::HttpModule::makeClient(), URLSessionDockWeatherTransport::timeout);
            auto made = make(std::move(transport), record.queues->serial("Moorlane.weather"),
                             [clock] { return clock->wall(); });
            // The shared_ptr itself is kept on the heap, not just the object, so an owner remains
            // and shared_from_this() keeps working.
            return new std::shared_ptr<DockWeatherService>(std::move(made));
        }()
            ->get();
    return *service;
}

std::variant<ForecastRequest, DockWeatherError>
DockWeatherService::request(const DockWeatherLocation &location,
                            const std::optional<std::string> &lastModified) {
    return ForecastExchange::request(location, lastModified);
}

const std::string &DockWeatherService::userAgent() { return ForecastExchange::userAgent(); }

std::optional<double> DockWeatherService::httpDate(const std::optional<std::string> &text) {
    return ForecastExchange::httpDate(text);
}

void DockWeatherService::cached(const DockWeatherLocation &location, ResultTarget target,
                                std::function<void(std::optional<DockWeatherReading>)> done) {
    queue_->async([self = shared_from_this(), location, target = std::move(target),
                   done = std::move(done)]() mutable {
        std::optional<DockWeatherReading> result = self->cachedNow(location);
        target([done = std::move(done), result = std::move(result)]() mutable {
            done(std::move(result));
        });
    });
}

void DockWeatherService::reading(const DockWeatherLocation &location, bool force,
                                 platform::CancelToken cancel, ResultTarget target,
                                 std::function<void(Result)> done) {
    queue_->async(
        [self = shared_from_this(), location, force,
         waiter = Waiter{std::move(cancel), std::move(target), std::move(done)}]() mutable {
            self->readingNow(location, force, std::move(waiter));
        });
}

// Copies the completion out of the waiter and leaves it to the target where the caller's code
// runs.
void DockWeatherService::deliver(const Waiter &waiter, Result result) {
    waiter.target(
        [done = waiter.done, result = std::move(result)]() mutable { done(std::move(result)); });
}

// Starts no fetch and does not look at nextAttempt, so an entry past its time can still answer.
std::optional<DockWeatherReading>
DockWeatherService::cachedNow(const DockWeatherLocation &location) {
    const std::optional<std::string> key = ForecastExchange::address(location);
    if (!key) {
        return std::nullopt;
    }
    const auto found = cache_.find(*key);
    if (found == cache_.end() || !found->second.reading) {
        return std::nullopt;
    }
    touchCacheKey(*key);
    Entry &entry = found->second;
    // After a failure the last good reading is shown as it was, whatever its age.
    if (entry.failure) {
        return entry.reading;
    }
    if (!entry.forecast) {
        return std::nullopt;
    }
    auto refreshed = refresh(entry);
    if (auto *reading = std::get_if<DockWeatherReading>(&refreshed)) {
        return std::move(*reading);
    }
    return std::nullopt;
}

void DockWeatherService::readingNow(const DockWeatherLocation &location, bool force,
                                    Waiter waiter) {
    if (waiter.cancel.isCancelled()) {
        deliver(waiter, WeatherFailure(WeatherCancelled{}));
        return;
    }
    // The key is the address of the request for the place; the whole request is built only
    // when one is sent.
    const std::optional<std::string> address = ForecastExchange::address(location);
    if (!address) {
        deliver(waiter,
                WeatherFailure(DockWeatherError::unavailable("Choose a valid weather location")));
        return;
    }
    const std::string &key = *address;
    const double now = now_();

    if (!force) {
        const auto found = cache_.find(key);
        // nextAttempt is the expiry after a success and the end of the back-off after a failure.
        // The comparison is strict: with nextAttempt 1000, a call at 999 is answered here and one
        // at 1000 goes on to fetch.
        if (found != cache_.end() && now < found->second.nextAttempt) {
            touchCacheKey(key);
            Entry &entry = found->second;
            // Within the back-off the caller gets the stored failure, even if an older reading
            // exists; cachedNow gives that reading.
            if (entry.failure) {
                deliver(waiter, *entry.failure);
                return;
            }
            auto refreshed = refresh(entry);
            if (auto *error = std::get_if<DockWeatherError>(&refreshed)) {
                deliver(waiter, WeatherFailure(std::move(*error)));
            } else {
                deliver(waiter, std::move(std::get<DockWeatherReading>(refreshed)));
            }
            return;
        }
    }

    // Forced calls join too, so one address has at most one job running. Tested before the limit,
    // since joining adds no job.
    if (const auto running = pending_.find(key); running != pending_.end()) {
        running->second->waiters.push_back(std::move(waiter));
        return;
    }
    // Counts jobs, not waiters. This refusal is not stored, so a later call may try at once.
    if (pending_.size() >= maximumPendingRequests) {
        deliver(waiter, WeatherFailure(DockWeatherError::unavailable(
                            "Too many weather requests. Try again later.")));
        return;
    }
    auto job = std::make_shared<Job>();
    job->waiters.push_back(std::move(waiter));
    // Entered before anything can answer: the transport's answer comes back through the queue.
    pending_.emplace(key, std::move(job));
    fetch(location, key);
}

void DockWeatherService::fetch(const DockWeatherLocation &location, const std::string &key) {
    // A snapshot by value: the cache entry may be changed or evicted while the transfer runs. It
    // stays empty for a new address.
    Entry previous;
    if (const auto found = cache_.find(key); found != cache_.end()) {
        previous = found->second;
        touchCacheKey(key);
    }
    const std::optional<std::string> lastModified =
        previous.reading ? previous.reading->lastModified : std::nullopt;
    auto made = request(location, lastModified);
    if (auto *error = std::get_if<DockWeatherError>(&made)) {
        // Runs within the same queue task and answers the waiters, so the job must already be in
        // pending_.
        fetched(key, previous, WeatherFailure(std::move(*error)));
        return;
    }
    // The job is the service's own: no caller's cancellation reaches it.
    transport_->data(std::get<ForecastRequest>(made), platform::CancelToken(),
                     [weak = weak_from_this(), queue = queue_, key,
                      previous](DockWeatherTransportResult result) mutable {
                         // The weak pointer lets the service go while a transfer runs, so the
                         // queue is captured separately. If the service is gone, the result is
                         // dropped.
                         queue->async([weak, key = std::move(key), previous = std::move(previous),
                                       result = std::move(result)]() mutable {
                             if (const auto self = weak.lock()) {
                                 self->fetched(key, previous, std::move(result));
                             }
                         });
                     });
}

void DockWeatherService::fetched(const std::string &key, const Entry &previous,
                                 DockWeatherTransportResult result) {
    std::optional<WeatherFailure> failure;
    std::optional<DockWeatherReading> reading;
    if (auto *transferred = std::get_if<ForecastTransfer>(&result)) {
        auto handled = ForecastExchange::handleReply(*transferred, now_(), previous.reading,
                                                     previous.forecast);
        if (auto *reply = std::get_if<ForecastExchange::Reply>(&handled)) {
            reading = reply->reading;
            store(Entry{reply->reading, std::move(reply->forecast), reply->reading.expiresAt, {}},
                  key);
        } else {
            failure = std::move(std::get<WeatherFailure>(handled));
        }
    } else {
        failure = std::move(std::get<WeatherFailure>(result));
    }
    // A failure keeps the previous reading and forecast beside it, so cachedNow can still show the
    // reading. A cancelled transfer leaves the stored entry alone and sets no back-off.
    if (failure && !isCancellation(*failure)) {
        store(Entry{previous.reading, previous.forecast, now_() + failureBackOff, failure}, key);
    }

    // Taken out of the table before the waiters are answered, so a later call starts a new job
    // instead of joining a finished one.
    std::shared_ptr<Job> job;
    if (const auto found = pending_.find(key); found != pending_.end()) {
        job = std::move(found->second);
        pending_.erase(found);
    }
    if (!job) {
        return;
    }
    // A failure comes before the waiter's own cancellation. Without one the reading is set, as the
    // branches above fill exactly one of the two.
    for (const Waiter &waiter : job->waiters) {
        if (failure) {
            deliver(waiter, *failure);
        } else if (waiter.cancel.isCancelled()) {
            // The reading stays in the cache for the next call.
            deliver(waiter, WeatherFailure(WeatherCancelled{}));
        } else {
            deliver(waiter, *reading);
        }
    }
}

// Touching before the eviction puts the new key last. With room for two and the order A, B,
// storing C gives A, B, C and drops A.
void DockWeatherService::store(Entry entry, const std::string &key) {
    cache_.insert_or_assign(key, std::move(entry));
    touchCacheKey(key);
    while (cache_.size() > maximumCacheEntries && !cacheOrder_.empty()) {
        // A job still running for the evicted key stores its outcome again when it ends.
        cache_.erase(cacheOrder_.front());
        cacheOrder_.erase(cacheOrder_.begin());
    }
}

// Removing the key first keeps it in the list once: touching A in A, B, C gives B, C, A. The front
// is the least recently used.
void DockWeatherService::touchCacheKey(const std::string &key) {
    cacheOrder_.erase(std::remove(cacheOrder_.begin(), cacheOrder_.end(), key), cacheOrder_.end());
    cacheOrder_.push_back(key);
}

// Needs an entry with both a reading and a forecast, which are dereferenced untested. Picks the
// forecast step for the present time, so a cached reading moves on without a transfer.
std::variant<DockWeatherReading, DockWeatherError> DockWeatherService::refresh(Entry &entry) {
    auto step = ForecastExchange::currentStep(*entry.forecast, now_());
    if (auto *error = std::get_if<DockWeatherError>(&step)) {
        return std::move(*error);
    }
    const auto &chosen = std::get<ForecastExchange::CurrentStep>(step);
    // The expiry, fetch time and Last-Modified text are kept, so choosing another step does not
    // make the reading count as fresh for longer.
    DockWeatherReading refreshed = *entry.reading;
    refreshed.temperature = chosen.temperature;
    refreshed.symbolCode = chosen.symbolCode;
    refreshed.forecastTime = chosen.time;
    // Written back in place: no second touch and no eviction.
    entry.reading = refreshed;
    return refreshed;
}

} // namespace moorlane
