// The folder-and-group sections of the settings window's appearance and behaviour pages. The
// stacks feature registers them when it starts; until the settings window's tile list takes
// them, registering only records that it happened, once however often it is asked.
//
//     StackSections::registerSections();
//     StackSections::isRegistered();          // true
//
// Main thread.
#pragma once

namespace moorlane {

class StackSections {
  public:
    StackSections() = delete;

    // Repeated calls register the sections once.
    static void registerSections();
    static bool isRegistered();
    // How many times the sections were added: 0 or 1.
    static int registrations();
};

} // namespace moorlane
