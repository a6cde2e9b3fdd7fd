/*
 * Measures, paints and clicks a one-line capsule button. fittingSize and draw take the same face
 * from font() and add the symbol in the same way, so the size that is asked for and the label that
 * is painted agree. A press only sets a flag; the release clears it and, when inside, goes on to
 * performClick, which checks the enabled state before it runs the action.
 */
#include "Moorlane/editing/EditBarButton.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Event.h"
#include "platform/windows/Controls.h"

#include <algorithm>
#include <utility>

namespace moorlane {

EditBarButton::EditBarButton(const platform::Fonts &fonts, Style style, std::string title)
    : fonts_(fonts), style_(style), title_(std::move(title)) {}

void EditBarButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    alpha = enabled ? 1 : disabledOpacity;
}

platform::Font EditBarButton::font() const {
    if (style_ == Style::capsule) {
        return platform::Font::system(calloutSize, platform::FontWeight::semibold);
    }
    return platform::Font::system(platform::Font::systemFontSize(platform::ControlSize::regular));
}

Size EditBarButton::fittingSize() const {
    const platform::Font face = font();
    double width = fonts_.measure(title_, face).width;
    if (symbol) {
        // The symbol is a square with the font size as its side: at the capsule's size 12 it adds
        // 12 + 4 = 16 to the width. draw counts it the same way, so the two must change together.
        width += face.size + symbolSpacing;
    }
    if (style_ == Style::capsule) {
        return {width + 2 * capsulePadding, capsuleHeight};
    }
    // The platform's regular push button, on a capsule.
    return {width + 2 * platform::PushButton::horizontalPadding,
            fonts_.lineHeight(face) + 2 * platform::PushButton::verticalPadding};
}

void EditBarButton::draw(platform::Canvas &canvas) {
    const Rect b = bounds();
    const auto capsule =
        platform::BezierPath::roundedRect(b, b.size.height / 2, platform::CornerStyle::continuous);
    const platform::Appearance appearance = effectiveAppearance();
    const platform::Font face = font();
    double padding = capsulePadding;
    if (style_ == Style::capsule) {
        canvas.fill(capsule, platform::Color::white().withAlpha(capsuleFillOpacity));
    } else {
        canvas.fill(capsule,
                    platform::systemColor(platform::SystemColor::controlAccent, appearance));
        padding = platform::PushButton::horizontalPadding;
    }
    // The label centred as a whole: symbol, spacing, title.
    const double line = fonts_.lineHeight(face);
    const double titleWidth = fonts_.measure(title_, face).width;
    const double labelWidth = titleWidth + (symbol ? face.size + symbolSpacing : 0);
    // Centred while the label fits, otherwise held at the left padding. In a capsule 100 wide
    // starting at 0, a label of 40 starts at max(10, 50 - 20) = 30.
    double x = std::max(b.minX() + padding, b.midX() - labelWidth / 2);
    if (symbol) {
        canvas.drawImage(*symbol, {{x, b.midY() - face.size / 2}, {face.size, face.size}});
        x += face.size + symbolSpacing;
    }
    // The title may run up to the right padding and is cut at its end beyond that; the width stops
    // at 0 when symbol and padding leave no room.
    canvas.drawText(title_,
                    {{x, b.midY() - line / 2}, {std::max(0.0, b.maxX() - padding - x), line}},
                    {.font = face, .color = platform::Color::white(), .truncatesEnd = true});
}

bool EditBarButton::acceptsFirstMouse(const platform::Event & /*event*/) const { return true; }

void EditBarButton::mouseDown() { pressed_ = true; }

void EditBarButton::mouseUp(const platform::Event &event) {
    // Cleared on a release outside as well, so that a press never carries over to a later release.
    const bool wasPressed = std::exchange(pressed_, false);
    // Released outside the button: no click.
    if (wasPressed && bounds().contains(convertFromView(event.locationInWindow, nullptr))) {
        performClick();
    }
}

void EditBarButton::performClick() {
    // Checked here and not at the press, so that calls from code obey it too. Calling an empty
    // std::function would throw.
    if (enabled_ && action) {
        action();
    }
}

} // namespace moorlane
