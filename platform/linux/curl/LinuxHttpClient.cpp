/*
 * Fetches https addresses with libcurl's multi interface on one background thread per client.
 * get() and cancel() leave their work in queues under a mutex and wake the engine, whose run()
 * loop moves requests into `running`, drives libcurl and reports outcomes through complete().
 * libcurl's callbacks gather head and body in the Transfer and may stop it early with an outcome
 * of their own. The destructor sets `stopping`, and requests still open are answered as cancelled
 * before the engine goes.
 */
#include "platform/linux/curl/LinuxHttpClient.h"

#include "foundation/AsciiCase.h"

#include <curl/curl.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace moorlane::platform {

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Rounds up so that a tiny positive time-out does not become 0, which libcurl takes for its
// default or for no limit: 0.0004 s is 0.4 ms and gives 1. A value beyond `long`, infinity
// included, gives the maximum, because casting it would be undefined.
long clampedMilliseconds(double seconds) {
    const double ms = std::ceil(seconds * 1000);
    return ms >= static_cast<double>(std::numeric_limits<long>::max())
               ? std::numeric_limits<long>::max()
               : static_cast<long>(ms);
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

UrlError errorFor(CURLcode code, const char *detail) {
    UrlErrorKind kind = UrlErrorKind::other;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        kind = UrlErrorKind::timedOut;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        kind = UrlErrorKind::cannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        kind = UrlErrorKind::cannotConnectToHost;
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        kind = UrlErrorKind::networkConnectionLost;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_USE_SSL_FAILED:
        kind = UrlErrorKind::secureConnectionFailed;
        break;
    default:
        break;
    }
    std::string description = curl_easy_strerror(code);
    if (detail != nullptr && *detail != '\0') {
        description += ": ";
        description += detail;
    }
    return UrlError{kind, std::move(description)};
}

// The library's global set-up must come before its other functions and serves the whole process,
// so the first client does it while others made at the same moment wait.
void initializeLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// Apart from the client so that it can outlast it when the client is released inside a callback.
// The multi handle belongs to the engine's thread while that runs; curl_multi_wakeup is the one
// libcurl call made on it from elsewhere.
struct LinuxHttpClient::Engine {
    // One request on its way from get() to its outcome. It is held by unique pointer because
    // libcurl keeps its address, as callback data and for the error text, so it must not move.
    struct Transfer {
        HttpTaskID id = 0;
        HttpRequest request;
        std::function<void(HttpOutcome)> done;
        std::shared_ptr<std::atomic<bool>> cancelled;
        CURL *easy = nullptr;
        curl_slist *headerList = nullptr;
        curl_slist *connectTo = nullptr;
        double deadline = 0;
        bool headDone = false;
        HttpResponseHead head;
        std::string body;
        // The outcome a callback chose before it stopped the transfer; it wins over the error
        // libcurl reports for the stop.
        std::optional<HttpOutcome> decided;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    std::optional<HttpTestRoute> route;
    CURLM *multi = nullptr;
    std::thread thread;

    std::mutex mutex;
    bool stopping = false;
    HttpTaskID lastID = 0;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<HttpTaskID> cancels;
    // An entry lasts from get() until complete(), so cancel() finds nothing for a transfer that
    // has ended.
    std::map<HttpTaskID, std::shared_ptr<std::atomic<bool>>> flags;

    // Owned by the engine's thread alone.
    std::map<HttpTaskID, std::unique_ptr<Transfer>> running;

    // Set when the client was released on this thread: the engine then frees itself.
    bool ownsItself = false;

    // A wake-up that comes while the thread is not waiting makes its next curl_multi_poll return
    // at once, so work queued just before the wait is not left lying.
    void wake() { curl_multi_wakeup(multi); }

    // Answers requests that were queued after run() last looked, then frees the engine. No member
    // may be touched afterwards, so run() returns straight after this call.
    void endDetached() {
        std::vector<std::unique_ptr<Transfer>> late;
        {
            const std::lock_guard lock(mutex);
            late.swap(incoming);
        }
        for (auto &transfer : late) {
            if (transfer->done) {
                transfer->done(UrlError{UrlErrorKind::cancelled, "the client was closed"});
            }
        }
        curl_multi_cleanup(multi);
        delete this;
    }

    void run() {
        // A write to a connection the server closed fails with EPIPE instead of ending the
        // process: SIGPIPE stays blocked on this thread, the only one that writes.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> added;
            std::vector<HttpTaskID> cancelled;
            bool stop = false;
            {
                const std::lock_guard lock(mutex);
                added.swap(incoming);
                cancelled.swap(cancels);
                stop = stopping;
            }
            // Started before the cancels are handled: a request made and cancelled since the last
            // round is then found in `running` and ended in this one.
            for (auto &transfer : added) {
                start(std::move(transfer));
            }
            for (const HttpTaskID id : cancelled) {
                if (const auto found = running.find(id); found != running.end()) {
                    complete(found->second.get(),
                             UrlError{UrlErrorKind::cancelled, "the transfer was cancelled"});
                }
            }
            if (stop) {
                while (!running.empty()) {
                    complete(running.begin()->second.get(),
                             UrlError{UrlErrorKind::cancelled, "the client was closed"});
                }
                if (ownsItself) {
                    endDetached();
                }
                return;
            }

            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                Transfer *transfer = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
                if (transfer != nullptr) {
                    // The result is passed by value because complete() removes the handle, after
                    // which libcurl's message must no longer be read.
                    finished(transfer, message->data.result);
                }
            }

            // Our own deadline, in case libcurl's whole-transfer limit is not reached (a
            // resolver that does not return).
            const double now = monotonicSeconds();
            double earliest = now + 1.0;
            // Collected first, because complete() erases from the map being walked. A `done`
            // called for one cannot free another, since get() and cancel() just queue their work.
            std::vector<Transfer *> late;
            for (auto &[id, transfer] : running) {
                if (transfer->deadline <= now) {
                    late.push_back(transfer.get());
                } else {
                    earliest = std::min(earliest, transfer->deadline);
                }
            }
            for (Transfer *transfer : late) {
                complete(transfer, UrlError{UrlErrorKind::timedOut, "the transfer took too long"});
            }
            // Rounded up so as not to wake just short of the deadline: 0.0123 s left gives 13 ms.
            // With nothing due the wait is a second, and socket activity or a wake-up ends it
            // sooner.
            const int waitMs =
                std::clamp(static_cast<int>(std::ceil((earliest - now) * 1000)), 1, 1000);
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
    }

    void start(std::unique_ptr<Transfer> owned) {
        Transfer *transfer = owned.get();
        // Entered first because complete() looks the transfer up in `running`. The refusals below
        // end through it, so they reach the caller from this thread and not from inside get().
        running.emplace(transfer->id, std::move(owned));
        const HttpRequest &request = transfer->request;
        if (!startsWithIgnoringASCIICase(request.url, "https://")) {
            complete(transfer, UrlError{UrlErrorKind::other, "only https addresses are fetched"});
            return;
        }
        if (!std::isfinite(request.timeout) || request.timeout <= 0) {
            complete(transfer, UrlError{UrlErrorKind::other, "the time-out is out of range"});
            return;
        }
        for (const HttpHeaderField &field : request.headers) {
            // The field is sent as one line: a line break in it would begin another field, and a
            // colon in the name would move the split between name and value. One bad field refuses
            // the whole request.
            if (field.name.empty() || !isSafeHeaderText(field.name) ||
                field.name.find(':') != std::string::npos || !isSafeHeaderText(field.value)) {
                complete(transfer,
                         UrlError{UrlErrorKind::other, "a header field holds a line break or NUL"});
                return;
            }
            const std::string line = field.name + ": " + field.value;
            transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
        }
        // Twice the time-out, counted from here and not from get(): 30 s gives 60 s for the whole
        // transfer, the same span CURLOPT_TIMEOUT_MS gets below.
        transfer->deadline = monotonicSeconds() + 2 * request.timeout;

        CURL *easy = curl_easy_init();
        if (easy == nullptr) {
            complete(transfer, UrlError{UrlErrorKind::other, "no transfer could be made"});
            return;
        }
        transfer->easy = easy;
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        // A redirect is not followed but delivered like another response, with its 3xx status and
        // headers.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        // A proxy's answer to CONNECT never reaches the head check as if it were the server's.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        // One connection per request, closed after it: nothing is shared with the next.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, clampedMilliseconds(request.timeout));
        // Less than 1 byte a second for the length of the time-out counts as stalled. That length
        // is in whole seconds, rounded down but at least 1: 2.9 s gives 2, and 0.5 s gives 1.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, clampedMilliseconds(request.timeout) / 1000));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, clampedMilliseconds(2 * request.timeout));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Engine::onHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
        // libcurl leaves the progress function uncalled unless this is 0, and the cancel flag
        // would then go unread while no data arrives.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Engine::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
        if (route) {
            // Every host and port goes to the test server; the address itself is unchanged.
            const std::string target = "::127.0.0.1:" + std::to_string(route->port);
            transfer->connectTo = curl_slist_append(nullptr, target.c_str());
            curl_easy_setopt(easy, CURLOPT_CONNECT_TO, transfer->connectTo);
            curl_easy_setopt(easy, CURLOPT_CAINFO, route->caFile.c_str());
            curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            complete(transfer, UrlError{UrlErrorKind::other, "the transfer could not start"});
        }
    }

    void finished(Transfer *transfer, CURLcode result) {
        // A callback that stops the transfer makes libcurl report an error of its own, so the
        // chosen outcome comes first and a cancel second. A transfer that succeeded just as it was
        // cancelled is reported as cancelled.
        if (transfer->decided) {
            complete(transfer, std::move(*transfer->decided));
        } else if (transfer->cancelled->load()) {
            complete(transfer, UrlError{UrlErrorKind::cancelled, "the transfer was cancelled"});
        } else if (result != CURLE_OK) {
            complete(transfer, errorFor(result, transfer->errorText));
        } else if (!transfer->headDone) {
            complete(transfer,
                     UrlError{UrlErrorKind::other, "the transfer ended without a response"});
        } else {
            complete(transfer,
                     HttpResponse{transfer->head.status, std::move(transfer->head.headers),
                                  std::move(transfer->head.effectiveUrl),
                                  std::move(transfer->body)});
        }
    }

    // Ends a transfer: takes it out of the multi handle, releases it, and only then calls `done`,
    // holding no lock, so that `done` may start or cancel other requests.
    void complete(Transfer *transfer, HttpOutcome outcome) {
        const auto found = running.find(transfer->id);
        if (found == running.end()) {
            return;
        }
        // Out of the map but still owned here, so that things go in order: off the multi handle,
        // the easy handle, then the lists it was using.
        std::unique_ptr<Transfer> owned = std::move(found->second);
        running.erase(found);
        if (owned->easy != nullptr) {
            curl_multi_remove_handle(multi, owned->easy);
            curl_easy_cleanup(owned->easy);
        }
        curl_slist_free_all(owned->headerList);
        curl_slist_free_all(owned->connectTo);
        {
            const std::lock_guard lock(mutex);
            flags.erase(owned->id);
        }
        std::function<void(HttpOutcome)> done = std::move(owned->done);
        owned.reset();
        if (done) {
            try {
                done(std::move(outcome));
            } catch (...) {
                // A caller's failure must not end the thread that serves every other request.
            }
        }
    }

    // Gets one header line per call, with its line end and without a closing zero byte. Returning
    // a count other than `length` makes libcurl stop the transfer, which is what the 0 is for.
    static size_t onHeaderLine(char *data, size_t size, size_t count, void *context) {
        auto *transfer = static_cast<Transfer *>(context);
        const size_t length = size * count;
        if (transfer->decided || transfer->cancelled->load()) {
            return 0;
        }
        const std::string_view line(data, length);
        if (line.starts_with("HTTP/")) {
            // A new response begins (after an interim 1xx one): only the last one counts.
            transfer->head.headers.clear();
            return length;
        }
        if (trimmed(line).empty()) {
            return endOfHead(transfer) ? length : 0;
        }
        if ((line.front() == ' ' || line.front() == '\t') && !transfer->head.headers.empty()) {
            // An obsolete folded line continues the field before it.
            transfer->head.headers.back().value += " ";
            // `X-A: one` followed by `  two` gives the value `one two`.
            transfer->head.headers.back().value += trimmed(line);
            return length;
        }
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            transfer->head.headers.push_back(
                HttpHeaderField{std::string(trimmed(line.substr(0, colon))),
                                std::string(trimmed(line.substr(colon + 1)))});
        }
        return length;
    }

    // The head is complete: ask the caller, then hold the announced length against the cap.
    // False stops the transfer with the outcome chosen here.
    static bool endOfHead(Transfer *transfer) {
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200) {
            transfer->head.headers.clear();
            return true;
        }
        transfer->headDone = true;
        transfer->head.status = static_cast<int>(status);
        const char *effective = nullptr;
        curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effective);
        transfer->head.effectiveUrl = effective != nullptr ? effective : "";
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        transfer->head.contentLength =
            announced >= 0 ? std::optional<std::int64_t>(announced) : std::nullopt;

        // Runs on the engine's thread inside curl_multi_perform, so a slow onHead holds up the
        // client's other transfers.
        if (transfer->request.onHead) {
            const HttpHeadDecision decision = transfer->request.onHead(transfer->head);
            if (decision.action() == HttpHeadDecision::Action::finishEmpty) {
                transfer->decided = HttpResponse{
                    transfer->head.status, transfer->head.headers, transfer->head.effectiveUrl, {}};
                return false;
            }
            if (decision.action() == HttpHeadDecision::Action::fail) {
                transfer->decided = decision.error();
                return false;
            }
        }
        // Tested after onHead, so that a caller who finishes or fails on the head is not overruled
        // by the length. A cap of 1000 lets 1000 announced bytes through and stops 1001 before the
        // body is stored.
        if (announced >= 0 && static_cast<std::uint64_t>(announced) > transfer->request.maxBytes) {
            transfer->decided = UrlError{UrlErrorKind::dataLengthExceedsMaximum,
                                         "the announced body exceeds the limit"};
            return false;
        }
        return true;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *context) {
        auto *transfer = static_cast<Transfer *>(context);
        const size_t length = size * count;
        if (transfer->decided || transfer->cancelled->load()) {
            return 0;
        }
        if (!transfer->headDone) {
            // A body without a complete head: nothing the caller could judge.
            transfer->decided = UrlError{UrlErrorKind::other, "the response had no head"};
            return 0;
        }
        // The stored body never exceeds the cap, so the subtraction cannot wrap, whereas a sum
        // might overflow. With a cap of 1000 and 900 bytes held, 100 more fit and 101 stop the
        // transfer.
        if (length > transfer->request.maxBytes - transfer->body.size()) {
            transfer->decided =
                UrlError{UrlErrorKind::dataLengthExceedsMaximum, "the body exceeds the limit"};
            return 0;
        }
        transfer->body.append(data, length);
        return length;
    }

    static int onProgress(void *context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        const auto *transfer = static_cast<const Transfer *>(context);
        // A non-zero result makes libcurl abort. It calls this roughly once a second even when
        // nothing moves, so a stalled transfer notices the flag too.
        return transfer->cancelled->load() ? 1 : 0;
    }
};

LinuxHttpClient::LinuxHttpClient(std::optional<HttpTestRoute> route)
    : engine_(std::make_unique<Engine>()) {
    // The order matters: the library is set up before its first handle is made, and the thread
    // starts last because it reads `multi` and `route` without a lock.
    initializeLibraryOnce();
    engine_->route = std::move(route);
    engine_->multi = curl_multi_init();
    engine_->thread = std::thread([engine = engine_.get()] { engine->run(); });
}

LinuxHttpClient::~LinuxHttpClient() {
    {
        const std::lock_guard lock(engine_->mutex);
        engine_->stopping = true;
    }
    engine_->wake();
    if (std::this_thread::get_id() == engine_->thread.get_id()) {
        // Released by one of its own callbacks: the thread cannot wait for itself. It ends the
        // remaining transfers and frees the engine when that callback has returned.
        engine_->thread.detach();
        engine_->ownsItself = true;
        engine_.release();
        return;
    }
    // Waits until the running transfers have been answered as cancelled, so their callbacks are
    // over when this returns.
    engine_->thread.join();
    // Transfers handed over after the thread looked for the last time still get their answer.
    std::vector<std::unique_ptr<Engine::Transfer>> late;
    {
        const std::lock_guard lock(engine_->mutex);
        late.swap(engine_->incoming);
    }
    for (auto &transfer : late) {
        if (transfer->done) {
            transfer->done(UrlError{UrlErrorKind::cancelled, "the client was closed"});
        }
    }
    curl_multi_cleanup(engine_->multi);
}

HttpTaskID LinuxHttpClient::get(HttpRequest request, std::function<void(HttpOutcome)> done) {
    auto transfer = std::make_unique<Engine::Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    transfer->cancelled = std::make_shared<std::atomic<bool>>(false);
    HttpTaskID id = 0;
    {
        const std::lock_guard lock(engine_->mutex);
        id = ++engine_->lastID;
        transfer->id = id;
        // Flag and request are entered under one lock, so the engine cannot finish the request
        // before its flag is listed.
        engine_->flags.emplace(id, transfer->cancelled);
        engine_->incoming.push_back(std::move(transfer));
    }
    engine_->wake();
    // `done` may already have run on the engine's thread when the number is returned.
    return id;
}

void LinuxHttpClient::cancel(HttpTaskID task) {
    {
        const std::lock_guard lock(engine_->mutex);
        const auto found = engine_->flags.find(task);
        // A finished or unknown number is ignored. Cancelling does not drop `done`, which is still
        // called with the outcome.
        if (found == engine_->flags.end()) {
            return;
        }
        // The transfer callback stops a transfer at its next chance; the engine's thread, woken
        // here, ends it at once.
        found->second->store(true);
        engine_->cancels.push_back(task);
    }
    engine_->wake();
}

} // namespace moorlane::platform
