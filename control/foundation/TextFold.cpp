/*
 * Cleans, shortens and compares text for control messages. The nearest overloads share nearestOf,
 * which ranks lower-cased candidates by editDistance, and the alternatives overloads share
 * joinAlternatives, so both string types follow the same rules. Lengths count graphemes, while
 * clean works scalar by scalar and copies the original bytes. The functions keep no state between
 * calls.
 */
#include "control/foundation/TextFold.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>

namespace moorlane {

namespace {

bool isInvisible(char32_t scalar) {
    switch (scalar) {
    case U'\u00AD': // soft hyphen
    case U'\u200B': // zero width space
    case U'\u200C': // zero width non-joiner
    case U'\u200D': // zero width joiner
    case U'\u2060': // word joiner
    case U'\uFEFF': // zero width no-break space
        return true;
    default:
        return false;
    }
}

// Every invisible character starts with one of these bytes.
bool mayHoldInvisible(std::string_view text) {
    // A hit only means a full scan is worthwhile: "…" also starts with 0xE2 but holds nothing to
    // remove. A new entry in isInvisible needs its lead byte added here, or clean would skip it.
    return text.find_first_of("\xC2\xE2\xEF") != std::string_view::npos;
}

template <class Names> std::string joinAlternatives(const Names &names, std::size_t limit) {
    const std::size_t count = std::min(limit, names.size());
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            // Names beyond the limit leave no trace: "left", "right", "top" with limit 2 gives
            // "left or right".
            text += i + 1 == count ? " or " : ", ";
        }
        text += names[i];
    }
    return text;
}

template <class Names>
std::optional<std::string> nearestOf(std::string_view word, const Names &candidates) {
    const std::string lowered = unicode::lowercased(word);
    const std::size_t wordLength = unicode::graphemeCount(lowered);
    // The length is taken after lower-casing. The upper bound also limits the work, since
    // editDistance runs once for each candidate.
    if (wordLength == 0 || wordLength > TextFold::nearestWordLimit) {
        return std::nullopt;
    }
    std::optional<std::size_t> best;
    std::size_t bestDistance = 0;
    std::size_t bestLengthGap = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string candidate = unicode::lowercased(candidates[i]);
        const std::size_t length = unicode::graphemeCount(candidate);
        const std::size_t distance = TextFold::editDistance(candidate, lowered);
        // The second test rejects words with nothing in common: "ab" and "xy" are two edits apart,
        // but their length is also 2, so that is a replacement and not a misspelling.
        if (distance > 2 || distance >= std::max(length, wordLength)) {
            continue;
        }
        // The lengths are unsigned, so the smaller is taken from the larger to avoid wrapping
        // around.
        const std::size_t gap = length > wordLength ? length - wordLength : wordLength - length;
        // Strict comparisons keep the earlier candidate on a full tie. For "dok", both "dock" and
        // "dot" are one edit away; "dot" wins with a length gap of 0 against 1.
        if (!best || distance < bestDistance || (distance == bestDistance && gap < bestLengthGap)) {
            best = i;
            bestDistance = distance;
            bestLengthGap = gap;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return std::string(candidates[*best]);
}

} // namespace

std::string TextFold::clean(std::string text) {
    if (!mayHoldInvisible(text)) {
        return text;
    }
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    std::size_t start = 0;
    char32_t scalar = 0;
    bool removed = false;
    while (unicode::decodeScalar(text, position, scalar)) {
        if (isInvisible(scalar)) {
            removed = true;
        } else {
            // The scalar's own bytes, so bytes that are not UTF-8 pass unchanged.
            result.append(text, start, position - start);
        }
        // Moves on after a removed scalar too; otherwise its bytes would be copied along with the
        // next one that is kept.
        start = position;
    }
    return removed ? result : text;
}

std::string TextFold::visible(std::string text) { return TextHygiene::visible(std::move(text)); }

std::string TextFold::shown(std::string_view text, std::size_t limit) {
    const std::size_t count = unicode::graphemeCount(text);
    if (count <= limit) {
        return std::string(text);
    }
    // The suffix comes on top of the limit, so the result is longer than `limit` characters.
    std::string result(unicode::prefixGraphemes(text, limit));
    result += "\u2026 (";
    result += std::to_string(count);
    result += " characters)";
    return result;
}

std::optional<std::string> TextFold::nearest(std::string_view word,
                                             std::span<const std::string> candidates) {
    return nearestOf(word, candidates);
}

std::optional<std::string> TextFold::nearest(std::string_view word,
                                             std::span<const std::string_view> candidates) {
    return nearestOf(word, candidates);
}

std::string TextFold::alternatives(std::span<const std::string> names, std::size_t limit) {
    return joinAlternatives(names, limit);
}

std::string TextFold::alternatives(std::span<const std::string_view> names, std::size_t limit) {
    return joinAlternatives(names, limit);
}

std::size_t TextFold::editDistance(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> left = unicode::graphemes(a);
    const std::vector<std::string_view> right = unicode::graphemes(b);
    if (left.empty() || right.empty()) {
        // At least one side is empty, so the sum is the length of the other: "" against "abc"
        // gives 3.
        return left.size() + right.size();
    }
    // row[j] is the distance between the characters of a seen so far and the first j of b.
    std::vector<std::size_t> row(right.size() + 1);
    // Reaching the first j characters of b from an empty text takes j insertions.
    for (std::size_t j = 0; j <= right.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= left.size(); ++i) {
        std::size_t diagonal = row[0]; // the previous row's entry at j - 1
        row[0] = i;
        for (std::size_t j = 1; j <= right.size(); ++j) {
            // Saved before row[j] is overwritten, because it is the diagonal entry of the next
            // column.
            const std::size_t above = row[j];
            const std::size_t substitution = diagonal + (left[i - 1] == right[j - 1] ? 0 : 1);
            // The cheapest of a deletion, an insertion and a substitution, which is free for equal
            // characters. For "dok" against "dock" the last row ends as 3 2 1 1 1, so the distance
            // is 1.
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[right.size()];
}

} // namespace moorlane
