/*
 * Checks list_history and undo against stored states that live in memory. The fixture keeps three
 * things in step: settings, the bytes of the file in the call context, and the history, newest
 * first. Its change method edits the settings, stores the bytes from before as a new state and
 * makes the new bytes the current file. Undo then loads a state, updates settings in place and
 * hands back the bytes to write as result.replacement. A test that edits settings without change
 * has to set the file's bytes itself when the two should match.
 */
#include "control/engine/HistoryOperations.h"

#include "control/store/SettingsHistory.h"
#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

#include <chrono>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsFixture;
using Names = std::vector<std::string>;

// 2026-03-01T09:30:00Z plus the minutes.
std::chrono::system_clock::time_point at(int minutes) {
    using namespace std::chrono;
    // sys_days is a point in UTC, so the printed times do not depend on the time zone of the
    // machine. For example, at(5) is 09:35, and at(40) runs over the hour to 10:10.
    return sys_days(year(2026) / March / 1) + hours(9) + std::chrono::minutes(30 + minutes);
}

struct HistoryOperationsTest : testing::ItemCalls {
    HistoryOperationsTest() {
        // The icon size is left as it is. That is the 52 which the tests below expect after
        // undoing their first change.
        fixture.shared({SettingsFixture::app("Mail")}).dock(studio, DockEdge::bottom);
        build();
        // Has to follow build, because it encodes the settings as they are at this moment.
        settingsBytes(SettingsStore::encode(settings));
    }

    void settingsBytes(Bytes bytes) { context.settingsBytes = std::move(bytes); }

    // A stored state holding `stored`, kept before `operation`, which then wrote `written`.
    static HistorySnapshot snapshot(std::string id, std::string operation,
                                    std::optional<Bytes> stored, const Bytes &written,
                                    int minutes = 0) {
        // An empty stored stands for a state whose bytes cannot be read any more: size and format
        // become 0, and load returns nothing. Bytes that are present but unusable still get their
        // size and format here.
        HistorySnapshot made;
        made.id = std::move(id);
        made.savedAt = at(minutes);
        made.operation = std::move(operation);
        made.size = stored ? static_cast<std::int64_t>(stored->size()) : 0;
        made.sourceFormat = stored ? SettingsHistory::format(*stored) : 0;
        // Only a fingerprint of the file as the operation left it is kept. Undo can compare it
        // with the current file to see whether something else wrote in between.
        made.written = SettingsHistory::fingerprint(written);
        // The lambda holds its own copy of the bytes, so it still works after the argument is
        // gone.
        made.load = [stored] { return stored; };
        return made;
    }

    // The settings as they are, then a change by `operation` that the history recorded as
    // "h<n>": the call context then holds the changed file.
    void change(const std::string &operation, const std::function<void(DockSettings &)> &edit,
                int minutes = 0) {
        // The bytes are taken on both sides of the edit: those from before become the stored
        // state, those from after become the file.
        const Bytes before = SettingsStore::encode(settings);
        edit(settings);
        const Bytes after = SettingsStore::encode(settings);
        // The id is made from the size before the insertion, so the first change gives h1 and the
        // second h2. Inserting at the front then leaves the order h2, h1, as undo expects the
        // newest first.
        context.history.insert(context.history.begin(),
                               snapshot("h" + std::to_string(context.history.size() + 1), operation,
                                        before, after, minutes));
        // The file now matches the fingerprint in the newest state, so an undo straight after a
        // change gives no warning about later changes.
        settingsBytes(after);
    }
};

TEST_F(HistoryOperationsTest, ListingShowsEveryStateNewestFirst) {
    ControlResult result = ok("list_history", {});
    EXPECT_EQ(result.summary,
              "No earlier state is stored. One is stored before every change made through this "
              "control layer (at most 20); changes made in the settings window are not recorded.");
    // The empty list and the limit are both present, so a caller need not handle a missing key.
    EXPECT_EQ(JSONValue(result.payload).serialized(), R"({"snapshots":[],"limit":20})");
    EXPECT_TRUE(result.warnings.empty());

    change("add_dock", [](DockSettings &s) { s.iconSize = 60; });
    change(
        "add_item", [](DockSettings &s) { s.iconSize = 64; }, 5);
    result = ok("list_history", {});
    EXPECT_EQ(result.summary,
              "2 earlier states stored (at most 20). The newest is the state before add_item, "
              "stored at 2026-03-01T09:35:00Z; undo restores it.");
    // Numbers count from the newest and ids from the oldest, so index 1 is h2. It is the state
    // before add_item and holds icon size 60, not 64.
    const std::string first = R"({"index":1,"id":"h2","saved_at":"2026-03-01T09:35:00Z",)"
                              R"("before":"add_item","bytes":)" +
                              std::to_string(context.history[0].size) + "}";
    EXPECT_EQ((*result.payload["snapshots"])[0]->serialized(), first);
    // The first 17 characters end at the opening quote of the id. That is enough to see the
    // numbering go on, as the full form is checked above.
    EXPECT_EQ((*result.payload["snapshots"])[1]->serialized().substr(0, 17),
              R"({"index":2,"id":")");
    EXPECT_FALSE(result.changed);

    // Only the wording depends on the style: add_item becomes radozov item add, and undo becomes
    // radozov undo.
    style = CallStyle::commandLine;
    EXPECT_TRUE(ok("list_history", {})
                    .summary.ends_with("The newest is the state before radozov item add, stored "
                                       "at 2026-03-01T09:35:00Z; radozov undo restores it."));
}

TEST_F(HistoryOperationsTest, UndoWritesTheStoredBytesBackAndSaysWhatChanged) {
    // Copied before the change, which replaces the bytes in the context.
    const Bytes original = *context.settingsBytes;
    change("set_option", [](DockSettings &s) { s.iconSize = 64; });
    const ControlResult result = ok("undo", {});
    EXPECT_EQ(result.summary,
              "Restored the settings as they were before set_option (state stored at "
              "2026-03-01T09:30:00Z): iconSize 64 → 52. undo once more takes this back.");
    EXPECT_TRUE(result.changed);
    // The message after the stream operator is evaluated only if the expectation fails, and then
    // there is a warning to print.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings[0];
    // Undo gives its outcome twice, as bytes to write and as the settings changed in place. Both
    // have to describe the same state, so both are checked.
    ASSERT_TRUE(result.replacement);
    EXPECT_EQ(*result.replacement, original);
    EXPECT_EQ(settings.iconSize, 52);
    EXPECT_EQ(JSONValue(result.payload).serialized(),
              R"({"restored":{"index":1,"id":"h1","saved_at":"2026-03-01T09:30:00Z",)"
              R"("before":"set_option","bytes":)" +
                  std::to_string(original.size()) + R"(},"changes":["iconSize 64 → 52"]})");

    // On a file that already is that state there is nothing to undo.
    settingsBytes(original);
    // The history still holds h1, so snapshot 1 now names a state equal to the file. This encoding
    // serves to show at the end that the settings were left alone.
    const Bytes now = SettingsStore::encode(settings);
    const ControlResult again = ok("undo", {{"snapshot", "1"}});
    EXPECT_EQ(again.summary, "Nothing to undo: the settings already are the state from before "
                             "set_option, stored at 2026-03-01T09:30:00Z.");
    EXPECT_FALSE(again.changed);
    EXPECT_FALSE(again.replacement);
    EXPECT_TRUE(again.warnings.empty());
    // The payload still says which state was meant, but has no list of changes, and there is no
    // replacement to write.
    EXPECT_NE(again.payload["restored"], nullptr);
    EXPECT_EQ(again.payload["changes"], nullptr);
    EXPECT_EQ(SettingsStore::encode(settings), now);
}

TEST_F(HistoryOperationsTest, UndoingARenameOfAPresetSaysSo) {
    // ASSERT_TRUE in here leaves only the lambda; the test itself goes on.
    change("save_preset", [](DockSettings &s) { ASSERT_TRUE(s.savePreset(1, "Day")); });
    // Both states carry the same time, so it is the position in the history that makes the rename
    // the newest.
    change("update_preset", [](DockSettings &s) { s.renamePreset(1, "Night"); });
    const ControlResult result = ok("undo", {});
    EXPECT_EQ(result.summary,
              "Restored the settings as they were before update_preset (state stored at "
              "2026-03-01T09:30:00Z): preset 1: name Night → Day. undo once more takes this "
              "back.");
    // Only the rename is taken back; the preset saved by the change before it is still there.
    EXPECT_EQ(settings.preset(1)->name, "Day");
}

TEST_F(HistoryOperationsTest, SnapshotsAreChosenByIdOrNumber) {
    // After the three changes h1 holds icon size 52, h2 holds 60 and h3 holds 64, while the file
    // has 70.
    change("add_dock", [](DockSettings &s) { s.iconSize = 60; });
    change(
        "add_item", [](DockSettings &s) { s.iconSize = 64; }, 5);
    change(
        "set_option", [](DockSettings &s) { s.iconSize = 70; }, 9);
    // Blanks around the id and its case do not matter, so this finds h1, the oldest state and
    // number 3.
    EXPECT_EQ(*(*ok("undo", {{"snapshot", " H1 "}}).payload["restored"])["id"]->stringValue(),
              "h1");
    EXPECT_EQ(settings.iconSize, 52);
    // Number 2 still means h2 after the first undo, since undo leaves the list in the context as
    // it was.
    EXPECT_EQ(*(*ok("undo", {{"snapshot", "2"}}).payload["restored"])["id"]->stringValue(), "h2");
    EXPECT_EQ(settings.iconSize, 60);

    const std::string hundred(100, 'x');
    // The text as given, and as the message shows it. With three states, 0 and 4 lie just outside
    // the range. 1.0 is not taken as 1, and the number with twenty digits exceeds 64 bits and must
    // be refused, not wrapped. H9 appears in lower case, and a text of 100 characters is cut to 80
    // with its length added.
    const struct {
        std::string given;
        std::string shown;
    } wrong[] = {{"0", "0"},
                 {"4", "4"},
                 {"-1", "-1"},
                 {"1.0", "1.0"},
                 {"99999999999999999999", "99999999999999999999"},
                 {"H9", "h9"},
                 {hundred, std::string(80, 'x') + "… (100 characters)"}};
    for (const auto &c : wrong) {
        const ControlError error = refused("undo", {{"snapshot", c.given}});
        EXPECT_EQ(error.code, ControlErrorCode::invalidArgument);
        EXPECT_EQ(error.message, "There is no stored state \"" + c.shown + "\".");
        EXPECT_EQ(error.hint,
                  "Use an id from list_history (h3, h2 or h1) or a number from 1 (the newest) to "
                  "3.");
        EXPECT_EQ(*error.details["parameter"]->stringValue(), "snapshot");
        // The ids are also given as data, newest first, so a caller can choose one without parsing
        // the hint.
        EXPECT_EQ(testing::candidatesOf(error, "candidates"), (Names{"h3", "h2", "h1"}));
    }
}

TEST_F(HistoryOperationsTest, FailuresChangeNothing) {
    ControlError error = refused("undo", {});
    EXPECT_EQ(error.code, ControlErrorCode::nothingToUndo);
    EXPECT_EQ(error.message,
              "There is nothing to undo: no earlier state of the settings is stored.");
    EXPECT_TRUE(error.hint.ends_with("the user takes those back there. Nothing was changed."));

    const Bytes later = Bytes{'{', '}'};
    context.history = {
        snapshot("h2", "add_item", std::nullopt, later),
        snapshot("h1", "add_dock",
                 Bytes(std::string_view(R"({"schema":"moorlane-tabs","schemaVersion":9,)"
                                        R"("sharedTabs":{}})")
                           .begin(),
                       std::string_view(R"({"schema":"moorlane-tabs","schemaVersion":9,)"
                                        R"("sharedTabs":{}})")
                           .end()),
                 later)};
    // Without an argument undo takes the newest state, h2, whose load gives nothing. It reports
    // that and does not move on to an older state.
    error = refused("undo", {});
    EXPECT_EQ(error.code, ControlErrorCode::settingsUnreadable);
    EXPECT_EQ(error.message, "The stored state h2 cannot be restored: the stored state h2 cannot "
                             "be read any more.");
    EXPECT_EQ(error.hint, "Nothing was changed. Choose another one from list_history.");
    EXPECT_EQ(*error.details["parameter"]->stringValue(), "snapshot");
    error = refused("undo", {{"snapshot", "h1"}});
    EXPECT_EQ(error.message, "The stored state h1 cannot be restored: the stored state h1 uses "
                             "tabs schema 9 of a later version of Moorlane.");

    // Taking changes back is a change: refused while the user has switched changes off.
    change("set_option", [](DockSettings &s) { s.iconSize = 64; });
    // The change above has put a readable state at the front, so this refusal can come only from
    // the switch.
    settings.assistantAccess = false;
    EXPECT_EQ(refused("undo", {}).code, ControlErrorCode::disabledByUser);
}

TEST_F(HistoryOperationsTest, WarningsForLaterOutsideChangesAndStatesWithoutTabs) {
    change("add_dock", [](DockSettings &s) { s.iconSize = 60; });
    change(
        "add_item", [](DockSettings &s) { s.iconSize = 64; }, 5);
    const std::string since =
        "Since that add_item something else changed the settings as well (the settings window "
        "or the app); those later changes were taken back too. undo once more brings them back.";
    // The settings window wrote the file after the newest stored change.
    settings.iconSize = 80;
    settingsBytes(SettingsStore::encode(settings));
    // Undo overwrites settings, so this copy puts the window's state back before each further
    // undo.
    const DockSettings windowState = settings;
    // The file with icon size 80 no longer matches the fingerprint kept with add_item, which
    // recorded the file with 64.
    EXPECT_EQ(ok("undo", {}).warnings, Names{since});
    // Only the newest state can tell; an older one never warns.
    settings = windowState;
    // The file differs from the one written by add_dock too, but the recorded add_item already
    // accounts for a difference, so it proves nothing about outside changes.
    EXPECT_EQ(ok("undo", {{"snapshot", "h1"}}).warnings, Names{});

    const std::string legacy =
        R"({"version":3,"didInitialImport":true,"sharedLayout":{"items":[]},"docks":[]})";
    // The current file is given as the written one, so the warning about later changes stays out
    // and the one about tabs stands alone.
    context.history = {snapshot("h3", "import_settings", Bytes(legacy.begin(), legacy.end()),
                                *context.settingsBytes)};
    settings = windowState;
    const ControlResult restored = ok("undo", {});
    EXPECT_EQ(restored.warnings,
              Names{"That state was stored before the settings had tabs; it is restored in the "
                    "form with tabs (each list of it as one tab, with the same items and IDs)."});
    // The stored bytes say version 3 and are not written back as they were: the replacement holds
    // the converted form.
    EXPECT_EQ(SettingsHistory::format(*restored.replacement), 5);
}

TEST_F(HistoryOperationsTest, ASummaryNamesEightChangesAndCountsTheRest) {
    // Nine edits, each of which yields one entry in the list of changes. That is one more than the
    // summary spells out.
    change("import_settings", [](DockSettings &s) {
        s.iconSize = 64;
        s.autohide = true;
        s.magnification = !s.magnification;
        s.autohideDelay = 1;
        s.fullScreenBehavior = FullScreenBehavior::hide;
        s.tabStripVisibility = TabStripVisibility::always;
        s.docks[0].alignment = DockAlignment::start;
        s.docks.push_back(DockConfig(
            DockConfig::Init{.id = Uuid::random(), .displayUUID = side, .edge = DockEdge::left}));
        s.setSharedLayout(DockLayout());
    });
    const ControlResult result = ok("undo", {});
    const JSONValue::Array &changes = *result.payload["changes"]->arrayValue();
    ASSERT_EQ(changes.size(), 9u) << JSONValue(result.payload).serialized();
    // The eighth change is the last one named, followed directly by the count of the rest: 9 - 8 =
    // 1.
    EXPECT_NE(result.summary.find(*changes[7].stringValue() + "; and 1 more. undo once more"),
              std::string::npos)
        << result.summary;
    // The ninth change can be read only in the payload, which lists them all.
    EXPECT_EQ(result.summary.find(*changes[8].stringValue()), std::string::npos);
}

TEST_F(HistoryOperationsTest, AStateOutsideTheRulesComesBackAsStored) {
    // A state stored before the file was brought within the rules: an icon size the app no
    // longer accepts.
    DockSettings outside = settings;
    outside.iconSize = 500;
    const Bytes stored = SettingsStore::encode(outside);
    // The current file is passed as the written one, so the history looks as if nothing else had
    // changed the settings since.
    context.history = {snapshot("h1", "set_option", stored, *context.settingsBytes)};
    // Shows first that the rules really reject this state. The success of undo below then means
    // that a restored state is not held to them.
    EXPECT_THROW(ControlEngine(machine, style).checkAgainstSettingsRules(outside, settings),
                 ControlError);

    const ControlResult result = ok("undo", {});
    ASSERT_TRUE(result.replacement);
    // The bytes come back exactly as stored, with the icon size of 500 neither clamped nor
    // refused.
    EXPECT_EQ(*result.replacement, stored);
    EXPECT_TRUE(result.changed);
}

TEST_F(HistoryOperationsTest, UndoKeepsTheUsersSwitchForAssistants) {
    change("set_option", [](DockSettings &s) {
        s.iconSize = 64;
        s.assistantAccess = true;
    });
    // The stored state had changes by assistants switched off; the user has switched them on.
    DockSettings storedState = settings;
    // Together with the line below this makes a stored state that differs from the current one in
    // two ways, of which undo may take back just one.
    storedState.iconSize = 52;
    storedState.assistantAccess = false;
    // Only the loader is swapped, and it owns its encoded copy. The id, time and fingerprint stay
    // as change recorded them, so this is still h1.
    context.history[0].load = [bytes = SettingsStore::encode(storedState)] { return bytes; };
    const ControlResult result = ok("undo", {});
    // The switch keeps its present value while the icon size goes from 64 back to 52.
    EXPECT_TRUE(settings.assistantAccess);
    EXPECT_EQ(settings.iconSize, 52);
    ASSERT_TRUE(result.replacement);
    // As the result mixes the stored state with the present switch, the replacement is an encoding
    // of the merged settings and not the stored bytes.
    EXPECT_EQ(*result.replacement, SettingsStore::encode(settings));
    // The switch was not changed, so it must not be listed as a change either.
    EXPECT_EQ(JSONValue(result.payload).serialized().find("assistantAccess"), std::string::npos);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
