/*
 * Translates an application category identifier into a display name by cutting off the common
 * prefix, searching a sorted constant table for the rest and looking up the English name found
 * there in the string tables. An identifier with another prefix or an unlisted ending gives no
 * name.
 */
#include "Moorlane/stacks/AppCategories.h"

#include "Moorlane/support/StringTables.h"

#include <algorithm>
#include <array>
#include <utility>

namespace moorlane::AppCategories {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// The identifier after "public.app-category." and the English name, sorted by identifier.
constexpr std::array<Entry, 40> categories{{
    {"action-games", "Action Games"},
    {"adventure-games", "Adventure Games"},
    {"arcade-games", "Arcade Games"},
    {"board-games", "Board Games"},
    {"business", "Business"},
    {"card-games", "Card Games"},
    {"casino-games", "Casino Games"},
    {"developer-tools", "Developer Tools"},
    {"dice-games", "Dice Games"},
    {"education", "Education"},
    {"educational-games", "Educational Games"},
    {"entertainment", "Entertainment"},
    {"family-games", "Family Games"},
    {"finance", "Finance"},
    {"games", "Games"},
    {"graphics-design", "Graphics & Design"},
    {"healthcare-fitness", "Health & Fitness"},
    {"kids-games", "Kids Games"},
    {"lifestyle", "Lifestyle"},
    {"medical", "Medical"},
    {"music", "Music"},
    {"music-games", "Music Games"},
    {"news", "News"},
    {"photography", "Photography"},
    {"productivity", "Productivity"},
    {"puzzle-games", "Puzzle Games"},
    {"racing-games", "Racing Games"},
    {"reference", "Reference"},
    {"role-playing-games", "Role-Playing Games"},
    {"simulation-games", "Simulation Games"},
    {"social-networking", "Social Networking"},
    {"sports", "Sports"},
    {"sports-games", "Sports Games"},
    {"strategy-games", "Strategy Games"},
    {"travel", "Travel"},
    {"trivia-games", "Trivia Games"},
    {"utilities", "Utilities"},
    {"video", "Video"},
    {"weather", "Weather"},
    {"word-games", "Word Games"},
}};

// The binary search in name() relies on this order, so an entry added in the wrong place stops the
// build instead of making lookups miss. A shorter key comes before a longer one that starts with
// it, as "music" does before "music-games".
static_assert(std::is_sorted(categories.begin(), categories.end(),
                             [](const Entry &a, const Entry &b) { return a.first < b.first; }));

} // namespace

std::optional<std::string> name(std::string_view identifier) {
    constexpr std::string_view prefix = "public.app-category.";
    // An identifier shorter than the prefix yields a shorter piece, which cannot match, so the cut
    // below always starts within the text.
    if (identifier.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    const std::string_view key = identifier.substr(prefix.size());
    const auto found = std::lower_bound(
        categories.begin(), categories.end(), key,
        [](const Entry &entry, std::string_view wanted) { return entry.first < wanted; });
    // The search returns the first key not less than the wanted one, which need not be equal:
    // "board" lands on "board-games" and is refused here. The end is tested first because it must
    // not be dereferenced.
    if (found == categories.end() || found->first != key) {
        return std::nullopt;
    }
    return StringTables::lookup(found->second);
}

} // namespace moorlane::AppCategories
