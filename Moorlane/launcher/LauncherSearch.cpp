/*
 * Matches a typed query against entry titles and turns folder listings into launcher entries.
 * Folding comes first and the comparison then works on the bytes of the folded text, so one shared
 * helper serves both the single-title score and the ranking of a whole list. The ranking sorts
 * small keys and copies the entries only at the end. The folder scan is separate from this and
 * keeps no state between calls.
 */
#include "Moorlane/launcher/LauncherSearch.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <tuple>

namespace moorlane {

namespace {

bool isWordScalar(char32_t scalar) {
    return unicode::isLetter(scalar) || unicode::isNumber(scalar);
}

// True for empty text as well; both callers settle an empty query before this answer counts. Bytes
// that do not decode make the text no word.
bool allWordScalars(std::string_view text) {
    std::size_t at = 0;
    char32_t scalar = 0;
    while (at < text.size()) {
        if (!unicode::decodeScalar(text, at, scalar) || !isWordScalar(scalar)) {
            return false;
        }
    }
    return true;
}

// Both folded; `query` not empty.
std::optional<int> rankFolded(std::string_view title, std::string_view query, bool queryIsWord) {
    // Tested before the word walk, so a title that begins with the query scores 0 even if a later
    // word matches too.
    if (title.starts_with(query)) {
        return 0;
    }
    // A query of letters and numbers only can start a word; one with any other scalar cannot,
    // since words hold none. A match at a word's start then lies inside that word.
    if (queryIsWord) {
        std::size_t at = 0;
        bool previousInWord = false;
        char32_t scalar = 0;
        while (at < title.size()) {
            const std::size_t start = at;
            // Undecodable bytes separate words, as a space does. The walk relies on the call to
            // move `at` onwards.
            if (!unicode::decodeScalar(title, at, scalar)) {
                previousInWord = false;
                continue;
            }
            const bool inWord = isWordScalar(scalar);
            // Only the first scalar of a word is tried. For "visual studio code" and "code" the
            // match is at byte 14, after a space, so 1; in "barcode" the "c" follows a letter, so
            // the search below gives 2.
            if (inWord && !previousInWord && title.substr(start).starts_with(query)) {
                return 1;
            }
            previousInWord = inWord;
        }
    }
    // A query with a space, such as "o c", comes straight here and finds "visual studio code".
    if (title.find(query) != std::string_view::npos) {
        return 2;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> LauncherSearch::rank(std::string_view title, std::string_view query) {
    const std::string folded = unicode::foldForSearch(unicode::trimSpacesAndTabs(query));
    if (folded.empty()) {
        return 0;
    }
    return rankFolded(unicode::foldForSearch(title), folded, allWordScalars(folded));
}

std::vector<LauncherEntry> LauncherSearch::results(const std::vector<LauncherEntry> &entries,
                                                   std::string_view query) {
    // The query is the same for every entry: folded once.
    const std::string folded = unicode::foldForSearch(unicode::trimSpacesAndTabs(query));
    const bool queryIsWord = allWordScalars(folded);
    // Score, kind, index: the tuple's order is the ranking. The index differs for each entry, so
    // no two keys are equal and std::sort, which is not stable, still keeps the input order. The
    // kind's part follows the order of the enumerators, so reordering those changes the results.
    std::vector<std::tuple<int, int, std::size_t>> kept;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const std::optional<int> score =
            folded.empty()
                ? std::optional<int>(0)
                : rankFolded(unicode::foldForSearch(entries[index].title), folded, queryIsWord);
        // Tests whether there is a score, not its value: 0 is the best one and is kept.
        if (score) {
            kept.emplace_back(*score, static_cast<int>(entries[index].kind), index);
        }
    }
    std::sort(kept.begin(), kept.end());
    std::vector<LauncherEntry> ranked;
    ranked.reserve(kept.size());
    for (const auto &found : kept) {
        ranked.push_back(entries[std::get<2>(found)]);
    }
    return ranked;
}

std::vector<LauncherEntry> LauncherSearch::installedApps(const std::vector<std::string> &roots,
                                                         const std::set<std::string> &excluding,
                                                         platform::Files &files) {
    std::vector<Path> folders;
    for (const std::string &root : roots) {
        folders.emplace_back(root);
    }
    // A second loop, so that all roots come before any "Utilities": roots A and B give A, B,
    // A/Utilities, B/Utilities.
    for (const std::string &root : roots) {
        folders.push_back(Path(root) / "Utilities");
    }
    // Starting from the excluded paths lets one insertion below test both for exclusion and for
    // repetition. Paths are compared as text, so an excluded one must be spelled as root, slash
    // and name give it.
    std::set<std::string> seen = excluding;
    std::vector<LauncherEntry> found;
    for (const Path &folder : folders) {
        const auto listed = files.list(folder);
        if (!listed) {
            continue;
        }
        std::vector<std::string> names;
        for (const platform::DirEntry &entry : *listed) {
            names.push_back(entry.rawName);
        }
        // Makes the result independent of the order in which the folder is listed.
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            if (!name.ends_with(".app")) {
                continue;
            }
            const Path path = folder / name;
            if (!seen.insert(path.native()).second) {
                continue;
            }
            // Only the final ".app" goes: "Foo.apple Tools.app" is "Foo.apple Tools".
            std::string title = TextHygiene::display(name.substr(0, name.size() - 4));
            found.push_back(LauncherEntry{.kind = LauncherEntry::Kind::app,
                                          .title = std::move(title),
                                          .target = LauncherEntry::AppTarget{path}});
        }
    }
    return found;
}

} // namespace moorlane
