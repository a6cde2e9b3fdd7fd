// The viewer's three compiled-in assets: the document, its script and its style. The document
// names the script and the style with the run's token, which it alone carries into the page.
#pragma once

#include "foundation/Geometry.h"

#include <string>
#include <string_view>

namespace moorlane::ui {

std::string viewerDocument(std::string_view token, Size size);
const std::string &viewerScript();
const std::string &viewerStyle();

} // namespace moorlane::ui
