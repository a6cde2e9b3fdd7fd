// The reorderable item list through a view host: the drag arithmetic, a drag's end and cancel,
// clicks and focus placing the cursor, arrow keys walking and moving (spoken only when the host
// applied the move), and Delete moving the cursor before the removal.
#include "Moorlane/settings/items/ReorderableItemList.h"

#include "platform/input/KeyCodes.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Checks ReorderableItemList in two parts: its static drag arithmetic on plain values, then the
// list mounted in a ui::Host and driven by pointer and keys. The fixture's callbacks only record
// what the list asks for and leave the entries alone, so the order on screen stays as it was until
// a test calls rebuild. The input helpers settle the host before returning, which lets the next
// line read the new state. Each entry gets a random id, and that id, not the title, is what moves,
// removals and drags refer to.
DockEntry entryNamed(const std::string &title, DockItemKind kind = DockItemKind::app) {
    return DockEntry{.id = Uuid::random(), .kind = kind, .title = title};
}

// Every call makes new ids, so compare against the list that was opened, not against a second
// call.
std::vector<DockEntry> five() {
    return {entryNamed("A"), entryNamed("B"), entryNamed("C"), entryNamed("D"), entryNamed("E")};
}

TEST(ReorderableItemListMath, TargetIndexRoundsHalvesAwayFromZeroAndStaysInTheList) {
    struct Case {
        std::int64_t from;
        double offset;
        std::int64_t count;
        std::int64_t expected;
    };
    // The offset is divided by the row height of 30, rounded and added to the start, then held
    // between 0 and count - 1. From row 1, an offset of 45 is 1.5 rows, rounds to 2 and gives 3;
    // 44 rounds to 1 and gives 2; 1000 ends at 4. An empty list gives 0, and an offset that is not
    // a number leaves the row where it was.
    const Case cases[] = {
        {1, 14, 5, 1},
        {1, 15, 5, 2},
        {1, -15, 5, 0},
        {1, -14.9, 5, 1},
        {1, 45, 5, 3},
        {1, 44, 5, 2},
        {1, 1000, 5, 4},
        {3, -1e6, 5, 0},
        {0, 30, 0, 0},
        {0, 30, 1, 0},
        {2, std::numeric_limits<double>::quiet_NaN(), 5, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReorderableItemList::targetIndex(c.from, c.offset, c.count), c.expected)
            << c.from << " by " << c.offset << " of " << c.count;
    }
}

TEST(ReorderableItemListMath, RowsMakeRoomAndTheDraggedRowStaysInTheBand) {
    const std::vector<DockEntry> entries = five();
    // Collects the shift of every row while the entry at from is dragged by drag.
    const auto offsets = [&](double drag, std::size_t from) {
        std::vector<double> out;
        for (std::size_t row = 0; row < entries.size(); ++row) {
            out.push_back(ReorderableItemList::offsetForRow(
                row, entries, ReorderableItemList::Drag{entries[from].id, drag}));
        }
        return out;
    };
    // The dragged row follows the pointer, and the rows it passes step one height the other way.
    // Row 1 dragged by 60 targets row 3, so rows 2 and 3 shift by -30 and row 4 stays.
    EXPECT_EQ(offsets(60, 1), (std::vector<double>{0, 60, -30, -30, 0})) << "down to 3";
    EXPECT_EQ(offsets(-30, 3), (std::vector<double>{0, 0, 30, -30, 0})) << "up to 2";
    // The dragged row's own shift is limited as well: from row 1 of five it can go down at most
    // three rows, 90, and up one row, 30.
    EXPECT_EQ(offsets(500, 1), (std::vector<double>{0, 90, -30, -30, -30})) << "to the bottom";
    EXPECT_EQ(offsets(-500, 1), (std::vector<double>{30, -30, 0, 0, 0})) << "to the top";
    // No drag, or a drag of an entry no longer listed, shifts nothing.
    EXPECT_EQ(ReorderableItemList::offsetForRow(2, entries, std::nullopt), 0);
    EXPECT_EQ(ReorderableItemList::offsetForRow(2, entries,
                                                ReorderableItemList::Drag{Uuid::random(), 60}),
              0);
}

class ReorderableItemListTest : public ::testing::Test {
  protected:
    void open(std::vector<DockEntry> list) {
        entries = std::move(list);
        // The builder reads the fixture's entries each time it runs, so rebuild only has to
        // replace them and invalidate the host.
        host = std::make_unique<ui::Host>(
            ui::component(
                "listHost",
                [this](ui::Context &) {
                    return ui::Node(ReorderableItemList{
                        .entries = entries, .move = move, .remove = remove, .announce = announce});
                }),
            app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    // The height is 30 for each row and never less than one row: five entries give 150, an empty
    // list 30. Work is run before the layout and again after it, for what the layout queued.
    void settle() {
        app.time.runUntilIdle();
        host->layout({320, 30.0 * static_cast<double>(std::max<std::size_t>(entries.size(), 1))});
        app.time.runUntilIdle();
    }
    // Keeps the same host, unlike open, so the focus, the cursor and a running drag carry over to
    // the new entries.
    void rebuild(std::vector<DockEntry> list) {
        entries = std::move(list);
        host->invalidate();
        settle();
    }
    bool focus() {
        const bool taken = host->focus(ui::Query::probe("inspector.list"));
        settle();
        return taken;
    }
    // Returns whether the list took the key; false means that it was passed on.
    bool press(std::uint16_t key, platform::ModifierFlags modifiers = {},
               ui::KeyPhase phase = ui::KeyPhase::down) {
        const bool handled =
            host->key(ui::KeyPress{.keyCode = key, .modifiers = modifiers, .phase = phase});
        settle();
        return handled;
    }
    // The title of the row that carries the cursor, spoken as selected.
    std::optional<std::string> cursor() {
        std::optional<std::string> found;
        // A std::function, because the lambda has to call itself for the children.
        const std::function<void(const std::vector<ui::AccessibleNode> &)> walk =
            [&](const std::vector<ui::AccessibleNode> &nodes) {
                for (const ui::AccessibleNode &node : nodes) {
                    if (std::find(node.traits.begin(), node.traits.end(),
                                  ui::AccessibilityTrait::selected) != node.traits.end()) {
                        // Holds the spoken label, so a separator reads as "Separator" whatever its
                        // title. If several nodes were selected, the last one visited would win.
                        found = node.label;
                    }
                    walk(node.children);
                }
            };
        walk(host->accessibilityElements());
        return found;
    }
    // Rows are 30 high, so row 3 has its centre at 105; 160 is half the laid-out width.
    Point rowCentre(std::size_t row, double dy = 0) {
        return {160, 30.0 * static_cast<double>(row) + 15 + dy};
    }
    // Leaves the pointer pressed, so a test can look at the list in mid-drag; release ends it.
    void drag(std::size_t row, double dy) {
        host->pointer(ui::Host::PointerPhase::press, rowCentre(row));
        host->pointer(ui::Host::PointerPhase::move, rowCentre(row, dy / 2));
        host->pointer(ui::Host::PointerPhase::move, rowCentre(row, dy));
        settle();
    }
    // Takes the same row and dy as the drag: the point is worked out from the starting row, not
    // from the last pointer position.
    void release(std::size_t row, double dy) {
        host->pointer(ui::Host::PointerPhase::release, rowCentre(row, dy));
        settle();
    }

    struct Move {
        Uuid id;
        std::int64_t to;
        bool operator==(const Move &) const = default;
    };
    // Comes before the host, which uses its main loop and fonts and must be destroyed first.
    SimulatedApplication app;
    std::vector<DockEntry> entries;
    std::vector<Move> moves;
    std::vector<Uuid> removed;
    std::vector<std::string> spoken;
    // The answer that move gives the list; a refused move is still recorded.
    bool accepts = true;
    std::function<bool(const Uuid &, std::int64_t)> move = [this](const Uuid &id, std::int64_t to) {
        moves.push_back({id, to});
        return accepts;
    };
    // Notes the id and nothing more: the removed row stays listed until a rebuild leaves it out.
    std::function<void(const DockEntry &)> remove = [this](const DockEntry &entry) {
        removed.push_back(entry.id);
    };
    std::function<void(const std::string &)> announce = [this](const std::string &text) {
        spoken.push_back(text);
    };
    std::unique_ptr<ui::Host> host;
};

TEST_F(ReorderableItemListTest, FocusPutsTheCursorOnTheFirstRowAndArrowsWalkIt) {
    open(five());
    EXPECT_EQ(cursor(), std::nullopt) << "shown only while focused";
    ASSERT_TRUE(focus());
    EXPECT_EQ(cursor(), "A");
    EXPECT_TRUE(press(platform::KeyCode::downArrow));
    // A held key's repeat walks the cursor just as a first press does.
    EXPECT_TRUE(press(platform::KeyCode::downArrow, {}, ui::KeyPhase::repeat));
    EXPECT_EQ(cursor(), "C");
    EXPECT_TRUE(press(platform::KeyCode::upArrow));
    EXPECT_EQ(cursor(), "B");
    EXPECT_FALSE(press(platform::KeyCode::leftArrow)) << "not the list's key";
    EXPECT_TRUE(moves.empty());

    // The cursor follows its entry through a rebuild; once it is gone, Up starts at the end.
    std::vector<DockEntry> reordered{entries[1], entries[0], entries[2], entries[3], entries[4]};
    rebuild(reordered);
    EXPECT_EQ(cursor(), "B");
    // The entries are now B, A, C, D, E, so leaving out index 0 drops B, the cursor's own entry.
    // The new list is built from the old one before rebuild replaces it.
    rebuild({entries[1], entries[2], entries[3], entries[4]});
    EXPECT_EQ(cursor(), std::nullopt);
    // With no cursor to move from, even Option-Up just places it, on the last row, and the key
    // counts as handled.
    EXPECT_TRUE(press(platform::KeyCode::upArrow, platform::Modifier::option));
    EXPECT_EQ(cursor(), "E");
    EXPECT_TRUE(moves.empty()) << "placing the cursor moves nothing";
}

TEST_F(ReorderableItemListTest, OptionArrowsMoveTheCursorEntryAndSpeakOnlyWhatWasApplied) {
    std::vector<DockEntry> list = five();
    // Turns B into a separator, to check how an entry without a spoken title is announced.
    list[1].kind = DockItemKind::separator;
    open(list);
    ASSERT_TRUE(focus());
    for (int i = 0; i < 3; ++i) {
        press(platform::KeyCode::downArrow);
    }
    ASSERT_EQ(cursor(), "D");
    // The added Shift must not stop Option from moving the entry.
    EXPECT_TRUE(
        press(platform::KeyCode::upArrow, platform::Modifier::option | platform::Modifier::shift));
    EXPECT_EQ(moves, (std::vector<Move>{{entries[3].id, 2}}));
    EXPECT_EQ(spoken, std::vector<std::string>{"D moved to position 3 of 5"});

    // The recorded move did not reorder anything: D is still at index 3, and two steps up reach
    // index 1.
    press(platform::KeyCode::upArrow);
    press(platform::KeyCode::upArrow);
    ASSERT_EQ(cursor(), "Separator");
    EXPECT_TRUE(press(platform::KeyCode::downArrow, platform::Modifier::option));
    // The destination is a gap counted before the entry is taken out. Moving index 1 down one row
    // therefore asks for 3, and the entry lands at index 2, spoken as position 3. Moving up needs
    // no such extra step: D went from 3 to 2.
    EXPECT_EQ(moves.back(), (Move{entries[1].id, 3}));
    EXPECT_EQ(spoken.back(), "Separator moved to position 3 of 5");

    // A move the host refuses (a mirrored list, a stale tab) is not spoken.
    accepts = false;
    const std::size_t said = spoken.size();
    EXPECT_TRUE(press(platform::KeyCode::downArrow, platform::Modifier::option));
    // The refused request was still made, as the third; only the announcement is held back.
    EXPECT_EQ(moves.size(), 3u);
    EXPECT_EQ(spoken.size(), said);

    // At either end nothing moves, nothing is said and the key is passed on.
    accepts = true;
    press(platform::KeyCode::upArrow);
    ASSERT_EQ(cursor(), "A");
    EXPECT_FALSE(press(platform::KeyCode::upArrow, platform::Modifier::option));
    for (int i = 0; i < 4; ++i) {
        press(platform::KeyCode::downArrow);
    }
    ASSERT_EQ(cursor(), "E");
    EXPECT_FALSE(press(platform::KeyCode::downArrow, platform::Modifier::option));
    EXPECT_EQ(moves.size(), 3u);
    EXPECT_EQ(spoken.size(), said);
}

TEST_F(ReorderableItemListTest, DeleteMovesTheCursorOnFirstAndAnEmptyListPassesKeysOn) {
    // Kept apart from the fixture's entries, which the rebuilds replace, so the ids can still be
    // compared.
    const std::vector<DockEntry> all{entryNamed("A"), entryNamed("B"), entryNamed("C")};
    open(all);
    ASSERT_TRUE(focus());
    press(platform::KeyCode::downArrow);
    press(platform::KeyCode::downArrow);
    ASSERT_EQ(cursor(), "C");
    press(platform::KeyCode::deleteKey);
    // Only the request is logged. C is still listed here, so the cursor on B shows that the list
    // moved it without waiting for the rebuild.
    EXPECT_EQ(removed, std::vector<Uuid>{all[2].id});
    EXPECT_EQ(cursor(), "B") << "the new last row";
    press(platform::KeyCode::upArrow);
    press(platform::KeyCode::deleteKey);
    EXPECT_EQ(removed.back(), all[0].id);
    EXPECT_EQ(cursor(), "B") << "the row after the removed one";

    // The cursor is already on B and stays with it, so Delete acts on the only row left.
    rebuild({all[1]});
    press(platform::KeyCode::deleteKey);
    EXPECT_EQ(removed.back(), all[1].id);
    rebuild({});
    EXPECT_EQ(cursor(), std::nullopt) << "the only row gone: no cursor";
    EXPECT_FALSE(press(platform::KeyCode::downArrow));
    EXPECT_FALSE(press(platform::KeyCode::upArrow, platform::Modifier::option));
    EXPECT_EQ(removed.size(), 3u);
}

TEST_F(ReorderableItemListTest, AnEmptyListShowsNoRowsAndFocusLeavesNoCursor) {
    open({});
    EXPECT_TRUE(host->accessibilityElements().empty());
    // The result is not checked: whether an empty list takes the focus is left open, as long as no
    // cursor appears.
    focus();
    EXPECT_EQ(cursor(), std::nullopt);
    EXPECT_FALSE(press(platform::KeyCode::downArrow));
    press(platform::KeyCode::deleteKey);
    EXPECT_TRUE(removed.empty());
}

TEST_F(ReorderableItemListTest, ADragMovesByItsEndAndAClickSetsTheCursor) {
    open(five());
    struct Case {
        double dy;
        std::optional<std::int64_t> destination;
    };
    // From row 1, 15 rounds to target 2 and is requested as 3, since a downward destination is
    // counted before the entry is taken out; 400 ends at target 4 and asks for 5, the list's end.
    // Upward targets are passed as they are. 14 rounds back to row 1 and asks for nothing.
    const Case cases[] = {{14, std::nullopt}, {15, 3}, {-15, 0}, {400, 5}, {-400, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dy);
        // Each case starts from the same order, because the earlier moves were only recorded.
        moves.clear();
        drag(1, c.dy);
        release(1, c.dy);
        if (c.destination) {
            EXPECT_EQ(moves, (std::vector<Move>{{entries[1].id, *c.destination}}));
        } else {
            EXPECT_TRUE(moves.empty()) << "released on its own place";
        }
    }
    // A tap is no drag: it puts the cursor there and takes the focus.
    moves.clear();
    // Press and release at one point with no move between them, which is why drag is not used
    // here.
    host->pointer(ui::Host::PointerPhase::press, rowCentre(3));
    host->pointer(ui::Host::PointerPhase::release, rowCentre(3));
    settle();
    EXPECT_EQ(cursor(), "D");
    EXPECT_TRUE(moves.empty());
}

TEST_F(ReorderableItemListTest, ACancelledOrOrphanedDragLetsTheRowDown) {
    open(five());
    // Counts nodes with a zIndex above 0, the mark of a row lifted over the others.
    const auto draggedRows = [this] {
        std::size_t lifted = 0;
        const std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            if (const ui::Modifier *z = node.modifier(ui::ModifierKind::zIndex)) {
                if (std::get<double>(z->props.at("z")) > 0) {
                    ++lifted;
                }
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        walk(host->tree());
        return lifted;
    };
    // 40 is more than half a row, so releasing there without the cancel would request a move.
    drag(1, 40);
    // Proves that a row was lifted first; without this, the zero further down would hold even if
    // no drag had begun.
    ASSERT_EQ(draggedRows(), 1u);
    host->cancelGestures();
    settle();
    EXPECT_EQ(draggedRows(), 0u);
    release(1, 40);
    EXPECT_TRUE(moves.empty()) << "a cancelled drag requests nothing";

    drag(2, 40);
    ASSERT_EQ(draggedRows(), 1u);
    // No release or cancel follows: the loss of its entry alone must end the drag.
    rebuild({entries[0], entries[1], entries[3], entries[4]}); // the dragged entry removed
    EXPECT_EQ(draggedRows(), 0u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
