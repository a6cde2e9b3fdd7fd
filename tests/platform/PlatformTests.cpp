#include "platform/Platform.h"

#include "platform/access/Accessibility.h"
#include "platform/desktop/AXClient.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowPictures.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/input/Cursors.h"
#include "platform/input/HotKeys.h"
#include "platform/sim/DesktopFile.h"
#include "platform/system/AppBundle.h"
#include "platform/system/Processes.h"
#include "platform/system/UserDefaults.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOORLANE_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MOORLANE_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef MOORLANE_SANITIZER_ALLOCATOR
// The sanitizers' own count of what is allocated (their runtime has it; not every compiler
// ships the header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(Platform, ScopesInstallAndRestoreTheCurrentRecord) {
    EXPECT_THROW(Platform::current(), std::logic_error);
    auto live = makeLinuxPlatform();
    ASSERT_NE(live->files, nullptr);
    Platform other;
    {
        ScopedPlatform outer(*live);
        EXPECT_EQ(&Platform::current(), live.get());
        {
            ScopedPlatform inner(other);
            EXPECT_EQ(&Platform::current(), &other);
        }
        EXPECT_EQ(&Platform::current(), live.get());
        // The live record reaches the real file system.
        const auto root = Platform::current().files->facts("/");
        ASSERT_TRUE(root.ok());
        EXPECT_TRUE(root->isDirectory);
    }
    EXPECT_THROW(Platform::current(), std::logic_error);
}

using testing::ScopedVariable;

TEST(Platform, TheLiveRecordReadsTheDesktopDescribedInTheApplicationsFolder) {
    TemporaryFolder config;
    const ScopedVariable redirected("XDG_CONFIG_HOME", config.path().native());
    auto live = makeLinuxPlatform();
    // Without the file: the standard world.
    EXPECT_EQ(live->screens->screens().size(), 1u);
    EXPECT_EQ(live->workspace->runningApplications().size(), 2u);
    config.write(Path("Moorlane") / std::string(sim::DesktopFile::name),
                 R"({"displays": [{"id": 1}, {"id": 2}], "applications": []})");
    EXPECT_EQ(live->screens->screens().size(), 2u);
    EXPECT_EQ(live->workspace->runningApplications().size(), 1u);
    // The processes are the real ones.
    EXPECT_TRUE(live->processes->isAlive(live->processes->currentProcessID()));
}

// The application's record answers other applications' Accessibility from the described
// desktop: a window's title and frame, and the badge on a macOS Dock item.
TEST(Platform, TheApplicationRecordReadsDescribedWindowsAndBadgesThroughAccessibility) {
    TemporaryFolder config;
    const ScopedVariable redirected("XDG_CONFIG_HOME", config.path().native());
    const ScopedVariable data("XDG_DATA_HOME", (config.path() / "data").native());
    config.write(Path("Moorlane") / std::string(sim::DesktopFile::name), R"({
      "systemDock": {"pid": 200, "statusLabels": {"/Applications/Mail.app": "2"},
        "preferences": {"persistent-apps": [{"tile-data": {"file-label": "Mail",
          "file-data": {"_CFURLString": "file:///Applications/Mail.app/"}}}]}},
      "applications": [{"pid": 41, "bundleID": "org.example.atlas"}],
      "windows": [{"number": 5, "pid": 41, "title": "Plans", "subrole": "AXDialog",
                   "bounds": {"x": 10, "y": 30, "width": 400, "height": 300}}],
      "permissions": {"accessibility": true}
    })");
    auto application = makeLinuxPlatform({.role = LinuxOptions::Role::application});
    ASSERT_NE(application->ax, nullptr);
    ASSERT_NE(application->windowPictures, nullptr);
    AXClient &ax = *application->ax;
    const auto windows = std::get<AXValue>(ax.copyAttribute(ax.application(41), "AXWindows"));
    ASSERT_EQ(std::get<std::vector<AXElement>>(windows).size(), 1u);
    const AXElement window = std::get<std::vector<AXElement>>(windows).front();
    EXPECT_EQ(std::get<std::string>(std::get<AXValue>(ax.copyAttribute(window, "AXTitle"))),
              "Plans");
    EXPECT_EQ(std::get<std::string>(std::get<AXValue>(ax.copyAttribute(window, "AXSubrole"))),
              "AXDialog");
    EXPECT_EQ(std::get<Point>(std::get<AXValue>(ax.copyAttribute(window, "AXPosition"))),
              (Point{10, 30}));
    // Minimising it through Accessibility takes it off the window list's screen.
    const auto onScreen = [&application] {
        const auto list = application->windowServer->windowList(WindowServer::onScreenOnly);
        std::size_t count = 0;
        for (const RawValue &entry : *list->array()) {
            count += entry.find(windowKeys::number)->integer() == 5 ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(onScreen(), 1u);
    EXPECT_EQ(ax.setAttribute(window, "AXMinimized", AXValue(true)), AXError::success);
    EXPECT_EQ(onScreen(), 0u);
    const auto children = [&ax](const AXElement &element) {
        return std::get<std::vector<AXElement>>(
            std::get<AXValue>(ax.copyAttribute(element, "AXChildren")));
    };
    const auto items = children(children(ax.application(200)).at(0));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::get<std::string>(std::get<AXValue>(ax.copyAttribute(items[0], "AXStatusLabel"))),
              "2");
}

std::size_t threadsOfThisProcess() { return namesIn("/proc/self/task").size(); }

// A radozov call's record starts nothing: no main loop, watch or thread.
TEST(Platform, TheControlRoleHasNoLoopWatchOrThread) {
    TemporaryFolder config;
    const ScopedVariable redirected("XDG_CONFIG_HOME", config.path().native());
    const std::size_t threads = threadsOfThisProcess();
    auto control = makeLinuxPlatform();
    EXPECT_EQ(control->mainLoop, nullptr);
    EXPECT_EQ(control->fileWatch, nullptr);
    EXPECT_EQ(control->signals, nullptr);
    EXPECT_EQ(control->systemEvents, nullptr);
    EXPECT_EQ(control->dialogs, nullptr);
    // It never makes the application's defaults, bundle, hot keys, menus or symbols.
    EXPECT_EQ(control->defaults, nullptr);
    EXPECT_EQ(control->bundle, nullptr);
    EXPECT_EQ(control->hotKeys, nullptr);
    EXPECT_EQ(control->menus, nullptr);
    EXPECT_EQ(control->symbols, nullptr);
    EXPECT_EQ(control->systemMajorVersion, 26);
    control->screens->screens();
    control->workspace->runningApplications();
    EXPECT_LE(threadsOfThisProcess(), threads);
}

// The application's record: the real loop and watch, and the live desktop of the same file,
// with the application itself among the running applications.
TEST(Platform, TheApplicationRoleHasTheLoopAndALiveDesktopOfTheSameFile) {
    TemporaryFolder config;
    const ScopedVariable redirected("XDG_CONFIG_HOME", config.path().native());
    config.write(Path("Moorlane") / std::string(sim::DesktopFile::name),
                 R"({"displays": [{"id": 1}, {"id": 2}], "applications": []})");
    auto application = makeLinuxPlatform({.role = LinuxOptions::Role::application});
    ASSERT_NE(application->mainLoop, nullptr);
    ASSERT_NE(application->fileWatch, nullptr);
    // Its signals are the caller's, blocked before the record's first thread.
    EXPECT_EQ(application->signals, nullptr);
    ASSERT_NE(application->systemEvents, nullptr);
    for (const bool present : {application->symbols != nullptr, application->hotKeys != nullptr,
                               application->menus != nullptr, application->pasteboards != nullptr,
                               application->accessibility != nullptr}) {
        EXPECT_TRUE(present);
    }
    EXPECT_EQ(application->screens->screens().size(), 2u);
    const auto running = application->workspace->runningApplications();
    ASSERT_EQ(running.size(), 2u); // the dock and this process
    EXPECT_EQ(running.back()->bundleID(), "com.halvardsen.Moorlane");
    EXPECT_EQ(running.back()->pid(), getpid());
    EXPECT_EQ(application->workspace->runningApplications().back(), running.back());
    // Without a desktop session nothing is opened for real; the call is logged.
    EXPECT_EQ(application->dialogs->runModal({.message = "?"}).response, Alert::closed);
    // Linux has no source of the display options.
    const Accessibility &options = *application->accessibility;
    EXPECT_FALSE(options.reduceMotion() || options.increaseContrast() ||
                 options.reduceTransparency() || options.differentiateWithoutColor());

    // The defaults are the file in the configuration folder; the bundle is this executable's.
    application->defaults->set("lastSystemDockEdge", "left");
    EXPECT_TRUE(std::filesystem::exists(config / "Moorlane/defaults.json"));
    EXPECT_EQ(application->bundle->executablePath(),
              std::filesystem::read_symlink("/proc/self/exe"));
    EXPECT_EQ(application->bundle->pid(), getpid());
    EXPECT_NEAR(application->bundle->launchDate(), static_cast<double>(::time(nullptr)), 60.0);
}

// The bytes this process holds allocated now.
std::size_t allocatedBytes() {
#ifdef MOORLANE_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The application's simulated seams keep a tail of what they were asked, not all of it: after
// 100,000 more recorded calls its memory is where it was.
TEST(Platform, TheApplicationsSimulatedSeamsKeepABoundedRecordOfTheirCalls) {
    TemporaryFolder config;
    const ScopedVariable redirected("XDG_CONFIG_HOME", config.path().native());
    auto application = makeLinuxPlatform({.role = LinuxOptions::Role::application});
    // Four recorded calls: an announcement, a cursor, a hot key taken and given back.
    const auto round = [&](int i) {
        application->accessibility->announce("Docks hidden " + std::to_string(i % 7), 50);
        application->cursors->set(i % 2 == 0 ? CursorKind::arrow : CursorKind::closedHand);
        const HotKeyResult taken = application->hotKeys->registerHotKey(
            2, HotKeyModifiers::command | HotKeyModifiers::option, {.id = 1});
        ASSERT_TRUE(taken.reference.has_value());
        application->hotKeys->unregister(*taken.reference);
    };
    // Past every tail's length first, so that what is measured is growth alone.
    for (int i = 0; i < 5'000; ++i) {
        round(i);
    }
    const std::size_t before = allocatedBytes();
    for (int i = 0; i < 25'000; ++i) {
        round(i);
    }
    const std::size_t after = allocatedBytes();
    // Each call kept would hold a few hundred bytes: 100,000 of them tens of megabytes.
    EXPECT_LT(after > before ? after - before : 0, std::size_t{1} << 20)
        << before << " bytes before, " << after << " after";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
