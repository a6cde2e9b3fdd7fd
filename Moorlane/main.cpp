// The Moorlane executable: the relaunch fallback or the relaunch of a moved copy when asked to be
// one, the control command when its arguments say so (also started through its "radozov" link),
// otherwise the desktop application.
//
// Nothing of the application is made before the arguments are classified or in a static
// initialiser: every radozov call starts this executable and must start as fast as the control
// command alone.
#include "Moorlane/actionpad/ActionPadLookPages.h"
#include "Moorlane/actionpad/ActionSequenceEditor.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/intents/IntentDevelopment.h"
#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "Moorlane/legal/LegalDocumentOpener.h"
#include "Moorlane/look/LookPages.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/menus/RunningAppEntries.h"
#include "Moorlane/settings/appearance/AppearanceLookPage.h"
#include "Moorlane/settings/generalpage/GeneralPage.h"
#include "Moorlane/settings/look/SettingsLookPages.h"
#include "Moorlane/settings/model/SettingsPermissionAsking.h"
#include "Moorlane/settings/presets/PresetSwitchingSection.h"
#include "Moorlane/settings/systemdock/SystemDockPage.h"
#include "Moorlane/settings/tilelist/DockItemsSection.h"
#include "Moorlane/settings/tilelist/StackEntryDetails.h"
#include "Moorlane/settings/tilelist/StackSettingsSections.h"
#include "Moorlane/settings/transfer/ExportImportSection.h"
#include "Moorlane/settings/window/SettingsWindowLookPages.h"
#include "Moorlane/settings/windows/WindowSections.h"
#include "Moorlane/shell/AppDelegate.h"
#include "Moorlane/shell/InstanceGuard.h"
#include "Moorlane/shell/LookOption.h"
#include "Moorlane/shell/MoveToApplications.h"
#include "Moorlane/shell/PermissionCenter.h"
#include "Moorlane/shell/RelaunchFallback.h"
#include "Moorlane/shell/RenderDocks.h"
#include "Moorlane/support/LocaleFormatModule.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/updates/MoorlaneUpdates.h"
#include "control/cli/DockControlMain.h"
#include "core/settings/DisplayLifecycle.h"
#include "core/widgets/LocaleFormat.h"
#include "foundation/RawValue.h"
#include "foundation/TextHygiene.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/NoDesktopSession.h"
#include "platform/desktop/WindowServer.h"
#include "platform/graphics/PictureChanges.h"
#include "platform/input/KeyboardLayout.h"
#include "platform/input/MenuLayout.h"
#include "platform/input/Pasteboard.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxReadings.h"
#include "platform/linux/LinuxSignals.h"
#include "platform/linux/LinuxStandardPaths.h"
#include "platform/linux/LinuxTrash.h"
#include "platform/machine/AudioModule.h"
#include "platform/net/HttpModule.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/DesktopFiles.h"
#include "platform/sim/DesktopScreens.h"
#include "platform/sim/DesktopServices.h"
#include "platform/sim/DesktopWorkspace.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/Input.h"
#include "platform/sim/IntentHost.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/VirtualTime.h"
#include "platform/system/AppBundle.h"
#include "platform/system/FileKinds.h"
#include "platform/ui/DesktopViewer.h"
#include "platform/ui/Viewer.h"
#include "platform/windows/Controls.h"
#include "platform/windows/DisplayLink.h"
#include "platform/windows/DrawingModule.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace {

// The docks drawn to PNG files: the application's start on virtual time over the user's
// simulated desktop and settings, with every write of its record refused, so that a render
// changes nothing of the user's and can run beside the application (it takes no lock).
// The Shortcuts actions the arguments ask to run, and the arguments without them; none and 2
// (after the line) for a mistaken option.
std::optional<moorlane::IntentDevelopment::Parsed>
intentRuns(const std::vector<std::string> &arguments) {
    using moorlane::IntentDevelopment;
    auto parsed = IntentDevelopment::parse(
        std::span<const std::string>(arguments).subspan(arguments.empty() ? 0 : 1));
    if (const auto *refusal = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "moorlane: %s\n", refusal->c_str());
        return std::nullopt;
    }
    auto &runs = std::get<IntentDevelopment::Parsed>(parsed);
    runs.rest.insert(runs.rest.begin(), arguments.empty() ? std::string("moorlane") : arguments[0]);
    return std::move(runs);
}

// The status items on the simulated menu bar, as the display's picture shows them.
std::vector<moorlane::platform::MenuBarItem>
menuBarItems(const moorlane::platform::sim::SimulatedMenuHost &menus) {
    std::vector<moorlane::platform::MenuBarItem> items;
    for (const auto &item : menus.statusItems()) {
        if (item) {
            items.push_back({item->buttonFrame(), item->image});
        }
    }
    return items;
}

int renderDocks(const std::vector<std::string> &allArguments) {
    using namespace moorlane;
    using namespace moorlane::platform;
    const auto intents = intentRuns(allArguments);
    if (!intents) {
        return 2;
    }
    const std::vector<std::string> &arguments = intents->rest;
    const auto environment = LinuxStandardPaths::processEnvironment();
    const LinuxStandardPaths paths(environment, Path());
    const auto real = std::make_shared<LinuxFiles>();
    const auto refusing = std::make_shared<sim::FaultyFiles>(*real);
    for (const sim::FileOp op :
         {sim::FileOp::replace, sim::FileOp::makeFolder, sim::FileOp::moveNoReplace,
          sim::FileOp::renameNoReplace, sim::FileOp::copyNoReplace, sim::FileOp::remove,
          sim::FileOp::setMode, sim::FileOp::openForAppending, sim::FileOp::writeOpened,
          sim::FileOp::stage, sim::FileOp::publish}) {
        refusing->failAlways(op, "*", EROFS);
    }
    const Path desktopFile = paths.applicationSupport() / "Moorlane" / sim::DesktopFile::name;
    sim::DesktopWorld world = sim::DesktopFile::read(*real, desktopFile);
    if (world.refusal) {
        // Nothing can be drawn of a desktop that is not there: the user has a file to mend.
        std::fprintf(stderr, "moorlane: %s\n", platform::noDesktopSession(*world.refusal).c_str());
        return 1;
    }
    // The virtual clock starts at this moment in this time zone, so that the clock and date
    // tiles show when the picture was drawn.
    const LinuxClock realClock;
    sim::VirtualTime time(
        sim::VirtualTime::Start{.wall = realClock.wall(), .timeZone = realClock.timeZone()});
    const auto desktop = sim::Desktop::live(std::move(world), time.mainLoop(), time.clock());
    auto record = sim::makePlatform(time, *desktop, Path());
    if (record->screens->screens().empty()) {
        // A description without a display shown has nothing to draw: a render that printed no
        // picture and succeeded would leave the user guessing.
        std::fprintf(stderr, "moorlane: %s\n",
                     platform::noDesktopSession("the simulated desktop " +
                                                TextHygiene::display(desktopFile.native()) +
                                                " shows no display")
                         .c_str());
        return 1;
    }
    // The machine's own readings for the information tiles; the power notices' socket is left
    // closed, as nothing would turn the virtual time's loop for it.
    LinuxReadings::Options readings{.openNotices = [] { return -1; }};
#ifdef MOORLANE_TEST_SEAMS
    if (const char *proc = std::getenv("MOORLANE_TEST_PROC_ROOT"); proc && *proc) {
        readings.procRoot = proc;
        readings.sysRoot = proc;
    }
#endif
    record->readings = std::make_unique<LinuxReadings>(*real, time.mainLoop(), readings);
    desktop->useFiles(refusing);
    record->paths = std::make_unique<LinuxStandardPaths>(environment, Path());
    // The user's own Trash, for what a person drops on its tile: the application's, so that an
    // item of another file system goes to that volume's Trash as it would there.
    record->trash = std::make_unique<LinuxTrash>(record->paths->dataHome() / "Trash");
    // Its watch hears nothing: nothing is written through these. They show the desktop's
    // application folders, as the application's own files do.
    record->files = std::make_unique<sim::DesktopFiles>(
        std::make_shared<sim::FaultyFiles>(static_cast<Files &>(*refusing)),
        paths.applicationSupport() / "Moorlane" / sim::DesktopFile::folderName,
        [desktop] { return sim::DesktopFiles::applicationsOf(*desktop->world()); });
    record->workspace = std::make_unique<sim::DesktopWorkspace>(
        desktop, std::shared_ptr<Files>(std::shared_ptr<Files>(), record->files.get()),
        record->paths->applicationFolders());

    LinuxProcesses processes;
    LinuxPluginLoader plugins;
    const Path executable =
        processes.executable(processes.currentProcessID()).value_or(Path("/proc/self/exe"));
    ModulePictures pictures;
    if (const auto failure = DrawingModule::load(
            plugins, executable.parent_path() / DrawingModule::fileName, *record, &pictures)) {
        std::fprintf(stderr, "moorlane: %s\n", failure->c_str());
        return 1;
    }
    // The locale's own dates and times, from beside the executable as the application has them
    // (through this process's real loader: the record's is the simulated one), so that a render's
    // clock reads as the running docks' does. Kept loaded to the end of the process.
    static const std::shared_ptr<Plugin> localeModule =
        plugins.load(executable.parent_path() / LocaleFormat::moduleFileName);
    if (void *entry = localeModule ? localeModule->symbol(LocaleFormat::entryName) : nullptr) {
        using Entry = const LocaleFormatEntryPoints *(*)();
        LocaleFormat::install(reinterpret_cast<Entry>(entry)());
    }
    const ScopedPlatform installed(*record);
    HotKeyRegistry hotKeys(*record->hotKeys);
    const HotKey::ScopedRegistry hotKeysInstalled(hotKeys);
    sim::Input input(*record, *desktop);
    Platform &live = *record;
    auto *menus = dynamic_cast<sim::SimulatedMenuHost *>(live.menus.get());
    const auto openMenus = [&live, menus] {
        std::vector<Rect> frames;
        for (const ScreenRecord &screen : live.screens->screens()) {
            frames.push_back(screen.frame);
        }
        return menus ? menus->openMenus(*live.fonts, frames) : std::vector<MenuLayout>{};
    };
    const RenderDocks::Services services{
        .advance = [&time](double seconds) { time.advance(seconds); },
        .movePointer = [&input](Point point) { input.moveTo(point); },
        .click =
            [&input](Point point) {
                input.moveTo(point);
                input.click();
            },
        .clickWith =
            [&input](Point point, bool secondary, ModifierFlags modifiers) {
                input.moveTo(point);
                input.hold(modifiers);
                input.click(1, secondary ? sim::Input::Button::right : sim::Input::Button::left);
                input.hold({});
            },
        .button =
            [&input](bool down) {
                if (down) {
                    input.down();
                } else {
                    input.up();
                }
            },
        .dragFiles =
            [&input](const std::vector<Path> &files) {
                std::vector<PasteboardItem> items;
                for (const Path &file : files) {
                    items.push_back(PasteboardItem::url(Url::fileURL(file.native())));
                }
                // As from the file manager, another application.
                input.dragFromOutside(std::move(items), 812);
            },
        .workingFolder = []() -> Result<Path> {
            std::string folder(PATH_MAX, '\0');
            if (getcwd(folder.data(), folder.size()) == nullptr) {
                return SystemError::fromErrno(errno);
            }
            folder.resize(folder.find('\0'));
            return Path(std::move(folder));
        },
        // What a person drops is moved or copied for real: the files the drags carry, and
        // nothing else.
        .letMove =
            [&refusing](const std::vector<Path> &files) {
                for (const Path &file : files) {
                    // The path itself, not a pattern: its glob characters are escaped.
                    std::string exact;
                    for (const char c : file.native()) {
                        if (c == '*' || c == '?' || c == '[' || c == '\\') {
                            exact += '\\';
                        }
                        exact += c;
                    }
                    for (const sim::FileOp op :
                         {sim::FileOp::moveNoReplace, sim::FileOp::copyNoReplace}) {
                        refusing->spare(op, exact);
                    }
                }
            },
        .scroll = [&input](double dx, double dy) { input.scroll(dx, dy, {}, {}, false); },
        .key =
            [&input](std::uint16_t code, ModifierFlags modifiers) {
                input.key(code, modifiers, KeyboardLayout::typed(code));
            },
        .openMenus = openMenus,
        .chooseMenuItem =
            [menus](std::string_view title) { return menus != nullptr && menus->choose(title); },
        .closeMenu =
            [menus] {
                if (menus != nullptr) {
                    menus->cancelTracking();
                }
            },
        .holdMenus =
            [menus](std::function<void()> opened) {
                if (menus != nullptr) {
                    menus->holdOpen(true);
                    menus->whenHeldOpen(std::move(opened));
                }
            },
        .renderMenu = [&pictures](const MenuLayout &menu,
                                  double scale) { return pictures.renderMenu(menu, scale); },
        .animating = [&live] { return live.displayLinks->ticking(); },
        .renderDisplay =
            [&live, &pictures, openMenus, menus](std::uint32_t displayID) {
                const std::vector<MenuLayout> open = openMenus();
                // The menu bar with the status items, as the live desktop shows it.
                return pictures.renderDisplay(
                    *live.screens, *live.windowServer, *live.windows, displayID, open,
                    menus ? menuBarItems(*menus) : std::vector<MenuBarItem>{}, std::nullopt);
            },
        .renderWindow = [&pictures](const Window &window) { return pictures.renderWindow(window); },
        .makeFolder = [&real](const Path &folder) { return real->makeFolder(folder, 0755, true); },
        .writePng =
            [&real, &pictures](const Bitmap &bitmap, const Path &file) {
                return pictures.writePng(bitmap, file, *real);
            },
        .writeText =
            [&real](std::string_view text, const Path &file) {
                return real->replace(
                    file,
                    std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()),
                    {.mode = 0644, .createFolders = false});
            },
        .out = [](std::string_view line) { ControlIO::writeLine(1, line); },
        .err = [](std::string_view line) { ControlIO::writeLine(2, line); },
        .pressHotKey =
            [&live, &time](std::uint32_t keyCode, std::uint32_t modifiers) {
                auto *center =
                    dynamic_cast<platform::sim::SimulatedHotKeyCenter *>(live.hotKeys.get());
                const bool heard = center != nullptr && center->press(keyCode, modifiers);
                // The press is heard on a later turn of the main loop.
                time.advance(0.05);
                return heard;
            },
        // On the render's virtual time, where every write is refused.
        .afterStart =
            [&intents, &time, &live](const std::shared_ptr<DockManager> &manager) {
                bool finished = intents->runs.empty();
                if (!finished) {
                    const auto host =
                        std::make_shared<platform::sim::IntentHost>(*live.bundle, *live.queues);
                    IntentDevelopment::run(
                        intents->runs, manager, *host, host,
                        [](std::string_view line) { ControlIO::writeLine(1, line); },
                        [&finished] { finished = true; });
                }
                for (int step = 0; !finished && step < 200; ++step) {
                    time.advance(0.05);
                }
            },
    };
    return RenderDocks::run(arguments, services);
}

// Seconds after the launch by which `--look desktop` serves the desktop, docks up or not.
constexpr double desktopLookBound = 10;

// `--look desktop`: the simulated desktop of the running application served live, a person's
// pointer, buttons, wheel and keys handed to its input. Menus stay open for the person there.
struct DesktopLook {
    std::unique_ptr<moorlane::platform::sim::Input> input;
    std::unique_ptr<moorlane::ui::DesktopViewer> viewer;
    // End before the viewer they tell.
    moorlane::platform::Subscription changes;
    moorlane::platform::Subscription ticks;
};

// What one display's picture is drawn from: the displays, the other applications' windows, each
// of the application's windows on it with what of its picture changed, and the open menus.
// Making it costs recording what the windows draw, not drawing them.
struct DesktopScene {
    // Every display's frame and scale.
    std::string screens;
    // This display's frame and visible frame: the system dock's band lies between them.
    moorlane::Rect frame{};
    moorlane::Rect visible{};
    // The other applications' windows (the list less the application's own, whose pictures
    // are below: a bar that grows while it magnifies changes its entry).
    std::vector<moorlane::RawValue> others;
    struct Own {
        std::uint32_t number = 0;
        moorlane::Rect frame{};
        double alpha = 0;
        // Its title buttons are coloured while it is key.
        bool key = false;
        // Its shown materials on the screen, which blur what lies beneath them.
        std::vector<moorlane::Rect> materials;
        // What of its picture changed since the scene before, in its points (y up from its
        // bottom left): not part of what the window is, so not compared.
        moorlane::platform::WindowChanges changes;
        // Lies where it lay, as it was, but for what its picture's changes say.
        bool placedAs(const Own &other) const {
            return number == other.number && frame == other.frame && alpha == other.alpha &&
                   key == other.key && materials == other.materials;
        }
        bool operator==(const Own &other) const {
            return placedAs(other) && changes == other.changes;
        }
    };
    std::vector<Own> own;
    std::string menus;
    std::vector<moorlane::Rect> menuFrames;
    std::vector<moorlane::platform::MenuBarItem> statusItems;
    bool operator==(const DesktopScene &) const = default;
};

// What of the display may look otherwise in `now` than in `before`, in screen points: the
// frames, before and now, of the windows that moved, faded, came or went or lie elsewhere in the
// order, the parts of the others whose picture changed (the whole frame where a change may reach
// anywhere), the bands of the system dock when the visible frame changed, and the menus' frames
// (with room for their shadows); none (the whole display) when the displays, the other
// applications' windows or the status items changed.
std::optional<std::vector<moorlane::Rect>> changedAreas(const DesktopScene &before,
                                                        const DesktopScene &now) {
    using moorlane::Rect;
    using Own = DesktopScene::Own;
    if (before.screens != now.screens || before.others != now.others ||
        before.statusItems != now.statusItems) {
        return std::nullopt;
    }
    std::vector<Rect> areas;
    if (before.visible != now.visible) {
        // The bands the visible frames leave out, before and now: a dock that moved to another
        // edge changes them and nothing else of the display's own drawing.
        for (const Rect &visible : {before.visible, now.visible}) {
            const Rect &frame = now.frame;
            areas.push_back({frame.origin, {frame.width(), visible.minY() - frame.minY()}});
            areas.push_back({frame.origin, {visible.minX() - frame.minX(), frame.height()}});
            areas.push_back(
                {{visible.maxX(), frame.minY()}, {frame.maxX() - visible.maxX(), frame.height()}});
            areas.push_back(
                {{frame.minX(), visible.maxY()}, {frame.width(), frame.maxY() - visible.maxY()}});
        }
        std::erase_if(areas,
                      [](const Rect &band) { return !(band.width() > 0 && band.height() > 0); });
    }
    const auto in = [](const std::vector<Own> &windows, std::uint32_t number) {
        return std::find_if(windows.begin(), windows.end(),
                            [number](const Own &own) { return own.number == number; });
    };
    // A window that came or went: what it covers or covered.
    std::vector<std::uint32_t> stayedBefore;
    for (const Own &was : before.own) {
        if (in(now.own, was.number) == now.own.end()) {
            areas.push_back(was.frame);
        } else {
            stayedBefore.push_back(was.number);
        }
    }
    std::size_t stayed = 0;
    for (const Own &is : now.own) {
        const auto was = in(before.own, is.number);
        if (was == before.own.end()) {
            areas.push_back(is.frame);
            continue;
        }
        // One that stayed but lies at another place in the order (the docks ordered anew
        // after a rebuild) shows otherwise where it and the others overlap: its frames.
        if (stayedBefore[stayed++] != is.number) {
            areas.push_back(was->frame);
            areas.push_back(is.frame);
            continue;
        }
        if (was->placedAs(is) && !is.changes.whole) {
            // Only the parts of its picture that changed: a click in a large window changes a
            // few of its controls, and the whole window drawn again cost several frames.
            for (const Rect &part : is.changes.parts) {
                areas.push_back(part.offsetBy(is.frame.minX(), is.frame.minY()));
            }
            continue;
        }
        // A window's frame before and now: what it covered and covers.
        areas.push_back(was->frame);
        areas.push_back(is.frame);
    }
    // A material shows a blur of what lies beneath it: a change near one changes it too, and
    // that change one over it in another window in turn, as far as such windows lie over one
    // another.
    const auto layers = static_cast<std::size_t>(
        std::count_if(now.own.begin(), now.own.end(),
                      [](const DesktopScene::Own &window) { return !window.materials.empty(); }));
    for (std::size_t from = 0, round = 0; round < layers && from < areas.size(); ++round) {
        const std::size_t to = areas.size();
        for (std::size_t i = from; i < to; ++i) {
            const Rect near = areas[i].insetBy(-moorlane::platform::EffectView::blurReach,
                                               -moorlane::platform::EffectView::blurReach);
            for (const DesktopScene::Own &window : now.own) {
                for (const Rect &material : window.materials) {
                    if (near.intersects(material)) {
                        areas.push_back(near.intersection(material));
                    }
                }
            }
        }
        from = to;
    }
    if (before.menus != now.menus || before.menuFrames != now.menuFrames) {
        // A menu's shadow reaches beyond its frame.
        constexpr double shadow = 32;
        for (const auto *frames : {&before.menuFrames, &now.menuFrames}) {
            for (const Rect &frame : *frames) {
                areas.push_back(frame.insetBy(-shadow, -shadow));
            }
        }
    }
    return areas;
}

// The shown materials among the view and its subviews, on the screen of a window at `origin`.
void materialsOn(const moorlane::platform::View &view, moorlane::Point origin,
                 std::vector<moorlane::Rect> &out) {
    if (view.hidden || !(view.alpha > 0)) {
        return;
    }
    if (dynamic_cast<const moorlane::platform::EffectView *>(&view) != nullptr) {
        const moorlane::Rect in = view.convertToView(view.bounds(), nullptr).standardized();
        out.push_back({{origin.x + in.minX(), origin.y + in.minY()}, in.size});
    }
    for (const auto &subview : view.subviews()) {
        materialsOn(*subview, origin, out);
    }
}

DesktopScene sceneOf(moorlane::platform::Platform &live,
                     const moorlane::platform::ModulePictures &pictures, std::uint32_t displayID,
                     const std::vector<moorlane::platform::MenuLayout> &menus,
                     std::vector<moorlane::platform::MenuBarItem> statusItems) {
    using namespace moorlane;
    using namespace moorlane::platform;
    DesktopScene scene;
    scene.statusItems = std::move(statusItems);
    for (const ScreenRecord &screen : live.screens->screens()) {
        if (screen.displayID == displayID) {
            scene.frame = screen.frame.standardized();
            scene.visible = screen.visibleFrame.standardized();
        }
        const Rect &rect = screen.frame;
        scene.screens += std::to_string(rect.minX()) + "," + std::to_string(rect.minY()) + "," +
                         std::to_string(rect.width()) + "," + std::to_string(rect.height()) + ";" +
                         std::to_string(screen.displayID) + "@" +
                         std::to_string(screen.backingScale) + "\n";
    }
    std::set<std::uint32_t> ownNumbers;
    for (const auto &window : live.windows->orderedWindows()) {
        ownNumbers.insert(window->number());
    }
    if (const auto list = live.windowServer->windowList(WindowServer::onScreenOnly)) {
        if (const auto *entries = list->array()) {
            for (const RawValue &entry : *entries) {
                const RawValue *number = entry.find(windowKeys::number);
                const auto value = number ? number->number() : std::nullopt;
                if (!value || !ownNumbers.contains(static_cast<std::uint32_t>(*value))) {
                    scene.others.push_back(entry);
                }
            }
        }
    }
    for (const auto &window : live.windows->orderedWindows()) {
        const Rect at = window->frame().standardized();
        if (!(window->alpha() > 0) || !at.intersects(scene.frame)) {
            continue;
        }
        std::vector<Rect> materials;
        if (const auto content = window->contentView()) {
            materialsOn(*content, at.origin, materials);
        }
        // Looked at for this display: each display's scene compares with its own last one.
        scene.own.push_back({window->number(), at, window->alpha(), window->isKey(),
                             std::move(materials), pictures.windowChanges(*window, displayID)});
    }
    for (const MenuLayout &menu : menus) {
        scene.menuFrames.push_back(menu.frame.standardized());
        scene.menus += std::to_string(menu.frame.minX()) + "," + std::to_string(menu.frame.minY()) +
                       "," + std::to_string(menu.highlighted.value_or(SIZE_MAX)) + ":";
        for (const MenuLayout::Row &row : menu.rows) {
            const MenuItem &item = *menu.menu->items[row.item];
            scene.menus += item.title + (item.enabled ? "+" : "-") +
                           std::to_string(static_cast<int>(item.state)) + ";";
        }
        scene.menus += "\n";
    }
    return scene;
}

std::unique_ptr<DesktopLook> startDesktopLook(moorlane::platform::Platform &live,
                                              const moorlane::platform::ModulePictures &pictures) {
    using namespace moorlane;
    using namespace moorlane::platform;
    const auto *screens = dynamic_cast<sim::DesktopScreens *>(live.screens.get());
    auto *menus = dynamic_cast<sim::SimulatedMenuHost *>(live.menus.get());
    if (!screens || !menus || !live.windows || !live.mainLoop || !pictures.renderDisplay ||
        !pictures.encodePng || !pictures.windowChanges) {
        ControlIO::writeLine(2, "moorlane: the desktop cannot be shown without the simulated "
                                "desktop and the drawing module");
        return nullptr;
    }
    auto look = std::make_unique<DesktopLook>();
    look->input = std::make_unique<sim::Input>(live, *screens->desktop());
    menus->holdOpen(true);
    sim::Input &input = *look->input;
    const auto frames = [&live] {
        std::vector<Rect> out;
        for (const ScreenRecord &screen : live.screens->screens()) {
            out.push_back(screen.frame);
        }
        return out;
    };
    look->viewer = ui::DesktopViewer::start(
        {
            .displays =
                [&live] {
                    std::vector<ui::DesktopViewer::Display> out;
                    for (const ScreenRecord &screen : live.screens->screens()) {
                        out.push_back({screen.displayID, screen.frame, screen.backingScale});
                    }
                    return out;
                },
            .render =
                [&live, &pictures, menus, frames](std::uint32_t displayID) {
                    const std::vector<MenuLayout> open = menus->openMenus(*live.fonts, frames());
                    return pictures.renderDisplay(*live.screens, *live.windowServer, *live.windows,
                                                  displayID, open, menuBarItems(*menus),
                                                  std::nullopt);
                },
            .menus = [&live, menus, frames] { return menus->openMenus(*live.fonts, frames()); },
            // The changed areas take its place.
            .sceneChanged = {},
            .changedAreas = [&live, &pictures, menus, frames,
                             seen = std::make_shared<std::map<std::uint32_t, DesktopScene>>()](
                                std::uint32_t displayID) -> std::optional<std::vector<Rect>> {
                DesktopScene scene =
                    sceneOf(live, pictures, displayID, menus->openMenus(*live.fonts, frames()),
                            menuBarItems(*menus));
                const auto found = seen->find(displayID);
                std::optional<std::vector<Rect>> areas;
                if (found != seen->end()) {
                    areas = changedAreas(found->second, scene);
                }
                (*seen)[displayID] = std::move(scene);
                return areas;
            },
            .renderPart =
                [&live, &pictures, menus, frames](std::uint32_t displayID, PixelBox part) {
                    const std::vector<MenuLayout> open = menus->openMenus(*live.fonts, frames());
                    return pictures.renderDisplay(*live.screens, *live.windowServer, *live.windows,
                                                  displayID, open, menuBarItems(*menus), part);
                },
            // Made for speed: a changed part of a display goes out while the pointer moves.
            .encodePng = [](const Bitmap &bitmap) -> Result<Bytes> {
                Bytes png = PictureChanges::encodePng(bitmap, {0, 0, bitmap.width, bitmap.height});
                if (png.empty()) {
                    return SystemError{ENOMEM, "cannot encode the picture as PNG"};
                }
                return png;
            },
            .moving = [&live] { return live.displayLinks && live.displayLinks->ticking(); },
            .move = [&input](Point at) { input.moveTo(at); },
            .press =
                [&input](int button, bool down, ModifierFlags modifiers) {
                    input.hold(modifiers);
                    const auto which =
                        button == 1 ? sim::Input::Button::right : sim::Input::Button::left;
                    if (down) {
                        input.down(which);
                    } else {
                        input.up(which);
                    }
                },
            .wheel = [&input](double dx, double dy,
                              bool precise) { input.scroll(dx, dy, {}, {}, precise); },
            .key =
                [&input, &live](std::uint16_t code, ModifierFlags modifiers,
                                std::string characters) {
                    // A registered global shortcut is taken before any window hears the key,
                    // as the system takes it from whatever application is in front.
                    auto *hotKeys = dynamic_cast<sim::SimulatedHotKeyCenter *>(live.hotKeys.get());
                    if (hotKeys != nullptr && hotKeys->pressKey(code, modifiers)) {
                        return;
                    }
                    input.key(code, modifiers,
                              characters.empty() ? KeyboardLayout::typed(code)
                                                 : std::move(characters));
                },
        },
        *live.mainLoop);
    if (!look->viewer) {
        ControlIO::writeLine(2, "moorlane: the viewer found no random bytes or no loopback socket");
        return nullptr;
    }
    // A window shown, moved or faded while nobody touches the page is drawn at once, not at the
    // idle check seconds later.
    look->changes = screens->desktop()->watchChanges(
        [viewer = look->viewer.get()] { viewer->desktopChanged(); });
    // An animation's frame is drawn as soon as it is stepped, as a window server composes
    // after the application drew.
    if (live.displayLinks) {
        look->ticks =
            live.displayLinks->watchTicks([viewer = look->viewer.get()] { viewer->frameTicked(); });
    }
    // The alerts and panels no test answered are the person's to answer in the page.
    if (auto *dialogs = dynamic_cast<sim::DesktopDialogs *>(live.dialogs.get())) {
        ui::DesktopViewer *viewer = look->viewer.get();
        dialogs->answerAlertsWith([viewer](const std::shared_ptr<AlertWindow> &alert, bool modal) {
            return viewer->showAlert(alert, modal);
        });
        if (live.files && live.paths) {
            dialogs->answerPanelsWith(*live.files, live.paths->home(), [viewer](FilePanel &panel) {
                return viewer->runPanel(panel);
            });
        }
    }
    ControlIO::writeLine(1, "look: " + look->viewer->url());
    return look;
}

// The desktop's dialogs ask no one once its page's viewer is gone.
void stopDesktopDialogs(moorlane::platform::Platform &live) {
    using namespace moorlane::platform;
    if (auto *dialogs = dynamic_cast<sim::DesktopDialogs *>(live.dialogs.get())) {
        dialogs->answerAlertsWith(nullptr);
        if (live.files) {
            dialogs->answerPanelsWith(*live.files, moorlane::Path(), nullptr);
        }
    }
}

// `--look PAGE`: the save and open panels the application runs while the page is served are the
// person's to answer there, over the real disk (unless a test queued their answers); none once
// the page's viewer is gone (nullptr).
void answerPanelsInPage(moorlane::platform::Platform &live, moorlane::ui::Viewer *viewer) {
    using namespace moorlane::platform;
    auto *dialogs = dynamic_cast<sim::DesktopDialogs *>(live.dialogs.get());
    if (!dialogs || !live.files || !live.paths) {
        return;
    }
    if (!viewer) {
        dialogs->answerPanelsWith(*live.files, moorlane::Path(), nullptr);
        return;
    }
    dialogs->answerPanelsWith(*live.files, live.paths->home(),
                              [viewer](FilePanel &panel) { return viewer->runPanel(panel); });
}

// In a test build, the seconds a process test asks for in the environment variable, when they
// shorten (never lengthen) the product's `seconds`; elsewhere, and for anything else, `seconds`.
double testSeamSeconds([[maybe_unused]] const char *variable, double seconds) {
#ifdef MOORLANE_TEST_SEAMS
    if (const char *text = std::getenv(variable)) {
        char *end = nullptr;
        const double asked = std::strtod(text, &end);
        if (end != text && *end == '\0' && asked > 0 && asked < seconds) {
            return asked;
        }
    }
#endif
    return seconds;
}

// The application's delegate over the live system. In a test build its instance guard counts
// only the instances of this process's own configuration folder: a test's instance, in a home of
// its own, then starts beside a developer's dock of the same user, while two starts in one home
// still make one instance. The lock already lives in that folder.
moorlane::AppDelegate::Services delegateServices() {
    using namespace moorlane;
    AppDelegate::Services services = AppDelegate::Services::system();
#ifdef MOORLANE_TEST_SEAMS
    static InstanceGuard guard = [] {
        InstanceGuard::Services own = InstanceGuard::Services::system();
        const auto configurationOf =
            [](const platform::LinuxStandardPaths::Environment &variables) {
                return platform::LinuxStandardPaths(variables, Path()).applicationSupport();
            };
        own.runningInstances = [all = own.runningInstances, configurationOf] {
            const Path mine = configurationOf(platform::LinuxStandardPaths::processEnvironment());
            std::vector<InstanceGuard::RunningInstance> found = all();
            std::erase_if(found, [&](const InstanceGuard::RunningInstance &app) {
                // A process whose environment cannot be read has ended since it was listed: the
                // tests start and stop instances side by side, and one that just ended runs no
                // more.
                std::ifstream block("/proc/" + std::to_string(app.pid) + "/environ");
                if (!block) {
                    return true;
                }
                platform::LinuxStandardPaths::Environment variables;
                for (std::string pair; std::getline(block, pair, '\0');) {
                    const std::size_t equals = pair.find('=');
                    if (equals != std::string::npos) {
                        variables.emplace(pair.substr(0, equals), pair.substr(equals + 1));
                    }
                }
                return configurationOf(variables) != mine;
            });
            return found;
        };
        return InstanceGuard(std::move(own));
    }();
    services.acquireInstance = [] { return guard.acquire(); };
    services.releaseInstance = [] { guard.release(); };
#endif
    return services;
}

// The seconds between the relaunch fallback's checks: one, but its process test may shorten them.
double fallbackCheckSeconds() {
    return testSeamSeconds("MOORLANE_TEST_FALLBACK_CHECK_SECONDS",
                           moorlane::RelaunchFallback::checkInterval);
}

} // namespace

int main(int argc, char **argv) {
    using namespace moorlane;
    const std::vector<std::string> arguments(argv, argv + argc);
    if (RelaunchFallback::quittingProcessID(arguments)) {
        // Left behind by a relaunch: gives the macOS Dock back when no new instance comes up.
        const auto live =
            platform::makeLinuxPlatform({.role = platform::LinuxOptions::Role::application});
        const platform::ScopedPlatform installed(*live);
        return RelaunchFallback::runIfRequested(arguments, fallbackCheckSeconds()).value_or(0);
    }
    if (MoveToApplications::isRelaunchRequest(arguments)) {
        // Left behind by a move into the Applications folder: opens the moved copy once this
        // process's predecessor has ended. It opens through the application's workspace.
        const auto live =
            platform::makeLinuxPlatform({.role = platform::LinuxOptions::Role::application});
        const platform::ScopedPlatform installed(*live);
        return MoveToApplications::runRelaunch(arguments);
    }
    {
        // The control command's record, as a control call always had it: no thread, no signal
        // blocked (Ctrl-C still ends "radozov mcp").
        const auto control = platform::makeLinuxPlatform();
        const platform::ScopedPlatform installed(*control);
        if (const auto code = DockControlMain::runIfControlInvocation(arguments)) {
            return *code;
        }
    }
    if (DockControlMain::classify(arguments).kind == DockControlMain::Invocation::Kind::render) {
        const int status = renderDocks(arguments);
        // The process-wide state the run made is left to the end of the process, as the
        // application's is.
        std::fflush(nullptr);
        _exit(status);
    }

    // `--look PAGE`: the application with one of its views served to a browser. A page that is
    // not there is refused before anything of the application starts.
    const std::optional<std::string> lookPage = LookOption::requestedPage(arguments);
    LookPages lookPages = LookPages::builtIn();
    addActionPadLookPages(lookPages);
    addSettingsLookPages(lookPages);
    addSettingsWindowLookPages(lookPages);
    addAppearanceLookPage(lookPages);
    const bool lookDesktop = lookPage && *lookPage == LookOption::desktopPage;
    if (lookPage) {
        if (const auto refusal = LookOption::check(*lookPage, lookPages)) {
            ControlIO::writeLine(2, "moorlane: " + *refusal);
            return 2;
        }
    }
    const auto intents = intentRuns(arguments);
    if (!intents) {
        return 2;
    }

    // The process has one thread here: every thread the application's record starts inherits
    // the blocked mask, so the three signals reach only the signalfd of their own reader. The
    // record has no signals of its own: these are the process's only ones.
    auto signals = std::make_unique<platform::LinuxSignals>();
    signals->blockEarly({SIGTERM, SIGINT, SIGHUP});
    const auto live =
        platform::makeLinuxPlatform({.role = platform::LinuxOptions::Role::application});
    signals->attach(*live->mainLoop);
    live->signals = std::move(signals);
    if (live->bundle->preferredLocalizations().empty()) {
        // Every view would show its texts' keys: one line says why.
        std::fprintf(stderr, "Moorlane: no text tables in %s: the views show their keys\n",
                     live->bundle->resourcesPath().c_str());
    }
    // Cairo and Pango, for the application only: the control call above never maps them.
    platform::ModulePictures pictures;
    if (const auto failure = platform::DrawingModule::loadBesideExecutable(*live, &pictures)) {
        std::fprintf(stderr, "Moorlane: %s\n", failure->c_str());
    }
    const platform::ScopedPlatform installed(*live);
    // ICU, for the information tiles' dates and numbers, on first use and from beside the
    // executable: the control call above never maps it either.
    LocaleFormat::setLoader(&LocaleFormatModule::loadBesideExecutable);
    // The HTTP client over libcurl (the weather forecasts), loaded on first use.
    platform::HttpModule::setLoader(&platform::HttpModule::loadBesideExecutable);
    // The sound server's client over libpulse (the action tiles' sound), loaded on first use.
    platform::AudioModule::setLoader(&platform::AudioModule::loadBesideExecutable);
    // The kinds of files over GIO (the stacks' kind descriptions), loaded on first use.
    platform::FileKinds::setLoader(&platform::FileKinds::loadBesideExecutable);
    // The application's one registry of global hot keys, for the life of the process.
    HotKeyRegistry hotKeys(*live->hotKeys);
    const HotKey::ScopedRegistry hotKeysInstalled(hotKeys);
    // A running application's menu asks for permissions and names them as the shell does.
    RunningAppServices &appMenus = RunningAppServices::shared();
    appMenus.askOrOpenSettings = [](Permission permission) {
        PermissionCenter::askOrOpenSettings(permission);
    };
    appMenus.permissionTitle = [](Permission permission) {
        return PermissionNames::title(permission);
    };
    appMenus.productName = [] { return PermissionNames::namingProduct("Moorlane"); };
    // The presets feature adds the Presets page's section for automatic loading when it starts,
    // and after it the General page's section for export and import.
    PresetsFeature::registerSettingsSection() = [] {
        PresetSwitchingSection::registerOnce();
        ExportImportSection::registerOnce();
    };
    // The settings window's item rows carry their folder, group, spacer and sequence details.
    StackEntryDetails::install();
    // The stacks feature adds the folder-and-group sections of the Appearance and Behaviour pages.
    StackSettingsSections::install();
    // A sequence tile's row in the tile list opens the Action Pad's sequence editor.
    DockItemsSection::sequenceEditor() = [](const std::shared_ptr<SettingsModel> &model,
                                            const Uuid &dockID, const Uuid &itemID) {
        return ActionSequenceEditor::view(model, dockID, itemID);
    };
    // The General page quits through the shell and opens the legal documents' sheets.
    GeneralPageHooks &general = GeneralPageHooks::shared();
    general.terminate = [] {
        if (const auto delegate = AppDelegate::shared()) {
            delegate->terminate(std::nullopt);
        }
    };
    LegalDocumentOpener::install(general);
    // The simulated desktop may stand in for the update plug-in, so that a development run can
    // check and show the update rows; a build with an update host never asks it.
    MoorlaneUpdates::developmentPlugIn() = [&live]() -> std::optional<UpdaterHandle> {
        const auto scripted = platform::sim::DesktopFile::scriptedUpdater(
            *live->files,
            live->paths->applicationSupport() / "Moorlane" / platform::sim::DesktopFile::name);
        if (!scripted) {
            return std::nullopt;
        }
        return MoorlaneUpdates::scriptedHandle(scripted->version, scripted->build,
                                               scripted->installer, *live->mainLoop);
    };
    // The macOS Dock page's permission rows ask through the one permission center.
    PermissionCenter::install(SystemDockPageHooks::shared());
    // So do the other settings pages, and the Windows page's window sections are registered by
    // the settings model and the windows feature.
    SettingsPermissionAsking::installed() = [](Permission permission) {
        PermissionCenter::askOrOpenSettings(permission);
    };
    WindowSettingsSections::install();

    // The displays settle for two seconds before they are reconciled, at start too; the process
    // tests, which wait for the first panels again and again, may shorten that.
    DisplayLifecycle &displays = DockManager::shared()->displayLifecycle();
    displays.setQuietPeriod(
        testSeamSeconds("MOORLANE_TEST_DISPLAY_QUIET_SECONDS", displays.quietPeriod()));
    // A notice that no dock can show (none is up: the settings file was refused, say) would reach
    // no one on this desktop: the person is told it in the page, in an alert that waits for them.
    platform::Subscription unshownNotices;
    std::vector<std::shared_ptr<platform::PresentedAlert>> noticesShown;
    if (lookDesktop) {
        // The questions of the launch (the welcome at the first start) come before the page is
        // served: they wait there for the person's answer.
        if (auto *dialogs = dynamic_cast<platform::sim::DesktopDialogs *>(live->dialogs.get())) {
            dialogs->holdAlertsForAPerson(true);
        }
        unshownNotices = DockManager::shared()->noticeLog.onChange(
            [&live, &noticesShown](const std::vector<DockManager::Notice> &log) {
                const std::shared_ptr<DockManager> &manager = DockManager::shared();
                if (log.empty() || !live->dialogs) {
                    return;
                }
                for (const DockConfig &dock : manager->settings->docks) {
                    if (manager->controller(dock.id)) {
                        // Flashed beside that dock.
                        return;
                    }
                }
                std::erase_if(noticesShown, [](const auto &shown) { return !shown->isOpen(); });
                auto shown = live->dialogs->present({.message = "Moorlane",
                                                     .informative = log.back().text,
                                                     .buttons = {{StringTables::lookup("OK")}}},
                                                    [](const platform::AlertAnswer &) {});
                if (shown) {
                    noticesShown.push_back(std::move(shown));
                }
            });
    }
    const auto delegate = AppDelegate::make(DockManager::shared(), delegateServices());
    // No icon in any dock: the application's record lists this process on the simulated desktop
    // with the accessory policy already. Activation is followed from the start, then the menus
    // are installed and the launch runs, on the loop's first turn.
    live->mainLoop->post([delegate] {
        delegate->observeActivation();
        delegate->installApplicationMenus();
        delegate->applicationDidFinishLaunching();
    });
#ifdef MOORLANE_TEST_SEAMS
    // The process tests that start the application again and again end each start on the turn
    // after its launch, once the update checker has loaded its plug-in, and read what it made of
    // it from the log.
    if (std::getenv("MOORLANE_TEST_QUIT_AFTER_LAUNCH") != nullptr) {
        live->mainLoop->post([delegate] {
            if (delegate->didTerminate() || !delegate->didStartManager()) {
                return;
            }
            const UpdateChecker::Availability availability =
                UpdateChecker::shared().availability.value();
            DockManager::shared()->log("update checker: " +
                                       std::string(availability.isAvailable()
                                                       ? "available"
                                                       : rawValue(availability.reason)));
            delegate->terminate();
        });
    }
#endif
    std::unique_ptr<LookOption::Session> look;
    std::unique_ptr<DesktopLook> desktopLook;
    // The desktop is served once the launch has put up its docks (their panels' first rebuild
    // and its fade-in), so that a page opened at its first line shows them in its first
    // picture; displays that never settle delay it no longer than the bound.
    platform::Subscription firstRebuild;
    platform::WorkItem lookStart;
    bool desktopLookStarted = false;
    const std::function<void()> startLookOnce = [&] {
        if (desktopLookStarted) {
            return;
        }
        desktopLookStarted = true;
        firstRebuild.reset();
        lookStart.cancel();
        desktopLook = startDesktopLook(*live, pictures);
    };
    if (lookDesktop) {
        live->mainLoop->post([&, delegate] {
            if (delegate->didTerminate() || !delegate->didStartManager()) {
                return;
            }
            lookStart = live->mainLoop->postAfter(desktopLookBound, startLookOnce);
            firstRebuild = DockManager::shared()->barsDidRebuild.subscribe([&] {
                lookStart.cancel();
                lookStart =
                    live->mainLoop->postAfter(DockPanelController::fadeSeconds, startLookOnce);
                firstRebuild.reset();
            });
        });
    } else if (lookPage) {
        // After the launch's turn: a second instance has ended by then and shows nothing.
        live->mainLoop->post([&look, &lookPage, &lookPages, &live, delegate] {
            if (delegate->didTerminate() || !delegate->didStartManager()) {
                return;
            }
            look = LookOption::start(
                *lookPage, lookPages, *DockManager::shared(), *live,
                [](std::string_view line) { ControlIO::writeLine(1, line); },
                [](std::string_view line) { ControlIO::writeLine(2, line); });
            if (look) {
                answerPanelsInPage(*live, look->viewer.get());
            }
        });
    }
    if (!intents->runs.empty()) {
        // Once the panels are up, the actions run in turn; the application then quits.
        live->mainLoop->postAfter(RenderDocks::startSettles, [delegate, &intents, &live] {
            // Stands in for Shortcuts, which Linux has not.
            const auto host =
                std::make_shared<platform::sim::IntentHost>(*live->bundle, *live->queues);
            IntentDevelopment::run(
                intents->runs, DockManager::shared(), *host, host,
                [](std::string_view line) { ControlIO::writeLine(1, line); },
                [delegate] { delegate->terminate(); });
        });
    }
    const int status = live->mainLoop->run();
    // Its connections end and its threads are joined while the record is still there.
    if (look) {
        answerPanelsInPage(*live, nullptr);
    }
    look.reset();
    if (desktopLook) {
        stopDesktopDialogs(*live);
    }
    desktopLook.reset();
    // The process-wide manager outlives this record, which its members were made over: end here
    // rather than let static destructors reach a platform that is gone. The lock was released
    // and the panels closed by the termination that ended the loop.
    std::fflush(nullptr);
    _exit(status);
}
