// An HttpClient that never touches the network: replies scripted per address, delivered on a
// serial queue after a delay on that queue's clock (virtual time in tests), with a log of every
// request. For callers above the weather client, whose own tests use the real client.
//
//     sim::SimulatedHttpClient http(time.queues().serial("Moorlane.http"));
//     http.script("https://example.org/a", {.status = 200, .body = "{}", .delay = 0.5});
//     http.script("https://example.org/b", {.error = UrlError{UrlErrorKind::timedOut, "late"}});
//     ...; time.advance(0.5);
//     http.requests();   // what was asked, in order
//
// An address without a script answers `cannotFindHost`. A script is used for every request to
// its address until replaced. The promises of HttpClient hold: `done` once, on the queue; the
// head check before the body; the body cap; CR, LF and NUL in headers refused.
#pragma once

#include "platform/net/HttpClient.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/WorkItem.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform::sim {

struct ScriptedHttpReply {
    int status = 200;
    std::vector<HttpHeaderField> headers{};
    std::string body{};
    // Seconds on the queue's clock before the reply (or the failure) arrives.
    double delay = 0;
    // Instead of a reply.
    std::optional<UrlError> error{};
};

struct LoggedHttpRequest {
    std::string url{};
    std::vector<HttpHeaderField> headers{};
    double timeout = 0;
};

class SimulatedHttpClient final : public HttpClient {
  public:
    explicit SimulatedHttpClient(std::shared_ptr<SerialQueue> queue);
    ~SimulatedHttpClient() override;

    void script(const std::string &url, ScriptedHttpReply reply);
    std::vector<LoggedHttpRequest> requests() const;

    HttpTaskID get(HttpRequest request, std::function<void(HttpOutcome)> done) override;
    void cancel(HttpTaskID task) override;

  private:
    struct Pending;
    void finish(HttpTaskID task, HttpOutcome outcome);

    const std::shared_ptr<SerialQueue> queue_{};
    mutable std::mutex mutex_;
    std::map<std::string, ScriptedHttpReply> scripts_{};
    std::vector<LoggedHttpRequest> log_{};
    HttpTaskID lastID_ = 0;
    std::map<HttpTaskID, std::shared_ptr<Pending>> pending_{};
};

} // namespace moorlane::platform::sim
