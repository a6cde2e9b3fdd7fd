/*
 * Reads JSON texts into typed results and turns down what breaks a rule instead of mending it.
 * parse looks at the outcome word first; for the two outcomes that carry an offer, offerOf then
 * checks the fields one after another, and one bad required field discards the whole offer.
 * pinnedURL ties the download address to the expected host, and plainText cleans the notes.
 * pendingVersion is a separate path for a text whose build is a string of digits instead of a JSON
 * number.
 */
#include "updates/UpdateReply.h"

#include "foundation/JSONParser.h"
#include "foundation/Unicode.h"

#include <charconv>
#include <limits>
#include <utility>

namespace moorlane {

namespace {

// Deep enough for any reply the plug-in writes (one level), shallow enough to bound the work.
constexpr std::size_t replyDepth = 32;
constexpr std::size_t maximumDownloadBytes = 400;
constexpr std::size_t maximumWordBytes = 40;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True for an empty text as well, so callers test for emptiness themselves.
bool allAsciiDigits(std::string_view text) {
    for (const char c : text) {
        if (!isAsciiDigit(c)) {
            return false;
        }
    }
    return true;
}

std::optional<nlohmann::json> replyObject(std::string_view text) {
    std::optional<nlohmann::json> value = parseJSON(text, replyDepth);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    return value;
}

// The pointer leads into the object and is valid only as long as that object lives unchanged.
const nlohmann::json *replyMember(const nlohmann::json &object, const char *key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const std::string *replyString(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = replyMember(object, key);
    return value != nullptr && value->is_string() ? &value->get_ref<const std::string &>()
                                                  : nullptr;
}

// There is no percent sign in this set, so a path with escapes is refused.
bool isPathByte(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '/' || c == '_';
}

// Covers 0x00 to 0x1F, the delete character 0x7F, and 0x80 to 0x9F.
bool isControlScalar(char32_t scalar) {
    return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F);
}

std::optional<UpdateOffer> offerOf(const nlohmann::json &reply, std::string_view host,
                                   std::int64_t currentBuild) {
    const std::string *version = replyString(reply, "version");
    if (version == nullptr || !UpdateReply::isDisplayVersion(*version)) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> build = UpdateReply::integer(replyMember(reply, "build"));
    // An equal build is no update: with 412 running, 412 is refused and 413 passes. The same test
    // applies to an unsupported offer.
    if (!build || *build <= currentBuild) {
        return std::nullopt;
    }
    const std::string *minimum = replyString(reply, "minimumSystemVersion");
    if (minimum == nullptr || !UpdateReply::isDisplayVersion(*minimum)) {
        return std::nullopt;
    }
    const std::string *downloadText = replyString(reply, "download");
    std::optional<Url> download =
        downloadText == nullptr ? std::nullopt : UpdateReply::pinnedURL(*downloadText, host);
    if (!download) {
        return std::nullopt;
    }
    // Notes are the one optional field; when missing or not a string they become an empty text and
    // the offer stands.
    const std::string *notes = replyString(reply, "notes");
    return UpdateOffer{*version, *build, *minimum, std::move(*download),
                       UpdateReply::plainText(notes == nullptr ? std::string_view() : *notes)};
}

} // namespace

UpdateResult UpdateResult::available(UpdateOffer offer) {
    return {Kind::available, std::move(offer), {}};
}
UpdateResult UpdateResult::unsupported(UpdateOffer offer) {
    return {Kind::unsupported, std::move(offer), {}};
}
UpdateResult UpdateResult::offline(std::string reason) {
    return {Kind::offline, std::nullopt, std::move(reason)};
}
UpdateResult UpdateResult::invalid(std::string reason) {
    return {Kind::invalid, std::nullopt, std::move(reason)};
}
UpdateResult UpdateResult::upToDate() { return {Kind::upToDate, std::nullopt, {}}; }

namespace UpdateReply {

UpdateResult parse(std::string_view text, std::string_view host, std::int64_t currentBuild) {
    const std::optional<nlohmann::json> reply = replyObject(text);
    // The pointer leads into reply, which therefore stays alive until the end of the function.
    const std::string *outcome = reply ? replyString(*reply, "outcome") : nullptr;
    if (outcome == nullptr) {
        return UpdateResult::invalid("reply");
    }
    if (*outcome == "upToDate") {
        return UpdateResult::upToDate();
    }
    if (*outcome == "offline") {
        // A missing or malformed reason still gives a usable word, because word falls back to
        // "reply".
        return UpdateResult::offline(word(replyMember(*reply, "reason")));
    }
    if (*outcome == "invalid") {
        return UpdateResult::invalid(word(replyMember(*reply, "reason")));
    }
    if (*outcome == "available" || *outcome == "unsupported") {
        std::optional<UpdateOffer> offer = offerOf(*reply, host, currentBuild);
        if (!offer) {
            return UpdateResult::invalid("reply");
        }
        return *outcome == "available" ? UpdateResult::available(std::move(*offer))
                                       : UpdateResult::unsupported(std::move(*offer));
    }
    return UpdateResult::invalid("reply");
}

std::optional<Url> pinnedURL(std::string_view text, std::string_view host) {
    // The length is tested before parsing, which bounds the work. The host is tested because it is
    // compared and then built into the address below.
    if (text.size() > maximumDownloadBytes || !isPlainHost(host)) {
        return std::nullopt;
    }
    const std::optional<Url> url = Url::parse(text);
    // The comparison is exact, and isPlainHost has already limited the expected host to lower
    // case.
    if (!url || url->scheme() != "https" || !url->host() || *url->host() != host) {
        return std::nullopt;
    }
    // In a parsed address "?" only starts the query and "#" the fragment; an empty one counts.
    if (url->port() || url->hasUserInfo() || text.find_first_of("?#") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view path = url->path();
    // Refuses the bare "/", empty segments and segments that begin with a dot, so "/../a" and
    // "/.a" fail while "/app-1.3.zip" passes.
    if (path.size() < 2 || path.front() != '/' || path.find("/.") != std::string_view::npos ||
        path.find("//") != std::string_view::npos) {
        return std::nullopt;
    }
    for (const char c : path) {
        if (!isPathByte(c)) {
            return std::nullopt;
        }
    }
    // What is handed on is rebuilt from the parts read; it must be the very text given.
    std::string rebuilt = "https://";
    rebuilt.append(host).append(path);
    std::optional<Url> built = Url::parse(rebuilt);
    // The rebuilt address holds nothing but scheme, host and path, so a text with something more,
    // or spelled differently, does not match and is refused.
    if (!built || built->absoluteString() != text) {
        return std::nullopt;
    }
    return built;
}

bool isPlainHost(std::string_view text) {
    if (text.size() < 4 || text.size() > 253 || text.find('.') == std::string_view::npos ||
        text.front() == '.' || text.back() == '.') {
        return false;
    }
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || isAsciiDigit(c) || c == '-' || c == '.')) {
            return false;
        }
    }
    return true;
}

bool isDisplayVersion(std::string_view text) {
    std::size_t groups = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view group = text.substr(0, dot);
        if (++groups > 3 || group.empty() || group.size() > 9 || !allAsciiDigits(group)) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(dot + 1);
    }
}

std::optional<std::int64_t> integer(const nlohmann::json *value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    // The unsigned case has to come first: the library's is_number_integer is also true for
    // unsigned numbers, and reading a large one as signed would change its value.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // 9223372036854775807 is the largest value that passes; one more gives none instead of a
        // negative number.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>();
    }
    return std::nullopt;
}

std::string word(const nlohmann::json *value) {
    if (value == nullptr || !value->is_string()) {
        return "reply";
    }
    const auto &text = value->get_ref<const std::string &>();
    if (text.empty() || text.size() > maximumWordBytes) {
        return "reply";
    }
    for (const char c : text) {
        if (!isAsciiLetter(c)) {
            return "reply";
        }
    }
    return text;
}

std::string plainText(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    std::size_t position = 0;
    char32_t scalar = 0;
    // decodeScalar moves position past one scalar, and start follows only after the body has run,
    // so start to position spans the source bytes of that scalar. Those bytes are copied as they
    // are, without encoding them again. A carriage return is dropped and a line feed kept, so a CR
    // LF pair becomes one LF.
    for (std::size_t start = 0; unicode::decodeScalar(text, position, scalar); start = position) {
        if (scalar == U'\n' || !isControlScalar(scalar)) {
            kept.append(text.substr(start, position - start));
        }
    }
    // The cut comes after the filtering, so dropped control characters do not use up the limit.
    return std::string(unicode::prefixGraphemes(kept, maximumNoteLength));
}

std::optional<std::string> pendingVersion(std::string_view text,
                                          const std::optional<std::string> &appVersion,
                                          std::optional<std::int64_t> currentBuild) {
    const std::optional<nlohmann::json> pending = replyObject(text);
    if (!pending) {
        return std::nullopt;
    }
    const std::string *version = replyString(*pending, "version");
    const std::string *buildText = replyString(*pending, "build");
    // The build must be 1 to 9 digits with no sign, which also means the conversion below cannot
    // fail or overflow.
    if (version == nullptr || !isDisplayVersion(*version) || buildText == nullptr ||
        buildText->empty() || buildText->size() > 9 || !allAsciiDigits(*buildText)) {
        return std::nullopt;
    }
    std::int64_t build = 0;
    std::from_chars(buildText->data(), buildText->data() + buildText->size(), build);
    // With the running build unknown there is nothing to compare, so nothing is shown; a pending
    // build equal to the running one is not shown either.
    if (!currentBuild || *currentBuild >= build) {
        return std::nullopt;
    }
    if (appVersion && *appVersion == *version) {
        // The build tells two equal version texts apart: "1.3" running and "1.3" with build 413
        // pending gives "1.3 (413)". The parsed number is printed, so "0413" would also show as
        // 413.
        return *version + " (" + std::to_string(build) + ")";
    }
    return *version;
}

} // namespace UpdateReply

} // namespace moorlane
