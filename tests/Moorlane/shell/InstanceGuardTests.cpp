// The single-instance guard: the owner record, the kernel's argument block, the instance test,
// and the real lock on a temporary folder with a second holder in this process (an flock lock
// belongs to the open file, so a second open holds it like another process does) and in a
// forked process that is killed.
#include "Moorlane/shell/InstanceGuard.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/sim/SimulatedProcesses.h"
#include "platform/system/StandardPaths.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = InstanceGuard::Outcome::Kind;
using Owner = InstanceGuard::Owner;
using RunningInstance = InstanceGuard::RunningInstance;

// The tests judge other processes against this owner: its pid lies between the 100 and 5000 used
// below, so either side of a tie can be tried. The fraction .25 is exact in binary, so the start
// survives the trip through text unchanged.
const Owner ours{4242, "com.halvardsen.Moorlane", "live", 1767225600.25};

// A file that cannot be opened gives an empty string, just as an empty file does; tests that care
// about existence check the stream or call stat instead.
std::string contents(const Path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// ---- Owner record ----

TEST(InstanceGuardOwnerTests, RecordIsCompactAndReadsBack) {
    const std::string bytes = ours.encoded();
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_EQ(bytes.find(": "), std::string::npos);
    EXPECT_EQ(Owner::decode(bytes), ours);
}

TEST(InstanceGuardOwnerTests, ARecordMissingAKeyOrOfAnotherTypeIsNone) {
    // Beyond broken JSON, each object here has one defect: a key left out or a value of the wrong
    // type. The pid 4294967296 is 2 to the 32nd and does not fit a 32-bit pid; cutting it down
    // would turn it into 0. The range is not judged further, as the pid of -3 accepted below
    // shows.
    const char *refused[] = {
        "",
        "not json",
        "[1,2]",
        R"({"pid":1,"bundleIdentifier":"b","channel":"c"})",
        R"({"pid":"1","bundleIdentifier":"b","channel":"c","startedAt":1})",
        R"({"pid":1.5,"bundleIdentifier":"b","channel":"c","startedAt":1})",
        R"({"pid":4294967296,"bundleIdentifier":"b","channel":"c","startedAt":1})",
        R"({"pid":1,"bundleIdentifier":2,"channel":"c","startedAt":1})",
        R"({"pid":1,"bundleIdentifier":"b","channel":null,"startedAt":1})",
        R"({"pid":1,"bundleIdentifier":"b","channel":"c","startedAt":"1"})",
    };
    for (const char *text : refused) {
        EXPECT_FALSE(Owner::decode(text)) << text;
    }
    // Key order carries no meaning; an integral start reads as a double.
    EXPECT_EQ(Owner::decode(R"({"startedAt":7,"channel":"c","bundleIdentifier":"b","pid":-3})"),
              (Owner{-3, "b", "c", 7.0}));
}

// ---- Family and argument block ----

TEST(InstanceGuardRulesTests, FamilyIsTheReleaseIdentifierOrItWithADot) {
    EXPECT_TRUE(InstanceGuard::isFamily("com.halvardsen.Moorlane"));
    EXPECT_TRUE(InstanceGuard::isFamily("com.halvardsen.Moorlane.dev"));
    EXPECT_FALSE(InstanceGuard::isFamily("com.halvardsen.MoorlaneBeta"));
    // The dot has to be followed by something, and the comparison respects case, so neither a bare
    // trailing dot nor a lower-case spelling joins the family.
    EXPECT_FALSE(InstanceGuard::isFamily("com.halvardsen.Moorlane."));
    EXPECT_FALSE(InstanceGuard::isFamily("com.halvardsen.moorlane"));
    EXPECT_FALSE(InstanceGuard::isFamily(""));
}

// Builds the layout the parser expects: a 4-byte count in the machine's byte order, then the raw
// strings. The text comes as a string_view because it contains NUL bytes, at which a plain C
// string would end.
std::vector<std::uint8_t> block(std::int32_t count, std::string_view rest) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &count, 4);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

TEST(InstanceGuardRulesTests, ArgumentBlocksReadByTheirTable) {
    using namespace std::string_view_literals;
    using Arguments = std::optional<std::vector<std::string>>;
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
        Arguments expected;
    };
    // After the count come the executable's path, a run of NULs as padding, and the arguments,
    // each closed by a NUL. The padding is skipped as a whole, so a block with nothing but NULs
    // after the path has no first argument and is refused. A block that falls short of its count
    // gives none rather than a partial list, while text past the count is ignored.
    const Case cases[] = {
        {"two arguments after padding",
         block(2, "/opt/Moorlane.app/moorlane\0\0\0\0moorlane\0state\0"sv),
         std::vector<std::string>{"moorlane", "state"}},
        {"environment after the count is left alone",
         block(1, "/bin/moorlane\0moorlane\0HOME=/h\0"sv), std::vector<std::string>{"moorlane"}},
        {"invalid UTF-8 replaced", block(1, "/x\0a\xff\0"sv),
         std::vector<std::string>{"a\xEF\xBF\xBD"}},
        {"count 0", block(0, "/x\0a\0"sv), std::nullopt},
        {"count 100000", block(100000, "/x\0a\0"sv), std::nullopt},
        {"negative count", block(-1, "/x\0a\0"sv), std::nullopt},
        {"last string without its NUL", block(2, "/x\0a\0b"sv), std::nullopt},
        {"fewer strings than the count", block(3, "/x\0a\0b\0"sv), std::nullopt},
        {"only the path", block(1, "/x\0\0\0"sv), std::nullopt},
        {"too short", block(1, ""sv), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InstanceGuard::parseArguments(c.bytes, c.bytes.size()), c.expected) << c.name;
    }
    // A size past the buffer is refused, and bytes past the size are not read.
    const auto bytes = block(1, "/x\0a\0"sv);
    // The block has 9 bytes: 4 for the count and 5 for the text. A size of 10 would read past the
    // buffer; a size of 8 hides the last NUL, which leaves the argument "a" unterminated.
    EXPECT_FALSE(InstanceGuard::parseArguments(bytes, bytes.size() + 1));
    EXPECT_FALSE(InstanceGuard::parseArguments(bytes, bytes.size() - 1));
}

// ---- The instance test ----

RunningInstance instance(std::int32_t pid, double launched) {
    RunningInstance app;
    app.pid = pid;
    app.bundleIdentifier = "com.halvardsen.Moorlane";
    app.executableName = std::string(InstanceGuard::executableName());
    app.launchDate = launched;
    app.arguments = std::vector<std::string>{"/opt/Moorlane.app/Contents/MacOS/moorlane"};
    return app;
}

// An instance that has finished launching counts whatever its start. Between two that are still
// launching the earlier start wins, and on a tie the lower pid: 100 counts against our 4242, 5000
// does not. Two processes judging each other by this order come to opposite answers, so one of
// them goes on instead of both giving way.
TEST(InstanceGuardRulesTests, WhoCountsAsAnotherInstance) {
    const double s = ours.startedAt;
    struct Case {
        const char *name;
        RunningInstance app;
        bool counts;
    };
    std::vector<Case> cases;
    cases.push_back({"started earlier, still launching", instance(100, s - 1), true});
    cases.push_back({"started later, still launching", instance(100, s + 1), false});
    cases.push_back({"same start, lower pid", instance(100, s), true});
    cases.push_back({"same start, higher pid", instance(5000, s), false});
    // The earlier start would make this one count, so it is the equal pid that rules it out;
    // otherwise a process would refuse to start because of itself.
    cases.push_back({"this very process", instance(ours.pid, s - 1), false});
    auto finished = instance(5000, s + 1);
    finished.finishedLaunching = true;
    cases.push_back({"finished launching, started later", finished, true});
    auto terminated = instance(100, s - 1);
    terminated.terminated = true;
    cases.push_back({"terminated", terminated, false});
    // The executable also serves as the control command, so a matching identifier and file name
    // are not enough: the arguments decide whether this run is the application.
    auto control = instance(100, s - 1);
    control.arguments = std::vector<std::string>{"radozov", "state", "--json"};
    cases.push_back({"a control run of the same executable", control, false});
    auto refused = instance(100, s - 1);
    refused.arguments = std::vector<std::string>{"moorlane", "stat"};
    cases.push_back({"a refused call", refused, false});
    // Unreadable arguments leave the question open, and the process is then taken for an instance.
    // The next case shows the exception: one that has finished launching and is barred from
    // activation does not count.
    auto unreadable = instance(100, s - 1);
    unreadable.arguments.reset();
    cases.push_back({"arguments unreadable", unreadable, true});
    auto background = unreadable;
    background.finishedLaunching = true;
    background.activationProhibited = true;
    cases.push_back({"arguments unreadable, finished and prohibited", background, false});
    auto prefixOnly = instance(100, s - 1);
    prefixOnly.bundleIdentifier = "com.halvardsen.MoorlaneX";
    cases.push_back({"identifier only sharing the prefix", prefixOnly, false});
    auto noBundle = instance(100, s - 1);
    noBundle.bundleIdentifier.reset();
    cases.push_back({"no identifier", noBundle, false});
    auto otherName = instance(100, s - 1);
    otherName.executableName = "radozov-helper";
    cases.push_back({"another executable", otherName, false});
    // Pid 5000 would lose a tie, yet it counts: without a launch date there is no order to go by,
    // and the other process gets the benefit of the doubt.
    auto noDate = instance(5000, s + 1);
    noDate.launchDate.reset();
    cases.push_back({"no launch date", noDate, true});
    for (const Case &c : cases) {
        EXPECT_EQ(InstanceGuard::legacyGUIIsRunning(c.app, ours), c.counts) << c.name;
    }
    // A start of 0 means that our own start is unknown. Compared as a number it would be earlier
    // than any other and we would go on; instead the other process counts, though it loses to the
    // dated owner.
    Owner undated = ours;
    undated.startedAt = 0;
    EXPECT_TRUE(InstanceGuard::legacyGUIIsRunning(instance(5000, ours.startedAt + 1), undated));
}

// ---- The lock file ----

struct LockFolder {
    // The folder is declared first because the lock's path is built from it, and so that it is
    // destroyed last. The config and Moorlane folders do not exist yet; acquiring the lock creates
    // them.
    platform::TemporaryFolder temp;
    platform::LinuxFiles files;
    Path lock = temp.path() / "config" / "Moorlane" / "instance.lock";
};

TEST(InstanceGuardLockTests, TakesTheLockWritesTheRecordAndExcludesASecondHolder) {
    LockFolder folder;
    auto taken = InstanceGuard::acquire(folder.lock, ours, folder.files);
    // The result has two layers: an error when the lock file cannot be used, and inside a success
    // either a lease or nothing when another holder has the lock. Both have to be checked before
    // the lease is touched.
    ASSERT_TRUE(taken.ok()) << taken.error().text;
    ASSERT_TRUE(*taken);
    EXPECT_GE((*taken)->descriptor(), 0);
    struct stat status {};
    ASSERT_EQ(stat(folder.lock.c_str(), &status), 0);
    // The mask covers the set-id and sticky bits as well, so the mode has to be exactly 0600.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(contents(folder.lock), ours.encoded());
    // An flock lock lives as long as some descriptor of its open file does. Without close-on-exec
    // a program started from here would inherit one and keep the lock after this process has gone.
    EXPECT_TRUE(fcntl((*taken)->descriptor(), F_GETFD) & FD_CLOEXEC);

    // A second open of the file is a holder of its own: busy, and the record stays.
    Owner other = ours;
    other.pid = 7;
    auto second = InstanceGuard::acquire(folder.lock, other, folder.files);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(*second);
    EXPECT_EQ(contents(folder.lock), ours.encoded());

    auto read = InstanceGuard::occupiedOwner(folder.lock, folder.files);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, ours);

    (*taken)->close();
    // Closing resets the descriptor to -1, so the lease no longer refers to a number that the
    // system may hand out again for another file.
    EXPECT_EQ((*taken)->descriptor(), -1);
    read = InstanceGuard::occupiedOwner(folder.lock, folder.files);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(*read);
    // The probe let its own lock go at once.
    auto again = InstanceGuard::acquire(folder.lock, other, folder.files);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(*again);
    // This record is three bytes shorter than the previous one (pid 7 instead of 4242), so
    // equality also shows that no tail of the old record is left behind.
    EXPECT_EQ(contents(folder.lock), other.encoded());
}

TEST(InstanceGuardLockTests, ALockFileOrFolderNotPlainlyTheUsersOwnIsRefused) {
    struct Case {
        const char *name;
        void (*prepare)(const Path &lock);
        int code;
    };
    // Each row expects the error code that tells its reason. EACCES stands for a file that opens
    // but fails the ownership rules; ELOOP is what the system reports when a link is opened
    // without following it, and EISDIR when a folder is opened for writing.
    const Case cases[] = {
        {"lock file of mode 0644",
         [](const Path &lock) {
             std::ofstream(lock) << "";
             // The mode is set explicitly after creation, because the mode a new file gets depends
             // on the umask of whoever runs the test.
             chmod(lock.c_str(), 0644);
         },
         EACCES},
        {"hard-linked lock file",
         [](const Path &lock) {
             std::ofstream(lock) << "";
             chmod(lock.c_str(), 0600);
             link(lock.c_str(), (lock.parent_path() / "second").c_str());
         },
         EACCES},
        {"lock file is a link",
         [](const Path &lock) {
             std::ofstream(lock.parent_path() / "target") << "";
             // The target is a regular file of mode 0600 that would be accepted under the lock's
             // own name, so the link itself is the reason for the refusal.
             chmod((lock.parent_path() / "target").c_str(), 0600);
             symlink("target", lock.c_str());
         },
         ELOOP},
        {"lock file is a folder", [](const Path &lock) { mkdir(lock.c_str(), 0700); }, EISDIR},
    };
    for (const Case &c : cases) {
        LockFolder folder;
        // The parent folders are made beforehand, both private, so that the preparation has a
        // place to work in and the refusal cannot come from the folders.
        ASSERT_EQ(mkdir((folder.temp.path() / "config").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(folder.lock.parent_path().c_str(), 0700), 0);
        c.prepare(folder.lock);
        auto taken = InstanceGuard::acquire(folder.lock, ours, folder.files);
        ASSERT_FALSE(taken.ok()) << c.name;
        EXPECT_EQ(taken.error().code, c.code) << c.name;
    }

    // A lock folder that is a link to a real folder.
    LockFolder linked;
    ASSERT_EQ(mkdir((linked.temp.path() / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((linked.temp.path() / "elsewhere").c_str(), 0700), 0);
    // The link lies in config, so its relative target leads to the elsewhere folder beside it,
    // which is private too. What is refused is reaching the lock folder through a link.
    ASSERT_EQ(symlink("../elsewhere", linked.lock.parent_path().c_str()), 0);
    auto taken = InstanceGuard::acquire(linked.lock, ours, linked.files);
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().code, EACCES);
    // The refusal comes before anything is created: no lock file appears behind the link.
    EXPECT_FALSE(std::ifstream(linked.temp.path() / "elsewhere" / "instance.lock").good());
}

// A sandboxed instance's lock lies in a folder only this user can write: the session's runtime
// folder when it is private, else a folder of the application's own under the cache home.
TEST(InstanceGuardLockTests, TheSandboxedLockFolderIsOneOnlyThisUserCanWrite) {
    enum class Chosen { runtime, own, none };
    // An unsuitable runtime folder leads on to the application's own folder, but an unsuitable own
    // folder ends the search with none. It is not repaired or replaced, even when a chmod from
    // 0755 to 0700 would do.
    const struct {
        const char *what;
        void (*prepare)(const platform::TemporaryFolder &temp);
        bool runtimeSet;
        Chosen chosen;
    } cases[] = {
        {"a private runtime folder",
         [](const auto &temp) { chmod(temp.folder("run").c_str(), 0700); }, true, Chosen::runtime},
        {"no runtime folder", [](const auto &) {}, false, Chosen::own},
        {"a runtime folder others may enter",
         [](const auto &temp) { chmod(temp.folder("run").c_str(), 0711); }, true, Chosen::own},
        {"a runtime folder others may write",
         [](const auto &temp) { chmod(temp.folder("run").c_str(), 01777); }, true, Chosen::own},
        {"a runtime folder that is missing", [](const auto &) {}, true, Chosen::own},
        {"a runtime folder that is a link",
         [](const auto &temp) {
             // The target is private, so that being a link is the one thing wrong with the runtime
             // folder in this row.
             chmod(temp.folder("elsewhere").c_str(), 0700);
             temp.link("run", (temp.path() / "elsewhere").native());
         },
         true, Chosen::own},
        {"an own folder that is not private",
         [](const auto &temp) { chmod(temp.folder("cache/Moorlane").c_str(), 0755); }, false,
         Chosen::none},
        {"an own folder that is a link",
         [](const auto &temp) {
             chmod(temp.folder("elsewhere").c_str(), 0700);
             temp.folder("cache");
             temp.link("cache/Moorlane", (temp.path() / "elsewhere").native());
         },
         false, Chosen::none},
        {"an own folder in the way as a file",
         [](const auto &temp) { temp.write("cache/Moorlane", "", 0600); }, false, Chosen::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::TemporaryFolder temp;
        platform::LinuxFiles files;
        c.prepare(temp);
        // Two situations are kept apart: no runtime folder named at all, and one named that does
        // not exist on disk. Both end at the own folder.
        const auto runtime = c.runtimeSet ? std::optional<Path>(temp.path() / "run") : std::nullopt;
        const auto folder =
            InstanceGuard::sandboxedLockFolder(runtime, temp.path() / "cache", files);
        switch (c.chosen) {
        case Chosen::runtime:
            EXPECT_EQ(folder, temp.path() / "run");
            break;
        case Chosen::own: {
            EXPECT_EQ(folder, temp.path() / "cache" / "Moorlane");
            struct stat status {};
            // The own folder did not exist in these rows, so the call made it, along with its
            // parent. lstat does not follow links, so this proves a real folder and not a link to
            // one.
            ASSERT_EQ(lstat((temp.path() / "cache" / "Moorlane").c_str(), &status), 0);
            EXPECT_TRUE(S_ISDIR(status.st_mode));
            EXPECT_EQ(status.st_mode & 07777, 0700u);
            break;
        }
        case Chosen::none:
            EXPECT_EQ(folder, std::nullopt);
            break;
        }
    }
}

TEST(InstanceGuardLockTests, AnUnreadableOrOversizedRecordOfAHeldLockIsNone) {
    // Trailing spaces are valid JSON whitespace, so both padded records would decode if they were
    // read in full. The last two rows differ by one byte, which pins the limit: 16384 bytes are
    // too many, 16383 still pass.
    for (const std::string &record :
         {std::string("garbage"), std::string(), std::string(16384, ' '),
          ours.encoded() + std::string(16384 - ours.encoded().size(), ' '),
          ours.encoded() + std::string(16383 - ours.encoded().size(), ' ')}) {
        LockFolder folder;
        auto taken = InstanceGuard::acquire(folder.lock, ours, folder.files);
        ASSERT_TRUE(taken.ok() && *taken);
        // The file is emptied first because pwrite replaces just the bytes it covers; after a
        // short row such as "garbage" the rest of the real record would remain. Writing through
        // the lease's descriptor keeps the lock held throughout.
        ASSERT_EQ(ftruncate((*taken)->descriptor(), 0), 0);
        ASSERT_EQ(pwrite((*taken)->descriptor(), record.data(), record.size(), 0),
                  static_cast<ssize_t>(record.size()));
        auto read = InstanceGuard::occupiedOwner(folder.lock, folder.files);
        ASSERT_TRUE(read.ok());
        // Only the record of 16383 bytes (the last row) fits the buffer with room to spare.
        EXPECT_EQ(read->has_value(), record.size() == 16383) << record.size();
    }
    // Without a lock file, or even its folder, there is no holder. That is an ordinary answer, not
    // an error.
    LockFolder missing;
    auto read = InstanceGuard::occupiedOwner(missing.lock, missing.files);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(*read);
}

// ---- The process's guard ----

// A guard over the temporary lock with scripted processes.
struct ScriptedGuard {
    // The next members are initialised from this one, so it has to stay first: the lock's path
    // comes from it, and the faulty files pass their calls on to its real ones.
    LockFolder folder;
    std::optional<Path> lockURL = folder.lock;
    platform::sim::FaultyFiles files{folder.files};
    // One entry for each time the guard lists the running instances, in order. Once the entries
    // run out the list is empty, so a test scripts just the rounds it cares about.
    std::vector<std::vector<RunningInstance>> runningRounds;
    int runningCalls = 0;
    std::map<std::int32_t, RunningInstance> byPid;

    // The services refer back to this object and do not copy its state. A test can therefore
    // change the processes or the lock's place after building the guard, and this object has to
    // outlive the guard and stay where it is.
    InstanceGuard::Services services() {
        InstanceGuard::Services s;
        s.lockURL = [this] { return lockURL; };
        s.currentOwner = [] { return ours; };
        s.runningInstances = [this] {
            const auto round = static_cast<std::size_t>(runningCalls++);
            return round < runningRounds.size() ? runningRounds[round]
                                                : std::vector<RunningInstance>{};
        };
        s.runningInstance = [this](std::int32_t pid) -> std::optional<RunningInstance> {
            const auto found = byPid.find(pid);
            return found == byPid.end() ? std::nullopt : std::optional(found->second);
        };
        // The return type is spelled out because a lambda would otherwise deduce a value and try
        // to return a copy, apart from the object on which the tests set up failures.
        s.files = [this]() -> platform::Files & { return files; };
        return s;
    }
};

TEST(InstanceGuardTests, AcquiresOnceAndReleasesOnce) {
    ScriptedGuard scripted;
    InstanceGuard guard(scripted.services());
    EXPECT_EQ(guard.acquire().kind, Kind::acquired);
    const int descriptor = guard.lease()->descriptor();
    // The second call hands back the lease already held. Opening the file again would create a
    // second holder, which the guard's own lock would shut out.
    EXPECT_EQ(guard.acquire().kind, Kind::acquired);
    EXPECT_EQ(guard.lease()->descriptor(), descriptor);
    // Before and after taking the lock.
    EXPECT_EQ(scripted.runningCalls, 2);
    guard.release();
    EXPECT_FALSE(guard.lease());
    // Releasing without a lease does nothing.
    guard.release();
    auto free = InstanceGuard::occupiedOwner(scripted.folder.lock, scripted.folder.files);
    ASSERT_TRUE(free.ok());
    EXPECT_FALSE(*free);
}

TEST(InstanceGuardTests, AnotherInstanceFoundBeforeTheLockTouchesNothing) {
    ScriptedGuard scripted;
    scripted.runningRounds = {{instance(100, ours.startedAt - 5)}};
    InstanceGuard guard(scripted.services());
    EXPECT_EQ(guard.acquire().kind, Kind::legacyInstance);
    EXPECT_FALSE(guard.lease());
    // The first look at the processes comes before any file work, so not even the lock file is
    // created.
    EXPECT_FALSE(std::ifstream(scripted.folder.lock).good());
}

TEST(InstanceGuardTests, AnInstanceThatAppearedWhileLockingMakesTheGuardGiveTheLockUp) {
    ScriptedGuard scripted;
    // The first look finds nobody, the one after locking finds an older process. An instance that
    // does not use the lock could start between the two unnoticed, which is why the guard looks
    // twice.
    scripted.runningRounds = {{}, {instance(100, ours.startedAt - 5)}};
    InstanceGuard guard(scripted.services());
    EXPECT_EQ(guard.acquire().kind, Kind::legacyInstance);
    EXPECT_FALSE(guard.lease());
    // The record stays, unlocked.
    EXPECT_EQ(contents(scripted.folder.lock), ours.encoded());
    // The owner is reported for a held lock alone. The record is still in the file here, but with
    // the lock free it names nobody.
    auto free = InstanceGuard::occupiedOwner(scripted.folder.lock, scripted.folder.files);
    ASSERT_TRUE(free.ok());
    EXPECT_FALSE(*free);
}

TEST(InstanceGuardTests, ABusyLockIsOccupiedWithItsOwnerOnlyWhenTheRecordNamesTheLiveHolder) {
    ScriptedGuard scripted;
    const Owner holder{77, "com.halvardsen.Moorlane", "live", 1767225500.5};
    // The holder lives in this same process, but through an open of its own, so the guard meets a
    // busy lock as it would with a foreign process.
    auto held = InstanceGuard::acquire(scripted.folder.lock, holder, scripted.folder.files);
    ASSERT_TRUE(held.ok() && *held);
    InstanceGuard guard(scripted.services());

    // No process with that pid: a leftover record.
    EXPECT_EQ(guard.acquire(), (InstanceGuard::Outcome{Kind::occupied, std::nullopt}));

    RunningInstance live = instance(77, holder.startedAt);
    // The live holder is recognised by bundle, executable and start, so unreadable arguments do
    // not stand in the way.
    live.arguments.reset();
    scripted.byPid[77] = live;
    EXPECT_EQ(guard.acquire(), (InstanceGuard::Outcome{Kind::occupied, holder}));

    struct Case {
        const char *name;
        void (*change)(RunningInstance &);
    };
    // Each change breaks one part of the match. The start has to agree to the millisecond at
    // least, since a pid can be given to a new process after the recorded one has ended, and the
    // start tells the two apart.
    const Case mismatches[] = {
        {"another start", [](RunningInstance &app) { *app.launchDate += 0.001; }},
        {"no launch date", [](RunningInstance &app) { app.launchDate.reset(); }},
        {"another bundle", [](RunningInstance &app) { app.bundleIdentifier = "com.other"; }},
        {"another executable", [](RunningInstance &app) { app.executableName = "sh"; }},
        {"terminated", [](RunningInstance &app) { app.terminated = true; }},
    };
    for (const Case &c : mismatches) {
        RunningInstance changed = live;
        c.change(changed);
        scripted.byPid[77] = changed;
        EXPECT_EQ(guard.acquire(), (InstanceGuard::Outcome{Kind::occupied, std::nullopt}))
            << c.name;
    }

    // A record that cannot be read counts as none; the outcome stays occupied.
    scripted.byPid[77] = live;
    // The live process is put back first, so the record that cannot be read is the reason the
    // owner is absent. The failure applies to the next open for reading; the busy lock is still
    // noticed.
    scripted.files.failNext(platform::sim::FileOp::openForReading, "*/instance.lock", EACCES);
    EXPECT_EQ(guard.acquire(), (InstanceGuard::Outcome{Kind::occupied, std::nullopt}));
    // This overwrites the first 7 bytes and leaves the remainder of the record in place, which is
    // enough to make it unreadable as JSON.
    ASSERT_EQ(pwrite((*held)->descriptor(), "garbage", 7, 0), 7);
    EXPECT_EQ(guard.acquire(), (InstanceGuard::Outcome{Kind::occupied, std::nullopt}));
    EXPECT_FALSE(guard.lease());
}

TEST(InstanceGuardTests, UnavailableWithoutAPlaceOrWithARefusedLockFile) {
    ScriptedGuard scripted;
    // Without a place for the lock there is no way to tell whether another instance runs, so the
    // guard refuses to start instead of going on unlocked.
    scripted.lockURL.reset();
    InstanceGuard guard(scripted.services());
    EXPECT_EQ(guard.acquire().kind, Kind::unavailable);
    EXPECT_EQ(InstanceGuard::refusalMessage(guard.acquire()),
              "Moorlane cannot acquire its instance lock; startup refused.\n");

    ScriptedGuard refused;
    ASSERT_EQ(mkdir((refused.folder.temp.path() / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(refused.folder.lock.parent_path().c_str(), 0700), 0);
    std::ofstream(refused.folder.lock) << "{}";
    ASSERT_EQ(chmod(refused.folder.lock.c_str(), 0644), 0);
    InstanceGuard second(refused.services());
    EXPECT_EQ(second.acquire().kind, Kind::unavailable);
    // Nothing is repaired.
    struct stat status {};
    ASSERT_EQ(stat(refused.folder.lock.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(contents(refused.folder.lock), "{}");

    refused.files.failNext(platform::sim::FileOp::makeFolder, "*/Moorlane", EROFS);
    EXPECT_EQ(second.acquire().kind, Kind::unavailable);
}

TEST(InstanceGuardTests, ALockHeldByAKilledProcessIsFreeAtOnce) {
    ScriptedGuard scripted;
    ASSERT_EQ(mkdir((scripted.folder.temp.path() / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(scripted.folder.lock.parent_path().c_str(), 0700), 0);
    // The record is encoded before the fork, since building strings allocates memory, which a
    // forked child of a threaded process must not rely on.
    const std::string record = Owner{1, "com.halvardsen.Moorlane", "live", 3}.encoded();
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Only system calls here: the holder takes the lock, says so and waits to be killed.
        const int fd = open(scripted.folder.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // The order matters: the byte goes into the pipe last, so once the parent has read it the
        // lock is held and the record written. A failure before that ends the child without the
        // byte.
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
            write(fd, record.data(), record.size()) < 0 || write(ready[1], "x", 1) != 1) {
            // _exit leaves without running exit handlers or flushing buffers copied from the test
            // runner, either of which could disturb the parent's output.
            _exit(1);
        }
        // pause returns after a handled signal, so the loop keeps the child, and with it the lock,
        // in place until it is killed.
        while (true) {
            pause();
        }
    }
    ASSERT_GT(child, 0);
    // The parent gives up its own writing end, so that if the child fails, the read below sees the
    // end of the pipe and returns 0 instead of waiting forever.
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);

    InstanceGuard guard(scripted.services());
    EXPECT_EQ(guard.acquire().kind, Kind::occupied);
    EXPECT_EQ(InstanceGuard::refusalMessage(guard.acquire()),
              "Moorlane is already running; this instance will exit.\n");

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // kill returns before the process is gone. Once the child has been reaped its descriptors are
    // closed, so the lock is free by the time the guard tries again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The same guard that was refused before now succeeds: a refusal is not remembered, and the
    // dead holder's record does not stand in the way.
    EXPECT_EQ(guard.acquire().kind, Kind::acquired);
    EXPECT_EQ(contents(scripted.folder.lock), ours.encoded());
}

TEST(InstanceGuardTests, TheSystemServicesReadTheRecordsProcessesAndFolders) {
    SimulatedApplication app;
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    auto &processes = static_cast<platform::sim::SimulatedProcesses &>(*app.record->processes);
    bundle.setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
    bundle.setInfo("MoorlaneChannel", "live");
    const std::int32_t self = app.record->processes->currentProcessID();
    // This process is registered with a start of 1000.5, later than the others, so the start times
    // alone would let any of them take precedence.
    processes.add({.pid = self,
                   .arguments = {"moorlane"},
                   .executable = "/opt/bin/moorlane",
                   .startTime = 1000.5});
    processes.add({.pid = 20,
                   .arguments = {"/opt/bin/moorlane"},
                   .executable = "/opt/Moorlane.app/Contents/MacOS/moorlane",
                   .startTime = 900});
    processes.add({.pid = 21,
                   .arguments = {"radozov", "state", "--json"},
                   .executable = "/opt/bin/moorlane",
                   .startTime = 950});
    processes.add({.pid = 22,
                   .arguments = {"moorlane"},
                   .executable = "/opt/bin/moorlane",
                   .owner = 0,
                   .startTime = 800});
    processes.add({.pid = 23, .arguments = {"bash"}, .executable = "/bin/bash", .startTime = 1});

    const auto services = InstanceGuard::Services::system();
    EXPECT_EQ(services.lockURL(),
              app.record->paths->applicationSupport() / "Moorlane" / "instance.lock");
    EXPECT_EQ(services.currentOwner(), (Owner{self, "com.halvardsen.Moorlane", "live", 1000.5}));

    // Another user's and another program's processes are not looked at.
    const auto running = services.runningInstances();
    // Five processes are registered and two listed. This process itself is left out along with the
    // two named above. Process 21 is listed, since it runs the same executable, and is ruled out
    // by its arguments in the instance test below.
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].pid, 20);
    EXPECT_EQ(running[0].launchDate, 900);
    EXPECT_EQ(running[0].bundleIdentifier, "com.halvardsen.Moorlane");
    EXPECT_EQ(running[1].pid, 21);
    EXPECT_TRUE(InstanceGuard::legacyGUIIsRunning(running[0], services.currentOwner()));
    EXPECT_FALSE(InstanceGuard::legacyGUIIsRunning(running[1], services.currentOwner()));

    EXPECT_FALSE(services.runningInstance(99));
    EXPECT_EQ(services.runningInstance(20)->executableName, "moorlane");

    // Process 20 runs: the guard refuses to start.
    InstanceGuard guard(services);
    EXPECT_EQ(guard.acquire().kind, Kind::legacyInstance);
    processes.end(20);
    // Process 21 is still running here, yet the guard starts: a control run does not keep the
    // application from starting.
    EXPECT_EQ(guard.acquire().kind, Kind::acquired);
    EXPECT_EQ(contents(*services.lockURL()), services.currentOwner().encoded());
    guard.release();
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
