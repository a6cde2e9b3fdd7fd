// The content view of the stack panel window: the material cut to a rounded body with an arrow
// toward the tile, a hairline along that outline, a header (Back, the title, one action, a band
// in the tile's tint), the note of a cut-off listing, the scrolling entries, and the area that
// shows a state instead of entries (spinner, text, one button). A fan shows its entries alone.
//
//     auto content = std::make_shared<StackContentView>(fonts, symbols);
//     content->onAction = [](StackPresentation::Action action) { ... };
//     content->setFrame({{0, 0}, size});
//     content->show(presentation);
//
// It reports the buttons through onBack and onAction and acts on nothing itself. y runs up.
// Main thread only.
#pragma once

#include "Moorlane/stackpanel/StackPresentation.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/windows/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace moorlane {

namespace platform {
class EffectView;
class Fonts;
class Label;
class PushButton;
class ScrollView;
class Spinner;
class Symbols;
} // namespace platform

class StackEntriesView;

class StackContentView final : public platform::View {
  public:
    // The view that strokes the outline above everything else; it takes no clicks.
    class Border final : public platform::View {
      public:
        platform::BezierPath path{};
        double width = 0.5;
        platform::Color color{};
        void draw(platform::Canvas &canvas) override;
        View *hitTest(Point inSuperview) override {
            (void)inSuperview;
            return nullptr;
        }
    };
    // The band behind the header in the tile's tint, cut to the body's rounded top; it takes
    // no clicks.
    class TintBand final : public platform::View {
      public:
        Rect header{};
        platform::BezierPath body{};
        platform::Color color{};
        void draw(platform::Canvas &canvas) override;
        View *hitTest(Point inSuperview) override {
            (void)inSuperview;
            return nullptr;
        }
    };

    static constexpr double arrowDepth = 7;
    static constexpr double arrowWidth = 16;

    // The fonts must outlive the view; without symbols Back shows no chevron.
    StackContentView(const platform::Fonts &fonts, const platform::Symbols *symbols);
    ~StackContentView() override;

    // Stores the presentation and brings every part up to date.
    void show(StackPresentation presentation);
    const StackPresentation &presentation() const { return presentation_; }

    // The bounds less the arrow's strip on the tile's side, and the body's rounded rectangle
    // with the arrow's triangle at the notch.
    static Rect body(Rect bounds, DockEdge edge);
    static platform::BezierPath outline(Rect bounds, DockEdge edge, double notch);

    void layout() override;
    void didChangeEffectiveAppearance() override { setNeedsLayout(); }
    // Fits the entries view to the scroll view and asks for its visible pictures.
    void layoutEntries();

    // The button actions.
    void back();
    void headerAction();
    void stateAction();
    // The action the state button sends, if it shows.
    std::optional<StackPresentation::Action> stateButtonAction() const;

    std::function<void()> onBack;
    std::function<void(StackPresentation::Action)> onAction;

    StackEntriesView &entries() { return *entries_; }
    const std::shared_ptr<StackEntriesView> &entriesView() const { return entries_; }
    platform::EffectView &background() { return *background_; }
    Border &border() { return *border_; }
    TintBand &headerTint() { return *headerTint_; }
    platform::ScrollView &scroll() { return *scroll_; }
    platform::Label &titleLabel() { return *titleLabel_; }
    platform::PushButton &backButton() { return *backButton_; }
    platform::PushButton &headerButton() { return *headerButton_; }
    platform::Label &noteLabel() { return *noteLabel_; }
    platform::Spinner &spinner() { return *spinner_; }
    platform::Label &stateLabel() { return *stateLabel_; }
    platform::PushButton &stateButton() { return *stateButton_; }

  private:
    bool fan() const;
    StackPresentation::Action headerActionOf() const;
    void layoutHeaderTint(Rect header);

    const platform::Fonts &fonts_;
    std::shared_ptr<StackEntriesView> entries_;
    std::shared_ptr<platform::EffectView> background_;
    std::shared_ptr<TintBand> headerTint_;
    std::shared_ptr<platform::ScrollView> scroll_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::PushButton> backButton_;
    std::shared_ptr<platform::PushButton> headerButton_;
    std::shared_ptr<platform::PushButton> stateButton_;
    std::shared_ptr<platform::Label> noteLabel_;
    std::shared_ptr<platform::Spinner> spinner_;
    std::shared_ptr<platform::Label> stateLabel_;
    std::shared_ptr<Border> border_;
    StackPresentation presentation_{};
};

} // namespace moorlane
