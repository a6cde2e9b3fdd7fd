// What the engine adds around an operation that ran: change detection, the settings rules check,
// its warnings and the hand-over fields.
#include "control/engine/ControlEngine.h"
#include "control/foundation/OperationTable.h"
#include "tests/control/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::EngineTest;
using Outcome = ControlEngine::Outcome;

// Arguments that the engine accepts for set_mode_for_all. The handlers in these tests replace the
// operation and do not read the mode, so its value has no effect on the results.
const JSONObject modeArguments{{"mode", "mirrored"}};

// Makes repairs numbered from 1, so that texts and keys can be told apart in the results: the
// second one is key2, changed from 2 to 0, with the reason "text 2". A count of 0 gives an empty
// list.
std::vector<SettingsRepair> repairs(int count) {
    std::vector<SettingsRepair> list;
    for (int i = 1; i <= count; ++i) {
        list.push_back(
            {"key" + std::to_string(i), JSONValue(i), JSONValue(0), "text " + std::to_string(i)});
    }
    return list;
}

// The settings are compared before and after the handler; asking for changeable() settings, or
// flipping a switch that the engine puts back, does not make a change. Without a change, the old
// fault in iconSize is not judged and none of the prepared warning conditions speaks.
TEST(ControlEngineResultTests, NoChangeMeansNoRulesCheckAndNoChangeWarnings) {
    EngineTest test;
    // Everything that would warn about a change, and a document already outside the rules.
    test.settings.savePreset(1, "Desk");
    test.settings.didInitialImport = false;
    // Outside the rules from the start. The call still succeeds, which shows that the check is
    // skipped when nothing changed.
    test.settings.iconSize = 1000;
    test.context.settingsFileExists = false;
    test.environment->running = false;
    test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) -> Outcome {
        // The user's switch is not the operation's to change: undone, this is no change.
        call.changeable().assistantAccess = false;
        return {.summary = "Nothing to change: every dock shows the shared list."};
    });
    const DockSettings before = test.settings;
    const ControlResult result = test.call("set_mode_for_all", modeArguments);
    ASSERT_TRUE(result.ok()) << result.json().serialized();
    EXPECT_FALSE(result.changed);
    EXPECT_FALSE(result.dryRun);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(result.summary, "Nothing to change: every dock shows the shared list.");
    // Compares the whole settings value, so the faulty icon size must also come through
    // unrepaired.
    EXPECT_EQ(test.settings, before);
    EXPECT_TRUE(test.settings.assistantAccess);
}

// Restoring assistantAccess must not discard the rest of the handler's work: the icon size arrives
// in the settings, and that alone makes the call a change.
TEST(ControlEngineResultTests, TheSwitchIsRestoredBesideRealChanges) {
    EngineTest test;
    test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) -> Outcome {
        call.changeable().assistantAccess = false;
        call.changeable().iconSize = 50;
        return {.summary = "Changed."};
    });
    const ControlResult result = test.call("set_mode_for_all", modeArguments);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.changed);
    EXPECT_TRUE(test.settings.assistantAccess);
    EXPECT_EQ(test.settings.iconSize, 50);
}

// When a handler returns rawBytes, those bytes come back as the replacement, and the resulting
// settings are not held against the rules. An icon size of 1000, which is refused elsewhere in
// these tests, passes here.
TEST(ControlEngineResultTests, RawBytesAreAChangeHandedOverUnjudged) {
    EngineTest test;
    const Bytes earlier{'{', '"', 'x', '"', '}'};
    const DockItem target = DockItem::app("/Applications/Mail.app");
    test.handle("undo", [&](ControlEngine &, OperationCall &call) -> Outcome {
        // The restored settings may be outside the rules: the app repairs them on reading.
        call.changeable().iconSize = 1000;
        return {.summary = "Restored.",
                .rawBytes = earlier,
                .backupName = "settings.before-undo.json",
                .documentBytes = Bytes{'d'},
                .presetTargets = {target}};
    });
    const ControlResult result = test.call("undo");
    ASSERT_TRUE(result.ok()) << result.json().serialized();
    EXPECT_TRUE(result.changed);
    // From here on, each hand-over field of the outcome is found unaltered in the result; rawBytes
    // is the one that changes its name, to replacement.
    EXPECT_EQ(result.replacement, earlier);
    EXPECT_EQ(result.backupName, "settings.before-undo.json");
    EXPECT_EQ(result.documentBytes, Bytes{'d'});
    EXPECT_EQ(result.presetTargets, std::vector<DockItem>{target});
    EXPECT_EQ(test.settings.iconSize, 1000);

    // Without settings changed, the bytes alone are the change.
    EngineTest same;
    same.handle("undo", [&](ControlEngine &, OperationCall &) -> Outcome {
        return {.summary = "Restored.", .rawBytes = earlier};
    });
    EXPECT_TRUE(same.call("undo").changed);
}

// A fault is a value normalisation would repair; which part holds it decides whether the call
// brought it in.
struct RulesCase {
    const char *name;
    // Puts the settings into their state before the call, clean or already faulty. It runs outside
    // the engine, so the fault counts as found and not as caused by the operation.
    std::function<void(DockSettings &)> before;
    // What the operation does to the settings; its effect is judged against the state that
    // before() left.
    std::function<void(DockSettings &)> change;
    bool refused;
};

TEST(ControlEngineResultTests, TheRulesCheckRefusesFaultsInPartsThatWereWithinTheRules) {
    // Makes a function that damages the dock at the given index by adding a control character to
    // its display id. The inner lambda holds the index by value, so it outlives this call. The
    // test settings need at least two docks, since indexes 0 and 1 are used.
    const auto faultyDock = [](std::size_t index) {
        return [index](DockSettings &settings) { settings.docks[index].displayUUID += "\x01"; };
    };
    // The judgement is made per part, and each global option and each dock is a part of its own. A
    // fault is refused if its part was within the rules before: iconSize going from 1000 to 2000
    // passes, while a spacing of 99 beside the same old iconSize fault is refused.
    const RulesCase cases[] = {
        {"clean, a fault brought in", [](DockSettings &) {},
         [](DockSettings &s) { s.iconSize = 1000; }, true},
        {"clean, a valid change", [](DockSettings &) {}, [](DockSettings &s) { s.iconSize = 50; },
         false},
        {"a fault kept beside a valid change", [](DockSettings &s) { s.iconSize = 1000; },
         [](DockSettings &s) { s.spacing = 0.1; }, false},
        {"a faulty part changed and still faulty", [](DockSettings &s) { s.iconSize = 1000; },
         [](DockSettings &s) { s.iconSize = 2000; }, false},
        {"a fault kept, another part broken", [](DockSettings &s) { s.iconSize = 1000; },
         [](DockSettings &s) { s.spacing = 99; }, true},
        {"a faulty dock, another dock broken", faultyDock(0), faultyDock(1), true},
        {"a faulty dock, the same dock changed", faultyDock(0),
         [](DockSettings &s) { s.docks[0].edge = DockEdge::top; }, false},
        {"a faulty dock, a global option broken", faultyDock(0),
         [](DockSettings &s) { s.magnifiedSize = -5; }, true},
    };
    for (const RulesCase &row : cases) {
        SCOPED_TRACE(row.name);
        // New settings for each row, so that a fault from one row cannot count as already present
        // in the next.
        EngineTest test;
        row.before(test.settings);
        test.handle("set_mode_for_all", [&](ControlEngine &, OperationCall &call) -> Outcome {
            row.change(call.changeable());
            return {.summary = "Changed."};
        });
        const DockSettings before = test.settings;
        const ControlResult result = test.call("set_mode_for_all", modeArguments);
        EXPECT_EQ(result.ok(), !row.refused) << result.json().serialized();
        if (row.refused) {
            ASSERT_TRUE(result.error);
            // The complete error is compared, including the hint in the wording for tool calls;
            // the command-line wording has its own test.
            EXPECT_EQ(*result.error,
                      ControlError(ControlErrorCode::internalError,
                                   "The result does not satisfy the app's own settings rules and "
                                   "was not saved.",
                                   "Call get_state, check the limits in describe and try a "
                                   "smaller change."));
            // A refused change must leave nothing behind in the caller's settings, not even the
            // parts that were valid.
            EXPECT_EQ(test.settings, before);
        }
    }
}

// Calls the check directly, with the new settings first and the earlier ones second. Swapped, the
// faulty value would be the old state and no error would come.
TEST(ControlEngineResultTests, TheRulesHintSpeaksTheCommandLine) {
    EngineTest test;
    test.style = CallStyle::commandLine;
    EXPECT_THROW(
        {
            try {
                DockSettings faulty = test.settings;
                faulty.iconSize = 1000;
                test.engine().checkAgainstSettingsRules(faulty, test.settings);
            } catch (const ControlError &error) {
                EXPECT_EQ(error.hint, "Run radozov state, check the limits in radozov describe "
                                      "and try a smaller change.");
                // Passes the error on to EXPECT_THROW. The inner catch looks at the hint, and the
                // outer macro makes sure that an error came at all; without it, a check that
                // throws nothing would go unnoticed.
                throw;
            }
        },
        ControlError);
}

// Everything the engine warns about after a saved change, each warning once, in its order.
TEST(ControlEngineResultTests, EngineWarningsFollowTheOperationsOwnInOrder) {
    // Whether the macOS Dock's preferences can be read changes one of the six warnings, the one
    // about the first start; the other texts and the order must be the same in both rounds.
    for (const bool readsSystemDock : {true, false}) {
        SCOPED_TRACE(readsSystemDock);
        EngineTest test;
        test.environment->facts.systemDockPreferencesReadable = readsSystemDock;
        test.environment->running = false;
        // Stores the current screen in slot 1, so the screen matches a preset until the handler
        // changes the icon size.
        test.settings.savePreset(1, "Desk");
        test.settings.didInitialImport = false;
        test.context.dropped = 2;
        test.context.repairs = repairs(3);
        test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) -> Outcome {
            // One change sets off two warnings: the screen no longer matches the preset, and the
            // icon size is among the values that the first start would set.
            call.changeable().iconSize = 50;
            return {.summary = "Changed.", .warnings = {"The operation's own."}};
        });
        const ControlResult result = test.call("set_mode_for_all", modeArguments);
        ASSERT_TRUE(result.ok()) << result.json().serialized();
        // The order is the operation's own warnings, the preset, the app not running, the first
        // start, the dropped entries, and the repairs. The whole list is compared, so a repeated
        // or extra warning fails too.
        const std::vector<std::string> expected = {
            "The operation's own.",
            "Preset Desk (slot 1) held exactly what was on screen; after this change the screen "
            "differs from it. save_preset (slot 1) stores the new state in that preset, "
            "load_preset (slot 1) goes back to the stored one.",
            "Moorlane is not running; the change becomes visible when the app starts.",
            std::string("Moorlane has not started with these settings yet. Its first start keeps "
                        "what is set here. ") +
                (readsSystemDock
                     ? "It still fills an empty shared list from the macOS Dock, takes icon size "
                       "and magnification from the macOS Dock where they are at their defaults, "
                       "and shows its welcome dialog."
                     : "It still fills an empty shared list with a starter list and shows its "
                       "welcome dialog."),
            "The settings file holds 2 entries of a kind this version of Moorlane does not know "
            "(from a newer version); they are left out here. This call saved the file without "
            "them; the file as it was lies next to it as settings.unread-<time>.json.",
            "The settings file holds 3 values outside the app's rules; they are shown here the "
            "way the app reads them: text 1; text 2; text 3. This call saved them in that form.",
        };
        EXPECT_EQ(result.warnings, expected);
    }
}

// An unnamed preset is called by its slot number, hence "Preset 2 (slot 2)", and the advice names
// a shell command instead of an operation. Only the beginning is compared, which is enough to show
// both.
TEST(ControlEngineResultTests, TheLoadedPresetWarningNamesAnUnnamedPresetByItsSlotInTheCallStyle) {
    EngineTest test;
    test.style = CallStyle::commandLine;
    test.settings.savePreset(2, std::nullopt);
    test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) -> Outcome {
        call.changeable().spacing = 0.1;
        return {.summary = "Changed."};
    });
    const ControlResult result = test.call("set_mode_for_all", modeArguments);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_TRUE(result.warnings[0].starts_with("Preset 2 (slot 2) held exactly what was on "
                                               "screen; after this change the screen differs "
                                               "from it. radozov preset save 2"))
        << result.warnings[0];
}

// A change that parts the screen from its preset normally warns, but not if the operation itself
// deals with presets. The second half shows the other exception: a change after which the preset
// still matches the screen.
TEST(ControlEngineResultTests, PresetOperationsAndMatchingScreensGiveNoLoadedPresetWarning) {
    EngineTest test;
    test.settings.savePreset(1, "Desk");
    for (const std::string &name : ControlEngine::presetOperations()) {
        // Registers a handler for the one operation under test, so each round runs the same small
        // change under a different name.
        OperationHandlers handlers;
        handlers.add(name, [](ControlEngine &, OperationCall &call) -> Outcome {
            call.changeable().iconSize = 50;
            return {.summary = "Changed."};
        });
        // A copy per round. With shared settings, the icon size would already be 50 in the second
        // round and the call would no longer be a change.
        DockSettings settings = test.settings;
        const ControlResult result =
            ControlEngine(test.environment, CallStyle::tool,
                          std::make_shared<const OperationHandlers>(std::move(handlers)))
                .execute(name, OperationTable::find(name)->example.arguments, settings,
                         test.context);
        ASSERT_TRUE(result.ok()) << name << result.json().serialized();
        // front() is evaluated only if the expectation fails, because GoogleTest builds the
        // message in that case alone; on success the list is empty and front() must not be called.
        EXPECT_TRUE(result.warnings.empty()) << name << result.warnings.front();
    }
    // Guards the loop above, which would pass without checking anything if the list were empty. A
    // new preset operation has to change this number.
    EXPECT_EQ(ControlEngine::presetOperations().size(), 6u);

    // A change that the preset holds too keeps the screen matching it.
    test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) -> Outcome {
        DockSettings &settings = call.changeable();
        // The preset's name is not part of what is on screen, so the settings change while the
        // match with slot 1 remains.
        settings.presets[0].name = "Desk 2";
        return {.summary = "Renamed."};
    });
    const ControlResult result = test.call("set_mode_for_all", modeArguments);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.changed);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
}

// The warning has two triggers while the first start is still to come: the settings file is new,
// whatever was changed, or the change touches a value that the first start fills in, which are the
// icon size, magnification, magnified size and shared list. Spacing is not among them.
TEST(ControlEngineResultTests, FirstStartWarnsWhenTheFileIsNewOrWhatTheFirstStartSetsChanges) {
    struct Case {
        const char *name;
        bool fileExists;
        std::function<void(DockSettings &)> change;
        bool warns;
    };
    const Case cases[] = {
        {"new file", false, [](DockSettings &s) { s.spacing = 0.1; }, true},
        {"other option", true, [](DockSettings &s) { s.spacing = 0.1; }, false},
        {"icon size", true, [](DockSettings &s) { s.iconSize = 50; }, true},
        {"magnification", true, [](DockSettings &s) { s.magnification = false; }, true},
        {"magnified size", true, [](DockSettings &s) { s.magnifiedSize = 100; }, true},
        {"shared list", true,
         [](DockSettings &s) { s.setSharedLayout(DockLayout({DockItem::trash()})); }, true},
        {"first start done", false,
         [](DockSettings &s) {
             // The state after the operation decides. The file is new and the icon size changes,
             // yet there is no warning, because the same change marks the first start as done.
             s.iconSize = 50;
             s.didInitialImport = true;
         },
         false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EngineTest test;
        test.settings.didInitialImport = false;
        test.context.settingsFileExists = row.fileExists;
        test.handle("set_mode_for_all", [&](ControlEngine &, OperationCall &call) -> Outcome {
            row.change(call.changeable());
            return {.summary = "Changed."};
        });
        const ControlResult result = test.call("set_mode_for_all", modeArguments);
        ASSERT_TRUE(result.ok()) << result.json().serialized();
        // Nothing else in this setup gives a warning, so the count is enough to tell whether the
        // first-start text appeared.
        EXPECT_EQ(result.warnings.size(), row.warns ? 1u : 0u);
    }
}

// The text lists at most eight repairs and counts the rest: 8 are shown in full, and 11 become
// eight texts "and 3 more". The also_changed records are not cut this way and hold all 11.
TEST(ControlEngineResultTests, RepairsAreListedEightAtATimeAndRecordedWhenSaved) {
    struct Case {
        int count;
        bool writes;
        std::string list;
    };
    const Case cases[] = {
        {1, true,
         "1 value outside the app's rules; they are shown here the way the app reads "
         "them: text 1. This call saved them in that form."},
        {8, false,
         "8 values outside the app's rules; they are shown here the way the app reads "
         "them: text 1; text 2; text 3; text 4; text 5; text 6; text 7; text 8. The "
         "next change saves them in that form."},
        {11, true,
         "11 values outside the app's rules; they are shown here the way the app "
         "reads them: text 1; text 2; text 3; text 4; text 5; text 6; text 7; text 8; "
         "and 3 more. This call saved them in that form."},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.count);
        EngineTest test;
        test.context.repairs = repairs(row.count);
        test.context.dropped = 1;
        // Serves both operations. A read has to leave the settings alone, so the handler looks at
        // the effect of the operation it runs under.
        const auto handler = [](ControlEngine &, OperationCall &call) -> Outcome {
            JSONObject payload{{"also_changed", JSONValue(JSONValue::Array{JSONValue("own")})},
                               {"after", 1}};
            if (call.arguments().spec().effect != OperationSpec::Effect::read) {
                call.changeable().iconSize = 50;
            }
            return {.summary = "Done.", .payload = payload};
        };
        test.handle("set_mode_for_all", handler);
        test.handle("get_state", handler);
        // The dropped entry and the repairs are reported for reads and writes alike; what differs
        // is the closing sentence, which says whether the file has been saved or will be by the
        // next change.
        const ControlResult result =
            row.writes ? test.call("set_mode_for_all", modeArguments) : test.call("get_state");
        ASSERT_TRUE(result.ok()) << result.json().serialized();
        ASSERT_EQ(result.warnings.size(), 2u);
        EXPECT_EQ(result.warnings[0],
                  "The settings file holds 1 entry of a kind this version of Moorlane does not "
                  "know (from a newer version); they are left out here. " +
                      std::string(row.writes ? "This call saved the file without them; the file "
                                               "as it was lies next to it as "
                                               "settings.unread-<time>.json."
                                             : "A change from here saves the file without them "
                                               "and keeps the file as it was next to it as "
                                               "settings.unread-<time>.json."));
        EXPECT_EQ(result.warnings[1], "The settings file holds " + row.list);

        const JSONValue *changed = result.payload["also_changed"];
        // Ends the test if the key is missing, since the pointer is followed below. It points into
        // result and is valid while that lives.
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(result.payload.keys(), (std::vector<std::string>{"also_changed", "after"}));
        const JSONValue::Array &entries = *changed->arrayValue();
        // A read saves nothing, so the repairs are not recorded as changes and the handler's own
        // entry stays alone.
        if (!row.writes) {
            EXPECT_EQ(entries.size(), 1u);
            continue;
        }
        // The handler's entry comes first, followed by one record per repair: a count of 11 gives
        // 12 entries.
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(row.count) + 1);
        EXPECT_EQ(entries[0], JSONValue("own"));
        EXPECT_EQ(
            entries[1],
            JSONValue(JSONObject{
                {"key", "key1"}, {"from", 1}, {"to", 0}, {"reason", "outside the app's rules"}}));
    }
}

// Covers the two sides of saving with the same handler. In a dry run the repairs are announced for
// the next change and the payload stays as the handler made it; in a saved call they are recorded
// in also_changed.
TEST(ControlEngineResultTests, ADryRunDoesNotSaveRepairs) {
    EngineTest test;
    test.context.repairs = repairs(2);
    test.context.dryRun = true;
    test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) -> Outcome {
        call.changeable().iconSize = 50;
        // Text where a list is expected, to show what happens when there is nothing to append to.
        return {.summary = "Changed.", .payload = JSONObject{{"also_changed", "not a list"}}};
    });
    const ControlResult result = test.call("set_mode_for_all", modeArguments);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result.payload["also_changed"], JSONValue("not a list"));
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_TRUE(result.warnings[0].ends_with("The next change saves them in that form."));

    // Saved, a payload entry that is no list gives way to the repairs alone.
    test.context.dryRun = false;
    // Brings the icon size back to its starting value. If the settings already held 50, the second
    // call would be no change and would record no repairs.
    test.settings = testing::cleanSettings();
    const ControlResult saved = test.call("set_mode_for_all", modeArguments);
    ASSERT_TRUE(saved.ok());
    // Just the two repairs: the text from the handler is not kept as an entry of its own.
    EXPECT_EQ(saved.payload["also_changed"]->arrayValue()->size(), 2u);
}

// One engine runs three calls and asks the environment for each fact a single time, so all results
// of that engine rest on the same answer. A state that changes in between is not noticed until a
// new engine is made.
TEST(ControlEngineResultTests, TheEngineAsksEachFactOnceWhileItLives) {
    EngineTest test;
    test.environment->running = false;
    test.handle("set_mode_for_all", [](ControlEngine &, OperationCall &call) -> Outcome {
        // Raised each time, so that all three calls are changes and need the facts for their
        // warnings. A fixed value would be a change in the first call alone.
        call.changeable().iconSize += 1;
        return {.summary = "Changed."};
    });
    // Kept in a variable on purpose: the answers are remembered by the engine, so a new engine per
    // call would ask again.
    ControlEngine engine = test.engine();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(
            engine.execute("set_mode_for_all", modeArguments, test.settings, test.context).ok());
    }
    EXPECT_EQ(test.environment->count("appIsRunning"), 1);
    EXPECT_EQ(test.environment->count("runtime"), 1);
}

TEST(ControlEngineResultTests, PluralCountsInEnglish) {
    // Only exactly 1 is singular, so 0 and -1 take the plural. A final y becomes "ies" after a
    // consonant (copy, copies) but not after a vowel (day, days), and the one-letter noun "y",
    // which has no letter before it, simply gets an s.
    const std::tuple<std::int64_t, const char *, const char *> cases[] = {
        {0, "entry", "0 entries"}, {1, "entry", "1 entry"},   {2, "key", "2 keys"},
        {2, "y", "2 ys"},          {3, "day", "3 days"},      {1, "dock", "1 dock"},
        {-1, "dock", "-1 docks"},  {12, "copy", "12 copies"},
    };
    for (const auto &[count, noun, expected] : cases) {
        EXPECT_EQ(ControlEngine::plural(count, noun), expected);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
