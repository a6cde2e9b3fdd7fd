// Per-machine state: what belongs to this machine and this user and must not travel with the
// settings document, its exports or its presets (answers given once, what was last seen of the
// macOS Dock and the displays, a file bookmark, consents, review and version bookkeeping). It is
// kept in the application's user defaults under fixed keys, and every reader and writer goes
// through here.
//
//     MachineState::set(true, MachineState::Key::explainedSystemDockArrival);
//     if (MachineState::optionalBool(MachineState::Key::localDiagnosticsEnabled) != false) ...
//
// Until the application's launch switches `persists` on, values live in this process's memory
// only and the defaults are never touched: a control call never writes the application's
// defaults. A stored value of another type than the reader asks for reads as absent; stored
// numbers read as text where text is asked for. Main thread.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/RawEnum.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class MachineState {
  public:
    MachineState() = delete;

    enum class Key {
        hideSystemDockConfirmed,
        pinSystemDockConfirmed,
        screenCaptureDeclined,
        lastEvaluatedDisplaySet,
        lastSystemDockEdge,
        explainedSystemDockArrival,
        systemDockFileBookmark,
        reviewFirstUseDay,
        reviewLastActiveDay,
        reviewActiveDays,
        reviewAskedVersion,
        lastLaunchedVersion,
        weatherTransferConsent,
        localDiagnosticsEnabled,
        declinedMoveToApplicationsPath,
    };

    // Values go to the user defaults; false (memory only) until the launch sets it.
    static bool persists();
    static void setPersists(bool persists);
    // Empties the memory of a process that does not persist.
    static void forgetMemory();

    // False when missing or not a flag.
    static bool boolean(Key key);
    // Nothing when missing or not a flag.
    static std::optional<bool> optionalBool(Key key);
    // A text, or a stored number as text; nothing otherwise.
    static std::optional<std::string> string(Key key);
    // A list of texts; nothing when missing or anything else.
    static std::optional<std::vector<std::string>> strings(Key key);
    static std::optional<Bytes> data(Key key);

    // Nothing removes the key.
    static void set(bool value, Key key);
    static void set(const std::optional<std::string> &value, Key key);
    static void set(const char *value, Key key) { set(std::optional<std::string>(value), key); }
    static void set(const std::optional<Bytes> &value, Key key);
    static void set(const std::optional<std::vector<std::string>> &value, Key key);
};

template <> struct RawEnumTable<MachineState::Key> {
    using Key = MachineState::Key;
    static constexpr RawEnumEntry<Key> entries[] = {
        MOORLANE_RAW_CASE(Key, hideSystemDockConfirmed),
        MOORLANE_RAW_CASE(Key, pinSystemDockConfirmed),
        MOORLANE_RAW_CASE(Key, screenCaptureDeclined),
        MOORLANE_RAW_CASE(Key, lastEvaluatedDisplaySet),
        MOORLANE_RAW_CASE(Key, lastSystemDockEdge),
        MOORLANE_RAW_CASE(Key, explainedSystemDockArrival),
        MOORLANE_RAW_CASE(Key, systemDockFileBookmark),
        MOORLANE_RAW_CASE(Key, reviewFirstUseDay),
        MOORLANE_RAW_CASE(Key, reviewLastActiveDay),
        MOORLANE_RAW_CASE(Key, reviewActiveDays),
        MOORLANE_RAW_CASE(Key, reviewAskedVersion),
        MOORLANE_RAW_CASE(Key, lastLaunchedVersion),
        MOORLANE_RAW_CASE(Key, weatherTransferConsent),
        MOORLANE_RAW_CASE(Key, localDiagnosticsEnabled),
        MOORLANE_RAW_CASE(Key, declinedMoveToApplicationsPath),
    };
};

} // namespace moorlane
