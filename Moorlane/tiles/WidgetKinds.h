// What the menus and tiles say about the kinds of information widget: the display name of each
// kind, the groups in which the add-widget menu offers them, and which kinds show the usage of
// the coding assistants (left out of a build without that code).
//
//     widgetTitle(DockWidget::timer);          // "Countdown", in the current language
//     for (const auto &group : widgetMenuGroups()) ...
//
// Main thread (the titles are looked up in the current text bundle).
#pragma once

#include "core/model/DockWidget.h"

#include <string>
#include <vector>

namespace moorlane {

// The kind's display name; the two coding assistants are named as their makers name them.
std::string widgetTitle(DockWidget widget);
// Clock, date, calendar, timer; battery, Bluetooth battery, CPU, GPU, memory; the two coding
// assistants; weather, IP address; shelf.
const std::vector<std::vector<DockWidget>> &widgetMenuGroups();
// True for the two coding assistants.
bool showsAIUsage(DockWidget widget);

} // namespace moorlane
