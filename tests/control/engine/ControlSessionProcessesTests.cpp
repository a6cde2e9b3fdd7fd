// Control calls as the system runs them: several real processes load, change and commit one
// settings file many times through the control session, each change recording the state before
// it. Afterwards the file is valid, every change reported as saved is in it, the history
// numbers are unique and follow the order of the commits, and no temporary file is left.
#include "control/engine/ControlSession.h"
#include "control/store/SettingsHistory.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/control/store/FakeControlEnvironment.h"
#include "tests/control/store/StoreMachine.h"
#include "tests/platform/ForkedChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::contentsOf;
using platform::exitStatusOf;
using platform::inChild;
using platform::namesIn;

Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// One history file's name split: number, operation, fingerprint of what that change wrote.
struct Stored {
    long number = 0;
    std::string written;
    std::string name;
};

std::vector<Stored> historyOf(const Path &folder) {
    std::vector<Stored> stored;
    for (const std::string &name : namesIn(folder)) {
        std::vector<std::string> parts;
        std::stringstream in(name);
        for (std::string part; std::getline(in, part, '.');) {
            parts.push_back(part);
        }
        // settings . tabs-v4 . number . stamp . operation . fingerprint . json
        if (parts.size() == 7) {
            stored.push_back({std::stol(parts[2]), parts[5], name});
        }
    }
    std::sort(stored.begin(), stored.end(),
              [](const Stored &a, const Stored &b) { return a.number < b.number; });
    return stored;
}

TEST(ControlSessionProcessesTest, ConcurrentCallsLoseNoSavedChangeAndKeepTheHistoryInOrder) {
    StoreMachine machine;
    const Path settings = machine / "settings.tabs-v4.json";
    machine.temp.write("settings.tabs-v4.json",
                       std::string(textOf(SettingsStore::encode(DockSettings()))));
    constexpr int processes = 4;
    constexpr int callsEach = 10;

    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const Path log = machine / ("caller-" + std::to_string(p) + ".log");
        children.push_back(inChild([&, p, log] {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            auto environment = std::make_shared<FakeControlEnvironment>();
            OperationHandlers handlers;
            std::string marker;
            handlers.add("set_option", [&marker](ControlEngine &, OperationCall &call) {
                call.changeable().knownDisplays[marker] = "m";
                return OperationOutcome{.summary = "Changed."};
            });
            ControlSession session(machine.store(settings.native()), environment, false);
            session.handlers = std::make_shared<const OperationHandlers>(std::move(handlers));
            for (int n = 0; n < callsEach; ++n) {
                marker = "P" + std::to_string(p) + "-" + std::to_string(n);
                const ControlResult result =
                    session.run("set_option", {{"key", "iconSize"}, {"value", 60}});
                // One write per line, so that a line is whole.
                const std::string line =
                    (result.ok() ? "ok " : std::string(rawValue(result.error->code)) + " ") +
                    marker + (result.warnings.empty() ? "" : " warned") + "\n";
                [[maybe_unused]] auto written = write(fd, line.data(), line.size());
            }
            return 0;
        }));
    }
    for (const pid_t child : children) {
        EXPECT_EQ(exitStatusOf(child), 0);
    }

    std::set<std::string> saved;
    for (int p = 0; p < processes; ++p) {
        std::stringstream in(contentsOf(machine / ("caller-" + std::to_string(p) + ".log")));
        for (std::string line; std::getline(in, line);) {
            std::stringstream words(line);
            std::string outcome, marker, warned;
            words >> outcome >> marker >> warned;
            ASSERT_TRUE(outcome == "ok" || outcome == "conflict") << line;
            EXPECT_TRUE(warned.empty()) << line;
            if (outcome == "ok") {
                saved.insert(marker);
            }
        }
    }
    ASSERT_FALSE(saved.empty());

    // The file is valid and holds exactly the changes reported as saved.
    const SettingsLocation location = machine.store(settings.native()).bind();
    const SettingsRead read = SettingsReader::read(machine.files, location, "General");
    ASSERT_EQ(read.outcome, SettingsRead::Outcome::ready()) << read.outcome.reason();
    std::set<std::string> inFile;
    for (const auto &[uuid, name] : read.settings->knownDisplays) {
        inFile.emplace(uuid);
    }
    EXPECT_EQ(inFile, saved);

    // Unique numbers in commit order: each stored state is what the change before it wrote,
    // and the newest change wrote the file as it is.
    const std::vector<Stored> history = historyOf(machine / "history");
    ASSERT_EQ(history.size(), std::min<std::size_t>(saved.size(), SettingsHistory::keptStates));
    for (std::size_t i = 1; i < history.size(); ++i) {
        EXPECT_EQ(history[i].number, history[i - 1].number + 1) << history[i].name;
        const Bytes before = bytesOf(contentsOf(machine / "history" / history[i].name));
        EXPECT_EQ(SettingsHistory::fingerprint(before), history[i - 1].written) << history[i].name;
    }
    EXPECT_EQ(history.back().number, static_cast<long>(saved.size()));
    EXPECT_EQ(history.back().written, SettingsHistory::fingerprint(bytesOf(contentsOf(settings))));

    // No temporary file is left, beside the file or in the history.
    for (const Path &folder : {machine.temp.path(), machine / "history"}) {
        for (const std::string &name : namesIn(folder)) {
            EXPECT_FALSE(name.starts_with(".")) << name;
        }
    }
}

// A session whose one operation, set_option, records a new display; with `backup` it keeps the
// file as it was under that name, as an import does.
std::shared_ptr<const OperationHandlers> killedWriterHandlers(std::optional<std::string> backup) {
    OperationHandlers handlers;
    handlers.add("set_option", [backup](ControlEngine &, OperationCall &call) {
        call.changeable().knownDisplays[Uuid::random().text()] = "m";
        OperationOutcome outcome{.summary = "Changed."};
        outcome.backupName = backup;
        return outcome;
    });
    return std::make_shared<const OperationHandlers>(std::move(handlers));
}

TEST(ControlSessionProcessesTest, WhatKilledWritersLeftBesideTheFileAndInTheHistoryIsSwept) {
    StoreMachine machine;
    const Path settings = machine / "settings.tabs-v4.json";
    const Path history = machine / "history";
    machine.temp.write("settings.tabs-v4.json",
                       std::string(textOf(SettingsStore::encode(DockSettings()))));
    const JSONObject iconSize{{"key", "iconSize"}, {"value", 60}};

    // Killed as it links its history state into place, with the copy kept before an import
    // staged beside the file: both stay behind as temporary files.
    const pid_t killed = inChild([&] {
        platform::SystemCalls calls = platform::SystemCalls::system();
        calls.linkat = [link = calls.linkat](int from, const char *name, int into, const char *to,
                                             int flags) {
            if (std::string_view(to).starts_with("settings.tabs-v4.0")) {
                raise(SIGKILL);
            }
            return link(from, name, into, to, flags);
        };
        platform::LinuxFiles files(calls);
        const SettingsFileLock::Services services{files, machine.clock, machine.queues,
                                                  machine.processes};
        ControlSession session(
            ControlStore(Url::fileURL(settings.native()), services, *machine.probe),
            std::make_shared<FakeControlEnvironment>(), false);
        session.handlers = killedWriterHandlers("settings.before-import.json");
        session.run("set_option", iconSize);
        return 0;
    });
    ASSERT_EQ(exitStatusOf(killed), 128 + SIGKILL);
    const auto leftBy = [](pid_t writer, const Path &folder) {
        std::vector<std::string> names;
        for (const std::string &name : namesIn(folder)) {
            if (name.starts_with('.') && name.ends_with(".tmp") &&
                name.find("." + std::to_string(writer) + "-") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    };
    const std::vector<std::string> besideFile = leftBy(killed, machine.temp.path());
    ASSERT_EQ(besideFile.size(), 1u);
    EXPECT_TRUE(besideFile[0].starts_with(".settings.before-import.json.")) << besideFile[0];
    ASSERT_EQ(leftBy(killed, history).size(), 1u);
    // Those of a writer still at work (this process) are its own.
    const std::string live = "." + std::to_string(getpid()) + "-0F0F.tmp";
    machine.temp.write(".settings.before-import.json" + live, "live", 0600);
    machine.temp.write(
        "history/.settings.tabs-v4.000009.20260101T000000Z.set_option.0123456789ab.json" + live,
        "live", 0600);

    // The next ordinary change.
    ControlSession session(machine.store(settings.native()),
                           std::make_shared<FakeControlEnvironment>(), false);
    session.handlers = killedWriterHandlers(std::nullopt);
    const ControlResult result = session.run("set_option", iconSize);
    ASSERT_TRUE(result.ok()) << result.error->message;
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_TRUE(leftBy(killed, machine.temp.path()).empty());
    EXPECT_TRUE(leftBy(killed, history).empty());
    EXPECT_EQ(leftBy(getpid(), machine.temp.path()).size(), 1u);
    EXPECT_EQ(leftBy(getpid(), history).size(), 1u);
}

// A writer killed at the exact step where the kill lands: the rename that puts its new file in
// place, or the link that records the state before its change, just after that rename. A change
// that landed keeps its state, listed at once and stored by the next commit; one that did not
// land leaves none. Also for a file whose long name cuts its temporary names short.
TEST(ControlSessionProcessesTest, AChangeThatLandedKeepsItsStateWhereverItsWriterWasKilled) {
    struct Case {
        std::string name;
        bool killedAfterTheRename;
    };
    const std::string longName = std::string(200, 'n') + ".json";
    const Case cases[] = {{"settings.tabs-v4.json", true},
                          {"settings.tabs-v4.json", false},
                          {longName, true},
                          {longName, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20) + (c.killedAfterTheRename ? " after" : " before"));
        StoreMachine machine;
        const Path settings = machine / c.name;
        const Path history = machine / "history";
        const std::string stem = c.name.substr(0, c.name.size() - 5);
        const std::string original = std::string(textOf(SettingsStore::encode(DockSettings())));
        machine.temp.write(c.name, original);
        const JSONObject iconSize{{"key", "iconSize"}, {"value", 60}};

        const pid_t killed = inChild([&] {
            platform::SystemCalls calls = platform::SystemCalls::system();
            calls.renameat2 = [rename = calls.renameat2, &c](int from, const char *name, int into,
                                                             const char *to, unsigned flags) {
                if (!c.killedAfterTheRename && to == c.name) {
                    raise(SIGKILL);
                }
                return rename(from, name, into, to, flags);
            };
            calls.linkat = [link = calls.linkat, &c, &stem](int from, const char *name, int into,
                                                            const char *to, int flags) {
                if (c.killedAfterTheRename && std::string_view(to).starts_with(stem + ".0")) {
                    raise(SIGKILL);
                }
                return link(from, name, into, to, flags);
            };
            platform::LinuxFiles files(calls);
            const SettingsFileLock::Services services{files, machine.clock, machine.queues,
                                                      machine.processes};
            ControlSession session(
                ControlStore(Url::fileURL(settings.native()), services, *machine.probe),
                std::make_shared<FakeControlEnvironment>(), false);
            session.handlers = killedWriterHandlers(std::nullopt);
            session.run("set_option", iconSize);
            return 0;
        });
        ASSERT_EQ(exitStatusOf(killed), 128 + SIGKILL);
        const std::string landed = contentsOf(settings);
        ASSERT_EQ(landed != original, c.killedAfterTheRename);

        // Listed at once, as the next commit stores it.
        const ControlStore store = machine.store(settings.native());
        const SettingsHistory listing(machine.files, store.bind());
        const std::vector<HistorySnapshot> listed =
            listing.snapshots(&machine.processes, bytesOf(landed));
        if (c.killedAfterTheRename) {
            ASSERT_EQ(listed.size(), 1u);
            EXPECT_EQ(listed[0].id, "h1");
            EXPECT_EQ(listed[0].operation, "set_option");
            EXPECT_EQ(listed[0].written, SettingsHistory::fingerprint(bytesOf(landed)));
            EXPECT_EQ(listed[0].load(), bytesOf(original));
        } else {
            EXPECT_TRUE(listed.empty());
        }

        // The next change stores it before its own state, and leaves nothing of the writer.
        ControlSession session(store, std::make_shared<FakeControlEnvironment>(), false);
        session.handlers = killedWriterHandlers(std::nullopt);
        const ControlResult result = session.run("set_option", iconSize);
        ASSERT_TRUE(result.ok()) << result.error->message;
        EXPECT_TRUE(result.warnings.empty());
        std::vector<std::pair<std::string, std::string>> stored; // content, fingerprint written
        for (const HistorySnapshot &snapshot :
             SettingsHistory(machine.files, store.bind())
                 .snapshots(&machine.processes, bytesOf(contentsOf(settings)))) {
            stored.insert(stored.begin(),
                          {std::string(textOf(*snapshot.load())), snapshot.written});
        }
        std::vector<std::pair<std::string, std::string>> expected;
        if (c.killedAfterTheRename) {
            expected.push_back({original, SettingsHistory::fingerprint(bytesOf(landed))});
        }
        expected.push_back({landed, SettingsHistory::fingerprint(bytesOf(contentsOf(settings)))});
        EXPECT_EQ(stored, expected);
        for (const Path &folder : {machine.temp.path(), history}) {
            for (const std::string &name : namesIn(folder)) {
                EXPECT_FALSE(name.starts_with('.')) << name;
            }
        }
    }
}

// After a kill that followed the new file's rename, undo takes back that change alone.
TEST(ControlSessionProcessesTest, UndoAfterAKilledChangeTakesBackThatChangeAlone) {
    StoreMachine machine;
    const Path settings = machine / "settings.tabs-v4.json";
    const JSONObject iconSize{{"key", "iconSize"}, {"value", 60}};
    const auto run = [&](platform::Files &files, std::string_view operation) {
        const SettingsFileLock::Services services{files, machine.clock, machine.queues,
                                                  machine.processes};
        ControlSession session(
            ControlStore(Url::fileURL(settings.native()), services, *machine.probe),
            std::make_shared<FakeControlEnvironment>(), false);
        if (operation == "set_option") {
            session.handlers = killedWriterHandlers(std::nullopt);
        }
        return session.run(operation, operation == "undo" ? JSONObject{} : iconSize);
    };
    machine.temp.write("settings.tabs-v4.json",
                       std::string(textOf(SettingsStore::encode(DockSettings()))));
    ASSERT_TRUE(run(machine.files, "set_option").ok());
    const std::string beforeTheKilledChange = contentsOf(settings);

    const pid_t killed = inChild([&] {
        platform::SystemCalls calls = platform::SystemCalls::system();
        calls.linkat = [link = calls.linkat](int from, const char *name, int into, const char *to,
                                             int flags) {
            if (std::string_view(to).starts_with("settings.tabs-v4.0")) {
                raise(SIGKILL);
            }
            return link(from, name, into, to, flags);
        };
        platform::LinuxFiles files(calls);
        run(files, "set_option");
        return 0;
    });
    ASSERT_EQ(exitStatusOf(killed), 128 + SIGKILL);
    ASSERT_NE(contentsOf(settings), beforeTheKilledChange);

    const ControlResult undone = run(machine.files, "undo");
    ASSERT_TRUE(undone.ok()) << undone.error->message;
    EXPECT_EQ(contentsOf(settings), beforeTheKilledChange);
    EXPECT_TRUE(undone.warnings.empty()) << undone.warnings.front();
}

// The same before anyone reaps the killed writer, which its parent has not waited for yet (as a
// call killed by timeout(1) with its whole group is left to the system): its pid still names a
// process, a zombie, but its state is listed, taken back alone by undo and kept by the next commit.
TEST(ControlSessionProcessesTest, AKilledChangeKeepsItsStateBeforeItsWriterIsReaped) {
    for (const std::string next : {"undo", "set_option"}) {
        SCOPED_TRACE(next);
        StoreMachine machine;
        const Path settings = machine / "settings.tabs-v4.json";
        const JSONObject iconSize{{"key", "iconSize"}, {"value", 60}};
        const auto run = [&](platform::Files &files, std::string_view operation) {
            const SettingsFileLock::Services services{files, machine.clock, machine.queues,
                                                      machine.processes};
            ControlSession session(
                ControlStore(Url::fileURL(settings.native()), services, *machine.probe),
                std::make_shared<FakeControlEnvironment>(), false);
            if (operation == "set_option") {
                session.handlers = killedWriterHandlers(std::nullopt);
            }
            return session.run(operation, operation == "set_option" ? iconSize : JSONObject{});
        };
        machine.temp.write("settings.tabs-v4.json",
                           std::string(textOf(SettingsStore::encode(DockSettings()))));
        ASSERT_TRUE(run(machine.files, "set_option").ok());
        const std::string beforeTheKilledChange = contentsOf(settings);

        const pid_t killed = inChild([&] {
            platform::SystemCalls calls = platform::SystemCalls::system();
            calls.linkat = [link = calls.linkat](int from, const char *name, int into,
                                                 const char *to, int flags) {
                if (std::string_view(to).starts_with("settings.tabs-v4.0")) {
                    raise(SIGKILL);
                }
                return link(from, name, into, to, flags);
            };
            platform::LinuxFiles files(calls);
            run(files, "set_option");
            return 0;
        });
        ASSERT_TRUE(platform::waitUntilEndedUnreaped(killed));
        EXPECT_TRUE(machine.processes.isAlive(killed));
        const std::string landed = contentsOf(settings);
        ASSERT_NE(landed, beforeTheKilledChange);

        const ControlResult listed = run(machine.files, "list_history");
        ASSERT_TRUE(listed.ok()) << listed.error->message;
        EXPECT_TRUE(listed.summary.starts_with("2 earlier states stored")) << listed.summary;

        const ControlResult result = run(machine.files, next);
        ASSERT_TRUE(result.ok()) << result.error->message;
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
        if (next == "undo") {
            EXPECT_EQ(contentsOf(settings), beforeTheKilledChange);
        } else {
            const std::vector<Stored> history = historyOf(machine / "history");
            ASSERT_EQ(history.size(), 3u);
            EXPECT_EQ(history[1].written, SettingsHistory::fingerprint(bytesOf(landed)));
            EXPECT_EQ(contentsOf(machine / "history" / history[2].name), landed);
        }
        for (const std::string &name : namesIn(machine / "history")) {
            EXPECT_FALSE(name.starts_with('.')) << name;
        }
        EXPECT_EQ(exitStatusOf(killed), 128 + SIGKILL);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
