// What each kind of information tile needs and how the add-widget menu offers the kinds. The
// kinds themselves, with their stored names, are `DockWidget` (core/model/DockWidget.h); every
// kind in declaration order is `rawEnumEntries<DockWidget>()`.
//
//     for (const auto &group : menuGroups()) ...   // clock, date, calendar, timer; battery, ...
//     if (showsSystemLoad(kind)) ...               // take one load reading for this tick
//
// Pure; any thread.
#pragma once

#include "core/model/DockWidget.h"

#include <vector>

namespace moorlane {

// The five groups of the add-widget menu, each kind in exactly one: clock, date, calendar,
// timer; battery, Bluetooth battery, CPU, GPU, memory; the two coding assistants; weather, IP
// address; shelf. Built once, on first use.
const std::vector<std::vector<DockWidget>> &menuGroups();
// CPU and memory: their faces need a system-load reading.
bool showsSystemLoad(DockWidget widget);
// The two coding assistants: their faces need an AI-usage reading.
bool showsAIUsage(DockWidget widget);
// Kinds whose changed faces the shown tiles take by redrawing their pictures in place: CPU,
// memory, the coding assistants, Bluetooth battery, GPU, timer and IP address.
bool updatesInPlace(DockWidget widget);

} // namespace moorlane
