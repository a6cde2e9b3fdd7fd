/*
 * Runs the weather service against a real HTTP client and a local TLS server, while the service's
 * queue and clock belong to virtual time. A question goes from ask() through the service and
 * CountingTransport to the server on real threads, and its result is taken up when the test next
 * runs the virtual time. settle() joins the two worlds, and gates hold replies back so that a test
 * can act while a request is running. Server and transport counts are totals since the test began,
 * so the tests also show which questions needed no network.
 */
#include "weather/DockWeatherService.h"

#include "foundation/Time.h"
#include "platform/sim/VirtualTime.h"
#include "weather/ForecastHost.h"

#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/net/LoopbackTlsServer.h"
#include "tests/platform/net/RealHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::LoopbackTlsServer;
using testing::ScriptedReply;
using testing::TestGate;

// Waits on real threads (the HTTP client's), bounded generously for a loaded machine.
constexpr double promptly = 20.0;

// The real transport, counting the answers it has handed back, so that a test can wait for the
// network and then drive the virtual time that the service runs on.
class CountingTransport final : public DockWeatherTransport {
  public:
    explicit CountingTransport(std::shared_ptr<DockWeatherTransport> inner)
        : inner_(std::move(inner)) {}

    void data(const ForecastRequest &request, platform::CancelToken cancel,
              std::function<void(DockWeatherTransportResult)> done) override {
        // The result is handed on before it is counted, so a test released by waitAnswered() knows
        // that the service already has it. The callback keeps a bare this, so the transport must
        // outlive its requests.
        inner_->data(request, std::move(cancel),
                     [this, done = std::move(done)](DockWeatherTransportResult result) {
                         done(std::move(result));
                         {
                             const std::lock_guard lock(mutex_);
                             ++answered_;
                         }
                         changed_.notify_all();
                     });
    }
    // The count is never reset, so callers pass the total since the start, not the number of new
    // answers. Failed requests count too. The condition is checked before sleeping, so an answer
    // that came early is not missed; false means that the time ran out.
    bool waitAnswered(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(promptly),
                                 [&] { return answered_ >= count; });
    }

  private:
    std::shared_ptr<DockWeatherTransport> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t answered_ = 0;
};

// One call's answer, written on the service's queue and read by the test.
struct Answer {
    std::mutex mutex;
    std::optional<DockWeatherService::Result> result;

    bool arrived() {
        const std::lock_guard lock(mutex);
        return result.has_value();
    }
    // Call this once an answer has arrived. A failure in place of a reading is reported by the
    // check, and then std::get throws.
    DockWeatherReading reading() {
        const std::lock_guard lock(mutex);
        EXPECT_TRUE(result && std::holds_alternative<DockWeatherReading>(*result));
        return std::get<DockWeatherReading>(*result);
    }
    WeatherFailure failure() {
        const std::lock_guard lock(mutex);
        EXPECT_TRUE(result && std::holds_alternative<WeatherFailure>(*result));
        return std::get<WeatherFailure>(*result);
    }
    std::string message() {
        // failure() takes the lock itself. Locking here as well would deadlock, because std::mutex
        // is not recursive.
        const WeatherFailure failure = this->failure();
        const auto *error = std::get_if<DockWeatherError>(&failure);
        return error != nullptr ? error->message() : "(another failure)";
    }
};

// Whole degrees apart, so no two indexes round to the same place: index 0 is latitude 10 and index
// 32 is latitude 42.
DockWeatherLocation place(int index) { return {"", 10.0 + index, 20.0}; }

class WeatherServiceTest : public ::testing::Test {
  protected:
    // Used for each request that has no scripted reply. The body needs start, which is ready
    // because members are initialized before the constructor's body runs.
    WeatherServiceTest() { server.setDefaultReply({.pieces = {forecastBody(12)}}); }

    // Hourly steps from the start of the virtual wall clock, temperatures 0, 1, 2, ...
    std::string forecastBody(int hours) {
        nlohmann::json steps = nlohmann::json::array();
        // The hour is both the temperature and the number in the symbol code, so a reading shows
        // which step it was taken from: hour 1 gives 1 degree and "step1".
        for (int hour = 0; hour < hours; ++hour) {
            steps.push_back(
                {{"time", iso8601UTC(start + hour * 3600.0)},
                 {"data",
                  {{"instant", {{"details", {{"air_temperature", hour}}}}},
                   {"next_1_hours",
                    {{"summary", {{"symbol_code", "step" + std::to_string(hour)}}}}}}}});
        }
        return nlohmann::json{{"properties", {{"timeseries", steps}}}}.dump();
    }

    std::shared_ptr<Answer> ask(const DockWeatherLocation &location, bool force = false,
                                platform::CancelToken cancel = {}) {
        // Shared with the callback, so a test may drop the returned pointer before the answer
        // comes. The question makes progress when the virtual time is run, which is left to the
        // caller.
        auto answer = std::make_shared<Answer>();
        service->reading(
            location, force, std::move(cancel), [](std::function<void()> fn) { fn(); },
            [answer](DockWeatherService::Result result) {
                const std::lock_guard lock(answer->mutex);
                answer->result = std::move(result);
            });
        return answer;
    }

    std::optional<DockWeatherReading> cached(const DockWeatherLocation &location) {
        std::optional<DockWeatherReading> found;
        bool answered = false;
        service->cached(
            location, [](std::function<void()> fn) { fn(); },
            [&](std::optional<DockWeatherReading> reading) {
                found = std::move(reading);
                answered = true;
            });
        // Runs whatever else is waiting on the virtual time as well. Asking this way also counts
        // as a use of the place, which matters for what is evicted next.
        time.runUntilIdle();
        EXPECT_TRUE(answered);
        return found;
    }

    // Lets the service start what was asked, waits until the transport has answered `total`
    // requests in all, and lets the service take the answers.
    void settle(std::size_t total) {
        // Without this first run the request would not have been sent, and the wait below would
        // last its full time in vain. The second run lets the service process what the transport
        // delivered. A failed ASSERT leaves only this helper, not the test that called it.
        time.runUntilIdle();
        ASSERT_TRUE(transport->waitAnswered(total));
        time.runUntilIdle();
    }

    // The members build on one another in this order: the server uses the folder, start reads the
    // clock of time, the transport needs the server's port and certificate file, and the service
    // needs the transport and time.
    platform::TemporaryFolder folder;
    LoopbackTlsServer server{folder.path(), {.host = std::string(forecastHost)}};
    platform::sim::VirtualTime time;
    // Midnight UTC, the moment of the first forecast step. Tests give their expected times as
    // offsets from it.
    const double start = time.clock().wall();
    std::shared_ptr<CountingTransport> transport =
        std::make_shared<CountingTransport>(std::make_shared<URLSessionDockWeatherTransport>(
            testing::realHttpClient({server.port(), server.caFile()}), 20));
    // Freshness, back-off and the choice of a step all follow this clock, so they change when a
    // test advances the time and not while it waits for the network.
    std::shared_ptr<DockWeatherService> service =
        DockWeatherService::make(transport, time.queues().serial("Moorlane.weather"),
                                 [this] { return time.clock().wall(); });
};

TEST_F(WeatherServiceTest, PlacesThatRoundAlikeShareOneEntry) {
    // Both round to 59.91 and 10.75, although neither coordinate is equal.
    const DockWeatherLocation oslo{"Oslo", 59.9139, 10.7522};
    const DockWeatherLocation nearby{"Oslo S", 59.9141, 10.7498};
    EXPECT_FALSE(cached(oslo));
    const auto first = ask(oslo);
    settle(1);
    const auto second = ask(nearby);
    // No settle() here: the answer comes from the stored entry, so there is no new transport
    // answer to wait for.
    time.runUntilIdle();
    EXPECT_EQ(second->reading(), first->reading());
    EXPECT_EQ(first->reading().symbolCode, "step0");
    EXPECT_EQ(cached(nearby), first->reading());
    EXPECT_EQ(server.requestCount(), 1U);
    // The rounded coordinates are also what is sent, so the request does not carry the exact
    // position.
    EXPECT_EQ(server.lastRequest()->target,
              "/weatherapi/locationforecast/2.0/compact?lat=59.91&lon=10.75");
    EXPECT_FALSE(server.lastRequest()->header("If-Modified-Since"));

    const auto invalid = ask({"", 91, 0});
    time.runUntilIdle();
    EXPECT_EQ(invalid->message(), "Choose a valid weather location");
    EXPECT_FALSE(cached({"", 91, 0}));
}

TEST_F(WeatherServiceTest, TheReadingFollowsTheClockBetweenDownloads) {
    // Steps at 00:00, 01:00 and 02:00; fresh until 06:00.
    server.script({.headers = {{"Expires", "Thu, 01 Jan 2026 06:00:00 GMT"},
                               {"Last-Modified", "Wed, 31 Dec 2025 23:00:00 GMT"}},
                   .pieces = {forecastBody(3)}});
    const auto first = ask(place(0));
    settle(1);
    const DockWeatherReading fetched = first->reading();
    EXPECT_EQ(fetched.expiresAt, start + 6 * 3600);

    // Now 01:00. The step is chosen anew from the stored download, so time, temperature and symbol
    // move on, while the fields that describe the download stay as they were.
    time.advance(3600);
    const auto later = ask(place(0));
    time.runUntilIdle();
    const DockWeatherReading moved = later->reading();
    EXPECT_EQ(moved.forecastTime, start + 3600);
    EXPECT_EQ(moved.temperature, 1);
    EXPECT_EQ(moved.symbolCode, "step1");
    EXPECT_EQ(moved.fetchedAt, fetched.fetchedAt);
    EXPECT_EQ(moved.expiresAt, fetched.expiresAt);
    EXPECT_EQ(moved.lastModified, fetched.lastModified);

    // 04:59:59, the last step still within three hours.
    time.advance(14399);
    // The last step, at 02:00, is 10,799 seconds old here. One second later it is 10,800, exactly
    // three hours, and that is already too old.
    EXPECT_EQ(cached(place(0))->forecastTime, start + 2 * 3600);
    // 05:00: out of date, and still fresh, so the network is not asked.
    time.advance(1);
    const auto stale = ask(place(0));
    time.runUntilIdle();
    EXPECT_EQ(stale->message(), "Weather forecast is out of date");
    EXPECT_FALSE(cached(place(0)));
    EXPECT_EQ(server.requestCount(), 1U);
}

TEST_F(WeatherServiceTest, ConcurrentAndForcedCallsMakeOneRequest) {
    auto gate = std::make_shared<TestGate>();
    server.script({.pieces = {forecastBody(2)}, .gateBeforeHeaders = gate});
    const auto first = ask(place(0));
    const auto forced = ask(place(0), true);
    // Rounds to 10.00 and 20.00, the same entry as place(0).
    const auto rounded = ask({"", 10.001, 19.999});
    time.runUntilIdle();
    // Waits until the request is at the server and held by the gate. All three questions are then
    // tied to one running request, and even the forced one starts no second.
    ASSERT_TRUE(server.waitForRequests(1, promptly));
    EXPECT_FALSE(first->arrived());
    gate->open();
    settle(1);
    EXPECT_EQ(first->reading(), forced->reading());
    EXPECT_EQ(first->reading(), rounded->reading());
    EXPECT_EQ(server.requestCount(), 1U);
}

TEST_F(WeatherServiceTest, ThirtyTwoRequestsInFlightRefuseAThirtyThirdPlace) {
    auto gate = std::make_shared<TestGate>();
    server.setDefaultReply({.pieces = {forecastBody(2)}, .gateBeforeHeaders = gate});
    std::vector<std::shared_ptr<Answer>> held;
    for (int index = 0; index < 32; ++index) {
        held.push_back(ask(place(index)));
    }
    time.runUntilIdle();
    ASSERT_TRUE(server.waitForRequests(32, promptly));
    const auto refused = ask(place(32));
    // Forced, and asked while the limit is reached, yet not refused: it joins the request already
    // running for place 5 and needs no new one.
    const auto joined = ask(place(5), true);
    time.runUntilIdle();
    EXPECT_EQ(refused->message(), "Too many weather requests. Try again later.");
    EXPECT_FALSE(joined->arrived());
    gate->open();
    settle(32);
    for (const auto &answer : held) {
        EXPECT_EQ(answer->reading().symbolCode, "step0");
    }
    EXPECT_EQ(joined->reading(), held[5]->reading());
    EXPECT_EQ(server.requestCount(), 32U);
    // Nothing was recorded for the refused place.
    EXPECT_FALSE(cached(place(32)));
}

TEST_F(WeatherServiceTest, AFailureIsAnsweredWithoutNetworkForTenMinutes) {
    const auto first = ask(place(0));
    settle(1);
    const DockWeatherReading good = first->reading();

    // The default reply has no "Expires" header, and after 600 seconds its reading is no longer
    // fresh, so the next question goes to the network.
    time.advance(600);
    server.script({.status = 500});
    const auto failed = ask(place(0));
    settle(2);
    EXPECT_EQ(failed->message(), "Weather unavailable. Try again later.");

    // 1,199 seconds after the start and 599 after the failure, one second before the back-off
    // ends. The earlier reading is still offered by cached(), because the failure did not replace
    // it, and it is unchanged because the first hour has not passed.
    time.advance(599);
    const auto again = ask(place(0));
    time.runUntilIdle();
    EXPECT_EQ(again->failure(), failed->failure());
    EXPECT_EQ(cached(place(0)), good);
    EXPECT_EQ(server.requestCount(), 2U);

    // A forced call asks at once, and its success ends the back-off.
    const auto forced = ask(place(0), true);
    settle(3);
    EXPECT_EQ(forced->reading().fetchedAt, start + 1199);
    EXPECT_EQ(server.requestCount(), 3U);
    // The stored reading's "Last-Modified" is sent back only when there was one.
    EXPECT_FALSE(server.lastRequest()->header("If-Modified-Since"));
}

TEST_F(WeatherServiceTest, ABackOffEndsAfterTenMinutes) {
    server.script({.status = 500});
    const auto failed = ask(place(0));
    settle(1);
    EXPECT_EQ(failed->message(), "Weather unavailable. Try again later.");
    EXPECT_FALSE(cached(place(0)));
    // Exactly 600 seconds is enough to ask again. The scripted 500 was used up by the first
    // request, so this one gets the default reply.
    time.advance(600);
    const auto retried = ask(place(0));
    settle(2);
    EXPECT_EQ(retried->reading().symbolCode, "step0");
}

TEST_F(WeatherServiceTest, ACancelledWaiterStillWaitsAndTheOutcomeIsKept) {
    auto gate = std::make_shared<TestGate>();
    server.script({.pieces = {forecastBody(2)}, .gateBeforeHeaders = gate});
    platform::CancelToken token;
    const auto cancelled = ask(place(0), false, token);
    const auto other = ask(place(0));
    time.runUntilIdle();
    ASSERT_TRUE(server.waitForRequests(1, promptly));
    token.cancel();
    time.runUntilIdle();
    // Cancelling does not answer the waiter early. It learns of its cancellation when the shared
    // request ends, and the other waiter still gets the reading.
    EXPECT_FALSE(cancelled->arrived());
    gate->open();
    settle(1);
    EXPECT_TRUE(isCancellation(cancelled->failure()));
    EXPECT_EQ(other->reading().symbolCode, "step0");
    EXPECT_EQ(cached(place(0)), other->reading());

    // When the request fails, a cancelled waiter gets its failure.
    auto failing = std::make_shared<TestGate>();
    server.script({.status = 500, .gateBeforeHeaders = failing});
    platform::CancelToken second;
    // Forced, since the fresh reading stored above would otherwise answer without a request.
    const auto forced = ask(place(0), true, second);
    time.runUntilIdle();
    ASSERT_TRUE(server.waitForRequests(2, promptly));
    second.cancel();
    failing->open();
    settle(2);
    EXPECT_EQ(forced->message(), "Weather unavailable. Try again later.");

    // A caller cancelled before it asks gets a cancellation and sends nothing.
    platform::CancelToken early;
    early.cancel();
    // A place with nothing stored, so a question that was not cancelled would have needed the
    // network. The count staying at 2 shows that none was sent.
    const auto refused = ask(place(1), false, early);
    time.runUntilIdle();
    EXPECT_TRUE(isCancellation(refused->failure()));
    EXPECT_EQ(server.requestCount(), 2U);
}

TEST_F(WeatherServiceTest, TheLeastRecentlyUsedPlaceLeavesAndUseProtectsAPlace) {
    // One after the other, so that the order of use is the order asked.
    for (int index = 0; index < 32; ++index) {
        // Settling after each question makes the total index + 1 and fills all 32 entries, with
        // place 0 the oldest.
        ask(place(index));
        settle(index + 1);
    }
    // The first asked is used again; the second is now the least recently used.
    ASSERT_TRUE(cached(place(0)));
    ask(place(32));
    settle(33);
    // These checks change the order of use but add no place, so they cannot evict one another.
    EXPECT_TRUE(cached(place(0)));
    EXPECT_FALSE(cached(place(1)));
    EXPECT_TRUE(cached(place(2)));
    EXPECT_TRUE(cached(place(32)));
}

TEST_F(WeatherServiceTest, AnEntryEvictedWhileItsRequestRunsIsStoredAgain) {
    ask(place(0));
    settle(1);
    auto gate = std::make_shared<TestGate>();
    server.script({.headers = {{"Last-Modified", "Thu, 01 Jan 2026 00:00:00 GMT"}},
                   .pieces = {forecastBody(2)},
                   .gateBeforeHeaders = gate});
    const auto forced = ask(place(0), true);
    time.runUntilIdle();
    // The scripted reply must be taken by place 0 before the others ask, or one of them would
    // receive it and be held at the gate.
    ASSERT_TRUE(server.waitForRequests(2, promptly));
    for (int index = 1; index <= 31; ++index) {
        ask(place(index));
    }
    // One answer from the start and 31 from these places make 32; the gated request is not among
    // them. Places 0 to 31 now fill the store, so place 32 pushes out place 0, the least recently
    // used, while its request is still running.
    settle(32);
    ask(place(32));
    settle(33);
    EXPECT_FALSE(cached(place(0)));
    gate->open();
    settle(34);
    // The default reply has no "Last-Modified", so this value proves that the reading came from
    // the gated request. The same reading is then found in the store again.
    EXPECT_EQ(forced->reading().lastModified, "Thu, 01 Jan 2026 00:00:00 GMT");
    EXPECT_EQ(cached(place(0)), forced->reading());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
