// How an HTTP transfer failed, in the few kinds its callers tell apart: the network's own
// failures, a time-out, a cancellation, and everything else (TLS, protocol, refusals).
//
//     if (error.kind == UrlErrorKind::cancelled) return;   // never shown
//     log(error.description);
#pragma once

#include <string>

namespace moorlane::platform {

enum class UrlErrorKind {
    timedOut,
    cannotFindHost,
    cannotConnectToHost,
    notConnectedToInternet,
    networkConnectionLost,
    // The TLS handshake failed or the server's certificate was refused.
    secureConnectionFailed,
    cancelled,
    // The body was announced or grew beyond the request's cap.
    dataLengthExceedsMaximum,
    other,
};

struct UrlError {
    UrlErrorKind kind = UrlErrorKind::other;
    // What went wrong in the words of the layer that found it, for logs.
    std::string description{};

    bool operator==(const UrlError &) const = default;
};

} // namespace moorlane::platform
