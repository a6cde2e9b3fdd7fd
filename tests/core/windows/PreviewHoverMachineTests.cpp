/*
 * Drives the hover machine with times chosen by the tests and checks the effect and the state
 * after each scripted event. The helpers hover, panel, tick and dismiss build events that carry
 * their own expectations, and play sends them through feed to one new machine, so each event
 * builds on those before it. No clock is read; in the scripts a deadline is acted on when a tick
 * reaches it. The last test uses random events instead and checks how state, deadline and visible
 * tile relate.
 */
#include "core/windows/PreviewHoverMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Machine = PreviewHoverMachine<std::string>;
using State = Machine::State;
using Effect = Machine::Effect;
using Tile = std::optional<std::string>;

std::string describe(const State &state) {
    // The array is indexed by the numeric value of the kind, so the names must stand in the order
    // of State::Kind. A further kind needs a name here, or the read goes past the end.
    const char *names[] = {"pending", "showing", "lingering", "idle"};
    return std::string(names[static_cast<int>(state.kind)]) + " " + state.tile.value_or("-") + " " +
           std::to_string(state.deadline);
}

// One event of a script: what happened, and what the machine must answer and become.
struct Event {
    // The kind decides which inputs feed passes on: tile for a hover, inside for a panel report,
    // now for all but a dismissal.
    enum class Kind { hover, panel, tick, dismiss } kind;
    Tile tile{};
    bool inside = false;
    double now = 0;
    std::optional<Effect> effect{};
    State state{};
};

Event hover(Tile tile, double now, std::optional<Effect> effect, State state) {
    return {Event::Kind::hover, std::move(tile), false, now, std::move(effect), std::move(state)};
}
// There is no effect parameter because a panel report is expected to answer nothing in every
// script.
Event panel(bool inside, double now, State state) {
    return {Event::Kind::panel, std::nullopt, inside, now, std::nullopt, std::move(state)};
}
Event tick(double now, std::optional<Effect> effect, State state) {
    return {Event::Kind::tick, std::nullopt, false, now, std::move(effect), std::move(state)};
}
// A dismissal must end in idle from any state, so only the effect varies. The time 0 is a filler
// that feed does not read.
Event dismiss(std::optional<Effect> effect) {
    return {Event::Kind::dismiss, std::nullopt, false, 0, std::move(effect), State::idle()};
}

std::optional<Effect> feed(Machine &machine, const Event &event) {
    switch (event.kind) {
    case Event::Kind::hover:
        return machine.hover(event.tile, event.now);
    case Event::Kind::panel:
        return machine.panelHover(event.inside, event.now);
    case Event::Kind::tick:
        return machine.tick(event.now);
    case Event::Kind::dismiss:
        return machine.dismiss();
    }
    // Reached only if kind holds a value outside the four enumerators. The switch has no default,
    // so a compiler can still warn about an unhandled kind.
    return std::nullopt;
}

void play(const char *name, double delay, const std::vector<Event> &events) {
    Machine machine(delay);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event &event = events[i];
        // The event is fed here, once, and the state is read only afterwards. A mismatch does not
        // stop the script, so later failures may merely follow from the first.
        EXPECT_EQ(feed(machine, event), event.effect) << name << ", event " << i;
        EXPECT_EQ(machine.state(), event.state)
            << name << ", event " << i << ": " << describe(machine.state());
    }
}

const Effect hide = Effect::hide();
// Takes the length from the machine instead of repeating a number, as states compare their
// deadlines exactly. The scripts still bound it: lingering from 1 must survive a tick at 1.25 and
// end by a tick at 2.
double linger(double from) { return from + Machine::lingerTime; }
Effect show(const std::string &tile) { return Effect::show(tile); }

// Every row of the machine's table, each in a short script from a new machine. Times are
// multiples of 1/64 s, so "exactly at" a deadline is reachable.
TEST(PreviewHoverMachine, FollowsEveryRowOfItsTable) {
    // A hover at 10 with a delay of 0.5 is due at 10.5. The tick at 10.484375 is 1/64 s early and
    // does nothing, while one exactly at 10.5 shows, so the deadline is inclusive.
    play("idle, hover: pending; tick just before: nothing; at the deadline: show", 0.5,
         {hover("A", 10, std::nullopt, State::pending("A", 10.5)),
          tick(10.484375, std::nullopt, State::pending("A", 10.5)),
          tick(10.5, show("A"), State::showing("A"))});
    // The final tick at 11 lies past both earlier deadlines, 10.5 and 10.75. Its silence shows
    // that going idle dropped them.
    play("pending: the same tile keeps the deadline, another restarts it, none goes idle", 0.5,
         {hover("A", 10, std::nullopt, State::pending("A", 10.5)),
          hover("A", 10.125, std::nullopt, State::pending("A", 10.5)),
          hover("B", 10.25, std::nullopt, State::pending("B", 10.75)),
          hover(std::nullopt, 10.375, std::nullopt, State::idle()),
          tick(11, std::nullopt, State::idle())});
    // Once a preview is up, B replaces A without a new delay. Showing has no deadline, so the tick
    // at 5 changes nothing.
    play("showing: another tile shows at once, the same none, none lingers", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")),
          hover("A", 1, std::nullopt, State::showing("A")),
          hover("B", 1.25, show("B"), State::showing("B")),
          tick(5, std::nullopt, State::showing("B")),
          hover(std::nullopt, 6, std::nullopt, State::lingering("B", linger(6))),
          tick(linger(6), hide, State::idle())});
    // A second report of no tile, at 1.125, keeps the deadline counted from 1; otherwise repeated
    // reports could keep the preview up for ever. Coming back to A has no effect to report because
    // its preview was never hidden.
    play("lingering: the same tile returns without an effect, another shows", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")),
          hover(std::nullopt, 1, std::nullopt, State::lingering("A", linger(1))),
          hover(std::nullopt, 1.125, std::nullopt, State::lingering("A", linger(1))),
          hover("A", 1.25, std::nullopt, State::showing("A")),
          hover(std::nullopt, 2, std::nullopt, State::lingering("A", linger(2))),
          hover("C", 2.125, show("C"), State::showing("C"))});
    // After the tick that hides at 4, a hover at 4.59375 comes 0.59375 s later and shows at once.
    // After the one at 6, a hover at 6.625 comes 0.625 s later and must wait its delay, until
    // 7.125.
    play("lingering expires: hide; warm within 0.6 s, cold after", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")),
          hover(std::nullopt, 1, std::nullopt, State::lingering("A", linger(1))),
          tick(1.25, std::nullopt, State::lingering("A", linger(1))), tick(2, hide, State::idle()),
          hover("C", 2.5, show("C"), State::showing("C")),
          hover(std::nullopt, 3, std::nullopt, State::lingering("C", linger(3))),
          tick(4, hide, State::idle()), hover("C", 4.59375, show("C"), State::showing("C")),
          hover(std::nullopt, 5, std::nullopt, State::lingering("C", linger(5))),
          tick(6, hide, State::idle()),
          hover("C", 6.625, std::nullopt, State::pending("C", 7.125))});
    // The two reports for one pointer move may arrive in either order. Here the machine already
    // knows the pointer is in the panel when the tile is lost, so it does not linger.
    play("into the panel: the panel report before the hover keeps showing", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")), panel(true, 1, State::showing("A")),
          hover(std::nullopt, 1, std::nullopt, State::showing("A")),
          // Leaving the panel for no tile lingers.
          panel(false, 2, State::lingering("A", linger(2))),
          panel(true, 2.125, State::showing("A"))});
    // In this order the preview lingers briefly and the panel report rescues it. When the panel is
    // left at 2.125, B is already hovered, so that report must not start a linger.
    play("into the panel: the hover report first lingers, the panel report returns", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")),
          hover(std::nullopt, 1, std::nullopt, State::lingering("A", linger(1))),
          panel(true, 1.125, State::showing("A")),
          // Leaving the panel onto a tile: the next hover report decides.
          hover("B", 2, show("B"), State::showing("B")), panel(false, 2.125, State::showing("B"))});
    // With no delay the hover itself returns the show effect. Nothing passes through pending, and
    // no tick is needed.
    play("no delay shows on the first hover", 0, {hover("A", 0, show("A"), State::showing("A"))});
    play("a negative delay too", -1, {hover("A", 0, show("A"), State::showing("A"))});
    // A pending tile was never shown, so dismissing it has nothing to hide. A lingering one is
    // still visible and must give hide.
    play("dismiss: hide from showing, none from pending or idle", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)), dismiss(std::nullopt),
          dismiss(std::nullopt), hover("B", 1, std::nullopt, State::pending("B", 1.5)),
          tick(1.5, show("B"), State::showing("B")),
          hover(std::nullopt, 2, std::nullopt, State::lingering("B", linger(2))), dismiss(hide)});
}

TEST(PreviewHoverMachine, ADismissedTileStaysQuietUntilThePointerWasElsewhere) {
    // The pointer rests on A when it is dismissed, so repeated hovers on A stay idle. The report
    // of no tile at 3 lifts this, and the hover at 3.125 waits the full delay, until 3.625.
    play("suppressed until the pointer left the tile", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")), dismiss(hide),
          hover("A", 1, std::nullopt, State::idle()), hover("A", 2, std::nullopt, State::idle()),
          hover(std::nullopt, 3, std::nullopt, State::idle()),
          // A dismissal is not an expiry: the next preview waits its delay.
          hover("A", 3.125, std::nullopt, State::pending("A", 3.625))});
    play("another tile lifts the suppression at once", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")), dismiss(hide),
          hover("B", 1, std::nullopt, State::pending("B", 1.5)),
          hover("A", 1.25, std::nullopt, State::pending("A", 1.75))});
    // The pointer had already left A when the lingering preview was dismissed, so there is no
    // resting tile to silence and A may go pending again.
    play("dismissed with no tile hovered suppresses nothing", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")),
          hover(std::nullopt, 0.75, std::nullopt, State::lingering("A", linger(0.75))),
          dismiss(hide), hover("A", 1, std::nullopt, State::pending("A", 1.5))});
    // If the panel flag outlived the dismissal, leaving B at 2 would keep it showing, as in the
    // panel script above. Lingering proves the flag was cleared.
    play("dismissed in the panel: the panel flag is cleared", 0.5,
         {hover("A", 0, std::nullopt, State::pending("A", 0.5)),
          tick(0.5, show("A"), State::showing("A")), panel(true, 0.75, State::showing("A")),
          dismiss(hide), hover("B", 1, std::nullopt, State::pending("B", 1.5)),
          tick(1.5, show("B"), State::showing("B")),
          hover(std::nullopt, 2, std::nullopt, State::lingering("B", linger(2)))});
}

// Over random events: a deadline exists exactly while pending or lingering, a tile is visible
// exactly while showing or lingering, and the panel report never has an effect.
TEST(PreviewHoverMachine, DeadlinesAndVisibleTilesFollowTheStateOverRandomEvents) {
    // The fixed seed repeats the same run with a given standard library. Libraries may map the
    // engine's numbers to the range differently, so a failing run number need not carry over to
    // another one.
    std::mt19937 random(73);
    std::uniform_int_distribution<int> pick(0, 9);
    const Tile tiles[] = {std::nullopt, "A", "B", "C"};
    for (int run = 0; run < 100; ++run) {
        // Every fourth run has no delay, which also covers machines that show straight from a
        // hover.
        Machine machine(run % 4 == 0 ? 0 : 0.5);
        double now = 0;
        for (int i = 0; i < 300; ++i) {
            // Time stands still or advances by at most 9/32 s and never goes back. Multiples of
            // 1/32 are exact in binary, so no rounding builds up.
            now += pick(random) / 32.0;
            // Of ten equally likely values, 0 to 4 hover, 5 and 6 report the panel, 7 and 8 tick,
            // and 9 dismisses.
            const int what = pick(random);
            if (what < 5) {
                machine.hover(tiles[pick(random) % 4], now);
            } else if (what < 7) {
                ASSERT_EQ(machine.panelHover(pick(random) % 2 == 0, now), std::nullopt);
            } else if (what < 9) {
                // Must be read before the tick, which may clear or replace the deadline it acts
                // on.
                const std::optional<double> deadline = machine.nextDeadline();
                const auto effect = machine.tick(now);
                // A due deadline is always acted on.
                if (deadline && now >= *deadline) {
                    ASSERT_TRUE(effect.has_value()) << "run " << run << ", event " << i;
                }
            } else {
                machine.dismiss();
            }
            // Read after the event, whichever it was, so the relations below must hold after every
            // single step. The first breach ends the test, since later steps would only repeat it.
            const State::Kind kind = machine.state().kind;
            const bool timed = kind == State::Kind::pending || kind == State::Kind::lingering;
            const bool visible = kind == State::Kind::showing || kind == State::Kind::lingering;
            ASSERT_EQ(machine.nextDeadline().has_value(), timed) << "run " << run << ", " << i;
            ASSERT_EQ(machine.visibleTile().has_value(), visible) << "run " << run << ", " << i;
            if (visible) {
                ASSERT_EQ(machine.visibleTile(), machine.state().tile);
            }
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
