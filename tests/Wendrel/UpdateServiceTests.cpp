/*
 * Runs whole update checks through a real HTTP client, mostly against a TLS server on the loopback
 * interface. A test first scripts the server's reply, then starts a check; the pinned transport
 * fetches the file, the service turns it or the transport error into an outcome, and the callback
 * drops that into an OutcomeBox on which the test waits. Replies must be scripted before the check
 * that uses them. Afterwards the server's counters and recorded requests show what really went
 * over the wire, including that nothing did.
 */
#include "Wendrel/UpdateService.h"
#include "tests/Wendrel/WendrelTestKit.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/net/LoopbackTlsServer.h"
#include "tests/platform/net/RealHttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace moorlane::wendrel {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::LoopbackTlsServer;
using testing::ScriptedReply;
using testing::TestSigner;
using testing::validManifestBody;

// The host has to agree with the one in the server's options and the one the transport is pinned
// to, or the check ends as a host failure.
constexpr const char *manifestAddress = "https://updates.example/moorlane/manifest.txt";

// Hands an outcome from whichever thread runs the callback to the waiting test. The mutex guards
// the list, and both sides take it.
class OutcomeBox {
  public:
    // The function keeps a pointer to this box, so the box has to outlive the callback.
    std::function<void(UpdateOutcome)> callback() {
        return [this](UpdateOutcome outcome) {
            const std::lock_guard lock(mutex_);
            outcomes_.push_back(std::move(outcome));
            // Notifying while the lock is still held keeps the waiter inside only() until the call
            // is done. Otherwise it could return and destroy the box, and the condition variable
            // with it, in the middle of notify_all.
            changed_.notify_all();
        };
    }
    // The one outcome, waited for with a bound far above any time-out of these tests.
    UpdateOutcome only() {
        std::unique_lock lock(mutex_);
        // The predicate is tested before sleeping, so an outcome that came before this call is not
        // missed.
        const bool arrived =
            changed_.wait_for(lock, std::chrono::seconds(120), [&] { return !outcomes_.empty(); });
        EXPECT_TRUE(arrived);
        // Also catches a callback that has already run twice.
        EXPECT_EQ(outcomes_.size(), 1U);
        // After a time-out the list is empty and front() would be undefined. The substitute is a
        // reason that no test in this file expects, so the comparison fails as well.
        return arrived ? outcomes_.front() : UpdateOutcome::failed(UpdateFailure::notConfigured);
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<UpdateOutcome> outcomes_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then closed).
std::uint16_t closedPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and the system picks a free one on bind; getsockname then reads
    // back which. As listen is not called, a connection to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
    getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    close(socket);
    return ntohs(address.sin_port);
}

// The order of the members matters. The server writes into the folder and the transport needs the
// server's port and CA file, so they are built in that order, and on the way out the server goes
// before the folder it uses.
class UpdateServiceTest : public ::testing::Test {
  protected:
    // The transport is pinned with capitals while the addresses are in lower case, so each check
    // that gets through also shows that the host is compared without regard to case.
    explicit UpdateServiceTest(LoopbackTlsServer::Options options = {.host = "updates.example"})
        : server(folder.path(), options),
          transport(std::make_shared<PinnedHttpsTransport>(
              "Updates.Example", testing::realHttpClient({server.port(), server.caFile()}))) {}

    UpdateOutcome check(std::string url = manifestAddress, double timeout = 15) {
        OutcomeBox box;
        // The service is a temporary that is gone at the end of this statement, before the wait
        // below. A check therefore has to finish and call back without its service object.
        UpdateService{transport, testing::contextFor(signer), std::move(url), timeout}.check(
            box.callback());
        return box.only();
    }
    ScriptedReply signedReply(const nlohmann::json &body) const {
        return ScriptedReply{.status = 200, .pieces = {signer.signedFile(body.dump())}};
    }

    platform::TemporaryFolder folder;
    LoopbackTlsServer server;
    std::shared_ptr<PinnedHttpsTransport> transport;
    TestSigner signer;
};

TEST_F(UpdateServiceTest, FetchesTheManifestWithExactlyTheThreeHeadersAndDecides) {
    server.script(signedReply(validManifestBody()));
    EXPECT_EQ(check().kind, UpdateOutcome::Kind::available);
    ASSERT_EQ(server.requestCount(), 1U);
    // The count asserted above makes sure there is a request to read.
    const testing::RecordedRequest request = *server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/moorlane/manifest.txt");
    // Host comes from the client and the other three from the request factory. Comparing the whole
    // list pins the order too and leaves no room for an extra header, such as a cookie or an
    // encoding, that the client might add by itself.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Host", "updates.example"},
        {"User-Agent", "Moorlane-UpdateCheck/1"},
        {"Accept", "text/plain"},
        {"Accept-Language", "en"}};
    EXPECT_EQ(request.headers, expected);
}

TEST_F(UpdateServiceTest, NeitherFollowsRedirectsNorTakesOtherStatuses) {
    const struct {
        int status;
        UpdateFailure reason;
    } cases[] = {{301, UpdateFailure::redirect},
                 {302, UpdateFailure::redirect},
                 {404, UpdateFailure::http},
                 {500, UpdateFailure::http}};
    std::size_t requests = 0;
    for (const auto &row : cases) {
        // Each reply carries a correctly signed manifest as well as a Location, so nothing but the
        // status can be the cause of the refusal.
        server.script({.status = row.status,
                       .headers = {{"Location", "https://updates.example/moorlane/other.txt"}},
                       .pieces = {signer.signedFile(validManifestBody().dump())}});
        EXPECT_EQ(check(), UpdateOutcome::failed(row.reason)) << row.status;
        // A redirect that was followed would show up here as a second request.
        EXPECT_EQ(server.requestCount(), ++requests) << "one request per check";
    }
}

TEST_F(UpdateServiceTest, HoldsTheBodyTo65536BytesAnnouncedOrStreamed) {
    // A single byte is sent, so the announced length alone is enough for the refusal.
    server.script({.pieces = {"x"}, .announcedLength = 70000});
    EXPECT_EQ(check(), UpdateOutcome::failed(UpdateFailure::tooLarge));
    // 40000 + 25537 is 65537, one byte over the limit. Neither piece exceeds it alone, so the
    // transport has to add up what it has received.
    server.script(
        {.pieces = {std::string(40000, 'x'), std::string(25537, 'x')}, .announcedLength = -1});
    EXPECT_EQ(check(), UpdateOutcome::failed(UpdateFailure::tooLarge));

    // A valid manifest of exactly 65,536 bytes is decided.
    nlohmann::json body = validManifestBody();
    body["padding"] = "";
    // The signature line keeps its length whatever the body holds, and each p adds one byte. If
    // bare were 400, 65136 of them would bring the file to 65536. The extra key also shows that
    // unknown fields do not spoil a manifest.
    const std::size_t bare = signer.signedFile(body.dump()).size();
    body["padding"] = std::string(65536 - bare, 'p');
    const std::string file = signer.signedFile(body.dump());
    ASSERT_EQ(file.size(), 65536U);
    server.script({.pieces = {file.substr(0, 30000), file.substr(30000)}, .announcedLength = -1});
    EXPECT_EQ(check().kind, UpdateOutcome::Kind::available);
}

TEST_F(UpdateServiceTest, RefusesAnotherAddressWithoutConnecting) {
    for (const char *address :
         {"https://updates.example:443/moorlane/manifest.txt", "https://other.example/m.txt",
          "http://updates.example/m.txt", "https://updates.example/m.txt?x=1",
          "https://user@updates.example/m.txt"}) {
        // Every address gives host, even the http one, whereas the same scheme in a manifest's
        // download gives scheme. The explicit port 443 is refused although it is the default for
        // https.
        EXPECT_EQ(check(address), UpdateOutcome::failed(UpdateFailure::host)) << address;
    }
    EXPECT_FALSE(PinnedHttpsTransport::allows(std::nullopt, "updates.example"));
    EXPECT_TRUE(PinnedHttpsTransport::allows("HTTPS://UPDATES.example/m.txt", "updates.example"));
    EXPECT_EQ(server.connectionCount(), 0U);
}

TEST_F(UpdateServiceTest, SendsNoCookieBackAfterAReplyThatSetsOne) {
    // Both replies are queued ahead and used in order. The two checks have separate services but
    // share the fixture's transport, so a cookie or a connection kept there would be seen in the
    // second one.
    server.script({.status = 404, .headers = {{"Set-Cookie", "session=1; Path=/"}}});
    server.script(signedReply(validManifestBody()));
    EXPECT_EQ(check(), UpdateOutcome::failed(UpdateFailure::http));
    EXPECT_EQ(check().kind, UpdateOutcome::Kind::available);
    ASSERT_EQ(server.requestCount(), 2U);
    EXPECT_FALSE(server.requests()[1].header("Cookie"));
    EXPECT_EQ(server.connectionCount(), 2U) << "a fresh connection for every check";
}

TEST_F(UpdateServiceTest, AStalledServerEndsInATimeOut) {
    // The headers arrive and promise 100 bytes that do not come, so the time limit has to cover
    // the body and not just the connecting. One second keeps the test short.
    server.script({.pieces = {}, .announcedLength = 100, .stallAfterHeaders = true});
    EXPECT_EQ(check(manifestAddress, 1), UpdateOutcome::failed(UpdateFailure::timeout));
}

TEST(UpdateRequestFactory, AsksWithinFifteenSecondsAndAtMost65536Bytes) {
    const platform::HttpRequest request = UpdateRequestFactory::request(manifestAddress);
    EXPECT_EQ(request.url, manifestAddress);
    EXPECT_EQ(request.timeout, 15);
    // The client ends the whole transfer at twice the time-out.
    EXPECT_EQ(2 * request.timeout, 30);
    EXPECT_EQ(request.maxBytes, 65536U);
    // Host is not among the three; the client adds it.
    EXPECT_EQ(request.headers.size(), 3U);
}

struct UntrustedServer {
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char *what;
    LoopbackTlsServer::Certificate certificate;
};

class UpdateServiceTlsTest : public ::testing::TestWithParam<UntrustedServer> {};

TEST_P(UpdateServiceTlsTest, ACertificateThatDoesNotVerifyIsATlsFailure) {
    platform::TemporaryFolder folder;
    LoopbackTlsServer server(folder.path(),
                             {.host = "updates.example", .certificate = GetParam().certificate});
    // The client gets the server's own CA file, just as in the tests that succeed, which leaves
    // the certificate's name or dates as the cause.
    auto transport = std::make_shared<PinnedHttpsTransport>(
        "updates.example", testing::realHttpClient({server.port(), server.caFile()}));
    TestSigner signer;
    OutcomeBox box;
    UpdateService{transport, testing::contextFor(signer), manifestAddress}.check(box.callback());
    EXPECT_EQ(box.only(), UpdateOutcome::failed(UpdateFailure::tls));
    // The handshake fails first, so not even the request's path reaches such a server.
    EXPECT_EQ(server.requestCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, UpdateServiceTlsTest,
    ::testing::Values(UntrustedServer{"another_name", LoopbackTlsServer::Certificate::wrongHost},
                      UntrustedServer{"expired", LoopbackTlsServer::Certificate::expired}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(UpdateServiceUnreachable, AClosedPortAndAnUnknownHostAreOffline) {
    platform::TemporaryFolder folder;
    TestSigner signer;
    // A label over 63 bytes cannot be put in a query, so the resolver fails at once without
    // asking any name server: no test sends a packet off this machine.
    const std::string unknownHost = std::string(64, 'a') + ".example";
    // The first row fails on connecting, the second while looking up the name. Its client is made
    // without the test's port and CA file.
    const struct {
        std::shared_ptr<platform::HttpClient> client;
        std::string host;
        UpdateFailure reason;
    } cases[] = {
        {testing::realHttpClient({closedPort(), (folder.path() / "none.pem").string()}),
         "updates.example", UpdateFailure::unreachable},
        {moorlane_http_entry()->makeClient(nullptr), unknownHost, UpdateFailure::dns},
    };
    for (const auto &row : cases) {
        ASSERT_TRUE(row.client);
        OutcomeBox box;
        UpdateContext context = testing::contextFor(signer);
        // The transport, the context and the address all have to name the row's host. A transport
        // pinned to another would refuse the address, and the network would not be reached.
        context.allowedHost = row.host;
        UpdateService{std::make_shared<PinnedHttpsTransport>(row.host, row.client), context,
                      std::string("https://") + row.host + "/m.txt"}
            .check(box.callback());
        EXPECT_EQ(box.only(), UpdateOutcome::failed(row.reason)) << row.host;
    }
}

TEST(UpdateServiceFailures, MapEveryTransportErrorToItsOutcome) {
    using platform::UrlErrorKind;
    // The first three rows are the transport's own problems: refused means an address it would not
    // ask, hence host, and not a connection turned down by a server. Cancelled and other have no
    // reason of their own and become http, which counts as invalid and not as offline. Too much
    // data can be noticed by the transport or by the client and gives the same reason from both.
    const struct {
        TransportError error;
        UpdateFailure reason;
    } cases[] = {
        {TransportProblem::tooLarge, UpdateFailure::tooLarge},
        {TransportProblem::refused, UpdateFailure::host},
        {TransportProblem::notHTTP, UpdateFailure::http},
        {platform::UrlError{UrlErrorKind::cannotFindHost, ""}, UpdateFailure::dns},
        {platform::UrlError{UrlErrorKind::notConnectedToInternet, ""}, UpdateFailure::unreachable},
        {platform::UrlError{UrlErrorKind::cannotConnectToHost, ""}, UpdateFailure::unreachable},
        {platform::UrlError{UrlErrorKind::networkConnectionLost, ""}, UpdateFailure::unreachable},
        {platform::UrlError{UrlErrorKind::timedOut, ""}, UpdateFailure::timeout},
        {platform::UrlError{UrlErrorKind::secureConnectionFailed, ""}, UpdateFailure::tls},
        {platform::UrlError{UrlErrorKind::dataLengthExceedsMaximum, ""}, UpdateFailure::tooLarge},
        {platform::UrlError{UrlErrorKind::cancelled, ""}, UpdateFailure::http},
        {platform::UrlError{UrlErrorKind::other, ""}, UpdateFailure::http},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(UpdateService::failure(row.error), UpdateOutcome::failed(row.reason))
            << rawValue(row.reason);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::wendrel
