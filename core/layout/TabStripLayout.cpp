/*
 * Decides which tabs of a strip get a button, how wide each button is and how much room the strip
 * takes. The entry point turns down impossible input and cleans the numbers, then hands over to a
 * row on horizontal edges, where only the width limits it, or to a column, where width and height
 * both do. The helpers rely on that guard: they count n - 1 spacings, which would wrap around for
 * zero tabs.
 */
#include "core/layout/TabStripLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace moorlane::DockGeometry {

namespace {

double sanitized(double size) { return std::isfinite(size) && size > 0 ? size : 0; }

TabStripLayout rowLayout(const std::vector<double> &w, std::size_t selected, double room,
                         const TabStripSizes &sizes) {
    const std::size_t n = w.size();
    const double spacing = sanitized(sizes.spacing);
    const double pad = 2 * sanitized(sizes.padding);
    // A row's depth does not depend on its tabs, so it is set here; both exits fill in the length.
    const TabStripMetrics unmeasured{sanitized(sizes.gap) + sanitized(sizes.controlHeight) + pad,
                                     0};

    const double total = std::accumulate(w.begin(), w.end(), 0.0);
    const double allLength = total + static_cast<double>(n - 1) * spacing + pad;
    if (room >= allLength) {
        TabStripLayout layout{TabStripLayout::Form::row, {}, w, false, unmeasured};
        for (std::size_t i = 0; i < n; ++i) {
            layout.shown.push_back(static_cast<std::int64_t>(i));
        }
        layout.metrics.length = allLength;
        return layout;
    }

    // The overflow control and the space before it.
    const double extra = spacing + sanitized(sizes.overflowWidth);
    // Counts the overflow control as present. The count must be at least 1, because count - 1 is
    // unsigned.
    auto fits = [&](std::size_t count, double sum) {
        return room >= static_cast<double>(count - 1) * spacing + sum + pad + extra;
    };

    // Greedy: a tab that does not fit is skipped and the later ones are still tried.
    std::vector<std::size_t> chosen;
    double sum = 0;
    // With widths 50, 200 and 40, room 130, spacing 5, no padding and an overflow width of 20, tab
    // 0 needs 75, tab 1 would need 280 and is skipped, and tab 2 brings the row to 120, so 0 and 2
    // are chosen.
    for (std::size_t i = 0; i < n; ++i) {
        if (fits(chosen.size() + 1, sum + w[i])) {
            chosen.push_back(i);
            sum += w[i];
        }
    }
    // The selected tab is always shown, at the cost of the tabs chosen last.
    if (std::find(chosen.begin(), chosen.end(), selected) == chosen.end()) {
        while (!chosen.empty() && !fits(chosen.size() + 1, sum + w[selected])) {
            sum -= w[chosen.back()];
            chosen.pop_back();
        }
        // Inserting at the upper bound keeps the indices ascending.
        chosen.insert(std::upper_bound(chosen.begin(), chosen.end(), selected), selected);
    }

    TabStripLayout layout{TabStripLayout::Form::row, {}, {}, true, unmeasured};
    for (const std::size_t i : chosen) {
        layout.shown.push_back(static_cast<std::int64_t>(i));
        layout.widths.push_back(w[i]);
    }
    // A lone tab can still be too wide: if tab 1 is selected in the example above, it stands alone
    // and is cut from 200 to 130 - 25 = 105. The minimum width wins over the room, so the strip
    // may then be longer than the room.
    if (layout.widths.size() == 1 && layout.widths[0] + pad + extra > room) {
        layout.widths[0] = std::max(sizes.minimumTabWidth, room - pad - extra);
    }
    layout.metrics.length = extra + static_cast<double>(layout.widths.size() - 1) * spacing + pad +
                            std::accumulate(layout.widths.begin(), layout.widths.end(), 0.0);
    return layout;
}

TabStripLayout columnLayout(const std::vector<double> &w, Size room, const TabStripSizes &sizes) {
    const std::size_t n = w.size();
    const double controlHeight = sanitized(sizes.controlHeight);
    const double spacing = sanitized(sizes.spacing);
    const double pad = 2 * sanitized(sizes.padding);
    const double gap = sanitized(sizes.gap);
    const double widest = w.empty() ? 0 : *std::max_element(w.begin(), w.end());
    const double height =
        pad + static_cast<double>(n) * controlHeight + static_cast<double>(n - 1) * spacing;

    // All buttons share the widest tab's width, so a single wide tab can turn the column into a
    // pop-up.
    if (room.width >= pad + widest && room.height >= height) {
        TabStripLayout layout{TabStripLayout::Form::column,
                              {},
                              std::vector<double>(n, widest),
                              false,
                              {gap + widest + pad, height}};
        for (std::size_t i = 0; i < n; ++i) {
            layout.shown.push_back(static_cast<std::int64_t>(i));
        }
        return layout;
    }
    // The pop-up shrinks with the room and stops at 0: a popUpWidth of 120 with room 100 and pad 8
    // gives 92.
    const double width = std::max(0.0, std::min(room.width - pad, sanitized(sizes.popUpWidth)));
    return {
        TabStripLayout::Form::popUp, {}, {width}, false, {gap + width + pad, controlHeight + pad}};
}

} // namespace

std::optional<TabStripLayout> tabStripLayout(std::span<const double> widths, std::int64_t selected,
                                             DockEdge edge, Size available,
                                             const TabStripSizes &sizes) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (widths.size() < 2 || selected < 0 ||
        static_cast<std::uint64_t>(selected) >= widths.size()) {
        return std::nullopt;
    }
    std::vector<double> w;
    w.reserve(widths.size());
    for (const double width : widths) {
        w.push_back(std::max(sanitized(width), sizes.minimumTabWidth));
    }
    const Size room{sanitized(available.width), sanitized(available.height)};
    if (isHorizontal(edge)) {
        return rowLayout(w, static_cast<std::size_t>(selected), room.width, sizes);
    }
    return columnLayout(w, room, sizes);
}

} // namespace moorlane::DockGeometry
