/*
 * Carries out one update check: it builds the request, sends it through a transport and turns the
 * reply, or the lack of one, into an UpdateOutcome. The pinned transport passes on a request only
 * when its address is plain https on the one configured host, and otherwise answers with a
 * refusal. A reply of status 200 within the size limit goes to UpdateDecision::decide; everything
 * else is mapped to a failure reason here. Results come back through a completion callback, which
 * may run before the sending call returns.
 */
#include "Wendrel/UpdateService.h"

#include "foundation/Unicode.h"
#include "foundation/Url.h"

namespace moorlane::wendrel {

namespace {

std::string_view authorityText(std::string_view address) {
    const std::size_t start = address.find("//");
    if (start == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = address.substr(start + 2);
    return rest.substr(0, rest.find('/'));
}

} // namespace

PinnedHttpsTransport::PinnedHttpsTransport(std::string pinnedHost,
                                           std::shared_ptr<platform::HttpClient> client)
    : pinnedHost_(unicode::lowercased(pinnedHost)), client_(std::move(client)) {}

bool PinnedHttpsTransport::allows(const std::optional<std::string> &address,
                                  std::string_view pinnedHost) {
    if (!address) {
        return false;
    }
    const std::optional<Url> url = Url::parse(*address);
    // The search for "?" and "#" runs on the raw text, so even an empty query or fragment is
    // refused.
    if (!url || !url->hasScheme("https") || !url->host() || url->port() || url->hasUserInfo() ||
        address->find_first_of("?#") != std::string::npos) {
        return false;
    }
    // The authority as written must be the host alone: no escape, no empty port.
    const std::string lowered = unicode::lowercased(*url->host());
    return lowered == unicode::lowercased(pinnedHost) &&
           unicode::lowercased(authorityText(*address)) == lowered;
}

void PinnedHttpsTransport::send(platform::HttpRequest request,
                                std::function<void(TransportResult)> completion) {
    // A refusal calls completion at once, inside send, so callers must be ready for that. A
    // missing client is answered the same way and ends up as the host failure.
    if (!allows(request.url, pinnedHost_) || !client_) {
        completion(TransportError(TransportProblem::refused));
        return;
    }
    client_->get(std::move(request),
                 [completion = std::move(completion)](platform::HttpOutcome outcome) {
                     if (auto *response = std::get_if<platform::HttpResponse>(&outcome)) {
                         completion(TransportResult(std::move(*response)));
                     } else {
                         completion(TransportError(std::get<platform::UrlError>(outcome)));
                     }
                 });
}

const std::vector<platform::HttpHeaderField> &UpdateRequestFactory::headers() {
    // Built once on first use, which C++ makes thread-safe, and kept until the program ends, so
    // the returned reference stays valid.
    static const std::vector<platform::HttpHeaderField> fields{
        {"User-Agent", userAgent}, {"Accept", "text/plain"}, {"Accept-Language", "en"}};
    return fields;
}

platform::HttpRequest UpdateRequestFactory::request(const std::string &address, double timeout) {
    return platform::HttpRequest{
        .url = address, .headers = headers(), .timeout = timeout, .maxBytes = maxBytes};
}

void UpdateService::check(std::function<void(UpdateOutcome)> completion) const {
    // The callback holds its own copy of the context and does not capture the service, so the
    // service may be gone when the reply arrives.
    transport->send(UpdateRequestFactory::request(url, timeout),
                    [context = context, completion = std::move(completion)](
                        TransportResult result) { completion(outcome(result, context)); });
}

UpdateOutcome UpdateService::outcome(const TransportResult &result, const UpdateContext &context) {
    if (const auto *error = std::get_if<TransportError>(&result)) {
        return failure(*error);
    }
    const auto &response = std::get<platform::HttpResponse>(result);
    // A redirect that reaches this point is a failure of its own; its target is not followed here.
    if (response.status >= 300 && response.status <= 399) {
        return UpdateOutcome::failed(UpdateFailure::redirect);
    }
    // Only 200 will do: other success codes such as 204 or 206 fall through to the http failure.
    if (response.status == 200) {
        // The limit was already sent with the request and is checked again here, whatever the
        // transport did with it. A body of exactly maxBytes passes.
        if (response.body.size() > UpdateRequestFactory::maxBytes) {
            return UpdateOutcome::failed(UpdateFailure::tooLarge);
        }
        return UpdateDecision::decide(response.body, context);
    }
    return UpdateOutcome::failed(UpdateFailure::http);
}

UpdateOutcome UpdateService::failure(const TransportError &error) {
    if (const auto *problem = std::get_if<TransportProblem>(&error)) {
        switch (*problem) {
        case TransportProblem::tooLarge:
            return UpdateOutcome::failed(UpdateFailure::tooLarge);
        case TransportProblem::refused:
            return UpdateOutcome::failed(UpdateFailure::host);
        case TransportProblem::notHTTP:
            return UpdateOutcome::failed(UpdateFailure::http);
        }
    }
    switch (std::get<platform::UrlError>(error).kind) {
    case platform::UrlErrorKind::cannotFindHost:
        return UpdateOutcome::failed(UpdateFailure::dns);
    // These three count as offline in the outcome, as do dns and timeout; the remaining reasons
    // make it invalid.
    case platform::UrlErrorKind::notConnectedToInternet:
    case platform::UrlErrorKind::cannotConnectToHost:
    case platform::UrlErrorKind::networkConnectionLost:
        return UpdateOutcome::failed(UpdateFailure::unreachable);
    case platform::UrlErrorKind::timedOut:
        return UpdateOutcome::failed(UpdateFailure::timeout);
    case platform::UrlErrorKind::secureConnectionFailed:
        return UpdateOutcome::failed(UpdateFailure::tls);
    case platform::UrlErrorKind::dataLengthExceedsMaximum:
        return UpdateOutcome::failed(UpdateFailure::tooLarge);
    // Both leave the switch for the general http failure, so a cancelled check is reported as
    // invalid, not as offline.
    case platform::UrlErrorKind::cancelled:
    case platform::UrlErrorKind::other:
        break;
    }
    return UpdateOutcome::failed(UpdateFailure::http);
}

} // namespace moorlane::wendrel
