/*
 * Assembles settings pages from ui nodes: a form holds sections, a section turns its rows into
 * card cells, and a row pairs a label with a control. Sections, rows and labels do their work
 * inside ui::component, so text scale, contrast, highlight and anchor scope are read from the
 * environment when the component builds. Jump requests are left to settingsJumpHost around the
 * form, while rows and section titles register themselves as its targets. Section extents travel
 * upward as a preference and end in LayoutProbe.
 */
#include "QuilletUI/SettingsForm.h"

#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace moorlane {

namespace {

// Between a row's label and its control.
constexpr double labelSpacing = 8;

// Lays out exactly two subviews, the label at index 0 and the content at index 1; with another
// number it has zero size and places nothing. Sizing and placing both go through labelWidth, so
// the label wraps at the same width in both passes.
class LabeledContentLayout final : public ui::Layout {
  public:
    explicit LabeledContentLayout(std::optional<double> labelIdealWidth)
        : labelIdealWidth_(labelIdealWidth) {}

    Size sizeThatFits(const ui::Proposal &proposal, const ui::Subviews &subviews) const override {
        if (subviews.size() != 2) {
            return {};
        }
        const Size content = subviews.sizeThatFits(1, {});
        // Without a proposed width the row reports its ideal one. With labelIdealWidth_ 120 and
        // content 48 wide that is 120 + 8 + 48 = 176, however wide the label itself measures.
        if (!proposal.width) {
            const Size label = subviews.sizeThatFits(0, {labelIdealWidth_, {}});
            const double width = labelIdealWidth_.value_or(label.width);
            return {width + labelSpacing + content.width, std::max(label.height, content.height)};
        }
        // The label's height depends on the width it gets, so the content is measured first: of
        // 300, content 48 wide leaves the label 300 - 48 - 8 = 244.
        const Size label = subviews.sizeThatFits(0, {labelWidth(*proposal.width, content), {}});
        return {*proposal.width, std::max(label.height, content.height)};
    }

    void placeSubviews(Rect bounds, const ui::Subviews &subviews) const override {
        if (subviews.size() != 2) {
            return;
        }
        Size content = subviews.sizeThatFits(1, {});
        // Content wider than the row is cut to the row's width, so its leading edge can't pass
        // bounds.origin.x. The label then gets width 0, the same as when sizing.
        content.width = std::min(content.width, bounds.size.width);
        const double width = labelWidth(bounds.size.width, content);
        const Size label = subviews.sizeThatFits(0, {width, {}});
        const double middle = bounds.origin.y + bounds.size.height / 2;
        subviews.place(0, {{bounds.origin.x, middle - label.height / 2}, {width, label.height}});
        subviews.place(1, {{bounds.maxX() - content.width, middle - content.height / 2}, content});
    }

  private:
    static double labelWidth(double width, Size content) {
        return std::max(0.0, width - content.width - labelSpacing);
    }

    std::optional<double> labelIdealWidth_;
};

// Fonts are sized by the clamped scale, so an environment value of 1.4 draws at 1.5.
double scaleOf(const ui::Context &ctx) {
    return SettingsTextScale::clamped(ctx.environment().get(settingsTextScaleKey()));
}

} // namespace

// The copy is a temporary, so this call picks the && overload, which holds the building code, and
// this object keeps its sections.
ui::Node SettingsForm::body() const & { return SettingsForm{sections}.body(); }

ui::Node SettingsForm::body() && {
    // A probe name set around the form reaches no section inside it.
    return settingsJumpHost(
               ui::form(std::move(sections)).environment(sectionProbeKey(), std::nullopt))
        .onPreferenceChange(sectionExtentKey(), [](const ProbeFrames &extents) {
            LayoutProbe::recordSections(extents);
        });
}

ui::Node SettingsSection::body() const & { return SettingsSection{title, footer, rows}.body(); }

ui::Node SettingsSection::body() && {
    return ui::component("SettingsSection", [title = std::move(title), footer = std::move(footer),
                                             rows = std::move(rows)](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        const std::optional<std::string> probe =
            LayoutProbe::isEnabled() ? environment.get(sectionProbeKey()) : std::nullopt;
        bool highlighted = false;
        if (title) {
            const std::optional<SettingsHighlight> &shown = environment.get(settingsHighlightKey());
            // The header's marker is named by the same anchorID call, so title and scope must go
            // into both alike for a jump to light this section.
            highlighted = shown && shown->visible &&
                          shown->id == SettingsJumpRequest::anchorID(
                                           *title, environment.get(settingsAnchorScopeKey()));
        }
        // One look for the header and every row: made once, copied onto each.
        const ui::Props look =
            title ? settingsHighlightBackground(highlighted, environment.increasedContrast,
                                                environment.colorScheme)
                  : ui::Props{};
        const auto highlight = [&](ui::Node part) {
            return title ? std::move(part).background(look) : std::move(part);
        };
        const double scale = scaleOf(ctx);
        std::vector<ui::Node> cells;
        cells.reserve(rows.size());
        // The builder runs again at a rebuild and its captures are const, so each row is copied
        // here, not moved out.
        for (const ui::Node &row : rows) {
            // A section nested in the rows reports under no name of this one.
            cells.push_back(highlight(sectionExtent(ui::Node(row).font(ui::TextStyle::body), probe)
                                          .environment(sectionProbeKey(), std::nullopt)));
        }
        ui::Node header = ui::empty();
        if (title) {
            // The header already carries the section's look, so the marker is told to draw no
            // highlight; with true there would be a second background.
            header = settingsAnchorMarker(
                highlight(sectionExtent(
                    withFont(ui::text(*title),
                             platform::Font::system(preferredSize(ui::TextStyle::headline) * scale,
                                                    platform::FontWeight::semibold))
                        .accessibilityHeading(),
                    probe)),
                *title, false);
        }
        ui::Node under = ui::empty();
        if (footer) {
            under = sectionExtent(
                withFont(ui::text(*footer),
                         platform::Font::system(preferredSize(ui::TextStyle::subheadline) * scale))
                    .foreground(ui::Shade::secondary)
                    .multilineAlignment(ui::Alignment::leading)
                    .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}),
                probe);
        }
        ui::Node section = ui::section(std::move(cells), std::move(header), std::move(under));
        // The card follows the kit's contrast answer as well as the environment's.
        if (!environment.increasedContrast && OutlineStyle::isIncreased(false)) {
            section = ui::Node(std::move(section).increasedContrast(true));
        }
        return section;
    });
}

ui::Node SettingsLabel::body() const {
    return ui::component("SettingsLabel", [title = title, subtitle = subtitle](ui::Context &ctx) {
        const double scale = scaleOf(ctx);
        // Fixed to their ideal heights: long texts wrap onto more lines, never cut.
        std::vector<ui::Node> lines{
            withFont(ui::text(title),
                     platform::Font::system(preferredSize(ui::TextStyle::body) * scale))
                .fixedSize(false, true)};
        if (subtitle) {
            lines.push_back(
                withFont(ui::text(*subtitle),
                         platform::Font::system(preferredSize(ui::TextStyle::subheadline) * scale))
                    .foreground(ui::Shade::secondary)
                    .fixedSize(false, true));
        }
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 2}, std::move(lines));
    });
}

ui::Node SettingsRow::body() const & { return SettingsRow{title, subtitle, trailing}.body(); }

ui::Node SettingsRow::body() && {
    // The anchor keeps the title too.
    std::string anchored = title;
    // The capture moves title away, which is why the anchor's copy is taken before it.
    ui::Node row =
        ui::component("SettingsRow", [title = std::move(title), subtitle = std::move(subtitle),
                                      trailing = std::move(trailing)](ui::Context &ctx) {
            const ui::Node label = SettingsLabel{title, subtitle};
            // At exactly 1.25 the control stays beside the label; at 1.5 it goes under it.
            if (ctx.environment().get(settingsTextScaleKey()) > settingsStackingScale) {
                return ui::vstack({.align = ui::Alignment::leading, .spacing = 8}, label,
                                  ui::Node(trailing).fixedSize(false, true))
                    .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
            }
            return settingsLabeledContent(label, trailing);
        });
    // Anchoring outside the component puts the highlight behind label and control together, in
    // both arrangements.
    return settingsAnchor(std::move(row), std::move(anchored));
}

ui::Node settingsLabeledContent(ui::Node label, ui::Node content,
                                std::optional<double> labelIdealWidth) {
    // A layout without an ideal width holds no data of its own row, so such rows share one const
    // instance; a given width needs a separate one.
    static const auto standard = std::make_shared<const LabeledContentLayout>(std::nullopt);
    const std::shared_ptr<const ui::Layout> layout =
        labelIdealWidth ? std::make_shared<const LabeledContentLayout>(labelIdealWidth)
                        : std::shared_ptr<const ui::Layout>(standard);
    std::vector<ui::Node> children;
    // Label first, content second: the layout addresses them by index. The infinite leading frame
    // lets a short label fill the width it is given with its text at the leading edge.
    children.push_back(
        std::move(label).frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
    children.push_back(std::move(content));
    return ui::customLayout(layout, std::move(children));
}

} // namespace moorlane
