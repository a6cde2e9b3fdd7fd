/*
 * Answers HTTP requests from scripted replies, delivering each outcome on a serial queue. A
 * request is logged and entered in a table of pending transfers together with its callback, then a
 * queued item works out the answer and finishes it. Cancelling queues a competing finish;
 * whichever comes first removes the entry, so the callback runs at most once. The mutex guards the
 * table, scripts and log, and is released before any caller's code runs, so callbacks may call
 * back into the client.
 */
#include "platform/sim/SimulatedHttpClient.h"

#include <cmath>

namespace moorlane::platform::sim {

// Shared between the table and a running delivery, so the request and callback outlive the entry's
// removal.
struct SimulatedHttpClient::Pending {
    HttpRequest request;
    std::function<void(HttpOutcome)> done;
    WorkItem delivery;
};

namespace {

bool startsWithHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c =
            url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
        if (c != scheme[i]) {
            return false;
        }
    }
    return true;
}

// Why the real client would refuse the request before sending anything.
std::optional<UrlError> refusal(const HttpRequest &request) {
    if (!startsWithHttps(request.url)) {
        return UrlError{UrlErrorKind::other, "only https addresses are fetched"};
    }
    // The finite check is needed for NaN, which compares false with <= 0 and would otherwise pass.
    if (!std::isfinite(request.timeout) || request.timeout <= 0) {
        return UrlError{UrlErrorKind::other, "the time-out is out of range"};
    }
    for (const HttpHeaderField &field : request.headers) {
        if (field.name.empty() || !isSafeHeaderText(field.name) || !isSafeHeaderText(field.value)) {
            return UrlError{UrlErrorKind::other, "a header field holds a line break or NUL"};
        }
    }
    return std::nullopt;
}

// What the real client would answer for this request and reply, its head check included.
HttpOutcome answer(const HttpRequest &request, const std::optional<ScriptedHttpReply> &reply) {
    // The order matters: a refused request fails even when a reply is scripted, and a scripted
    // error comes before onHead, which then hears nothing.
    if (std::optional<UrlError> refused = refusal(request)) {
        return *refused;
    }
    if (!reply) {
        return UrlError{UrlErrorKind::cannotFindHost, "no simulated server for this address"};
    }
    if (reply->error) {
        return *reply->error;
    }
    HttpResponseHead head{reply->status, reply->headers, request.url,
                          static_cast<std::int64_t>(reply->body.size())};
    if (request.onHead) {
        const HttpHeadDecision decision = request.onHead(head);
        // Ends before the size check, so a body over maxBytes still gives a successful, empty
        // response here.
        if (decision.action() == HttpHeadDecision::Action::finishEmpty) {
            return HttpResponse{reply->status, reply->headers, request.url, {}};
        }
        if (decision.action() == HttpHeadDecision::Action::fail) {
            return decision.error();
        }
    }
    // The limit itself is allowed: with maxBytes 10, a body of 10 bytes arrives and one of 11
    // fails.
    if (reply->body.size() > request.maxBytes) {
        return UrlError{UrlErrorKind::dataLengthExceedsMaximum, "the body exceeds the limit"};
    }
    return HttpResponse{reply->status, reply->headers, request.url, reply->body};
}

} // namespace

SimulatedHttpClient::SimulatedHttpClient(std::shared_ptr<SerialQueue> queue)
    : queue_(std::move(queue)) {}

SimulatedHttpClient::~SimulatedHttpClient() {
    std::map<HttpTaskID, std::shared_ptr<Pending>> left;
    {
        const std::lock_guard lock(mutex_);
        // Takes the entries out under the lock and cancels their items after releasing it.
        // Requests left over get no outcome from here.
        left.swap(pending_);
    }
    for (auto &[id, pending] : left) {
        pending->delivery.cancel();
    }
}

void SimulatedHttpClient::script(const std::string &url, ScriptedHttpReply reply) {
    const std::lock_guard lock(mutex_);
    scripts_[url] = std::move(reply);
}

std::vector<LoggedHttpRequest> SimulatedHttpClient::requests() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

HttpTaskID SimulatedHttpClient::get(HttpRequest request, std::function<void(HttpOutcome)> done) {
    auto pending = std::make_shared<Pending>();
    HttpTaskID id = 0;
    std::optional<ScriptedHttpReply> reply;
    {
        const std::lock_guard lock(mutex_);
        id = ++lastID_;
        // Logged before the request is moved from below, and before any refusal, so refused
        // requests appear too.
        log_.push_back({request.url, request.headers, request.timeout});
        if (const auto found = scripts_.find(request.url); found != scripts_.end()) {
            reply = found->second;
        }
        pending->request = std::move(request);
        pending->done = std::move(done);
        pending_.emplace(id, pending);
    }
    // A refused request is answered at once, as the real client sends nothing.
    const double delay = reply && !refusal(pending->request) ? reply->delay : 0;
    // The reply is captured by value, so scripting the address again does not change a transfer
    // already under way. Scheduling happens outside the lock, which the item itself takes.
    WorkItem delivery = queue_->asyncAfter(delay, [this, id, reply] {
        std::shared_ptr<Pending> asked;
        {
            const std::lock_guard lock(mutex_);
            const auto found = pending_.find(id);
            if (found == pending_.end()) {
                return;
            }
            // Keeps the request alive while answer runs onHead without the lock.
            asked = found->second;
        }
        finish(id, answer(asked->request, reply));
    });
    // The item may already have run and removed the entry; storing into it is still valid because
    // this function holds its own pointer.
    const std::lock_guard lock(mutex_);
    pending->delivery = std::move(delivery);
    return id;
}

void SimulatedHttpClient::cancel(HttpTaskID task) {
    // Never inside cancel(): the answer comes on the queue, as every other.
    WorkItem cancelled = queue_->asyncAfter(0, [this, task] {
        finish(task, UrlError{UrlErrorKind::cancelled, "the transfer was cancelled"});
    });
    const std::lock_guard lock(mutex_);
    const auto found = pending_.find(task);
    // An unknown or finished task is left alone, and the item just queued for it is withdrawn.
    if (found == pending_.end()) {
        cancelled.cancel();
        return;
    }
    found->second->delivery.cancel();
    found->second->delivery = std::move(cancelled);
}

void SimulatedHttpClient::finish(HttpTaskID task, HttpOutcome outcome) {
    std::shared_ptr<Pending> pending;
    {
        const std::lock_guard lock(mutex_);
        const auto found = pending_.find(task);
        if (found == pending_.end()) {
            return;
        }
        // Removing the entry before calling done makes a second finish for the same task return
        // early.
        pending = std::move(found->second);
        pending_.erase(found);
    }
    if (pending->done) {
        pending->done(std::move(outcome));
    }
}

} // namespace moorlane::platform::sim
