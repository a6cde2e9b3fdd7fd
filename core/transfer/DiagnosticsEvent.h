// The values of the local diagnostics history: what changed (Kind), the states
// on either side (State), why (Reason), one recorded event, and an excerpt of
// the recent history. The recorder (DockDiagnostics) makes events; the journal
// (DockDiagnosticsJournal) keeps them as JSON lines.
//
//     diagnostics::Event event{.time = clock.wall(), .kind = diagnostics::Kind::application, ...};
//     nlohmann::json object = diagnostics::encode(event);   // exactly the nine keys
//     diagnostics::Event again = diagnostics::decodeEvent(object);
//
// Nothing in an event names a dock, a display, a path or a person: docks and
// displays are per-run numbers (0 for none).
#pragma once

#include "foundation/RawEnum.h"
#include "foundation/Uuid.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace moorlane::diagnostics {

enum class Kind {
    application,
    panelCreated,
    panelVisibility,
    panelParking,
    panelFade,
    arrivalPrediction,
    systemDockObservation,
    systemDockWindow,
    releaseDelay,
    locatorGrace,
    fullScreen,
    space,
    display,
    sleep,
    session,
    focus,
    clockRollback,
    queueOverflow,
};

enum class State { unknown, absent, visible, hidden, parked, active, inactive, pending, released };

enum class Reason {
    unknown,
    lifecycle,
    configuration,
    pointerPrediction,
    observedSystemDock,
    releaseTimer,
    locatorGrace,
    fullScreen,
    systemDockKept,
    waitingForPreset,
    shortcut,
    displayMissing,
    autoHide,
    reveal,
    animation,
    focus,
    clockRollback,
    capacity,
};

struct Event {
    // Wall-clock seconds since 1970.
    double time = 0;
    // Whole milliseconds of uptime since the recorder was made.
    std::uint64_t elapsedMS = 0;
    Uuid session;
    Kind kind = Kind::application;
    State before = State::unknown;
    State after = State::unknown;
    Reason reason = Reason::unknown;
    // Per-run numbers, 0 for none.
    std::int64_t dock = 0;
    std::int64_t display = 0;

    bool operator==(const Event &) const = default;
};

// An excerpt of the recent history.
struct Snapshot {
    std::string text;
    // The event lines in `text`.
    std::int64_t count = 0;
    // The events of the window that did not fit.
    std::int64_t omitted = 0;
    // False when no journal could give an excerpt.
    bool available = false;

    // The text, only when asked for and available.
    std::optional<std::string> includedText(bool include) const;
    bool operator==(const Snapshot &) const = default;
};

// The object with exactly the keys "after", "before", "display", "dock",
// "elapsedMS", "kind", "reason", "session" and "time".
nlohmann::json encode(const Event &event);
// Refuses (std::invalid_argument) anything but an object with exactly those
// keys, of those types, with known raw texts.
Event decodeEvent(const nlohmann::json &object);

} // namespace moorlane::diagnostics

namespace moorlane {

template <> struct RawEnumTable<diagnostics::Kind> {
    using K = diagnostics::Kind;
    static constexpr RawEnumEntry<K> entries[] = {MOORLANE_RAW_CASE(K, application),
                                                  MOORLANE_RAW_CASE(K, panelCreated),
                                                  MOORLANE_RAW_CASE(K, panelVisibility),
                                                  MOORLANE_RAW_CASE(K, panelParking),
                                                  MOORLANE_RAW_CASE(K, panelFade),
                                                  MOORLANE_RAW_CASE(K, arrivalPrediction),
                                                  MOORLANE_RAW_CASE(K, systemDockObservation),
                                                  MOORLANE_RAW_CASE(K, systemDockWindow),
                                                  MOORLANE_RAW_CASE(K, releaseDelay),
                                                  MOORLANE_RAW_CASE(K, locatorGrace),
                                                  MOORLANE_RAW_CASE(K, fullScreen),
                                                  MOORLANE_RAW_CASE(K, space),
                                                  MOORLANE_RAW_CASE(K, display),
                                                  MOORLANE_RAW_CASE(K, sleep),
                                                  MOORLANE_RAW_CASE(K, session),
                                                  MOORLANE_RAW_CASE(K, focus),
                                                  MOORLANE_RAW_CASE(K, clockRollback),
                                                  MOORLANE_RAW_CASE(K, queueOverflow)};
};

template <> struct RawEnumTable<diagnostics::State> {
    using S = diagnostics::State;
    static constexpr RawEnumEntry<S> entries[] = {
        MOORLANE_RAW_CASE(S, unknown),  MOORLANE_RAW_CASE(S, absent),
        MOORLANE_RAW_CASE(S, visible),  MOORLANE_RAW_CASE(S, hidden),
        MOORLANE_RAW_CASE(S, parked),   MOORLANE_RAW_CASE(S, active),
        MOORLANE_RAW_CASE(S, inactive), MOORLANE_RAW_CASE(S, pending),
        MOORLANE_RAW_CASE(S, released)};
};

template <> struct RawEnumTable<diagnostics::Reason> {
    using R = diagnostics::Reason;
    static constexpr RawEnumEntry<R> entries[] = {MOORLANE_RAW_CASE(R, unknown),
                                                  MOORLANE_RAW_CASE(R, lifecycle),
                                                  MOORLANE_RAW_CASE(R, configuration),
                                                  MOORLANE_RAW_CASE(R, pointerPrediction),
                                                  MOORLANE_RAW_CASE(R, observedSystemDock),
                                                  MOORLANE_RAW_CASE(R, releaseTimer),
                                                  MOORLANE_RAW_CASE(R, locatorGrace),
                                                  MOORLANE_RAW_CASE(R, fullScreen),
                                                  MOORLANE_RAW_CASE(R, systemDockKept),
                                                  MOORLANE_RAW_CASE(R, waitingForPreset),
                                                  MOORLANE_RAW_CASE(R, shortcut),
                                                  MOORLANE_RAW_CASE(R, displayMissing),
                                                  MOORLANE_RAW_CASE(R, autoHide),
                                                  MOORLANE_RAW_CASE(R, reveal),
                                                  MOORLANE_RAW_CASE(R, animation),
                                                  MOORLANE_RAW_CASE(R, focus),
                                                  MOORLANE_RAW_CASE(R, clockRollback),
                                                  MOORLANE_RAW_CASE(R, capacity)};
};

} // namespace moorlane
