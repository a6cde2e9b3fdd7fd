/*
 * Adds wrapped, disabled notes to menus and supplies the translated wording for the full-screen
 * choices. A note keeps its plain text as the title and holds the wrapped form separately, with
 * lines joined by newlines. Texts are looked up at each call, so they follow the current language.
 */
#include "Moorlane/manager/MenuHelpers.h"

#include "Moorlane/support/StringTables.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <utility>

namespace moorlane {

std::shared_ptr<NoteMenuItem> addNote(platform::Menu &menu, std::string_view text,
                                      std::size_t lineLength) {
    auto item = std::make_shared<NoteMenuItem>();
    item->title = std::string(text);
    item->enabled = false;
    for (const std::string &line : wrap(text, lineLength)) {
        // The wrapper returns no empty lines, so an empty displayed title means that this is the
        // first line and needs no break before it.
        if (!item->displayedTitle.empty()) {
            item->displayedTitle += '\n';
        }
        item->displayedTitle += line;
    }
    menu.insert(item, menu.items.size());
    return item;
}

// Fills lines greedily. With a limit of 5, "aa bb ccc" gives "aa bb" (2 + 1 + 2 = 5, which still
// fits) and then "ccc" (5 + 1 + 3 = 9, too long). Empty text or spaces alone give no lines. Only
// spaces separate words; a newline in the text stays inside its word.
std::vector<std::string> wrap(std::string_view text, std::size_t lineLength) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t currentLength = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no further space the search yields the largest value, which is cut to the text's
        // length. The start then moves one past the end and the loop stops.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) {
            continue;
        }
        const std::size_t wordLength = unicode::graphemeCount(word);
        // The first word of a line is taken without a length test, which is how an overlong word
        // gets a line of its own.
        if (current.empty()) {
            current = word;
            currentLength = wordLength;
        } else if (currentLength + 1 + wordLength > lineLength) {
            // Stores the finished line and starts the next with the word that did not fit.
            lines.push_back(std::exchange(current, std::string(word)));
            currentLength = wordLength;
        } else {
            current += ' ';
            current += word;
            currentLength += 1 + wordLength;
        }
    }
    // The last line is never pushed inside the loop, since only a following word pushes a line.
    if (!current.empty()) {
        lines.push_back(std::move(current));
    }
    return lines;
}

std::string title(FullScreenBehavior behavior) {
    switch (behavior) {
    case FullScreenBehavior::hide:
        return StringTables::lookup("Hide the dock");
    case FullScreenBehavior::reveal:
        return StringTables::lookup("Show at the edge");
    case FullScreenBehavior::show:
        return StringTables::lookup("Always show");
    case FullScreenBehavior::makeRoom:
        return StringTables::lookup("Make room");
    }
    // Reached only by a value outside the listed cases, which gets an empty title.
    return {};
}

std::string dockExplanation(FullScreenBehavior behavior) {
    switch (behavior) {
    case FullScreenBehavior::hide:
        return StringTables::lookup("This dock stays away until full screen ends.");
    case FullScreenBehavior::reveal:
        return StringTables::lookup("Hidden; this dock slides in when the pointer touches its "
                                    "edge \u2013 like the macOS Dock.");
    case FullScreenBehavior::show:
        return StringTables::lookup("This dock stays visible on top of the full-screen app.");
    case FullScreenBehavior::makeRoom:
        return StringTables::lookup(
            "The full-screen window leaves full screen and fills the display up to this dock; "
            "when the dock goes away, it goes back to full screen.");
    }
    return {};
}

} // namespace moorlane
