// What an action tile does when it is clicked: one action, or a sequence of up to 20 actions
// with pauses between them.
//
//     DockAction volume(DockActionKind::volumeUp);
//     DockAction macro(DockActionKind::sequence, std::nullopt,
//                      std::vector<DockActionStep>{{DockAction(DockActionKind::copy), 0.5},
//                                                  {DockAction(DockActionKind::paste)}});
//
// The constructors and the JSON reader normalise: only a sequence carries steps, a step's
// action is never a sequence, an eject or the launcher (so sequences never nest), a sequence
// keeps at most 20 steps, and a pause lies within 0.1 ... 10 seconds or is absent. Fields may
// be assigned freely afterwards; whoever assigns them is responsible for keeping to those
// rules (the document's validation refuses what breaks them).
#pragma once

#include "core/environment/Availability.h"
#include "core/environment/RuntimeEnvironment.h"
#include "foundation/Coding.h"
#include "foundation/RawEnum.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

enum class DockActionKind {
    volumeUp,
    volumeDown,
    toggleMute,
    brightnessUp,
    brightnessDown,
    copy,
    paste,
    undo,
    redo,
    audioOutput,
    audioInput,
    ejectVolumes,
    sequence,
    launcher,
};

template <> struct RawEnumTable<DockActionKind> {
    static constexpr RawEnumEntry<DockActionKind> entries[] = {
        MOORLANE_RAW_CASE(DockActionKind, volumeUp),
        MOORLANE_RAW_CASE(DockActionKind, volumeDown),
        MOORLANE_RAW_CASE(DockActionKind, toggleMute),
        MOORLANE_RAW_CASE(DockActionKind, brightnessUp),
        MOORLANE_RAW_CASE(DockActionKind, brightnessDown),
        MOORLANE_RAW_CASE(DockActionKind, copy),
        MOORLANE_RAW_CASE(DockActionKind, paste),
        MOORLANE_RAW_CASE(DockActionKind, undo),
        MOORLANE_RAW_CASE(DockActionKind, redo),
        MOORLANE_RAW_CASE(DockActionKind, audioOutput),
        MOORLANE_RAW_CASE(DockActionKind, audioInput),
        MOORLANE_RAW_CASE(DockActionKind, ejectVolumes),
        MOORLANE_RAW_CASE(DockActionKind, sequence),
        MOORLANE_RAW_CASE(DockActionKind, launcher)};
};

// The editing commands, which are sent as keystrokes to the front application.
constexpr bool requiresKeyboardCommands(DockActionKind kind) {
    return kind == DockActionKind::copy || kind == DockActionKind::paste ||
           kind == DockActionKind::undo || kind == DockActionKind::redo;
}

// Whether an action of this kind can run in the given environment.
Availability availability(DockActionKind kind, const RuntimeEnvironment &environment);

struct DockActionStep;

struct DockAction {
    static constexpr std::int64_t maximumSteps = 20;

    DockActionKind kind;
    // The audio device an audioOutput or audioInput action selects; kept for every kind.
    std::optional<std::string> deviceUID;
    // Present only for a sequence.
    std::optional<std::vector<DockActionStep>> steps;

    // Overloads instead of default arguments: a default step list here would need
    // DockActionStep complete before it is declared.
    explicit DockAction(DockActionKind kind);
    DockAction(DockActionKind kind, std::optional<std::string> deviceUID);
    DockAction(DockActionKind kind, std::optional<std::string> deviceUID,
               std::optional<std::vector<DockActionStep>> steps);

    // The steps, or an empty list when there are none.
    const std::vector<DockActionStep> &sequenceSteps() const;

    friend bool operator==(const DockAction &a, const DockAction &b);

    void encode(Encoder &encoder) const;
    static DockAction decode(const Decoder &decoder);
};

struct DockActionStep {
    static constexpr double minimumPause = 0.1; // seconds
    static constexpr double maximumPause = 10;

    DockAction action;
    // Seconds to wait after this step before the next one.
    std::optional<double> pause;

    DockActionStep(DockAction action, std::optional<double> pause = std::nullopt);

    friend bool operator==(const DockActionStep &, const DockActionStep &) = default;

    void encode(Encoder &encoder) const;
    static DockActionStep decode(const Decoder &decoder);
};

// Runs the steps of a sequence in order.
class DockActionSequence {
  public:
    DockActionSequence() = delete;

    struct Failure {
        std::int64_t step;  // counted from 1
        std::int64_t count; // steps in the sequence
        std::exception_ptr error;
    };

    // Performs one action; throws when it fails.
    using Execute = std::function<void(const DockAction &)>;
    // Waits `seconds`, then calls `resume` once (later, or before returning).
    using Pause = std::function<void(double seconds, std::function<void()> resume)>;
    // Receives nothing after the last step, or the failure of the step that stopped the run.
    using Completion = std::function<void(std::optional<Failure>)>;

    // Executes each step's action; after a step with a pause that is not the last, waits through
    // `pause` before going on. The first failing step ends the run. `completion` is called
    // exactly once, unless a pause never resumes.
    static void run(std::vector<DockActionStep> steps, Execute execute, Pause pause,
                    Completion completion);
};

} // namespace moorlane
