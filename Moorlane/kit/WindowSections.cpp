#include "Moorlane/kit/WindowSections.h"

namespace moorlane::WindowSections {

std::function<void()> &registration() {
    static std::function<void()> installed;
    return installed;
}

void registerSections() {
    if (const auto &run = registration()) {
        run();
    }
}

} // namespace moorlane::WindowSections
