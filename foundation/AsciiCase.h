// Comparisons of protocol text (schemes, host names, percent codes) that ignore ASCII case and
// nothing else: no locale, no Unicode folding.
//
//     equalsIgnoringASCIICase(url.scheme(), "https");
//     startsWithIgnoringASCIICase(address, "https://");
#pragma once

#include <algorithm>
#include <string_view>

namespace moorlane {

constexpr char asciiLowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

constexpr bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLowered(x) == asciiLowered(y);
           });
}

constexpr bool startsWithIgnoringASCIICase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringASCIICase(text.substr(0, prefix.size()), prefix);
}

} // namespace moorlane
