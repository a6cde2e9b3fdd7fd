/*
 * Keeps one process-wide callback in a function-local static and runs it on request; an empty one
 * is skipped.
 */
#include "Moorlane/stacks/StackSections.h"

namespace moorlane {

std::function<void()> &StackSections::registration() {
    static std::function<void()> registration;
    return registration;
}

void StackSections::registerSections() {
    if (const std::function<void()> &registration = StackSections::registration()) {
        registration();
    }
}

} // namespace moorlane
