// The look server's HTTP: one request head read and checked, one reply written whole with the
// headers every answer carries, and server-sent events. The settings viewer (Viewer) and the
// live desktop (DesktopViewer) both answer through it, so both refuse the same way.
//
//     viewerhttp::Request request;
//     if (viewerhttp::parseHead(admitted.received, request) == 0) viewerhttp::send(socket, reply);
#pragma once

#include "platform/net/LoopbackServer.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane::ui::viewerhttp {

struct Request {
    std::string method;
    std::string path;
    std::string query;
    // Names in lower case; a repeated name makes the request malformed.
    std::map<std::string, std::string, std::less<>> headers;
    std::string rest; // what arrived after the head
};

struct Reply {
    int status = 200;
    std::string type = "application/json";
    std::string body;
};

bool writeAll(int socket, std::string_view bytes);
// Sends an event stream's queued texts until the browser ends it (it sends nothing on a stream:
// what comes is its end) or the server stops. `wake`, an eventfd, says that texts were queued in
// `pending`; `pending` and `stopping` are guarded by `mutex`.
void pumpStream(int socket, int wake, std::mutex &mutex, std::deque<std::string> &pending,
                const bool &stopping);
// No caching, the viewer's content security policy, no sniffing, no referrer, no frames.
std::string commonHeaders();
void send(int socket, const Reply &reply);
Reply error(int status);
using Deadline = std::chrono::steady_clock::time_point;
// Waits until the socket has something to read (or its end); false once the deadline passed.
bool readableBefore(int socket, Deadline deadline);
// 0 when the received head is whole and well formed, -1 while it is not whole yet, else the
// status to answer. A line end is CR LF: a CR or LF alone is refused as soon as it is seen.
// `scanned`: the leading bytes an earlier call already answered -1 for, which are not scanned
// again (a head trickled byte by byte is scanned once, not once per byte).
int parseHead(std::string_view received, Request &request, std::size_t scanned = 0);
// What the viewers' server admits to a thread of its own: a whole head that carries the run's
// token (allowed). A malformed or refused head is answered and closed without one, and one not
// whole within `seconds` of its accept is closed; so a client without the token, however many
// connections it opens and holds, never holds out the page's own requests.
platform::LoopbackServer::Admission admission(const std::atomic<std::uint16_t> &port,
                                              std::string token, double seconds);
const std::string *header(const Request &request, std::string_view name);
std::optional<std::string_view> parameter(std::string_view query, std::string_view name);
std::string event(std::string_view name, const nlohmann::json &data);
// Whether the request names the server at this port as its host, comes from its page when it
// posts, and carries the run's token.
bool allowed(const Request &request, std::uint16_t port, std::string_view token);
// The body the head announces, at most `maxBytes`, into `body`, whole before the deadline: 0, or
// the status to refuse with.
int readBody(int socket, Request &request, std::size_t maxBytes, std::string &body,
             Deadline deadline);
// 128 random bits from the kernel as hex; nothing when it gives none.
std::optional<std::string> randomToken();
// The rest of what the client sends, read and dropped before the close (up to `limit`, until the
// deadline): closing with unread bytes would reset the connection and lose the reply on its way,
// and a client that trickles on must not keep its connection.
void drain(int socket, std::size_t limit, Deadline deadline);

} // namespace moorlane::ui::viewerhttp
