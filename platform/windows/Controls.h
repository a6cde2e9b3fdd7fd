// The few controls the tab strip, the notice panels and the bar's popovers use, as views that
// draw through Canvas. Their fitting sizes come from Fonts plus fixed padding, so sizes are exact
// in tests (sim::SimulatedFonts) and stable in the application (one pinned family).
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
#include "platform/windows/View.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class Fonts;
class Image;

class Label : public View {
  public:
    // Room around the text: left and right together, top and bottom together.
    static constexpr Size padding{4, 2};

    explicit Label(const Fonts &fonts, std::string text = {});

    std::string text;
    Font font = Font::system(Font::systemFontSize(ControlSize::regular));
    // Nothing: the label colour of the appearance.
    std::optional<Color> color{};
    TextAlignment alignment = TextAlignment::left;
    bool truncatesEnd = true;
    // One line, shortened in the middle (takes the place of truncatesEnd).
    bool truncatesMiddle = false;
    bool wraps = false;

    Size fittingSize() const;
    void draw(Canvas &canvas) override;

  private:
    const Fonts &fonts_;
};

class PushButton : public View {
  public:
    enum class Type { momentary, pushOnPushOff };
    // Borderless: no bezel at all; an image without a title is scaled down to fit, centred.
    enum class Bezel { rounded, recessed, borderless };
    static constexpr double horizontalPadding = 8;
    static constexpr double verticalPadding = 3;
    // Between a leading image and the title.
    static constexpr double imageSpacing = 4;

    explicit PushButton(const Fonts &fonts, std::string title = {});

    std::string title;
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

    // A push-on-push-off button turns on or off, then the action runs.
    void performClick();
    Size fittingSize() const;
    void draw(Canvas &canvas) override;

  private:
    Font font() const { return Font::system(Font::systemFontSize(controlSize)); }
    const Fonts &fonts_;
};

class PopUpButton : public View {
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

    ControlSize controlSize = ControlSize::regular;

    void addItem(Item item);
    void removeAllItems();
    const std::vector<Item> &items() const { return items_; }
    // Out of range selects nothing.
    void selectItem(std::optional<std::size_t> index);
    std::optional<std::size_t> indexOfSelectedItem() const { return selected_; }
    const Item *selectedItem() const;

    // Wide enough for the widest item.
    Size fittingSize() const;
    // The selected item's title, cut at its tail with "…" when it does not fit.
    void draw(Canvas &canvas) override;

  private:
    Font font() const { return Font::system(Font::systemFontSize(controlSize)); }
    const Fonts &fonts_;
    std::vector<Item> items_;
    std::optional<std::size_t> selected_;
};

// A flat translucent fill per material and appearance, standing in for the system's blurred
// materials; glass is drawn the same way, as its flat stand-in.
class EffectView : public View {
  public:
    enum class Material { menu, popover, hudWindow, sidebar, windowBackground, toolTip, glass };

    Material material = Material::popover;
    double cornerRadius = 0;

    static Color fill(Material material, Appearance appearance);
    void draw(Canvas &canvas) override;
};

} // namespace moorlane::platform
