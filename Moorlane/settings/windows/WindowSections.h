// The two sections the window features add to the Windows page, "windows.previews" and then
// "windows.click", each registered once however often registration runs (the settings model
// when it is made, the windows feature when it starts). install() makes the windows feature's
// and the settings model's registration calls (Moorlane/kit/WindowSections.h) register these and
// the switcher section into the shared registry; the application calls it once at start.
//
//     WindowSettingsSections::install();
//     WindowSettingsSections::registerSections(registry);   // a test's own registry
//
// Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <string>

namespace moorlane {

class SettingsExtensionRegistry;
class SettingsModel;

namespace WindowSettingsSections {

inline constexpr const char *previewsID = "windows.previews";
inline constexpr const char *clickID = "windows.click";

void registerSections(SettingsExtensionRegistry &registry);
void install();

// The question before the previews are turned on while pictures wait for the permission.
std::string explanation();

ui::Node makePreviews(SettingsModel &model);
ui::Node makeClick(SettingsModel &model);

} // namespace WindowSettingsSections

} // namespace moorlane
