// The built application as a user starts it: a temporary home, the real executable, its instance
// lock and status file, a second start refused, changes made by the command taken over, and the
// termination signals ending it with status 0. Every wait is bounded.
#include "tests/control/cli/RadozovCommand.h"

#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class ApplicationProcess : public testing::RadozovCommand {
  protected:
    void SetUp() override {
        RadozovCommand::SetUp();
        program = testing::builtBeside("moorlane");
    }
    void TearDown() override {
        if (running_ > 0) {
            kill(running_, SIGKILL);
            testing::RadozovCommand::exitCodeOf(running_);
        }
    }

    Path folder() const { return home() / ".config/Moorlane"; }
    Path lockFile() const { return folder() / "instance.lock"; }
    Path statusFile() const { return folder() / "status.json"; }
    std::string log() const { return testing::contentsOf(temp.path() / "app-err.txt"); }

    // With the displays' quiet period shortened: the tests wait for the first panels, not for
    // the settling of display changes, which the display lifecycle's own tests check.
    pid_t startApplication() {
        running_ = start({}, temp.path() / "app-out.txt", temp.path() / "app-err.txt",
                         {{"MOORLANE_TEST_DISPLAY_QUIET_SECONDS", "0.2"}});
        return running_;
    }
    // Polls a real process's effects until `done` holds or 20 s pass.
    static bool eventually(const std::function<bool()> &done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    bool logHas(const std::string &text) const { return log().find(text) != std::string::npos; }
    // Ends the application with the signal; its exit code, -1 when it did not exit by itself.
    int endWith(int signal) {
        kill(running_, signal);
        const int status = testing::RadozovCommand::exitCodeOf(running_);
        running_ = -1;
        return status;
    }
    bool lockIsFree() const {
        const int fd = open(lockFile().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        return free;
    }

    pid_t running_ = -1;
};

TEST_F(ApplicationProcess, RunsAsOneInstanceFollowsTheCommandAndQuitsOnSigint) {
    // Hiding the macOS Dock confirmed on this machine: no hide question is left open, which the
    // command's document (asking to hide, as every new one does) would answer.
    temp.write("home/.config/Moorlane/defaults.json", R"({"hideSystemDockConfirmed": true})", 0600);
    const pid_t pid = startApplication();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return logHas("rebuilt:"); })) << log();
    EXPECT_TRUE(logHas("instance lock taken")) << log();

    // The lock names this process; the status file too, owner-only.
    const std::string owner = testing::contentsOf(lockFile());
    EXPECT_NE(owner.find("\"pid\":" + std::to_string(pid)), std::string::npos) << owner;
    // Written at start, and again once the first rebuild has settled how the docks share the
    // screen with the macOS Dock.
    ASSERT_TRUE(eventually([&] {
        return testing::contentsOf(statusFile()).find("\"mode\": \"avoid\"") != std::string::npos;
    })) << testing::contentsOf(statusFile());
    const std::string status = testing::contentsOf(statusFile());
    EXPECT_NE(status.find("\"pid\": " + std::to_string(pid)), std::string::npos) << status;
    struct stat facts {};
    ASSERT_EQ(stat(statusFile().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, 0600u);

    // The test's desktop has two displays, the macOS Dock on the second: the new document's
    // dock on the first is shown.
    EXPECT_TRUE(logHas(" shown")) << log();

    // A second start says so and leaves everything alone.
    const std::string settingsBefore = testing::contentsOf(ownSettings());
    const testing::Outcome second = run({});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, "Moorlane is already running; this instance will exit.\n");
    EXPECT_EQ(testing::contentsOf(ownSettings()), settingsBefore);
    EXPECT_EQ(testing::contentsOf(statusFile()), status);
    EXPECT_EQ(testing::contentsOf(lockFile()), owner);
    // So does a start with only the argument a launch adds.
    const testing::Outcome launched = run({"-psn_0_1"});
    EXPECT_EQ(launched.status, 0);
    EXPECT_EQ(launched.err, second.err);

    // The command sees it running, and its change is taken over without being written back.
    program = testing::radozovProgram();
    const testing::Outcome state = run({"state", "--json"});
    EXPECT_EQ(state.status, 0) << state.err;
    EXPECT_EQ(state.out.find("Moorlane is not running"), std::string::npos) << state.out;
    const testing::Outcome added = run({"dock", "add", "main", "top"});
    ASSERT_EQ(added.status, 0) << added.out << added.err;
    const std::string written = testing::contentsOf(ownSettings());
    ASSERT_TRUE(eventually([&] {
        return logHas("outside change of the settings file taken over");
    })) << log();
    EXPECT_TRUE(eventually([&] { return logHas("at the top of display \"Studio\" shown"); }))
        << log();
    EXPECT_EQ(testing::contentsOf(ownSettings()), written);

    EXPECT_EQ(endWith(SIGINT), 0) << log();
    EXPECT_TRUE(logHas("received SIGINT")) << log();
    EXPECT_TRUE(logHas("panel closed")) << log();
    EXPECT_TRUE(lockIsFree());
}

// An instance of the same user with another home, as a developer's own dock beside the tests,
// leaves a test's start alone; within one home a second start is still refused. Both run from
// the bundle, as a person and the browser tests start it: only there does the application know
// its own identifier, and so the other instances of its family.
TEST_F(ApplicationProcess, AnInstanceOfAnotherHomeLeavesATestsStartAlone) {
    program = testing::builtBeside("Moorlane.app/Contents/MacOS/moorlane");
    const Path elsewhere = temp.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere / ".config/Moorlane");
    std::filesystem::copy_file(folder() / "simulated-desktop.json",
                               elsewhere / ".config/Moorlane/simulated-desktop.json");
    const pid_t other = start({}, temp.path() / "other-out.txt", temp.path() / "other-err.txt",
                              {{"HOME", elsewhere.native()},
                               {"XDG_CONFIG_HOME", (elsewhere / ".config").native()},
                               {"MOORLANE_TEST_DISPLAY_QUIET_SECONDS", "0.2"}});
    ASSERT_GT(other, 0);
    const auto otherLog = [&] { return testing::contentsOf(temp.path() / "other-err.txt"); };
    const bool otherRuns =
        eventually([&] { return otherLog().find("instance lock taken") != std::string::npos; });
    if (!otherRuns) {
        kill(other, SIGKILL);
        testing::RadozovCommand::exitCodeOf(other);
        FAIL() << otherLog();
    }

    ASSERT_GT(startApplication(), 0);
    EXPECT_TRUE(eventually([&] { return logHas("instance lock taken"); })) << log();
    EXPECT_FALSE(logHas("already running")) << log();
    const testing::Outcome second = run({});
    EXPECT_EQ(second.err, "Moorlane is already running; this instance will exit.\n");
    EXPECT_EQ(endWith(SIGTERM), 0) << log();

    kill(other, SIGTERM);
    EXPECT_EQ(testing::RadozovCommand::exitCodeOf(other), 0) << otherLog();
}

TEST_F(ApplicationProcess, EachTerminationSignalEndsItWithStatusZeroInEveryThreadBlocked) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        const pid_t pid = startApplication();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(eventually([&] { return logHas("instance lock taken"); })) << log();
        // Blocked before the first thread started: no thread can take the signal from the
        // signalfd its reader reads.
        const std::uint64_t wanted =
            (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1)) | (1ULL << (SIGHUP - 1));
        int threads = 0;
        for (const auto &task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
            const std::string status = testing::contentsOf(task.path() / "status");
            const std::size_t at = status.find("SigBlk:");
            ASSERT_NE(at, std::string::npos);
            const std::uint64_t blocked = std::stoull(status.substr(at + 7), nullptr, 16);
            EXPECT_EQ(blocked & wanted, wanted) << task.path();
            ++threads;
        }
        EXPECT_GE(threads, 1);
        // Ended well within the bound a signal sets.
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(endWith(signal), 0) << log();
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2));
        EXPECT_TRUE(lockIsFree());
    }
}

// On an empty settings folder the new file is written once, at start: the first check of the
// displays, 2 s later, finds it holding what it would write, and nothing beside it looks like a
// migration's copies.
TEST_F(ApplicationProcess, AFirstStartWritesTheNewFileOnceAndKeepsNoCopies) {
    ASSERT_FALSE(std::filesystem::exists(ownSettings()));
    ASSERT_GT(startApplication(), 0);
    ino_t written = 0;
    ASSERT_TRUE(eventually([&] {
        struct stat facts {};
        written = stat(ownSettings().c_str(), &facts) == 0 ? facts.st_ino : 0;
        return written != 0;
    })) << log();
    ASSERT_TRUE(eventually([&] { return logHas("rebuilt:"); })) << log();
    struct stat facts {};
    ASSERT_EQ(stat(ownSettings().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_ino, written) << "replaced after start";
    for (const auto &entry : std::filesystem::directory_iterator(folder())) {
        const std::string name = entry.path().filename().native();
        EXPECT_EQ(name.find(".bak"), std::string::npos) << name;
        EXPECT_EQ(name.find("before-tabs-v5"), std::string::npos) << name;
    }
    EXPECT_NE(testing::contentsOf(ownSettings()).find("displayArrangements"), std::string::npos);
    EXPECT_EQ(endWith(SIGTERM), 0) << log();
}

// The exit status of a child that ends within `seconds`, else -1 (it is left running).
int exitWithin(pid_t pid, int seconds) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{handle, POLLIN, 0};
    const bool done = handle >= 0 && poll(&ended, 1, seconds * 1000) == 1;
    if (handle >= 0) {
        close(handle);
    }
    int status = 0;
    if (!done || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A main thread that cannot move (here: stuck writing its log to a pipe nobody drains) does not
// hold up the end a signal asks for: the exit comes 2.0 s after SIGTERM, with status 0.
TEST_F(ApplicationProcess, SigtermEndsItOnTimeWhileTheMainThreadIsStuck) {
    const Path errors = temp.path() / "app-err.fifo";
    ASSERT_EQ(mkfifo(errors.c_str(), 0600), 0);
    const int reader = open(errors.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    running_ = start({}, temp.path() / "app-out.txt", errors);
    ASSERT_GT(running_, 0);
    std::string said;
    ASSERT_TRUE(eventually([&] {
        char bytes[4096];
        for (ssize_t got; (got = read(reader, bytes, sizeof bytes)) > 0;) {
            said.append(bytes, static_cast<std::size_t>(got));
        }
        return said.find("instance lock taken") != std::string::npos;
    })) << said;

    // The pipe filled: the next line the main thread logs blocks it for good.
    const int writer = open(errors.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string filler(4096, 'x');
    while (write(writer, filler.data(), filler.size()) > 0) {
    }
    const std::string main =
        "/proc/" + std::to_string(running_) + "/task/" + std::to_string(running_) + "/syscall";
    ASSERT_TRUE(eventually([&] { return testing::contentsOf(main).starts_with("1 0x2 "); }))
        << "the main thread never wrote its log: " << testing::contentsOf(main);

    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(running_, SIGTERM), 0);
    const int status = exitWithin(running_, 20);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    if (status != -1) {
        running_ = -1;
    }
    close(writer);
    close(reader);
    EXPECT_EQ(status, 0) << "no exit within 20 s of SIGTERM";
    // Not before the bound (the main thread never got to quit), and not much after it: the
    // margin covers a loaded machine, not a main thread.
    EXPECT_GE(took.count(), 2.0);
    EXPECT_LT(took.count(), 4.0);
}

// On the standard world, as a new user starts it: the macOS Dock stands at the left, so the new
// document's dock at the bottom of the only display shows, and the command says the same. A
// lock left by a killed instance is free at once.
TEST_F(ApplicationProcess, OnTheStandardWorldTheFirstDockShows) {
    std::filesystem::remove(folder() / "simulated-desktop.json");
    ASSERT_GT(startApplication(), 0);
    ASSERT_TRUE(eventually([&] { return logHas("rebuilt:"); })) << log();
    EXPECT_TRUE(logHas("at the bottom of display \"Simulated Display\" shown")) << log();
    program = testing::radozovProgram();
    const testing::Outcome docks = run({"docks"});
    EXPECT_EQ(docks.status, 0) << docks.err;
    EXPECT_EQ(docks.out.find("does not show"), std::string::npos) << docks.out;
    EXPECT_NE(docks.out.find("built-in/bottom"), std::string::npos) << docks.out;
    EXPECT_EQ(docks.out.find("Moorlane is not running"), std::string::npos) << docks.out;
    program = testing::builtBeside("moorlane");

    EXPECT_EQ(endWith(SIGKILL), -1);
    EXPECT_TRUE(lockIsFree());
    ASSERT_GT(startApplication(), 0);
    ASSERT_TRUE(eventually([&] { return logHas("instance lock taken"); })) << log();
    EXPECT_EQ(endWith(SIGTERM), 0);
}

// A display added to the desktop description while the application runs gets the dock the
// settings ask for, on its own panel.
TEST_F(ApplicationProcess, ADisplayAddedToTheDesktopFileGetsItsDock) {
    ASSERT_GT(startApplication(), 0);
    ASSERT_TRUE(eventually([&] { return logHas(" shown"); })) << log();
    temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"displays": [
        {"id": 1, "uuid": ")" + testing::displayOne + R"(", "name": "Studio", "main": true,
         "frame": {"x": 0, "y": 0, "width": 1600, "height": 1000}},
        {"id": 2, "uuid": ")" + testing::displayTwo + R"(", "name": "Side",
         "frame": {"x": 1600, "y": 0, "width": 1200, "height": 800}},
        {"id": 3, "uuid": "33333333-3333-4333-8333-333333333333", "name": "Third",
         "frame": {"x": 2800, "y": 0, "width": 1200, "height": 800}}],
      "mainDisplayID": 1,
      "systemDock": {"pid": 0, "display": 2}})");
    EXPECT_TRUE(eventually([&] { return logHas("of display \"Third\" shown"); })) << log();
    EXPECT_EQ(endWith(SIGTERM), 0) << log();
}

// A lock file or folder that is not plainly the user's own refuses the start, and nothing is
// written.
TEST_F(ApplicationProcess, ALockThatIsNotPlainlyTheUsersOwnRefusesTheStart) {
    const std::function<void()> spoil[] = {
        [&] {
            std::filesystem::create_directories(folder());
            std::ofstream(lockFile()) << "";
            std::filesystem::permissions(lockFile(), std::filesystem::perms(0644));
        },
        [&] {
            std::filesystem::create_directories(folder());
            std::ofstream(folder() / "elsewhere") << "";
            std::filesystem::permissions(folder() / "elsewhere", std::filesystem::perms(0600));
            std::filesystem::create_hard_link(folder() / "elsewhere", lockFile());
        },
        [&] {
            std::filesystem::remove_all(folder());
            std::filesystem::create_directories(home() / "real-folder");
            std::filesystem::create_directory_symlink(home() / "real-folder", folder());
        },
    };
    for (const auto &make : spoil) {
        std::filesystem::remove_all(folder());
        make();
        const testing::Outcome refused = run({});
        EXPECT_EQ(refused.status, 0);
        EXPECT_EQ(refused.err, "Moorlane cannot acquire its instance lock; startup refused.\n");
        EXPECT_FALSE(std::filesystem::exists(ownSettings()));
        EXPECT_FALSE(std::filesystem::exists(statusFile()));
    }
}

// Sandboxed and without TMPDIR, the lock lies in a folder only this user can write: the session's
// runtime folder when it is private, else the application's own under the cache home. The start
// runs and holds it there, and a second sandboxed start of the same user is refused.
TEST_F(ApplicationProcess, ASandboxedStartHoldsItsLockInAPrivateFolderAndASecondIsRefused) {
    leftOut = {"TMPDIR"};
    const struct {
        const char *what;
        bool runtimeFolder;
    } cases[] = {{"without a runtime folder", false}, {"with a private runtime folder", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> sandboxed{
            {"APP_SANDBOX_CONTAINER_ID", "moorlane"},
            {"MOORLANE_TEST_DISPLAY_QUIET_SECONDS", "0.2"}};
        Path folder = home() / ".cache" / "Moorlane";
        if (c.runtimeFolder) {
            folder = temp.folder("run");
            ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
            sandboxed["XDG_RUNTIME_DIR"] = folder.native();
        }
        running_ = start({}, temp.path() / "app-out.txt", temp.path() / "app-err.txt", sandboxed);
        ASSERT_GT(running_, 0);
        ASSERT_TRUE(eventually([&] { return logHas("rebuilt:"); })) << log();
        EXPECT_TRUE(logHas("instance lock taken")) << log();

        // The lock, named by the bundle's identifier, is held, and its record names this process.
        std::vector<Path> locks;
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().native().ends_with(".instance.lock")) {
                locks.push_back(entry.path());
            }
        }
        ASSERT_EQ(locks.size(), 1u) << folder;
        const Path &lock = locks.front();
        EXPECT_NE(testing::contentsOf(lock).find("\"pid\":" + std::to_string(running_)),
                  std::string::npos)
            << testing::contentsOf(lock);
        const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
        close(fd);
        struct stat facts {};
        ASSERT_EQ(lstat(folder.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, 0700u);

        const testing::Outcome second = run({}, sandboxed);
        EXPECT_EQ(second.status, 0);
        EXPECT_EQ(second.err, "Moorlane is already running; this instance will exit.\n");

        EXPECT_EQ(endWith(SIGTERM), 0) << log();
    }
}

// The macOS Dock beside the running application, end to end: a confirmed hide at launch writes
// its preferences file (auto-hide on, the delay of 1000 s, the user's values saved); a quit gives
// the user's values back; after a crash, a launch that no longer hides gives them back too and
// says why.
TEST_F(ApplicationProcess, HidesTheMacOSDockAtLaunchAndGivesItBackAfterAQuitOrACrash) {
    temp.write("home/.config/Moorlane/simulated-desktop.json",
               R"({"systemDock": {"preferences": {"autohide": false, "autohide-delay": 0.5,
                                                  "orientation": "bottom", "tilesize": 48}},
                   "permissions": {"accessibility": true}})");
    temp.write("home/.config/Moorlane/defaults.json", R"({"hideSystemDockConfirmed": true})", 0600);
    const Path domainFile = folder() / "simulated-desktop/Library/Preferences/com.apple.dock.plist";
    const auto domainHas = [&](const std::string &key, const std::string &value) {
        const std::string text = testing::contentsOf(domainFile);
        const std::size_t at = text.find("<key>" + key + "</key>");
        return at != std::string::npos &&
               text.find(value, at) == text.find('<', at + key.size() + 11);
    };
    const auto hidden = [&] {
        return domainHas("autohide", "<true/>") && domainHas("autohide-delay", "<real>1000");
    };
    const auto usersValues = [&] {
        return domainHas("autohide", "<false/>") && domainHas("autohide-delay", "<real>0.5");
    };

    startApplication();
    ASSERT_TRUE(eventually(hidden)) << testing::contentsOf(domainFile) << log();
    EXPECT_NE(testing::contentsOf(folder() / "defaults.json").find("savedSystemDockAutohide"),
              std::string::npos);
    EXPECT_EQ(endWith(SIGTERM), 0) << log();
    EXPECT_TRUE(usersValues()) << testing::contentsOf(domainFile);

    // Hidden again, then the process is killed: the hide stays behind.
    startApplication();
    ASSERT_TRUE(eventually(hidden)) << log();
    EXPECT_EQ(endWith(SIGKILL), -1);
    ASSERT_TRUE(hidden());
    // The next launch's settings no longer ask to hide.
    std::string settings = testing::contentsOf(ownSettings());
    const std::string wish = "\"hideSystemDock\": true";
    ASSERT_NE(settings.find(wish), std::string::npos);
    settings.replace(settings.find(wish), wish.size(), "\"hideSystemDock\": false");
    temp.write("home/.config/Moorlane/settings.tabs-v4.json", settings, 0600);
    startApplication();
    ASSERT_TRUE(eventually([&] {
        return logHas("Moorlane was not quit properly last time. The macOS Dock has been "
                      "restored.");
    })) << log();
    EXPECT_TRUE(eventually(usersValues)) << testing::contentsOf(domainFile);
    EXPECT_EQ(endWith(SIGTERM), 0) << log();
}

// A dock set through the command to show the macOS Dock's list follows a change written into
// the macOS Dock's preferences file: the list is read again and the dock's panel rebuilt.
TEST_F(ApplicationProcess, ADockShowingTheMacOSDockFollowsAChangeWrittenIntoItsFile) {
    const auto writeDomain = [&](const std::vector<std::string> &apps) {
        RawValue::Array tiles;
        for (const std::string &path : apps) {
            tiles.push_back(RawValue::Dictionary{
                {"tile-type", "file-tile"},
                {"tile-data",
                 RawValue::Dictionary{
                     {"file-data", RawValue::Dictionary{{"_CFURLString", "file://" + path + "/"},
                                                        {"_CFURLStringType", 15}}}}}});
        }
        // At the left, so that the dock at the bottom shows.
        const Bytes bytes = PropertyList::write(
            RawValue(RawValue::Dictionary{
                {"orientation", "left"}, {"tilesize", 48}, {"persistent-apps", tiles}}),
            PropertyList::Format::xml);
        temp.write("home/.config/Moorlane/simulated-desktop/Library/Preferences/"
                   "com.apple.dock.plist",
                   std::string(bytes.begin(), bytes.end()), 0600);
    };
    // The tile count of the last rebuild that showed the dock; -1 before any.
    const auto shownTiles = [&] {
        const std::string text = log();
        const std::string marker = "shown with ";
        const std::size_t at = text.rfind(marker);
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + marker.size());
    };
    // The standard world, whose only display is the built-in one.
    std::filesystem::remove(folder() / "simulated-desktop.json");
    writeDomain({"/Applications/Atlas.app"});
    ASSERT_GT(startApplication(), 0);
    ASSERT_TRUE(eventually([&] { return shownTiles() > 0; })) << log();

    const auto count = [&](const std::string &line) {
        const std::string text = log();
        int found = 0;
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1)) {
            ++found;
        }
        return found;
    };
    const std::string following = "the macOS Dock's item list is followed";
    // The first launch shows the macOS Dock's list in its dock already; the command takes it
    // away and gives it back.
    ASSERT_TRUE(eventually([&] { return count(following) == 1; })) << log();
    const std::string notFollowing = "the macOS Dock's item list is no longer followed";
    program = testing::radozovProgram();
    const struct {
        const char *content;
        const std::string &line;
        int times;
    } steps[] = {{"shared", notFollowing, 1}, {"macos_dock", following, 2}};
    for (const auto &step : steps) {
        const testing::Outcome updated =
            run({"dock", "update", "built-in/bottom", "--content", step.content});
        ASSERT_EQ(updated.status, 0) << updated.err << updated.out;
        ASSERT_TRUE(eventually([&] { return count(step.line) == step.times; })) << log();
    }
    program = testing::builtBeside("moorlane");
    const int before = shownTiles();

    writeDomain({"/Applications/Atlas.app", "/Applications/Bolt.app"});
    EXPECT_TRUE(eventually([&] { return shownTiles() == before + 1; })) << log();
    EXPECT_EQ(endWith(SIGTERM), 0) << log();
}

// The bundle built beside the tests, laid out again below `root` with its files linked (the
// executable is large), its executable at `executable`, and its update plug-in, when `pluginBytes`
// is given, a copy of that many of its first bytes.
Path linkedBundle(const Path &root, const std::string &executable,
                  std::optional<std::uintmax_t> pluginBytes) {
    namespace fs = std::filesystem;
    const Path built = testing::builtBeside("Moorlane.app");
    const Path copy = root / "Moorlane.app";
    const Path plugIn = fs::path("Contents/Frameworks/Wendrel.framework/Wendrel.so");
    fs::create_directories(copy);
    for (const auto &entry : fs::recursive_directory_iterator(built)) {
        Path relative = fs::relative(entry.path(), built);
        if (relative == "Contents/MacOS/moorlane") {
            relative = Path("Contents/MacOS") / executable;
        }
        const Path target = copy / relative;
        if (entry.is_directory()) {
            fs::create_directory(target);
            fs::permissions(target, fs::status(entry.path()).permissions());
        } else if (relative == plugIn && pluginBytes) {
            fs::copy_file(entry.path(), target);
            fs::resize_file(target, *pluginBytes);
            fs::permissions(target, fs::perms(0755));
        } else {
            std::error_code linkError;
            fs::create_hard_link(entry.path(), target, linkError);
            if (linkError) {
                fs::copy_file(entry.path(), target);
            }
        }
    }
    return copy;
}

// A truncated update plug-in would be mapped past the end of its file, which kills the process
// at the first touch: it is refused as code that does not load, the notice says so, the log says
// why, and the application runs on.
TEST_F(ApplicationProcess, ATruncatedUpdatePlugInIsRefusedAndTheApplicationRunsOn) {
    const Path bundle = linkedBundle(temp.path() / "cut", "moorlane", 4096);
    program = (bundle / "Contents/MacOS/moorlane").native();
    const std::string notice = "notice: The update checker of this copy could not be loaded.";
    const std::string refused = "Moorlane is already running; this instance will exit.";
    // A start refused because an instance of another test runs is started again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        ASSERT_GT(startApplication(), 0);
        ASSERT_TRUE(eventually([&] { return logHas(notice) || logHas(refused); })) << log();
        if (!logHas(refused)) {
            break;
        }
        EXPECT_EQ(exitWithin(running_, 20), 0) << log();
        running_ = -1;
    }
    ASSERT_TRUE(logHas(notice)) << log();
    EXPECT_TRUE(logHas("update plug-in refused: " +
                       (bundle / "Contents/Frameworks/Wendrel.framework/Wendrel.so").native() +
                       ": "))
        << log();
    EXPECT_TRUE(eventually([&] { return logHas("rebuilt:"); })) << log();
    EXPECT_EQ(kill(running_, 0), 0) << "the application ended";
    EXPECT_EQ(endWith(SIGTERM), 0) << log();
}

// Every module the application loads (drawing, HTTP, sound, file kinds, locale formats, legal
// pages, the update plug-in) goes through the same loader, and which descriptor numbers are free
// when each is opened differs from start to start: the untouched plug-in loads on every one.
// The executable goes by another name here, so that these quick starts are no running instance
// to the starts of other tests; a start refused because such an instance runs is started again.
TEST_F(ApplicationProcess, TheUpdatePlugInOfTheBundleLoadsOnEveryStart) {
    program = (linkedBundle(temp.path() / "starts", "moorlane-starts", std::nullopt) /
               "Contents/MacOS/moorlane-starts")
                  .native();
    constexpr int starts = 200;
    int loaded = 0;
    int started = 0;
    std::string failed;
    for (int attempt = 0; started < starts && attempt < 10 * starts; ++attempt) {
        const testing::Outcome outcome = run({}, {{"MOORLANE_TEST_QUIT_AFTER_LAUNCH", "1"}});
        if (outcome.err == "Moorlane is already running; this instance will exit.\n") {
            continue;
        }
        ++started;
        // The test bundle's plug-in has no update feed: loaded and bound, it says so.
        if (outcome.status == 0 &&
            (outcome.err.find("update checker: notConfigured\n") != std::string::npos ||
             outcome.err.find("update checker: available\n") != std::string::npos)) {
            ++loaded;
        } else if (failed.empty()) {
            failed = "start " + std::to_string(started) + " ended with " +
                     std::to_string(outcome.status) + ":\n" + outcome.err;
        }
    }
    EXPECT_EQ(started, starts) << "other instances kept refusing the starts";
    EXPECT_EQ(loaded, started) << failed;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
