// The floating bar beside a dock in edit mode: a hint on how to edit and the commands Add Spacer,
// Undo, Redo and Done in one row on a dark capsule. It follows its model at once: Undo is
// disabled at half opacity while nothing can be undone, Redo is there only while something can
// be redone.
//
//     auto bar = std::make_shared<DockEditBarView>(model, DockEditBarView::Actions{
//         .addSpacer = [] { ... }, .undo = [] { ... }, .redo = [] { ... }, .done = [] { ... }},
//         *platform.fonts, platform.symbols.get());
//     bar->setFrame({{0, 0}, bar->fittingSize(limit)});   // the hint wraps to fit a limit
//     auto panel = NoticePanel::make(std::shared_ptr<platform::View>(bar));
//
// Assistive clients see the bar as one group "Edit Dock" with the hint and the buttons inside.
// The bar draws itself in the dark appearance whatever the system's. Whether increased contrast
// is wanted is read once, when the bar is made. The buttons have no key equivalents: the keys
// are edit mode's. The Fonts and Symbols must outlive the bar. Main thread only.
#pragma once

#include "Moorlane/editing/DockEditBarModel.h"
#include "foundation/Geometry.h"
#include "platform/runtime/Subscription.h"
#include "platform/windows/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace moorlane::platform {
class AccessibleElement;
class Fonts;
class Label;
class Symbols;
} // namespace moorlane::platform

namespace moorlane {

class EditBarButton;

class DockEditBarView : public platform::View {
  public:
    // What the buttons ask of edit mode.
    struct Actions {
        std::function<void()> addSpacer;
        std::function<void()> undo;
        std::function<void()> redo;
        std::function<void()> done;
    };

    // The look, in points.
    static constexpr double rowSpacing = 8;
    static constexpr double leadingPadding = 14;
    static constexpr double trailingPadding = 6;
    static constexpr double verticalPadding = 6;
    static constexpr double hintTrailingPadding = 4;
    static constexpr double backgroundWhite = 0.17;
    static constexpr double borderWidth = 1;
    static constexpr double borderOpacity = 0.14;
    static constexpr double increasedContrastBorderOpacity = 0.6;
    static constexpr double shadowOpacity = 0.28;
    static constexpr double shadowRadius = 10;
    // Downwards: y runs up.
    static constexpr Size shadowOffset{0, -3};

    static constexpr std::string_view hintText = "Drag to move, click \u2212 to remove.";

    DockEditBarView(std::shared_ptr<DockEditBarModel> model, Actions actions,
                    const platform::Fonts &fonts, const platform::Symbols *symbols,
                    std::optional<bool> increasedContrast = std::nullopt);
    ~DockEditBarView() override;

    // The size the bar takes at its natural width, or within `width`: the hint wraps onto more
    // lines, the buttons keep their sizes.
    Size fittingSize(std::optional<double> width = std::nullopt) const;
    bool increasedContrast() const { return increasedContrast_; }

    platform::Label &hint() const { return *hint_; }
    EditBarButton &addSpacerButton() const { return *addSpacer_; }
    EditBarButton &undoButton() const { return *undo_; }
    EditBarButton &redoButton() const { return *redo_; }
    EditBarButton &doneButton() const { return *done_; }

    void layout() override;
    void draw(platform::Canvas &canvas) override;
    // One container, "Edit Dock", holding the hint and the buttons shown.
    platform::AccessibleElement *accessibilityElement() override;

  private:
    // The buttons shown, leading to trailing.
    std::vector<EditBarButton *> shownButtons() const;
    // The width of everything but the hint's text.
    double fixedWidth() const;
    Size hintSize(std::optional<double> width) const;
    void follow();

    std::shared_ptr<DockEditBarModel> model_;
    const platform::Fonts &fonts_;
    bool increasedContrast_;
    std::shared_ptr<platform::Label> hint_;
    std::shared_ptr<EditBarButton> addSpacer_;
    std::shared_ptr<EditBarButton> undo_;
    std::shared_ptr<EditBarButton> redo_;
    std::shared_ptr<EditBarButton> done_;
    platform::Subscription watch_;
    std::unique_ptr<platform::AccessibleElement> element_;
    std::unique_ptr<platform::AccessibleElement> hintElement_;
};

} // namespace moorlane
