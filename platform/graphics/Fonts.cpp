/*
 * Breaks text into lines with nothing but the virtual measure, and holds the one size table for
 * the text styles. The whole text is tried first, then words are packed greedily, and a word is
 * cut only when it is too wide by itself. No state is kept between calls.
 */
#include "platform/graphics/Fonts.h"

#include "foundation/Unicode.h"

namespace moorlane::platform {

double Fonts::preferredSize(FontTextStyle style) {
    switch (style) {
    case FontTextStyle::largeTitle:
        return 26;
    case FontTextStyle::title1:
        return 22;
    case FontTextStyle::title2:
        return 17;
    case FontTextStyle::title3:
        return 15;
    case FontTextStyle::subheadline:
        return 11;
    case FontTextStyle::callout:
        return 12;
    case FontTextStyle::footnote:
    case FontTextStyle::caption1:
    case FontTextStyle::caption2:
        return 10;
    case FontTextStyle::headline:
    case FontTextStyle::body:
        break;
    }
    return 13;
}

std::vector<std::string> Fonts::lines(std::string_view text, const Font &font,
                                      std::optional<double> wrapWidth) const {
    // The negated comparison also catches NaN, so a zero, negative or NaN width means no wrapping.
    // Text that fits comes back untouched, runs of spaces included; the splitting below drops
    // them.
    if (!wrapWidth || !(*wrapWidth > 0) || measure(text, font).width <= *wrapWidth) {
        return {std::string(text)};
    }
    const double width = *wrapWidth;
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        if (space > at) {
            words.push_back(text.substr(at, space - at));
        }
        at = space + 1;
    }
    std::vector<std::string> set;
    std::string current;
    for (const std::string_view word : words) {
        std::string joined =
            current.empty() ? std::string(word) : current + " " + std::string(word);
        if (current.empty() || measure(joined, font).width <= width) {
            current = std::move(joined);
        } else {
            set.push_back(std::move(current));
            current = std::string(word);
        }
        // A word wider than the line (a path) breaks where it must: between characters, each
        // piece as long as fits, so that no line runs past the width.
        while (measure(current, font).width > width) {
            std::string piece;
            std::size_t taken = 0;
            // The first cluster is taken even when it is too wide, so each pass makes progress and
            // the outer loop ends.
            for (const std::string_view cluster : unicode::graphemes(current)) {
                std::string longer = piece + std::string(cluster);
                if (!piece.empty() && measure(longer, font).width > width) {
                    break;
                }
                piece = std::move(longer);
                taken += cluster.size();
            }
            // A single cluster wider than the line stays whole, since cutting it would split a
            // character.
            if (taken >= current.size()) {
                break;
            }
            set.push_back(std::move(piece));
            // The remainder stays open for the next word: at four equal characters a line,
            // "abcdefghij k" gives "abcd", "efgh", "ij k".
            current.erase(0, taken);
        }
    }
    set.push_back(std::move(current));
    return set;
}

} // namespace moorlane::platform
