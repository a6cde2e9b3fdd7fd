// The launcher's ranking of entries against a typed query, and the scan of the application
// folders for installed applications. Pure apart from the scan's folder listings.
//
//     LauncherSearch::rank("Visual Studio Code", "code");         // 1: a word starts with it
//     LauncherSearch::results(entries, "saf");                    // best first, no limit
//     LauncherSearch::installedApps(ApplicationFolders::roots(home), docked, files);
//
// Both sides are folded (case, diacritics, width; no locale). Scores: 0 the title starts with
// the query (or the query is empty), 1 a word of the title does, 2 the title contains it
// anywhere. Words split at every scalar that is neither a letter nor a number. The query is
// trimmed of spaces and tabs only. Equal scores keep the kinds' order, then the input order.
#pragma once

#include "Moorlane/launcher/LauncherEntry.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Files;
}

class LauncherSearch {
  public:
    LauncherSearch() = delete;

    static std::optional<int> rank(std::string_view title, std::string_view query);
    static std::vector<LauncherEntry> results(const std::vector<LauncherEntry> &entries,
                                              std::string_view query);

    // The "*.app" entries of each root, then of each root's "Utilities", in that order, each
    // folder's names in byte order; a path in `excluding`, or reached twice, is taken once or
    // not at all. A folder that cannot be listed counts as empty. The title is the bundle's
    // name without its final ".app" (its display name here).
    static std::vector<LauncherEntry> installedApps(const std::vector<std::string> &roots,
                                                    const std::set<std::string> &excluding,
                                                    platform::Files &files);
};

} // namespace moorlane
