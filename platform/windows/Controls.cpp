#include "platform/windows/Controls.h"

#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"

#include <algorithm>

namespace moorlane::platform {

namespace {

// An image beside text takes the text's line height, keeping its proportions.
Size imageSize(const Image &image, double lineHeight) {
    const Size size = image.size();
    if (!(size.height > 0)) {
        return {0, 0};
    }
    return {size.width * lineHeight / size.height, lineHeight};
}

void drawBezel(Canvas &canvas, Rect bounds, Appearance appearance, bool filled) {
    const auto outline = BezierPath::roundedRect(bounds.insetBy(0.5, 0.5), 5);
    if (filled) {
        canvas.fill(outline, systemColor(SystemColor::separator, appearance));
    }
    canvas.stroke(outline, {.width = 1}, systemColor(SystemColor::separator, appearance));
}

} // namespace

Label::Label(const Fonts &fonts, std::string text) : text(std::move(text)), fonts_(fonts) {}

Size Label::fittingSize() const {
    const Size text = fonts_.measure(this->text, font);
    return {text.width + padding.width, text.height + padding.height};
}

void Label::draw(Canvas &canvas) {
    canvas.drawText(
        text, bounds().insetBy(padding.width / 2, padding.height / 2),
        {.font = font,
         .color = color.value_or(systemColor(SystemColor::label, effectiveAppearance())),
         .alignment = alignment,
         .truncatesEnd = truncatesEnd && !truncatesMiddle,
         .truncatesMiddle = truncatesMiddle,
         .wraps = wraps && !truncatesMiddle});
}

PushButton::PushButton(const Fonts &fonts, std::string title)
    : title(std::move(title)), fonts_(fonts) {}

void PushButton::performClick() {
    if (type == Type::pushOnPushOff) {
        isOn = !isOn;
    }
    if (action) {
        action();
    }
}

Size PushButton::fittingSize() const {
    const double line = fonts_.lineHeight(font());
    double width = title.empty() ? 0 : fonts_.measure(title, font()).width;
    if (image) {
        width += imageSize(*image, line).width + (title.empty() ? 0 : imageSpacing);
    }
    return {width + 2 * horizontalPadding, line + 2 * verticalPadding};
}

void PushButton::draw(Canvas &canvas) {
    const Appearance appearance = effectiveAppearance();
    const auto &shown = isOn && alternateImage ? alternateImage : image;
    if (bezel == Bezel::borderless && title.empty()) {
        if (shown) {
            const Size size = shown->size();
            const Rect room = bounds();
            const double scale =
                size.width > 0 && size.height > 0
                    ? std::min({1.0, room.width() / size.width, room.height() / size.height})
                    : 0;
            if (scale > 0) {
                const Size fitted{size.width * scale, size.height * scale};
                canvas.drawImage(
                    *shown,
                    {{room.midX() - fitted.width / 2, room.midY() - fitted.height / 2}, fitted});
            }
        }
        return;
    }
    const bool border =
        bezel != Bezel::borderless && (!showsBorderOnlyWhileMouseInside || mouseInside);
    if (border) {
        drawBezel(canvas, bounds(), appearance, bezel == Bezel::recessed && (isOn || mouseInside));
    }
    const double line = fonts_.lineHeight(font());
    const Rect inner = bounds().insetBy(horizontalPadding, 0);
    double x = inner.minX();
    const double y = bounds().midY() - line / 2;
    if (shown) {
        const Size size = imageSize(*shown, line);
        canvas.drawImage(*shown, {{x, y}, size});
        x += size.width + imageSpacing;
    }
    if (!title.empty()) {
        canvas.drawText(title, {{x, y}, {std::max(0.0, inner.maxX() - x), line}},
                        {.font = font(),
                         .color = systemColor(SystemColor::label, appearance),
                         .truncatesEnd = true});
    }
}

PopUpButton::PopUpButton(const Fonts &fonts) : fonts_(fonts) {}

void PopUpButton::addItem(Item item) {
    items_.push_back(std::move(item));
    if (!selected_) {
        selected_ = 0;
    }
}

void PopUpButton::removeAllItems() {
    items_.clear();
    selected_.reset();
}

void PopUpButton::selectItem(std::optional<std::size_t> index) {
    selected_ = index && *index < items_.size() ? index : std::nullopt;
}

const PopUpButton::Item *PopUpButton::selectedItem() const {
    return selected_ ? &items_[*selected_] : nullptr;
}

Size PopUpButton::fittingSize() const {
    const double line = fonts_.lineHeight(font());
    double widest = 0;
    for (const Item &item : items_) {
        double width = fonts_.measure(item.title, font()).width;
        if (item.image) {
            width += imageSize(*item.image, line).width + imageSpacing;
        }
        widest = std::max(widest, width);
    }
    return {widest + 2 * horizontalPadding + arrowWidth, line + 2 * verticalPadding};
}

void PopUpButton::draw(Canvas &canvas) {
    const Appearance appearance = effectiveAppearance();
    drawBezel(canvas, bounds(), appearance, false);
    const double line = fonts_.lineHeight(font());
    const Rect b = bounds();
    const double y = b.midY() - line / 2;
    double x = b.minX() + horizontalPadding;
    const double end = b.maxX() - horizontalPadding - arrowWidth;
    const Color ink = systemColor(SystemColor::label, appearance);
    if (const Item *item = selectedItem()) {
        if (item->image) {
            const Size size = imageSize(*item->image, line);
            canvas.drawImage(*item->image, {{x, y}, size});
            x += size.width + imageSpacing;
        }
        canvas.drawText(item->title, {{x, y}, {std::max(0.0, end - x), line}},
                        {.font = font(), .color = ink, .truncatesEnd = true});
    }
    // Two small chevrons, up and down, in the arrow's room.
    const double cx = b.maxX() - horizontalPadding - arrowWidth / 2;
    const double cy = b.midY();
    StrokeStyle style{.width = 1.5, .cap = LineCap::round, .join = LineJoin::round};
    canvas.stroke(
        BezierPath().moveTo({cx - 3, cy + 2}).lineTo({cx, cy + 5}).lineTo({cx + 3, cy + 2}), style,
        ink);
    canvas.stroke(
        BezierPath().moveTo({cx - 3, cy - 2}).lineTo({cx, cy - 5}).lineTo({cx + 3, cy - 2}), style,
        ink);
}

Color EffectView::fill(Material material, Appearance appearance) {
    const bool dark = appearance == Appearance::dark;
    switch (material) {
    case Material::menu:
        return dark ? Color{0.16, 0.16, 0.17, 0.92} : Color{0.96, 0.96, 0.97, 0.92};
    case Material::popover:
        return dark ? Color{0.2, 0.2, 0.21, 0.9} : Color{0.98, 0.98, 0.98, 0.9};
    case Material::hudWindow:
        return dark ? Color{0.1, 0.1, 0.1, 0.85} : Color{0.12, 0.12, 0.12, 0.8};
    case Material::sidebar:
        return dark ? Color{0.18, 0.18, 0.19, 0.85} : Color{0.92, 0.92, 0.93, 0.85};
    case Material::windowBackground:
        return dark ? Color{0.17, 0.17, 0.18, 1} : Color{0.93, 0.93, 0.93, 1};
    case Material::toolTip:
        return dark ? Color{0.22, 0.22, 0.23, 0.95} : Color{1, 1, 0.94, 0.95};
    case Material::glass:
        break;
    }
    // Glass: clearer than the others, as the material is.
    return dark ? Color{0.12, 0.12, 0.14, 0.55} : Color{1, 1, 1, 0.55};
}

void EffectView::draw(Canvas &canvas) {
    const auto area = cornerRadius > 0
                          ? BezierPath::roundedRect(bounds(), cornerRadius, CornerStyle::continuous)
                          : BezierPath::rect(bounds());
    canvas.fill(area, fill(material, effectiveAppearance()));
}

} // namespace moorlane::platform
