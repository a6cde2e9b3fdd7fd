// The real HttpClient over libcurl: one multi handle driven by a thread of the client's own.
// Each request gets a fresh connection that is closed afterwards; nothing (cookies, caches,
// credentials, TLS sessions, HSTS or alt-svc records, netrc) is read from or kept on disk or
// between requests. Built into its own module (moorlane-http.so) and into the tests, never into
// the executable that every radozov call starts.
//
//     auto client = std::make_shared<LinuxHttpClient>();
//     client->get(request, done);
#pragma once

#include "platform/net/HttpClient.h"

#include <memory>
#include <optional>

namespace moorlane::platform {

class LinuxHttpClient final : public HttpClient {
  public:
    explicit LinuxHttpClient(std::optional<HttpTestRoute> route = std::nullopt);
    // Ends every transfer still running with `cancelled` and waits for its thread.
    ~LinuxHttpClient() override;
    LinuxHttpClient(const LinuxHttpClient &) = delete;
    LinuxHttpClient &operator=(const LinuxHttpClient &) = delete;

    HttpTaskID get(HttpRequest request, std::function<void(HttpOutcome)> done) override;
    void cancel(HttpTaskID task) override;

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

} // namespace moorlane::platform
