// The viewers' page scripts and style sheets, each written in a file of its own beside its
// viewer and built into the executable as constant bytes (moorlane_embed in
// cmake/MoorlaneModule.cmake), so that they cost a control call's start nothing.
//
//     return {200, "text/javascript; charset=utf-8", std::string(pagefiles::desktopScript())};
#pragma once

#include <string_view>

namespace moorlane::ui::pagefiles {

// platform/ui/DesktopViewer.js
std::string_view desktopScript();
// platform/ui/ViewerPage.js
std::string_view viewerScript();
// platform/ui/PanelKeys.js: the open and save panels' keys, served after each page's script
std::string_view panelKeysScript();
// platform/ui/ViewerPage.css
std::string_view viewerStyle();

} // namespace moorlane::ui::pagefiles
