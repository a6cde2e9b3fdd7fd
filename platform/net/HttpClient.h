// HTTPS GET requests with a bounded body, completed exactly once: the one door to the network.
//
//     HttpRequest request{.url = "https://example.org/data", .timeout = 20, .maxBytes = 1 << 20};
//     request.headers = {{"Accept", "application/json"}};
//     request.onHead = [](const HttpResponseHead &head) {
//         return head.status == 200 ? HttpHeadDecision::proceed() :
//         HttpHeadDecision::finishEmpty();
//     };
//     HttpTaskID task = client.get(std::move(request), [](HttpOutcome outcome) { ... });
//     client.cancel(task);   // `done` then runs with UrlErrorKind::cancelled, unless it ran
//     already
//
// Promises, for every implementation:
// - `done` runs exactly once per `get`, on the client's own thread (never inside `get` or
//   `cancel`), whatever happens: success, failure, cancellation, the client's destruction.
// - Only "https" addresses are fetched, and redirections are never followed: a 3xx answer is a
//   response like any other.
// - `onHead`, when given, is called once with the final response's status, header fields and
//   effective address before any byte of its body is accepted; it may stop the transfer.
// - A header field whose name or value holds CR, LF or NUL refuses the request before anything is
//   sent (`other`).
// - `timeout` bounds the wait for the connection and for each piece of data; the whole transfer
//   ends with `timedOut` at twice it.
// - A body announced or growing beyond `maxBytes` ends with `dataLengthExceedsMaximum`.
//
// Any thread may call `get` and `cancel`. The real client (libcurl) lives in a module of its own
// that a radozov call never maps (platform/net/HttpModule.h).
#pragma once

#include "platform/net/UrlError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane::platform {

struct HttpHeaderField {
    std::string name{};
    std::string value{};

    bool operator==(const HttpHeaderField &) const = default;
};

// The first field of that name, compared without regard to ASCII case.
const std::string *findHeader(const std::vector<HttpHeaderField> &fields, std::string_view name);

struct HttpResponseHead {
    int status = 0;
    // In the order they arrived.
    std::vector<HttpHeaderField> headers{};
    // The address the response belongs to, as the transfer reports it.
    std::string effectiveUrl{};
    // What the response announced; none when it announced no length.
    std::optional<std::int64_t> contentLength{};
};

// What `onHead` answers: go on and read the body, finish now with success and an empty body
// (nothing of the body is read), or finish now with a failure.
class HttpHeadDecision {
  public:
    enum class Action { proceed, finishEmpty, fail };

    static HttpHeadDecision proceed() { return HttpHeadDecision(Action::proceed, {}); }
    static HttpHeadDecision finishEmpty() { return HttpHeadDecision(Action::finishEmpty, {}); }
    static HttpHeadDecision fail(UrlError error) {
        return HttpHeadDecision(Action::fail, std::move(error));
    }

    Action action() const { return action_; }
    const UrlError &error() const { return error_; }

  private:
    HttpHeadDecision(Action action, UrlError error) : action_(action), error_(std::move(error)) {}
    Action action_{};
    UrlError error_{};
};

struct HttpRequest {
    std::string url{};
    // Sent in this order, after none of the client's own but "Host".
    std::vector<HttpHeaderField> headers{};
    // Seconds; finite and greater than 0.
    double timeout = 20;
    std::size_t maxBytes = 1 << 20;
    std::function<HttpHeadDecision(const HttpResponseHead &)> onHead{};
};

struct HttpResponse {
    int status = 0;
    std::vector<HttpHeaderField> headers{};
    std::string effectiveUrl{};
    std::string body{};
};

using HttpOutcome = std::variant<HttpResponse, UrlError>;
using HttpTaskID = std::uint64_t;

class HttpClient {
  public:
    virtual ~HttpClient() = default;

    virtual HttpTaskID get(HttpRequest request, std::function<void(HttpOutcome)> done) = 0;
    // Ends the transfer with `cancelled`; nothing for a task that has finished or is unknown.
    virtual void cancel(HttpTaskID task) = 0;
};

// Where a test sends every connection of a client: to 127.0.0.1 at `port`, trusting only the
// certificate authority in `caFile`, with no proxy. The address stays as written, so the name
// checks of the certificate run as in production. Only ever given to a client's constructor.
struct HttpTestRoute {
    std::uint16_t port = 0;
    std::string caFile{};
};

// Whether a header name or value could smuggle a second line into the request.
bool isSafeHeaderText(std::string_view text);

} // namespace moorlane::platform
