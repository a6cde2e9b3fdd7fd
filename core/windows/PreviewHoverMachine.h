// The timing of hover previews on application tiles: when the panel of a tile opens, follows the
// pointer to another tile, survives the pointer's trip from the tile into the panel, and closes.
// A pure value: told where the pointer is and what time it is, it answers with what to do.
//
//     PreviewHoverMachine<std::string> hover(/*delay=*/0.5);
//     if (auto effect = hover.hover(tileKey, now)) apply(*effect);
//     if (auto deadline = hover.nextDeadline()) scheduleTickAt(*deadline);
//
// It owns no timer: its owner calls tick(now) at nextDeadline(). Times are seconds on one
// monotonic clock chosen by the owner. `TileKey` is equatable.
#pragma once

#include <limits>
#include <optional>
#include <utility>

namespace moorlane {

template <class TileKey> class PreviewHoverMachine {
  public:
    static constexpr double lingerTime = 0.3;
    // A preview that expired at most this long ago makes the next one show at once, so that
    // sweeping across tiles does not wait again.
    static constexpr double warmTime = 0.6;

    struct State {
        enum class Kind { pending, showing, lingering, idle };
        Kind kind = Kind::idle;
        // The tile of every kind but idle.
        std::optional<TileKey> tile;
        // Of pending and lingering; 0 otherwise, so that equality compares what matters.
        double deadline = 0;

        static State pending(TileKey t, double at) { return {Kind::pending, std::move(t), at}; }
        static State showing(TileKey t) { return {Kind::showing, std::move(t), 0}; }
        static State lingering(TileKey t, double at) { return {Kind::lingering, std::move(t), at}; }
        static State idle() { return {}; }
        bool operator==(const State &) const = default;
    };

    struct Effect {
        enum class Kind { show, hide };
        Kind kind = Kind::hide;
        // The tile to show; none for hide.
        std::optional<TileKey> tile;

        static Effect show(TileKey t) { return {Kind::show, std::move(t)}; }
        static Effect hide() { return {}; }
        bool operator==(const Effect &) const = default;
    };

    explicit PreviewHoverMachine(double delay) : delay(delay) {}

    // Seconds from resting on a tile to showing its preview.
    double delay;

    const State &state() const { return state_; }

    std::optional<double> nextDeadline() const {
        if (state_.kind == State::Kind::pending || state_.kind == State::Kind::lingering) {
            return state_.deadline;
        }
        return std::nullopt;
    }

    // The tile whose preview is on screen.
    std::optional<TileKey> visibleTile() const {
        if (state_.kind == State::Kind::showing || state_.kind == State::Kind::lingering) {
            return state_.tile;
        }
        return std::nullopt;
    }

    // The tile under the pointer, or none.
    std::optional<Effect> hover(const std::optional<TileKey> &tile, double now) {
        // Called on every pointer move: nothing is copied while the pointer stays on one tile.
        if (hovered_ != tile) {
            hovered_ = tile;
        }
        const TileKey *candidate = nullptr;
        if (suppressed_ && tile == suppressed_) {
            // A dismissed preview stays away until the pointer has been somewhere else.
        } else {
            suppressed_.reset();
            candidate = tile ? &*tile : nullptr;
        }
        switch (state_.kind) {
        case State::Kind::idle:
            if (!candidate) {
                return std::nullopt;
            }
            if (now - lastHide_ <= warmTime || delay <= 0) {
                state_ = State::showing(*candidate);
                return Effect::show(*candidate);
            }
            state_ = State::pending(*candidate, now + delay);
            return std::nullopt;
        case State::Kind::pending:
            if (!candidate) {
                state_ = State::idle();
            } else if (!(*candidate == *state_.tile)) {
                state_ = State::pending(*candidate, now + delay);
            }
            return std::nullopt;
        case State::Kind::showing:
            if (!candidate) {
                if (!pointerInPanel_) {
                    state_ = State::lingering(*state_.tile, now + lingerTime);
                }
                return std::nullopt;
            }
            if (*candidate == *state_.tile) {
                return std::nullopt;
            }
            state_ = State::showing(*candidate);
            return Effect::show(*candidate);
        case State::Kind::lingering:
            if (!candidate) {
                return std::nullopt;
            }
            if (*candidate == *state_.tile) {
                // Still on screen: nothing to show again.
                state_.kind = State::Kind::showing;
                state_.deadline = 0;
                return std::nullopt;
            }
            state_ = State::showing(*candidate);
            return Effect::show(*candidate);
        }
        return std::nullopt;
    }

    // The pointer entered (true) or left (false) the preview panel. Never has an effect.
    std::optional<Effect> panelHover(bool inside, double now) {
        pointerInPanel_ = inside;
        if (state_.kind == State::Kind::lingering && inside) {
            state_ = State::showing(*state_.tile);
        } else if (state_.kind == State::Kind::showing && !inside && !hovered_) {
            state_ = State::lingering(*state_.tile, now + lingerTime);
        }
        return std::nullopt;
    }

    std::optional<Effect> tick(double now) {
        if (state_.kind == State::Kind::pending && now >= state_.deadline) {
            state_ = State::showing(*state_.tile);
            return Effect::show(*state_.tile);
        }
        if (state_.kind == State::Kind::lingering && now >= state_.deadline) {
            state_ = State::idle();
            lastHide_ = now;
            pointerInPanel_ = false;
            return Effect::hide();
        }
        return std::nullopt;
    }

    // Stops at once; the tile under the pointer shows no preview until the pointer has left it.
    // A dismissal does not make the next preview warm.
    std::optional<Effect> dismiss() {
        suppressed_ = hovered_;
        pointerInPanel_ = false;
        const bool shown =
            state_.kind == State::Kind::showing || state_.kind == State::Kind::lingering;
        state_ = State::idle();
        return shown ? std::optional<Effect>(Effect::hide()) : std::nullopt;
    }

  private:
    State state_;
    double lastHide_ = -std::numeric_limits<double>::infinity();
    bool pointerInPanel_ = false;
    std::optional<TileKey> hovered_;
    std::optional<TileKey> suppressed_;
};

} // namespace moorlane
