// The top of a settings page: the page's one-line description, with the page's own accessory
// (menus, buttons) beside it while the description still reads well there and under it
// otherwise; and the scaffold that puts the header and a divider above the page's scrolling
// form.
//
//     ui::Node header = PageHeader{"Docks", "Edges, areas and what they show", menus};
//     ui::Node page = PageScaffold{"Windows", "Previews and switching", {section1, section2}};
//
// Title and description are the page's looked-up texts. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <string>
#include <vector>

namespace moorlane {

// The description (first child) and the accessory (second), measured for one width.
struct PageHeaderMeasurement {
    double totalWidth = 0;
    double proposedDescriptionWidth = 0;
    Size description{};
    Size accessory{};
    bool sideBySide = true;
    double gap = 0;

    bool operator==(const PageHeaderMeasurement &) const = default;
};

class PageHeaderLayout final : public ui::Layout {
  public:
    static constexpr double gap = 12;
    static constexpr double readableWidth = 220;
    static constexpr double tallestRatio = 2.5;

    static PageHeaderMeasurement measure(std::optional<double> width, const ui::Subviews &subviews);

    Size sizeThatFits(const ui::Proposal &proposal, const ui::Subviews &subviews) const override;
    void placeSubviews(Rect bounds, const ui::Subviews &subviews) const override;
};

struct PageHeader {
    std::string title;
    std::string subtitle;
    ui::Node accessory = ui::empty();

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct PageScaffold {
    std::string title;
    std::string subtitle;
    // The form's sections.
    std::vector<ui::Node> content{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
