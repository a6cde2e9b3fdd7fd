/*
 * Arranges a page's description and accessory by measuring both and choosing between side by side
 * and stacked. Sizing and placing each call the same measurement instead of storing its result, so
 * one width gives one arrangement. The header hands the layout its two children in the order the
 * measurement expects, and the scaffold stacks header, divider and form.
 */
#include "Moorlane/settings/controls/PageHeader.h"

#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsForm.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace moorlane {

// Needs at least the description as child 0. Take a description of ideal size 300 by 16 and an
// accessory 150 wide. At width 500, 500 - 12 - 150 leaves 338, enough for the 220 needed, so they
// sit side by side. At width 350 only 188 is left, so they stack and the description gets all 350.
PageHeaderMeasurement PageHeaderLayout::measure(std::optional<double> width,
                                                const ui::Subviews &subviews) {
    PageHeaderMeasurement m;
    const Size ideal = subviews.sizeThatFits(0, {});
    const Size accessory = subviews.size() > 1 ? subviews.sizeThatFits(1, {}) : Size{};
    m.accessory = accessory;
    // An accessory that measures zero both ways counts as absent, so no gap is reserved for it.
    const bool present = accessory.width > 0 || accessory.height > 0;
    m.gap = present ? gap : 0;
    // A missing, infinite, NaN or negative width falls back to the width both children would like.
    const bool usable = width && std::isfinite(*width) && *width >= 0;
    const double available = usable ? *width : ideal.width + m.gap + accessory.width;
    // The accessory is not squeezed, so the total may exceed the offered width; what is left can
    // then be negative, hence the clamps to 0 below.
    m.totalWidth = std::max(available, accessory.width);
    const double left = m.totalWidth - m.gap - accessory.width;
    const double beside = subviews.sizeThatFits(0, {.width = std::max(left, 0.0)}).height;
    // A short description needs just its ideal width: one 120 wide may sit beside the accessory
    // with 120 left.
    const double needed = ideal.width > readableWidth ? readableWidth : ideal.width;
    // With an ideal height of 16 the limit is 40: wrapping to a height of 32 is accepted, 48 is
    // not.
    m.sideBySide = !present || (left >= needed && beside <= tallestRatio * ideal.height);
    m.proposedDescriptionWidth = m.sideBySide ? std::max(left, 0.0) : m.totalWidth;
    m.description = subviews.sizeThatFits(0, {.width = m.proposedDescriptionWidth});
    return m;
}

Size PageHeaderLayout::sizeThatFits(const ui::Proposal &proposal,
                                    const ui::Subviews &subviews) const {
    const PageHeaderMeasurement m = measure(proposal.width, subviews);
    const double height = m.sideBySide ? std::max(m.description.height, m.accessory.height)
                                       : m.description.height + m.gap + m.accessory.height;
    return {m.totalWidth, height};
}

void PageHeaderLayout::placeSubviews(Rect bounds, const ui::Subviews &subviews) const {
    const PageHeaderMeasurement m = measure(bounds.size.width, subviews);
    const double tallest = std::max(m.description.height, m.accessory.height);
    const double x = bounds.origin.x;
    const double y = bounds.origin.y;
    // Side by side, the shorter child is centred on the taller: heights 16 and 24 lower the
    // description by 4.
    const double descriptionDrop = m.sideBySide ? (tallest - m.description.height) / 2 : 0;
    subviews.place(
        0, Rect{{x, y + descriptionDrop}, {m.proposedDescriptionWidth, m.description.height}});
    if (subviews.size() < 2) {
        return;
    }
    const Point accessoryAt = m.sideBySide ? Point{x + m.totalWidth - m.accessory.width,
                                                   y + (tallest - m.accessory.height) / 2}
                                           : Point{x, y + m.description.height + m.gap};
    subviews.place(1, Rect{accessoryAt, m.accessory});
}

// The title is not drawn; it is only spoken, ahead of the subtitle. Wrapping the accessory in a
// stack gives the layout a second child even when the accessory is empty.
ui::Node PageHeader::body() const {
    ui::Node description = ui::text(subtitle)
                               .foreground(ui::Shade::secondary)
                               .fixedSize(false, true)
                               .accessibilityHeading()
                               .accessibilityLabel(formatText("%@: %@", {title, subtitle}));
    ui::Node side = ui::hstack({.align = ui::Alignment::center, .spacing = 0}, accessory);
    // Inset as the form below insets its sections and their titles, so that the description
    // lines up with the section titles at every width of the window.
    return ui::customLayout(std::make_shared<PageHeaderLayout>(),
                            {std::move(description), std::move(side)})
        .fixedSize(false, true)
        .padding({.leading = ui::FormMetrics::rowInsetX, .trailing = ui::FormMetrics::rowInsetX})
        .padding({.leading = ui::FormMetrics::inset, .trailing = ui::FormMetrics::inset})
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
        .padding({.top = 8, .bottom = 2});
}

ui::Node PageScaffold::body() const {
    return ui::vstack({.align = ui::Alignment::center, .spacing = 0},
                      PageHeader{title, subtitle, ui::empty()}, ui::divider(),
                      // The form takes the height under the header and scrolls its sections.
                      ui::Node(SettingsForm{content}).layoutPriority(1));
}

} // namespace moorlane
