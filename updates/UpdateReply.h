// The application's reading of the update plug-in's texts. Nothing the plug-in sends is repaired:
// a check reply that breaks a rule is read as `invalid` with the reason "reply".
//
//     UpdateResult r = UpdateReply::parse(text, handle.host, 412);
//     if (r.kind == UpdateResult::Kind::available) open(r.offer->download);
//     UpdateReply::pendingVersion(R"({"version":"1.3","build":"413"})", "1.2", 412)  // "1.3"
//
// Pure functions: no state, nothing touched but JSON and URL parsing.
#pragma once

#include "foundation/Url.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

// An offered update: a newer build than the running one, on the plug-in's update host.
struct UpdateOffer {
    std::string version;              // a display version
    std::int64_t build = 0;           // above the running build
    std::string minimumSystemVersion; // a display version
    Url download;                     // https, on the handle's host (UpdateReply::pinnedURL)
    std::string notes;                // plain text, at most 2000 characters

    bool operator==(const UpdateOffer &other) const = default;
};

// The outcome of one check as the application reads it.
struct UpdateResult {
    enum class Kind { available, unsupported, offline, invalid, upToDate };
    Kind kind = Kind::invalid;
    // available and unsupported only.
    std::optional<UpdateOffer> offer;
    // offline and invalid only: a word of 1 to 40 ASCII letters.
    std::string reason;

    static UpdateResult available(UpdateOffer offer);
    static UpdateResult unsupported(UpdateOffer offer);
    static UpdateResult offline(std::string reason);
    static UpdateResult invalid(std::string reason);
    static UpdateResult upToDate();

    bool operator==(const UpdateResult &other) const = default;
};

namespace UpdateReply {

inline constexpr std::size_t maximumNoteLength = 2000;

// A check reply, against the handle's host and the running build.
UpdateResult parse(std::string_view text, std::string_view host, std::int64_t currentBuild);
// An https address on `host` with a plain path only, or none (see the source for every rule).
std::optional<Url> pinnedURL(std::string_view text, std::string_view host);
// 4 to 253 bytes of a-z, 0-9, "-" and ".", holding a "." but neither starting nor ending with one.
bool isPlainHost(std::string_view text);
// 1 to 3 groups of 1 to 9 ASCII digits, separated by ".".
bool isDisplayVersion(std::string_view text);
// A JSON integer (no Boolean, no floating number) that fits a signed 64-bit integer.
std::optional<std::int64_t> integer(const nlohmann::json *value);
// A string of 1 to 40 ASCII letters as it is; anything else "reply".
std::string word(const nlohmann::json *value);
// Without control characters (line feeds stay), cut to the first 2000 grapheme clusters.
std::string plainText(std::string_view text);

// The pending version shown for the installer's pending-update text, or none (which clears it):
// the version text, with " (build)" after it when it equals the running version.
std::optional<std::string> pendingVersion(std::string_view text,
                                          const std::optional<std::string> &appVersion,
                                          std::optional<std::int64_t> currentBuild);

} // namespace UpdateReply

} // namespace moorlane
