// An HTTPS server on the loopback listener for the HTTP client's and the weather client's tests.
// It makes its own EC P-256 test authority at start, with one leaf for the host it stands for
// (the forecast host in the weather tests) and one for "wrong.example", writes the authority's
// certificate into the test's folder (nothing is committed), records every request head and answers
// with scripted replies in order.
//
//     LoopbackTlsServer server(folder.path(), {.host = "api.met.no"});
//     auto gate = std::make_shared<TestGate>();
//     server.script({.status = 200, .pieces = {"{", "}"}, .gateBeforePiece = {{1, gate}}});
//     LinuxHttpClient client(HttpTestRoute{server.port(), server.caFile()});
//     ...; gate->open();
//     server.waitForRequests(1, 10.0);
//
// Nothing waits forever: every wait of a connection ends after 30 seconds (the watchdog), and
// the test's own waits take a bound.
#pragma once

#include "foundation/Path.h"
#include "platform/net/LoopbackServer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::testing {

// Holds a step of the server until the test opens it.
class TestGate {
  public:
    void open();
    bool isOpen() const;

  private:
    mutable std::mutex mutex_;
    bool open_ = false;
};

struct ScriptedReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers{};
    std::vector<std::string> pieces{};
    // Chunked: each piece one chunk. Otherwise "Content-Length" is the pieces' sum unless
    // `announcedLength` says otherwise (or is -1: no length, the end of the body is the close).
    bool chunked = false;
    std::optional<std::int64_t> announcedLength{};
    std::shared_ptr<TestGate> gateBeforeHeaders{};
    // Before the piece at that index is sent.
    std::map<std::size_t, std::shared_ptr<TestGate>> gateBeforePiece{};
    // After the head nothing more is sent until the client gives up.
    bool stallAfterHeaders = false;
    // The connection is closed after this many pieces, whatever the announced length.
    std::optional<std::size_t> closeAfterPieces{};
};

struct RecordedRequest {
    std::string method{};
    std::string target{};
    std::vector<std::pair<std::string, std::string>> headers{};
    bool hasBody = false;

    // The first value of a field, compared without regard to case; none when absent.
    std::optional<std::string> header(std::string_view name) const;
};

class LoopbackTlsServer {
  public:
    enum class Protocols { modern, tls11Only };
    enum class Certificate { host, wrongHost, expired };

    struct Options {
        // The name the server's certificate is made for.
        std::string host{};
        Protocols protocols = Protocols::modern;
        Certificate certificate = Certificate::host;
        bool requireClientCertificate = false;
    };

    LoopbackTlsServer(const Path &folder, Options options);
    ~LoopbackTlsServer();

    std::uint16_t port() const;
    const std::string &caFile() const { return caFile_; }

    // Replies are served in the order scripted; a request beyond them gets the default reply
    // (200 with "{}" until set).
    void script(ScriptedReply reply);
    void setDefaultReply(ScriptedReply reply);

    std::size_t connectionCount() const;
    std::size_t requestCount() const;
    // Whether `count` requests have arrived within `seconds`.
    bool waitForRequests(std::size_t count, double seconds) const;
    // Connections the client closed while the server still had a reply to send.
    std::size_t clientClosedCount() const;
    bool waitForClientClosed(std::size_t count, double seconds) const;
    std::optional<RecordedRequest> lastRequest() const;
    std::vector<RecordedRequest> requests() const;

  private:
    struct Tls;
    void serve(int socket);

    std::unique_ptr<Tls> tls_{};
    std::string caFile_{};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<ScriptedReply> replies_{};
    ScriptedReply defaultReply_{.pieces = {"{}"}};
    std::size_t nextReply_ = 0;
    std::vector<RecordedRequest> requests_{};
    std::size_t clientClosed_ = 0;
    std::unique_ptr<platform::LoopbackServer> server_{};
};

} // namespace moorlane::testing
