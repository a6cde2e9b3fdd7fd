// One toast: the message in a dark capsule, an Undo or Redo button when the message reports an
// edit, and a close button. The settings window's toast host and the pin notice beside a dock
// show it; it runs the callbacks its host hands it and tells the host when one of its buttons
// holds keyboard focus. It owns no timer.
//
//     ui::Node view = ToastView{toast, [&] { model.undo(); }, [&] { model.redo(); },
//                               [&] { dismiss(toast.id); }, [&](bool focused) { paused = focused;
//                               }};
//
// The message is shown as given (already in the user's language). The colours are fixed, the
// same in either appearance; texts grow with the settings text scale, paddings and frames do
// not. Main thread.
#pragma once

#include "Moorlane/support/SettingsToast.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <functional>

namespace moorlane {

struct ToastView {
    SettingsToast toast;
    std::function<void()> undo{};
    std::function<void()> redo{};
    std::function<void()> dismiss{};
    // Whether one of the toast's buttons has keyboard focus, told on every change (not when the
    // toast first shows).
    std::function<void(bool focused)> focusChanged{};

    static constexpr double spacing = 10;
    static constexpr double closeSide = 28;
    static constexpr double actionMinHeight = 24;
    static constexpr platform::Color capsule{0.17, 0.17, 0.17, 1};
    static constexpr platform::Color edge{1, 1, 1, 0.14};
    static constexpr platform::Color actionFill{1, 1, 1, 0.18};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
