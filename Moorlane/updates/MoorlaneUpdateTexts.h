// Moorlane's own update texts, looked up afresh at each call in the text bundle's tables, so that
// a translation comes from there.
//
//     fillUpdateText(moorlaneUpdateTexts().availableTitle, {"1.4"});
//     // "Version 1.4 of Moorlane is available"
//
// Main thread.
#pragma once

#include "updates/UpdateTexts.h"

namespace moorlane {

UpdateTexts moorlaneUpdateTexts();

} // namespace moorlane
