// The local event journal of the docks: what happened to a dock, a display or the application,
// from which state to which and why, kept in "diagnostics" beside the settings file for the
// support report. This is the journal's interface; the manager holds one only while the journal
// is open, and records nothing while it has none.
//
//     if (diagnostics) diagnostics->record(DockDiagnostics::Kind::panelCreated,
//                                          DockDiagnostics::State::absent,
//                                          DockDiagnostics::State::hidden,
//                                          DockDiagnostics::Reason::configuration,
//                                          dockID.string(), displayUUID);
#pragma once

#include "core/foundation/RawEnum.h"

#include <functional>
#include <optional>
#include <string>

namespace moorlane {

class DockDiagnostics {
  public:
    enum class Kind {
        application,
        space,
        display,
        sleep,
        session,
        focus,
        panelCreated,
        fullScreen
    };
    enum class State {
        unknown,
        absent,
        visible,
        hidden,
        parked,
        active,
        inactive,
        pending,
        released
    };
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

    virtual ~DockDiagnostics() = default;

    // Queues one event; returns at once.
    virtual void record(Kind kind, State before, State after, Reason reason,
                        const std::optional<std::string> &dockID,
                        const std::optional<std::string> &displayID) = 0;
    // Writes the pending events to the journal file before returning.
    virtual void flush() = 0;
    // Stops the journal, drops pending events and removes its folder; the completion runs on
    // the journal's queue with true when the folder no longer exists.
    virtual void stopAndErase(std::function<void(bool)> completion) = 0;
};

template <> struct RawEnumTable<DockDiagnostics::Reason> {
    using Reason = DockDiagnostics::Reason;
    static constexpr RawEnumEntry<Reason> entries[] = {
        MOORLANE_RAW_CASE(Reason, unknown),
        MOORLANE_RAW_CASE(Reason, lifecycle),
        MOORLANE_RAW_CASE(Reason, configuration),
        MOORLANE_RAW_CASE(Reason, pointerPrediction),
        MOORLANE_RAW_CASE(Reason, observedSystemDock),
        MOORLANE_RAW_CASE(Reason, releaseTimer),
        MOORLANE_RAW_CASE(Reason, locatorGrace),
        MOORLANE_RAW_CASE(Reason, fullScreen),
        MOORLANE_RAW_CASE(Reason, systemDockKept),
        MOORLANE_RAW_CASE(Reason, waitingForPreset),
        MOORLANE_RAW_CASE(Reason, shortcut),
        MOORLANE_RAW_CASE(Reason, displayMissing),
        MOORLANE_RAW_CASE(Reason, autoHide),
        MOORLANE_RAW_CASE(Reason, reveal),
        MOORLANE_RAW_CASE(Reason, animation),
        MOORLANE_RAW_CASE(Reason, focus),
        MOORLANE_RAW_CASE(Reason, clockRollback),
        MOORLANE_RAW_CASE(Reason, capacity)};
};

} // namespace moorlane
