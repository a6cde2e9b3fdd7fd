#include "control/engine/ControlSession.h"

#include "control/store/SettingsHistory.h"
#include "core/store/SettingsStore.h"
#include "tests/control/store/FakeControlEnvironment.h"
#include "tests/control/store/StoreMachine.h"
#include "tests/core/store/ForeignLock.h"
#include "tests/platform/ForkedChild.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::namesIn;
using platform::sim::FileOp;

// The fake whose preset targets fail as the test says.
class PresetEnvironment : public FakeControlEnvironment {
  public:
    // Set before the call under test; the same value is returned for each opening until a test
    // replaces it.
    PresetTargets::Failures failures{};
    PresetTargets::Failures openPresetTargets(const std::vector<DockItem> &targets) override {
        // Called for its record in `opened`, which the tests count; its own return value is
        // dropped in favour of `failures`.
        FakeControlEnvironment::openPresetTargets(targets);
        return failures;
    }
};

// Both conversions copy byte for byte, so comparing the strings compares the file contents
// exactly.
std::string text(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// The member functions build on shared fields: handleChange() fills `handlers`, session() copies
// them into a new session, and the handler counts its runs in `runs`. That count goes on over
// several calls in one test unless the test resets it.
class ControlSessionTest : public ::testing::Test {
  protected:
    ControlSessionTest() {
        // One attached display lets a first settings file be created; the test for the refusal
        // clears this list.
        environment->displays_ = {FakeControlEnvironment::display("DISPLAY-1", "Studio", true)};
        // A file the app has started with: the engine has no first-start warning for it.
        DockSettings started;
        started.didInitialImport = true;
        original = SettingsStore::encode(started);
    }

    void writeSettings(const Bytes &bytes) { machine.temp.write(name, text(bytes)); }
    // Reads the file anew on each call, so a test that needs an earlier state has to keep the
    // string.
    std::string settingsText() { return contentsOf(machine / name); }

    // An operation that changes the icon size; while `interfere` is above 0 another writer
    // changes the file between the load and the commit.
    void handleChange(std::string_view operation) {
        // The lambda holds `this` and not copies of the fields, so changes to `interfere`,
        // `backupName` or `presetTargets` after registration still take effect.
        handlers.add(operation, [this](ControlEngine &, OperationCall &call) {
            ++runs;
            DockSettings &settings = call.changeable();
            // Toggles instead of using the call's arguments, so each run makes a real difference:
            // a size of 60 becomes 61, anything else becomes 60. A fixed value would leave the
            // second of two calls with nothing to write.
            settings.iconSize = settings.iconSize == 60 ? 61 : 60;
            if (interfere > 0) {
                // Counts down once per run, so a value of 2 spoils the first two attempts and lets
                // the third commit. It is back at 0 afterwards and later calls are undisturbed.
                --interfere;
                DockSettings other;
                other.didInitialImport = true;
                // The run number makes each foreign document differ from the one before it, so
                // that each interference really changes the file.
                other.knownDisplays["OTHER-" + std::to_string(runs)] = "Other";
                // Writes the file directly while the session is between its load and its commit,
                // which is what the commit has to notice.
                writeSettings(SettingsStore::encode(other));
            }
            // The attempt number in the warning shows which run's outcome reached the caller;
            // outcomes of attempts that lost a conflict must not appear.
            OperationOutcome outcome{.summary = "Changed.",
                                     .warnings = {"attempt " + std::to_string(runs)}};
            outcome.backupName = backupName;
            outcome.presetTargets = presetTargets;
            return outcome;
        });
    }

    ControlSession session(CallStyle style = CallStyle::tool) {
        ControlSession made(machine.store(name), environment, false);
        made.style = style;
        // The session gets its own copy of the table, so an operation added to `handlers` later is
        // unknown to a session already made.
        made.handlers = std::make_shared<const OperationHandlers>(handlers);
        // Records the length in microseconds and returns at once, which keeps the retry tests fast
        // and lets them compare exact pauses.
        made.sleep = [this](std::chrono::microseconds pause) { pauses.push_back(pause.count()); };
        made.random = [this](std::int64_t low, std::int64_t high) {
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, 18000);
            // The number is drawn before its pause is recorded, so the count of pauses so far
            // picks the draw: with {0, 18000} the first retry gets 0 and the second 18000. Without
            // draws the upper bound is used, which gives the longest pauses.
            return draws.empty() ? high : draws[pauses.size() % draws.size()];
        };
        return made;
    }

    std::vector<std::string> historyNames() {
        // A missing history folder counts as no names, since listing it would fail. Tests that
        // must tell a missing folder from an empty one list the settings folder itself.
        return std::filesystem::exists(machine / "history") ? namesIn(machine / "history")
                                                            : std::vector<std::string>{};
    }

    StoreMachine machine;
    // Shared with the sessions made from it, so a test can change displays or failures, or read
    // `opened`, after a session exists.
    std::shared_ptr<PresetEnvironment> environment = std::make_shared<PresetEnvironment>();
    OperationHandlers handlers;
    const std::string name = "settings.tabs-v4.json";
    // The encoded starting document, kept to check later that a file, a copy or a stored state is
    // still byte for byte the same.
    Bytes original;
    int runs = 0;
    int interfere = 0;
    // While this is unset, the outcome asks for no copy of the settings file.
    std::optional<std::string> backupName;
    std::vector<DockItem> presetTargets;
    std::vector<std::int64_t> pauses;
    std::vector<std::int64_t> draws;
};

// Passed as the arguments of the call; the handler from handleChange() does not look at them.
const JSONObject setIconSize{{"key", "iconSize"}, {"value", 61}};

TEST_F(ControlSessionTest, AChangeIsCommittedAndTheStateBeforeItStoredForUndo) {
    writeSettings(original);
    handleChange("set_option");
    const ControlResult result = session().run("set_option", setIconSize);
    ASSERT_TRUE(result.ok()) << result.error->message;
    EXPECT_EQ(result.operation, "set_option");
    EXPECT_EQ(result.warnings, std::vector<std::string>{"attempt 1"});
    EXPECT_NE(settingsText(), text(original));

    const std::vector<std::string> names = historyNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("settings.tabs-v4.000001.")) << names[0];
    // The name carries the fingerprint of the file after the change, while the content checked
    // below is the state before it. This ties a stored state to the file it can be undone from.
    EXPECT_TRUE(names[0].ends_with(".set_option." +
                                   SettingsHistory::fingerprint(bytesOf(settingsText())) + ".json"))
        << names[0];
    EXPECT_EQ(contentsOf(machine / "history" / names[0]), text(original));
}

TEST_F(ControlSessionTest, ReadsAreNeverDryRunCheckedAndUnknownNamesLoadTheFileFirst) {
    writeSettings(original);
    // Never calls changeable(), so there is nothing to commit and no history folder appears.
    handlers.add("list_items", [this](ControlEngine &, OperationCall &) {
        ++runs;
        return OperationOutcome{.summary = "Listed."};
    });
    EXPECT_TRUE(session().run("list_items", {}).ok());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(historyNames().empty());

    // A folder in place of the file makes the load fail. Getting settingsUnreadable, and not an
    // error about the name, shows that the load comes before the operation is looked up.
    machine.temp.folder("folder.json");
    ControlSession onFolder(machine.store("folder.json"), environment, false);
    const ControlResult unknown = onFolder.run("no_such_operation", {});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error->code, ControlErrorCode::settingsUnreadable);

    // A name of more than 80 characters is shown shortened; one of 80 is kept whole.
    const std::string eighty(80, 'x');
    EXPECT_EQ(session().run(eighty, {}).operation, eighty);
    EXPECT_EQ(session().run(eighty + "y", {}).operation, eighty + "… (81 characters)");
}

TEST_F(ControlSessionTest, ADryRunWritesNothingStoresNothingAndOpensNothing) {
    writeSettings(original);
    handleChange("load_preset");
    backupName = "settings.before-import.json";
    presetTargets = {DockItem::app("/Applications/Mail.app")};
    for (const bool flag : {true, false}) {
        ControlSession made = session();
        // Exactly one switch is on in each pass: first the dry_run argument with the session's
        // field off, then the field with no argument.
        made.dryRun = !flag;
        const JSONObject arguments =
            flag ? JSONObject{{"slot", 1}, {"dry_run", true}} : JSONObject{{"slot", 1}};
        const ControlResult result = made.run("load_preset", arguments);
        ASSERT_TRUE(result.ok());
        EXPECT_TRUE(result.dryRun);
        EXPECT_FALSE(result.payload.contains("opened"));
    }
    EXPECT_EQ(settingsText(), text(original));
    // Lists the whole folder, so a history folder, a backup copy or a leftover staged file would
    // each fail the test.
    EXPECT_EQ(namesIn(machine.temp.path()), std::vector<std::string>{name});
    EXPECT_TRUE(environment->opened.empty());
}

TEST_F(ControlSessionTest, AnUnchangedResultWritesNothingYetOpensItsPresetTargets) {
    writeSettings(original);
    // Returns preset targets without touching the settings, so `changed` stays false and the
    // opening cannot depend on a write.
    handlers.add("load_preset", [](ControlEngine &, OperationCall &) {
        OperationOutcome outcome{.summary = "Loaded."};
        outcome.presetTargets = {DockItem::app("/Applications/Mail.app")};
        return outcome;
    });
    const ControlResult result = session().run("load_preset", {{"slot", 1}});
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(environment->opened.size(), 1u);
    EXPECT_EQ(result.summary, "Loaded. Opened 1 item set to open with this preset.");
    EXPECT_EQ(settingsText(), text(original));
    EXPECT_TRUE(historyNames().empty());
}

TEST_F(ControlSessionTest, ConflictsAreRetriedAfterRandomPausesUpToThreeAttempts) {
    writeSettings(original);
    handleChange("set_option");
    interfere = 2;
    // The pause is the number of the attempt that failed times 2000 plus the draw, in
    // microseconds: 1 × (2000 + 0) = 2000, then 2 × (2000 + 18000) = 40000.
    draws = {0, 18000};
    const ControlResult result = session().run("set_option", setIconSize);
    ASSERT_TRUE(result.ok()) << result.error->message;
    // Only the attempt that committed speaks: 2 ms before the second, 2 × 20 ms before the
    // third.
    EXPECT_EQ(result.warnings, std::vector<std::string>{"attempt 3"});
    EXPECT_EQ(pauses, (std::vector<std::int64_t>{2000, 40000}));
    // The two attempts that lost stored nothing; only the committed one left a state.
    EXPECT_EQ(historyNames().size(), 1u);

    // One foreign write for each of the three attempts, so none can commit.
    interfere = 3;
    // Has to be emptied for the comparison below, which expects the pauses of this call alone.
    pauses.clear();
    draws.clear();
    const std::string before = settingsText();
    const ControlResult failed = session().run("set_option", setIconSize);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error->code, ControlErrorCode::conflict);
    EXPECT_EQ(failed.error->message,
              "The settings file was changed by another program 3 times in a row while this call "
              "ran.");
    EXPECT_EQ(failed.error->hint,
              "Nothing was written. Call again; the operation then applies to the new state.");
    EXPECT_EQ(failed.error->details, (JSONObject{{"settings_file", (machine / name).native()}}));
    // With the upper bound drawn each time: 1 × 20000, then 2 × 20000. There is no third pause,
    // because nothing follows the last attempt.
    EXPECT_EQ(pauses, (std::vector<std::int64_t>{20000, 40000}));
    EXPECT_EQ(historyNames().size(), 1u);
}

TEST_F(ControlSessionTest, ATabBoundCallAndABusyLockFailAtOnce) {
    writeSettings(original);
    handleChange("add_item");
    // A single interference, which a retry would get past; one run and no pause show that this
    // call is not repeated.
    interfere = 1;
    const ControlResult bound = session().run("add_item", {{"dock", "shared"}, {"target", "Mail"}});
    ASSERT_FALSE(bound.ok());
    EXPECT_EQ(*bound.error,
              ControlError(ControlErrorCode::conflict,
                           "The settings changed while this call ran; the change was bound to the "
                           "tab and revision it started from.",
                           "Nothing was changed. Make a new call to address the new state.",
                           JSONObject{{"settings_file", (machine / name).native()}}));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pauses.empty());

    handleChange("set_option");
    // `interfere` has counted down to 0 by now, so the lock is the only thing that can stop the
    // next call.
    runs = 0;
    ControlSession busy = session();
    // No waiting for the lock, so the call fails immediately while `holder` has it.
    busy.lockTimeout = 0;
    ForeignLock holder(machine.temp.path());
    const ControlResult locked = busy.run("set_option", setIconSize);
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.error->code, ControlErrorCode::conflict);
    EXPECT_EQ(locked.error->message, "Another program is still changing the settings file.");
    // The handler did run once: the lock is only needed for the commit, after the operation has
    // worked on the loaded settings.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pauses.empty());
}

// A refused call leaves the settings folder as it found it: no history folder, no copy of a file
// from before 1.0. Both are made once a write goes ahead.
TEST_F(ControlSessionTest, ARefusedCallLeavesTheFolderAsItFoundIt) {
    nlohmann::json older = nlohmann::json::parse(text(original));
    older.erase("version");
    writeSettings(bytesOf(older.dump()));
    handleChange("set_option");
    // The listing that each refused call below must leave unchanged, name for name.
    const std::vector<std::string> found = namesIn(machine.temp.path());

    ControlSession busy = session();
    busy.lockTimeout = 0;
    {
        // The inner scope releases the lock before the next case, which would otherwise fail for
        // the wrong reason.
        ForeignLock holder(machine.temp.path());
        const ControlResult locked = busy.run("set_option", setIconSize);
        ASSERT_FALSE(locked.ok());
        EXPECT_EQ(locked.error->code, ControlErrorCode::conflict);
    }
    EXPECT_EQ(namesIn(machine.temp.path()), found);

    // The file can still be read, so the call gets as far as the write and is refused there with
    // writeFailed, not settingsUnreadable.
    ASSERT_EQ(chmod((machine / name).c_str(), 0444), 0);
    const ControlResult protectedFile = session().run("set_option", setIconSize);
    ASSERT_FALSE(protectedFile.ok());
    EXPECT_EQ(protectedFile.error->code, ControlErrorCode::writeFailed);
    EXPECT_EQ(namesIn(machine.temp.path()), found);

    // A write that fails once it went ahead leaves neither: the file it would have replaced is
    // still in place. So does one whose copy is written first and whose file then finds no room.
    ASSERT_EQ(chmod((machine / name).c_str(), 0600), 0);
    // As globs, the first pattern also covers the names the second one matches; the second lets
    // other staged files through and fails only those with "before-" in the name.
    for (const char *full : {"*/.settings.tabs-v4.json.*", "*/.settings.tabs-v4.json.before-*"}) {
        SCOPED_TRACE(full);
        machine.files.failAlways(platform::sim::SystemCall::write, full, ENOSPC);
        const ControlResult refused = session().run("set_option", setIconSize);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error->code, ControlErrorCode::writeFailed);
        EXPECT_EQ(namesIn(machine.temp.path()), found);
        // Lifts the failure before the next pattern is set, and after the last pass so that the
        // closing save can succeed.
        machine.files.clear();
    }

    const ControlResult saved = session().run("set_option", setIconSize);
    ASSERT_TRUE(saved.ok()) << saved.error->message;
    // The copy holds the older document exactly as it was, without the version that was erased,
    // and not a newly encoded one.
    EXPECT_EQ(contentsOf(machine / "settings.before-1.0.json"), older.dump());
    EXPECT_EQ(historyNames().size(), 1u);
}

TEST_F(ControlSessionTest, AChangeWithoutAFileAndWithoutADisplayIsRefused) {
    // No settings file is written in this test either, so the session has neither a file nor a
    // display to start from.
    environment->displays_.clear();
    handleChange("set_option");
    const ControlResult result = session().run("set_option", setIconSize);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(*result.error,
              ControlError(ControlErrorCode::displaysUnavailable,
                           "No display is visible to this process and there is no settings file "
                           "yet; the first settings file would be created without any dock.",
                           "Nothing was written. Make sure a display is attached and that this "
                           "runs in the logged-in desktop session, or start Moorlane once (it "
                           "creates the file); then call again.",
                           JSONObject{{"settings_file", (machine / name).native()}}));
    EXPECT_FALSE(std::filesystem::exists(machine / name));

    // With a display the first file is written, and the new document stored as the state
    // before it.
    environment->displays_ = {FakeControlEnvironment::display("DISPLAY-1", "Studio", true)};
    // The same call now succeeds, so the missing display was the only obstacle.
    ASSERT_TRUE(session().run("set_option", setIconSize).ok());
    EXPECT_TRUE(std::filesystem::exists(machine / name));
    EXPECT_EQ(historyNames().size(), 1u);
}

TEST_F(ControlSessionTest, TheCopyBeforeAnImportTakesItsNameOnlyWhenTheImportLanded) {
    writeSettings(original);
    handleChange("import_settings");
    // The handler only names the copy; making it and reporting it in the payload and the summary
    // is the session's work.
    backupName = "settings.before-import.json";
    const JSONObject arguments{{"document", JSONObject{}}};
    const ControlResult first = session().run("import_settings", arguments);
    ASSERT_TRUE(first.ok()) << first.error->message;
    const std::string copy = (machine / "settings.before-import.json").native();
    EXPECT_EQ(contentsOf(copy), text(original));
    EXPECT_EQ(*first.payload["previous_settings_file"], JSONValue(copy));
    EXPECT_EQ(first.summary, "Changed. The settings file as it was is kept next to it as "
                             "settings.before-import.json.");

    // An import that never lands leaves the copy of the earlier one alone, and no staged file.
    interfere = 3;
    EXPECT_FALSE(session().run("import_settings", arguments).ok());
    EXPECT_EQ(contentsOf(copy), text(original));
    EXPECT_EQ(namesIn(machine.temp.path()),
              (std::vector<std::string>{"history", "settings.before-import.json",
                                        "settings.tabs-v4.json", "settings.tabs-v4.json.bak"}));

    // A copy that cannot be made is a warning in the caller's words; the import still lands.
    const std::string before = settingsText();
    // Fails only the staging of the copy; the pattern does not match the settings file, so the
    // import itself can still be written.
    machine.files.failAlways(FileOp::stage, "*settings.before-import.json", EACCES);
    // The command-line style changes the wording of the warning, which then names the command to
    // type for undo.
    const ControlResult uncopied =
        session(CallStyle::commandLine).run("import_settings", arguments);
    ASSERT_TRUE(uncopied.ok());
    EXPECT_NE(settingsText(), before);
    EXPECT_FALSE(uncopied.payload.contains("previous_settings_file"));
    // The last warning is checked because the handler's own "attempt" warning comes before it.
    EXPECT_EQ(uncopied.warnings.back(),
              "The settings file as it was could not be copied to settings.before-import.json "
              "next to it; radozov undo still takes the import back.");
}

TEST_F(ControlSessionTest, AHistoryThatCannotBeStoredIsAWarningOnTheSavedChange) {
    writeSettings(original);
    handleChange("set_option");
    // Only the creation of the history folder fails. The settings are saved all the same, so the
    // result must be a success with a warning and not an error that invites a second call.
    machine.files.failAlways(FileOp::makeFolder, "*/history", EACCES);
    const ControlResult result = session().run("set_option", setIconSize);
    ASSERT_TRUE(result.ok());
    EXPECT_NE(settingsText(), text(original));
    EXPECT_EQ(result.warnings.back(),
              "The change was saved, but the state before it could not be stored for undo (the "
              "folder " +
                  (machine / "history").native() + " cannot be created).");
}

TEST_F(ControlSessionTest, AHistoryItsUserMayNotReadIsReportedNotTakenForAnEmptyOne) {
    // One stored state in the user's own history folder, which its mode 000 keeps from it.
    chmod(machine.temp.path().c_str(), 0755);
    writeSettings(original);
    const Path folder = machine.temp.folder("history");
    // Built by hand in the form of a stored state: number, time, operation, then the fingerprint
    // of the current file, which is still `original`.
    const Path state = machine.temp.write("history/settings.tabs-v4.000001.20260101T000000Z."
                                          "set_option." +
                                              SettingsHistory::fingerprint(original) + ".json",
                                          text(original), 0600);
    for (const Path &owned : {machine / name, folder, state}) {
        // A group of -1 leaves the group as it is. Giving files to another user needs privileges,
        // and the assertion ends the test where they are lacking.
        ASSERT_EQ(chown(owned.c_str(), platform::ordinaryUser(), static_cast<gid_t>(-1)), 0);
    }
    // Comes last, once the state inside has been written and handed over.
    ASSERT_EQ(chmod(folder.c_str(), 0), 0);
    const std::string wanted = "The stored earlier states of the settings cannot be listed: the "
                               "folder " +
                               folder.native() + " cannot be read (Permission denied).";
    // Mode bits do not hold back a privileged process, so the calls are made in a child running as
    // the ordinary user. Assertions there would not reach this process; the child prints the
    // details and returns its count of failures as the exit status.
    const pid_t child = platform::inOrdinaryChild([&] {
        int failures = 0;
        for (const std::string operation : {"list_history", "undo"}) {
            // Made without session(), so the handlers of the fixture are not put in and the
            // session's own operations run.
            ControlSession builtIn(machine.store(name), environment, false);
            const ControlResult result = builtIn.run(operation, {});
            if (result.ok() || result.error->code != ControlErrorCode::settingsUnreadable ||
                result.error->message != wanted) {
                std::fprintf(stderr, "%s: %s\n", operation.c_str(),
                             result.ok() ? result.summary.c_str() : result.error->message.c_str());
                ++failures;
            }
        }
        return failures;
    });
    EXPECT_EQ(platform::exitStatusOf(child), 0);
    EXPECT_EQ(settingsText(), text(original));
    // Gives the folder back a usable mode so that it can be listed and removed afterwards.
    chmod(folder.c_str(), 0700);
}

TEST_F(ControlSessionTest, PresetTargetsAreReportedByWhatOpened) {
    writeSettings(original);
    handleChange("load_preset");
    // One target for each way it can end: opened, not found and refused.
    presetTargets = {DockItem::app("/Applications/Mail.app"), DockItem::app("/Gone.app"),
                     DockItem::app("/Applications/Tool.command")};
    environment->failures = {.missing = {"Gone"}, .refused = {"Tool"}};
    const ControlResult result = session().run("load_preset", {{"slot", 1}});
    ASSERT_TRUE(result.ok());
    // The fake records what it was asked to open, failures included, so this is 3 while the
    // payload reports 3 - 1 - 1 = 1 as opened.
    EXPECT_EQ(environment->opened.size(), 3u);
    EXPECT_EQ(*result.payload["opened"], JSONValue(1));
    EXPECT_EQ(*result.payload["not_found"], JSONValue::strings({"Gone"}));
    EXPECT_EQ(*result.payload["not_opened"], JSONValue::strings({"Tool"}));
    EXPECT_EQ(result.summary, "Changed. Opened 1 item set to open with this preset.");
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{
                  "attempt 1",
                  "Not found, so not opened: Gone. They may have been moved or deleted; the user "
                  "can change what opens with this preset on the page Presets in the settings "
                  "window.",
                  "Not opened because opening would run a program: Tool."}));

    // A failed call opens nothing.
    environment->opened.clear();
    // Spoils all three attempts, so the handler returns its targets each time but no attempt
    // commits.
    interfere = 3;
    EXPECT_FALSE(session().run("load_preset", {{"slot", 1}}).ok());
    EXPECT_TRUE(environment->opened.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
