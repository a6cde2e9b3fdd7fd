#include "control/cli/AppHostedServer.h"
#include "platform/linux/LinuxFiles.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace fs = std::filesystem;

// A temporary folder holding Moorlane.app/Contents/MacOS/Moorlane, a copy of it beside the
// bundle, and links to both.
struct BundleFolder {
    fs::path root;

    BundleFolder() {
        std::string pattern = (fs::temp_directory_path() / "hosted-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        fs::create_directories(root / "Moorlane.app/Contents/MacOS");
        std::ofstream(root / "Moorlane.app/Contents/MacOS/Moorlane") << "x";
        std::ofstream(root / "Moorlane") << "x";
        fs::create_symlink(root / "Moorlane.app/Contents/MacOS/Moorlane", root / "linked");
        fs::create_directories(root / "bin/MacOS");
        fs::create_symlink(root / "Moorlane", root / "bin/MacOS/Moorlane");
    }
    ~BundleFolder() { fs::remove_all(root); }
};

TEST(AppHostedServerTests, OnlyTheBundlesOwnExecutableCounts) {
    BundleFolder folder;
    struct Case {
        fs::path path;
        std::string name;
        bool hosted;
    };
    const Case cases[] = {
        {folder.root / "Moorlane.app/Contents/MacOS/Moorlane", "Moorlane", true},
        {folder.root / "Moorlane.app/Contents/MacOS/../MacOS/Moorlane", "Moorlane", true},
        // A link elsewhere that points into the bundle is the bundle's executable.
        {folder.root / "linked", "Moorlane", true},
        // A copy outside the bundle, even behind a link from a "MacOS" folder, is not.
        {folder.root / "Moorlane", "Moorlane", false},
        {folder.root / "bin/MacOS/Moorlane", "Moorlane", false},
        // Another name than the bundle declares, compared exactly.
        {folder.root / "Moorlane.app/Contents/MacOS/Moorlane", "moorlane", false},
        {folder.root / "Moorlane.app/Contents/MacOS/Moorlane", "", false},
        // A path that does not exist is judged as written.
        {"/nowhere/Moorlane.app/Contents/MacOS/Moorlane", "Moorlane", true},
        {"/nowhere/Contents/Resources/Moorlane", "Moorlane", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AppHostedServer::isMainExecutable(c.path.string(), c.name), c.hosted)
            << c.path << " " << c.name;
    }
}

TEST(AppHostedServerTests, TheBundleDeclaresItsExecutable) {
    BundleFolder folder;
    const fs::path bundled = folder.root / "Moorlane.app/Contents/MacOS/Moorlane";
    platform::LinuxFiles files;
    const auto hosted = [&files](const std::optional<std::string> &path) {
        return AppHostedServer::isMainExecutableOfAnApp(
            AppHostedServer::Host::forExecutable(path, files));
    };
    // Without the bundle's information there is no executable name.
    EXPECT_FALSE(hosted(bundled.string()));
    std::ofstream(folder.root / "Moorlane.app/Contents/Info.json")
        << R"({"CFBundleExecutable": "Moorlane", "CFBundleIdentifier": "org.example.moorlane"})";
    EXPECT_TRUE(hosted(bundled.string()));
    EXPECT_EQ(AppHostedServer::Host::forExecutable(bundled.string(), files).bundlePath(),
              (folder.root / "Moorlane.app").string());
    // The copy beside the bundle has its own folder as bundle, which is no ".app".
    EXPECT_FALSE(hosted((folder.root / "Moorlane").string()));
    EXPECT_FALSE(hosted(std::nullopt));

    // Another extension, and information that names another executable or none.
    fs::create_directories(folder.root / "Moorlane.bundle/Contents/MacOS");
    fs::copy_file(folder.root / "Moorlane.app/Contents/Info.json",
                  folder.root / "Moorlane.bundle/Contents/Info.json");
    EXPECT_FALSE(hosted((folder.root / "Moorlane.bundle/Contents/MacOS/Moorlane").string()));
    for (const char *info :
         {R"({"CFBundleExecutable": "Other"})", R"({"CFBundleExecutable": 7})", "{", ""}) {
        std::ofstream(folder.root / "Moorlane.app/Contents/Info.json", std::ios::trunc) << info;
        EXPECT_FALSE(hosted(bundled.string())) << info;
    }
}

// An application object whose main loop runs until the process "exits".
struct FakeHost {
    struct Shared {
        std::mutex mutex;
        std::condition_variable exited;
        std::optional<int> status;
        std::thread::id exitThread;
        std::shared_ptr<const AppHostedServer::Delegate> delegate;
        std::vector<std::string> opened;
        std::optional<std::string> launchFailure;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    AppHostedServer::Host host() const {
        AppHostedServer::Host host;
        host.bundlePath = [] { return std::optional<std::string>("/Applications/Moorlane.app"); };
        host.executableName = [] { return std::optional<std::string>("Moorlane"); };
        host.executablePath = [] {
            return std::optional<std::string>("/Applications/Moorlane.app/Contents/MacOS/Moorlane");
        };
        host.install = [shared = shared](std::shared_ptr<const AppHostedServer::Delegate> d) {
            shared->delegate = std::move(d);
        };
        host.runMainLoop = [shared = shared] {
            std::unique_lock lock(shared->mutex);
            shared->exited.wait(lock, [&] { return shared->status.has_value(); });
        };
        host.exit = [shared = shared](int status) {
            std::lock_guard lock(shared->mutex);
            shared->status = status;
            shared->exitThread = std::this_thread::get_id();
            shared->exited.notify_all();
        };
        // Not owning: the delegate that holds this is itself held by `shared`.
        host.openNewInstance = [shared = shared.get()](const std::string &bundle,
                                                       AppHostedServer::Launched completion) {
            shared->opened.push_back(bundle);
            completion(shared->launchFailure);
        };
        return host;
    }
};

TEST(AppHostedServerTests, TheServerRunsBesideTheMainLoopAndEndsTheProcess) {
    FakeHost fake;
    std::vector<std::string> log;
    const AppHostedServer::Log logLine = [&](const std::string &line) { log.push_back(line); };
    std::thread::id bodyThread;
    const int returned = AppHostedServer::run(fake.host(), logLine, [&] {
        bodyThread = std::this_thread::get_id();
        return 3;
    });
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(fake.shared->status, 3);
    // The body and the exit ran on the server's thread, not on the main loop's.
    EXPECT_NE(bodyThread, std::this_thread::get_id());
    EXPECT_EQ(fake.shared->exitThread, bodyThread);
    EXPECT_TRUE(AppHostedServer::isMainExecutableOfAnApp(fake.host()));

    // A request to open the application starts a new instance and says how that went.
    ASSERT_NE(fake.shared->delegate, nullptr);
    EXPECT_FALSE(fake.shared->delegate->applicationShouldHandleReopen(false));
    fake.shared->launchFailure = "The application cannot be opened.";
    EXPECT_FALSE(fake.shared->delegate->applicationShouldHandleReopen(true));
    EXPECT_EQ(fake.shared->opened, (std::vector<std::string>{"/Applications/Moorlane.app",
                                                             "/Applications/Moorlane.app"}));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "the app was opened while this server runs; started a new instance of it",
                       "the app was opened while this server runs; starting it failed: The "
                       "application cannot be opened."}));
}

TEST(AppHostedServerTests, ThisSystemCannotStartASecondInstance) {
    std::vector<std::string> log;
    const AppHostedServer::Delegate delegate([&](const std::string &line) { log.push_back(line); },
                                             AppHostedServer::Host::system().openNewInstance,
                                             "/Applications/Moorlane.app");
    EXPECT_FALSE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(log, (std::vector<std::string>{"the app was opened while this server runs; starting "
                                             "it failed: this system cannot start a second "
                                             "instance of the app"}));
    // The test program is no application bundle's executable.
    EXPECT_FALSE(AppHostedServer::isMainExecutableOfAnApp());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
