// The switcher panel's content: it lays its controls out again whenever its size changes, and
// the keys no control took come up to it and go to the panel's key hook.
#pragma once

#include "platform/windows/Controls.h"

#include <cstdint>
#include <functional>

namespace moorlane {

class WindowSwitcherContentView final : public platform::EffectView {
  public:
    std::function<void()> onLayout{};
    // True takes the key.
    std::function<bool(std::uint16_t keyCode)> onKey{};

    void layout() override {
        if (onLayout) {
            onLayout();
        }
    }
    void keyDown(const platform::Event &event) override;
};

} // namespace moorlane
