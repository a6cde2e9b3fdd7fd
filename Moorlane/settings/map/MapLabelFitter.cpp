/*
 * Turns a display name into either balanced lines of text or a numbered badge. The entry point
 * tries the name sizes from largest to smallest and takes the first whose lines fit the area in
 * width and height. For each size the name is split into words, then into smaller pieces if whole
 * words fail, and a search over the split points picks the lines. All widths and line heights come
 * from the caller's metrics object, and nothing is kept between calls.
 */
#include "Moorlane/settings/map/MapLabelFitter.h"

#include "Moorlane/settings/map/MapTextMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace moorlane::MapLabelFitter {

namespace {

// The views point into `name`, so its storage must outlive them; the callers here copy each one
// into a Token. Leading, trailing and repeated spaces yield no empty words: "A  B " gives "A" and
// "B".
std::vector<std::string_view> spaceSeparated(std::string_view name) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t space = name.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? name.size() : space;
        if (end > start) {
            out.push_back(name.substr(start, end - start));
        }
        if (space == std::string_view::npos) {
            break;
        }
        start = space + 1;
    }
    return out;
}

// The length of a breaking character at `at`, or 0: "-", "/" and the en dash (three bytes).
std::size_t breakAt(std::string_view word, std::size_t at) {
    if (word[at] == '-' || word[at] == '/') {
        return 1;
    }
    // compare clips its range at the end of the word, so fewer than three remaining bytes simply
    // compare unequal.
    if (word.compare(at, 3, "\u2013") == 0) {
        return 3;
    }
    return 0;
}

// Holds references to the tokens, font and metrics, so it must not outlive them; lines() uses it
// as a temporary within one expression.
struct LineSearch {
    const std::vector<Token> &tokens;
    const platform::Font &font;
    double width;
    MapTextMetrics &metrics;

    double measure(std::size_t from, std::size_t to) const {
        return metrics.width(text(tokens, from, to), font);
    }

    // Greedy: a new line starts with the token that made the line too wide.
    int count() const {
        int lines = 1;
        std::size_t start = 0;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            if (measure(start, i + 1) > width) {
                ++lines;
                start = i;
            }
        }
        return lines;
    }

    // Cuts [from, end) into `runs` fitting runs, trying the shortest first run first and
    // keeping a later split only when its widest line is strictly narrower.
    void split(std::size_t from, int runs, double widestSoFar, std::vector<std::size_t> &cuts,
               double &best, std::vector<std::size_t> &bestCuts) const {
        const std::size_t end = tokens.size();
        if (runs == 1) {
            const double last = measure(from, end);
            if (last > width) {
                return;
            }
            const double widest = std::max(widestSoFar, last);
            if (widest < best) {
                best = widest;
                bestCuts = cuts;
            }
            return;
        }
        // The bound leaves at least one token for each run still to come: with 4 tokens and 2
        // runs, the first run ends at 1, 2 or 3.
        for (std::size_t to = from + 1; to + static_cast<std::size_t>(runs - 1) <= end; ++to) {
            const double line = measure(from, to);
            if (line > width) {
                break; // longer runs only grow
            }
            cuts.push_back(to);
            split(to, runs - 1, std::max(widestSoFar, line), cuts, best, bestCuts);
            cuts.pop_back();
        }
    }

    // First finds the fewest lines greedily, then searches only splits into exactly that many.
    // Words 30, 30 and 50 wide with spaces of 3, at width 90, need two lines: 30 | 83 is tried
    // first, then 63 | 50 replaces it because 63 is narrower than 83.
    std::optional<std::vector<std::string>> run(int maxLines) const {
        if (tokens.empty()) {
            return std::nullopt;
        }
        // count() only measures runs of two or more tokens, so a single token wider than the line
        // has to be ruled out here; no choice of cuts could make it fit.
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (measure(i, i + 1) > width) {
                return std::nullopt;
            }
        }
        const int needed = count();
        if (needed > maxLines) {
            return std::nullopt;
        }
        std::vector<std::size_t> cuts, bestCuts;
        double best = std::numeric_limits<double>::infinity();
        split(0, needed, 0, cuts, best, bestCuts);
        if (!std::isfinite(best)) {
            return std::nullopt;
        }
        std::vector<std::string> out;
        std::size_t from = 0;
        // The cuts hold only the ends of the earlier runs, so the end of the last one is added
        // before the lines are joined.
        bestCuts.push_back(tokens.size());
        for (const std::size_t to : bestCuts) {
            out.push_back(text(tokens, from, to));
            from = to;
        }
        return out;
    }
};

} // namespace

std::vector<Token> words(std::string_view name) {
    std::vector<Token> out;
    for (const std::string_view word : spaceSeparated(name)) {
        out.push_back({std::string(word), true});
    }
    return out;
}

// Only the first piece of a word keeps its space: "Wi-Fi/Hub" becomes "Wi-", "Fi/" and "Hub",
// flagged true, false, false, so that text() joins them back unchanged.
std::vector<Token> tokens(std::string_view name) {
    std::vector<Token> out;
    for (const std::string_view word : spaceSeparated(name)) {
        std::size_t start = 0;
        bool first = true;
        for (std::size_t i = 0; i < word.size();) {
            const std::size_t length = breakAt(word, i);
            if (length == 0) {
                ++i;
                continue;
            }
            i += length;
            out.push_back({std::string(word.substr(start, i - start)), first});
            first = false;
            start = i;
        }
        if (start < word.size()) {
            out.push_back({std::string(word.substr(start)), first});
        }
    }
    return out;
}

std::string text(const std::vector<Token> &run, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        // The flag of the first token is ignored, so a line never begins with a space.
        if (i > from && run[i].spaceBefore) {
            out += ' ';
        }
        out += run[i].text;
    }
    return out;
}

std::optional<std::vector<std::string>> lines(std::string_view name, const platform::Font &font,
                                              double width, int maxLines, MapTextMetrics &metrics) {
    // Pieces are tried only when whole words do not fit, so a word is not broken at a hyphen if
    // the name can be set without it. An empty name gives no tokens and so no lines.
    for (const std::vector<Token> &list : {words(name), tokens(name)}) {
        if (auto found = LineSearch{list, font, width, metrics}.run(maxLines)) {
            return found;
        }
    }
    return std::nullopt;
}

MapTileLabel fit(std::string_view name, std::string_view resolution,
                 const std::optional<std::string> &mainText, const Rect &area, int badgeNumber,
                 MapTextMetrics &metrics) {
    const double w = area.width();
    const double h = area.height();
    const double lineWidth = w * 0.96;
    const double resolutionWidth = metrics.width(resolution, MapLabelFonts::resolution());
    const double mainWidth = mainText ? metrics.width(*mainText, MapLabelFonts::main()) : 0;
    const double small = metrics.lineHeight(MapLabelFonts::resolution()) + 1;
    const Point centre{area.midX(), area.midY()};
    const auto centred = [&](double width, double height) {
        return Rect{{centre.x - width / 2, centre.y - height / 2}, {width, height}};
    };

    // The extra lines are considered only at the largest size, but lack of room for them does not
    // force a smaller one: the name alone at the largest size is preferred. With `small` at 12 and
    // a name 14 high, an area 38 high can take both extras, 26 the resolution only, and 14 just
    // the name, if the widths allow.
    for (const double size : nameSizes) {
        const platform::Font font = MapLabelFonts::name(size);
        const bool largest = size == nameSizes.front();
        const auto set = lines(name, font, lineWidth, largest ? 2 : 3, metrics);
        if (!set) {
            continue;
        }
        const double nameHeight = metrics.lineHeight(font) * static_cast<double>(set->size());
        double nameWidth = 0;
        for (const std::string &line : *set) {
            nameWidth = std::max(nameWidth, metrics.width(line, font));
        }
        bool withResolution = false;
        bool withMain = false;
        if (largest) {
            if (mainText && h >= 2 * small + nameHeight &&
                lineWidth >= std::max(resolutionWidth, mainWidth)) {
                withResolution = withMain = true;
            } else if (h >= small + nameHeight && lineWidth >= resolutionWidth) {
                withResolution = true;
            }
        }
        // With the resolution shown, the height was already checked together with the name.
        if (!withResolution && h < nameHeight) {
            continue;
        }
        double width = nameWidth;
        double height = nameHeight;
        if (withResolution) {
            width = std::max(width, resolutionWidth);
            height += small;
        }
        if (withMain) {
            width = std::max(width, mainWidth);
            height += small;
        }
        return {MapTileLabel::Text{size, *set, withResolution, withMain}, area,
                centred(width, height), false};
    }
    // Reached when no size fits, which includes a name without words. The badge is centred without
    // comparing its side to the area, so its bounds can reach beyond a smaller one.
    return {MapTileLabel::Badge{badgeNumber}, area, centred(badgeSide, badgeSide), false};
}

} // namespace moorlane::MapLabelFitter
