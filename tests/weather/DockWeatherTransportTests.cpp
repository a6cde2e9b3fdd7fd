/*
 * Drives the forecast transport with a real HTTP client against a TLS server on the loopback
 * interface, and checks what each request or reply turns into. The fixture starts a server under
 * the forecast host's name and gives the client its port and CA file. A test scripts a reply,
 * sends a request, and waits on an object that carries the result from the callback to the test's
 * thread. Gates hold back parts of a body, so an answer that arrives anyway cannot have depended
 * on them. A parameterised suite starts servers whose connection must fail, and the last test
 * compares addresses without a network.
 */
#include "weather/DockWeatherTransport.h"

#include "weather/ForecastHost.h"

#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/net/LoopbackTlsServer.h"
#include "tests/platform/net/RealHttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::LoopbackTlsServer;
using testing::ScriptedReply;
using testing::TestGate;
using Clock = std::chrono::steady_clock;

// What should happen at once, bounded generously for a loaded machine.
constexpr double promptly = 10.0;

// Carries a transport's result from whichever thread runs the callback to the test's thread. The
// mutex guards the result, the count and the time together, so a reader that sees a call counted
// also sees its result. The callback holds a pointer to this object, which must therefore outlive
// any call of it.
class Outcome {
  public:
    // A second call would overwrite the result and raise the count instead of being ignored, which
    // is what lets calls() expose a double delivery.
    std::function<void(DockWeatherTransportResult)> callback() {
        return [this](DockWeatherTransportResult result) {
            const std::lock_guard lock(mutex_);
            result_ = std::move(result);
            ++calls_;
            at_ = Clock::now();
            arrived_.notify_all();
        };
    }
    // The predicate looks at the count, so a callback that ran before the wait began still
    // satisfies it and a spurious wake-up does not. Returns false when the time runs out.
    bool wait(double seconds = promptly) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return calls_ > 0; });
    }
    // Requires a wait() that returned true, because the optional is empty until the first call.
    // The result is copied out under the lock.
    DockWeatherTransportResult result() {
        const std::lock_guard lock(mutex_);
        return *result_;
    }
    // std::get throws if the result holds the other alternative, so a wrong kind of answer ends
    // the test instead of passing unnoticed.
    WeatherFailure failure() { return std::get<WeatherFailure>(result()); }
    ForecastTransfer transfer() { return std::get<ForecastTransfer>(result()); }
    int calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    // The moment of the latest delivery, taken inside the callback, so the time the waiting thread
    // needs to wake up does not count.
    Clock::time_point at() {
        const std::lock_guard lock(mutex_);
        return at_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<DockWeatherTransportResult> result_;
    int calls_ = 0;
    Clock::time_point at_;
};

const std::string address = "https://" + std::string(forecastHost) +
                            "/weatherapi/locationforecast/2.0/compact?lat=1.00&lon=2.00";

// Builds a request the transport accepts. Method and body stay at their defaults, so a test can
// change one thing and know that this caused the refusal.
ForecastRequest forecastRequest(std::string url = address) {
    return ForecastRequest{
        .url = std::move(url),
        .headers = {{"User-Agent", "moorlane/0.1.0"}, {"Accept", "application/json"}}};
}

class ForecastTransportTest : public ::testing::Test {
  protected:
    // The base options are adjusted before the server starts. The client gets the port and CA file
    // of the running server, so the server has to exist first.
    explicit ForecastTransportTest(LoopbackTlsServer::Options options = {})
        : server(folder.path(), withHost(options)),
          client(testing::realHttpClient({server.port(), server.caFile()})) {}

    // Takes the options by value and replaces the host, so whatever else a test chose is kept.
    static LoopbackTlsServer::Options withHost(LoopbackTlsServer::Options options) {
        options.host = std::string(forecastHost);
        return options;
    }

    // Turns the asynchronous call into a blocking one, with a new transport each time over the
    // shared client. The wait is 10 seconds and the default time-out 20, so a request that merely
    // hangs is reported as "no answer" before its own time-out could produce a result.
    DockWeatherTransportResult fetch(const ForecastRequest &request, double timeout = 20) {
        URLSessionDockWeatherTransport transport(client, timeout);
        Outcome outcome;
        transport.data(request, {}, outcome.callback());
        if (!outcome.wait()) {
            ADD_FAILURE() << "no answer";
            // The test has already failed here; a cancellation is returned only so that the caller
            // has a value to examine.
            return WeatherFailure(WeatherCancelled{});
        }
        return outcome.result();
    }

    // Members are built in this order and destroyed in reverse: the server needs the folder's
    // path, the client needs the server's port, and the folder outlasts the server that was given
    // it.
    platform::TemporaryFolder folder;
    LoopbackTlsServer server;
    std::shared_ptr<platform::HttpClient> client;
};

// On a transfer this records a test failure and returns a cancellation, which no check for a
// transport problem accepts, so the caller's expectation fails too.
WeatherFailure failureOf(const DockWeatherTransportResult &result) {
    if (const auto *failure = std::get_if<WeatherFailure>(&result)) {
        return *failure;
    }
    ADD_FAILURE() << "a transfer where a failure was expected";
    return WeatherCancelled{};
}

// On a failure this records its description and returns an empty transfer, so a loop over cases
// can carry on.
ForecastTransfer transferOf(const DockWeatherTransportResult &result) {
    if (const auto *transfer = std::get_if<ForecastTransfer>(&result)) {
        return *transfer;
    }
    ADD_FAILURE() << "a failure where a transfer was expected: "
                  << describe(std::get<WeatherFailure>(result));
    return {};
}

// False also for a failure of another kind, such as a URL error or a cancellation, because get_if
// then gives null.
bool isProblem(const WeatherFailure &failure, DockWeatherTransportProblem problem) {
    const auto *found = std::get_if<DockWeatherTransportProblem>(&failure);
    return found != nullptr && *found == problem;
}

// Each case differs from an accepted request in one respect and must be refused with the same
// problem.
TEST_F(ForecastTransportTest, RefusesEveryOtherKindOfRequestWithoutConnecting) {
    const std::string host(forecastHost);
    const std::string path = "/weatherapi/locationforecast/2.0/compact?lat=1.00&lon=2.00";
    struct Case {
        const char *what;
        ForecastRequest request;
        double timeout = 20;
    };
    ForecastRequest post = forecastRequest();
    post.method = "POST";
    ForecastRequest lower = forecastRequest();
    lower.method = "get";
    ForecastRequest withBody = forecastRequest();
    // An empty body still counts as a body: the optional is set, and that alone has to refuse the
    // request.
    withBody.body = "";
    // Port 443 is the default for https, yet writing it out is refused, as is a colon with no port
    // after it. Time-outs must lie above 0 and at most at 20. NaN needs its own case because it
    // compares false with everything, so a test such as "below 0 or above 20" would let it pass.
    const Case cases[] = {
        {"plain text", forecastRequest("http://" + host + path)},
        {"another host", forecastRequest("https://example.org" + path)},
        {"a longer host", forecastRequest("https://" + host + ".example.org" + path)},
        {"port 443", forecastRequest("https://" + host + ":443" + path)},
        {"empty port", forecastRequest("https://" + host + ":" + path)},
        {"user", forecastRequest("https://someone@" + host + path)},
        {"password", forecastRequest("https://someone:secret@" + host + path)},
        {"fragment", forecastRequest("https://" + host + path + "#now")},
        {"no address", forecastRequest("")},
        {"POST", post},
        {"get", lower},
        {"a body", withBody},
        {"time-out 0", forecastRequest(), 0},
        {"time-out -1", forecastRequest(), -1},
        {"time-out NaN", forecastRequest(), std::numeric_limits<double>::quiet_NaN()},
        {"time-out 20.5", forecastRequest(), 20.5},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(isProblem(failureOf(fetch(c.request, c.timeout)),
                              DockWeatherTransportProblem::invalidResponse))
            << c.what;
    }
    // Counted once after the loop, so a connection opened by any of the sixteen cases shows up
    // here.
    EXPECT_EQ(server.connectionCount(), 0U);
}

TEST_F(ForecastTransportTest, AdmitsCapitalsInSchemeAndHostAndATimeOutOfTwenty) {
    std::string host(forecastHost);
    std::transform(host.begin(), host.end(), host.begin(), ::toupper);
    const std::string path = "/weatherapi/locationforecast/2.0/compact?lat=1.00&lon=2.00";
    // One address has a capital scheme, the other a capital host. Both must reach the server,
    // which gets one scripted reply for each.
    for (const std::string &url :
         {"HTTPS://" + std::string(forecastHost) + path, "https://" + host + path}) {
        server.script({.pieces = {"{}"}});
        const ForecastTransfer transfer = transferOf(fetch(forecastRequest(url)));
        EXPECT_EQ(transfer.body, "{}") << url;
        EXPECT_EQ(transfer.response.status, 200);
    }
    const auto sent = server.lastRequest();
    ASSERT_TRUE(sent);
    // The path and query must arrive unaltered; only scheme and host are free in their case.
    EXPECT_EQ(sent->target, path);
    EXPECT_EQ(sent->header("User-Agent"), "moorlane/0.1.0");
    EXPECT_EQ(server.requestCount(), 2U);
}

TEST_F(ForecastTransportTest, ReturnsOneMebibyteWholeOrInPiecesAndRefusesOneByteMore) {
    const std::size_t limit = URLSessionDockWeatherTransport::maximumBytes;
    const std::string whole(limit, 'a');
    std::vector<std::string> pieces;
    // The limit of 1,048,576 bytes divides into 16 pieces of 65,536, so the last piece is full as
    // well.
    for (std::size_t at = 0; at < limit; at += 65536) {
        pieces.push_back(whole.substr(at, 65536));
    }
    // The extra byte is a seventeenth piece of its own, so the limit is passed only after exactly
    // the permitted amount has arrived.
    std::vector<std::string> piecesAndOne = pieces;
    piecesAndOne.push_back("b");
    struct Case {
        ScriptedReply reply;
        bool fits;
    };
    // The same bytes are sent whole, chunked, and with an announced length of -1. A chunked reply
    // states no total in advance, so the limit must also hold for the bytes counted as they
    // arrive.
    const Case cases[] = {
        {{.pieces = {whole}}, true},
        {{.pieces = pieces, .chunked = true}, true},
        {{.pieces = pieces, .announcedLength = -1}, true},
        {{.pieces = {whole + "b"}}, false},
        {{.pieces = piecesAndOne, .chunked = true}, false},
        {{.pieces = piecesAndOne, .announcedLength = -1}, false},
    };
    for (const Case &c : cases) {
        server.script(c.reply);
        const DockWeatherTransportResult result = fetch(forecastRequest());
        if (c.fits) {
            EXPECT_EQ(transferOf(result).body.size(), limit);
        } else {
            EXPECT_TRUE(isProblem(failureOf(result), DockWeatherTransportProblem::tooLarge));
        }
    }
    // An announced length one over fails before any byte of the body is sent.
    auto never = std::make_shared<TestGate>();
    // The gate is never opened, so not even the "x" can arrive. The failure can only come from
    // comparing the announced 1,048,577 with the limit.
    server.script({.pieces = {"x"}, .announcedLength = 1'048'577, .gateBeforePiece = {{0, never}}});
    EXPECT_TRUE(
        isProblem(failureOf(fetch(forecastRequest())), DockWeatherTransportProblem::tooLarge));
    EXPECT_TRUE(server.waitForClientClosed(1, promptly));
}

TEST_F(ForecastTransportTest, JudgesTheStatusBeforeTheBody) {
    auto never = std::make_shared<TestGate>();
    // The target is on the same host, so a client that followed the redirection would come back to
    // this server and be seen in its list of requests.
    const std::string elsewhere = "https://" + std::string(forecastHost) + "/elsewhere";
    // At most one of problem and error is set. With neither, the case expects a transfer with its
    // status and an empty body.
    struct Case {
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<DockWeatherTransportProblem> problem;
        std::optional<platform::UrlErrorKind> error;
    };
    const Case cases[] = {
        {301, {{"Location", elsewhere}}, DockWeatherTransportProblem::redirected, {}},
        {302, {{"Location", elsewhere}}, DockWeatherTransportProblem::redirected, {}},
        {308, {{"Location", elsewhere}}, DockWeatherTransportProblem::redirected, {}},
        {401, {{"WWW-Authenticate", "Basic realm=\"x\""}}, {}, platform::UrlErrorKind::other},
        {407, {{"Proxy-Authenticate", "Basic realm=\"x\""}}, {}, platform::UrlErrorKind::other},
        // Without their field they are any other status.
        {302, {}, {}, {}},
        {401, {}, {}, {}},
        {500, {}, {}, {}},
        {203, {{"Content-Type", "application/json"}}, {}, {}},
    };
    for (const Case &c : cases) {
        // The body is held back for good, so a transport that waited for it would run into the "no
        // answer" failure of fetch().
        server.script({.status = c.status,
                       .headers = c.headers,
                       .pieces = {"{\"held\":true}"},
                       .gateBeforePiece = {{0, never}}});
        const DockWeatherTransportResult result = fetch(forecastRequest());
        if (c.problem) {
            EXPECT_TRUE(isProblem(failureOf(result), *c.problem)) << c.status;
        } else if (c.error) {
            const WeatherFailure failure = failureOf(result);
            const auto *error = std::get_if<platform::UrlError>(&failure);
            ASSERT_NE(error, nullptr) << c.status;
            EXPECT_EQ(error->kind, *c.error);
        } else {
            // At once, with the body still held back by the server.
            EXPECT_EQ(transferOf(result).response.status, c.status);
            EXPECT_EQ(transferOf(result).body, "");
        }
    }
    // The redirection's target was never asked.
    for (const auto &request : server.requests()) {
        EXPECT_NE(request.target, "/elsewhere");
    }
    // One request for each case: a followed redirection or a repeated attempt after 401 or 407
    // would raise the count.
    EXPECT_EQ(server.requestCount(), std::size(cases));
}

TEST_F(ForecastTransportTest, CancellingEndsTheWaitPromptlyAndALateAnswerChangesNothing) {
    auto gate = std::make_shared<TestGate>();
    // The first piece is sent and the second held, so the cancellation meets a reply that is half
    // received.
    server.script({.pieces = {"{", "}"}, .gateBeforePiece = {{1, gate}}});
    URLSessionDockWeatherTransport transport(client, 20);
    platform::CancelToken token;
    Outcome outcome;
    transport.data(forecastRequest(), token, outcome.callback());
    // Without this wait the cancellation could overtake the request, and the test would check a
    // request that was never sent.
    ASSERT_TRUE(server.waitForRequests(1, promptly));
    const Clock::time_point cancelled = Clock::now();
    token.cancel();
    ASSERT_TRUE(outcome.wait());
    // Delivered on the cancelling thread, inside cancel().
    EXPECT_LT(outcome.at() - cancelled, std::chrono::milliseconds(100));
    EXPECT_TRUE(isCancellation(outcome.failure()));
    EXPECT_TRUE(server.waitForClientClosed(1, promptly));
    // Lets the server go on with the rest of the reply after the cancellation; the count must stay
    // at one.
    gate->open();
    EXPECT_EQ(outcome.calls(), 1);

    // Cancelled before it starts: nothing is sent.
    platform::CancelToken early;
    early.cancel();
    Outcome refused;
    transport.data(forecastRequest(), early, refused.callback());
    ASSERT_TRUE(refused.wait());
    EXPECT_TRUE(isCancellation(refused.failure()));
    // The one connection belongs to the first request, so the second opened none.
    EXPECT_EQ(server.connectionCount(), 1U);
}

// The head does arrive, so the time-out has to cover the wait for the body as well as the wait for
// an answer.
TEST_F(ForecastTransportTest, AServerThatStallsAfterItsHeadFailsWithinTwiceTheTimeOut) {
    server.script({.pieces = {"{}"}, .stallAfterHeaders = true});
    URLSessionDockWeatherTransport transport(client, 0.25);
    Outcome outcome;
    const Clock::time_point start = Clock::now();
    transport.data(forecastRequest(), {}, outcome.callback());
    ASSERT_TRUE(outcome.wait());
    const WeatherFailure failure = outcome.failure();
    const auto *error = std::get_if<platform::UrlError>(&failure);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->kind, platform::UrlErrorKind::timedOut);
    // Twice the time-out, plus what a loaded machine adds.
    EXPECT_LT(outcome.at() - start, std::chrono::milliseconds(500 + 4000));
    // Just under the time-out of 250 ms: an error raised without waiting would come sooner and
    // fail here.
    EXPECT_GE(outcome.at() - start, std::chrono::milliseconds(240));
}

// HOME points to an empty folder during both requests, so a file the client stores there is found
// afterwards.
TEST_F(ForecastTransportTest, SendsNoCookieBackAndLeavesNothingInTheHomeFolder) {
    const std::filesystem::path home = folder.path() / "home";
    std::filesystem::create_directories(home);
    const char *before = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer getenv returned. The pointer itself is
    // later used only to tell an unset variable from an empty one.
    const std::string saved = before != nullptr ? before : "";
    setenv("HOME", home.c_str(), 1);
    // Each of these three fields asks a client to remember something for later. The second reply
    // is plain and exists to see what the next request carries.
    server.script({.headers = {{"Set-Cookie", "session=abc; Path=/"},
                               {"Strict-Transport-Security", "max-age=31536000"},
                               {"Alt-Svc", "h3=\":443\"; ma=86400"}},
                   .pieces = {"{}"}});
    server.script({.pieces = {"{}"}});
    fetch(forecastRequest());
    fetch(forecastRequest());
    // Restored before the first ASSERT, which would leave the test early and keep the changed HOME
    // for later tests in the process.
    if (before != nullptr) {
        setenv("HOME", saved.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    ASSERT_EQ(server.requestCount(), 2U);
    EXPECT_FALSE(server.requests()[1].header("Cookie"));
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

struct RefusedServer {
    const char *what;
    LoopbackTlsServer::Options options;
};

// Does not share the other fixture, because each parameter needs a server started with its own
// options.
class ForecastTransportTlsTest : public ::testing::TestWithParam<RefusedServer> {};

TEST_P(ForecastTransportTlsTest, FailsAgainstAServerItMustNotTrust) {
    platform::TemporaryFolder folder;
    // A copy, since the parameter is const and the host must be filled in. The host is right in
    // each case, so the failure comes from the certificate, protocol or client certificate option.
    LoopbackTlsServer::Options options = GetParam().options;
    options.host = std::string(forecastHost);
    LoopbackTlsServer server(folder.path(), options);
    URLSessionDockWeatherTransport transport(
        testing::realHttpClient({server.port(), server.caFile()}), 20);
    Outcome outcome;
    transport.data(forecastRequest(), {}, outcome.callback());
    ASSERT_TRUE(outcome.wait());
    const DockWeatherTransportResult result = outcome.result();
    const auto *failure = std::get_if<WeatherFailure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(std::holds_alternative<platform::UrlError>(*failure)) << describe(*failure);
    // The failure must come before the server has received a request, so no header or address of
    // the forecast has been sent.
    EXPECT_EQ(server.requestCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ForecastTransportTlsTest,
    ::testing::Values(
        RefusedServer{"wrong host", {.certificate = LoopbackTlsServer::Certificate::wrongHost}},
        RefusedServer{"TLS 1.1 only", {.protocols = LoopbackTlsServer::Protocols::tls11Only}},
        RefusedServer{"client certificate", {.requireClientCertificate = true}}),
    [](const auto &info) {
        std::string name = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in these names: "TLS 1.1 only"
        // becomes "TLS_1_1_only".
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

// Beyond the first pair, each comparison breaks one rule: a capital in the path, a different
// query, a different host, and text that is no address, which must give false.
TEST(ForecastAddress, ComparesSchemeAndHostWithoutCaseAndTheRestExactly) {
    EXPECT_TRUE(sameForecastAddress("https://api.met.no/a?b=1", "HTTPS://API.MET.NO/a?b=1"));
    EXPECT_FALSE(sameForecastAddress("https://api.met.no/a?b=1", "https://api.met.no/A?b=1"));
    EXPECT_FALSE(sameForecastAddress("https://api.met.no/a?b=1", "https://api.met.no/a?b=2"));
    EXPECT_FALSE(sameForecastAddress("https://api.met.no/a", "https://other.example/a"));
    EXPECT_FALSE(sameForecastAddress("https://api.met.no/a", "no address"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
