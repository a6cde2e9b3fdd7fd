// Where the plug-in may fetch from, read from the application's Info: the update host and the
// manifest path, each held to a strict plain rule, and the one https address made of them. Also
// the judgement of the update framework's feed address, which decides whether the in-app
// installer may be offered.
//
//     std::optional<UpdateConfiguration> configuration = UpdateConfiguration::read(&info);
//     UpdateConfiguration::url("updates.example", "/moorlane/manifest.txt");
//     // "https://updates.example/moorlane/manifest.txt"
//
// Nothing here reports an error: every function answers none or false, and its callers turn
// that into their own reason. The plug-in carries no host, path or address of its own.
#pragma once

#include "foundation/Url.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace moorlane::wendrel {

// The entries of the application's Info that the plug-in reads.
struct InfoKeys {
    static constexpr const char *updateHost = "MoorlaneUpdateHost";
    static constexpr const char *updatePath = "MoorlaneUpdatePath";
    // The update framework's own entries: its XML feed and the key it checks archives with.
    static constexpr const char *feedAddress = "UpdaterFeedURL";
    static constexpr const char *publicKey = "UpdaterPublicKey";
};

// The entry as a text; none when the Info is missing, the entry is absent or not a string.
std::optional<std::string> infoText(const nlohmann::json *info, const char *key);

struct UpdateConfiguration {
    // Lower case, satisfying isValidHost.
    std::string host{};
    // As written in the Info, satisfying isValidPath.
    std::string path{};

    bool operator==(const UpdateConfiguration &) const = default;

    // Both entries present and valid once the host is lower-cased; none otherwise (also for a
    // missing or empty Info).
    static std::optional<UpdateConfiguration> read(const nlohmann::json *info);
    // The manifest address, always "https://" + host + path with the default port.
    static std::optional<std::string> url(std::string_view host, std::string_view path);
    // 1 to 253 bytes, two labels at least, each of a-z, 0-9 and "-" (1 to 63 bytes, no hyphen
    // at either end), the last holding a letter: never a dotted IPv4 address, never capitals.
    static bool isValidHost(std::string_view host);
    // "/" first, not last, at most 200 bytes, no "//" or "..", only letters, digits, "-", ".",
    // "_" and "/".
    static bool isValidPath(std::string_view path);

    // The manifest address with its last path component replaced by "appcast.xml".
    std::optional<std::string> expectedFeedAddress() const;
};

namespace FeedAddress {

// The framework's feed entry when it is an https address on a valid host without port, or the
// loopback development address; none otherwise (over 300 bytes, not exactly as parsed, with a
// user, query or fragment, or a path breaking the path rule).
std::optional<Url> accepted(const std::optional<std::string> &entry);
// "http" on exactly 127.0.0.1 with an explicit port from 1024 to 65535.
bool isLoopback(const Url &address);

} // namespace FeedAddress

// Whether the in-app installer is offered beside a configuration: the feed entry equals the
// expected feed address and the key entry equals the built-in key, character for character.
bool installerOffered(const UpdateConfiguration &configuration, const nlohmann::json *info,
                      std::string_view builtInKey);

// The development feed, when there is no configuration: an accepted loopback feed entry with the
// built-in key. Only builds made with the development switch recognise one
// (`developmentFeeds`); elsewhere any local user could serve such a feed.
std::optional<Url> developmentFeed(const nlohmann::json *info, std::string_view builtInKey,
                                   bool developmentFeeds);

} // namespace moorlane::wendrel
