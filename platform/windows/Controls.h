// The few controls the tab strip, the notice panels, the bar's popovers and the stack panel use,
// as views that draw through Canvas. Their fitting sizes come from Fonts plus fixed padding, so
// sizes are exact in tests (sim::SimulatedFonts) and stable in the application (one pinned family).
//
//     auto add = std::make_shared<PushButton>(*platform.fonts);
//     add->image = platform.symbols->image("plus", 12);
//     add->bezel = PushButton::Bezel::recessed;
//     add->showsBorderOnlyWhileMouseInside = true;
//     add->setFrame({{0, 0}, add->fittingSize()});
//
// The Fonts must outlive the controls. Main thread only.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/windows/View.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

class AccessibleElement;
class Fonts;
class Image;
struct Event;

// A push button's rounded bezel over its bounds: outlined, and filled as well while pressed.
void drawButtonBezel(Canvas &canvas, Rect bounds, Appearance appearance, bool filled);
// A check box's box, y up: filled in the accent colour with a white tick when on.
void drawCheckBox(Canvas &canvas, Rect box, bool on, bool enabled, Appearance appearance);

class Label : public View {
  public:
    // Room around the text: left and right together, top and bottom together.
    static constexpr Size padding{4, 2};

    explicit Label(const Fonts &fonts, std::string text = {});

    std::string text;
    Font font = Font::system(Font::systemFontSize(ControlSize::regular));
    // Nothing: textColor in the appearance.
    std::optional<Color> color{};
    SystemColor textColor = SystemColor::label;
    TextAlignment alignment = TextAlignment::left;
    bool truncatesEnd = true;
    // One line, shortened in the middle (takes the place of truncatesEnd).
    bool truncatesMiddle = false;
    bool wraps = false;
    // With wraps: at most so many lines, the last one that shows ending in "…" when more text
    // follows; 0 is no limit.
    int maximumLines = 0;

    // The text on one line, with the padding.
    Size fittingSize() const;
    // The text set in lines `width` wide (the padding included) when it wraps, within
    // maximumLines; otherwise as fittingSize().
    Size fittingSize(double width) const;
    void draw(Canvas &canvas) override;

  private:
    const Fonts &fonts_;
};

// Text to read, neither editable nor selectable, drawn without a background: wrapped at its
// width less the inset on both sides, its height following the text (for a scroll view's
// document, flipped so that the text starts at the top).
//
//     text->setText(guidance);
//     text->fitWidth(scroll->contentSize().width);   // grows vertically only
class TextView final : public View {
  public:
    explicit TextView(const Fonts &fonts);

    Font font = Font::system(Font::systemFontSize(ControlSize::regular));
    SystemColor textColor = SystemColor::label;
    // Between the bounds and the text, on each side.
    Size textInset{0, 0};

    const std::string &text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // The height the text takes at that width, the inset included.
    double heightForWidth(double width) const;
    // Takes the width and the text's height at it.
    void fitWidth(double width);

    bool isFlipped() const override { return true; }
    void draw(Canvas &canvas) override;
    // Static text whose value is the text.
    AccessibleElement *accessibilityElement() override;
    ~TextView() override;

  private:
    const Fonts &fonts_;
    std::string text_;
    std::unique_ptr<AccessibleElement> element_;
};

// A push button, or a check box (type checkBox: a box with a tick beside its title, on or off).
// Disabled, it takes no click and no key focus and draws its title dimmed.
class PushButton : public Control {
  public:
    enum class Type { momentary, pushOnPushOff, checkBox };
    // Borderless: no bezel at all; an image without a title is scaled down to fit, centred.
    enum class Bezel { rounded, recessed, borderless };
    static constexpr double horizontalPadding = 8;
    static constexpr double verticalPadding = 3;
    // Between a leading image and the title.
    static constexpr double imageSpacing = 4;
    // A check box's box, and the room from it to the title.
    static constexpr double checkBoxSide = 14;
    static constexpr double checkBoxSpacing = 4;
    // The default button's key equivalent.
    static constexpr std::string_view returnKeyEquivalent = "\r";

    explicit PushButton(const Fonts &fonts, std::string title = {});
    ~PushButton() override;

    std::string title;
    // What a screen reader calls the button; its title when empty.
    std::string accessibilityLabel{};
    std::shared_ptr<const Image> image{};
    // Shown instead of the image while the button is on.
    std::shared_ptr<const Image> alternateImage{};
    Type type = Type::momentary;
    Bezel bezel = Bezel::rounded;
    ControlSize controlSize = ControlSize::regular;
    bool showsBorderOnlyWhileMouseInside = false;
    bool isOn = false;
    bool mouseInside = false;
    std::function<void()> action{};
    // Whether the button may take the keyboard as its window's first responder.
    bool acceptsKeyFocus = false;
    // The key that clicks the button while its window is key, before the first responder sees
    // it (returnKeyEquivalent: Return and Enter); empty for none. Keys with Command, Control or
    // Option held never match.
    std::string keyEquivalent{};

    // A push-on-push-off button or a check box turns on or off, then the action runs; nothing
    // while disabled.
    void performClick();
    // A visible, enabled button whose key equivalent the key is clicks and takes it.
    bool performKeyEquivalent(const Event &event) override;
    Size fittingSize() const;
    void draw(Canvas &canvas) override;
    // A release over the button clicks it; it acts in a panel that is not key too.
    void mouseUp(const Event &event) override;
    bool acceptsFirstMouse(const Event &event) const override {
        (void)event;
        return true;
    }
    bool acceptsFirstResponder() const override { return acceptsKeyFocus && enabled; }
    // A button (a check box: its value "1" or "0") whose press clicks it.
    AccessibleElement *accessibilityElement() override;

  private:
    Font font() const { return Font::system(Font::systemFontSize(controlSize)); }
    const Fonts &fonts_;
    std::unique_ptr<AccessibleElement> element_;
};

// A pop-up list of items, one of them selected. The user's choice (chooseItem) runs the action;
// selecting in code does not.
class PopUpButton : public Control {
  public:
    struct Item {
        std::string title;
        std::shared_ptr<const Image> image{};
        std::any representedObject{};
    };
    static constexpr double horizontalPadding = 8;
    static constexpr double verticalPadding = 3;
    // The room of the arrows at the trailing edge.
    static constexpr double arrowWidth = 16;
    static constexpr double imageSpacing = 4;

    explicit PopUpButton(const Fonts &fonts);
    ~PopUpButton() override;

    ControlSize controlSize = ControlSize::regular;
    // What a screen reader calls the pop-up; the selected item's title when empty.
    std::string accessibilityLabel{};
    // After the user chose an item.
    std::function<void()> action{};

    void addItem(Item item);
    void removeAllItems();
    const std::vector<Item> &items() const { return items_; }
    // Out of range selects nothing.
    void selectItem(std::optional<std::size_t> index);
    std::optional<std::size_t> indexOfSelectedItem() const { return selected_; }
    const Item *selectedItem() const;
    // The user picks the item from the menu: it is selected and the action runs. Nothing while
    // disabled or hidden, or for an index out of range.
    void chooseItem(std::size_t index);

    // Wide enough for the widest item.
    Size fittingSize() const;
    // The selected item's title, cut at its tail with "…" when it does not fit.
    void draw(Canvas &canvas) override;
    // A pop-up button whose value is the selected item's title.
    AccessibleElement *accessibilityElement() override;

  private:
    Font font() const { return Font::system(Font::systemFontSize(controlSize)); }
    const Fonts &fonts_;
    std::vector<Item> items_;
    std::optional<std::size_t> selected_;
    std::unique_ptr<AccessibleElement> element_;
};

// A flat translucent fill per material and appearance, standing in for the system's blurred
// materials; glass is drawn the same way, as its flat stand-in.
class EffectView : public View {
  public:
    enum class Material { menu, popover, hudWindow, sidebar, windowBackground, toolTip, glass };

    Material material = Material::popover;
    double cornerRadius = 0;
    // Stretched over the bounds: the material shows only where the mask is opaque, as much as
    // it is (a panel's outline with its arrow). It replaces the corner radius.
    std::shared_ptr<const Image> maskImage{};

    // How far the blur of what lies beneath a material reaches, in points: three box passes of
    // the radius, and room for a pixel's rounding at any scale. A change that near a material
    // changes what it shows.
    static constexpr double blurRadius = 10;
    static constexpr double blurReach = 3 * (blurRadius + 1) + 2;

    static Color fill(Material material, Appearance appearance);
    void draw(Canvas &canvas) override;
};

// The view of a ScrollView that shows part of the document: flipped, so that a flipped document
// starts at its top, and cutting the document off at its bounds. Its bounds' origin is the
// scrolled offset.
class ClipView final : public View {
  public:
    ClipView() { clipsToBounds = true; }
    bool isFlipped() const override { return true; }
    // Scrolling goes to the scroll view around it.
    void scrollWheel(const Event &event) override;

    // Told after each change of the bounds: a scroll or a new size.
    std::function<void()> onBoundsChange{};
};

// The overlay scroller's knob, drawn over the document's trailing edge.
class Scroller final : public View {
  public:
    // The visible part's share of the document and where it starts, each within [0, 1].
    double proportion = 1;
    double position = 0;
    static constexpr double width = 7;
    static constexpr double inset = 2;

    Rect knob() const;
    void draw(Canvas &canvas) override;
    // Lets the pointer through to the document.
    View *hitTest(Point inSuperview) override {
        (void)inSuperview;
        return nullptr;
    }
};

// A document view scrolled vertically inside a clip view, with an overlay scroller that takes no
// room and hides itself while the whole document shows. Draws no background of its own.
//
//     auto scroll = std::make_shared<ScrollView>();
//     scroll->setDocumentView(list);                 // list: a flipped view
//     scroll->setFrame({{0, 0}, {340, 200}});
//     scroll->scrollRectToVisible(list->frameOf(30));
class ScrollView final : public View {
  public:
    // The document's height per line of a wheel that does not report points.
    static constexpr double lineScroll = 10;

    ScrollView();

    void setDocumentView(std::shared_ptr<View> view);
    View *documentView() const;
    ClipView &contentView() { return *clip_; }
    const ClipView &contentView() const { return *clip_; }
    const Scroller &verticalScroller() const { return *scroller_; }

    // false: no scroller at all, even for a long document.
    void setHasVerticalScroller(bool has);
    bool hasVerticalScroller() const { return hasVerticalScroller_; }
    // The room the document is shown in: overlay scrollers take none of it.
    Size contentSize() const { return bounds().size; }
    // The part of the document that shows, in its coordinates.
    Rect documentVisibleRect() const;
    // Scrolls as little as it takes to show the rectangle (document coordinates), its top first
    // when it is taller than the view.
    void scrollRectToVisible(Rect rect);
    // The offset of the visible part from the document's top, held within the document.
    void scrollTo(double y);
    double scrollOffset() const { return clip_->bounds().minY(); }

    // After the document's frame changed: the offset stays within the document, and the
    // scroller shows only where there is something to scroll.
    void documentSizeChanged();
    // The clip view fills the bounds, then as documentSizeChanged.
    void layout() override;
    void scrollWheel(const Event &event) override;

  private:
    void update();

    std::shared_ptr<ClipView> clip_;
    std::shared_ptr<Scroller> scroller_;
    bool hasVerticalScroller_ = true;
};

// A small indeterminate progress indicator: a ring of spokes, not drawn while stopped.
class Spinner final : public View {
  public:
    static constexpr int spokes = 8;

    ControlSize controlSize = ControlSize::small;

    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    // 16 points for small and smaller, 32 otherwise.
    Size fittingSize() const;
    void draw(Canvas &canvas) override;

  private:
    bool animating_ = false;
};

} // namespace moorlane::platform
