// Text helpers for control messages: what the caller typed, quoted safely, and what they could
// have meant.
//
// A "character" here is a user-perceived character (an extended grapheme cluster): lengths,
// limits and edit distances count those, so an accented letter or a flag counts once.
//
//     TextFold::clean("Work\u200B")                        // "Work"
//     TextFold::visible("a\tb")                            // "a\u0009b"
//     TextFold::shown(longName, 80)                        // first 80, then "… (81 characters)"
//     TextFold::nearest("ADD_DOK", {"add_dock", "list_docks"})   // "add_dock"
//     TextFold::alternatives({"left", "right", "top"}, 3)  // "left, right or top"
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class TextFold {
  public:
    TextFold() = delete;

    // Without the six invisible characters U+00AD, U+200B, U+200C, U+200D, U+2060 and U+FEFF;
    // nothing else is removed, trimmed or re-cased. Text without them comes back as it is.
    static std::string clean(std::string text);

    // Every unwanted scalar (TextHygiene::isUnwanted) spelled out: "\u%04x" below U+10000,
    // "\u{%x}" above. Bytes that are not UTF-8 are shown as U+FFFD, so the result is safe to
    // print.
    static std::string visible(std::string text);

    // The text when it has at most `limit` characters; otherwise its first `limit` characters,
    // "… (", the full character count and " characters)".
    static std::string shown(std::string_view text, std::size_t limit);

    // The candidate that `word` most likely misspells, in the candidate's own spelling: lower-
    // cased, at most two edits away and fewer than the longer of the two lengths; the closest
    // wins, then the one nearest in length, then the earlier. Nothing for an empty word or one
    // of more than 40 characters. Lower-casing maps each character on its own (no locale; "ß"
    // stays, U+0130 becomes "i" with its combining dot).
    static std::optional<std::string> nearest(std::string_view word,
                                              std::span<const std::string> candidates);
    static std::optional<std::string> nearest(std::string_view word,
                                              std::span<const std::string_view> candidates);
    static std::optional<std::string> nearest(std::string_view word,
                                              std::initializer_list<std::string_view> candidates) {
        return nearest(word,
                       std::span<const std::string_view>(candidates.begin(), candidates.size()));
    }

    // The first `limit` names as words: "a", "a or b", "a, b or c"; empty for none.
    static std::string alternatives(std::span<const std::string> names, std::size_t limit);
    static std::string alternatives(std::span<const std::string_view> names, std::size_t limit);
    static std::string alternatives(std::initializer_list<std::string_view> names,
                                    std::size_t limit) {
        return alternatives(std::span<const std::string_view>(names.begin(), names.size()), limit);
    }

    // Levenshtein distance over characters compared exactly (so case counts), in one row of
    // (characters of b) + 1 entries. Also the application lookup's distance.
    static std::size_t editDistance(std::string_view a, std::string_view b);

    // Longest word nearest() considers.
    static constexpr std::size_t nearestWordLimit = 40;
};

} // namespace moorlane
