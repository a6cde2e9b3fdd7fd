// The settings sections for windows (switcher, click and scroll, previews), registered by the
// windows feature when it starts. The settings pages install what registers them; until then
// nothing is registered.
//
//     WindowSections::registration() = [] { ... };   // the settings pages, once
//     WindowSections::registerSections();              // the windows feature's start
#pragma once

#include <functional>

namespace moorlane::WindowSections {

// What registerSections() runs; empty by default. Main thread only.
std::function<void()> &registration();
void registerSections();

} // namespace moorlane::WindowSections
