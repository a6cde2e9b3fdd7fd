// The settings sections for windows (switcher, click and scroll, previews). The windows feature
// registers the click-and-scroll and previews sections when it starts, and the settings model
// registers those and then the switcher section when it is made. The settings pages install what
// registers them; until then nothing is registered.
//
//     WindowSections::registration() = [] { ... };           // the settings pages, once
//     WindowSections::registerSections();                      // the windows feature's start
//     WindowSections::registerSwitcherSection();               // the settings model, after it
//
// Main thread only.
#pragma once

#include <functional>

namespace moorlane::WindowSections {

// What registerSections() runs; empty by default.
std::function<void()> &registration();
void registerSections();

// What registerSwitcherSection() runs; empty by default.
std::function<void()> &switcherRegistration();
void registerSwitcherSection();

} // namespace moorlane::WindowSections
