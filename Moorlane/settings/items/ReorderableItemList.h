// The editable list of tile rows on the Docks page: fixed rows of 30 points, one ItemRow per
// entry, reordered by dragging a row or with Option and an arrow key (spoken), walked with a
// keyboard cursor and emptied with Delete. The list owns no settings: moves and removals go to
// its host, which commits them (one undo step each).
//
//     ui::Node list = ReorderableItemList{
//         .entries = model.entries(dockID),
//         .move = [&](const Uuid &id, std::int64_t to) { return host.move(id, to); },
//         .remove = [&](const DockEntry &entry) { host.remove(entry); },
//         .announce = [&](const std::string &text) { model.announce(text); }};
//
// A move's destination is a position in the list before the move: one place down from index i
// is i + 2, one place up i − 1. Main thread only.
#pragma once

#include "Moorlane/settings/items/ItemRow.h"
#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct ReorderableItemList {
    std::vector<DockEntry> entries;
    // Whether the host applied the move: only an applied move is spoken.
    std::function<bool(const Uuid &id, std::int64_t destination)> move{};
    std::function<void(const DockEntry &entry)> remove{};
    std::function<void(const std::string &text)> announce{};
    std::function<std::optional<ItemOptions>(const DockEntry &)> options{};
    std::function<std::vector<ui::MenuItem>(const DockEntry &)> contextExtras{};
    std::function<std::optional<ItemIconActions>(const DockEntry &)> iconActions{};

    static constexpr double rowPitch = 30;

    // Where a row dragged from `from` by `offset` points lands among `count` rows: one place per
    // 30 points, halves away from zero, never past either end.
    static std::int64_t targetIndex(std::int64_t from, double offset, std::int64_t count);

    // The running drag: the dragged entry and its vertical translation.
    struct Drag {
        Uuid id;
        double offset = 0;
    };
    // The vertical shift of the row at `row`: the dragged row follows the pointer within the
    // list, the rows it passes make room; 0 without a drag of an entry in the list.
    static double offsetForRow(std::size_t row, const std::vector<DockEntry> &entries,
                               const std::optional<Drag> &drag);

    // The keyboard cursor over `entries`, as the list's keys move it.
    struct Keys {
        const std::vector<DockEntry> &entries;
        std::optional<Uuid> &cursor;
        const std::function<bool(const Uuid &, std::int64_t)> &move;
        const std::function<void(const DockEntry &)> &remove;
        const std::function<void(const std::string &)> &announce;

        // Up or Down, moving the entry with Option; false when the key is left to others.
        bool arrow(bool up, bool moving);
        // Removes the cursor's entry, the cursor going to the next one first.
        bool removeAtCursor();
        // Gaining focus: the cursor to the first entry when it names none.
        void focusGained();
    };

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
