#include "Moorlane/kit/ToastView.h"

#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Symbols.h"
#include "platform/windows/Controls.h"

#include <algorithm>

namespace moorlane {

ToastView::ToastView(const platform::Fonts &fonts, SettingsToast toast, Actions actions)
    : fonts_(fonts), toast_(std::move(toast)), actions_(std::move(actions)) {
    label_ = std::make_shared<platform::Label>(fonts_, toast_.text);
    label_->wraps = true;
    label_->truncatesEnd = false;
    addSubview(label_);
    const auto run = [](const std::function<void()> &action) {
        return [action] {
            if (action) {
                action();
            }
        };
    };
    if (toast_.action != SettingsToast::Action::none) {
        const bool undo = toast_.action == SettingsToast::Action::undo;
        actionButton_ = std::make_shared<platform::PushButton>(
            fonts_, StringTables::lookup(undo ? "Undo" : "Redo"));
        actionButton_->controlSize = platform::ControlSize::small;
        actionButton_->action = run(undo ? actions_.undo : actions_.redo);
        addSubview(actionButton_);
    }
    closeButton_ = std::make_shared<platform::PushButton>(fonts_);
    closeButton_->bezel = platform::PushButton::Bezel::borderless;
    closeButton_->accessibilityLabel = StringTables::lookup("Close");
    if (platform::Symbols *symbols = platform::Platform::current().symbols.get()) {
        closeButton_->image = symbols->image("xmark", 10);
    }
    if (!closeButton_->image) {
        closeButton_->title = "×";
    }
    closeButton_->action = run(actions_.dismiss);
    addSubview(closeButton_);
}

ToastView::~ToastView() = default;

Size ToastView::buttonsSize() const {
    Size size{};
    for (const platform::PushButton *button : {actionButton_.get(), closeButton_.get()}) {
        if (button != nullptr) {
            const Size fitting = button->fittingSize();
            size.width += spacing + fitting.width;
            size.height = std::max(size.height, fitting.height);
        }
    }
    return size;
}

Size ToastView::fittingSize(Size proposed) const {
    const Size buttons = buttonsSize();
    const double textRoom =
        std::max(proposed.width - 2 * margin - buttons.width - platform::Label::padding.width, 1.0);
    const Size oneLine = fonts_.measure(toast_.text, label_->font);
    const Size text =
        oneLine.width <= textRoom ? oneLine : fonts_.measure(toast_.text, label_->font, textRoom);
    const double width = text.width + platform::Label::padding.width + buttons.width;
    const double height = std::max(text.height + platform::Label::padding.height, buttons.height);
    return {width + 2 * margin, height + 2 * margin};
}

void ToastView::layout() {
    const Rect area = bounds();
    double x = area.maxX();
    for (platform::PushButton *button : {closeButton_.get(), actionButton_.get()}) {
        if (button == nullptr) {
            continue;
        }
        const Size fitting = button->fittingSize();
        x -= fitting.width;
        button->setFrame({{x, area.midY() - fitting.height / 2}, fitting});
        x -= spacing;
    }
    label_->setFrame({area.origin, {std::max(x - area.minX(), 0.0), area.size.height}});
}

void ToastView::controlFocusChanged(bool focused) {
    if (actions_.focusChanged) {
        actions_.focusChanged(focused);
    }
}

} // namespace moorlane
