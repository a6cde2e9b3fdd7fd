// The update road end to end: the application's probe as the executable of a bundle of the
// test's own, the test variant of the plug-in in its framework folder, the real loader and one
// check against the loopback HTTPS server serving a manifest signed at run time.
#include "tests/Wendrel/WendrelTestKit.h"
#include "tests/platform/BuiltBeside.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/net/LoopbackTlsServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this; run() copies the child's environment from it.
extern char **environ;

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace fs = std::filesystem;
using testing::LoopbackTlsServer;
using testing::TestSigner;

// Lays out a bundle that loads and checks as it stands, then runs its executable. It holds paths
// and removes nothing itself, so the folder has to live longer than the bundle. A test may rewrite
// the two Info.json files between runs, as each run starts a new process.
class ProbeBundle {
  public:
    explicit ProbeBundle(const platform::TemporaryFolder &folder)
        : bundle_(folder.path() / "Moorlane.app"),
          framework_(bundle_ / "Contents/Frameworks/Wendrel.framework") {
        // Parents come first, because create_directory makes one level and fails without the one
        // above.
        for (const Path &made : {bundle_, bundle_ / "Contents", bundle_ / "Contents/MacOS",
                                 bundle_ / "Contents/Frameworks", framework_}) {
            fs::create_directory(made);
            // Sets the mode outright, since the one create_directory gives depends on the umask of
            // whoever runs the tests.
            chmod(made.c_str(), 0755);
        }
        executable_ = bundle_ / "Contents/MacOS/moorlane";
        // copy_file takes the permissions along, which keeps the probe executable.
        fs::copy_file(testing::builtBeside("moorlane_updater_probe"), executable_);
        fs::copy_file(testing::builtBeside("WendrelTest.so"), framework_ / "Wendrel.so");
        // A fixed mode, so that the build folder's permissions cannot make the loader refuse the
        // plug-in; the "refused" case below widens it to 0666 for just that.
        chmod((framework_ / "Wendrel.so").c_str(), 0644);
        // This has to be the same text as the bundle's short version below, or the loader reports
        // a mismatch.
        writeFrameworkInfo("1.3.0");
        writeInfo({{"CFBundleExecutable", "moorlane"},
                   {"CFBundleShortVersionString", "1.3.0"},
                   {"CFBundleVersion", "120"},
                   {"MoorlaneUpdateHost", "updates.example"},
                   {"MoorlaneUpdatePath", "/moorlane/manifest.txt"}});
    }

    void writeInfo(const nlohmann::json &info) const {
        // Opening the file empties it, so the new keys replace the old ones and are not merged
        // with them. The stream is a temporary: it is flushed and closed at the end of the
        // statement, before a probe can read the file.
        std::ofstream(bundle_ / "Contents/Info.json") << info.dump();
    }
    void writeFrameworkInfo(const std::string &version) const {
        std::ofstream(framework_ / "Info.json")
            << nlohmann::json({{"CFBundleExecutable", "Wendrel.so"},
                               {"CFBundleShortVersionString", version},
                               {"NSPrincipalClass", "WendrelMain"}})
                   .dump();
    }
    const Path &framework() const { return framework_; }

    // The probe's one line, as JSON; null when it printed none or failed.
    nlohmann::json run(std::vector<std::string> arguments) const {
        // The list is a copy of the caller's, so it can be changed here. The pointers collected
        // below point into its strings, which is why the program's name goes in before them.
        arguments.insert(arguments.begin(), executable_.string());
        std::vector<char *> argv;
        for (std::string &argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        // No proxy of the machine's: the plug-in's test route is the only way out.
        std::vector<char *> envp;
        for (char **entry = environ; *entry != nullptr; ++entry) {
            // The name is put in lower case for the comparison only, as both https_proxy and
            // HTTPS_PROXY are in use; the entry passed on is the original one.
            std::string name(*entry, std::strchr(*entry, '=') - *entry);
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            if (!name.ends_with("_proxy")) {
                envp.push_back(*entry);
            }
        }
        envp.push_back(nullptr);
        int output[2];
        // With O_CLOEXEC both pipe ends close in the child when the probe starts. The copy made on
        // its standard output does not inherit the flag and is the one end it keeps.
        EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, executable_.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // Without this the parent itself would hold the pipe open for writing, and the loop below
        // would wait for an end that never comes.
        close(output[1]);
        std::string text;
        char buffer[4096];
        // Reads to the end before waiting for the process. The other way round, a probe that
        // filled the pipe would block on writing while the test blocked on its exit.
        for (ssize_t count; (count = read(output[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
        close(output[0]);
        int status = -1;
        // The order counts: pid means something only if the spawn worked, and status only after
        // waitpid. A probe killed by a signal fails WIFEXITED.
        if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "the probe failed: " << text;
            return nullptr;
        }
        // With exceptions off, unreadable text gives a discarded value, and the caller's
        // comparison fails instead of the parser throwing.
        return nlohmann::json::parse(text, nullptr, false);
    }

  private:
    Path bundle_;
    Path framework_;
    Path executable_;
};

TEST(UpdaterProbe, EachLoaderReasonIsReportedWithoutACheck) {
    struct Case {
        const char *reason;
        std::function<void(const ProbeBundle &)> arrange;
        std::vector<std::string> arguments;
    };
    // Each row spoils one thing in a fresh, working bundle. The mismatch row shows that versions
    // are compared as text: 1.3 and 1.3.0 are not the same here.
    const std::vector<Case> cases = {
        {"sandbox", [](const ProbeBundle &) {}, {"sandboxed"}},
        {"missing", [](const ProbeBundle &b) { fs::remove_all(b.framework()); }, {}},
        {"refused",
         [](const ProbeBundle &b) { chmod((b.framework() / "Wendrel.so").c_str(), 0666); },
         {}},
        {"mismatch", [](const ProbeBundle &b) { b.writeFrameworkInfo("1.3"); }, {}},
        {"ownBuild",
         [](const ProbeBundle &b) {
             // The update host and path are missing from this file too, yet the reason is
             // ownBuild, so the bundle's own build number is judged before them.
             b.writeInfo({{"CFBundleShortVersionString", "1.3.0"}, {"CFBundleVersion", "12a"}});
         },
         {}},
        {"notConfigured",
         [](const ProbeBundle &b) {
             // The build is readable this time, which leaves the missing host and path as the
             // reason.
             b.writeInfo({{"CFBundleShortVersionString", "1.3.0"}, {"CFBundleVersion", "120"}});
         },
         {}},
    };
    for (const Case &c : cases) {
        platform::TemporaryFolder folder;
        const ProbeBundle bundle(folder);
        c.arrange(bundle);
        // The whole object is compared, so a result beside the loader's reason would fail the
        // test; that is how it shows that no check was made.
        EXPECT_EQ(bundle.run(c.arguments), nlohmann::json({{"loader", c.reason}})) << c.reason;
    }
}

TEST(UpdaterProbe, OneCheckAgainstTheLoopbackUpdateHost) {
    platform::TemporaryFolder folder;
    LoopbackTlsServer server(folder.path(), {.host = "updates.example"});
    TestSigner signer;
    // A default reply and not a scripted one, because both runs of the probe ask for the manifest.
    server.setDefaultReply({.pieces = {signer.signedFile(testing::validManifestBody().dump())}});
    const ProbeBundle bundle(folder);
    // The key changes with each signer, so it has to be passed to the probe at run time along with
    // the CA file and the port.
    const std::vector<std::string> route = {"key=" + signer.publicKeyText(),
                                            "ca=" + server.caFile(),
                                            "port=" + std::to_string(server.port())};
    // Comparing parsed JSON leaves spacing and key order out of it. The bundle's build 120 is
    // under the manifest's 140, hence available.
    EXPECT_EQ(bundle.run(route), nlohmann::json::parse(R"({"host":"updates.example",
        "loader":"loaded","result":{"kind":"available","version":"1.4.0","build":140,
        "minimumSystemVersion":"13.0","notes":"Fixes.",
        "download":"https://updates.example/moorlane/Moorlane-1.4.0.zip"}})"));

    // The same bundle, now at build 140. Equal is not newer, so the same manifest gives upToDate,
    // and the details of the update are left out of the result.
    nlohmann::json newest = {{"CFBundleExecutable", "moorlane"},
                             {"CFBundleShortVersionString", "1.3.0"},
                             {"CFBundleVersion", "140"},
                             {"MoorlaneUpdateHost", "updates.example"},
                             {"MoorlaneUpdatePath", "/moorlane/manifest.txt"}};
    bundle.writeInfo(newest);
    EXPECT_EQ(bundle.run(route), nlohmann::json::parse(R"({"host":"updates.example",
        "loader":"loaded","result":{"kind":"upToDate"}})"));
}

TEST(UpdaterProbe, AnUnreachableHostIsOffline) {
    platform::TemporaryFolder folder;
    std::string caFile;
    std::uint16_t closedPort = 0;
    {
        // Leaving the block destroys the server and frees its port, so the probe gets a port that
        // was real a moment ago and no longer answers.
        LoopbackTlsServer server(folder.path(), {.host = "updates.example"});
        caFile = server.caFile();
        closedPort = server.port();
    }
    const ProbeBundle bundle(folder);
    // No key is passed: the connection fails, so no signature comes to be checked. The loader
    // still reports loaded, as an offline host is the check's result and not a fault of the
    // plug-in.
    EXPECT_EQ(bundle.run({"ca=" + caFile, "port=" + std::to_string(closedPort)}),
              nlohmann::json::parse(R"({"host":"updates.example",
        "loader":"loaded","result":{"kind":"offline","reason":"unreachable"}})"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
