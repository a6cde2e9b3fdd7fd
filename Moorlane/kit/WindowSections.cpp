/*
 * Keeps two independent callback slots as function-local statics, returned by reference so that
 * assigning installs a callback; running an empty slot does nothing.
 */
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

std::function<void()> &switcherRegistration() {
    static std::function<void()> installed;
    return installed;
}

void registerSwitcherSection() {
    if (const auto &run = switcherRegistration()) {
        run();
    }
}

} // namespace moorlane::WindowSections
