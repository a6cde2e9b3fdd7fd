/*
 * Runs the HTTP client against a TLS server on the loopback interface and checks both what reaches
 * the server and what the caller is told. The test route gives the client the server's port and CA
 * file, so requests for service.example end up at that server. Typically a test scripts a reply,
 * starts a get with the callback of a Delivery and waits for it before reading the outcome. Gates
 * hold back chosen parts of a reply, so a transfer can be caught at a known point without
 * sleeping.
 */
#include "platform/linux/curl/LinuxHttpClient.h"

#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/net/LoopbackTlsServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::LoopbackTlsServer;
using testing::ScriptedReply;
using testing::TestGate;

// Bounds for what should happen at once, generous for a loaded machine.
constexpr double promptly = 10.0;

// Where `done` delivers: the outcome, how often it came and on which thread.
class Delivery {
  public:
    // The callback keeps a bare pointer to this object, so a Delivery must outlive the transfer it
    // is given to. A second call would overwrite the outcome but also raise the count, which is
    // how a double delivery shows.
    std::function<void(HttpOutcome)> callback() {
        return [this](HttpOutcome outcome) {
            const std::lock_guard lock(mutex_);
            outcome_ = std::move(outcome);
            ++calls_;
            thread_ = std::this_thread::get_id();
            arrived_.notify_all();
        };
    }
    // Returns false when the time runs out. The predicate looks at the count, so a callback that
    // came before the wait began is not missed.
    bool wait(double seconds = promptly) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return calls_ > 0; });
    }
    // Call only after a delivery has been seen: until then the optional is empty and must not be
    // dereferenced.
    HttpOutcome outcome() {
        const std::lock_guard lock(mutex_);
        return *outcome_;
    }
    int calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    std::thread::id thread() {
        const std::lock_guard lock(mutex_);
        return thread_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<HttpOutcome> outcome_;
    int calls_ = 0;
    std::thread::id thread_;
};

class LinuxHttpClientTest : public ::testing::Test {
  protected:
    // The cap of 64 bytes is what the body cap test builds its replies around.
    HttpRequest request(std::string path = "/data") {
        return HttpRequest{.url = "https://service.example" + path, .timeout = 20, .maxBytes = 64};
    }

    TemporaryFolder folder;
    // The order of these members matters: the server needs the folder's path, and the client needs
    // the server's port and CA file. Destruction runs the other way, so the client goes first
    // while its server still exists.
    LoopbackTlsServer server{folder.path(), {.host = "service.example"}};
    LinuxHttpClient client{HttpTestRoute{server.port(), server.caFile()}};
};

TEST_F(LinuxHttpClientTest, SendsTheHeadersInOrderAndReturnsTheWholeResponse) {
    // The two pieces must come back joined as one body of 7 bytes.
    server.script({.status = 200, .headers = {{"X-Answer", "42"}}, .pieces = {"{\"a\"", ":1}"}});
    HttpRequest get = request("/data?x=1");
    get.headers = {{"User-Agent", "probe/1.0"}, {"Accept", "application/json"}};
    Delivery delivery;
    client.get(std::move(get), delivery.callback());
    ASSERT_TRUE(delivery.wait());

    const HttpResponse response = std::get<HttpResponse>(delivery.outcome());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{\"a\":1}");
    EXPECT_EQ(response.effectiveUrl, "https://service.example/data?x=1");
    // The server sent X-Answer, so finding it in lower case shows that the lookup ignores case.
    ASSERT_NE(findHeader(response.headers, "x-answer"), nullptr);
    EXPECT_EQ(*findHeader(response.headers, "x-answer"), "42");
    // The outcome arrives on another thread than the caller's, so whatever a callback touches
    // needs its own locking.
    EXPECT_NE(delivery.thread(), std::this_thread::get_id());

    const auto recorded = server.lastRequest();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->method, "GET");
    EXPECT_EQ(recorded->target, "/data?x=1");
    EXPECT_FALSE(recorded->hasBody);
    std::vector<std::string> names;
    for (const auto &[name, value] : recorded->headers) {
        names.push_back(name);
    }
    // The exact list also proves that nothing is added but Host: a default header of the HTTP
    // library would show up here.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent", "Accept"}));
    EXPECT_EQ(recorded->header("Host"), "service.example");
}

TEST_F(LinuxHttpClientTest, RefusesLineBreaksInHeadersAndPlainTextBeforeConnecting) {
    // A break can hide as CR LF, as a lone LF, or in the name instead of the value. The NUL case
    // needs its explicit length of 3, as the literal alone would end after the first letter.
    const std::vector<HttpHeaderField> smuggling[] = {{{"Accept", "a\r\nCookie: x"}},
                                                      {{"Accept", "a\nb"}},
                                                      {{"Accept", std::string("a\0b", 3)}},
                                                      {{"Bad\r\nName", "x"}}};
    for (const auto &headers : smuggling) {
        HttpRequest get = request();
        get.headers = headers;
        Delivery delivery;
        client.get(std::move(get), delivery.callback());
        ASSERT_TRUE(delivery.wait());
        EXPECT_EQ(std::get<UrlError>(delivery.outcome()).kind, UrlErrorKind::other);
    }
    HttpRequest plain = request();
    plain.url = "http://service.example/data";
    Delivery delivery;
    client.get(std::move(plain), delivery.callback());
    ASSERT_TRUE(delivery.wait());
    EXPECT_EQ(std::get<UrlError>(delivery.outcome()).kind, UrlErrorKind::other);
    // Counts over the whole test: none of the four header cases nor the plain URL may have opened
    // a connection.
    EXPECT_EQ(server.connectionCount(), 0U);
}

TEST_F(LinuxHttpClientTest, TheHeadCheckCanFinishBeforeAnyBodyByteIsRead) {
    // This gate is never opened here, so no body piece is sent and only the decision on the head
    // can complete the request.
    auto never = std::make_shared<TestGate>();
    server.script({.status = 404, .pieces = {"not", "found"}, .gateBeforePiece = {{0, never}}});
    HttpRequest get = request();
    int heads = 0;
    get.onHead = [&heads](const HttpResponseHead &head) {
        ++heads;
        EXPECT_EQ(head.status, 404);
        // The announced length of both pieces, 3 + 5, known although neither has been sent.
        EXPECT_EQ(head.contentLength, 8);
        EXPECT_EQ(head.effectiveUrl, "https://service.example/data");
        return HttpHeadDecision::finishEmpty();
    };
    Delivery delivery;
    client.get(std::move(get), delivery.callback());
    ASSERT_TRUE(delivery.wait());
    const HttpResponse response = std::get<HttpResponse>(delivery.outcome());
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, "");
    EXPECT_EQ(heads, 1);
    // The server was still holding the body when the client left.
    EXPECT_TRUE(server.waitForClientClosed(1, promptly));
}

TEST_F(LinuxHttpClientTest, HoldsTheBodyToItsCapAnnouncedOrArriving) {
    struct Case {
        ScriptedReply reply;
        bool fits;
    };
    // Exactly the cap of request(), so 64 bytes must pass and 65 must fail. The chunked replies
    // carry no length in their headers: 20 + 44 bytes fit, while 64 + 1 can only be caught by
    // counting what arrives.
    const std::string cap(64, 'x');
    const Case cases[] = {
        {{.pieces = {cap}}, true},
        {{.pieces = {cap.substr(0, 20), cap.substr(20)}, .chunked = true}, true},
        {{.pieces = {cap + "y"}}, false},
        {{.pieces = {cap, "y"}, .chunked = true}, false},
        {{.pieces = {cap, "y"}, .announcedLength = -1}, false},
    };
    for (const Case &c : cases) {
        server.script(c.reply);
        Delivery delivery;
        client.get(request(), delivery.callback());
        ASSERT_TRUE(delivery.wait());
        if (c.fits) {
            EXPECT_EQ(std::get<HttpResponse>(delivery.outcome()).body, cap);
        } else {
            EXPECT_EQ(std::get<UrlError>(delivery.outcome()).kind,
                      UrlErrorKind::dataLengthExceedsMaximum);
        }
    }

    // An announced length over the cap fails before the body comes.
    auto never = std::make_shared<TestGate>();
    // The piece itself would fit with its 64 bytes and is never let through, so the error can come
    // only from the announced 65.
    server.script({.pieces = {cap}, .announcedLength = 65, .gateBeforePiece = {{0, never}}});
    Delivery announced;
    client.get(request(), announced.callback());
    ASSERT_TRUE(announced.wait());
    EXPECT_EQ(std::get<UrlError>(announced.outcome()).kind, UrlErrorKind::dataLengthExceedsMaximum);
}

TEST_F(LinuxHttpClientTest, CancellingEndsTheTransferOnceAndClosesTheConnection) {
    auto gate = std::make_shared<TestGate>();
    // The first piece may go out and the second is held, so the transfer cannot finish by itself
    // before it is cancelled.
    server.script({.pieces = {"{", "}"}, .gateBeforePiece = {{1, gate}}});
    Delivery delivery;
    const HttpTaskID task = client.get(request(), delivery.callback());
    // Cancelling only after the request has reached the server makes sure that a running transfer
    // is hit, not one still waiting to start.
    ASSERT_TRUE(server.waitForRequests(1, promptly));
    client.cancel(task);
    ASSERT_TRUE(delivery.wait());
    EXPECT_EQ(std::get<UrlError>(delivery.outcome()).kind, UrlErrorKind::cancelled);
    EXPECT_TRUE(server.waitForClientClosed(1, promptly));
    // The server may now go on with its reply. Neither that, nor cancelling the finished task
    // again, nor an id this test was never given may deliver a second outcome.
    gate->open();
    client.cancel(task);
    client.cancel(task + 100);
    EXPECT_EQ(delivery.calls(), 1);
}

TEST(LinuxHttpClientLifetime, ClosingTheClientCancelsWhatStillRuns) {
    TemporaryFolder folder;
    LoopbackTlsServer server{folder.path(), {.host = "service.example"}};
    auto gate = std::make_shared<TestGate>();
    // Not even the headers come, so the request is still open when the client goes away.
    server.script({.gateBeforeHeaders = gate});
    Delivery delivery;
    {
        // The inner block destroys the client at its end, while the delivery and the server
        // outside it live on.
        LinuxHttpClient client{HttpTestRoute{server.port(), server.caFile()}};
        client.get(HttpRequest{.url = "https://service.example/", .timeout = 20},
                   delivery.callback());
        ASSERT_TRUE(server.waitForRequests(1, promptly));
    }
    // Deliberately without a wait: the destructor must have delivered the cancellation before it
    // returned, or a late callback could reach a Delivery that is already gone.
    EXPECT_EQ(delivery.calls(), 1);
    EXPECT_EQ(std::get<UrlError>(delivery.outcome()).kind, UrlErrorKind::cancelled);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
