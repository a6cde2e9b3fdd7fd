// One check's fetch: the manifest from the configured host only, over the platform's HTTP
// client, with no redirects, nothing stored, three fixed headers, 15 and 30 second limits and at
// most 65,536 bytes, and every transport result mapped to an outcome.
//
//     auto transport = std::make_shared<PinnedHttpsTransport>("updates.example", client);
//     UpdateService{transport, context, manifestAddress}.check([](UpdateOutcome outcome) { ... });
//
// The completion runs exactly once, on the client's thread (or at once, for an address the
// transport refuses). There is no certificate pinning: the client verifies the server's
// certificate as usual, with TLS 1.2 at least; the pinning is of the host name.
#pragma once

#include "Wendrel/UpdateDecision.h"
#include "platform/net/HttpClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace moorlane::wendrel {

enum class TransportProblem { tooLarge, refused, notHTTP };

using TransportError = std::variant<TransportProblem, platform::UrlError>;
using TransportResult = std::variant<platform::HttpResponse, TransportError>;

class UpdateTransport {
  public:
    virtual ~UpdateTransport() = default;
    // Calls `completion` exactly once.
    virtual void send(platform::HttpRequest request,
                      std::function<void(TransportResult)> completion) = 0;
};

// The transport over the platform's client, fetching from one host. Each check makes its own
// client, whose every request opens a fresh connection and keeps nothing (cookies, caches,
// credentials, TLS sessions) after it.
class PinnedHttpsTransport final : public UpdateTransport {
  public:
    PinnedHttpsTransport(std::string pinnedHost, std::shared_ptr<platform::HttpClient> client);

    // https (any case) on exactly the pinned host, without port, user, query or fragment.
    static bool allows(const std::optional<std::string> &address, std::string_view pinnedHost);
    const std::string &pinnedHost() const { return pinnedHost_; }

    void send(platform::HttpRequest request,
              std::function<void(TransportResult)> completion) override;

  private:
    std::string pinnedHost_;
    std::shared_ptr<platform::HttpClient> client_;
};

struct UpdateRequestFactory {
    static constexpr const char *userAgent = "Moorlane-UpdateCheck/1";
    static constexpr std::size_t maxBytes = 65536;
    // The wait for the connection and for each piece of data; the client ends the whole
    // transfer at twice it (30 seconds).
    static constexpr double timeout = 15;

    static const std::vector<platform::HttpHeaderField> &headers();
    // A GET of the address with the three headers; `timeout` only shorter in tests.
    static platform::HttpRequest request(const std::string &address, double timeout = 15);
};

struct UpdateService {
    std::shared_ptr<UpdateTransport> transport{};
    UpdateContext context{};
    std::string url{};
    double timeout = UpdateRequestFactory::timeout;

    void check(std::function<void(UpdateOutcome)> completion) const;

    static UpdateOutcome outcome(const TransportResult &result, const UpdateContext &context);
    static UpdateOutcome failure(const TransportError &error);
};

} // namespace moorlane::wendrel
