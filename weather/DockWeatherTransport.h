// The only code of the weather client that touches the network. The service hands it one
// finished forecast request and gets back the body and the HTTP response, or a failure.
//
//     URLSessionDockWeatherTransport transport(client, URLSessionDockWeatherTransport::timeout);
//     transport.data(request, token, [](DockWeatherTransportResult result) { ... });
//     token.cancel();   // `done` gets WeatherCancelled at once, unless it ran already
//
// Before anything is sent the transport checks that the request is the one kind the weather
// client ever makes: an HTTPS GET without body, user, password, port or fragment to the forecast
// host (scheme and host compared without regard to case). A refusal is `invalidResponse` and
// nothing is sent. Redirections are refused (`redirected`, the target is never asked), a body
// over 1 MiB is `tooLarge`, a response for another address `invalidResponse`; a status other
// than 200 and 304 comes back at once with an empty body, none of it read.
//
// `done` runs exactly once: on the HTTP client's thread, on the cancelling thread, or inside
// `data` for a request refused at once.
#pragma once

#include "platform/net/HttpClient.h"
#include "platform/runtime/Sync.h"
#include "weather/WeatherFailure.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {

// The request as the request builder makes it.
struct ForecastRequest {
    std::string url{};
    std::string method = "GET";
    // Sent in this order.
    std::vector<platform::HttpHeaderField> headers{};
    std::optional<std::string> body{};
};

struct ForecastResponse {
    int status = 0;
    std::vector<platform::HttpHeaderField> headers{};
    // The address the response belongs to.
    std::string url{};

    // The first field of that name, compared without regard to case.
    const std::string *header(std::string_view name) const {
        return platform::findHeader(headers, name);
    }
};

struct ForecastTransfer {
    std::string body{};
    ForecastResponse response{};
};

using DockWeatherTransportResult = std::variant<ForecastTransfer, WeatherFailure>;

class DockWeatherTransport {
  public:
    virtual ~DockWeatherTransport() = default;
    virtual void data(const ForecastRequest &request, platform::CancelToken cancel,
                      std::function<void(DockWeatherTransportResult)> done) = 0;
};

class URLSessionDockWeatherTransport final : public DockWeatherTransport {
  public:
    // The largest body accepted; exactly this many bytes are.
    static constexpr std::size_t maximumBytes = 1'048'576;
    // The largest time-out accepted, and the one the shared service uses.
    static constexpr double timeout = 20.0;

    // Validates nothing: a time-out out of range refuses each request. A missing client (no HTTP
    // module) fails each request with a URL error.
    URLSessionDockWeatherTransport(std::shared_ptr<platform::HttpClient> client,
                                   double timeoutInterval);

    void data(const ForecastRequest &request, platform::CancelToken cancel,
              std::function<void(DockWeatherTransportResult)> done) override;

    double timeoutInterval() const { return timeoutInterval_; }

    // Whether the request is the one admitted kind (and the time-out in range).
    static bool admits(const ForecastRequest &request, double timeoutInterval);

  private:
    std::shared_ptr<platform::HttpClient> client_{};
    double timeoutInterval_;
};

// Whether two addresses are the same: scheme and host without regard to case, the rest exactly.
bool sameForecastAddress(std::string_view a, std::string_view b);

} // namespace moorlane
