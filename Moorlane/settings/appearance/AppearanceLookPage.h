// The `--look appearance` page: the settings window as its "docks" look page shows it, asked for
// the appearance page, so the Docks page opens with "For all docks (Defaults)" unfolded.
//
//     addAppearanceLookPage(pages);   // after the settings window's pages; none without "docks"
//
// Main thread.
#pragma once

namespace moorlane {

class LookPages;

void addAppearanceLookPage(LookPages &pages);

} // namespace moorlane
