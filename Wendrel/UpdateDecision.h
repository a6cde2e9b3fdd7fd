// The signed manifest and the decision on it: pure computation on the fetched bytes.
//
//     UpdateOutcome outcome = UpdateDecision::decide(fileBytes, context);
//     if (outcome.kind == UpdateOutcome::Kind::available) offer(*outcome.manifest);
//
// The file is a base64 Ed25519 signature line, a line feed and the signed JSON body. The
// signature is verified before the body is read, the fields are checked in a fixed order and the
// first failure decides, and the current build and system version are looked at only once the
// whole manifest is valid. Nothing throws; any thread may call.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/RawEnum.h"

#include <nlohmann/json_fwd.hpp>

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace moorlane::wendrel {

struct Version3 {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    auto operator<=>(const Version3 &) const = default;
    // "14.2", or "14.2.1" when the patch is not 0.
    std::string text() const;
};

// Every failure of a check, by its reason word. The first three are reported as offline, all the
// others as invalid.
enum class UpdateFailure {
    dns,
    unreachable,
    timeout,
    tls,
    http,
    redirect,
    tooLarge,
    format,
    signature,
    json,
    product,
    host,
    scheme,
    build,
    minimumSystemVersion,
    manifest,
    ownBuild,
    notConfigured,
};

bool isOffline(UpdateFailure failure);

struct UpdateManifest {
    std::string product{};
    std::string version{};
    std::int64_t build = 0;
    Version3 minimumSystemVersion{};
    // The absolute https address, on the configured host in lower case.
    std::string download{};
    std::map<std::string, std::string> notes{};

    bool operator==(const UpdateManifest &) const = default;
    // The notes of that language (compared exactly), else of "en", else "".
    std::string note(std::string_view language) const;
};

struct UpdateContext {
    std::int64_t currentBuild = 0;
    Version3 systemVersion{};
    std::string allowedHost{};
    Bytes publicKey{};
    std::string product = "Moorlane";

    bool operator==(const UpdateContext &) const = default;
};

struct UpdateOutcome {
    enum class Kind { available, unsupported, offline, invalid, upToDate };

    Kind kind = Kind::upToDate;
    // For available and unsupported.
    std::optional<UpdateManifest> manifest{};
    // For offline and invalid.
    std::optional<UpdateFailure> failure{};

    bool operator==(const UpdateOutcome &) const = default;

    static UpdateOutcome available(UpdateManifest manifest);
    static UpdateOutcome unsupported(UpdateManifest manifest);
    static UpdateOutcome upToDate();
    // Offline for dns, unreachable and timeout, invalid for every other reason.
    static UpdateOutcome failed(UpdateFailure failure);
};

struct SignedParts {
    Bytes signature{};
    std::string_view body{};
};

namespace SignedText {

// The 64-byte signature of the first line and everything after its line feed; none without a
// line feed or when the line is not strict base64 of exactly 64 bytes.
std::optional<SignedParts> split(std::string_view file);
// Whether `signature` is a valid Ed25519 signature of `body` under the 32-byte raw key.
bool isValid(std::span<const std::uint8_t> signature, std::string_view body,
             std::span<const std::uint8_t> publicKey);

} // namespace SignedText

enum class DownloadProblem { scheme, host, path };

namespace UpdateDecision {

UpdateOutcome decide(std::string_view file, const UpdateContext &context);
// The download address as the reply carries it, with "https" and the host in lower case and the
// path as written.
std::variant<std::string, DownloadProblem> pinnedDownload(std::string_view text,
                                                          std::string_view allowedHost);
// A JSON integer (never a Boolean, never written with a fraction or exponent) within the signed
// 64-bit range.
std::optional<std::int64_t> exactInteger(const nlohmann::json *value);
// 1 to 3 groups of 1 to 9 ASCII digits joined by ".".
bool isDisplayVersion(std::string_view text);
// One or more groups of ASCII digits joined by ".", each fitting 64 bits; minor and patch 0 when
// missing, groups after the third ignored.
std::optional<Version3> parseVersion(std::string_view text);
// No notes: an empty map. An object of strings: its entries with keys of at most 8 bytes, each
// text without control characters (the line feed kept) and cut to 2000 characters. Anything
// else: none.
std::optional<std::map<std::string, std::string>> cleanNotes(const nlohmann::json *value);

} // namespace UpdateDecision

} // namespace moorlane::wendrel

namespace moorlane {

template <> struct RawEnumTable<wendrel::UpdateFailure> {
    using F = wendrel::UpdateFailure;
    static constexpr RawEnumEntry<F> entries[] = {MOORLANE_RAW_CASE(F, dns),
                                                  MOORLANE_RAW_CASE(F, unreachable),
                                                  MOORLANE_RAW_CASE(F, timeout),
                                                  MOORLANE_RAW_CASE(F, tls),
                                                  MOORLANE_RAW_CASE(F, http),
                                                  MOORLANE_RAW_CASE(F, redirect),
                                                  MOORLANE_RAW_CASE(F, tooLarge),
                                                  MOORLANE_RAW_CASE(F, format),
                                                  MOORLANE_RAW_CASE(F, signature),
                                                  MOORLANE_RAW_CASE(F, json),
                                                  MOORLANE_RAW_CASE(F, product),
                                                  MOORLANE_RAW_CASE(F, host),
                                                  MOORLANE_RAW_CASE(F, scheme),
                                                  MOORLANE_RAW_CASE(F, build),
                                                  MOORLANE_RAW_CASE(F, minimumSystemVersion),
                                                  MOORLANE_RAW_CASE(F, manifest),
                                                  MOORLANE_RAW_CASE(F, ownBuild),
                                                  MOORLANE_RAW_CASE(F, notConfigured)};
};

} // namespace moorlane
