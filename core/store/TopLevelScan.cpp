/*
 * Walks a JSON text once with a nesting depth and cuts out the names and values that stand at
 * depth 1. A table of acted-on bytes lets the loop run past everything else, and strings are
 * jumped whole, so brackets and commas inside them never change the depth. The results are views
 * into the caller's text, which must outlive them.
 */
#include "core/store/TopLevelScan.h"

#include <array>

namespace moorlane::toplevelscan {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The characters the scan acts on. A document near its size limit is mostly indentation, names
// and values inside the top level's members, which one look-up per byte passes over.
constexpr std::array<bool, 256> actedOn = [] {
    std::array<bool, 256> table{};
    for (const char c : {'"', ':', '{', '[', '}', ']', ',', '\0'}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

// Text that is all white space gives an empty view, because the second loop stops at the moved
// `from`.
std::string_view trimmed(std::string_view text, std::size_t from, std::size_t to) {
    while (from < to && isSpace(text[from])) {
        ++from;
    }
    while (to > from && isSpace(text[to - 1])) {
        --to;
    }
    return text.substr(from, to - from);
}

} // namespace

std::optional<std::vector<Member>> members(std::string_view text) {
    constexpr std::size_t none = std::string_view::npos;
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at])) {
        ++at;
    }
    if (at == text.size() || text[at] != '{') {
        return std::nullopt;
    }
    std::vector<Member> found;
    std::size_t depth = 0;
    bool expectingKey = false;
    // Where the value of the last name begins, right after its colon.
    std::size_t valueStart = none;
    // In {"a": [1, 2]} the colon at index 4 sets valueStart to 5 and the brace at 12 ends the
    // value, leaving "[1, 2]" once trimmed. The reset keeps a later end from reusing an old start.
    const auto endValue = [&](std::size_t end) {
        if (!found.empty() && valueStart != none) {
            found.back().value = trimmed(text, valueStart, end);
        }
        valueStart = none;
    };
    for (; at < text.size(); ++at) {
        while (!actedOn[static_cast<unsigned char>(text[at])]) {
            if (++at == text.size()) {
                return std::nullopt;
            }
        }
        const char c = text[at];
        if (c == '"') {
            // The closing quote is the first one not escaped by an odd run of backslashes.
            std::size_t end = at;
            for (;;) {
                end = text.find('"', end + 1);
                if (end == none) {
                    return std::nullopt;
                }
                std::size_t backslashes = 0;
                // Needs no lower bound: the opening quote at `at` stops the count at the latest.
                while (text[end - 1 - backslashes] == '\\') {
                    ++backslashes;
                }
                if (backslashes % 2 == 0) {
                    break;
                }
            }
            if (depth == 1 && expectingKey) {
                const std::string_view key = text.substr(at + 1, end - at - 1);
                // Keys are returned undecoded, so an escaped spelling of a name would not compare
                // equal to the plain one.
                if (key.find('\\') != none) {
                    return std::nullopt;
                }
                found.push_back(Member{key, {}});
                expectingKey = false;
            }
            at = end;
            continue;
        }
        switch (c) {
        case ':':
            if (depth == 1) {
                valueStart = at + 1;
            }
            break;
        case '{':
        case '[':
            // True just for the outermost brace; a nested bracket makes it false, so strings
            // inside values are not taken for names.
            expectingKey = ++depth == 1;
            break;
        case '}':
        case ']':
            if (depth == 1) {
                endValue(at);
            }
            // Cannot wrap below zero, since the text starts with a brace and the scan returns once
            // depth is 0.
            if (--depth == 0) {
                for (++at; at < text.size(); ++at) {
                    if (!isSpace(text[at])) {
                        return std::nullopt;
                    }
                }
                return found;
            }
            break;
        case ',':
            if (depth == 1) {
                endValue(at);
            }
            expectingKey = depth == 1;
            break;
        case '\0':
            return std::nullopt;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace moorlane::toplevelscan
