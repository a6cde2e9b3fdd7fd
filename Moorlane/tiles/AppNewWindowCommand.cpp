/*
 * Picks the menu item that opens a new window and turns it and its related items into titled
 * actions. plan() wants exactly one enabled item with the key N and a modifiers value of 0, first
 * among the menus' direct items, then one level down in the first menu; two of them give no plan.
 * Cleaned titles serve for display and grouping, while raw titles serve to recognise an item again
 * before it is pressed. DockEntries::make ties each planned item to the function that performs it.
 */
#include "Moorlane/tiles/AppNewWindowCommand.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>

namespace moorlane::AppNewWindowCommand {

namespace {

bool isBlank(std::string_view title) { return unicode::trimWhitespaceAndNewlines(title).empty(); }

// Modifiers that could not be read rule the item out; they are not taken as 0.
bool isCandidate(const MenuEntry &entry) {
    return entry.enabled && !isBlank(entry.title) && entry.commandChar &&
           unicode::uppercased(*entry.commandChar) == "N" && entry.modifiers &&
           *entry.modifiers == 0;
}

bool isChoiceSeparator(char32_t scalar) {
    return unicode::isWhiteSpace(scalar) || scalar == U'-' || scalar == U'\u2013' ||
           scalar == U'\u2014' || scalar == U':';
}

// The text without separators at either end.
std::string_view trimSeparators(std::string_view text) {
    // `start` is fixed at the first scalar that is no separator and `end` moves past each later
    // one, so inner separators stay: " - New Window: " gives "New Window".
    std::size_t start = 0;
    std::size_t end = 0;
    bool seen = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        char32_t scalar = 0;
        unicode::decodeScalar(text, pos, scalar);
        if (!isChoiceSeparator(scalar)) {
            if (!seen) {
                start = at;
                seen = true;
            }
            end = pos;
        }
    }
    return seen ? text.substr(start, end - start) : std::string_view{};
}

// Decodes from the front, since scalars differ in length; 0 for empty text.
char32_t lastScalar(std::string_view text) {
    std::size_t pos = 0;
    char32_t scalar = 0;
    char32_t last = 0;
    while (unicode::decodeScalar(text, pos, scalar)) {
        last = scalar;
    }
    return last;
}

DockPlan::Item itemOf(const MenuNode &node) { return {node.entry.title, node.handle, node.entry}; }

// Collects related items from the group between the nearest blank titles on either side, in menu
// order and up to maxNeighbours. Disabled items and items with submenus are left out.
std::vector<DockPlan::Item> neighbours(std::size_t index, const std::vector<MenuNode> &menu,
                                       std::string_view title) {
    std::size_t first = index;
    while (first > 0 && !isBlank(menu[first - 1].entry.title)) {
        --first;
    }
    std::size_t last = index;
    while (last + 1 < menu.size() && !isBlank(menu[last + 1].entry.title)) {
        ++last;
    }
    const std::string key = firstWord(title);
    const std::size_t keyLength = unicode::graphemeCount(key);
    std::vector<DockPlan::Item> found;
    for (std::size_t i = first; i <= last && found.size() < maxNeighbours; ++i) {
        const MenuNode &node = menu[i];
        if (i == index || !node.entry.enabled || isBlank(node.entry.title) ||
            !node.children.empty()) {
            continue;
        }
        const std::string word = firstWord(node.entry.title);
        // Compares at most three graphemes, fewer if a word is shorter. Beside "New Window", "New
        // Tab" is kept and "Open" is not. A title without a word gives 0 and matches nothing.
        const std::size_t n = std::min<std::size_t>({3, unicode::graphemeCount(word), keyLength});
        if (n > 0 && unicode::prefixGraphemes(word, n) == unicode::prefixGraphemes(key, n)) {
            found.push_back(itemOf(node));
        }
    }
    return found;
}

} // namespace

std::string cleanedTitle(std::string_view raw) {
    // Fold first, so that a line break becomes a space rather than vanishing between words.
    const std::string valid = unicode::repairUtf8(raw);
    std::string folded;
    folded.reserve(std::min<std::size_t>(valid.size(), 4 * TextHygiene::maxNameBytes));
    bool inSpace = false;
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(valid, pos, scalar)) {
        if (unicode::isWhiteSpace(scalar)) {
            // The space is only noted here and written before the next visible scalar, so a whole
            // run becomes one space: "New", a line break and "Window" give "New Window".
            inSpace = true;
            continue;
        }
        if (inSpace) {
            folded.push_back(' ');
            inSpace = false;
        }
        unicode::appendUtf8(folded, scalar);
        // Nothing beyond the display limit is shown; removed format characters cannot be
        // more than a few times the limit in a title anyone would read.
        if (folded.size() > 8 * static_cast<std::size_t>(TextHygiene::maxNameBytes)) {
            break;
        }
    }
    if (inSpace) {
        folded.push_back(' ');
    }
    return TextHygiene::display(std::move(folded));
}

MenuEntry entryTitled(std::string raw, bool enabled, std::optional<std::string> commandChar,
                      std::optional<std::int64_t> modifiers) {
    MenuEntry entry;
    // Must come before the next step, which moves `raw` away.
    entry.title = cleanedTitle(raw);
    entry.rawTitle = std::move(raw);
    entry.enabled = enabled;
    entry.commandChar = std::move(commandChar);
    entry.modifiers = modifiers;
    return entry;
}

// Gives the candidate's position counted through all menus in order: the second entry of the
// second menu, after a first menu of four, is 5. None and more than one both give no result.
std::optional<std::size_t> pick(const std::vector<std::vector<MenuEntry>> &menus) {
    std::optional<std::size_t> found;
    std::size_t position = 0;
    for (const auto &menu : menus) {
        for (const MenuEntry &entry : menu) {
            if (isCandidate(entry)) {
                if (found) {
                    return std::nullopt;
                }
                found = position;
            }
            ++position;
        }
    }
    return found;
}

// For a single entry, pick() gives 0 exactly when it is a candidate, so both the planned and the
// present entry must qualify. Raw titles are compared because cleaning can make different titles
// equal.
bool isStillAvailable(const MenuEntry &entry, const std::optional<MenuEntry> &current) {
    return current && pick({{entry}}) == 0u && pick({{*current}}) == 0u &&
           entry.rawTitle == current->rawTitle;
}

// Lowercased for comparison: "New Window" gives "new". Text without inner whitespace is returned
// whole, and blank text gives an empty word.
std::string firstWord(std::string_view text) {
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(text);
    std::size_t pos = 0;
    std::size_t end = trimmed.size();
    char32_t scalar = 0;
    while (pos < trimmed.size()) {
        const std::size_t at = pos;
        unicode::decodeScalar(trimmed, pos, scalar);
        if (unicode::isWhiteSpace(scalar)) {
            end = at;
            break;
        }
    }
    return unicode::lowercased(trimmed.substr(0, end));
}

// Finds the heading that a title shares with its choices: "New Window - Basic" with the choice
// "Basic" leaves "New Window". The first choice that fits decides.
std::optional<std::string> choicesTitle(std::string_view title,
                                        const std::vector<std::string> &choices) {
    const std::size_t titleLength = unicode::graphemeCount(title);
    for (const std::string &choice : choices) {
        if (unicode::graphemeCount(choice) >= titleLength || !title.ends_with(choice)) {
            continue;
        }
        const std::string_view rest = title.substr(0, title.size() - choice.size());
        // The choice must follow a separator, so "Basic" is not cut from a longer word that merely
        // ends in it.
        if (rest.empty() || !isChoiceSeparator(lastScalar(rest))) {
            continue;
        }
        const std::string_view words = trimSeparators(rest);
        if (!words.empty()) {
            return std::string(words);
        }
    }
    return std::nullopt;
}

std::optional<DockPlan> plan(const std::vector<std::vector<MenuNode>> &menus) {
    struct Found {
        std::size_t menu;
        std::size_t item;
    };
    std::vector<Found> candidates;
    // Two candidates already make the result unclear, so later menus are not searched.
    for (std::size_t m = 0; m < menus.size() && candidates.size() < 2; ++m) {
        for (std::size_t i = 0; i < menus[m].size(); ++i) {
            if (isCandidate(menus[m][i].entry)) {
                candidates.push_back({m, i});
            }
        }
    }
    if (candidates.size() > 1 || menus.empty()) {
        return std::nullopt;
    }
    if (candidates.size() == 1) {
        const auto [m, i] = candidates.front();
        const MenuNode &node = menus[m][i];
        DockPlan result{itemOf(node)};
        // Only the first menu is passed complete by readMenus; the others lack the items around
        // the candidate.
        if (m == 0) {
            result.others = neighbours(i, menus[0], node.entry.title);
        }
        return result;
    }

    // Submenus are searched only when no direct item qualifies, and only within the two search
    // limits.
    const std::vector<MenuNode> &main = menus[0];
    std::optional<Found> pair;
    std::size_t pairs = 0;
    for (std::size_t j = 0; j < std::min(main.size(), searchedParents); ++j) {
        const auto &children = main[j].children;
        for (std::size_t c = 0; c < std::min(children.size(), searchedChildren); ++c) {
            if (isCandidate(children[c].entry)) {
                ++pairs;
                // Here the fields hold the parent's index in the first menu and the child's index
                // in its submenu. The search goes on after a match, so that a second one is
                // counted.
                pair = Found{j, c};
            }
        }
    }
    if (pairs != 1) {
        return std::nullopt;
    }
    const MenuNode &parent = main[pair->menu];
    const MenuNode &child = parent.children[pair->item];
    // Shows the parent's title but carries the child's handle and entry, so the child is what gets
    // checked and pressed.
    DockPlan result{{parent.entry.title, child.handle, child.entry}};

    const auto &children = parent.children;
    // Choices are the items after the submenu's last separator; without a separator there are
    // none. base() of the reverse iterator points just past the separator.
    const auto separator = std::find_if(children.rbegin(), children.rend(),
                                        [](const MenuNode &n) { return isBlank(n.entry.title); });
    std::vector<DockPlan::Item> options;
    if (separator != children.rend()) {
        for (auto it = separator.base(); it != children.end() && options.size() < maxChoices;
             ++it) {
            const MenuEntry &entry = it->entry;
            const bool hasKey = entry.commandChar && !entry.commandChar->empty();
            // Items with a shortcut are skipped, so a new-window item in this last group is not
            // offered again as a choice.
            if (entry.enabled && !isBlank(entry.title) && it->children.empty() && !hasKey) {
                options.push_back(itemOf(*it));
            }
        }
    }
    if (!options.empty()) {
        std::vector<std::string> titles;
        titles.reserve(options.size());
        for (const auto &option : options) {
            titles.push_back(option.title);
        }
        result.choices =
            DockPlan::Choices{choicesTitle(child.entry.title, titles).value_or(parent.entry.title),
                              std::move(options)};
    }
    // The neighbours are those of the parent, because its title is the one shown.
    result.others = neighbours(pair->menu, main, parent.entry.title);
    return result;
}

DockEntries DockEntries::make(const DockPlan &plan,
                              const std::function<void(const DockPlan::Item &, bool)> &perform) {
    // Each action holds its own copy of the item: the menu may outlive the plan.
    auto command = [&perform](const DockPlan::Item &item, bool isNewWindow) {
        // The outer lambda may borrow `perform`, as it is used only within this call; the action
        // it returns copies it.
        return Command{item.title, [perform, item, isNewWindow] { perform(item, isNewWindow); }};
    };
    DockEntries entries;
    // Only this item is flagged as the new window, which makes press() apply the stricter check to
    // it.
    entries.newWindow = command(plan.newWindow, true);
    if (plan.choices) {
        Choices choices{plan.choices->title, {}};
        for (const auto &item : plan.choices->items) {
            choices.commands.push_back(command(item, false));
        }
        entries.choices = std::move(choices);
    }
    for (const auto &item : plan.others) {
        entries.others.push_back(command(item, false));
    }
    return entries;
}

} // namespace moorlane::AppNewWindowCommand
