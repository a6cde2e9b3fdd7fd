// The audio controller over the real client of the sound server, loaded from the module beside
// the program as the application loads it, against a private server that the fixture starts in
// the test's own folder with two null sinks: never the user's server. Without the server's
// package the tests fail with one line naming it. (A suite named for its process runs alone.)
#include "Moorlane/actions/CoreAudioDockController.h"
#include "Moorlane/actions/DockActionError.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/machine/AudioModule.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/actions/ThrownText.h"
#include "tests/platform/BuiltBeside.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Exercises the audio controller end to end over a real server process, started afresh for each
// test. start() writes the server's script, spawns it and polls its socket; the fixture then loads
// the client module, looks up its entry point and makes an audio system for that socket. The
// controller reaches this system through a callback. Teardown runs the other way: the system goes
// while its module is still loaded and the server still running.
extern char **environ;

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace au = platform::audio;

// A successful connect proves that somebody is listening, which the mere presence of the socket
// file would not. The connection is closed again at once.
bool accepts(const std::string &socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The extra byte copies the terminating NUL.
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A sound server of the test's own: its socket, home and runtime folder in a temporary folder,
// its configuration two null sinks and the native protocol on that socket alone.
class PrivateSoundServer {
  public:
    PrivateSoundServer() : socket_((folder_.path() / "native").native()) {}
    // The process is ended in the destructor's body, before the members go, so the folder is not
    // removed under a running server.
    ~PrivateSoundServer() { stop(); }

    // Empty when it listens; else why not.
    std::string start() {
        const std::string script = (folder_.path() / "server.pa").native();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before the server is spawned to read it.
        std::ofstream(script) << "load-module module-native-protocol-unix socket=" << socket_
                              << " auth-anonymous=1\n"
                              << "load-module module-null-sink sink_name=first "
                                 "sink_properties=device.description=First\n"
                              << "load-module module-null-sink sink_name=second "
                                 "sink_properties=device.description=Second\n"
                              << "set-default-sink first\n";
        const std::string home = "HOME=" + folder_.path().native();
        const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.path().native();
        const std::string log = (folder_.path() / "server.log").native();
        // `-n` skips the default script and `-F` gives this one. Without daemonizing, the server
        // stays a direct child, so pid_ is the process to signal and to wait for. An idle time of
        // -1 keeps it from leaving while no client is connected.
        std::vector<std::string> arguments{"pulseaudio",
                                           "-n",
                                           "--daemonize=no",
                                           "--exit-idle-time=-1",
                                           "--use-pid-file=no",
                                           "--disable-shm=yes",
                                           "--log-target=stderr",
                                           "-F",
                                           script};
        std::vector<char *> argv;
        // By reference, because argv must point into the strings that `arguments` owns. The vector
        // must not grow or go away before the spawn.
        for (std::string &argument : arguments) {
            argv.push_back(argument.data());
        }
        // The spawn call finds the end of the list by this null pointer; envp needs one too.
        argv.push_back(nullptr);
        // This list replaces the whole environment of the child, so no sound server setting of the
        // user's session reaches it.
        std::vector<std::string> environment{home, runtime, "PATH=/usr/bin:/bin"};
        std::vector<char *> envp;
        for (std::string &entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
        // Runs after descriptor 1 has been opened on the log, so errors land in the same file. The
        // actions are carried out in the order they were added.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, folder_.path().c_str());
        const int spawned =
            ::posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawnp returns the error number itself and does not report through errno, hence
        // strerror(spawned) below.
        if (spawned != 0) {
            // After a failed spawn the value of pid_ is unspecified; -1 keeps stop() from
            // signalling it.
            pid_ = -1;
            return "the private sound server needs the package pulseaudio (scripts/deps installs "
                   "it): " +
                   std::string(std::strerror(spawned));
        }
        // A real process starting on a busy machine: a generous bound, never a fixed pause.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Tries about every 20 ms, so a quick start costs little of the allowed minute.
        while (!accepts(socket_)) {
            int status = 0;
            // With WNOHANG this gives 0 while the server runs and its pid once it has ended. That
            // call also reaps it, so pid_ is cleared: the number may soon belong to another
            // process.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                std::ifstream in(log);
                return "the private sound server ended at start: " +
                       std::string(std::istreambuf_iterator<char>(in), {});
            }
            if (std::chrono::steady_clock::now() > deadline) {
                // pid_ stays set here, so the destructor still ends a server that is running but
                // silent.
                return "the private sound server did not listen within a minute";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    // May be called more than once, as a test may stop the server before the destructor does. The
    // guard matters because kill() with -1 would address every process the user may signal.
    // Waiting for the exit means that the server is truly gone on return.
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    std::string address() const { return "unix:" + socket_; }

    // Holds the server still, as a busy machine's scheduler may, for `pause`.
    void pauseFor(std::chrono::milliseconds pause) {
        ::kill(pid_, SIGSTOP);
        // SIGSTOP cannot be caught, so the server freezes with its connections open: clients see
        // silence and not a disconnect.
        std::this_thread::sleep_for(pause);
        ::kill(pid_, SIGCONT);
    }

  private:
    // Must stay before socket_, whose initialiser reads the folder's path: members are built in
    // the order they are declared.
    platform::TemporaryFolder folder_;
    std::string socket_;
    pid_t pid_ = -1;
};

class SoundServerProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string failure = server.start();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use `system`
        // without a check.
        ASSERT_TRUE(failure.empty()) << failure;
        plugin = loader.load(testing::builtBeside(platform::AudioModule::moduleFileName));
        ASSERT_NE(plugin, nullptr);
        using Entry = const platform::AudioEntryPoints *(*)();
        const auto entry =
            reinterpret_cast<Entry>(plugin->symbol(platform::AudioModule::entryName));
        ASSERT_NE(entry, nullptr);
        system = entry()->makeSystem(server.address().c_str());
        ASSERT_NE(system, nullptr);
    }
    // The system's code lives in the loaded module, so it must be destroyed before `plugin` lets
    // the module go.
    void TearDown() override { system.reset(); }

    // The texts are looked up through the installed platform's bundle.
    SimulatedApplication app;
    PrivateSoundServer server;
    platform::LinuxPluginLoader loader;
    std::shared_ptr<platform::Plugin> plugin;
    std::unique_ptr<platform::AudioSystem> system;
    // The controller is built before SetUp has made the system. The callback fetches the pointer
    // when asked, so it does not keep the early null.
    CoreAudioDockController controller{au::systemObject, [this] { return system.get(); }};
};

TEST_F(SoundServerProcess, ListsStepsMutesAndSwitchesTheServersOutputs) {
    // The sinks by their descriptions; their monitors are no input devices.
    EXPECT_EQ(controller.devices(false),
              (std::vector<DockAudioDevice>{{.uid = "first", .name = "First"},
                                            {.uid = "second", .name = "Second"}}));
    EXPECT_TRUE(controller.devices(true).empty());
    EXPECT_EQ(controller.currentDeviceUID(false), "first");

    const DockAudioState before = controller.state();
    // Fatal when empty, since the volume is dereferenced below.
    ASSERT_TRUE(before.volume);
    EXPECT_TRUE(before.volumeSettable);
    EXPECT_TRUE(before.muteSettable);
    EXPECT_EQ(before.muted, false);
    // One sixteenth down: a volume of 1.0 would become 0.9375. The new state is read again and
    // compared with a small tolerance for float rounding.
    controller.adjustVolume(-0.0625f);
    EXPECT_FLOAT_EQ(*controller.state().volume, *before.volume - 0.0625f) << "read back";

    controller.toggleMute();
    EXPECT_EQ(controller.state().muted, true);
    controller.toggleMute();
    EXPECT_EQ(controller.state().muted, false);

    // The script made "first" the default, so "second" can be the answer only after a real change.
    // `false` means the outputs.
    controller.select("second", false);
    EXPECT_EQ(controller.currentDeviceUID(false), "second") << "the new default, read back";
}

TEST_F(SoundServerProcess, AServerThatAnswersLateIsStillThere) {
    ASSERT_TRUE(controller.state().volume);
    std::optional<DockAudioState> late;
    {
        // The jthread joins at the end of the block, so the server has been resumed before the
        // checks that follow.
        const std::jthread pause([this] { server.pauseFor(std::chrono::milliseconds(500)); });
        // Gives the other thread time to freeze the server, so that the read falls into the
        // roughly 450 ms that remain of the pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_NO_THROW(late = controller.state());
    }
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->volume);
    EXPECT_TRUE(controller.state().volume) << "still connected after the late answer";
}

TEST_F(SoundServerProcess, AStoppedServerLeavesTheDeviceUnavailable) {
    // Proves that the connection worked first, so the errors below come from losing the server and
    // not from never reaching it.
    ASSERT_TRUE(controller.state().volume);
    server.stop();
    EXPECT_EQ(testing::thrownText([&] { controller.adjustVolume(0.0625f); }),
              "Audio device is unavailable");
    EXPECT_EQ(testing::thrownText([&] { controller.toggleMute(); }), "Audio device is unavailable");
    // Even a plain read throws here; it does not return a state with an empty volume.
    EXPECT_EQ(testing::thrownText([&] { controller.state(); }), "Audio device is unavailable");
    EXPECT_EQ(testing::thrownText([&] { controller.select("second", false); }),
              "Audio device is unavailable");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
