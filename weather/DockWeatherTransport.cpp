/*
 * Carries one forecast request to the HTTP client and turns whatever comes back into a single
 * transfer or failure. A request is first checked against the one admitted form, then wrapped in a
 * shared flight object that the client's callbacks keep alive. The head callback decides from
 * status and headers whether a body is read, and the final callback translates the outcome.
 * Cancellation can arrive on another thread at any point, so the first result to complete the
 * flight wins and later ones are dropped.
 */
#include "weather/DockWeatherTransport.h"

#include "foundation/AsciiCase.h"
#include "foundation/Url.h"
#include "weather/ForecastHost.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace moorlane {

namespace {

// "scheme://authority" and the rest (path, query, fragment).
struct AddressParts {
    std::string_view scheme;
    std::string_view authority;
    std::string_view rest;
};

std::optional<AddressParts> split(std::string_view url) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view afterScheme = url.substr(separator + 3);
    // With no path, query or fragment this is npos; the authority is then everything after the
    // scheme and the rest is empty.
    const std::size_t authorityEnd = afterScheme.find_first_of("/?#");
    return AddressParts{url.substr(0, separator), afterScheme.substr(0, authorityEnd),
                        authorityEnd == std::string_view::npos ? std::string_view()
                                                               : afterScheme.substr(authorityEnd)};
}

// 304 is left out on purpose: it is an accepted answer, handled further down in the head check.
bool isRedirection(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request in flight: finishes exactly once, whoever comes first (the client's answer, its
// head check, the caller's cancellation). The lock guards only the task and the problem; it is
// never held while calling out.
class DockWeatherRequest : public std::enable_shared_from_this<DockWeatherRequest> {
  public:
    DockWeatherRequest(std::string url, std::function<void(DockWeatherTransportResult)> done)
        : url_(std::move(url)), completion_(std::move(done)) {}

    const std::string &url() const { return url_; }

    // Completion comes before the lock, so a caller that loses the race returns without touching
    // the task. The client and task are copied out under the lock and used after it is released.
    void finish(DockWeatherTransportResult result) {
        if (!completion_.complete(std::move(result))) {
            return;
        }
        std::shared_ptr<platform::HttpClient> client;
        platform::HttpTaskID task = 0;
        {
            const std::lock_guard lock(mutex_);
            client = std::exchange(client_, {}).lock();
            task = task_;
        }
        // A transfer still running is stopped; its late answer then changes nothing.
        if (client && task != 0) {
            client->cancel(task);
        }
    }
    bool isFinished() const { return completion_.isCompleted(); }

    // The task number exists only once the client has returned it, by which time the flight may
    // already be over. Checking under the lock leaves no gap: either finish() finds the stored
    // task and cancels it, or this method sees the completed flight and cancels it itself.
    void started(const std::shared_ptr<platform::HttpClient> &client, platform::HttpTaskID task) {
        {
            const std::lock_guard lock(mutex_);
            if (!isFinished()) {
                client_ = client;
                task_ = task;
                return;
            }
        }
        // Finished while the transfer was being handed over (a cancellation): stop it now.
        client->cancel(task);
    }

    // The response rule, before any byte of the body is accepted.
    platform::HttpHeadDecision judge(const platform::HttpResponseHead &head) {
        // Checked first, so a redirection status reported for another address counts as an invalid
        // response, not as a redirection.
        if (!sameForecastAddress(head.effectiveUrl, url_)) {
            return refuse(DockWeatherTransportProblem::invalidResponse);
        }
        // A redirection status without a Location header is not refused here; it falls through to
        // the end and comes back with an empty body.
        if (isRedirection(head.status) && platform::findHeader(head.headers, "Location")) {
            return refuse(DockWeatherTransportProblem::redirected);
        }
        if ((head.status == 401 && platform::findHeader(head.headers, "WWW-Authenticate")) ||
            (head.status == 407 && platform::findHeader(head.headers, "Proxy-Authenticate"))) {
            // A password challenge is declined, never answered.
            return refuse(platform::UrlError{platform::UrlErrorKind::other,
                                             "the server asked for credentials; none are given"});
        }
        // Only a declared length can be judged here, and exactly 1,048,576 bytes still passes. A
        // body without one is bounded by the request's maxBytes, which ends in the same tooLarge
        // failure.
        if (head.status == 200 || head.status == 304) {
            if (head.contentLength &&
                *head.contentLength >
                    static_cast<std::int64_t>(URLSessionDockWeatherTransport::maximumBytes)) {
                return refuse(DockWeatherTransportProblem::tooLarge);
            }
            return platform::HttpHeadDecision::proceed();
        }
        // Any other status is the caller's to judge; its body is never read.
        return platform::HttpHeadDecision::finishEmpty();
    }

    // A refusal reaches this point as a generic URL error, so the stored problem is looked at
    // first; otherwise the caller would lose the actual reason.
    void answered(platform::HttpOutcome outcome) {
        std::optional<WeatherFailure> problem;
        {
            const std::lock_guard lock(mutex_);
            problem = problem_;
        }
        if (problem) {
            finish(std::move(*problem));
            return;
        }
        if (auto *response = std::get_if<platform::HttpResponse>(&outcome)) {
            finish(ForecastTransfer{std::move(response->body),
                                    ForecastResponse{response->status, std::move(response->headers),
                                                     std::move(response->effectiveUrl)}});
            return;
        }
        platform::UrlError &error = std::get<platform::UrlError>(outcome);
        switch (error.kind) {
        case platform::UrlErrorKind::cancelled:
            finish(WeatherFailure(WeatherCancelled{}));
            break;
        case platform::UrlErrorKind::dataLengthExceedsMaximum:
            finish(WeatherFailure(DockWeatherTransportProblem::tooLarge));
            break;
        default:
            finish(WeatherFailure(std::move(error)));
            break;
        }
    }

  private:
    // The decision given to the client can carry only a URL error, so the real reason is stored
    // before returning, ready for answered().
    platform::HttpHeadDecision refuse(WeatherFailure problem) {
        {
            const std::lock_guard lock(mutex_);
            problem_ = std::move(problem);
        }
        return platform::HttpHeadDecision::fail(
            platform::UrlError{platform::UrlErrorKind::other, "the response was refused"});
    }

    const std::string url_;
    platform::OnceCompletion<DockWeatherTransportResult> completion_;
    std::mutex mutex_;
    // Weakly: the client's own thread may finish the request, and must never be the one that
    // releases the client.
    std::weak_ptr<platform::HttpClient> client_;
    // Zero means no task has been handed over yet, and finish() then has nothing to cancel.
    platform::HttpTaskID task_ = 0;
    std::optional<WeatherFailure> problem_;
};

} // namespace

bool sameForecastAddress(std::string_view a, std::string_view b) {
    const std::optional<AddressParts> left = split(a);
    const std::optional<AddressParts> right = split(b);
    return left && right && equalsIgnoringASCIICase(left->scheme, right->scheme) &&
           equalsIgnoringASCIICase(left->authority, right->authority) && left->rest == right->rest;
}

URLSessionDockWeatherTransport::URLSessionDockWeatherTransport(
    std::shared_ptr<platform::HttpClient> client, double timeoutInterval)
    : client_(std::move(client)), timeoutInterval_(timeoutInterval) {}

bool URLSessionDockWeatherTransport::admits(const ForecastRequest &request,
                                            double timeoutInterval) {
    // NaN would pass both comparisons, hence the explicit finiteness test. Exactly 20 seconds is
    // admitted.
    if (!std::isfinite(timeoutInterval) || timeoutInterval <= 0 || timeoutInterval > timeout) {
        return false;
    }
    const std::optional<Url> url = Url::parse(request.url);
    const std::optional<AddressParts> parts = split(request.url);
    if (!url || !parts || !url->hasScheme("https") || !url->host() ||
        !equalsIgnoringASCIICase(*url->host(), forecastHost)) {
        return false;
    }
    // The authority is the host alone: no user, password or port (not even 443 written out).
    if (!equalsIgnoringASCIICase(parts->authority, forecastHost) || url->hasUserInfo() ||
        url->port()) {
        return false;
    }
    // Searching the raw text also catches an empty fragment, a lone "#" at the end.
    if (request.url.find('#') != std::string::npos) {
        return false;
    }
    // The method is compared exactly, and a body that is present but empty is still refused.
    return request.method == "GET" && !request.body;
}

void URLSessionDockWeatherTransport::data(const ForecastRequest &request,
                                          platform::CancelToken cancel,
                                          std::function<void(DockWeatherTransportResult)> done) {
    // Tested before the request itself, so a cancelled caller gets the cancellation even for a
    // request that would be refused.
    if (cancel.isCancelled()) {
        done(WeatherFailure(WeatherCancelled{}));
        return;
    }
    if (!admits(request, timeoutInterval_)) {
        done(WeatherFailure(DockWeatherTransportProblem::invalidResponse));
        return;
    }
    if (!client_) {
        done(WeatherFailure(
            platform::UrlError{platform::UrlErrorKind::other, "no HTTP client is available"}));
        return;
    }
    auto flight = std::make_shared<DockWeatherRequest>(request.url, std::move(done));
    // Held weakly, so a long-lived token does not keep a finished request alive.
    cancel.onCancel([weak = std::weak_ptr(flight)] {
        if (const auto alive = weak.lock()) {
            alive->finish(WeatherFailure(WeatherCancelled{}));
        }
    });
    // Catches a cancellation that came after the first test, before any transfer is started.
    if (flight->isFinished()) {
        return;
    }
    platform::HttpRequest http{.url = request.url,
                               .headers = request.headers,
                               .timeout = timeoutInterval_,
                               .maxBytes = maximumBytes};
    http.onHead = [flight](const platform::HttpResponseHead &head) { return flight->judge(head); };
    // The answer may arrive before get() returns; started() then finds the flight finished.
    const platform::HttpTaskID task =
        client_->get(std::move(http), [flight](platform::HttpOutcome outcome) {
            flight->answered(std::move(outcome));
        });
    flight->started(client_, task);
}

} // namespace moorlane
