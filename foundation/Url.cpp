/*
 * Splits URL text into offsets over an unchanged copy of itself, converts absolute paths to file
 * URLs and back, and edits slash-separated paths as plain text. The URL library checks the syntax
 * and finds the scheme, port and host, while the authority's end and the path are found by
 * scanning the original text. Percent-encoding links the two halves: fileURL writes what filePath
 * later decodes. The path helpers never look at the disk, so symbolic links are not resolved; only
 * currentWorkingDirectory asks the system. They share the trailing-slash trimming, so "/a/b" and
 * "/a/b/" have the same parent and last component.
 */
#include "foundation/Url.h"

#include "foundation/AsciiCase.h"
#include "foundation/Hex.h"

#include "foundation/Unicode.h"

#include <unistd.h>
#include <uriparser/Uri.h>

#include <cerrno>

#include <vector>

namespace moorlane {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// Works in one pass and never rereads its output, so "%2541" gives "%41" and not "A". A "%"
// without two hex digits after it is kept as it stands, so no input fails. The result is raw bytes
// and need not be valid UTF-8.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

void appendPercentEncoded(std::string &out, unsigned char byte) {
    out.push_back('%');
    out.push_back(hexDigits[byte >> 4]);
    out.push_back(hexDigits[byte & 15]);
}

// What a path segment may hold unencoded (RFC 3986 pchar), and the separator.
bool isPathCharacter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
        return true;
    // "%", "?" and "#" must end up here. Left bare in a file URL, "?" or "#" would end the path
    // early, and "%" could be read back as an escape.
    default:
        return false;
    }
}

// The text the parser sees: bytes outside ASCII percent-encoded, with a map
// from each offset in it back to the offset in the original.
struct ParserText {
    std::string text;
    std::vector<std::size_t> originalOffset; // empty when the text is the original

    // The pointer must point into text or one past its end, and the string must not have changed
    // since the parser ran.
    std::size_t original(const char *pointer) const {
        const auto offset = static_cast<std::size_t>(pointer - text.data());
        return originalOffset.empty() ? offset : originalOffset[offset];
    }
};

// URI syntax allows ASCII only, hence the encoded copy. For "/é", three bytes, the parser sees
// "/%C3%A9" and the map is 0,1,1,1,2,2,2,3.
ParserText parserText(std::string_view original) {
    ParserText result;
    if (unicode::isAscii(original)) {
        result.text = std::string(original);
        return result;
    }
    result.text.reserve(original.size() * 3);
    result.originalOffset.reserve(original.size() * 3 + 1);
    for (std::size_t i = 0; i < original.size(); ++i) {
        const auto byte = static_cast<unsigned char>(original[i]);
        if (byte < 0x80) {
            result.text.push_back(original[i]);
            result.originalOffset.push_back(i);
        } else {
            appendPercentEncoded(result.text, byte);
            result.originalOffset.insert(result.originalOffset.end(), 3, i);
        }
    }
    // The end of a range may lie one past the last character, so the map needs this extra entry.
    result.originalOffset.push_back(original.size());
    return result;
}

// Frees the parser's lists on every path out of parse().
struct ParsedUri {
    UriUriA uri{};
    ~ParsedUri() { uriFreeUriMembersA(&uri); }
};

bool isPathEnd(char c) { return c == '?' || c == '#'; }

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty() || !unicode::isValidUtf8(text)) {
        return std::nullopt;
    }
    // Must outlive the parsed URI, whose ranges point into this text.
    const ParserText parser = parserText(text);
    ParsedUri parsed;
    const char *errorPosition = nullptr;
    if (uriParseSingleUriExA(&parsed.uri, parser.text.data(),
                             parser.text.data() + parser.text.size(),
                             &errorPosition) != URI_SUCCESS) {
        return std::nullopt;
    }
    const UriUriA &uri = parsed.uri;
    auto originalRange = [&](const UriTextRangeA &range) {
        // Empty ranges may point at a constant of the parser's own, not into the text.
        if (range.first == nullptr || range.first == range.afterLast) {
            return std::string_view();
        }
        const std::size_t first = parser.original(range.first);
        return text.substr(first, parser.original(range.afterLast) - first);
    };

    Url url;
    url.text_ = std::string(text);
    if (uri.scheme.first != nullptr) {
        url.schemeLength_ = originalRange(uri.scheme).size();
    }
    url.hasUserInfo_ = uri.userInfo.first != nullptr;
    if (uri.portText.first != nullptr && uri.portText.first != uri.portText.afterLast) {
        int port = 0;
        for (char digit : originalRange(uri.portText)) {
            port = port * 10 + (digit - '0');
            // Checked after each digit, so the value stays far below the int limit however many
            // digits there are. 65535 passes and 65536 refuses the whole URL.
            if (port > 65535) {
                return std::nullopt;
            }
        }
        url.port_ = port;
    }

    // The authority, when there is one, is the "//" right after the scheme.
    std::size_t pathStart = url.schemeLength_ == 0 ? 0 : url.schemeLength_ + 1;
    if (text.substr(pathStart, 2) == "//") {
        pathStart += 2;
        while (pathStart < text.size() && text[pathStart] != '/' && !isPathEnd(text[pathStart])) {
            ++pathStart;
        }
        const std::string_view typedHost =
            uri.hostText.first == nullptr ? std::string_view() : originalRange(uri.hostText);
        std::string decoded = percentDecoded(typedHost);
        // A host whose escapes decode to invalid UTF-8, such as "%FF", keeps its typed form.
        url.host_ = unicode::isValidUtf8(decoded) ? std::move(decoded) : std::string(typedHost);
    }
    std::size_t pathEnd = pathStart;
    while (pathEnd < text.size() && !isPathEnd(text[pathEnd])) {
        ++pathEnd;
    }
    url.pathOffset_ = pathStart;
    url.pathLength_ = pathEnd - pathStart;
    return url;
}

Url Url::fileURL(std::string_view absolutePath) {
    Url url;
    url.text_ = "file://";
    url.text_.reserve(absolutePath.size() + 8);
    if (absolutePath.empty() || absolutePath.front() != '/') {
        url.text_.push_back('/');
    }
    for (char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        if (isPathCharacter(byte)) {
            url.text_.push_back(c);
        } else {
            appendPercentEncoded(url.text_, byte);
        }
    }
    url.schemeLength_ = 4;
    url.host_ = std::string();
    url.pathOffset_ = 7;
    url.pathLength_ = url.text_.size() - 7;
    return url;
}

bool Url::hasScheme(std::string_view name) const { return equalsIgnoringASCIICase(scheme(), name); }

// Restores the exact bytes given to fileURL, apart from an added leading slash: "/a b%" is stored
// as "/a%20b%25" and decodes to "/a b%".
std::string Url::filePath() const { return percentDecoded(path()); }

std::string currentWorkingDirectory() {
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only a too-small buffer is worth another try. Doubling stops once a buffer above 1 MiB
        // has failed, and any other error gives "/" at once.
        if (errno != ERANGE || buffer.size() > (std::size_t{1} << 20)) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string absoluteStandardizedPath(std::string_view path) {
    return standardizedPath(path,
                            path.starts_with('/') ? std::string("/") : currentWorkingDirectory());
}

std::string standardizedPath(std::string_view path, std::string_view workingDirectory) {
    // These are views into both arguments, which must stay alive until the result is joined.
    std::vector<std::string_view> components;
    auto take = [&](std::string_view text) {
        std::size_t pos = 0;
        while (pos <= text.size()) {
            std::size_t end = text.find('/', pos);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            const std::string_view component = text.substr(pos, end - pos);
            if (component == "..") {
                // A ".." at the root is dropped, so "/../a" gives "/a".
                if (!components.empty()) {
                    components.pop_back();
                }
            } else if (!component.empty() && component != ".") {
                components.push_back(component);
            }
            pos = end + 1;
        }
    };
    // The working directory goes through the same steps first, so a leading ".." in the path can
    // remove its components: "../b" in "/x/y" gives "/x/b". An empty path gives the working
    // directory itself.
    if (path.empty() || path.front() != '/') {
        take(workingDirectory);
    }
    take(path);
    if (components.empty()) {
        return "/";
    }
    std::string result;
    for (std::string_view component : components) {
        result.push_back('/');
        result.append(component);
    }
    return result;
}

namespace {

// The path without trailing "/", except for a path that is all slashes, which keeps one.
std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

// Where the last component of a path without trailing slashes begins.
std::size_t lastComponentStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

} // namespace

// "/a/b/" gives "/a", "/a" gives "/", and "/" stays "/". A lone name such as "a" has no parent and
// gives an empty string.
std::string deletingLastPathComponent(std::string_view path) {
    const std::string_view trimmed = withoutTrailingSlashes(path);
    const std::size_t start = lastComponentStart(trimmed);
    if (start == 0) {
        return std::string();
    }
    const std::string_view parent = withoutTrailingSlashes(trimmed.substr(0, start));
    return std::string(parent);
}

std::string lastPathComponent(std::string_view path) {
    const std::string_view trimmed = withoutTrailingSlashes(path);
    // The root has nothing after its slash, so the general rule would return an empty name.
    if (trimmed == "/") {
        return "/";
    }
    return std::string(trimmed.substr(lastComponentStart(trimmed)));
}

std::string appendingPathComponent(std::string_view base, std::string_view component) {
    std::string result(withoutTrailingSlashes(base));
    // An empty base adds no slash, which keeps the result relative, and "/" already ends in one.
    if (!result.empty() && result.back() != '/') {
        result += '/';
    }
    result += component;
    return result;
}

std::string deletingPathExtension(std::string_view path) {
    const std::string_view trimmed = withoutTrailingSlashes(path);
    const std::size_t dot = trimmed.rfind('.');
    // The dot must lie inside the last component, neither first nor last in it. ".profile",
    // "name." and "/a.b/c" therefore come back unchanged, trailing slashes included, while
    // "x.tar.gz" loses only ".gz".
    if (dot == std::string_view::npos || dot <= lastComponentStart(trimmed) ||
        dot + 1 >= trimmed.size()) {
        return std::string(path);
    }
    return std::string(trimmed.substr(0, dot));
}

// The slash test keeps "/ab" out of "/a", and a folder is not inside itself. Bytes are compared as
// given, so pass both paths in standardized form, the folder without a trailing slash.
bool isInsideFolder(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

} // namespace moorlane
