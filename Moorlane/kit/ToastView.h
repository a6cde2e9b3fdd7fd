// A short message with an undo (or redo) button and a close button, for a notice panel next to a
// dock.
//
//     ToastView::Actions actions{.undo = [weak] { ... }, .dismiss = [weak] { ... }};
//     auto view = std::make_shared<ToastView>(fonts, SettingsToast{id, text, Action::undo},
//                                             std::move(actions));
//     Size size = view->fittingSize({592, 10000});   // with the panel's margins
//
// Main thread only; the fonts must outlive the view.
#pragma once

#include "Moorlane/support/SettingsToast.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "platform/windows/View.h"

#include <functional>
#include <memory>
#include <string>

namespace moorlane {

namespace platform {
class Fonts;
class Label;
class PushButton;
} // namespace platform

class ToastView final : public platform::View {
  public:
    struct Actions {
        std::function<void()> undo{};
        std::function<void()> redo{};
        std::function<void()> dismiss{};
        // Keyboard focus entered (true) or left (false) the toast's controls.
        std::function<void(bool focused)> focusChanged{};
    };
    // Around the toast, as the notice panel draws it, on every edge.
    static constexpr double margin = 16;
    static constexpr double spacing = 8;

    ToastView(const platform::Fonts &fonts, SettingsToast toast, Actions actions);
    ~ToastView() override;

    const SettingsToast &toast() const { return toast_; }
    // The size it takes within `proposed`, margins included: the text on one line when it fits,
    // else wrapped to the width left beside the buttons.
    Size fittingSize(Size proposed) const;
    void layout() override;
    // The keyboard came to or left the controls.
    void controlFocusChanged(bool focused);

    platform::Label &label() { return *label_; }
    // None for a toast without action.
    platform::PushButton *actionButton() { return actionButton_.get(); }
    platform::PushButton &closeButton() { return *closeButton_; }

  private:
    // The buttons' width with the spacing before each, and their height.
    Size buttonsSize() const;

    const platform::Fonts &fonts_;
    SettingsToast toast_;
    Actions actions_;
    std::shared_ptr<platform::Label> label_;
    std::shared_ptr<platform::PushButton> actionButton_;
    std::shared_ptr<platform::PushButton> closeButton_;
};

} // namespace moorlane
