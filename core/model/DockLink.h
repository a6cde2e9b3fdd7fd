// The one rule that turns typed or dropped text into a web link, judges a stored address, and
// gives a link tile its name, monogram and colour.
//
//     auto url = DockLink::url("  example.com:8080/docs ");  // "https://example.com:8080/docs"
//     DockLink::isValid(std::string("example.com"));          // false: stored form has the scheme
//     DockLink::displayName(*url);                            // "example.com"
//     DockLink::monogram(*url);                               // "E"
//     DockLink::colorIndex(*url, 8);                          // 6
//
// Only plain web addresses pass: http or https, a plausible host, no user name or password, at
// most 2048 bytes. Link items store the exact text of the URL that url() returns, so a stored
// address in any other form is invalid.
#pragma once

#include "foundation/Url.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class DockLink {
  public:
    DockLink() = delete;

    // Accepted schemes, compared in lower case.
    static constexpr std::array<std::string_view, 2> schemes = {"http", "https"};
    // Longest accepted text after trimming, in UTF-8 bytes.
    static constexpr std::size_t maxLength = 2048;
    static constexpr std::size_t maxHostBytes = 253;
    static constexpr std::size_t maxLabelCharacters = 63;

    // The web address the text stands for, or nothing. A text without "://" is taken as a host
    // (with an optional port and path) and given "https://".
    static std::optional<Url> url(std::string_view text);

    // True when the text is a stored web address in its exact form.
    static bool isValid(const std::optional<std::string> &text);

    // The host (or the whole text without one), lower-cased, without a leading "www.".
    static std::string displayName(const Url &url);

    // The first letter or number of the display name, upper-cased; "#" when it has none.
    static std::string monogram(const Url &url);

    // An index in 0 ... count - 1 from the FNV-1a hash of the display name; 0 for count <= 0.
    static std::int64_t colorIndex(const Url &url, std::int64_t count);
};

} // namespace moorlane
