/*
 * Follows a write call through ControlStore: choosing the settings file from flag, variable or
 * default, binding the path, committing a change, and turning failures of the model into
 * ControlErrors. The commit tests take a snapshot with the reader, add one display name, and let
 * the store run SettingsMigration::commit as its writer. A snapshot has to be taken before a test
 * alters the file, because the commit measures the file against what was read. Errors such as a
 * full disk are injected by rules on the machine's files, and these rules must be cleared before a
 * commit that is meant to succeed.
 */
#include "control/store/ControlStore.h"

#include "control/foundation/UsageError.h"
#include "core/model/TabError.h"
#include "core/settings/SettingsEncoding.h"
#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"
#include "platform/linux/LinuxStandardPaths.h"
#include "tests/control/store/StoreMachine.h"
#include "tests/core/store/ForeignLock.h"
#include "tests/platform/ForkedChild.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::sim::FileOp;
using platform::sim::SystemCall;

// controlError receives an exception_ptr, which does not show the type, so it has to recognise
// each error as it would one caught in a running call.
template <class E> ControlError converted(E error) {
    return ControlStore::controlError(std::make_exception_ptr(std::move(error)));
}

TEST(ControlStoreTests, FailuresOfTheModelReadAsControlErrors) {
    // An error that is already a ControlError passes unchanged and is not wrapped a second time.
    const ControlError given(ControlErrorCode::conflict, "Changed.", "Again.");
    EXPECT_EQ(converted(given), given);

    // The limit is expected in the details as a number, apart from the message, so a program can
    // use it without parsing text. Two different error types, one of the store and one of the
    // reader, have to give the same answer.
    const JSONObject sizeLimit{{"allowed", JSONObject{{"max", 4194304}}}};
    for (const ControlError &size : {converted(SettingsStoreError::tooLarge(4194305)),
                                     converted(SettingsReadError::capacityExceeded(4194305))}) {
        EXPECT_EQ(size.code, ControlErrorCode::limitReached);
        EXPECT_EQ(size.message,
                  "The settings would be 4194305 bytes; the app reads at most 4194304.");
        EXPECT_EQ(size.hint, "Nothing was written. Remove items or docks you no longer need.");
        EXPECT_EQ(size.details, sizeLimit);
    }

    // The limit comes before the count in the arguments, 300 and then 301. The message names both
    // with the count first, while the details hold the limit and the path.
    const ControlError capacity =
        converted(TabError::capacityExceeded("sharedTabs.tabs[1].layout.items", 300, 301));
    EXPECT_EQ(capacity.code, ControlErrorCode::limitReached);
    EXPECT_EQ(capacity.message, "The settings would hold 301 where the app allows at most 300 "
                                "(sharedTabs.tabs[1].layout.items). All tabs of one list count "
                                "together.");
    EXPECT_EQ(capacity.hint,
              "Nothing was changed. Remove items, tabs or docks you no longer need.");
    EXPECT_EQ(capacity.details, (JSONObject{{"allowed", JSONObject{{"max", 300}}},
                                            {"path", "sharedTabs.tabs[1].layout.items"}}));

    // Classed as a limit and not as an internal error, because the caller has a way on: copying
    // the items to another tab.
    const ControlError revision = converted(TabError::of(TabError::Kind::revisionOverflow));
    EXPECT_EQ(revision.code, ControlErrorCode::limitReached);
    EXPECT_EQ(revision.message, "The tab has reached the highest content revision and cannot be "
                                "changed any more.");
    EXPECT_EQ(revision.hint, "Nothing was changed. Copy its items to another tab (copy_items) and "
                             "change them there.");

    // An internalError, since what is invalid is the document the call produced. The path of the
    // bad part goes into the message.
    const ControlError structure = converted(TabError::invalidStructure("docks[0].zone"));
    EXPECT_EQ(structure.code, ControlErrorCode::internalError);
    EXPECT_EQ(
        structure.message,
        "The result would not be a valid settings document (docks[0].zone); nothing was saved.");
    EXPECT_EQ(structure.hint, "Nothing was changed. Report this.");

    // An exception of no model type still gets an answer, with its what() text in brackets and no
    // details.
    const ControlError other = converted(std::runtime_error("odd"));
    EXPECT_EQ(other.code, ControlErrorCode::internalError);
    EXPECT_EQ(other.message, "The result cannot be encoded (odd).");
    EXPECT_EQ(other.hint, "Nothing was changed.");
    EXPECT_TRUE(other.details.isEmpty());
    // The code depends on the kind and not on the class: capacityExceeded and revisionOverflow are
    // TabErrors as well and gave limitReached above.
    EXPECT_EQ(converted(TabError::of(TabError::Kind::staleContent)).code,
              ControlErrorCode::internalError);
    // The same holds for SettingsReadError, whose capacityExceeded gave limitReached.
    EXPECT_EQ(converted(SettingsReadError::unsupportedSchema(9)).code,
              ControlErrorCode::internalError);
}

// ---- Which file a call is about ----

class SettingsRequestTest : public ::testing::Test {
  protected:
    // Sends the request through a ControlStore and compares the path that comes out, so "~",
    // relative paths and the default place are covered in their final form. None of the files has
    // to exist for this.
    std::string requested(const std::optional<std::string> &flag,
                          std::map<std::string, std::string, std::less<>> environment = {}) {
        const auto request = ControlStore::settingsRequest(flag, environment, paths);
        return ControlStore(request, machine.services, *machine.probe).url().filePath();
    }
    // Calls settingsRequest alone: a bad value has to be refused before there is a store.
    UsageError refusal(const std::optional<std::string> &flag,
                       std::map<std::string, std::string, std::less<>> environment = {}) {
        try {
            ControlStore::settingsRequest(flag, environment, paths);
        } catch (const UsageError &error) {
            return error;
        }
        ADD_FAILURE() << "no usage error";
        return UsageError("", "");
    }

    StoreMachine machine;
    // Has an environment of its own with HOME set, so the results do not depend on the account
    // running the tests. Members are initialised in the order of declaration, and this one uses
    // the machine's folder, so it must stay below machine.
    platform::LinuxStandardPaths paths{{{"HOME", "/home/tester"}}, machine.temp.path()};
};

TEST_F(SettingsRequestTest, TheFlagWinsOverTheVariableWhichWinsOverTheAppsOwnFile) {
    const std::string own = paths.applicationSupport().native() + "/Moorlane/settings.tabs-v4.json";
    EXPECT_EQ(requested(std::nullopt), own);
    EXPECT_EQ(requested(std::nullopt, {{"MOORLANE_SETTINGS", "/v/s.json"}}), "/v/s.json");
    // Both values are given and differ, so the result shows which one won.
    EXPECT_EQ(requested("/f/s.json", {{"MOORLANE_SETTINGS", "/v/s.json"}}), "/f/s.json");
    // Blanks around the value are no part of the path; "~" is the home folder.
    EXPECT_EQ(requested(" \t~/docks/s.json\n"), paths.home().native() + "/docks/s.json");
    // Without a slash after it, "~" is the home folder itself. It is accepted as a request; that a
    // folder is no settings file comes out when the store is bound.
    EXPECT_EQ(requested("~"), paths.home().native());
    // A relative path is completed with the working directory of the process.
    EXPECT_EQ(requested("rel/s.json"), currentWorkingDirectory() + "/rel/s.json");
    EXPECT_EQ(ControlStore::settingsRequest("/f/s.json", {}, paths).kind(),
              SettingsLocation::Request::Kind::explicitFile);
}

TEST_F(SettingsRequestTest, ABlankValueIsRefusedAndNeverMeansTheAppsOwnFile) {
    // One hint serves the flag and the variable alike.
    const std::string hint = "Give the path of a settings file, e.g. --settings-file "
                             "\"$HOME/dock-vezed/settings.json\". "
                             "An empty value is not treated as \"use the app's own settings\".";
    // A blank flag fails even when the variable holds a good path.
    EXPECT_EQ(refusal("  ", {{"MOORLANE_SETTINGS", "/v/s.json"}}),
              UsageError("--settings-file needs a path, but the value is empty.", hint));
    EXPECT_EQ(refusal("", {}).message, "--settings-file needs a path, but the value is empty.");
    // A variable that is set but blank counts as given. Were it treated as unset, the call would
    // quietly work on the app's own file, as in the first case of the test above.
    EXPECT_EQ(refusal(std::nullopt, {{"MOORLANE_SETTINGS", "\n"}}),
              UsageError("The environment variable MOORLANE_SETTINGS needs a path, but the value "
                         "is empty.",
                         hint));
    // A value that is no UTF-8 text is refused too: a repaired path would name another file.
    EXPECT_EQ(refusal(std::nullopt, {{"MOORLANE_SETTINGS", "/tmp/caf\xe9.json"}}),
              UsageError("The environment variable MOORLANE_SETTINGS is not valid UTF-8 text.",
                         "Name the settings file with UTF-8 text. Nothing was changed."));
    // The byte e9 is an accented letter in Latin-1. In UTF-8 it opens a sequence of three bytes,
    // and the dot after it cannot continue one.
    EXPECT_EQ(refusal("/tmp/caf\xe9.json").message, "--settings-file is not valid UTF-8 text.");
}

// ---- Binding ----

ControlError boundError(const ControlStore &store) {
    // For stores whose path must be refused. A successful bind is recorded as a failure and
    // answered with an internalError, which matches none of the expectations below.
    try {
        store.bind();
    } catch (const ControlError &error) {
        return error;
    }
    ADD_FAILURE() << "bound";
    return ControlError(ControlErrorCode::internalError, "");
}

TEST(ControlStoreBindTests, PathsThatCannotNameASettingsFileAreUnreadable) {
    StoreMachine machine;
    const std::string folder = machine.temp.path().native();
    struct Case {
        std::string path;
        std::string shown;
        std::string reason;
    };
    // The path "missing/" ends in a slash and therefore names no file. In the last case the bytes
    // ef bf bd are the UTF-8 form of the replacement character U+FFFD, which is shown for the
    // single bad byte e9.
    const Case cases[] = {
        {folder, folder, "this is a folder, not a file"},
        {"/", "/", "this is a folder, not a file"},
        {folder + "/missing/", folder + "/missing/", "this path cannot name a settings file"},
        {folder + "/caf\xe9.json", folder + "/caf\xef\xbf\xbd.json",
         "the path is not valid UTF-8 text, so Moorlane cannot use it; rename the file or a "
         "folder on its way"},
    };
    for (const Case &test : cases) {
        const ControlError error = boundError(machine.store(test.path));
        EXPECT_EQ(error.code, ControlErrorCode::settingsUnreadable) << test.path;
        EXPECT_EQ(error.message,
                  "The settings file cannot be read: " + test.shown + " (" + test.reason + ").");
        EXPECT_EQ(error.hint, "Check the path and the file permissions. Nothing was changed.");
        // The details use the shown form as well, since JSON text has to be valid UTF-8.
        EXPECT_EQ(error.details, (JSONObject{{"settings_file", test.shown}}));
    }
    // The case that is accepted: "settings.json" is asked for, but the store works on
    // "settings.tabs-v4.json" beside it.
    EXPECT_EQ(machine.store("settings.json").bind().effectiveURL,
              Url::fileURL((machine / "settings.tabs-v4.json").native()));
}

TEST(ControlStoreBindTests, InsideTheSandboxTheHintNamesTheContainer) {
    // The container path given to the machine is what changes the hint; "/" is refused in the test
    // above too, with the ordinary one.
    StoreMachine machine("/Users/tester/Library/Containers/Moorlane/Data");
    EXPECT_EQ(boundError(machine.store("/")).hint,
              "This process runs in the App Sandbox (container "
              "/Users/tester/Library/Containers/Moorlane/Data): it can read only files inside "
              "that container and files the user handed over. Nothing was changed.");
}

// ---- Commit ----

// A snapshot of the file as the reader finds it, for tests that commit.
ControlStore::Snapshot snapshotOf(const ControlStore &store, std::int64_t dropped = 0) {
    // Uses the reader directly and not ControlStore::load, so no environment or displays are
    // needed. The number of dropped entries is not counted here but set by the test.
    const SettingsLocation location = store.bind();
    SettingsRead read = SettingsReader::read(store.services().files, location, "General");
    // Defaults stand in where the read gives no settings, so a test can also commit to a place
    // that has no file yet. The read itself stays in the snapshot, because the writer needs it.
    ControlStore::Snapshot snapshot{.settings = read.settings.value_or(DockSettings()),
                                    .read = read};
    snapshot.fileExists = read.outcome.kind() != SettingsRead::Outcome::Kind::missing;
    snapshot.dropped = dropped;
    return snapshot;
}

class ControlCommitTest : public ::testing::Test {
  protected:
    ControlCommitTest() { current = SettingsStore::encode(DockSettings()); }

    // Commits a changed document over the snapshot; nothing waits for the lock.
    Bytes commit(const ControlStore &store, const ControlStore::Snapshot &snapshot) {
        // The added name makes the new document differ from the one on disk, so there is something
        // to write.
        DockSettings changed = snapshot.settings;
        changed.knownDisplays["ABCD"] = "Studio";
        // The store hands its writer two hooks. The first, keep, goes in as willWrite, and
        // takeBack goes in as refused, so copies made for a write that then fails are removed
        // again. The tests that expect an unchanged folder after a failure depend on both being
        // wired.
        return store.commit(snapshot, 0, [&](const ControlStore::KeptCopies &copies) {
            SettingsMigration::IO io;
            io.willWrite = copies.keep;
            io.refused = copies.takeBack;
            return SettingsMigration::commit(machine.services, changed, snapshot.read, 0, io);
        });
    }
    // Gives the refusal back as a value, so that code, message, hint and details can be compared
    // in one expectation. An unexpected success is recorded and answered with an internalError.
    ControlError commitError(const ControlStore &store, const ControlStore::Snapshot &snapshot) {
        try {
            commit(store, snapshot);
        } catch (const ControlError &error) {
            return error;
        }
        ADD_FAILURE() << "committed";
        return ControlError(ControlErrorCode::internalError, "");
    }
    std::string path(const std::string &name) { return (machine / name).native(); }
    JSONObject detail(const std::string &name) { return {{"settings_file", path(name)}}; }

    StoreMachine machine;
    Bytes current;
};

TEST_F(ControlCommitTest, AChangeIsWrittenAndTheWrittenBytesAnswered) {
    const ControlStore store = machine.store("settings.tabs-v4.json");
    machine.temp.write("settings.tabs-v4.json", textOf(current));
    const Bytes written = commit(store, snapshotOf(store));
    // The answer has to be exactly what is on disk, so a caller can go on with it without reading
    // the file again. The second expectation rules out a commit that answers with the old
    // document.
    EXPECT_EQ(contentsOf(machine / "settings.tabs-v4.json"), textOf(written));
    EXPECT_NE(written, current);
}

TEST_F(ControlCommitTest, RefusalsComeBeforeAnythingIsWritten) {
    const ControlStore store = machine.store("settings.tabs-v4.json");
    machine.temp.write("settings.tabs-v4.json", textOf(current));
    // With one entry dropped, a copy of the file would be due if this commit got as far as keeping
    // copies.
    ControlStore::Snapshot refused = snapshotOf(store, 1);
    refused.writeRefusal = ControlError(ControlErrorCode::limitReached, "Too large.", "Hint.");
    // The refusal found while loading comes back word for word.
    EXPECT_EQ(commitError(store, refused), *refused.writeRefusal);

    const std::string writeProtected =
        "Nothing was changed. Make the file writable (chmod u+w) if it should be changed, or pass "
        "another --settings-file.";
    // Root may write anything: the owner's missing write permission still protects the file.
    chmod(path("settings.tabs-v4.json").c_str(), 0444);
    const ControlError locked = commitError(store, snapshotOf(store, 1));
    EXPECT_EQ(locked, ControlError(ControlErrorCode::writeFailed,
                                   "The settings file is write-protected: " +
                                       path("settings.tabs-v4.json") + ".",
                                   writeProtected, detail("settings.tabs-v4.json")));
    // Nothing was kept either: the refusal comes before the copies.
    EXPECT_EQ(platform::namesIn(machine.temp.path()),
              std::vector<std::string>{"settings.tabs-v4.json"});

    const std::string notAFile = "Nothing was changed. Pass the path of a file, e.g. "
                                 "--settings-file \"$HOME/dock-vezed/settings.json\".";
    machine.temp.write("pipe/settings.tabs-v4.json", "");
    const ControlStore piped = machine.store("pipe/settings.tabs-v4.json");
    // Taken while a regular file is still there. The entry is then replaced by a pipe, so the
    // commit has to look at the path again and cannot rely on what the load found.
    const ControlStore::Snapshot beforePipe = snapshotOf(piped);
    std::filesystem::remove(machine / "pipe/settings.tabs-v4.json");
    ASSERT_EQ(mkfifo(path("pipe/settings.tabs-v4.json").c_str(), 0600), 0);
    EXPECT_EQ(commitError(piped, beforePipe),
              ControlError(ControlErrorCode::writeFailed,
                           "The settings file cannot be written: " +
                               path("pipe/settings.tabs-v4.json") + " is not a regular file.",
                           notAFile, detail("pipe/settings.tabs-v4.json")));

    machine.temp.write("dir/settings.tabs-v4.json", textOf(current));
    const ControlStore folder = machine.store("dir/settings.tabs-v4.json");
    // The same exchange, with a folder in place of the pipe.
    const ControlStore::Snapshot beforeFolder = snapshotOf(folder);
    std::filesystem::remove(machine / "dir/settings.tabs-v4.json");
    machine.temp.folder("dir/settings.tabs-v4.json");
    EXPECT_EQ(commitError(folder, beforeFolder).message,
              "The settings file cannot be written: " + path("dir/settings.tabs-v4.json") +
                  " is a folder.");
}

TEST_F(ControlCommitTest, AnOrdinaryUserCannotCommitOverAFileItMayNotWrite) {
    // Permission bits do not hold back root, so the two branches reach an unprivileged writer in
    // different ways: directly, or through a child that gives up root.
    if (geteuid() != 0) {
        // Already an ordinary user: the file of mode 0444 is the case.
        const ControlStore store = machine.store("settings.tabs-v4.json");
        machine.temp.write("settings.tabs-v4.json", textOf(current), 0444);
        EXPECT_EQ(commitError(store, snapshotOf(store)).message,
                  "The settings file is write-protected: " + path("settings.tabs-v4.json") + ".");
        return;
    }
    // As root: a child that becomes "nobody" finds root's 0644 file write-protected.
    chmod(machine.temp.path().c_str(), 0755);
    // Mode 0644 lets the owner write, but the owner is root, and for the child the file can only
    // be read. The folder was opened above so that the child can reach it.
    machine.temp.write("settings.tabs-v4.json", textOf(current), 0644);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, as setgid is no longer permitted once setuid has given up
        // root. Status 3 keeps a failed switch apart from the results of the commit.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        const ControlStore store = machine.store("settings.tabs-v4.json");
        try {
            commit(store, snapshotOf(store));
        } catch (const ControlError &error) {
            // Status 0 means the wanted message, 1 another ControlError, and 2 below a commit that
            // went through or an exception of another type.
            _exit(error.message == "The settings file is write-protected: " +
                                       path("settings.tabs-v4.json") + "."
                      ? 0
                      : 1);
        } catch (...) {
        }
        // The child leaves by _exit and does not return, or it would run the fixture's clean-up
        // and the remaining tests a second time beside the parent.
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only if the child ended by itself and not by a signal, so
    // WIFEXITED is asked first. The raw status is printed to show which it was.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(contentsOf(machine / "settings.tabs-v4.json"), textOf(current));
}

TEST_F(ControlCommitTest, AnExistingFolderItsUserMayNotWriteIsNamedAsTheFolderNotCreated) {
    // The user's own folder (mode 500) and file: nothing is to be created, the write fails.
    chmod(machine.temp.path().c_str(), 0755);
    const Path folder = machine.temp.folder("locked");
    const Path file = machine.temp.write("locked/settings.tabs-v4.json", textOf(current), 0600);
    // File and folder both go to the ordinary user, and the file itself stays writable, so the
    // folder of mode 0500 is the one obstacle: the new text goes to a temporary file beside the
    // old one, and creating that needs write permission on the folder. The -1 leaves the group as
    // it is.
    ASSERT_EQ(chown(file.c_str(), platform::ordinaryUser(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown(folder.c_str(), platform::ordinaryUser(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    const pid_t child = platform::inOrdinaryChild([&] {
        const ControlStore store = machine.store("locked/settings.tabs-v4.json");
        const ControlError error = commitError(store, snapshotOf(store));
        const ControlError wanted(
            ControlErrorCode::writeFailed,
            "The settings folder cannot be written: " + folder.native() + " (Permission denied).",
            "Check the permissions of the file and its folder. Nothing was changed.",
            detail("locked/settings.tabs-v4.json"));
        if (error == wanted) {
            return 0;
        }
        std::fprintf(stderr, "%s\n", error.message.c_str());
        return 1;
    });
    EXPECT_EQ(platform::exitStatusOf(child), 0);
    EXPECT_EQ(contentsOf(file), textOf(current));
    // No temporary file may be left from the attempt.
    EXPECT_EQ(platform::namesIn(folder), std::vector<std::string>{"settings.tabs-v4.json"});
}

TEST_F(ControlCommitTest, DroppedEntriesAndPreVersionOneFilesAreKeptByAWriteThatGoesAhead) {
    // An older document that lost an entry to the reader; the write of its folder fails first,
    // and the refused call leaves the folder as it found it.
    const std::string older =
        R"({"sharedLayout": {"items": [{"kind": "trash"}, {"kind": "hologram"}]}})";
    machine.temp.write("settings.json", older);
    const ControlStore store = machine.store("settings.json");
    // The 1 stands for the "hologram" item, a kind the reader does not know. It is the reason for
    // the "settings.unread-" copy expected below.
    const ControlStore::Snapshot snapshot = snapshotOf(store, 1);
    const std::vector<std::string> before = platform::namesIn(machine.temp.path());
    // Both rules apply at once: one matches names that start with "settings.json.", the other the
    // new file itself.
    machine.files.failAlways(FileOp::stage, "*/settings.json.*", ENOSPC);
    machine.files.failAlways(FileOp::stage, "*/settings.tabs-v4.json", ENOSPC);
    EXPECT_EQ(commitError(store, snapshot).code, ControlErrorCode::writeFailed);
    machine.files.clear();
    // The same names as before the call, so anything kept ahead of the failed write has been taken
    // back.
    EXPECT_EQ(platform::namesIn(machine.temp.path()), before);

    // The snapshot can be used again because the refused call left the file as it was; a changed
    // file would now be a conflict.
    commit(store, snapshot);
    std::vector<std::string> unread;
    // The copy is looked for by the start of its name. Exactly one must be found, which also shows
    // that the failed attempt left none behind.
    for (const std::string &name : platform::namesIn(machine.temp.path())) {
        if (name.starts_with("settings.unread-")) {
            unread.push_back(name);
        }
    }
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(contentsOf(machine / unread[0]), older);
    // Exactly mode 0600, so the copy is not opened to other users.
    EXPECT_EQ(std::filesystem::status(machine / unread[0]).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A current file without the version mark of 1.0 is kept under its fixed name.
    nlohmann::json unversioned = nlohmann::json::parse(textOf(current));
    // The rest of the document is current and no entry is counted as dropped, so the missing
    // version mark alone accounts for the copy.
    unversioned.erase("version");
    machine.temp.write("v/settings.tabs-v4.json", unversioned.dump());
    const ControlStore versioned = machine.store("v/settings.tabs-v4.json");
    commit(versioned, snapshotOf(versioned));
    EXPECT_EQ(contentsOf(machine / "v/settings.before-1.0.json"), unversioned.dump());
    // A file of version 1.0 or later is not.
    machine.temp.write("w/settings.tabs-v4.json", textOf(current));
    const ControlStore later = machine.store("w/settings.tabs-v4.json");
    commit(later, snapshotOf(later));
    EXPECT_FALSE(std::filesystem::exists(machine / "w/settings.before-1.0.json"));
}

// A disk with room for one copy of the file but not two, or a copy that cannot be written after
// another was: the call answers what failed, and leaves the folder as it found it. What it made
// goes again, and what was there before stays as it was.
TEST_F(ControlCommitTest, ARefusedWriteLeavesTheFolderAsItFoundIt) {
    // A document of the current form with the basic keys only, which a change fills in: its
    // original is kept first, and it has no version mark of 1.0, so a copy of it is kept too.
    nlohmann::json basic = nlohmann::json::parse(textOf(current));
    // erase returns the member after the erased one and makes the old iterator invalid, so the
    // loop header has no increment. The key is copied first because it belongs to a member that
    // may go.
    for (auto member = basic.begin(); member != basic.end();) {
        const std::string key = member.key();
        const bool kept = key == "schema" || key == "schemaVersion" || key == "documentID" ||
                          key == "docks" || key == "sharedTabs";
        member = kept ? std::next(member) : basic.erase(member);
    }
    // The patterns tell the temporary files apart by what follows the settings file's name: a
    // digit for the new file, ".bak." for the recovery copy, and ".before-tabs-v5-" for the kept
    // original. In this way each case fails one chosen write and lets the others through.
    const struct {
        std::string name;
        std::string document;
        // Whether a recovery copy lies beside the file before the call.
        bool copyBefore;
        // The temporary file whose write finds no room.
        std::string full;
    } cases[] = {
        {"the new file", std::string(textOf(current)), false, "*/.settings.tabs-v4.json.[0-9]*"},
        {"the new file beside a copy", std::string(textOf(current)), true,
         "*/.settings.tabs-v4.json.[0-9]*"},
        {"the recovery copy", std::string(textOf(current)), false,
         "*/.settings.tabs-v4.json.bak.*"},
        {"the new file of a basic file", basic.dump(), false, "*/.settings.tabs-v4.json.[0-9]*"},
        {"the original of a basic file", basic.dump(), false,
         "*/.settings.tabs-v4.json.before-tabs-v5-*"},
        {"the original of a basic file beside a copy", basic.dump(), true,
         "*/.settings.tabs-v4.json.before-tabs-v5-*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The distance from the start of the array is the index of the case, 0 to 5, which gives
        // each case its own folder. It works because c is a reference into the array and not a
        // copy.
        const Path folder = machine.temp.folder(std::to_string(&c - cases));
        const std::string relative = folder.filename().native() + "/settings.tabs-v4.json";
        const Path file = machine.temp.write(relative, c.document);
        const ControlStore store = machine.store(relative);
        if (c.copyBefore) {
            machine.temp.write(relative + ".bak", c.document);
            chmod((machine / (relative + ".bak")).c_str(), 0600);
        }
        const ControlStore::Snapshot snapshot = snapshotOf(store);
        // Guards the table of cases: if the basic document were not read as ready, the commit
        // could be refused for a reason that has nothing to do with a full disk.
        ASSERT_TRUE(snapshot.read.outcome.kind() == SettingsRead::Outcome::Kind::ready)
            << snapshot.read.outcome.reason();
        // Remembers the inode of the copy that was there before. Where there is none, lstat fails
        // and the cleared struct is not looked at again.
        struct stat copyStatus {};
        lstat((machine / (relative + ".bak")).c_str(), &copyStatus);
        const std::vector<std::string> before = platform::namesIn(folder);

        // The room runs out while writing, when the temporary file may already exist, so that file
        // has to be removed as well.
        machine.files.failAlways(SystemCall::write, c.full, ENOSPC);
        const ControlError error = commitError(store, snapshot);
        machine.files.clear();
        EXPECT_EQ(error.code, ControlErrorCode::writeFailed);
        EXPECT_NE(error.message.find("No space left on device"), std::string::npos)
            << error.message;
        EXPECT_EQ(platform::namesIn(folder), before);
        EXPECT_EQ(contentsOf(file), c.document);
        if (c.copyBefore) {
            struct stat now {};
            lstat((machine / (relative + ".bak")).c_str(), &now);
            // A copy that was deleted and written again could have the same name and text; the
            // inode number tells the two apart.
            EXPECT_EQ(now.st_ino, copyStatus.st_ino);
            EXPECT_EQ(contentsOf(machine / (relative + ".bak")), c.document);
        }

        // With room, the same call goes ahead and keeps its copies.
        commit(store, snapshot);
        // The snapshot from before the failure still fits, and this time the settings file changes
        // while the ".bak" file holds the document as it was before this commit.
        EXPECT_NE(contentsOf(file), c.document);
        EXPECT_EQ(contentsOf(machine / (relative + ".bak")), c.document);
    }
}

// A long file name: every copy kept beside it fits (storepaths::derivedName), and where one still
// cannot be made (a file system with shorter names), the answer names that copy and its cause,
// and nothing of the call is left.
TEST_F(ControlCommitTest, ALongNameKeepsItsCopiesOrSaysWhichCannotBeMade) {
    // Without "version" a copy under the before-1.0 name is due. Without "iconSize" the write has
    // a key to fill in, so the original is kept too. One commit thus has to make all three kinds
    // of copy, the ".bak" file included.
    nlohmann::json basic = nlohmann::json::parse(textOf(current));
    basic.erase("version");
    basic.erase("iconSize");
    // A single name is usually limited to 255 bytes on Linux. A name of 170 leaves 85 bytes for a
    // suffix, one of 210 leaves 45, and one of 255 leaves none.
    for (const std::size_t length : {std::size_t{170}, std::size_t{210}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        const Path folder = machine.temp.folder("long-" + std::to_string(length));
        // ".json" takes 5 characters, so the whole name has exactly the wanted length.
        const std::string name = std::string(length - 5, 'n') + ".json";
        const std::string relative = folder.filename().native() + "/" + name;
        const Path file = machine.temp.write(relative, basic.dump());
        const ControlStore store = machine.store(relative);
        // Makes sure that this name is used as it stands. With ".tabs-v4" put into it, the lengths
        // tested would be others.
        ASSERT_EQ(store.bind().effectiveURL.filePath(), file.native());
        const ControlStore::Snapshot snapshot = snapshotOf(store);
        const std::vector<std::string> before = platform::namesIn(folder);

        // The original copy refused by the file system's limit on names.
        machine.files.failAlways(SystemCall::link, "*.before-tabs-v5-*", ENAMETOOLONG);
        const ControlError refused = commitError(store, snapshot);
        machine.files.clear();
        EXPECT_EQ(refused.code, ControlErrorCode::writeFailed);
        // The message has to name the step, the copy and the cause. The cause alone would seem to
        // blame the settings file's own name, which fits.
        EXPECT_NE(refused.message.find("cannot create"), std::string::npos) << refused.message;
        EXPECT_NE(refused.message.find(".before-tabs-v5-"), std::string::npos) << refused.message;
        EXPECT_NE(refused.message.find("File name too long"), std::string::npos) << refused.message;
        EXPECT_TRUE(refused.message.starts_with("The settings file cannot be written: "))
            << refused.message;
        EXPECT_EQ(platform::namesIn(folder), before);

        // Then it lands with every copy, each of a name that fits.
        commit(store, snapshot);
        const std::vector<std::string> after = platform::namesIn(folder);
        std::size_t originals = 0;
        for (const std::string &entry : after) {
            EXPECT_LE(entry.size(), std::size_t{255}) << entry;
            // Besides the file itself and the fixed before-1.0 name, each entry must be recognised
            // as belonging to this file, even where its name had to be shortened.
            EXPECT_TRUE(entry == name || entry == SettingsStore::before10Name ||
                        SettingsMigration::isStoreFileName(entry, name))
                << entry;
            originals += entry.find(".before-tabs-v5-") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(originals, 1u);
        EXPECT_EQ(contentsOf(folder / SettingsStore::before10Name), basic.dump());
        // The expected name comes from derivedName, since a plain suffix would make 259 characters
        // of a name of 255.
        EXPECT_EQ(contentsOf(folder / storepaths::derivedName(name, ".bak")), basic.dump());
    }
}

TEST_F(ControlCommitTest, AFileChangedSinceTheLoadIsAConflictAndABusyLockIsNot) {
    const ControlStore store = machine.store("settings.tabs-v4.json");
    machine.temp.write("settings.tabs-v4.json", textOf(current));
    const ControlStore::Snapshot snapshot = snapshotOf(store);
    DockSettings other;
    other.knownDisplays["EEEE"] = "Other";
    // Written between the snapshot and the commit. The document is valid and merely different, so
    // the refusal rests on the change and not on a damaged file.
    machine.temp.write("settings.tabs-v4.json", textOf(SettingsStore::encode(other)));
    EXPECT_EQ(commitError(store, snapshot),
              ControlError(ControlErrorCode::conflict,
                           "The settings file was changed by another program while this call ran.",
                           "Nothing was written. Call again; the operation then applies to the "
                           "new state.",
                           detail("settings.tabs-v4.json")));

    // A new snapshot, as the old one would be refused for the change above whether or not the lock
    // is held.
    const ControlStore::Snapshot fresh = snapshotOf(store);
    // Holds the lock until the end of the test. With a waiting time of 0 the commit gives up at
    // once.
    ForeignLock holder(machine.temp.path());
    try {
        commit(store, fresh);
        ADD_FAILURE() << "committed under another process's lock";
    } catch (const ControlStore::LockBusy &busy) {
        // Both refusals carry the code conflict, but this one arrives in a type of its own. A
        // caller can therefore tell a lock worth waiting for from a changed file, which needs a
        // new load.
        EXPECT_EQ(busy.error,
                  ControlError(ControlErrorCode::conflict,
                               "Another program is still changing the settings file.",
                               "Nothing was written. Call again after the other program finishes.",
                               detail("settings.tabs-v4.json")));
    }
}

TEST_F(ControlCommitTest, FolderErrorsAreWordedFromTheNearestExistingPath) {
    const std::string hint = "Check that every part of the path before the file name is a folder "
                             "you may write to. Nothing was changed.";
    // A part of the path is a regular file.
    machine.temp.write("plain", "x");
    // Neither "sub" nor the file exists, so "plain" is the nearest path that does. The message
    // names the folder that was to be created, and the reason in brackets names the part that
    // prevents it.
    const ControlStore underFile = machine.store("plain/sub/settings.tabs-v4.json");
    EXPECT_EQ(commitError(underFile, snapshotOf(underFile)),
              ControlError(ControlErrorCode::writeFailed,
                           "The settings folder cannot be created: " + path("plain/sub") + " (" +
                               path("plain") + " is a file, not a folder).",
                           hint, detail("plain/sub/settings.tabs-v4.json")));

    // No permission (as root, only by an injected EACCES) and a read-only volume.
    for (const int code : {EACCES, EROFS}) {
        const ControlStore nested = machine.store("a/b/settings.tabs-v4.json");
        machine.files.failAlways(FileOp::makeFolder, "*", code);
        // Neither "a" nor "a/b" exists, so the temporary folder is the one named in the reason.
        // Both error codes share this wording.
        EXPECT_EQ(commitError(nested, snapshotOf(nested)),
                  ControlError(ControlErrorCode::writeFailed,
                               "The settings folder cannot be created: " + path("a/b") +
                                   " (no permission to create a folder in " +
                                   machine.temp.path().native() + ").",
                               hint, detail("a/b/settings.tabs-v4.json")));
        // Cleared inside the loop, so the rule for EACCES cannot answer in place of the one for
        // EROFS.
        machine.files.clear();
    }

    // Any other errno is the system's own text.
    machine.temp.write("full/settings.tabs-v4.json", textOf(current));
    const ControlStore full = machine.store("full/settings.tabs-v4.json");
    // The folder exists here, so the answer is about the file. The rule matches the temporary
    // file, whose name starts with a dot; the settings file is not written in place and still
    // holds its old text at the end.
    machine.files.failAlways(SystemCall::write, "*/full/.settings.tabs-v4.json.*", ENOSPC);
    EXPECT_EQ(commitError(full, snapshotOf(full)),
              ControlError(ControlErrorCode::writeFailed,
                           "The settings file cannot be written: " +
                               path("full/settings.tabs-v4.json") + " (No space left on device).",
                           "Check the permissions of the file and its folder. Nothing was changed.",
                           detail("full/settings.tabs-v4.json")));
    EXPECT_EQ(contentsOf(machine / "full/settings.tabs-v4.json"), textOf(current));
}

TEST(ControlCommitSandboxTests, InsideTheSandboxAWriteFailureNamesTheContainer) {
    // The fixture's machine is made without a container, so this test builds its own machine and
    // repeats the steps of the commit by hand.
    StoreMachine machine("/Users/t/Library/Containers/Moorlane/Data");
    machine.temp.write("settings.tabs-v4.json", textOf(SettingsStore::encode(DockSettings())));
    const ControlStore store = machine.store("settings.tabs-v4.json");
    const ControlStore::Snapshot snapshot = snapshotOf(store);
    machine.files.failAlways(SystemCall::write, "*/.settings.tabs-v4.json.*", EIO);
    try {
        DockSettings changed = snapshot.settings;
        changed.knownDisplays["ABCD"] = "Studio";
        // The hooks for kept copies are not passed on, which is enough here because the test looks
        // at nothing but the hint of the failure.
        store.commit(snapshot, 0, [&](const ControlStore::KeptCopies &) {
            return SettingsMigration::commit(machine.services, changed, snapshot.read, 0);
        });
        ADD_FAILURE() << "committed";
    } catch (const ControlError &error) {
        // The container takes the place of the advice about permissions that a failed write gives
        // outside the sandbox.
        EXPECT_EQ(error.hint, "This process runs in the App Sandbox (container "
                              "/Users/t/Library/Containers/Moorlane/Data): it can write only "
                              "inside that container. Nothing was changed.");
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
