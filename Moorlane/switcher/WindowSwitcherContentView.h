// The switcher panel's content view: the keys no control took come up to it and go to the
// panel's key hook.
#pragma once

#include "platform/windows/View.h"

#include <cstdint>
#include <functional>

namespace moorlane {

class WindowSwitcherContentView final : public platform::View {
  public:
    // True takes the key.
    std::function<bool(std::uint16_t keyCode)> onKey{};

    void keyDown(const platform::Event &event) override;
};

} // namespace moorlane
