// What the menus and tiles call the kinds of information widget. The groups in which the
// add-widget menu offers them are `menuGroups` (core/widgets/WidgetKinds.h).
//
//     widgetTitle(DockWidget::timer);          // "Countdown", in the current language
//
// Main thread (the titles are looked up in the current text bundle).
#pragma once

#include "core/model/DockWidget.h"

#include <string>

namespace moorlane {

// The kind's display name; the two coding assistants are named as their makers name them.
std::string widgetTitle(DockWidget widget);

} // namespace moorlane
