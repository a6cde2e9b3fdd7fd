// A layout that places its children side by side and wraps them onto further rows when the
// width runs out, like words in a paragraph; each row stands at the leading edge or centred.
//
//     ui::customLayout(std::make_shared<FlowRow>(14, 4, FlowRow::RowAlignment::center), keys);
//
// Nothing is kept between passes: every measuring and placing arranges the children afresh.
#pragma once

#include "platform/ui/Node.h"

#include <optional>
#include <vector>

namespace moorlane {

class FlowRow final : public ui::Layout {
  public:
    enum class RowAlignment { leading, center };

    // Where each child goes for one width, relative to the layout's top-leading corner.
    struct Arrangement {
        std::vector<Point> origins;
        std::vector<Size> sizes;
        std::vector<std::size_t> rowOf;
        // From each row's first child's left edge to its last child's right edge.
        std::vector<double> rowWidths{0};
        double width = 0;
        double height = 0;
    };

    FlowRow(double spacing, std::optional<double> lineSpacing, RowAlignment alignment)
        : spacing_(spacing), lineSpacing_(lineSpacing), alignment_(alignment) {}

    // An infinite width never wraps.
    Arrangement arrange(double width, const ui::Subviews &subviews) const;

    Size sizeThatFits(const ui::Proposal &proposal, const ui::Subviews &subviews) const override;
    void placeSubviews(Rect bounds, const ui::Subviews &subviews) const override;

  private:
    double spacing_;
    std::optional<double> lineSpacing_;
    RowAlignment alignment_;
};

} // namespace moorlane
