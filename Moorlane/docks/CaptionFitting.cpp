/*
 * Chooses the line count and scale of a bar's captions. The bar's fitting collects the titled icon
 * tiles, tries their titles on one line, and moves the whole bar to two lines if one of them does
 * not fit. It then stores the line count on the bar and a scale on the tiles' layer records.
 * Fitting measures text at the font size belonging to the given line count, so a scale is valid
 * just for the line count it was asked with.
 */
#include "Moorlane/docks/CaptionFitting.h"

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/TileLayers.h"
#include "platform/Platform.h"
#include "platform/graphics/Fonts.h"
#include "platform/windows/Layer.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {

namespace captionFitting {

namespace {

// Without fonts the width is zero, so a text then fits at full scale wherever at least one line is
// allowed.
double captionWidth(std::string_view text, double size, const platform::Fonts *fonts) {
    if (fonts == nullptr) {
        return 0;
    }
    return fonts->measure(text, platform::Font::system(size, platform::FontWeight::medium)).width;
}

} // namespace

double fontSize(double width, int lines) {
    if (lines < 2) {
        return std::clamp((width - width * 0.74) * 0.7, 8.0, 13.0);
    }
    // A tile 48 wide gives 48 * 0.38 / 2.5 = 7.296 here, smaller than its one-line size.
    return std::clamp((width - width * 0.62) / 2.5, 7.0, 12.0);
}

std::optional<double> scale(std::string_view text, double width, int lines,
                            const platform::Fonts *fonts) {
    const double size = fontSize(width, lines);
    // Held at 1 or more, so a very narrow tile cannot produce a zero or negative scale.
    const double available = std::max(width - 2, 1.0);
    if (lines == 1) {
        const double measured = captionWidth(text, size, fonts);
        // A text no wider than 1 skips the division and ends at full scale, since `available` is
        // at least 1. In a tile 48 wide, 46 is available: a text measuring 50 gets 0.92, while one
        // measuring 62 would need about 0.74 and gets none.
        const double fit = measured > 1 ? available / measured : available;
        if (fit >= 1) {
            return 1.0;
        }
        return fit >= minimumScale ? std::optional<double>(fit) : std::nullopt;
    }
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= text.size();) {
        // A missing space counts as the end of the text, which also ends the loop. Runs of spaces
        // add no empty words.
        const std::size_t space = std::min(text.find(' ', at), text.size());
        if (space > at) {
            words.push_back(text.substr(at, space - at));
        }
        at = space + 1;
    }
    std::vector<double> widths;
    widths.reserve(words.size());
    for (const std::string_view word : words) {
        widths.push_back(captionWidth(word, size, fonts));
    }
    // Words are not split, so the widest one sets the scale; the line count is checked afterwards
    // at that scale.
    const double widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    double fit = !widths.empty() && widest > 1 ? available / widest : available;
    if (fit >= 1) {
        fit = 1;
    } else if (fit < minimumScale) {
        return std::nullopt;
    }
    if (widths.empty()) {
        return lines < 1 ? std::nullopt : std::optional<double>(fit);
    }
    // Greedy, as the text layer wraps: a word goes on the line while the line still fits it.
    const double space = captionWidth(" ", size, fonts) * fit;
    // With 46 available, words of 50, 20 and 20 and a space of 3, the scale is 0.92. The first
    // word fills line one, and 18.4 + 2.76 + 18.4 = 39.56 puts the other two on line two.
    int used = 1;
    double line = 0;
    bool empty = true;
    for (const double measured : widths) {
        const double word = measured * fit;
        if (empty || line + space + word <= available) {
            line = empty ? word : line + space + word;
        } else {
            ++used;
            line = word;
        }
        empty = false;
    }
    return used > lines ? std::nullopt : std::optional<double>(fit);
}

} // namespace captionFitting

namespace {

const platform::Fonts *installedCaptionFonts() {
    try {
        return platform::Platform::current().fonts.get();
    } catch (const std::logic_error &) {
        // A bar made outside an application (a unit test) measures nothing.
        return nullptr;
    }
}

} // namespace

std::optional<double> DockBarView::captionScale(std::string_view text, double width, int lines,
                                                const platform::Fonts *fonts) {
    return captionFitting::scale(text, width, lines, fonts);
}

void DockBarView::fitCaptions() {
    std::vector<const Tile *> captioned;
    for (const Tile &tile : tiles) {
        if (tile.slot == TileSlot::icon && !tile.title.empty()) {
            captioned.push_back(&tile);
        }
    }
    if (!captions || captioned.empty()) {
        captionLines = 1;
        return;
    }
    if (showsWindowView && metrics_ && metrics_->iconLengthFactor > 1) {
        // Beside the icon there is room for one line at full size.
        captionLines = 1;
        // Undoes any wrapping or shrinking left by an earlier fitting.
        for (const auto &[identity, record] : layers_) {
            record->captionScale = 1;
            record->caption->wrapped = false;
        }
        return;
    }
    const platform::Fonts *fonts = captionFonts != nullptr ? captionFonts : installedCaptionFonts();
    const double width = metrics_ ? metrics_->iconSize : 48;
    const bool anyTooWide = std::any_of(captioned.begin(), captioned.end(), [&](const Tile *tile) {
        return !captionScale(tile->title, width, 1, fonts);
    });
    // One title that is too wide decides for all tiles, so the bar does not mix line counts.
    captionLines = anyTooWide ? 2 : 1;
    for (const Tile *tile : captioned) {
        const auto found = layers_.find(tile->identity());
        if (found != layers_.end()) {
            // A title that does not fit on the chosen lines either stays at full scale.
            found->second->captionScale =
                captionScale(tile->title, width, captionLines, fonts).value_or(1);
        }
    }
    const bool wrapped = captionLines > 1;
    for (const auto &[identity, record] : layers_) {
        if (record->caption->wrapped != wrapped) {
            record->caption->wrapped = wrapped;
        }
    }
}

} // namespace moorlane
