/*
 * Drives a scripted HTTP client on virtual time and checks what its callers hear. Addresses are
 * scripted first, then requests go out with a recording callback, and the test moves the clock to
 * let the answers arrive through a serial queue taken from that same virtual time. The recorded
 * outcomes stand in order of arrival, which differs from the order of the requests.
 */
#include "platform/sim/SimulatedHttpClient.h"

#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

class SimulatedHttpClientTest : public ::testing::Test {
  protected:
    // Collects each outcome with the virtual time it arrived at.
    std::function<void(HttpOutcome)> record() {
        // The lambda holds the fixture's this pointer and reads the clock when the outcome is
        // delivered, so the second value of the pair is the arrival time and not the time of the
        // request.
        return [this](HttpOutcome outcome) {
            outcomes.emplace_back(std::move(outcome), time.clock().monotonic());
        };
    }

    VirtualTime time;
    std::shared_ptr<SerialQueue> queue = time.queues().serial("Moorlane.http");
    // Declared after time and queue because it is built from the queue, which in turn comes from
    // time.
    SimulatedHttpClient http{queue};
    std::vector<std::pair<HttpOutcome, double>> outcomes;
};

TEST_F(SimulatedHttpClientTest, AnswersByAddressAfterTheScriptedDelayAndLogsEveryRequest) {
    const double start = time.clock().monotonic();
    http.script("https://example.org/a",
                {.status = 200, .headers = {{"Expires", "soon"}}, .body = "{}", .delay = 0.5});
    http.script("https://example.org/b",
                {.delay = 2, .error = UrlError{UrlErrorKind::networkConnectionLost, "gone"}});
    http.get({.url = "https://example.org/b", .timeout = 3}, record());
    http.get({.url = "https://example.org/a", .headers = {{"Accept", "x"}}}, record());
    http.get({.url = "https://example.org/none"}, record());
    EXPECT_TRUE(outcomes.empty());

    // The request for /none was made last and has no script, yet it comes first: its
    // cannotFindHost needs no delay, while /a arrives at 0.5 s.
    time.advance(0.5);
    ASSERT_EQ(outcomes.size(), 2U);
    EXPECT_EQ(std::get<UrlError>(outcomes[0].first).kind, UrlErrorKind::cannotFindHost);
    const auto &a = std::get<HttpResponse>(outcomes[1].first);
    EXPECT_EQ(a.body, "{}");
    EXPECT_EQ(outcomes[1].second, start + 0.5);
    // 0.5 + 1.5 reaches the 2 s delay of /b, still below its 3 s timeout, so the scripted error is
    // what arrives.
    time.advance(1.5);
    ASSERT_EQ(outcomes.size(), 3U);
    EXPECT_EQ(std::get<UrlError>(outcomes[2].first).kind, UrlErrorKind::networkConnectionLost);

    const auto log = http.requests();
    ASSERT_EQ(log.size(), 3U);
    EXPECT_EQ(log[0].url, "https://example.org/b");
    EXPECT_EQ(log[0].timeout, 3);
    EXPECT_EQ(log[1].headers, (std::vector<HttpHeaderField>{{"Accept", "x"}}));
}

TEST_F(SimulatedHttpClientTest, KeepsTheClientsPromisesOnHeadCapAndCancellation) {
    http.script("https://example.org/big",
                {.status = 200, .body = std::string(10, 'x'), .delay = 1});
    // The body has 10 bytes, one more than this cap of 9.
    http.get({.url = "https://example.org/big", .maxBytes = 9}, record());
    HttpRequest judged{.url = "https://example.org/big"};
    judged.onHead = [](const HttpResponseHead &) { return HttpHeadDecision::finishEmpty(); };
    http.get(std::move(judged), record());
    const HttpTaskID cancelled = http.get({.url = "https://example.org/big"}, record());
    http.get({.url = "https://example.org/big", .headers = {{"A", "b\r\nc"}}}, record());
    http.cancel(cancelled);
    // Neither the header holding a line break nor the cancellation calls back inline; both
    // outcomes wait until the queue is run.
    EXPECT_TRUE(outcomes.empty());
    time.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 2U);
    EXPECT_EQ(std::get<UrlError>(outcomes[0].first).kind, UrlErrorKind::other);
    EXPECT_EQ(std::get<UrlError>(outcomes[1].first).kind, UrlErrorKind::cancelled);
    time.advance(1);
    ASSERT_EQ(outcomes.size(), 4U);
    EXPECT_EQ(std::get<UrlError>(outcomes[2].first).kind, UrlErrorKind::dataLengthExceedsMaximum);
    EXPECT_EQ(std::get<HttpResponse>(outcomes[3].first).body, "");
    // Cancelling a task that already had its outcome must not deliver a second one, so the count
    // stays at 4.
    http.cancel(cancelled);
    time.runUntilIdle();
    EXPECT_EQ(outcomes.size(), 4U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
