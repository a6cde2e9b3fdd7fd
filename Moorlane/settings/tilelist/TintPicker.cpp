/*
 * Draws a row of round swatches, one for no tint and one for each entry of allTints, and reports a
 * press through the picker's callback. choices() gives the order and the names, tintSwatch makes a
 * button of each choice, and body() sets the row under its title with the optional note below. The
 * picker changes nothing itself: the ring follows `selection`, so a press becomes visible when the
 * owner stores the tint and builds the picker again.
 */
#include "Moorlane/settings/tilelist/TintPicker.h"

#include "Moorlane/settings/tilelist/LabeledRow.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"

#include <array>
#include <memory>
#include <utility>

namespace moorlane {

namespace {

// The order here is the order on screen. A tint left out cannot be picked, and if it is the
// current selection no swatch is ringed. The 8 has to match the list: more entries do not compile,
// fewer leave the rest filled with the enum's zero value.
constexpr std::array<StackTint, 8> allTints{StackTint::red,    StackTint::orange, StackTint::yellow,
                                            StackTint::green,  StackTint::teal,   StackTint::blue,
                                            StackTint::purple, StackTint::pink};

// The "no tint" swatch: a thin circle with a slash rising from lower left to upper right, in the
// secondary colour of the appearance it is drawn in. Its points are given top-down, as the swatch
// area is measured; the canvas runs upwards.
std::shared_ptr<const platform::Image> noTintSwatch() {
    // Made on the first call and shared by all pickers. The appearance arrives as an argument of
    // the drawing function, so the colour is not fixed when the picture is made.
    static const std::shared_ptr<const platform::Image> picture = platform::Image::drawn(
        {TintPicker::swatchSide, TintPicker::swatchSide},
        [](platform::Canvas &canvas, platform::Appearance appearance) {
            const platform::Color color =
                platform::systemColor(platform::SystemColor::secondaryLabel, appearance);
            const double side = TintPicker::swatchSide;
            // Turns top-down points into canvas points: with a side of 18, (4, 14) becomes (4, 4)
            // and (14, 4) becomes (14, 14). The circle needs no turning, being centred.
            const auto up = [side](double x, double y) { return Point{x, side - y}; };
            // A line of width 1 inside the circle's edge.
            canvas.stroke(platform::BezierPath::ellipse({{0.5, 0.5}, {side - 1, side - 1}}),
                          {.width = 1}, color);
            platform::BezierPath slash;
            slash.moveTo(up(4, 14));
            slash.lineTo(up(14, 4));
            canvas.stroke(slash, {.width = 1.2}, color);
        });
    return picture;
}

ui::Node tintSwatch(const TintPicker::Choice &choice, bool selected, platform::Appearance scheme,
                    const std::function<void(std::optional<StackTint>)> &choose) {
    ui::Node dot =
        choice.tint
            ? ui::shape(ui::Paint{.shape = ui::ShapeKind::circle,
                                  .fill = platform::systemColor(systemColor(*choice.tint), scheme)})
            : ui::image(noTintSwatch());
    // The padding comes before the overlay so that the ring lies outside the dot: 18 plus 3 on
    // either side is 24 across. An unselected swatch keeps the overlay with width 0, so selecting
    // one does not shift its neighbours.
    ui::Node ringed = std::move(dot)
                          .frame(TintPicker::swatchSide, TintPicker::swatchSide)
                          .padding(TintPicker::ringInset)
                          .overlay(ui::shape(ui::Paint{.shape = ui::ShapeKind::circle,
                                                       .stroke = accentColor(scheme),
                                                       .strokeWidth = selected ? 2.0 : 0.0}));
    // Copied for the handler, which outlives `choice`: that belongs to a list body() drops after
    // building.
    const std::optional<StackTint> tint = choice.tint;
    ui::Node button = ui::button(std::move(ringed),
                                 [choose, tint] {
                                     // Calling an empty std::function throws, so a picker without
                                     // a callback ignores the press.
                                     if (choose) {
                                         choose(tint);
                                     }
                                 })
                          .buttonStyle(ui::ButtonStyle::plain)
                          .contentShape("circle")
                          .help(choice.name)
                          .accessibilityLabel(choice.name);
    // The ring is visible only; the trait tells assistive technology the same.
    if (selected) {
        return std::move(button).accessibilityAddTraits(ui::AccessibilityTrait::selected);
    }
    return button;
}

} // namespace

std::vector<TintPicker::Choice> TintPicker::choices() {
    std::vector<Choice> out;
    out.push_back({std::nullopt, StringTables::lookup("No Color")});
    for (const StackTint tint : allTints) {
        out.push_back({tint, moorlane::title(tint)});
    }
    return out;
}

ui::Node TintPicker::body() const {
    return ui::component("TintPicker", [picker = *this](ui::Context &ctx) {
        const platform::Appearance scheme = ctx.environment().colorScheme;
        std::vector<ui::Node> swatches;
        for (const Choice &choice : choices()) {
            // Compares optionals: with no selection the "No Color" choice matches, since two empty
            // optionals are equal.
            swatches.push_back(
                tintSwatch(choice, choice.tint == picker.selection, scheme, picker.choose));
        }
        ui::Node row =
            ui::hstack({.align = ui::Alignment::center, .spacing = 4}, std::move(swatches))
                .accessibilityElement(ui::AccessibilityChildren::contain)
                .accessibilityLabel(picker.title);
        std::vector<ui::Node> parts;
        parts.push_back(LabeledRow::view(picker.title, std::move(row)));
        if (picker.note) {
            parts.push_back(settingsFont(ui::text(*picker.note), 11.5)
                                .foreground(SettingsSecondaryStyle::resolve(ctx.environment()))
                                .fixedSize(false, true));
        }
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 4}, std::move(parts));
    });
}

} // namespace moorlane
