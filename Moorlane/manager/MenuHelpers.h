// Menus built from closures: an item that runs its handler (Moorlane/kit), a disabled note in small
// type with its lines wrapped by characters, and the user-visible titles of a few configuration
// choices that menus and settings pages share.
//
//     auto item = ActionMenuItem::make("Remove Dock", MenuItemState::off, true, nullptr,
//                                      [weak] { ... });
//     item->wrap([](const std::function<void()> &original) { adoptDock(); original(); });
//     addNote(*menu, hint, 46);                  // a disabled item, its lines wrapped at 46
//     title(DockEdge::left);                     // "Left", in the current language
//
// Main thread only; handlers run there when the user chooses an item.
#pragma once

#include "Moorlane/support/DockTitles.h"

#include "Moorlane/kit/ActionMenuItem.h"
#include "core/model/DockOptions.h"
#include "platform/input/Menus.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

// A disabled item without action whose title is the text and whose displayed title is the text
// wrapped into lines, shown in the small font.
struct NoteMenuItem : platform::MenuItem {
    NoteMenuItem() { smallFont = true; }
    std::string displayedTitle;
};

// Appends a note item to the menu; returns it.
std::shared_ptr<NoteMenuItem> addNote(platform::Menu &menu, std::string_view text,
                                      std::size_t lineLength);

// The text's words (split at single spaces, empty pieces dropped) filled into lines of at most
// `lineLength` characters (grapheme clusters); a longer word stands alone on its line, whole.
std::vector<std::string> wrap(std::string_view text, std::size_t lineLength);

// Titles looked up in the current text bundle each time they are read (the edge's and the content
// source's are in DockTitles.h).
std::string title(FullScreenBehavior behavior);
// What a dock with the behaviour does while a full-screen window shows on its display.
std::string dockExplanation(FullScreenBehavior behavior);

} // namespace moorlane
