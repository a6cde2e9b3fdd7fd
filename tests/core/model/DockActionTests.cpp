/*
 * Checks dock actions from construction to execution: the rules a value keeps for its steps and
 * pauses, its JSON form, its availability by environment, and the running of a sequence. The
 * constructor tests fix the rules first, and the reading tests then expect JSON to end in the same
 * normalised values. Availability is tested on kinds alone. The sequence tests drive the runner
 * through Recorder, which stands in for executing, waiting and completing, so no real time passes.
 */
#include "core/model/DockAction.h"

#include "core/model/DecodeLedger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using K = DockActionKind;

// Goes through the constructor, so the pause has already been normalised when a test sees the
// step.
DockActionStep step(K kind, std::optional<double> pause = std::nullopt) {
    return DockActionStep(DockAction(kind), pause);
}

// Reduces an action to the kinds of its steps. An absent list and an empty one look the same here,
// which is why the tests check the optional separately.
std::vector<K> kindsOf(const DockAction &action) {
    std::vector<K> kinds;
    for (const auto &s : action.sequenceSteps()) {
        kinds.push_back(s.action.kind);
    }
    return kinds;
}

// Steps belong to sequences alone, and a sequence may not hold sequences, ejects or launchers.
// Unwanted kinds are removed before the list is cut to 20, so they do not use up places.
TEST(DockAction, StepListRule) {
    std::vector<DockActionStep> mixed;
    std::vector<K> expected;
    for (int i = 0; i < 25; ++i) {
        // Places launchers at 3, 11 and 19, which leaves 22 other steps. The first 20 of those end
        // at index 22, so cutting to 20 before filtering would give a shorter list.
        const K kind = i % 8 == 3 ? K::launcher : (i % 2 == 0 ? K::volumeUp : K::copy);
        mixed.push_back(step(kind));
        if (kind != K::launcher && expected.size() < 20) {
            expected.push_back(kind);
        }
    }
    // Guards the test's own expectation, since a launcher in it would hide a missing filter.
    ASSERT_EQ(std::count(expected.begin(), expected.end(), K::launcher), 0);

    DockAction nested(K::sequence, std::nullopt, std::vector<DockActionStep>{step(K::copy)});
    const struct {
        const char *name;
        DockAction action;
        bool hasSteps;
        std::vector<K> kinds;
    } cases[] = {
        {"other kinds have none",
         DockAction(K::volumeUp, std::nullopt, std::vector<DockActionStep>(3, step(K::copy))),
         false,
         {}},
        {"25 with 3 launchers keeps the first 20 others",
         DockAction(K::sequence, std::nullopt, mixed), true, expected},
        {"an empty list stays present",
         DockAction(K::sequence, std::nullopt, std::vector<DockActionStep>{}),
         true,
         {}},
        {"no list stays absent", DockAction(K::sequence), false, {}},
        {"nested sequences, ejects and launchers go",
         DockAction(K::sequence, std::nullopt,
                    std::vector<DockActionStep>{DockActionStep(nested), step(K::ejectVolumes),
                                                step(K::paste), step(K::launcher),
                                                step(K::audioInput)}),
         true,
         {K::paste, K::audioInput}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.action.steps.has_value(), c.hasSteps);
        EXPECT_EQ(kindsOf(c.action), c.kinds);
    }
    // The device is kept for a kind other than the audio ones too; steps, by contrast, are cleared
    // by kind.
    EXPECT_EQ(DockAction(K::copy, "device-1").deviceUID, "device-1");
}

// A kept pause lies between 0.1 and 10 seconds. Zero, negative and non-finite values mean no
// pause, even positive infinity, which is not cut to 10; 0.05 is raised to 0.1 and 12 is lowered
// to 10.
TEST(DockAction, PauseRule) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<double> given, kept;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {0.0, std::nullopt},
        {-1.0, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {std::nan(""), std::nullopt},
        {0.05, 0.1},
        {0.1, 0.1},
        {2.5, 2.5},
        {10.0, 10.0},
        {10.5, 10.0},
        {12.0, 10.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given ? std::to_string(*c.given) : "absent");
        EXPECT_EQ(step(K::copy, c.given).pause, c.kept);
    }
}

// The first pair is one accented letter against a plain letter with a combining accent: different
// bytes, equal text. Letter case still counts, and so does an absent list against an empty one.
TEST(DockAction, EqualityComparesTextsByCanonicalEquivalence) {
    EXPECT_EQ(DockAction(K::audioOutput, "caf\u00e9"), DockAction(K::audioOutput, "cafe\u0301"));
    EXPECT_NE(DockAction(K::audioOutput, "a"), DockAction(K::audioOutput, "A"));
    EXPECT_NE(DockAction(K::audioOutput, "a"), DockAction(K::audioOutput));
    EXPECT_NE(DockAction(K::sequence, std::nullopt, std::vector<DockActionStep>{}),
              DockAction(K::sequence));
}

// Without a ledger an unreadable step makes the whole read throw; with one, the step is dropped
// and recorded.
DockAction read(std::string_view text, DecodeLedger *ledger = nullptr) {
    return decodeValue<DockAction>(parseDocument(text), DecodeContext{ledger});
}

// Checks both directions with the same text. The steps given to volumeUp were already cleared by
// the constructor, so no "steps" key is written, while an empty list of a sequence is written as
// [].
TEST(DockAction, WritesOnlyWhatIsPresent) {
    const struct {
        DockAction action;
        const char *json;
    } cases[] = {
        {DockAction(K::volumeUp, std::nullopt, std::vector<DockActionStep>(3, step(K::copy))),
         R"({"kind":"volumeUp"})"},
        {DockAction(K::copy, "dev"), R"({"deviceUID":"dev","kind":"copy"})"},
        {DockAction(K::sequence, std::nullopt,
                    std::vector<DockActionStep>{step(K::undo, 1.5), step(K::redo)}),
         R"({"kind":"sequence","steps":[{"action":{"kind":"undo"},"pause":1.5},)"
         R"({"action":{"kind":"redo"}}]})"},
        {DockAction(K::sequence, std::nullopt, std::vector<DockActionStep>{}),
         R"({"kind":"sequence","steps":[]})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(writeCompact(encodeValue(c.action)), c.json);
        EXPECT_EQ(read(c.json), c.action);
    }
}

// Leniency depends on the field: a pause of the wrong type counts as absent, and steps are not
// looked at for other kinds. In the case of nested steps, the malformed object under "copy" would
// be a type error if it were read; the inner sequence is readable, but the step rule then removes
// it.
TEST(DockAction, ReadsLeniently) {
    const struct {
        const char *name;
        const char *json;
        DockAction expected;
    } cases[] = {
        {"steps of another kind are ignored unread", R"({"kind":"launcher","steps":7})",
         DockAction(K::launcher)},
        {"null steps and device", R"({"kind":"sequence","steps":null,"deviceUID":null})",
         DockAction(K::sequence)},
        {"a pause that is text counts as absent",
         R"({"kind":"sequence","steps":[{"action":{"kind":"copy"},"pause":"2"}]})",
         DockAction(K::sequence, std::nullopt, std::vector<DockActionStep>{step(K::copy)})},
        {"pauses are normalised",
         R"({"kind":"sequence","steps":[{"action":{"kind":"copy"},"pause":0},)"
         R"({"action":{"kind":"paste"},"pause":30}]})",
         DockAction(K::sequence, std::nullopt,
                    std::vector<DockActionStep>{step(K::copy), step(K::paste, 10.0)})},
        {"a step's own steps are never read",
         R"({"kind":"sequence","steps":[{"action":{"kind":"copy","steps":{"bad":1}}},)"
         R"({"action":{"kind":"sequence","steps":[{"action":{"kind":"undo"}}]}}]})",
         DockAction(K::sequence, std::nullopt, std::vector<DockActionStep>{step(K::copy)})},
        {"device kept for any kind", R"({"kind":"copy","deviceUID":"x"})",
         DockAction(K::copy, "x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.json), c.expected);
    }
}

TEST(DockAction, ReadingFailures) {
    const struct {
        const char *json;
        DecodingError::Kind kind;
        // For a missing key this is the path of the object that lacks it, so a missing "action"
        // gives steps[0]. For a bad value the path includes the key itself.
        const char *path;
    } cases[] = {
        {R"({"kind":"volumeup"})", DecodingError::Kind::dataCorrupted, "kind"},
        {R"({"deviceUID":"x"})", DecodingError::Kind::keyNotFound, ""},
        {R"({"kind":"audioOutput","deviceUID":5})", DecodingError::Kind::typeMismatch, "deviceUID"},
        {R"({"kind":"sequence","steps":{}})", DecodingError::Kind::typeMismatch, "steps"},
        {R"({"kind":"sequence","steps":[{"pause":1}]})", DecodingError::Kind::keyNotFound,
         "steps[0]"},
        {R"({"kind":"sequence","steps":[{"action":{"kind":"nope"}}]})",
         DecodingError::Kind::dataCorrupted, "steps[0].action.kind"},
        {R"([])", DecodingError::Kind::typeMismatch, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            read(c.json);
            // Non-fatal, so the remaining cases still run after one that was wrongly accepted.
            ADD_FAILURE() << "read";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(renderCodingPath(error.codingPath()), c.path);
        }
    }
}

// Separates two ways a step can vanish. Steps 0 and 2 cannot be read and are counted; the launcher
// in step 3 is readable and is removed by the step rule, so it leaves no trace in the ledger.
TEST(DockAction, StepsThatCannotBeReadAreDroppedIntoTheLedger) {
    DecodeLedger ledger;
    const DockAction action =
        read(R"({"kind":"sequence","steps":[{"pause":1},{"action":{"kind":"copy"}},)"
             R"({"action":{"kind":"teleport"}},{"action":{"kind":"launcher"}}]})",
             &ledger);
    EXPECT_EQ(kindsOf(action), std::vector<K>{K::copy});
    EXPECT_EQ(ledger.dropped(), 2);
    ASSERT_EQ(ledger.issues().size(), 2u);
    EXPECT_EQ(ledger.issues()[0].path, "steps[0]");
    EXPECT_EQ(ledger.issues()[1].path, "steps[2]");
}

// A document that nests sequences 100,000 deep must neither overflow the stack nor be read
// into nested steps.
TEST(DockAction, DeepNestingIsRefusedOrFlattened) {
    constexpr int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i) {
        // Each level opens an object, an array and a step object, which the matching "}]}" closes
        // in reverse, so the text is well formed and depth is the only reason to refuse it.
        text += R"({"kind":"sequence","steps":[{"action":)";
    }
    text += R"({"kind":"copy"})";
    for (int i = 0; i < depth; ++i) {
        text += "}]}";
    }
    EXPECT_THROW(read(text), DecodingError);

    // Built directly, the way a caller holding a value might hand it over.
    nlohmann::json root = {{"kind", "sequence"}, {"steps", nlohmann::json::array()}};
    // Points at the innermost steps array and moves one level down per turn. This builds the
    // nesting without recursion, and the pointer stays valid because an array gets no further
    // elements once it has been left.
    nlohmann::json *steps = &root["steps"];
    for (int i = 0; i < depth; ++i) {
        steps->push_back({{"action", {{"kind", "sequence"}, {"steps", nlohmann::json::array()}}}});
        steps = &(*steps)[0]["action"]["steps"];
    }
    steps->push_back({{"action", {{"kind", "copy"}}}});

    DecodeLedger ledger;
    // The outer sequence reads its one step without that step's own steps, so depth does not
    // matter. The step is itself a sequence and is removed by rule, which leaves an empty list and
    // no recorded drop.
    const auto action = decodeValue<DockAction>(root, DecodeContext{&ledger});
    EXPECT_EQ(action, DockAction(K::sequence, std::nullopt, std::vector<DockActionStep>{}));
    EXPECT_EQ(ledger.dropped(), 0);
}

// The sandbox outranks the permission: copy is refused there outright, while redo outside it asks
// for accessibility when that is not granted. Ejecting volumes needs no permission outside but is
// unavailable inside, for a reason of its own.
TEST(DockAction, AvailabilityByKind) {
    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    RuntimeFacts trusted;
    trusted.accessibilityTrusted = true;
    const RuntimeEnvironment inSandbox(sandboxed), outside(trusted), untrusted(RuntimeFacts{});

    EXPECT_EQ(availability(K::ejectVolumes, inSandbox),
              Availability::unavailable(Unavailability::notVerifiedInSandbox));
    EXPECT_EQ(availability(K::ejectVolumes, untrusted), Availability::available());
    EXPECT_EQ(availability(K::copy, inSandbox), Availability::unavailable(Unavailability::sandbox));
    EXPECT_EQ(availability(K::redo, untrusted),
              Availability::needsPermission(Permission::accessibility));
    EXPECT_EQ(availability(K::paste, outside), Availability::available());
    EXPECT_EQ(availability(K::volumeUp, inSandbox), Availability::available());
    // Walks through each kind, so a kind added later must be sorted into the right group here.
    for (const auto &entry : rawEnumEntries<K>()) {
        const bool editing = entry.raw == "copy" || entry.raw == "paste" || entry.raw == "undo" ||
                             entry.raw == "redo";
        EXPECT_EQ(requiresKeyboardCommands(entry.value), editing) << entry.raw;
    }
}

// Records what a run did; pauses are held until the test resumes them.
struct Recorder {
    std::vector<K> executed;
    std::vector<double> waited;
    // Held resume calls, in the order the pauses began.
    std::vector<std::function<void()>> pending;
    // The outer optional tells whether the run has completed, the inner one whether it failed.
    // Empty outside means still running; set outside but empty inside means success.
    std::optional<std::optional<DockActionSequence::Failure>> result;
    // The kind that throws when executed. The runs below contain no launcher, so by default
    // nothing fails.
    K failing = K::launcher;

    // The callbacks capture this object by pointer, so the recorder must outlive the run and any
    // resume still held.
    void run(std::vector<DockActionStep> steps, bool resumeAtOnce) {
        DockActionSequence::run(
            std::move(steps),
            [this](const DockAction &action) {
                // Recorded before the throw, so a failing step appears in the list as well.
                executed.push_back(action.kind);
                if (action.kind == failing) {
                    throw std::runtime_error("device gone");
                }
            },
            [this, resumeAtOnce](double seconds, std::function<void()> resume) {
                waited.push_back(seconds);
                if (resumeAtOnce) {
                    resume();
                    resume(); // a second call must change nothing
                } else {
                    pending.push_back(std::move(resume));
                }
            },
            [this](std::optional<DockActionSequence::Failure> failure) {
                // Completion must come exactly once; a second call fails the test and leaves the
                // first result in place.
                ASSERT_FALSE(result.has_value()) << "completed twice";
                result = std::move(failure);
            });
    }
};

// The same steps run with pauses that resume inside the wait call and with pauses resumed later.
// Only 1.5 and 0.5 are waited for: volumeUp has no pause, and the 4 seconds after the last step
// have nothing to separate.
TEST(DockActionSequence, RunsInOrderAndWaitsBetweenSteps) {
    for (bool resumeAtOnce : {true, false}) {
        SCOPED_TRACE(resumeAtOnce ? "synchronous pauses" : "deferred pauses");
        Recorder recorder;
        recorder.run({step(K::copy, 1.5), step(K::volumeUp), step(K::paste, 0.5), step(K::undo, 4)},
                     resumeAtOnce);
        while (!recorder.pending.empty()) {
            EXPECT_FALSE(recorder.result.has_value());
            // Moved out and erased before the call, because resuming can run on to the next pause
            // and append to this vector while the function is still executing.
            auto resume = std::move(recorder.pending.front());
            recorder.pending.erase(recorder.pending.begin());
            resume();
        }
        EXPECT_EQ(recorder.executed, (std::vector<K>{K::copy, K::volumeUp, K::paste, K::undo}));
        EXPECT_EQ(recorder.waited, (std::vector<double>{1.5, 0.5}));
        ASSERT_TRUE(recorder.result.has_value());
        EXPECT_FALSE(recorder.result->has_value());
    }
}

// The failing step ends the run before its own pause of 2 seconds, so nothing is waited for and
// undo is never executed.
TEST(DockActionSequence, StopsAtTheFirstFailure) {
    Recorder recorder;
    recorder.failing = K::paste;
    recorder.run({step(K::copy), step(K::paste, 2), step(K::undo)}, true);
    EXPECT_EQ(recorder.executed, (std::vector<K>{K::copy, K::paste}));
    EXPECT_TRUE(recorder.waited.empty());
    ASSERT_TRUE(recorder.result && recorder.result->has_value());
    const auto &failure = **recorder.result;
    // Steps are numbered from 1, and the count is the full length of the list, not the number
    // executed.
    EXPECT_EQ(failure.step, 2);
    EXPECT_EQ(failure.count, 3);
    // The original exception is carried along, so its type can still be recovered by rethrowing
    // it.
    EXPECT_THROW(std::rethrow_exception(failure.error), std::runtime_error);
}

// Pauses are set to be deferred, yet the result is there when run returns: with no steps,
// completion waits for nothing.
TEST(DockActionSequence, EmptyListSucceedsAtOnce) {
    Recorder recorder;
    recorder.run({}, false);
    EXPECT_TRUE(recorder.executed.empty());
    ASSERT_TRUE(recorder.result.has_value());
    EXPECT_FALSE(recorder.result->has_value());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
