/*
 * Measures, draws and drives the toolkit's controls: labels, text, buttons, pop-ups, effect
 * backgrounds, scrolling and the spinner. Where a control has both a fittingSize and a draw, the
 * two lean on the same paddings, spacings and font, so a change to one usually needs its match in
 * the other. Clicks, key equivalents and accessibility presses on a push button all end in
 * performClick, which flips its state and runs its action. The scroll offset lives in the clip
 * view's bounds origin: scrollTo clamps and moves it, and update derives the scroller from it.
 */
#include "platform/windows/Controls.h"

#include "platform/access/AccessibleElement.h"
#include "platform/windows/Window.h"

#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace moorlane::platform {

namespace {

// An image beside text takes the text's line height, keeping its proportions.
Size imageSize(const Image &image, double lineHeight) {
    const Size size = image.size();
    // The negated test also turns away a NaN height, so the division below never sees one. An
    // image 32 wide and 16 high beside a line of 20 becomes 40 by 20.
    if (!(size.height > 0)) {
        return {0, 0};
    }
    return {size.width * lineHeight / size.height, lineHeight};
}

// The screen frame of a view in a window; the zero rectangle outside one.
Rect screenFrameOf(const View &view) {
    const Window *shown = view.window();
    // A null target means the window's coordinates. Only the origin is then carried over to the
    // screen; the size stays as it is.
    const Rect inWindow = view.convertToView(view.bounds(), nullptr);
    return shown ? Rect{shown->convertToScreen(inWindow.origin), inWindow.size} : Rect{};
}

// Answers from the button's current fields at each question, so nothing here can go stale. It
// holds a plain reference and is owned by the button, which makes it in accessibilityElement, so
// it must not be used after the button is gone.
class PushButtonElement final : public AccessibleElement {
  public:
    explicit PushButtonElement(PushButton &button) : button_(button) {}

    AccessibleRole role() const override {
        return button_.type == PushButton::Type::checkBox ? AccessibleRole::checkBox
                                                          : AccessibleRole::button;
    }
    std::optional<std::string> label() const override {
        // The explicit label wins over the title; with neither set the label is an empty string,
        // not an absent one.
        return button_.accessibilityLabel.empty() ? button_.title : button_.accessibilityLabel;
    }
    AccessibleValue value() const override {
        if (button_.type != PushButton::Type::checkBox) {
            return std::nullopt;
        }
        return button_.isOn ? "1" : "0";
    }
    std::optional<std::string> help() const override {
        return button_.toolTip.empty() ? std::nullopt : std::optional(button_.toolTip);
    }
    std::string identifier() const override { return button_.identifier; }
    bool enabled() const override { return button_.enabled; }
    Rect screenFrame() const override { return screenFrameOf(button_); }
    AccessibleElement *parent() const override { return nullptr; }
    bool perform(AccessibleAction action) override {
        // performClick checks `enabled` but not `hidden`, and returns nothing. Both are tested
        // here so that a hidden button cannot be pressed and the caller learns whether the press
        // took place.
        if (action != AccessibleAction::press || button_.hidden || !button_.enabled) {
            return false;
        }
        button_.performClick();
        return true;
    }

  private:
    PushButton &button_;
};

class PopUpButtonElement final : public AccessibleElement {
  public:
    explicit PopUpButtonElement(PopUpButton &button) : button_(button) {}

    AccessibleRole role() const override { return AccessibleRole::popUpButton; }
    std::optional<std::string> label() const override {
        if (!button_.accessibilityLabel.empty()) {
            return button_.accessibilityLabel;
        }
        // Without a label of its own the pop-up is named after its choice. With nothing selected
        // the label is an empty string, while the value below is absent.
        const PopUpButton::Item *item = button_.selectedItem();
        return item ? item->title : std::string();
    }
    AccessibleValue value() const override {
        const PopUpButton::Item *item = button_.selectedItem();
        return item ? std::optional(item->title) : std::nullopt;
    }
    std::string identifier() const override { return button_.identifier; }
    bool enabled() const override { return button_.enabled; }
    Rect screenFrame() const override { return screenFrameOf(button_); }
    AccessibleElement *parent() const override { return nullptr; }

  private:
    PopUpButton &button_;
};

class TextViewElement final : public AccessibleElement {
  public:
    explicit TextViewElement(TextView &view) : view_(view) {}

    AccessibleRole role() const override { return AccessibleRole::staticText; }
    std::optional<std::string> label() const override { return std::nullopt; }
    AccessibleValue value() const override { return view_.text(); }
    std::string identifier() const override { return view_.identifier; }
    bool enabled() const override { return true; }
    Rect screenFrame() const override { return screenFrameOf(view_); }
    AccessibleElement *parent() const override { return nullptr; }

  private:
    TextView &view_;
};

// What a disabled control's text is drawn in.
Color textColor(bool enabled, Appearance appearance) {
    return systemColor(enabled ? SystemColor::label : SystemColor::tertiaryLabel, appearance);
}

} // namespace

void drawButtonBezel(Canvas &canvas, Rect bounds, Appearance appearance, bool filled) {
    // A line one unit wide is painted half to each side of its path, so the half-unit inset keeps
    // the whole line inside the bounds.
    const auto outline = BezierPath::roundedRect(bounds.insetBy(0.5, 0.5), 5);
    if (filled) {
        canvas.fill(outline, systemColor(SystemColor::separator, appearance));
    }
    canvas.stroke(outline, {.width = 1}, systemColor(SystemColor::separator, appearance));
}

void drawCheckBox(Canvas &canvas, Rect box, bool on, bool enabled, Appearance appearance) {
    const auto outline = BezierPath::roundedRect(box.insetBy(0.5, 0.5), 3);
    if (on) {
        canvas.fill(outline,
                    systemColor(enabled ? SystemColor::controlAccent : SystemColor::tertiaryLabel,
                                appearance));
        // With y growing upward, the tick falls from the left edge to a low point and rises to the
        // top right. In a 14 by 14 box at the origin it runs (3.5, 7), (6, 4), (10.5, 10.5).
        canvas.stroke(BezierPath()
                          .moveTo({box.minX() + 3.5, box.midY()})
                          .lineTo({box.minX() + 6, box.minY() + 4})
                          .lineTo({box.maxX() - 3.5, box.maxY() - 3.5}),
                      {.width = 1.5, .cap = LineCap::round, .join = LineJoin::round},
                      systemColor(SystemColor::white, appearance));
    } else {
        canvas.fill(outline, systemColor(SystemColor::controlBackground, appearance));
        // The secondary label's ink keeps the empty box at 3:1 or more against the white or
        // grey it sits on; a separator's line all but vanishes there.
        canvas.stroke(outline, {.width = 1}, systemColor(SystemColor::secondaryLabel, appearance));
    }
}

Label::Label(const Fonts &fonts, std::string text) : text(std::move(text)), fonts_(fonts) {}

Size Label::fittingSize() const {
    // The local hides the member of the same name, hence `this->text`.
    const Size text = fonts_.measure(this->text, font);
    return {text.width + padding.width, text.height + padding.height};
}

Size Label::fittingSize(double width) const {
    // Middle truncation overrides wrapping, as it does in draw, so such a label is measured as one
    // unwrapped text whatever the width offered.
    if (!wraps || truncatesMiddle) {
        return fittingSize();
    }
    // The padding comes off before lines are broken and is added back at the end: 100 offered with
    // a padding of 8 leaves 92 for the text. A width smaller than the padding leaves zero, not a
    // negative room.
    const double textWidth = std::max(width - padding.width, 0.0);
    const std::vector<std::string> set = fonts_.lines(text, font, textWidth);
    std::size_t count = set.size();
    // Zero or less means no limit. Five lines with a maximum of 2 count as two, and only those two
    // decide the width below, so a longer line that is cut off does not widen the label.
    if (maximumLines > 0) {
        count = std::min(count, static_cast<std::size_t>(maximumLines));
    }
    double widest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        widest = std::max(widest, fonts_.measure(set[i], font).width);
    }
    // The result can be narrower than the width offered, when the lines are short, but its text
    // part is never wider than the room, even if a single line measures more.
    return {std::min(widest, textWidth) + padding.width,
            static_cast<double>(count) * fonts_.lineHeight(font) + padding.height};
}

// In this class `textColor` is the member naming a system color, not the helper function above,
// and `color` overrides it when set. Half the padding goes to each side, matching fittingSize,
// which adds it whole.
void Label::draw(Canvas &canvas) {
    const bool wrapping = wraps && !truncatesMiddle;
    canvas.drawText(text, bounds().insetBy(padding.width / 2, padding.height / 2),
                    {.font = font,
                     .color = color.value_or(systemColor(textColor, effectiveAppearance())),
                     .alignment = alignment,
                     .truncatesEnd = truncatesEnd && !truncatesMiddle,
                     .truncatesMiddle = truncatesMiddle,
                     .wraps = wrapping,
                     .maximumLines = wrapping ? std::max(maximumLines, 0) : 0});
}

TextView::TextView(const Fonts &fonts) : fonts_(fonts) {}

TextView::~TextView() = default;

double TextView::heightForWidth(double width) const {
    // Unlike a label's padding, the inset counts once per side, so it is doubled here and used
    // singly in draw. A width of 200 with an inset of 5 leaves 190 for the text.
    const double room = std::max(0.0, width - 2 * textInset.width);
    // Empty text takes no line at all: the height is then the two insets alone.
    const double text = text_.empty() ? 0 : fonts_.measure(text_, font, room).height;
    return text + 2 * textInset.height;
}

void TextView::fitWidth(double width) {
    // Only the size changes; the origin stays, and the height is derived from the new width. The
    // fit is not kept up afterwards, so call this again once the text or font has changed.
    setFrame({frame().origin, {width, heightForWidth(width)}});
}

void TextView::draw(Canvas &canvas) {
    canvas.drawText(text_, bounds().insetBy(textInset.width, textInset.height),
                    {.font = font,
                     .color = systemColor(textColor, effectiveAppearance()),
                     .truncatesEnd = false,
                     .wraps = true});
}

AccessibleElement *TextView::accessibilityElement() {
    // Made on first request and kept, so later calls return the same element. The view owns it;
    // callers get a borrowed pointer.
    if (!element_) {
        element_ = std::make_unique<TextViewElement>(*this);
    }
    return element_.get();
}

PushButton::PushButton(const Fonts &fonts, std::string title)
    : title(std::move(title)), fonts_(fonts) {}

PushButton::~PushButton() = default;

AccessibleElement *PushButton::accessibilityElement() {
    if (!element_) {
        element_ = std::make_unique<PushButtonElement>(*this);
    }
    return element_.get();
}

void PushButton::performClick() {
    if (!enabled) {
        return;
    }
    // The state flips before the action runs, so the action reads the new value: a check box that
    // was off shows `isOn` true inside it. Other types leave `isOn` alone.
    if (type == Type::pushOnPushOff || type == Type::checkBox) {
        isOn = !isOn;
    }
    if (action) {
        action();
    }
}

bool PushButton::performKeyEquivalent(const Event &event) {
    // Command, Control and Option rule a match out, but Shift does not. The empty test matters
    // because an event without characters would otherwise equal an unset key equivalent.
    if (hidden || !enabled || keyEquivalent.empty() ||
        event.modifiers.contains(Modifier::command) ||
        event.modifiers.contains(Modifier::control) || event.modifiers.contains(Modifier::option)) {
        return false;
    }
    // Return and keypad Enter are recognised by key code, so either one triggers a button whose
    // equivalent is the return key, whatever characters the event carries.
    const bool returnKey =
        event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter;
    if (!(event.charactersIgnoringModifiers == keyEquivalent ||
          (keyEquivalent == returnKeyEquivalent && returnKey))) {
        return false;
    }
    performClick();
    return true;
}

void PushButton::mouseUp(const Event &event) {
    // The event's place is in window coordinates, hence the conversion from a null view. Releasing
    // outside the bounds is no click; a disabled button is turned away in performClick.
    if (!hidden && bounds().contains(convertFromView(event.locationInWindow, nullptr))) {
        performClick();
    }
}

Size PushButton::fittingSize() const {
    const double line = fonts_.lineHeight(font());
    double width = title.empty() ? 0 : fonts_.measure(title, font()).width;
    // A check box leaves out both the horizontal padding and the image, just as its drawing does.
    // Its height is that of the taller of box and text line, plus the vertical padding.
    if (type == Type::checkBox) {
        return {checkBoxSide + (title.empty() ? 0 : checkBoxSpacing + width),
                std::max(line, checkBoxSide) + 2 * verticalPadding};
    }
    if (image) {
        // The spacing is counted only between an image and a title; an image alone adds just its
        // own width.
        width += imageSize(*image, line).width + (title.empty() ? 0 : imageSpacing);
    }
    return {width + 2 * horizontalPadding, line + 2 * verticalPadding};
}

void PushButton::draw(Canvas &canvas) {
    const Appearance appearance = effectiveAppearance();
    if (type == Type::checkBox) {
        const Rect b = bounds();
        // The box sits at the left edge, centred vertically, and keeps its side whatever the
        // bounds are; the title gets what is left to its right.
        const Rect box{{b.minX(), b.midY() - checkBoxSide / 2}, {checkBoxSide, checkBoxSide}};
        drawCheckBox(canvas, box, isOn, enabled, appearance);
        if (!title.empty()) {
            const double line = fonts_.lineHeight(font());
            const double x = box.maxX() + checkBoxSpacing;
            canvas.drawText(
                title, {{x, b.midY() - line / 2}, {std::max(0.0, b.maxX() - x), line}},
                {.font = font(), .color = textColor(enabled, appearance), .truncatesEnd = true});
        }
        return;
    }
    // The alternate image stands in only while the button is on and has one; otherwise the
    // ordinary image serves both states.
    const auto &shown = isOn && alternateImage ? alternateImage : image;
    if (bezel == Bezel::borderless && title.empty()) {
        if (shown) {
            const Size size = shown->size();
            const Rect room = bounds();
            // The cap of 1 means an image is shrunk to fit but never enlarged. A 40 by 20 image in
            // a 20 by 20 room gets a scale of 0.5 and is drawn 20 by 10, centred. An image without
            // a usable size gets 0 and is skipped.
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
        // The fill is for the recessed style alone, while it is on or under the mouse; other
        // bordered styles get the outline only.
        drawButtonBezel(canvas, bounds(), appearance,
                        bezel == Bezel::recessed && (isOn || mouseInside));
    }
    const double line = fonts_.lineHeight(font());
    const Rect inner = bounds().insetBy(horizontalPadding, 0);
    double x = inner.minX();
    const double y = bounds().midY() - line / 2;
    // Here the image takes the text's line height, unlike the borderless case above, and moves the
    // title's start past itself. The title is then cut to the width that remains, down to zero.
    if (shown) {
        const Size size = imageSize(*shown, line);
        canvas.drawImage(*shown, {{x, y}, size});
        x += size.width + imageSpacing;
    }
    if (!title.empty()) {
        canvas.drawText(
            title, {{x, y}, {std::max(0.0, inner.maxX() - x), line}},
            {.font = font(), .color = textColor(enabled, appearance), .truncatesEnd = true});
    }
}

PopUpButton::PopUpButton(const Fonts &fonts) : fonts_(fonts) {}

PopUpButton::~PopUpButton() = default;

void PopUpButton::addItem(Item item) {
    items_.push_back(std::move(item));
    // Whenever nothing is selected, adding an item selects the first one, so a pop-up filled from
    // empty shows its first item without a further call. The action does not run.
    if (!selected_) {
        selected_ = 0;
    }
}

void PopUpButton::removeAllItems() {
    // The selection has to go with the items: selectedItem indexes the list without a range check
    // and relies on the index being valid.
    items_.clear();
    selected_.reset();
}

void PopUpButton::selectItem(std::optional<std::size_t> index) {
    // For code that sets the choice: the action does not run. An index past the end clears the
    // selection instead of keeping the old one.
    selected_ = index && *index < items_.size() ? index : std::nullopt;
}

// For a choice made by the user, so it obeys `enabled` and `hidden`, runs the action, and ignores
// an index past the end, leaving the selection as it was. Choosing the item already selected runs
// the action again.
void PopUpButton::chooseItem(std::size_t index) {
    if (!enabled || hidden || index >= items_.size()) {
        return;
    }
    selected_ = index;
    if (action) {
        // Held: the action may replace itself.
        const auto act = action;
        act();
    }
}

AccessibleElement *PopUpButton::accessibilityElement() {
    if (!element_) {
        element_ = std::make_unique<PopUpButtonElement>(*this);
    }
    return element_.get();
}

const PopUpButton::Item *PopUpButton::selectedItem() const {
    // The pointer leads into the item list, so adding or removing items can leave it dangling; use
    // it at once.
    return selected_ ? &items_[*selected_] : nullptr;
}

Size PopUpButton::fittingSize() const {
    const double line = fonts_.lineHeight(font());
    // The widest item counts, not the selected one, so the fitting width does not change with the
    // choice.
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
    drawButtonBezel(canvas, bounds(), appearance, false);
    const double line = fonts_.lineHeight(font());
    const Rect b = bounds();
    const double y = b.midY() - line / 2;
    double x = b.minX() + horizontalPadding;
    // Text stops here so that it never runs under the chevrons, whose room fittingSize adds as
    // `arrowWidth`.
    const double end = b.maxX() - horizontalPadding - arrowWidth;
    const Color ink = textColor(enabled, appearance);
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
    // There is no default case, so a compiler can warn when a new material is left out. Glass
    // leaves the switch and takes the color at the end.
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
    const Color color = fill(material, effectiveAppearance());
    const Rect b = bounds();
    if (maskImage) {
        // An empty view has nothing to paint, and the test comes before a picture of its size is
        // made. With a mask set, the corner radius plays no part.
        if (!(b.width() > 0) || !(b.height() > 0)) {
            return;
        }
        // Drawn apart and painted as one picture, so that cutting the fill to the mask leaves
        // what lies beneath the view alone.
        const auto mask = maskImage;
        // The closure holds its own copies of the mask, color and bounds and does not refer to the
        // view. The picture has its own origin, so the fill covers it from zero, wherever the
        // view's bounds begin.
        const auto masked = Image::drawn(b.size, [mask, color, b](Canvas &inner, Appearance) {
            const Rect all{{0, 0}, b.size};
            inner.fill(BezierPath::rect(all), color);
            // Destination-in keeps what is already painted only as far as the next drawing is
            // opaque: where the mask is clear the fill vanishes, and where it is half opaque half
            // of the fill's opacity remains.
            inner.setBlendMode(BlendMode::destinationIn);
            inner.drawImage(*mask, all);
        });
        canvas.drawImage(*masked, b);
        return;
    }
    const auto area = cornerRadius > 0
                          ? BezierPath::roundedRect(b, cornerRadius, CornerStyle::continuous)
                          : BezierPath::rect(b);
    canvas.fill(area, color);
}

void ClipView::scrollWheel(const Event &event) {
    if (View *scroll = superview()) {
        scroll->scrollWheel(event);
    }
}

Rect Scroller::knob() const {
    const Rect b = bounds();
    const double track = std::max(0.0, b.height() - 2 * inset);
    // The knob's share of the track, but at least 18 long so that it can still be seen, unless the
    // track itself is shorter. On a track of 100, a proportion of 0.5 gives 50 and 0.05 gives 18;
    // on a track of 10 the knob fills all 10.
    const double length = std::max(std::min(track, 18.0), track * std::clamp(proportion, 0.0, 1.0));
    // The flipped document's top is the scroller's top: position 0 puts the knob there.
    const double top = b.maxY() - inset - (track - length) * std::clamp(position, 0.0, 1.0);
    // The knob travels only over track minus length, so position 1 rests its lower end on the
    // bottom inset. It is 2 narrower than the scroller's standard width and centred across the
    // bounds.
    return {{b.minX() + (b.width() - (width - 2)) / 2, top - length}, {width - 2, length}};
}

void Scroller::draw(Canvas &canvas) {
    const Rect k = knob();
    const bool dark = effectiveAppearance() == Appearance::dark;
    canvas.fill(BezierPath::roundedRect(k, k.width() / 2),
                (dark ? Color::white() : Color::black()).withAlpha(0.45));
}

ScrollView::ScrollView()
    : clip_(std::make_shared<ClipView>()), scroller_(std::make_shared<Scroller>()) {
    addSubview(clip_);
    addSubview(scroller_);
    // Hidden until update finds a document taller than the clip view and a scroller that is
    // wanted.
    scroller_->hidden = true;
}

void ScrollView::setDocumentView(std::shared_ptr<View> view) {
    // Loops over a copy, because removing a view from its parent changes the list being walked. A
    // null `view` just leaves the scroll view without a document.
    for (const auto &old : std::vector(clip_->subviews())) {
        old->removeFromSuperview();
    }
    if (view) {
        clip_->addSubview(std::move(view));
    }
    update();
}

View *ScrollView::documentView() const {
    return clip_->subviews().empty() ? nullptr : clip_->subviews().front().get();
}

void ScrollView::setHasVerticalScroller(bool has) {
    hasVerticalScroller_ = has;
    update();
}

Rect ScrollView::documentVisibleRect() const {
    const View *document = documentView();
    if (!document) {
        return {};
    }
    const Rect shown = clip_->bounds();
    // The document sits in the flipped clip view: its frame's origin is its top left.
    return {{shown.minX() - document->frame().minX(), shown.minY() - document->frame().minY()},
            shown.size};
}

void ScrollView::scrollTo(double y) {
    const View *document = documentView();
    // The document's lower edge, not its height, so a gap above a document placed lower down can
    // be scrolled through as well.
    const double height = document ? document->frame().maxY() : 0;
    // A document ending at 300 in a clip 100 high can scroll to 200, so asking for 250 gives 200.
    // One that fits has a limit of 0, and a NaN or infinite request goes to the top.
    const double limit = std::max(0.0, height - clip_->bounds().height());
    const double offset = std::isfinite(y) ? std::clamp(y, 0.0, limit) : 0.0;
    Rect shown = clip_->bounds();
    // An unchanged offset ends here without a callback, so an observer that scrolls to the same
    // place again does not loop.
    if (shown.minY() == offset) {
        return;
    }
    shown.origin.y = offset;
    // The bounds move first, then the scroller follows, and only then is the observer told, so it
    // finds both already in step.
    clip_->setBounds(shown);
    update();
    if (clip_->onBoundsChange) {
        clip_->onBoundsChange();
    }
}

void ScrollView::scrollRectToVisible(Rect rect) {
    const View *document = documentView();
    if (!document) {
        return;
    }
    // `rect` is in the document's coordinates; adding the document's own offset brings it into the
    // clip view's, where the visible range is known.
    const double top = rect.standardized().minY() + document->frame().minY();
    const double bottom = rect.standardized().maxY() + document->frame().minY();
    const Rect shown = clip_->bounds();
    // Scrolls no further than needed. With 100 to 200 showing, a rectangle from 180 to 230 scrolls
    // to 130, and one from 60 to 80 scrolls to 60. One taller than the clip view is aligned at its
    // top, since it cannot fit.
    if (top < shown.minY() || bottom - top > shown.height()) {
        scrollTo(top);
    } else if (bottom > shown.maxY()) {
        scrollTo(bottom - shown.height());
    }
}

void ScrollView::layout() {
    const Rect b = bounds();
    // Taken before the frame changes, so that the scroll offset can be put back with the new size
    // and the change of size noticed below.
    const Rect before = clip_->bounds();
    clip_->setFrame({{0, 0}, b.size});
    clip_->setBounds({before.origin, b.size});
    // The old offset may lie past the new limit: growing from 100 to 200 high over a document
    // ending at 250 pulls an offset of 150 back to 50. The observer then hears twice, from
    // scrollTo and from the size check below.
    documentSizeChanged();
    if (before.size != b.size && clip_->onBoundsChange) {
        clip_->onBoundsChange();
    }
}

void ScrollView::documentSizeChanged() {
    // Needed before scrollTo, which returns early when the offset still holds and would then leave
    // the scroller showing the old document size.
    update();
    scrollTo(scrollOffset());
}

void ScrollView::scrollWheel(const Event &event) {
    // Precise deltas are used as distances as they come; others count lines and are scaled by
    // `lineScroll`.
    const double dy = event.precise ? event.scrollDY : event.scrollDY * lineScroll;
    // A wheel turned away from the user moves toward the document's top.
    scrollTo(scrollOffset() - dy);
}

// Derives the scroller's frame, visibility and knob from the document and clip view, and never
// moves the offset, so it can be called after any change.
void ScrollView::update() {
    const View *document = documentView();
    const double height = document ? document->frame().maxY() : 0;
    const double shown = clip_->bounds().height();
    const Rect b = bounds();
    scroller_->setFrame(
        {{b.width() - Scroller::width - Scroller::inset, 0}, {Scroller::width, b.height()}});
    // Shown only when wanted, when the document is taller than what shows, and when the clip view
    // has a height at all.
    scroller_->hidden = !hasVerticalScroller_ || !(height > shown) || !(shown > 0);
    // Guards the division. A document ending at 400 in a clip 100 high gives a proportion of 0.25,
    // and an offset of 150 out of a range of 300 gives a position of 0.5.
    if (height > 0) {
        scroller_->proportion = std::min(1.0, shown / height);
        const double range = height - shown;
        scroller_->position = range > 0 ? clip_->bounds().minY() / range : 0;
    }
}

Size Spinner::fittingSize() const {
    return controlSize == ControlSize::regular || controlSize == ControlSize::large ? Size{32, 32}
                                                                                    : Size{16, 16};
}

void Spinner::draw(Canvas &canvas) {
    if (!animating_) {
        return;
    }
    const Rect b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    if (!(radius > 0)) {
        return;
    }
    const Color ink = systemColor(SystemColor::label, effectiveAppearance());
    // The line grows with the spinner: 4 wide at a size of 32, 2 at a size of 16, and never
    // thinner than 1.
    const StrokeStyle style{.width = std::max(1.0, radius / 4), .cap = LineCap::round};
    for (int i = 0; i < spokes; ++i) {
        // The first spoke points straight up and the angle falls from there, so the spokes follow
        // one another clockwise.
        const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * i / spokes;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Each spoke runs from 0.45 to 0.9 of the radius, leaving the middle open. The first is
        // opaque and the rest fade evenly toward, but never reach, 0.2; with eight spokes the last
        // would be at 0.3.
        canvas.stroke(BezierPath()
                          .moveTo({b.midX() + c * radius * 0.45, b.midY() + s * radius * 0.45})
                          .lineTo({b.midX() + c * radius * 0.9, b.midY() + s * radius * 0.9}),
                      style, ink.withAlpha(1.0 - 0.8 * i / spokes));
    }
}

} // namespace moorlane::platform
