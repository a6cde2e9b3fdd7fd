/*
 * Reduces a fetched manifest file to a single UpdateOutcome, with decide driving everything else
 * here. The bytes pass through it in stages: the signature line is split off and verified over the
 * raw body, the body is parsed, its fields are checked one by one, and only then are build and
 * system version compared. The field checkers answer none or a DownloadProblem, and decide alone
 * turns these into an UpdateFailure. No state is kept between calls, but the split parts and the
 * version pieces are views, valid only while the text they were cut from lives.
 */
#include "Wendrel/UpdateDecision.h"

#include "Wendrel/UpdateConfiguration.h"
#include "foundation/AsciiCase.h"
#include "foundation/Base64.h"
#include "foundation/JSONParser.h"
#include "foundation/Unicode.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <charconv>
#include <limits>
#include <memory>
#include <vector>

namespace moorlane::wendrel {

namespace {

constexpr std::size_t maxBodyDepth = 128;
constexpr std::size_t maxNoteKeyBytes = 8;
// Counted in graphemes by cleanNotes, not in bytes, so a cut note can hold well over 2000 bytes.
constexpr std::size_t maxNoteCharacters = 2000;

// Pieces between every "." (empty ones kept).
std::vector<std::string_view> dotted(std::string_view text) {
    // There is always at least one piece: "" gives one empty piece and "14..2" gives "14", "" and
    // "2". Callers rely on the empty ones to reject such texts through allDigits.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// An empty piece answers false although the loop finds nothing wrong with it. This is what rejects
// "", "14." and ".2" as versions.
bool allDigits(std::string_view piece) {
    for (const char c : piece) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !piece.empty();
}

// The pointer leads into the object, so it is valid only while the parsed body stays alive and
// unchanged.
const nlohmann::json *member(const nlohmann::json &object, const char *key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// An absent entry and one of another type both give null, so decide reports the same failure for
// either.
const std::string *stringMember(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = member(object, key);
    return value != nullptr && value->is_string() ? value->get_ptr<const std::string *>() : nullptr;
}

// Every scalar of category Cc but the line feed goes: carriage returns and tabs too.
std::string withoutControls(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        // decodeScalar moves position past the scalar it read. The bytes from start to position
        // are then copied as they stand, with no encoding step, and the loop ends only because
        // position advances.
        const std::size_t start = position;
        char32_t scalar = 0;
        unicode::decodeScalar(text, position, scalar);
        if (scalar == U'\n' || unicode::category(scalar) != unicode::Category::control) {
            kept.append(text.substr(start, position - start));
        }
    }
    return kept;
}

} // namespace

std::string Version3::text() const {
    // Appended piece by piece: GCC 12 warns (wrongly) about "." + a temporary here.
    std::string text = std::to_string(major);
    text += '.';
    text += std::to_string(minor);
    if (patch != 0) {
        text += '.';
        text += std::to_string(patch);
    }
    return text;
}

bool isOffline(UpdateFailure failure) {
    return failure == UpdateFailure::dns || failure == UpdateFailure::unreachable ||
           failure == UpdateFailure::timeout;
}

std::string UpdateManifest::note(std::string_view language) const {
    // The map compares with std::string keys only, hence the temporary string for the lookup.
    if (const auto found = notes.find(std::string(language)); found != notes.end()) {
        return found->second;
    }
    if (const auto english = notes.find("en"); english != notes.end()) {
        return english->second;
    }
    return {};
}

UpdateOutcome UpdateOutcome::available(UpdateManifest manifest) {
    return UpdateOutcome{Kind::available, std::move(manifest), std::nullopt};
}

UpdateOutcome UpdateOutcome::unsupported(UpdateManifest manifest) {
    return UpdateOutcome{Kind::unsupported, std::move(manifest), std::nullopt};
}

UpdateOutcome UpdateOutcome::upToDate() { return UpdateOutcome{}; }

UpdateOutcome UpdateOutcome::failed(UpdateFailure failure) {
    // The kind is derived from the reason here, so the two agree in every outcome built through
    // this function.
    return UpdateOutcome{isOffline(failure) ? Kind::offline : Kind::invalid, std::nullopt, failure};
}

namespace SignedText {

std::optional<SignedParts> split(std::string_view file) {
    const std::size_t lineFeed = file.find('\n');
    if (lineFeed == std::string_view::npos) {
        return std::nullopt;
    }
    // Strict base64: a carriage return, a space or a tab in the line is outside the alphabet.
    std::optional<Bytes> signature = Base64::decode(file.substr(0, lineFeed));
    // 64 bytes is the fixed size of an Ed25519 signature, which takes 88 base64 characters with
    // padding.
    if (!signature || signature->size() != 64) {
        return std::nullopt;
    }
    // The body stays a view into the caller's file, byte for byte what was signed. Any trimming or
    // line ending conversion before verification would make a good signature fail.
    return SignedParts{std::move(*signature), file.substr(lineFeed + 1)};
}

bool isValid(std::span<const std::uint8_t> signature, std::string_view body,
             std::span<const std::uint8_t> publicKey) {
    // Wrong sizes are turned away before OpenSSL is given the pointers.
    if (publicKey.size() != 32 || signature.size() != 64) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()),
        &EVP_PKEY_free);
    if (!key) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument must be null; naming a digest makes the
    // initialisation fail.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // The result is 1 for a match, 0 for a mismatch and possibly negative for other errors.
    // Comparing with 1 matters, since a plain truth test would accept a negative result.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char *>(body.data()), body.size()) == 1;
}

} // namespace SignedText

namespace UpdateDecision {

UpdateOutcome decide(std::string_view file, const UpdateContext &context) {
    const auto invalid = [](UpdateFailure failure) { return UpdateOutcome::failed(failure); };
    const std::optional<SignedParts> parts = SignedText::split(file);
    if (!parts) {
        return invalid(UpdateFailure::format);
    }
    // This must stay ahead of parseJSON, so that bytes without a valid signature never reach the
    // parser.
    if (!SignedText::isValid(parts->signature, parts->body, context.publicKey)) {
        return invalid(UpdateFailure::signature);
    }
    const std::optional<nlohmann::json> body = parseJSON(parts->body, maxBodyDepth);
    if (!body || !body->is_object()) {
        return invalid(UpdateFailure::json);
    }
    // A valid signature alone is not enough: a manifest signed with the same key for another
    // product stops here.
    const std::string *product = stringMember(*body, "product");
    if (product == nullptr || *product != context.product) {
        return invalid(UpdateFailure::product);
    }
    // Only the form is checked. The version text plays no part in deciding whether an update is
    // newer; build does that.
    const std::string *version = stringMember(*body, "version");
    if (version == nullptr || !isDisplayVersion(*version)) {
        return invalid(UpdateFailure::manifest);
    }
    std::optional<std::map<std::string, std::string>> notes = cleanNotes(member(*body, "notes"));
    if (!notes) {
        return invalid(UpdateFailure::manifest);
    }
    const std::optional<std::int64_t> build = exactInteger(member(*body, "build"));
    if (!build || *build < 0) {
        return invalid(UpdateFailure::build);
    }
    const std::string *downloadText = stringMember(*body, "download");
    if (downloadText == nullptr) {
        return invalid(UpdateFailure::manifest);
    }
    std::variant<std::string, DownloadProblem> download =
        pinnedDownload(*downloadText, context.allowedHost);
    // Every problem returns from the switch, so past this block the variant is known to hold the
    // address.
    if (const auto *problem = std::get_if<DownloadProblem>(&download)) {
        switch (*problem) {
        case DownloadProblem::scheme:
            return invalid(UpdateFailure::scheme);
        case DownloadProblem::host:
            return invalid(UpdateFailure::host);
        case DownloadProblem::path:
            return invalid(UpdateFailure::manifest);
        }
    }
    const std::string *minimumText = stringMember(*body, "minimumSystemVersion");
    const std::optional<Version3> minimum =
        minimumText == nullptr ? std::nullopt : parseVersion(*minimumText);
    if (!minimum) {
        return invalid(UpdateFailure::minimumSystemVersion);
    }

    UpdateManifest manifest{
        *product,         *version, *build, *minimum, std::move(std::get<std::string>(download)),
        std::move(*notes)};
    // An equal build counts as up to date: with 120 running, a manifest of 120 ends here and 121
    // goes on. Testing this before the system version means a current installation is never told
    // that its system is too old.
    if (context.currentBuild >= manifest.build) {
        return UpdateOutcome::upToDate();
    }
    // Versions compare number by number, major first, so 14.9 is below 14.10 and a system of
    // exactly the minimum is supported.
    if (context.systemVersion < manifest.minimumSystemVersion) {
        return UpdateOutcome::unsupported(std::move(manifest));
    }
    return UpdateOutcome::available(std::move(manifest));
}

std::variant<std::string, DownloadProblem> pinnedDownload(std::string_view text,
                                                          std::string_view allowedHost) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos ||
        !equalsIgnoringASCIICase(text.substr(0, colon), "https")) {
        return DownloadProblem::scheme;
    }
    const std::string_view rest = text.substr(colon + 1);
    if (!rest.starts_with("//")) {
        return DownloadProblem::scheme;
    }
    const std::string_view afterSlashes = rest.substr(2);
    const std::size_t slash = afterSlashes.find('/');
    const std::string_view authority = afterSlashes.substr(0, slash);
    // The authority is compared whole, so a user, a password or a port never passes.
    if (authority.empty() || unicode::lowercased(authority) != unicode::lowercased(allowedHost)) {
        return DownloadProblem::host;
    }
    const std::string_view path =
        slash == std::string_view::npos ? std::string_view() : afterSlashes.substr(slash);
    std::optional<std::string> address =
        UpdateConfiguration::url(unicode::lowercased(allowedHost), path);
    if (!address) {
        return DownloadProblem::path;
    }
    return std::move(*address);
}

std::optional<std::int64_t> exactInteger(const nlohmann::json *value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    // nlohmann's is_number_integer is also true for unsigned values, so these are excluded here
    // and range-checked below.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // 9223372036854775807 is the largest value accepted; one more would turn negative in the
        // cast.
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

bool isDisplayVersion(std::string_view text) {
    const std::vector<std::string_view> pieces = dotted(text);
    if (pieces.size() > 3) {
        return false;
    }
    for (const std::string_view piece : pieces) {
        if (piece.size() > 9 || !allDigits(piece)) {
            return false;
        }
    }
    return true;
}

std::optional<Version3> parseVersion(std::string_view text) {
    const std::vector<std::string_view> pieces = dotted(text);
    std::int64_t numbers[3] = {0, 0, 0};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // from_chars would accept a leading minus sign, so the digits are checked first.
        if (!allDigits(pieces[i])) {
            return std::nullopt;
        }
        std::int64_t number = 0;
        const auto [end, error] =
            std::from_chars(pieces[i].data(), pieces[i].data() + pieces[i].size(), number);
        // A group too large for 64 bits is reported through error. This also applies to groups
        // past the third: they are dropped from the result, yet must still parse.
        if (error != std::errc() || end != pieces[i].data() + pieces[i].size()) {
            return std::nullopt;
        }
        if (i < 3) {
            numbers[i] = number;
        }
    }
    return Version3{numbers[0], numbers[1], numbers[2]};
}

std::optional<std::map<std::string, std::string>> cleanNotes(const nlohmann::json *value) {
    std::map<std::string, std::string> notes;
    if (value == nullptr) {
        return notes;
    }
    // A JSON null arrives as a non-null pointer and is refused here, unlike an absent entry.
    if (!value->is_object()) {
        return std::nullopt;
    }
    // All values are checked before any key is skipped, so a non-string under an overlong key
    // still rejects the whole manifest.
    for (auto entry = value->begin(); entry != value->end(); ++entry) {
        if (!entry->is_string()) {
            return std::nullopt;
        }
    }
    for (auto entry = value->begin(); entry != value->end(); ++entry) {
        // The entry is dropped without failing the manifest: "zh-Hant" has 7 bytes and stays,
        // "zh-Hant-TW" has 10 and goes.
        if (entry.key().size() > maxNoteKeyBytes) {
            continue;
        }
        // Controls are removed before the cut, so they don't use up any of the 2000 characters.
        const std::string cleaned = withoutControls(entry->get_ref<const std::string &>());
        notes.emplace(entry.key(),
                      std::string(unicode::prefixGraphemes(cleaned, maxNoteCharacters)));
    }
    return notes;
}

} // namespace UpdateDecision

} // namespace moorlane::wendrel
