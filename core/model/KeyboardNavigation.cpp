/*
 * Turns keys into actions, finds the tile to select and collects typed letters. A key becomes an
 * action first; its count then goes to the stepping functions, or its text to the buffer, whose
 * content the title search uses. The selection functions reduce the slots to an ascending list of
 * focusable positions or scan them directly, and they return nothing when no tile qualifies. Only
 * the buffer keeps state between calls, and it relies on the caller passing the same clock to each
 * of its methods.
 */
#include "core/model/KeyboardNavigation.h"

#include "foundation/Unicode.h"

namespace moorlane {

bool operator==(const DockKey &a, const DockKey &b) {
    return a.kind_ == b.kind_ && unicode::textEquals(a.text_, b.text_);
}

bool operator==(const DockKeyAction &a, const DockKeyAction &b) {
    return a.kind_ == b.kind_ && a.count_ == b.count_ && unicode::textEquals(a.text_, b.text_);
}

bool TypeAheadBuffer::isTyping(double now) const {
    // Before any input the last time is minus infinity, so the pause is infinite and the answer is
    // no. A pause of exactly 1 second still counts as typing, in step with the strict comparison
    // in `feed`.
    return now - lastInput_ <= timeout && !text_.empty();
}

const std::string &TypeAheadBuffer::feed(std::string_view typed, double now) {
    if (now - lastInput_ > timeout) {
        text_.clear();
    }
    // Set before the early return and the length check, so a repeated or rejected letter also
    // keeps the type-ahead alive.
    lastInput_ = now;
    // With "s" in the buffer, typing "S" leaves "s", and the search can move to the next match.
    // Once the buffer holds "sa", another "s" is appended as usual.
    if (rules_.cyclesSameLetter && unicode::graphemeCount(text_) == 1 &&
        unicode::graphemeCount(typed) == 1 &&
        unicode::lowercased(text_) == unicode::lowercased(typed)) {
        return text_;
    }
    // Built aside so that input that does not fit is dropped whole and the old text stays. The
    // characters are counted on the joined text because a combining mark may merge with the letter
    // before it.
    std::string grown = text_;
    grown += typed;
    if (grown.size() <= rules_.maxBytes && unicode::graphemeCount(grown) <= maxLength) {
        text_ = std::move(grown);
    }
    return text_;
}

void TypeAheadBuffer::reset() {
    text_.clear();
    // Any finite time is now more than the timeout away, just as in a new buffer.
    lastInput_ = -std::numeric_limits<double>::infinity();
}

namespace {

using Index = std::int64_t;

std::vector<Index> focusable(std::span<const TileSlot> slots) {
    std::vector<Index> positions;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == TileSlot::icon) {
            positions.push_back(static_cast<Index>(i));
        }
    }
    return positions;
}

// Where in `positions` (ascending, not empty) the position nearest to `target` stands; the
// lower one on a tie. Works for any target without forming a difference that could overflow.
std::size_t nearestPlace(const std::vector<Index> &positions, Index target) {
    // Finds the first position not below the target, so an exact hit is `above` with distance 0.
    // The two checks that follow handle targets outside the list, so the subtractions below see
    // only targets between two entries.
    const auto above = std::lower_bound(positions.begin(), positions.end(), target);
    if (above == positions.begin()) {
        return 0;
    }
    if (above == positions.end()) {
        return positions.size() - 1;
    }
    const auto below = above - 1;
    // Both lie within the slots, so both distances are small and non-negative.
    const std::size_t place = static_cast<std::size_t>(below - positions.begin());
    // With positions 1 and 4, target 2 has distances 1 and 2 and gives the lower place; target 3
    // gives the upper one.
    return target - *below <= *above - target ? place : place + 1;
}

} // namespace

std::size_t KeyboardNavigation::clampedStep(std::size_t place, Index step, std::size_t last) {
    // Positions index lists in memory, so they and their distance to `last` fit the signed type.
    const auto from = static_cast<Index>(place);
    const auto end = static_cast<Index>(last);
    if (step >= 0) {
        // Compares the step with the room left instead of adding first: from 3 with last 5, the
        // largest step exceeds 2 and gives 5.
        return step > end - from ? last : static_cast<std::size_t>(from + step);
    }
    // Negates the place, not the step, because the smallest 64-bit value has no positive
    // counterpart.
    return step < -from ? 0 : static_cast<std::size_t>(from + step);
}

DockKeyAction KeyboardNavigation::action(const DockKey &key, bool option, DockEdge edge,
                                         bool typingAhead) {
    using K = DockKey::Kind;
    using A = DockKeyAction::Kind;
    // The three arrows with a meaning at this edge are handled before the switch, so only the
    // outward one reaches it. At the left edge, up and down move, right opens the menu and left
    // falls through to the switch.
    const auto arrows = edgeArrows<K>(edge);

    const K kind = key.kind();
    if (kind == arrows.backward) {
        return option ? DockKeyAction::shiftItem(-1) : DockKeyAction::move(-1);
    }
    if (kind == arrows.forward) {
        return option ? DockKeyAction::shiftItem(1) : DockKeyAction::move(1);
    }
    if (kind == arrows.inward) {
        return A::showMenu;
    }
    switch (kind) {
    case K::left:
    case K::right:
    case K::up:
    case K::down:
        return A::none; // the arrow pointing out of the screen
    case K::home:
        return A::moveToStart;
    case K::end:
        return A::moveToEnd;
    case K::returnKey:
        return A::activate;
    case K::space:
        // During a type-ahead a space belongs to the text, so titles of several words can be
        // matched; otherwise it opens the menu.
        return typingAhead ? DockKeyAction::typeAhead(" ") : DockKeyAction(A::showMenu);
    case K::menu:
        return A::showMenu;
    case K::tab:
        return A::nextBar;
    case K::backTab:
        return A::previousBar;
    case K::escape:
        return A::leave;
    case K::other:
        return A::none;
    case K::character:
        // Without text there is nothing to feed the buffer, so the key counts as not handled.
        return key.text().empty() ? DockKeyAction(A::none) : DockKeyAction::typeAhead(key.text());
    }
    return A::none;
}

std::optional<Index> KeyboardNavigation::index(std::optional<Index> current, Index step,
                                               std::span<const TileSlot> slots) {
    const auto positions = focusable(slots);
    if (positions.empty()) {
        return std::nullopt;
    }
    if (!current) {
        // Only the sign of the step matters here: -3 selects the last tile, just as -1 does.
        return step < 0 ? positions.back() : positions.front();
    }
    const std::size_t place = nearestPlace(positions, *current);
    // Steps count focusable tiles, not slots. With icon, spacer, icon and the current position on
    // the spacer, the tie goes to 0, and a step of 1 then reaches 2.
    return positions[clampedStep(place, step, positions.size() - 1)];
}

std::optional<Index> KeyboardNavigation::firstIndex(std::span<const TileSlot> slots) {
    const auto found = std::find(slots.begin(), slots.end(), TileSlot::icon);
    if (found == slots.end()) {
        return std::nullopt;
    }
    return found - slots.begin();
}

std::optional<Index> KeyboardNavigation::lastIndex(std::span<const TileSlot> slots) {
    // `i` stays one above the slot it tests, so the unsigned counter can stop at 0 without
    // wrapping.
    for (std::size_t i = slots.size(); i > 0; --i) {
        if (slots[i - 1] == TileSlot::icon) {
            return static_cast<Index>(i - 1);
        }
    }
    return std::nullopt;
}

std::optional<Index> KeyboardNavigation::index(const std::optional<std::string> &keeping,
                                               std::optional<Index> previousIndex,
                                               std::span<const std::string> identities,
                                               std::span<const TileSlot> slots) {
    if (keeping) {
        for (std::size_t i = 0; i < identities.size(); ++i) {
            if (unicode::textEquals(identities[i], *keeping)) {
                // The bounds check allows for a list of identities longer than the slots.
                if (i < slots.size() && slots[i] == TileSlot::icon) {
                    return static_cast<Index>(i);
                }
                break; // the tile is still there but cannot be selected: a later twin is not it
            }
        }
    }
    // Reached when there is no identity to keep, when it is gone, or when its tile cannot be
    // selected.
    const auto positions = focusable(slots);
    if (positions.empty()) {
        return std::nullopt;
    }
    if (!previousIndex) {
        return positions.front();
    }
    return positions[nearestPlace(positions, *previousIndex)];
}

std::optional<Index> KeyboardNavigation::typeAheadIndex(std::string_view buffer,
                                                        std::span<const std::string> titles,
                                                        std::span<const TileSlot> slots,
                                                        std::optional<Index> current) {
    const std::string folded = unicode::foldForSearch(buffer);
    // Every title starts with the empty text, so an empty search would otherwise match the first
    // focusable tile.
    if (folded.empty()) {
        return std::nullopt;
    }
    // A single letter moves on to the next match; a longer text keeps a selection that still
    // matches.
    Index start = current.value_or(0);
    if (current && unicode::graphemeCount(buffer) == 1) {
        start = start == std::numeric_limits<Index>::max() ? start : start + 1;
    }
    // Bounds both lists at once, because `matches` indexes slots and titles with the same
    // position.
    const std::size_t candidates = std::min(slots.size(), titles.size());
    const auto matches = [&](std::size_t i) {
        return slots[i] == TileSlot::icon && unicode::foldForSearch(titles[i]).starts_with(folded);
    };
    // A negative start begins at 0. A start past the end makes the first loop empty, and the
    // second then covers the whole list.
    const std::size_t first =
        start <= 0 ? 0 : std::min(static_cast<std::size_t>(start), candidates);
    for (std::size_t i = first; i < candidates; ++i) {
        if (matches(i)) {
            return static_cast<Index>(i);
        }
    }
    // For a single letter the current tile comes last in this wrapped part, so it stays selected
    // when it is the only match.
    for (std::size_t i = 0; i < first; ++i) {
        if (matches(i)) {
            return static_cast<Index>(i);
        }
    }
    return std::nullopt;
}

// The last tie-break in `focusOrder`, for bars whose displays compare equal; lower ranks take the
// focus first.
int KeyboardNavigation::edgeRank(DockEdge edge) {
    switch (edge) {
    case DockEdge::bottom:
        return 0;
    case DockEdge::left:
        return 1;
    case DockEdge::top:
        return 2;
    case DockEdge::right:
        return 3;
    }
    // Reached only by a value outside the enumeration, which sorts after the named edges.
    return 4;
}

} // namespace moorlane
