/*
 * Decides which update addresses and keys from the application's Info are acceptable. read() turns
 * the host and path entries into a configuration, from which url() builds the manifest address and
 * expectedFeedAddress() the feed beside it. installerOffered() demands exactly that feed, while
 * developmentFeed() takes a loopback one instead. Nothing here keeps state or touches the network;
 * a value that fails a check gives nullopt or false.
 */
#include "Wendrel/UpdateConfiguration.h"

#include "foundation/Unicode.h"

#include <nlohmann/json.hpp>

namespace moorlane::wendrel {

namespace {

bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isValidLabel(std::string_view label) {
    // The bounds are those of a DNS label: 1 to 63 characters with no hyphen at either end.
    // Capitals fail below, so callers lower the case first, and so do non-ASCII bytes.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
        return false;
    }
    for (const char c : label) {
        if (!isLowerLetter(c) && !isDigit(c) && c != '-') {
            return false;
        }
    }
    return true;
}

// The text between "//" and the path as written: the host checks compare it, never the
// parser's decoded host, so a percent escape or a stray ":" cannot pass as the plain name.
std::string_view authorityOf(const Url &address) {
    const std::string_view text = address.absoluteString();
    // The 3 stands for "://": with "https" the authority starts at 5 + 3 = 8.
    const std::size_t start = address.scheme().size() + 3;
    if (start > text.size()) {
        return {};
    }
    const std::size_t end = text.find('/', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool hasQueryOrFragment(std::string_view text) {
    return text.find_first_of("?#") != std::string_view::npos;
}

} // namespace

std::optional<std::string> infoText(const nlohmann::json *info, const char *key) {
    if (info == nullptr || !info->is_object()) {
        return std::nullopt;
    }
    const auto found = info->find(key);
    // A value of another type, such as a number, counts as missing and is not converted.
    if (found == info->end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<UpdateConfiguration> UpdateConfiguration::read(const nlohmann::json *info) {
    if (info == nullptr || !info->is_object() || info->empty()) {
        return std::nullopt;
    }
    std::optional<std::string> host = infoText(info, InfoKeys::updateHost);
    std::optional<std::string> path = infoText(info, InfoKeys::updatePath);
    if (!host || !path) {
        return std::nullopt;
    }
    // Lowered before the check, because isValidHost() refuses capitals. The path keeps its case,
    // which can matter to a server.
    std::string lowered = unicode::lowercased(*host);
    if (!isValidHost(lowered) || !isValidPath(*path)) {
        return std::nullopt;
    }
    return UpdateConfiguration{std::move(lowered), std::move(*path)};
}

bool UpdateConfiguration::isValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    std::size_t labels = 0;
    std::string_view last;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label = host.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty label fails here, which rules out "a..b", a leading dot and a trailing dot.
        if (!isValidLabel(label)) {
            return false;
        }
        ++labels;
        last = label;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    // A single name such as "localhost" is not enough.
    if (labels < 2) {
        return false;
    }
    for (const char c : last) {
        if (isLowerLetter(c)) {
            return true;
        }
    }
    return false;
}

bool UpdateConfiguration::isValidPath(std::string_view path) {
    // The path must name something below the root, so "/" alone fails. ".." is refused anywhere,
    // even inside a name such as "/a..b".
    if (path.empty() || path.front() != '/' || path.back() == '/' || path.size() > 200 ||
        path.find("//") != std::string_view::npos || path.find("..") != std::string_view::npos) {
        return false;
    }
    for (const char c : path) {
        const bool letter = isLowerLetter(c) || (c >= 'A' && c <= 'Z');
        // "%" is not in the set, so no escape can stand for a character that is refused here.
        if (!letter && !isDigit(c) && c != '-' && c != '.' && c != '_' && c != '/') {
            return false;
        }
    }
    return true;
}

std::optional<std::string> UpdateConfiguration::url(std::string_view host, std::string_view path) {
    // Checked again here, so the result does not depend on the host and path having come through
    // read().
    if (!isValidHost(host) || !isValidPath(path)) {
        return std::nullopt;
    }
    std::string text = "https://";
    text += host;
    text += path;
    const std::optional<Url> address = Url::parse(text);
    // The parser must agree with the text just built: the same host, and no port, user
    // information, query or fragment.
    if (!address || address->host() != std::string(host) || address->port() ||
        address->hasUserInfo() || hasQueryOrFragment(text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> UpdateConfiguration::expectedFeedAddress() const {
    const std::optional<std::string> manifest = url(host, path);
    if (!manifest) {
        return std::nullopt;
    }
    // The path is valid, so it holds a "/" and does not end in one.
    return manifest->substr(0, manifest->rfind('/') + 1) + "appcast.xml";
}

namespace FeedAddress {

std::optional<Url> accepted(const std::optional<std::string> &entry) {
    if (!entry || entry->size() > 300) {
        return std::nullopt;
    }
    std::optional<Url> address = Url::parse(*entry);
    // The parsed address must reproduce the entry character for character, so an entry the parser
    // would tidy up is refused, not quietly corrected.
    if (!address || address->absoluteString() != *entry || address->hasUserInfo() ||
        hasQueryOrFragment(*entry) || !UpdateConfiguration::isValidPath(address->path())) {
        return std::nullopt;
    }
    if (address->scheme() == "https") {
        const std::optional<std::string> &host = address->host();
        // An explicit port is refused on https, even 443, and the host as written must equal the
        // parsed one, so capitals fail as well.
        if (!host || !UpdateConfiguration::isValidHost(*host) || address->port() ||
            authorityOf(*address) != *host) {
            return std::nullopt;
        }
        return address;
    }
    // Plain http is accepted for loopback alone; every other scheme falls through to the refusal.
    if (address->scheme() == "http" && isLoopback(*address)) {
        return address;
    }
    return std::nullopt;
}

bool isLoopback(const Url &address) {
    if (address.scheme() != "http" || address.host() != std::string("127.0.0.1") ||
        !address.port() || *address.port() < 1024 || *address.port() > 65535) {
        return false;
    }
    // Comparing the text catches other spellings of the same number: a port written "08080"
    // differs from the "8080" built here.
    return authorityOf(address) == "127.0.0.1:" + std::to_string(*address.port());
}

} // namespace FeedAddress

bool installerOffered(const UpdateConfiguration &configuration, const nlohmann::json *info,
                      std::string_view builtInKey) {
    const std::optional<std::string> feed = infoText(info, InfoKeys::feedAddress);
    const std::optional<std::string> key = infoText(info, InfoKeys::publicKey);
    const std::optional<std::string> expected = configuration.expectedFeedAddress();
    // Both comparisons are exact, with no normalising: a feed that differs by one capital letter
    // means the installer is not offered. A missing entry does the same.
    return feed && key && expected && *feed == *expected && *key == builtInKey;
}

std::optional<Url> developmentFeed(const nlohmann::json *info, std::string_view builtInKey,
                                   bool developmentFeeds) {
    if (!developmentFeeds) {
        return std::nullopt;
    }
    std::optional<Url> feed = FeedAddress::accepted(infoText(info, InfoKeys::feedAddress));
    const std::optional<std::string> key = infoText(info, InfoKeys::publicKey);
    // accepted() also lets https feeds through, so the loopback test is what limits this to a
    // server on the same machine. The key must still match the built-in one.
    if (!feed || !FeedAddress::isLoopback(*feed) || !key || *key != builtInKey) {
        return std::nullopt;
    }
    return feed;
}

} // namespace moorlane::wendrel
