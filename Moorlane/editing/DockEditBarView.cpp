/*
 * Builds the edit bar's row, keeps it in step with its model and works out its sizes. The
 * constructor makes the hint and the buttons, subscribes to the model and runs follow() once;
 * after that every published change runs follow() again, which updates Undo and Redo and lays the
 * row out anew. fittingSize() and layout() both build on shownButtons(), fixedWidth() and
 * hintSize(), so the size asked for and the row placed in it agree. When room is short only the
 * hint gives way.
 */
#include "Moorlane/editing/DockEditBarView.h"

#include "Moorlane/editing/EditBarButton.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Symbols.h"
#include "platform/windows/Controls.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

// Title and help are looked up in the string tables before use. Without symbols, or with an empty
// symbol name as Done has, the button's symbol is left unset.
std::shared_ptr<EditBarButton> makeButton(const platform::Fonts &fonts,
                                          const platform::Symbols *symbols,
                                          EditBarButton::Style style, std::string_view title,
                                          std::string_view symbol, std::string_view help,
                                          std::function<void()> action) {
    auto button = std::make_shared<EditBarButton>(fonts, style, StringTables::lookup(title));
    if (symbols && !symbol.empty()) {
        button->symbol =
            symbols->image(symbol, EditBarButton::calloutSize, platform::FontWeight::semibold);
    }
    button->toolTip = StringTables::lookup(help);
    button->action = std::move(action);
    // Measured after the title and symbol are set, so that the size is that of the finished
    // button.
    button->setFrame({{0, 0}, button->fittingSize()});
    return button;
}

} // namespace

DockEditBarView::DockEditBarView(std::shared_ptr<DockEditBarModel> model, Actions actions,
                                 const platform::Fonts &fonts, const platform::Symbols *symbols,
                                 std::optional<bool> increasedContrast)
    : model_(std::move(model)), fonts_(fonts),
      increasedContrast_(increasedContrast.value_or(QuilletAccessibility::increaseContrast())) {
    using Style = EditBarButton::Style;
    setAppearance(platform::Appearance::dark);
    hint_ = std::make_shared<platform::Label>(fonts, StringTables::lookup(hintText));
    hint_->font = platform::Font::system(EditBarButton::calloutSize);
    hint_->color = platform::Color::white();
    hint_->wraps = true;
    hint_->truncatesEnd = false;
    addSpacer_ =
        makeButton(fonts, symbols, Style::capsule, "Add Spacer", "plus",
                   "Adds a spacer after the selected item (Space)", std::move(actions.addSpacer));
    undo_ = makeButton(fonts, symbols, Style::capsule, "Undo", "arrow.uturn.backward",
                       "Undo the last change (⌘Z)", std::move(actions.undo));
    redo_ = makeButton(fonts, symbols, Style::capsule, "Redo", "arrow.uturn.forward",
                       "Redo the change (⇧⌘Z)", std::move(actions.redo));
    done_ = makeButton(fonts, symbols, Style::prominent, "Done", {}, "Finish editing (Esc)",
                       std::move(actions.done));
    // Redo is added even though it may start hidden: later changes only switch its flag and never
    // touch the list of subviews.
    for (const auto &view :
         std::vector<std::shared_ptr<platform::View>>{hint_, addSpacer_, undo_, redo_, done_}) {
        addSubview(view);
    }
    if (model_) {
        // The subscription ends with the bar, so `this` is never reached after it.
        watch_ = model_->didChange.subscribe([this] { follow(); });
    }
    // The model sends only when a value is set, so its present state is fetched here. This has to
    // follow the making of the buttons, which follow() dereferences.
    follow();
}

// Defined here because destroying the unique_ptr members needs the complete AccessibleElement,
// which the header only declares.
DockEditBarView::~DockEditBarView() = default;

// Without a model both answers are false: Undo is disabled and Redo hidden. The bar's own frame is
// not changed, so a Redo that appears takes its width plus 8 points of spacing out of the hint's
// room.
void DockEditBarView::follow() {
    const bool canUndo = model_ && model_->canUndo();
    const bool canRedo = model_ && model_->canRedo();
    undo_->setEnabled(canUndo);
    // There is no disabled Redo: it is there or it is not.
    redo_->hidden = !canRedo;
    setNeedsLayout();
    layoutIfNeeded();
}

// The order here is the order of the row. A hidden Redo is left out entirely, so it takes neither
// width nor spacing and Done moves up to Undo.
std::vector<EditBarButton *> DockEditBarView::shownButtons() const {
    std::vector<EditBarButton *> shown{addSpacer_.get(), undo_.get()};
    if (!redo_->hidden) {
        shown.push_back(redo_.get());
    }
    shown.push_back(done_.get());
    return shown;
}

// Counts the label's padding but not its text, so the bar's width less this value is the width
// left for the text alone.
double DockEditBarView::fixedWidth() const {
    double width =
        leadingPadding + platform::Label::padding.width + hintTrailingPadding + trailingPadding;
    for (const EditBarButton *button : shownButtons()) {
        width += rowSpacing + button->fittingSize().width;
    }
    return width;
}

// The width passed in is for the text without the label's padding; the size returned includes the
// padding. No width, or one the text fits into, gives the natural size.
Size DockEditBarView::hintSize(std::optional<double> width) const {
    const platform::Font font = hint_->font;
    const Size natural = fonts_.measure(hint_->text, font);
    if (!width || *width >= natural.width) {
        return {natural.width + platform::Label::padding.width,
                natural.height + platform::Label::padding.height};
    }
    const double wrapped = std::max(0.0, *width);
    // Fixed vertically: every line it wraps onto is kept.
    const Size lines = fonts_.measure(hint_->text, font, wrapped);
    return {wrapped + platform::Label::padding.width,
            lines.height + platform::Label::padding.height};
}

// With a fixed width of 400 and a hint text of 200, no limit gives 600 and a limit of 500 wraps
// the text at 100 and gives 500. A limit below 400 still gives 400, as the buttons do not shrink.
Size DockEditBarView::fittingSize(std::optional<double> width) const {
    const double fixed = fixedWidth();
    std::optional<double> hintWidth;
    if (width) {
        hintWidth = std::max(0.0, *width - fixed);
    }
    const Size hint = hintSize(hintWidth);
    double height = hint.height;
    for (const EditBarButton *button : shownButtons()) {
        height = std::max(height, button->fittingSize().height);
    }
    // The label's padding is in both fixed and hint.width, so one of the two is taken off.
    return {fixed + hint.width - platform::Label::padding.width, height + 2 * verticalPadding};
}

void DockEditBarView::layout() {
    const Rect b = bounds();
    const Size natural = hintSize(std::nullopt);
    // Text width only, hence the padding added back before it is compared with the natural size.
    // In a bar narrower than its fixed parts this is 0, and the buttons run past the trailing
    // edge.
    const double room = std::max(0.0, b.size.width - fixedWidth());
    const Size hint =
        hintSize(room + platform::Label::padding.width >= natural.width ? std::nullopt
                                                                        : std::optional(room));
    double x = b.minX() + leadingPadding;
    hint_->setFrame({{x, b.midY() - hint.height / 2}, hint});
    x += hint.width + hintTrailingPadding;
    for (EditBarButton *button : shownButtons()) {
        // Added before each button, the first included, so the hint stands 4 + 8 = 12 points from
        // Add Spacer.
        x += rowSpacing;
        const Size size = button->fittingSize();
        button->setFrame({{x, b.midY() - size.height / 2}, size});
        x += size.width;
    }
}

void DockEditBarView::draw(platform::Canvas &canvas) {
    const Rect b = bounds();
    const auto capsule =
        platform::BezierPath::roundedRect(b, b.size.height / 2, platform::CornerStyle::continuous);
    // The shadow is confined to the fill: without the save and restore the border would cast one
    // too.
    canvas.save();
    canvas.setShadow(platform::Shadow{.color = platform::Color::black().withAlpha(shadowOpacity),
                                      .offset = shadowOffset,
                                      .blurRadius = shadowRadius});
    canvas.fill(capsule, {backgroundWhite, backgroundWhite, backgroundWhite, 1});
    canvas.restore();
    // Stroked inside the edge: the line's outer side lies on the capsule's.
    const Rect inner = b.insetBy(borderWidth / 2, borderWidth / 2);
    canvas.stroke(platform::BezierPath::roundedRect(inner, inner.size.height / 2,
                                                    platform::CornerStyle::continuous),
                  {.width = borderWidth},
                  platform::Color::white().withAlpha(
                      increasedContrast_ ? increasedContrastBorderOpacity : borderOpacity));
}

} // namespace moorlane
