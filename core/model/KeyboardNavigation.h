// The decision layer of keyboard navigation of the docks: what a key does, which tile is
// selected next, in which order the docks take the focus, and how typed letters accumulate.
// Nothing here holds state except the type-ahead buffer value its owner keeps.
//
//     DockKeyAction action = KeyboardNavigation::action(key, option, DockEdge::bottom,
//                                                       buffer.isTyping(now));
//     if (action.kind() == DockKeyAction::Kind::move) {
//         selection = KeyboardNavigation::index(selection, action.count(), slots);
//     }
//
// Positions index the bar's slots; only `icon` slots hold a tile that can be selected.
// Positions and steps may come from anywhere, so every sum of them saturates instead of
// overflowing.
#pragma once

#include "core/model/DockOptions.h"
#include "core/model/TileSlot.h"
#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane {

// A key given to the docks; `character` carries the printable text it typed.
class DockKey {
  public:
    enum class Kind {
        character,
        left,
        right,
        up,
        down,
        home,
        end,
        returnKey,
        space,
        menu,
        tab,
        backTab,
        escape,
        other,
    };

    // Any key but `character`.
    DockKey(Kind kind) : kind_(kind) {}
    static DockKey character(std::string text) { return DockKey(Kind::character, std::move(text)); }

    Kind kind() const { return kind_; }
    // The typed text of `character`; empty for the other keys.
    const std::string &text() const { return text_; }

    friend bool operator==(const DockKey &a, const DockKey &b);

  private:
    DockKey(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

// What a key asks the dock's bar to do.
class DockKeyAction {
  public:
    enum class Kind {
        move,      // by count() focusable tiles
        shiftItem, // the selected item count() places within its list
        typeAhead, // feed text() to the buffer and select the first match
        moveToStart,
        moveToEnd,
        activate,
        showMenu,
        nextBar,
        previousBar,
        leave,
        none, // not handled: the key goes on to the rest of the system
    };

    // Any action but the three with a payload.
    DockKeyAction(Kind kind) : kind_(kind) {}
    static DockKeyAction move(std::int64_t count) { return {Kind::move, count, {}}; }
    static DockKeyAction shiftItem(std::int64_t count) { return {Kind::shiftItem, count, {}}; }
    static DockKeyAction typeAhead(std::string text) {
        return {Kind::typeAhead, 0, std::move(text)};
    }

    Kind kind() const { return kind_; }
    std::int64_t count() const { return count_; }
    const std::string &text() const { return text_; }

    friend bool operator==(const DockKeyAction &a, const DockKeyAction &b);

  private:
    DockKeyAction(Kind kind, std::int64_t count, std::string text)
        : kind_(kind), count_(count), text_(std::move(text)) {}

    Kind kind_;
    std::int64_t count_ = 0;
    std::string text_;
};

// The letters typed in quick succession. By default typing the same letter again keeps the
// text, so the selection cycles through the tiles beginning with it; a list that searches by
// the whole text typed (the stack panel) turns that off and may bound the text in bytes too.
class TypeAheadBuffer {
  public:
    static constexpr double timeout = 1.0; // seconds
    // In user-perceived characters (grapheme clusters), not bytes.
    static constexpr std::size_t maxLength = 64;

    struct Rules {
        bool cyclesSameLetter = true;
        // Text that would grow beyond this many UTF-8 bytes is not added.
        std::size_t maxBytes = SIZE_MAX;
    };

    TypeAheadBuffer() = default;
    explicit TypeAheadBuffer(Rules rules) : rules_(rules) {}

    const std::string &text() const { return text_; }

    // Whether a type-ahead is under way at clock time `now` (seconds).
    bool isTyping(double now) const;
    // Adds the typed text (starting afresh after a pause of more than the timeout) and returns
    // the buffer's text.
    const std::string &feed(std::string_view typed, double now);
    void reset();

  private:
    Rules rules_;
    std::string text_;
    double lastInput_ = -std::numeric_limits<double>::infinity();
};

class KeyboardNavigation {
  public:
    KeyboardNavigation() = delete;

    // One dock bar as the focus order sees it. `displayOrigin` is in the global display space,
    // where y grows downward from the top of the main display.
    template <class ID> struct Bar {
        ID id;
        bool displayIsMain = false;
        Point displayOrigin;
        DockEdge edge = DockEdge::bottom;
        Rect frame;

        friend bool operator==(const Bar &, const Bar &) = default;
    };

    // The arrow keys as a dock at `edge` reads them: `backward` and `forward` run along the
    // bar, `inward` points from the edge into the screen, and the fourth arrow points out of
    // it. `Key` is a key enumeration with the cases `left`, `right`, `up` and `down`.
    template <class Key> struct EdgeArrows {
        Key backward;
        Key forward;
        Key inward;
    };
    template <class Key> static constexpr EdgeArrows<Key> edgeArrows(DockEdge edge) {
        switch (edge) {
        case DockEdge::bottom:
            return {Key::left, Key::right, Key::up};
        case DockEdge::top:
            return {Key::left, Key::right, Key::down};
        case DockEdge::left:
            return {Key::up, Key::down, Key::right};
        case DockEdge::right:
            return {Key::up, Key::down, Key::left};
        }
        return {Key::left, Key::right, Key::up};
    }

    // `place` (at most `last`) moved by `step` and held within 0 ... `last`; any step, without
    // overflow.
    static std::size_t clampedStep(std::size_t place, std::int64_t step, std::size_t last);

    // The action of a key on a dock at `edge`: the arrows along the bar move (or, with Option,
    // shift the selected item), the arrow pointing into the screen opens the menu, the one
    // pointing out of it is not handled.
    static DockKeyAction action(const DockKey &key, bool option, DockEdge edge, bool typingAhead);

    // The selection after moving `step` focusable tiles from `current`, clamped to the first
    // and last; from no selection, the last for a negative step and the first otherwise. A
    // current position on a separator or spacer starts from the nearest focusable one.
    static std::optional<std::int64_t> index(std::optional<std::int64_t> current, std::int64_t step,
                                             std::span<const TileSlot> slots);
    static std::optional<std::int64_t> firstIndex(std::span<const TileSlot> slots);
    static std::optional<std::int64_t> lastIndex(std::span<const TileSlot> slots);

    // The selection after the bar was rebuilt: the first tile with the kept identity when it is
    // focusable, else the focusable position nearest to where the selection was (the first
    // when there was none).
    static std::optional<std::int64_t> index(const std::optional<std::string> &keeping,
                                             std::optional<std::int64_t> previousIndex,
                                             std::span<const std::string> identities,
                                             std::span<const TileSlot> slots);

    // The first focusable tile whose title begins with the buffer (folding case, diacritics
    // and width), searching from the tile after `current` for a single character and from
    // `current` itself for more, wrapping around once.
    static std::optional<std::int64_t> typeAheadIndex(std::string_view buffer,
                                                      std::span<const std::string> titles,
                                                      std::span<const TileSlot> slots,
                                                      std::optional<std::int64_t> current);

    // The bars' identifiers in the order they take the focus: the main display first, then by
    // display origin x and y, then on one display by edge (bottom, left, top, right).
    template <class ID> static std::vector<ID> focusOrder(const std::vector<Bar<ID>> &bars);

    // The bar under the pointer, else the first in focus order; nothing without bars.
    template <class ID>
    static std::optional<ID> startBar(const std::vector<Bar<ID>> &bars,
                                      std::optional<Point> pointer);

    // The bar `step` places from `current` in focus order, wrapping at both ends; the first
    // when `current` is not among the bars.
    template <class ID>
    static std::optional<ID> bar(const ID &current, std::int64_t step,
                                 const std::vector<Bar<ID>> &bars);

  private:
    // A sort key for display origins that puts a coordinate that is not a number last, so the
    // order stays strict.
    static double orderKey(double value) {
        return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
    }
    static int edgeRank(DockEdge edge);
};

template <class ID>
std::vector<ID> KeyboardNavigation::focusOrder(const std::vector<Bar<ID>> &bars) {
    std::vector<const Bar<ID> *> ordered;
    ordered.reserve(bars.size());
    for (const auto &bar : bars) {
        ordered.push_back(&bar);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const Bar<ID> *a, const Bar<ID> *b) {
        if (a->displayIsMain != b->displayIsMain) {
            return a->displayIsMain;
        }
        const double ax = orderKey(a->displayOrigin.x), bx = orderKey(b->displayOrigin.x);
        if (ax != bx) {
            return ax < bx;
        }
        const double ay = orderKey(a->displayOrigin.y), by = orderKey(b->displayOrigin.y);
        if (ay != by) {
            return ay < by;
        }
        return edgeRank(a->edge) < edgeRank(b->edge);
    });
    std::vector<ID> ids;
    ids.reserve(ordered.size());
    for (const auto *bar : ordered) {
        ids.push_back(bar->id);
    }
    return ids;
}

template <class ID>
std::optional<ID> KeyboardNavigation::startBar(const std::vector<Bar<ID>> &bars,
                                               std::optional<Point> pointer) {
    if (pointer) {
        for (const auto &bar : bars) {
            if (bar.frame.contains(*pointer)) {
                return bar.id;
            }
        }
    }
    auto order = focusOrder(bars);
    if (order.empty()) {
        return std::nullopt;
    }
    return std::move(order.front());
}

template <class ID>
std::optional<ID> KeyboardNavigation::bar(const ID &current, std::int64_t step,
                                          const std::vector<Bar<ID>> &bars) {
    auto order = focusOrder(bars);
    if (order.empty()) {
        return std::nullopt;
    }
    const auto found = std::find(order.begin(), order.end(), current);
    if (found == order.end()) {
        return std::move(order.front());
    }
    const auto count = static_cast<std::int64_t>(order.size());
    // Reducing the step first keeps the sum within (-count, 2 * count).
    std::int64_t target = (found - order.begin()) + step % count;
    target = ((target % count) + count) % count;
    return std::move(order[static_cast<std::size_t>(target)]);
}

} // namespace moorlane
