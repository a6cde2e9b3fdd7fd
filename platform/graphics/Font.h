// A font as callers name it: the system face at a size and weight. Which face that is, and how
// wide a text set in it is, belong to the drawing backend (one pinned family on Linux).
#pragma once

namespace moorlane::platform {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The two upright faces of the pinned family every weight is set in, by pictures and pages
// alike: up to medium the book face, from semibold the bold one.
enum class PinnedFace { book, bold };
constexpr PinnedFace pinnedFace(FontWeight weight) {
    return weight >= FontWeight::semibold ? PinnedFace::bold : PinnedFace::book;
}

// The sizes controls come in.
enum class ControlSize { mini, small, regular, large };

struct Font {
    double size = 13;
    FontWeight weight = FontWeight::regular;
    // Digits of equal width (tabular figures), so that changing numbers do not shift.
    bool monospacedDigits = false;

    static constexpr Font system(double size, FontWeight weight = FontWeight::regular) {
        return {size, weight};
    }
    // The system face with digits of equal width.
    static constexpr Font monospacedDigit(double size, FontWeight weight = FontWeight::regular) {
        return {size, weight, true};
    }
    // The face of menu items.
    static constexpr Font menu() { return {14, FontWeight::regular}; }
    // The text size of a control of that size.
    static constexpr double systemFontSize(ControlSize size) {
        switch (size) {
        case ControlSize::mini:
            return 9;
        case ControlSize::small:
            return 11;
        case ControlSize::regular:
        case ControlSize::large:
            break;
        }
        return 13;
    }

    friend constexpr bool operator==(const Font &, const Font &) = default;
};

} // namespace moorlane::platform
