// Orders the entries of a stacked folder by the tile's sort key and direction.
//
//     auto shown = StackSorter::sorted(entries, StackSortKey::name, /*ascending=*/true);
//     // "Track 2" before "track 10"; equal names by path
//
// Names and kinds follow the natural order of file names (letters without regard to case,
// digit runs by value); ties fall to the paths in canonical (NFC) scalar order. Entries
// without a date for a date key follow all dated ones in either direction, and ties on kind or
// date are broken by name and path ascending whatever the direction. A date that is not a
// number counts as absent. The sort is stable and safe to call from any thread.
#pragma once

#include "core/model/DockItem.h"
#include "core/stacks/StackEntry.h"

#include <vector>

namespace moorlane {

class StackSorter {
  public:
    StackSorter() = delete;

    static std::vector<StackEntry> sorted(std::vector<StackEntry> entries, StackSortKey key,
                                          bool ascending);
};

} // namespace moorlane
