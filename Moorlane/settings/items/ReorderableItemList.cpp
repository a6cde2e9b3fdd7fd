/*
 * Draws the rows of an item list and lets the user reorder and remove them by dragging, by
 * keyboard or by each row's own commands. The order is not changed here: the host gets an entry's
 * id and an insertion place counted in the list as it stood before the move. A step up from index
 * i is thus requested as i - 1 and a step down as i + 2. Drag and cursor are kept in component
 * state by entry id, not by index, so they can be matched again after the host changes the list.
 */
#include "Moorlane/settings/items/ReorderableItemList.h"

#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

// An absent id and an id no longer in the list give the same empty result, so callers treat a
// stale cursor or drag as none at all.
std::optional<std::size_t> entryIndex(const std::vector<DockEntry> &entries,
                                      const std::optional<Uuid> &id) {
    if (!id) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id == *id) {
            return i;
        }
    }
    return std::nullopt;
}

// States are handles: a copy sets the one value, so const handlers can set it.
template <class T> void put(ui::State<T> state, T value) { state.set(std::move(value)); }

void focusOn(ui::FocusState<bool> state) { state.set(true); }

} // namespace

// Rounds the drag to whole rows, so a row changes place after half a pitch. From index 2 of 5, a
// drag of 1.4 pitches gives 3 and one of 10 pitches stops at 4. The result is the final index, not
// the insertion place that the host's move expects.
std::int64_t ReorderableItemList::targetIndex(std::int64_t from, double offset,
                                              std::int64_t count) {
    // An offset that is infinite or not a number counts as no movement.
    const double steps = std::isfinite(offset) ? std::round(offset / rowPitch) : 0;
    const std::int64_t last = std::max<std::int64_t>(count - 1, 0);
    const double target = static_cast<double>(from) + steps;
    // The limits are applied while the value is still a double, because converting one that does
    // not fit the integer type is undefined. An empty list has last at 0 and so gives 0.
    if (target <= 0) {
        return 0;
    }
    if (target >= static_cast<double>(last)) {
        return last;
    }
    return static_cast<std::int64_t>(target);
}

// Gives the vertical shift with which a row is drawn during a drag: the dragged row follows the
// pointer, and the rows it has passed move one pitch to open a gap. The entries themselves keep
// their order until the drop. Without a drag, or with one whose entry is gone, nothing shifts.
double ReorderableItemList::offsetForRow(std::size_t row, const std::vector<DockEntry> &entries,
                                         const std::optional<Drag> &drag) {
    const std::optional<std::size_t> dragged = drag ? entryIndex(entries, drag->id) : std::nullopt;
    if (!dragged) {
        return 0;
    }
    const auto d = static_cast<std::int64_t>(*dragged);
    const auto count = static_cast<std::int64_t>(entries.size());
    const auto r = static_cast<std::int64_t>(row);
    if (r == d) {
        // The dragged row may not leave the list: index 1 of 4 can go up by one pitch and down by
        // two. As the index lies within the list, low is at most 0 and high at least 0, which is
        // the order std::clamp requires.
        const double low = -rowPitch * static_cast<double>(d);
        const double high = rowPitch * static_cast<double>(count - 1 - d);
        return std::isfinite(drag->offset) ? std::clamp(drag->offset, low, high) : 0;
    }
    const std::int64_t t = targetIndex(d, drag->offset, count);
    // Dragging down, the rows after the old place up to the target move up. With index 1 dragged
    // to 3, rows 2 and 3 shift by one pitch and row 0 stays.
    if (d < r && r <= t) {
        return -rowPitch;
    }
    // Dragging up, the rows from the target to just before the old place move down: with index 3
    // dragged to 1, these are rows 1 and 2.
    if (t <= r && r < d) {
        return rowPitch;
    }
    return 0;
}

// Moves the cursor, or with moving set the entry under it. The result tells whether the key was
// used: an empty list or a step past either end gives false, and the key press is then reported as
// unhandled.
bool ReorderableItemList::Keys::arrow(bool up, bool moving) {
    if (entries.empty()) {
        return false;
    }
    const std::optional<std::size_t> index = entryIndex(entries, cursor);
    // Without a valid cursor the first press only places it, at the last entry for up and the
    // first for down. That holds even when a move was asked for, as there is no entry to move yet.
    if (!index) {
        cursor = up ? entries.back().id : entries.front().id;
        return true;
    }
    const auto i = static_cast<std::int64_t>(*index);
    const std::int64_t neighbour = up ? i - 1 : i + 1;
    if (neighbour < 0 || neighbour >= static_cast<std::int64_t>(entries.size())) {
        return false;
    }
    if (!moving) {
        cursor = entries[static_cast<std::size_t>(neighbour)].id;
        return true;
    }
    // Copied before the host's callback runs, so that the title can still be spoken after the
    // move.
    const DockEntry entry = entries[*index];
    const std::int64_t count = static_cast<std::int64_t>(entries.size());
    // Places are counted with the entry still in the list. From index 1 of 4, down asks for
    // insertion at 3, which puts the entry at index 2 and is announced as position 3; up asks for
    // 0 and is announced as position 1. The cursor needs no change, since it holds the id and
    // follows the entry.
    const bool applied = move && move(entry.id, up ? i - 1 : i + 2);
    // Spoken only for what happened: a refused or mirrored move says nothing.
    if (applied && announce) {
        announce(formatText("%@ moved to position %d of %d",
                            {ItemRow::title(entry), static_cast<long long>(up ? i : i + 2),
                             static_cast<long long>(count)}));
    }
    return true;
}

bool ReorderableItemList::Keys::removeAtCursor() {
    const std::optional<std::size_t> index = entryIndex(entries, cursor);
    if (!index) {
        return false;
    }
    const DockEntry entry = entries[*index];
    // The next cursor is chosen while the indexes still match the list, before the host is asked
    // to remove the entry. It goes to the following entry, or to the one before when the last is
    // removed: in A, B, C, removing C leaves the cursor on B. Removing a sole entry clears it.
    if (*index + 1 < entries.size()) {
        cursor = entries[*index + 1].id;
    } else if (*index > 0) {
        cursor = entries[*index - 1].id;
    } else {
        cursor.reset();
    }
    if (remove) {
        remove(entry);
    }
    return true;
}

void ReorderableItemList::Keys::focusGained() {
    // A cursor that is still in the list is kept, so returning to the list resumes where the user
    // left off. Otherwise it goes to the first entry, or to none in an empty list.
    if (!entryIndex(entries, cursor)) {
        cursor = entries.empty() ? std::nullopt : std::optional<Uuid>(entries.front().id);
    }
}

ui::Node ReorderableItemList::body() const {
    const ReorderableItemList list = *this;
    return ui::component("ReorderableItemList", [list](ui::Context &ctx) {
        ui::State<std::optional<Uuid>> draggedID =
            ctx.state<std::optional<Uuid>>("draggedID", std::nullopt);
        ui::State<double> dragOffset = ctx.state<double>("dragOffset", 0);
        ui::State<std::optional<Uuid>> cursorID =
            ctx.state<std::optional<Uuid>>("cursorID", std::nullopt);
        ui::FocusState<bool> listFocused = ctx.focusState<bool>("listFocused");
        const bool focused = listFocused.get().value_or(false);
        const auto count = static_cast<std::int64_t>(list.entries.size());

        // A drag whose entry left the list (removed meanwhile) is over.
        std::optional<Drag> drag;
        if (draggedID.get()) {
            if (entryIndex(list.entries, draggedID.get())) {
                drag = Drag{*draggedID.get(), dragOffset.get()};
            } else {
                put<std::optional<Uuid>>(draggedID, std::nullopt);
                put<double>(dragOffset, 0);
            }
        }
        std::optional<std::int64_t> target;
        if (drag) {
            // The drag was set only after its id was found in these same entries, so the index has
            // a value here.
            target = targetIndex(static_cast<std::int64_t>(*entryIndex(list.entries, drag->id)),
                                 drag->offset, count);
        }

        std::vector<ui::Node> rows;
        for (std::size_t offset = 0; offset < list.entries.size(); ++offset) {
            const DockEntry &entry = list.entries[offset];
            const auto index = static_cast<std::int64_t>(offset);
            const Uuid id = entry.id;
            // Takes an insertion place, not a final index. It stays quiet when the host gave no
            // move function.
            const auto requestMove = [move = list.move, id](std::int64_t to) {
                if (move) {
                    move(id, to);
                }
            };
            // Positions are spoken from 1 while indexes count from 0. The cursor survives a loss
            // of focus but is shown only while the list has it.
            ItemRow row{.entry = entry,
                        .position = index + 1,
                        .count = count,
                        .isDragged = drag && drag->id == id,
                        .isCursor = focused && cursorID.get() == id,
                        .canMoveUp = index > 0,
                        .canMoveDown = index < count - 1,
                        .moveUp = [requestMove, index] { requestMove(index - 1); },
                        .moveDown = [requestMove, index] { requestMove(index + 2); },
                        .remove =
                            [remove = list.remove, entry] {
                                if (remove) {
                                    remove(entry);
                                }
                            }};
            // These host functions are optional and are called for each entry whenever the list is
            // drawn, so that each row gets commands made for its own entry.
            if (list.options) {
                row.options = list.options(entry);
            }
            if (list.contextExtras) {
                row.contextExtras = list.contextExtras(entry);
            }
            if (list.iconActions) {
                row.iconActions = list.iconActions(entry);
            }
            const bool isDragged = row.isDragged;
            const std::function<void()> clear = [draggedID, dragOffset] {
                put<std::optional<Uuid>>(draggedID, std::nullopt);
                put<double>(dragOffset, 0);
            };
            ui::DragGesture gesture{
                .minimumDistance = 4,
                .space = ui::CoordinateSpace::global(),
                .changed =
                    [draggedID, dragOffset, id](const ui::DragValue &value) {
                        // The id is written only when another or no entry was being dragged; later
                        // changes just update the offset. Only the vertical part of the movement
                        // counts.
                        if (draggedID.get() != id) {
                            put<std::optional<Uuid>>(draggedID, id);
                        }
                        put<double>(dragOffset, value.translation.height);
                    },
                .ended =
                    [clear, requestMove, index, count](const ui::DragValue &value) {
                        // The target comes from the final translation, not the stored offset. The
                        // drag state is cleared before the host is asked to move, so the reordered
                        // list is not drawn with shifts meant for the old order.
                        const std::int64_t to = targetIndex(index, value.translation.height, count);
                        clear();
                        if (to != index) {
                            // Turns the final index into an insertion place. Index 1 dropped at 3
                            // asks for 4, because the entry itself still counts, while index 3
                            // dropped at 1 asks for 1. A drop at the old place requests nothing.
                            requestMove(to > index ? to + 1 : to);
                        }
                    },
                .cancelled = clear,
                .tap =
                    [cursorID, listFocused, id] {
                        // The cursor is set before the focus, so that focusGained finds a valid
                        // one and keeps it instead of going to the first entry.
                        put<std::optional<Uuid>>(cursorID, id);
                        focusOn(listFocused);
                    },
                .reset = {}};
            // The dragged row is raised so that it passes over its neighbours. The node's id comes
            // from the entry and not the index, so a row keeps its identity when the order
            // changes.
            rows.push_back(ui::Node(row)
                               .frame({.height = rowPitch, .maxWidth = ui::infinity})
                               .offset(0, offsetForRow(offset, list.entries, drag))
                               .zIndex(isDragged ? 1 : 0)
                               .gesture(std::move(gesture))
                               .id(id.text()));
        }

        ui::Node stack = ui::vstack({.align = ui::Alignment::center, .spacing = 0}, std::move(rows))
                             .contentShape("rectangle");
        // The target is part of the text, which therefore changes when the dragged row reaches
        // another place and not with each small movement of the pointer. A dash stands for no
        // drag. If no animation is returned, the rows shift at once.
        if (const auto animation = SettingsMotion::animation(
                "easeOut 0.14 target " + (target ? std::to_string(*target) : std::string("-")))) {
            stack = ui::Node(std::move(stack).animation(*animation));
        }
        // Runs one keyboard command on a Keys object made for it, with a local cursor. The cursor
        // state is written after the command, and only if the cursor differs.
        const auto keysOver = [list, cursorID](auto &&act) {
            std::optional<Uuid> cursor = cursorID.get();
            Keys keys{list.entries, cursor, list.move, list.remove, list.announce};
            const bool handled = act(keys);
            if (cursor != cursorID.get()) {
                put<std::optional<Uuid>>(cursorID, cursor);
            }
            return handled;
        };
        return std::move(stack)
            .focusable()
            .focused(listFocused, true)
            .onChange(focused,
                      [keysOver](const bool &, const bool &now) {
                          // Only gaining focus matters; on losing it the cursor is left where it
                          // is.
                          if (now) {
                              keysOver([](Keys &keys) {
                                  keys.focusGained();
                                  return true;
                              });
                          }
                      })
            .onKeyPress([keysOver](const ui::KeyPress &press) {
                const bool up = press.keyCode == platform::KeyCode::upArrow;
                // Keys other than the up and down arrows are reported as unhandled. Holding Option
                // turns an arrow from a cursor step into a move of the entry.
                if (!up && press.keyCode != platform::KeyCode::downArrow) {
                    return false;
                }
                const bool moving = press.modifiers.contains(platform::Modifier::option);
                return keysOver([up, moving](Keys &keys) { return keys.arrow(up, moving); });
            })
            .onDeleteCommand(
                [keysOver] { keysOver([](Keys &keys) { return keys.removeAtCursor(); }); })
            .probe("inspector.list");
    });
}

} // namespace moorlane
