// A button of the edit bar: a title with an optional symbol on a capsule, sized to its label.
// The capsule style is the bar's own (a faint white capsule behind white callout text); the
// prominent style is the platform's filled accent capsule, for the bar's closing command.
//
//     auto undo = std::make_shared<EditBarButton>(fonts, EditBarButton::Style::capsule, "Undo");
//     undo->symbol = symbols.image("arrow.uturn.backward", EditBarButton::calloutSize);
//     undo->action = [] { ... };
//     undo->setEnabled(false);                 // half opacity, clicks do nothing
//     undo->setFrame({{0, 0}, undo->fittingSize()});
//
// A click acts on release inside the button, also while the application is inactive (the bar
// never takes the activation). The Fonts must outlive the button. Main thread only.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/windows/View.h"

#include <functional>
#include <memory>
#include <string>

namespace moorlane::platform {
class Fonts;
class Image;
} // namespace moorlane::platform

namespace moorlane {

class EditBarButton : public platform::View {
  public:
    enum class Style { capsule, prominent };

    // The callout text size of the bar.
    static constexpr double calloutSize = 12;
    static constexpr double capsulePadding = 10;
    static constexpr double capsuleHeight = 24;
    static constexpr double capsuleFillOpacity = 0.18;
    // Between the symbol and the title.
    static constexpr double symbolSpacing = 4;
    static constexpr double disabledOpacity = 0.5;

    EditBarButton(const platform::Fonts &fonts, Style style, std::string title);

    Style style() const { return style_; }
    const std::string &title() const { return title_; }
    std::shared_ptr<const platform::Image> symbol{};
    std::function<void()> action{};

    bool isEnabled() const { return enabled_; }
    // A disabled button is drawn at half opacity and ignores clicks.
    void setEnabled(bool enabled);

    platform::Font font() const;
    Size fittingSize() const;
    // Runs the action when enabled.
    void performClick();

    void draw(platform::Canvas &canvas) override;
    bool acceptsFirstMouse(const platform::Event &event) const override;
    using platform::View::mouseDown;
    using platform::View::mouseUp;
    void mouseDown() override;
    void mouseUp(const platform::Event &event) override;

  private:
    const platform::Fonts &fonts_;
    Style style_;
    std::string title_;
    bool enabled_ = true;
    bool pressed_ = false;
};

} // namespace moorlane
