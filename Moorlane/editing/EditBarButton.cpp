#include "Moorlane/editing/EditBarButton.h"

#include "platform/access/AccessibleElement.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Event.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <utility>

namespace moorlane {

namespace {

class EditBarButtonElement final : public platform::AccessibleElement {
  public:
    explicit EditBarButtonElement(EditBarButton &button) : button_(button) {}

    platform::AccessibleRole role() const override { return platform::AccessibleRole::button; }
    std::optional<std::string> label() const override { return button_.title(); }
    std::optional<std::string> help() const override { return button_.toolTip; }
    std::string identifier() const override { return button_.identifier; }
    bool enabled() const override { return button_.isEnabled(); }
    Rect screenFrame() const override { return editBarScreenFrame(button_); }
    platform::AccessibleElement *parent() const override {
        platform::View *bar = button_.superview();
        return bar ? bar->accessibilityElement() : nullptr;
    }
    bool perform(platform::AccessibleAction action) override {
        if (action != platform::AccessibleAction::press || !button_.isEnabled()) {
            return false;
        }
        button_.performClick();
        return true;
    }

  private:
    EditBarButton &button_;
};

} // namespace

Rect editBarScreenFrame(const platform::View &view) {
    const platform::Window *shown = view.window();
    const Rect inWindow = view.convertToView(view.bounds(), nullptr);
    return shown ? Rect{shown->convertToScreen(inWindow.origin), inWindow.size} : Rect{};
}

EditBarButton::EditBarButton(const platform::Fonts &fonts, Style style, std::string title)
    : fonts_(fonts), style_(style), title_(std::move(title)) {}

EditBarButton::~EditBarButton() = default;

platform::AccessibleElement *EditBarButton::accessibilityElement() {
    if (!element_) {
        element_ = std::make_unique<EditBarButtonElement>(*this);
    }
    return element_.get();
}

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
    double x = std::max(b.minX() + padding, b.midX() - labelWidth / 2);
    if (symbol) {
        canvas.drawImage(*symbol, {{x, b.midY() - face.size / 2}, {face.size, face.size}});
        x += face.size + symbolSpacing;
    }
    canvas.drawText(title_,
                    {{x, b.midY() - line / 2}, {std::max(0.0, b.maxX() - padding - x), line}},
                    {.font = face, .color = platform::Color::white(), .truncatesEnd = true});
}

platform::View *EditBarButton::hitTest(Point inSuperview) {
    platform::View *hit = platform::View::hitTest(inSuperview);
    if (hit != this) {
        return hit;
    }
    const Rect f = frame();
    const double radius = std::min(f.size.width, f.size.height) / 2;
    // The nearest point of the capsule's middle segment, then the distance to it.
    const double x = std::clamp(inSuperview.x, f.minX() + radius, f.maxX() - radius);
    const double y = std::clamp(inSuperview.y, f.minY() + radius, f.maxY() - radius);
    const double dx = inSuperview.x - x;
    const double dy = inSuperview.y - y;
    return dx * dx + dy * dy <= radius * radius ? this : nullptr;
}

bool EditBarButton::acceptsFirstMouse(const platform::Event & /*event*/) const { return true; }

void EditBarButton::mouseDown() { pressed_ = true; }

void EditBarButton::mouseUp(const platform::Event &event) {
    const bool wasPressed = std::exchange(pressed_, false);
    // Released outside the button: no click.
    if (wasPressed && bounds().contains(convertFromView(event.locationInWindow, nullptr))) {
        performClick();
    }
}

void EditBarButton::performClick() {
    if (enabled_ && action) {
        action();
    }
}

} // namespace moorlane
