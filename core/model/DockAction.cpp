/*
 * Keeps dock actions well formed and runs the steps of a sequence one after another. Decoding ends
 * in the same constructors that code uses to build actions, so both get the same cleaning of steps
 * and pauses. A run keeps its state in a shared object that the resume callbacks hold, so it
 * outlives the call that began it while a pause is pending. It reports its end through the
 * completion, either after the last step or at the first step that throws.
 */
#include "core/model/DockAction.h"

#include "foundation/Unicode.h"
#include "core/model/DecodeLedger.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace moorlane {

Availability availability(DockActionKind kind, const RuntimeEnvironment &environment) {
    // Answered before the keyboard test, so the result for this kind depends on the sandbox alone.
    if (kind == DockActionKind::ejectVolumes) {
        return environment.sandboxed()
                   ? Availability::unavailable(Unavailability::notVerifiedInSandbox)
                   : Availability::available();
    }
    if (requiresKeyboardCommands(kind)) {
        return environment.usable(Capability::keyboardCommands);
    }
    return Availability::available();
}

namespace {

// Refusing a sequence as a step keeps sequences one level deep.
bool mayBeStep(DockActionKind kind) {
    return kind != DockActionKind::sequence && kind != DockActionKind::ejectVolumes &&
           kind != DockActionKind::launcher;
}

std::optional<std::vector<DockActionStep>>
normalizedSteps(DockActionKind kind, std::optional<std::vector<DockActionStep>> steps) {
    // A sequence without a list stays without one, while a list whose steps are all refused stays
    // present but empty. Comparing actions tells the two apart.
    if (kind != DockActionKind::sequence || !steps) {
        return std::nullopt;
    }
    // Filtering comes before trimming, so refused steps take no place from the others: with one
    // refused among maximumSteps + 1, all the rest stay.
    std::erase_if(*steps, [](const DockActionStep &step) { return !mayBeStep(step.action.kind); });
    if (steps->size() > static_cast<std::size_t>(DockAction::maximumSteps)) {
        steps->erase(steps->begin() + DockAction::maximumSteps, steps->end());
    }
    return steps;
}

std::optional<double> normalizedPause(std::optional<double> pause) {
    // Zero, negative and non-finite pauses count as no pause, whereas a tiny positive one is
    // raised to the minimum below.
    if (!pause || !std::isfinite(*pause) || *pause <= 0) {
        return std::nullopt;
    }
    return std::clamp(*pause, DockActionStep::minimumPause, DockActionStep::maximumPause);
}

// Reads an action. A step's action is read with `readSteps` false: it may never carry steps,
// and reading them would let a crafted document nest sequences until the stack runs out.
DockAction decodeAction(const Decoder &decoder, bool readSteps) {
    auto kind = decoder.decode<DockActionKind>("kind");
    auto deviceUID = decoder.decodeIfPresent<std::string>("deviceUID");
    std::optional<std::vector<DockActionStep>> steps;
    // A sequence met as a step is still read, but without its steps; the enclosing action's
    // constructor then removes it, with no entry in the ledger.
    if (readSteps && kind == DockActionKind::sequence) {
        if (auto list = decoder.ifPresent("steps")) {
            steps = decodeLossyList<DockActionStep>(*list);
        }
    }
    return DockAction(kind, std::move(deviceUID), std::move(steps));
}

} // namespace

DockAction::DockAction(DockActionKind kind) : kind(kind) {}

DockAction::DockAction(DockActionKind kind, std::optional<std::string> deviceUID)
    : kind(kind), deviceUID(std::move(deviceUID)) {}

DockAction::DockAction(DockActionKind kind, std::optional<std::string> deviceUID,
                       std::optional<std::vector<DockActionStep>> steps)
    : kind(kind), deviceUID(std::move(deviceUID)), steps(normalizedSteps(kind, std::move(steps))) {}

const std::vector<DockActionStep> &DockAction::sequenceSteps() const {
    // Shared by all actions without steps, so that a reference can be returned in either case.
    static const std::vector<DockActionStep> none;
    return steps ? *steps : none;
}

bool operator==(const DockAction &a, const DockAction &b) {
    // After this test both device texts are present or both absent, which lets the last line
    // dereference the two after checking one.
    if (a.kind != b.kind || a.deviceUID.has_value() != b.deviceUID.has_value() ||
        a.steps != b.steps) {
        return false;
    }
    return !a.deviceUID || unicode::textEquals(*a.deviceUID, *b.deviceUID);
}

void DockAction::encode(Encoder &encoder) const {
    // In the order the names are stored in, which then needs no sorting.
    encoder.encodeIfPresent("deviceUID", deviceUID);
    encoder.encode("kind", kind);
    encoder.encodeIfPresent("steps", steps);
}

DockAction DockAction::decode(const Decoder &decoder) { return decodeAction(decoder, true); }

DockActionStep::DockActionStep(DockAction action, std::optional<double> pause)
    : action(std::move(action)), pause(normalizedPause(pause)) {}

void DockActionStep::encode(Encoder &encoder) const {
    encoder.encode("action", action);
    encoder.encodeIfPresent("pause", pause);
}

DockActionStep DockActionStep::decode(const Decoder &decoder) {
    DockAction action = decodeAction(decoder["action"], false);
    std::optional<double> pause;
    // A pause that is not a number is ignored, so the step is kept without a pause instead of
    // failing to decode.
    if (auto member = decoder.ifPresent("pause"); member && member->isNumber()) {
        pause = member->as<double>();
    }
    return DockActionStep(std::move(action), pause);
}

namespace {

// The state of one run, shared between the loop and the resume callbacks. Its flags are plain
// values, so a resume must not run at the same time as the loop.
struct SequenceRun {
    std::vector<DockActionStep> steps;
    DockActionSequence::Execute execute;
    DockActionSequence::Pause pause;
    DockActionSequence::Completion completion;
    // Index of the step to run next; it moves on before the step executes, so a resume starts at
    // the following one.
    std::size_t next = 0;
    bool waiting = false;
    // True while the pause function has not returned yet; tells a resume whether the loop is still
    // on the stack.
    bool insidePause = false;
    bool resumedInsidePause = false;
};

// Runs steps until the sequence ends or has to wait. A pause that resumes before it returns
// continues this loop instead of nesting a call per step.
void advance(const std::shared_ptr<SequenceRun> &run) {
    const std::size_t count = run->steps.size();
    while (run->next < count) {
        const std::size_t index = run->next++;
        const DockActionStep &step = run->steps[index];
        try {
            run->execute(step.action);
        } catch (...) {
            // The step is reported counting from 1: a throw at index 2 of five steps gives 3 of 5.
            // The remaining steps are not run.
            run->completion(DockActionSequence::Failure{static_cast<std::int64_t>(index + 1),
                                                        static_cast<std::int64_t>(count),
                                                        std::current_exception()});
            return;
        }
        // A pause after the last step has nothing to delay, so it is passed over and the
        // completion follows at once.
        if (!step.pause || index + 1 == count) {
            continue;
        }
        // The flags are set before the call, because the pause function may resume before it
        // returns.
        run->waiting = true;
        run->insidePause = true;
        run->resumedInsidePause = false;
        run->pause(*step.pause, [run] {
            if (!run->waiting) {
                return; // a second call of the same resume
            }
            run->waiting = false;
            if (run->insidePause) {
                run->resumedInsidePause = true;
            } else {
                advance(run);
            }
        });
        // From here on a resume has to call advance itself, as this loop is about to end unless
        // the resume has already come.
        run->insidePause = false;
        if (!run->resumedInsidePause) {
            return; // the resume call carries on
        }
    }
    // Also reached at once for an empty list, so the completion can be called before run returns.
    run->completion(std::nullopt);
}

} // namespace

void DockActionSequence::run(std::vector<DockActionStep> steps, Execute execute, Pause pause,
                             Completion completion) {
    auto state = std::make_shared<SequenceRun>();
    state->steps = std::move(steps);
    state->execute = std::move(execute);
    state->pause = std::move(pause);
    state->completion = std::move(completion);
    advance(state);
}

} // namespace moorlane
