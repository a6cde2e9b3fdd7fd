// The window switcher's filter: how long a typed query may be, and whether a window matches it.
// Matching ignores case and diacritics; a query of several words matches when every word is
// found in the application's name or in the window's title.
//
//     query = WindowSwitcherSearch::limited(typed);      // shown back in the search field
//     if (WindowSwitcherSearch::matches(appName, title, query)) rows.push_back(window);
//
// Compatibility forms stay apart: a full-width letter or a circled digit does not match its
// plain letter or digit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class WindowSwitcherSearch {
  public:
    WindowSwitcherSearch() = delete;

    // UTF-8 bytes.
    static constexpr std::size_t maxQueryBytes = 200;

    // The longest prefix of whole scalars within maxQueryBytes; a character of several scalars
    // may be cut between them.
    static std::string limited(std::string_view text);

    static bool matches(std::string_view appName, std::string_view title, std::string_view query);

    // The query's words, limited and folded, for matching many windows against one query.
    static std::vector<std::string> foldedWords(std::string_view query);
    // Folded as the words are.
    static std::string folded(std::string_view text);
    // Every word in one of the two folded fields.
    static bool matchesFolded(std::string_view foldedAppName, std::string_view foldedTitle,
                              const std::vector<std::string> &words);
};

} // namespace moorlane
