// The folder-and-group sections of the settings window's appearance and behaviour pages. The
// stacks feature registers them each time it starts; the settings window, which draws them,
// says how when the application starts (this module cannot reach its pages). Registering is
// idempotent by section id, so starting the feature again adds nothing.
//
//     StackSections::registration() = [] { StackSettingsSections::registerOnce(); };
//     StackSections::registerSections();      // the stacks feature's start
//
// Main thread.
#pragma once

#include <functional>

namespace moorlane {

class StackSections {
  public:
    StackSections() = delete;

    // What registering does; unset: nothing (a process without the settings window).
    static std::function<void()> &registration();
    static void registerSections();
};

} // namespace moorlane
