/*
 * Splits a query into folded words and looks for each as a substring of a folded name or title.
 * Query and fields must go through the same folding, as the final comparison is a plain byte
 * search. matches() does all the steps for one window; for many windows, foldedWords() can run
 * once and its result go to matchesFolded() each time.
 */
#include "core/windows/WindowSwitcherSearch.h"

#include "foundation/Unicode.h"

namespace moorlane {

std::string WindowSwitcherSearch::limited(std::string_view text) {
    return std::string(unicode::clippedToBytes(text, maxQueryBytes));
}

std::string WindowSwitcherSearch::folded(std::string_view text) {
    return unicode::foldForCanonicalSearch(text);
}

std::vector<std::string> WindowSwitcherSearch::foldedWords(std::string_view query) {
    const std::string kept = limited(query);
    std::vector<std::string> words;
    std::size_t pos = 0;
    std::size_t wordStart = 0;
    const auto endWord = [&](std::size_t end) {
        // Without this test, repeated, leading or trailing white space would add empty words.
        if (end > wordStart) {
            words.push_back(folded(std::string_view(kept).substr(wordStart, end - wordStart)));
        }
    };
    while (pos < kept.size()) {
        const std::size_t scalarStart = pos;
        char32_t scalar = 0;
        // Bytes that are not UTF-8 decode as U+FFFD and belong to the word; folding repairs them.
        unicode::decodeScalar(kept, pos, scalar);
        if (unicode::isWhiteSpace(scalar)) {
            endWord(scalarStart);
            // pos is already past the white space and scalarStart is before it, so the separator
            // belongs to neither word.
            wordStart = pos;
        }
    }
    endWord(kept.size());
    return words;
}

bool WindowSwitcherSearch::matchesFolded(std::string_view foldedAppName,
                                         std::string_view foldedTitle,
                                         const std::vector<std::string> &words) {
    for (const std::string &word : words) {
        // A word must lie whole within one field, but two words may be found in different ones.
        if (foldedAppName.find(word) == std::string_view::npos &&
            foldedTitle.find(word) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool WindowSwitcherSearch::matches(std::string_view appName, std::string_view title,
                                   std::string_view query) {
    const std::vector<std::string> words = foldedWords(query);
    if (words.empty()) {
        return true;
    }
    return matchesFolded(folded(appName), folded(title), words);
}

} // namespace moorlane
