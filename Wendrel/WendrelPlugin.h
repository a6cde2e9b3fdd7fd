// What the plug-in answers behind its C interface: the describe object and one update check,
// each a JSON text, composed from seams so that it runs without the bundle, the network or the
// operating system.
//
//     WendrelSeams seams = ...;                      // the live ones in Wendrel/module
//     std::string text = describe(seams);            // {"configured":false,"userAgent":...}
//     check(seams, R"({"currentBuild":120})", [](std::string reply, std::shared_ptr<void>) {});
//
// No failure crosses as an error: every check ends in exactly one reply text.
#pragma once

#include "Wendrel/UpdateDecision.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane::wendrel {

class UpdateTransport;

// The built-in key: the public half of a key pair whose private half was discarded, so every
// configured check fails closed with "signature" until the maker's key takes its place.
inline constexpr const char *builtInPublicKey = "hfOSckpkfBBIRwFlHAFfPwTxkKqu3+EzBINpq6y5xa8=";

struct WendrelSeams {
    // The application's Info; none when it cannot be read.
    std::function<std::optional<nlohmann::json>()> info{};
    // A transport for one check, fetching from that host only.
    std::function<std::shared_ptr<UpdateTransport>(const std::string &pinnedHost)> transport{};
    std::function<Version3()> systemVersion{};
    // The key the manifest must be signed with, as 44 characters of base64.
    std::string publicKey = builtInPublicKey;
    // Whether a loopback http feed counts as the development feed: only in builds made with
    // the development switch.
    bool developmentFeeds = false;
    // Shorter only in tests.
    double timeout = 15;
};

// Keys sorted, compact, "/" written as "\/"; "{}" when the value cannot be written (text that
// is not UTF-8).
std::string writeJSON(const nlohmann::json &value);

std::string describe(const WendrelSeams &seams);

// The reply text of an outcome; `host` is left out when none.
std::string reply(const UpdateOutcome &outcome, const std::optional<std::string> &host,
                  std::string_view language);

// Called exactly once with the reply: at once for the answers that need no network, else on the
// client's thread. `transport` holds the check's client: release it off the client's thread
// (the plug-in does so on the main queue), since a client cannot wait for its own thread.
using CheckReply = std::function<void(std::string reply, std::shared_ptr<void> transport)>;

void check(const WendrelSeams &seams, std::string_view request, CheckReply done);

} // namespace moorlane::wendrel
