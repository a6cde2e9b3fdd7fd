// The one place that chooses the real implementations, and the simulated desktop where this
// machine has none. It sits beside the simulation, which builds on the real services, so that
// the real services never depend on the simulation.
#include "platform/Platform.h"

#include "platform/desktop/Dialogs.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/desktop/NoDesktopSession.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/linux/LinuxAppBundle.h"
#include "platform/linux/LinuxBookmarks.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxDisplayLinks.h"
#include "platform/linux/LinuxFileWatch.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxLoginItemService.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxOpener.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/linux/LinuxReadings.h"
#include "platform/linux/LinuxStandardPaths.h"
#include "platform/linux/LinuxSystemEvents.h"
#include "platform/linux/LinuxThumbnails.h"
#include "platform/linux/LinuxTrash.h"
#include "platform/linux/LinuxUserDefaults.h"
#include "platform/linux/LinuxVolumes.h"
#include "platform/linux/UnixHelperConnection.h"
#include "platform/machine/AudioModule.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/DesktopFiles.h"
#include "platform/sim/DesktopPermissions.h"
#include "platform/sim/DesktopScreens.h"
#include "platform/sim/DesktopServices.h"
#include "platform/sim/DesktopSystemDock.h"
#include "platform/sim/DesktopWindowServer.h"
#include "platform/sim/DesktopWindowSystem.h"
#include "platform/sim/DesktopWorkspace.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedBrightness.h"
#include "platform/sim/SimulatedCursors.h"
#include "platform/sim/SimulatedDrags.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/SimulatedGeocoder.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/sim/SimulatedMediaPlayers.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/SimulatedVolumes.h"
#include "platform/sim/SimulatedWindowPictures.h"

#include <unistd.h>

#include <cstdio>

namespace moorlane::platform {

namespace {

// The calls the application's simulated desktop keeps for a look at what it did last.
constexpr std::size_t callLogTail = 1000;

} // namespace

std::unique_ptr<Platform> makeLinuxPlatform(const LinuxOptions &options) {
    auto platform = std::make_unique<Platform>();
    platform->clock = std::make_unique<LinuxClock>();
    platform->queues = std::make_unique<LinuxQueues>();
    auto environment = LinuxStandardPaths::processEnvironment();
    // A control call reads the environment only through its paths: hand it over, not a copy.
    platform->paths = std::make_unique<LinuxStandardPaths>(
        options.role == LinuxOptions::Role::control ? std::move(environment) : environment, Path());
    platform->processes = std::make_unique<LinuxProcesses>();
    const auto files = std::make_shared<LinuxFiles>();
    const Path described =
        platform->paths->applicationSupport() / "Moorlane" / sim::DesktopFile::name;
    // The simulated desktop's own files (the system dock's preference domain, the application
    // folders), shared by every process over this desktop.
    const Path dockHome =
        platform->paths->applicationSupport() / "Moorlane" / sim::DesktopFile::folderName;
    // The record's files show the desktop's application folders. The desktop is made below;
    // nothing asks for those folders before.
    const auto desktopOfFiles = std::make_shared<std::shared_ptr<sim::Desktop>>();
    platform->files = std::make_unique<sim::DesktopFiles>(files, dockHome, [desktopOfFiles] {
        return *desktopOfFiles ? sim::DesktopFiles::applicationsOf(*(*desktopOfFiles)->world())
                               : std::vector<sim::InstalledApplication>{};
    });
    // The workspace reads bundles through them too; the record outlives its workspace.
    const std::shared_ptr<Files> shownFiles(std::shared_ptr<Files>(), platform->files.get());

    if (options.role == LinuxOptions::Role::control) {
        const auto desktop = std::make_shared<sim::Desktop>([files, described, dockHome] {
            sim::DesktopWorld world = sim::DesktopFile::read(*files, described);
            sim::DesktopSystemDock::preferDomainFile(world, *files, dockHome);
            return world;
        });
        desktop->useFiles(files);
        *desktopOfFiles = desktop;
        platform->screens = std::make_unique<sim::DesktopScreens>(desktop);
        platform->windowServer = std::make_unique<sim::DesktopWindowServer>(desktop);
        // The control command's workspace only logs (a loaded preset opens nothing for real).
        platform->workspace = std::make_unique<sim::DesktopWorkspace>(desktop, shownFiles);
        platform->permissions = std::make_unique<sim::DesktopPermissions>(desktop);
        platform->systemDock = std::make_unique<sim::DesktopSystemDock>(
            desktop,
            sim::DesktopSystemDock::Home{dockHome, platform->clock.get(), platform->queues.get()});
        platform->holdDesktop = [desktop] { return desktop->hold(); };
        return platform;
    }

    platform->mainLoop = std::make_unique<LinuxMainLoop>();
    platform->fileWatch = std::make_unique<LinuxFileWatch>(*platform->mainLoop);
    platform->bookmarks = std::make_unique<LinuxBookmarks>();
    platform->trash = std::make_unique<LinuxTrash>(platform->paths->dataHome() / "Trash");
    // No signals: the caller blocks them before this record starts its first thread and installs
    // its own (Moorlane/main.cpp), so that no thread here could take one from their reader.
    platform->plugins = std::make_unique<LinuxPluginLoader>();
    platform->thumbnails = std::make_unique<LinuxThumbnails>(files);
    const Path executable = platform->processes->executable(platform->processes->currentProcessID())
                                .value_or(Path("/proc/self/exe"));
    platform->loginItems = std::make_unique<LinuxLoginItemService>(
        *platform->files, platform->paths->autostartDir(), executable,
        [record = platform.get()](const Path &folder) {
            if (record->workspace) {
                record->workspace->revealInFileViewer({folder});
            }
        });
    platform->defaults =
        std::make_unique<LinuxUserDefaults>(*platform->files, *platform->clock, *platform->queues,
                                            platform->paths->applicationSupport() / "Moorlane");
    // The launch date is taken here, once: the instance record's writer and its readers compare
    // this very double.
    platform->bundle = std::make_unique<LinuxAppBundle>(
        *platform->files,
        LinuxAppBundle::Options{.executable = executable,
                                .pid = platform->processes->currentProcessID(),
                                .launchDate = platform->clock->wall(),
                                .userLanguages = LinuxAppBundle::userLanguages(environment)});

    sim::DesktopWorld world = sim::DesktopFile::read(*files, described);
    if (world.refusal) {
        // One line, as the control command warns: the user can mend the file.
        std::fprintf(stderr, "Moorlane: %s\n", noDesktopSession(*world.refusal).c_str());
    }
    const auto desktop =
        sim::Desktop::live(std::move(world), *platform->mainLoop, *platform->clock, files);
    // A dock runs for weeks: its desktop keeps a tail of what it was asked, not everything.
    desktop->log().keepLatest(callLogTail);
    desktop->launch(sim::ownApplication(platform->processes->currentProcessID()));
    *desktopOfFiles = desktop;
    // The folder exists for the settings anyway; the watch needs it to follow the file.
    static_cast<void>(platform->files->makeFolder(described.parent_path(), 0700, true));
    desktop->follow(*platform->fileWatch, files, described);

    sim::DesktopWorkspace::Opener opener;
    sim::DesktopWorkspace::Opener canOpener;
    if (LinuxOpener::hasDesktopSession(environment)) {
        const auto path = environment.find("PATH");
        const LinuxOpener real(*platform->processes,
                               LinuxOpener::searchFoldersOf(path == environment.end()
                                                                ? "/usr/local/bin:/usr/bin:/bin"
                                                                : path->second));
        opener = real;
        canOpener = [real](const Url &url) { return real.canOpen(url); };
    }
    platform->screens = std::make_unique<sim::DesktopScreens>(desktop);
    platform->windowServer = std::make_unique<sim::DesktopWindowServer>(desktop);
    platform->workspace = std::make_unique<sim::DesktopWorkspace>(
        desktop, shownFiles, platform->paths->applicationFolders(), std::move(opener),
        std::move(canOpener));
    platform->permissions = std::make_unique<sim::DesktopPermissions>(desktop);
    platform->systemDock = std::make_unique<sim::DesktopSystemDock>(
        desktop,
        sim::DesktopSystemDock::Home{dockHome, platform->clock.get(), platform->queues.get()});
    // Other applications' Accessibility answers from the same desktop; the system dock's items
    // come from the domain the record's dock reads.
    platform->ax = sim::axOverDesktop(desktop, *platform->queues, *platform);
    platform->windowPictures =
        std::make_unique<sim::SimulatedWindowPictures>(desktop, *platform->queues);
    platform->systemEvents =
        std::make_unique<LinuxSystemEvents>(std::make_unique<sim::DesktopSystemEvents>(desktop),
                                            *platform->mainLoop, *platform->fileWatch);
    platform->dialogs = std::make_unique<sim::DesktopDialogs>(desktop);
    platform->distributed = std::make_unique<sim::DesktopDistributedNotifications>(
        desktop, platform->processes->currentProcessID());
    // The application's windows are windows of its own pid on the desktop; the description
    // file is never written, so only this process sees them.
    platform->windows = std::make_unique<sim::DesktopWindowSystem>(
        desktop, platform->processes->currentProcessID());
    platform->displayLinks =
        std::make_unique<LinuxDisplayLinks>(*platform->mainLoop, *platform->clock);
    // Linux has no global hot keys, pasteboard or assistive clients without a display server
    // and a bus: the desktop's stand-ins, which log.
    platform->symbols = std::make_unique<DrawnSymbols>();
    // Until main loads the drawing module, which brings Pango's, or when it cannot.
    platform->fonts = std::make_unique<sim::SimulatedFonts>();
    platform->hotKeys =
        std::make_unique<sim::SimulatedHotKeyCenter>(*platform->mainLoop, desktop->log());
    platform->menus =
        std::make_unique<sim::SimulatedMenuHost>(*platform->mainLoop, sim::menuBarFrame(desktop));
    platform->pasteboards = std::make_unique<sim::SimulatedPasteboards>(
        desktop->log(), static_cast<std::int32_t>(getpid()));
    // Linux has no source of the display options: they stay off.
    platform->accessibility =
        std::make_unique<sim::SimulatedAccessibility>(desktop->log(), platform->systemEvents.get());
    platform->monitors =
        std::make_unique<sim::SimulatedEventMonitors>(desktop->log(), [record = platform.get()] {
            return record->permissions && record->permissions->accessibilityTrusted(false);
        });
    // The application's windows are on the simulated desktop, and so is the pointer over them.
    platform->cursors = std::make_unique<sim::SimulatedCursors>(desktop->log());
    // Drags move with the simulated pointer over the application's windows.
    platform->drags = std::make_unique<sim::SimulatedDrags>(
        desktop->log(), *platform->mainLoop, *platform->windows,
        platform->processes->currentProcessID());
    // The application reaches the helper only when sandboxed, which on Linux only a test or the
    // probe makes it: the socket is looked for at the first request, never before.
    platform->helper =
        std::make_unique<UnixHelperConnector>(*platform->processes, platform->paths->runtimeDir());
    // The machine's own batteries and load: Linux has them.
    platform->readings = std::make_unique<LinuxReadings>(*platform->files, *platform->mainLoop);
    // The sound server through the audio module, loaded on first use (no devices without one).
    platform->audio = AudioModule::makeDeferred();
    platform->brightness = std::make_unique<sim::SimulatedBrightness>();
    // The machine's real mount table; ejecting acts on the simulated desktop.
    platform->volumes = std::make_unique<LinuxVolumes>(
        *platform->files, platform->mainLoop.get(),
        std::make_shared<sim::SimulatedEjector>(*platform->mainLoop));
    platform->geocoder = std::make_unique<sim::SimulatedGeocoder>(*platform->mainLoop);
    // No player of this machine answers these events: the simulated players stand in, with none
    // scripted, so the media controls read the unknown state.
    platform->mediaPlayers =
        std::make_unique<sim::SimulatedMediaPlayers>(*platform->queues, *platform->clock);
    platform->holdDesktop = [desktop] { return desktop->hold(); };
    return platform;
}

} // namespace moorlane::platform
