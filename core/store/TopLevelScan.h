// The members at the top level of a JSON object, found in one pass over the text that builds
// nothing and skips every value: for bytes that were already parsed whole as a document, where
// a second full parse would only be asked for a name or two at the top.
//
//     auto members = toplevelscan::members(R"({"version": 3, "a": [1, 2]})");
//     // {{"version", "3"}, {"a", "[1, 2]"}}; nothing for text the scan cannot read whole
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace moorlane::toplevelscan {

struct Member {
    // The name as written between its quotes.
    std::string_view key;
    // The value's text, white space around it left out.
    std::string_view value;
};

// The members in the order written, repeats included. Nothing when the text is not an object
// this pass can read whole: a name with an escape, text that ends early or goes on after the
// object. The values are not checked: the text must be one that a full parse took as a
// document before.
std::optional<std::vector<Member>> members(std::string_view text);

} // namespace moorlane::toplevelscan
