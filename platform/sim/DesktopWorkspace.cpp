/*
 * Answers the application's requests about other applications, files and icons from the simulated
 * desktop. Opening an application consults the desktop's script, waits out its latency and then
 * activates a running instance or launches a new one; opening a folder shows a window of a
 * simulated file viewer. Bundle facts come from each bundle's property list, read by
 * information(), picked out by bundleFacts() and used for names, icons and lookups by identifier.
 * Icons are drawn rather than loaded and kept in a cache under a mutex.
 */
#include "platform/sim/DesktopWorkspace.h"

#include "foundation/Fnv1a.h"
#include "foundation/PropertyList.h"
#include "foundation/Unicode.h"
#include "platform/files/Files.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

#include <iterator>

namespace moorlane::platform::sim {

namespace {

// A key that is missing and one whose value is not a string give the same empty answer. Invalid
// UTF-8 is repaired here, so the names and identifiers read through it can be shown and logged.
std::optional<std::string> text(const RawValue &info, std::string_view key) {
    const RawValue *value = info.find(key);
    return value != nullptr && value->string() != nullptr
               ? std::optional(unicode::repairUtf8(*value->string()))
               : std::nullopt;
}

// The plates take the named system colours, red to gray, so that they follow the appearance
// and two identifiers rarely share one.
constexpr SystemColor plateColours[] = {
    SystemColor::red,    SystemColor::orange, SystemColor::yellow, SystemColor::green,
    SystemColor::mint,   SystemColor::teal,   SystemColor::cyan,   SystemColor::blue,
    SystemColor::indigo, SystemColor::purple, SystemColor::pink,   SystemColor::brown,
    SystemColor::gray};

// The colour depends only on the key, so it is the same in every run. With 13 colours, a hash that
// leaves 4 takes the fifth, mint; adding or moving a colour gives many identifiers another one.
SystemColor plateColour(std::string_view key) {
    return plateColours[fnv1a64(key) % std::size(plateColours)];
}

// An icon is a square of this many points: the plate inset within it, the initial or the symbol
// centred on the plate.
constexpr double iconSide = 32;
// Leaves a margin of 2 points on every side of the 32-point square.
constexpr Rect iconPlate{{2, 2}, {28, 28}};
constexpr double iconCornerRadius = 6;
constexpr double iconInitialSize = 16;
// How far below a line's top a capital's middle lies, in sizes of the one family text is set in:
// its ascent (0.928) less half its cap height (0.729).
constexpr double initialCentreBelowTop = 0.928 - 0.729 / 2;
// Lies 5 points inside the plate on every side; its width is also the size the symbols are asked
// for.
constexpr Rect iconSymbol{{7, 7}, {18, 18}};

// A folder laid out as an XDG Trash: its "files" and "info" folders.
bool isTrashFolder(const Files &files, const Path &item) {
    const auto folder = [&](const char *name) {
        const auto facts = files.facts(item / name);
        return facts && facts->isDirectory;
    };
    // The name is compared first, so the file system is asked only about folders called Trash.
    return item.filename() == "Trash" && folder("files") && folder("info");
}

constexpr std::string_view fileViewerBundleID = "com.apple.finder";
constexpr std::string_view fileViewerPath = "/System/Library/CoreServices/Finder.app";

} // namespace

std::vector<std::shared_ptr<RunningApplication>> DesktopWorkspace::runningApplications() const {
    return desktop_->applications();
}

// Null when no application is active.
std::shared_ptr<RunningApplication> DesktopWorkspace::frontmost() const {
    const auto active = desktop_->world()->input.activeApplication;
    return active ? desktop_->application(*active) : nullptr;
}

std::shared_ptr<RunningApplication> DesktopWorkspace::currentApplication() const {
    for (const SimulatedApplication &application : desktop_->world()->applications) {
        if (application.resident) {
            return desktop_->application(application.pid);
        }
    }
    return nullptr;
}

void DesktopWorkspace::openApplication(const Path &bundle, const OpenConfiguration &configuration) {
    openApplication(bundle, configuration, nullptr);
}

void DesktopWorkspace::openApplication(const Path &bundle, const OpenConfiguration &configuration,
                                       Opened done) {
    desktop_->log().record(
        {"workspace",
         "openApplication",
         {bundle.native(), configuration.activates ? "activates" : "in the background"}});
    // The request is already logged at this point. The caller gets its error at once, within this
    // call, and not after a delay as below.
    if (!desktop_->isLive()) {
        if (done) {
            done(nullptr, "applications are not started on this desktop");
        }
        return;
    }
    const ScriptEffect effect = desktop_->script().consult("workspace", "openApplication");
    // Read when the open is asked for, not when it finishes; a bundle that changes during the
    // latency is still opened with these facts.
    const auto facts = bundleFacts(bundle);
    // Captures values and a weak pointer to the desktop, never the workspace itself, so the
    // workspace may be gone when it runs. If the desktop is gone too, nothing happens and the
    // callback is not called.
    auto finish = [weak = std::weak_ptr(desktop_), bundle, facts,
                   activates = configuration.activates, refuse = effect.refuse,
                   done = std::move(done)] {
        const auto desktop = weak.lock();
        if (!desktop) {
            return;
        }
        // A running instance of the bundle is brought forward instead of a second one, also
        // when it was started by an open that finished after this one was asked for.
        std::shared_ptr<RunningApplication> running;
        for (const auto &application : desktop->applications()) {
            // The path or the identifier is enough, so a copy of the bundle in another folder also
            // counts as running. Terminated instances are passed over, and a new one is launched
            // in their place.
            const auto path = application->bundlePath();
            if (!application->isTerminated() &&
                ((path && *path == bundle) ||
                 (facts && facts->bundleID && application->bundleID() == facts->bundleID))) {
                running = application;
                break;
            }
        }
        // A scripted refusal wins even over a running instance. Missing bundle facts matter only
        // if nothing is running, because a running application can be activated without them.
        if (refuse || (!running && !facts)) {
            if (done) {
                done(nullptr,
                     refuse ? "the system refused to open the application"
                            : "no application bundle at " + unicode::repairUtf8(bundle.native()));
            }
            return;
        }
        std::shared_ptr<RunningApplication> application = running;
        if (!application) {
            application =
                desktop->launch({.bundleID = facts->bundleID,
                                 .name = facts->displayName ? facts->displayName : facts->name,
                                 .bundlePath = bundle.native()});
        }
        if (activates && application) {
            desktop->activate(application->pid());
        }
        if (done) {
            done(application, std::nullopt);
        }
    };
    // The time is set on the desktop's clock: asked for at 10 with a latency of 0.5, the open
    // finishes at 10.5.
    desktop_->at(desktop_->clock()->monotonic() + effect.latency, std::move(finish));
}

void DesktopWorkspace::requestReview() { desktop_->log().record({"workspace", "requestReview"}); }

// Without an opener every URL counts as opened. With one, its answer is logged and returned, and a
// refused file URL shows no folder.
bool DesktopWorkspace::open(const Url &url) {
    bool opened = true;
    if (opener_) {
        opened = opener_(url);
        desktop_->log().record(
            {"workspace", "open", {url.absoluteString()}, opened ? "opened" : "refused"});
    } else {
        desktop_->log().record({"workspace", "open", {url.absoluteString()}});
    }
    if (opened && url.isFileURL()) {
        showFolder(Path(url.filePath()));
    }
    return opened;
}

void DesktopWorkspace::showFolder(const Path &asked) {
    Files *files = this->files();
    if (!desktop_->isLive() || files == nullptr || !asked.is_absolute()) {
        return;
    }
    Path folder = asked.lexically_normal();
    // A trailing slash leaves an empty file name: "/tmp/a/../b/" becomes "/tmp/b/" and then
    // "/tmp/b". The root has an empty file name too but is kept as it is.
    if (folder.filename().empty() && folder.has_parent_path() && folder != folder.root_path()) {
        folder = folder.parent_path();
    }
    const auto facts = files->facts(folder);
    // Plain files and application bundles end here, so open() can pass any file URL without
    // sorting them first.
    if (!facts || !facts->isDirectory || folder.extension() == ".app") {
        return;
    }
    // The home Trash's files are the Trash to a person.
    const std::string title =
        folder.filename() == "files" && isTrashFolder(*files, folder.parent_path()) ? "Trash"
        : folder == folder.root_path() ? folder.native()
                                       : unicode::repairUtf8(folder.filename().native());
    const auto world = desktop_->world();
    const SimulatedApplication *viewer = nullptr;
    for (const SimulatedApplication &application : world->applications) {
        if (application.bundleID == fileViewerBundleID) {
            viewer = &application;
        }
    }
    std::int32_t pid = viewer != nullptr ? viewer->pid : 0;
    if (pid == 0) {
        const auto launched = desktop_->launch({.bundleID = std::string(fileViewerBundleID),
                                                .name = "Finder",
                                                .bundlePath = std::string(fileViewerPath)});
        pid = launched ? launched->pid() : 0;
    }
    const SimulatedWindow *shown = nullptr;
    std::size_t count = 0;
    for (const SimulatedWindow &window : world->windows) {
        if (window.pid == pid) {
            // Counts all the viewer's windows, as the number sets the cascade below. The first
            // window with the title is taken; windows are told apart by title alone, so two
            // folders of the same name share one.
            ++count;
            if (window.title == title && shown == nullptr) {
                shown = &window;
            }
        }
    }
    if (shown != nullptr) {
        desktop_->editWindow(shown->number, [](DesktopWorld &edited, std::size_t at) {
            // A copy, because the erase below destroys the entry. Putting it at the beginning
            // brings the window to the front of the list.
            SimulatedWindow window = edited.windows[at];
            window.minimized = false;
            window.onScreen = true;
            edited.windows.erase(edited.windows.begin() + static_cast<std::ptrdiff_t>(at));
            edited.windows.insert(edited.windows.begin(), window);
        });
    } else {
        // Cascaded over the main display's free area, below the menu bar.
        Rect area{{0, 0}, {800, 600}};
        for (const SimulatedDisplay &display : world->displays) {
            if (display.id == world->systemMainDisplayID()) {
                area = world->visibleFrame(display);
            }
        }
        // Each open window moves the next one by 24 points, and the cascade starts again after
        // eight: three windows give 72, eight give 0.
        const double offset = 24.0 * static_cast<double>(count % 8);
        const Size size{std::min(640.0, area.width() * 0.7), std::min(420.0, area.height() * 0.7)};
        // The inner minimum keeps the window within the area. In a free area of 1440 by 800 the
        // size is 640 by 420, and with an offset of 72 the origin lies 152 and 112 from the area's
        // corner. In the 800 by 600 default the width is 560, and the left inset cannot pass 240.
        const Point origin{area.minX() + std::min(80 + offset, area.width() - size.width),
                           area.minY() + std::min(40 + offset, area.height() - size.height)};
        desktop_->openWindow({.pid = pid,
                              .bounds = {origin, size},
                              .ownerName = viewer != nullptr ? viewer->name : "Finder",
                              .title = title});
    }
    desktop_->activate(pid);
}

bool DesktopWorkspace::canOpen(const Url &url) const {
    bool answer = false;
    if (canOpener_) {
        answer = canOpener_(url);
    } else {
        std::string scheme(url.scheme());
        for (char &c : scheme) {
            // Schemes do not depend on case, so "HTTPS" must match an entry "https". The cast to
            // unsigned char is needed because std::tolower is undefined for negative values other
            // than EOF.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Without a canOpener_, a scheme counts as openable unless the desktop lists it as having
        // no handler.
        answer = !desktop_->world()->schemesWithoutHandler.contains(scheme);
    }
    desktop_->log().record({"workspace", "canOpen", {url.absoluteString()}, answer ? "yes" : "no"});
    return answer;
}

// Only records the request, with the application first and the files after it in their order;
// nothing opens on the desktop, and the answer is always true.
bool DesktopWorkspace::openFiles(const std::vector<Path> &files, const Path &withApplication) {
    std::vector<std::string> arguments{withApplication.native()};
    for (const Path &file : files) {
        arguments.push_back(file.native());
    }
    desktop_->log().record({"workspace", "openFiles", std::move(arguments)});
    return true;
}

void DesktopWorkspace::revealInFileViewer(const std::vector<Path> &items) {
    std::vector<std::string> arguments;
    for (const Path &item : items) {
        arguments.push_back(item.native());
    }
    desktop_->log().record({"workspace", "revealInFileViewer", std::move(arguments)});
    // The folder of the first item opens where a real opener exists.
    if (opener_ && !items.empty() && items.front().is_absolute()) {
        opener_(Url::fileURL(items.front().parent_path().native()));
    }
    if (!items.empty()) {
        showFolder(items.front().parent_path());
    }
}

std::optional<Path> DesktopWorkspace::applicationPath(std::string_view bundleID) const {
    // What the desktop has installed comes first, wherever in its folders the bundle lies.
    const std::shared_ptr<const DesktopWorld> world = desktop_->world();
    for (const InstalledApplication &installed : world->installed) {
        if (installed.bundleID == bundleID) {
            return Path(installed.bundlePath);
        }
    }
    Files *files = this->files();
    if (files == nullptr) {
        return std::nullopt;
    }
    for (const Path &folder : applicationFolders_) {
        auto entries = files->list(folder);
        // A folder that cannot be listed is skipped, so one that does not exist does not end the
        // search.
        if (!entries) {
            continue;
        }
        for (const auto &entry : *entries) {
            if (!entry.rawName.ends_with(".app")) {
                continue;
            }
            const Path bundle = folder / entry.rawName;
            // Reads the property list of each bundle until one matches, so a search that finds
            // nothing reads them all. Among bundles with the same identifier, the first in folder
            // order wins.
            const auto facts = bundleFacts(bundle);
            if (facts && facts->bundleID == bundleID) {
                return bundle;
            }
        }
    }
    return std::nullopt;
}

// Gives the bundle's whole property list, or nothing when there is no file access, the file cannot
// be read, its contents do not parse or its root is not a dictionary. Callers cannot tell these
// cases apart and treat the item as no bundle.
std::optional<RawValue> DesktopWorkspace::information(const Path &item) const {
    Files *files = this->files();
    if (files == nullptr) {
        return std::nullopt;
    }
    const auto bytes = files->read(item / "Contents" / "Info.plist", PropertyList::maxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    RawValue info;
    try {
        info = PropertyList::read(*bytes);
    } catch (const PropertyListError &) {
        return std::nullopt;
    }
    if (info.dictionary() == nullptr) {
        return std::nullopt;
    }
    return info;
}

std::optional<BundleFacts> DesktopWorkspace::bundleFacts(const Path &item) const {
    const std::optional<RawValue> read = information(item);
    if (!read) {
        return std::nullopt;
    }
    const RawValue &info = *read;
    BundleFacts facts;
    const auto type = text(info, "CFBundlePackageType");
    // A stated package type outweighs the extension: a ".app" whose type is "BNDL" is not an
    // application, while one with no type is.
    facts.isApplication = type ? *type == "APPL" : item.extension() == ".app";
    facts.bundleID = text(info, "CFBundleIdentifier");
    facts.name = text(info, "CFBundleName");
    facts.displayName = text(info, "CFBundleDisplayName");
    facts.category = text(info, "LSApplicationCategoryType");
    return facts;
}

// Takes the display name, then the bundle name, then the file name. An item without a readable
// property list goes straight to its file name.
std::string DesktopWorkspace::displayName(const Path &item) const {
    if (const auto facts = bundleFacts(item)) {
        if (facts->displayName) {
            return *facts->displayName;
        }
        if (facts->name) {
            return *facts->name;
        }
    }
    // A trailing slash is looked past: "/Apps/Foo.app/" gives "Foo.app" and then "Foo". Other
    // extensions stay, so "notes.txt" is shown whole.
    Path shown = item.filename().empty() ? item.parent_path().filename() : item.filename();
    if (shown.extension() == ".app") {
        shown = shown.stem();
    }
    return unicode::repairUtf8(shown.native());
}

// Cached under the path exactly as written and not renewed, so an icon stays the same when its
// bundle changes later, and a path with a trailing slash gets an entry of its own.
std::shared_ptr<const Image> DesktopWorkspace::icon(const Path &item) {
    const std::string key = item.native();
    {
        const std::lock_guard lock(iconsMutex_);
        if (const auto found = icons_.find(key); found != icons_.end()) {
            return found->second;
        }
    }
    // Made outside the lock (the bundle is read from disk); the first one stored wins.
    const auto facts = bundleFacts(item);
    const std::optional<RawValue> info = information(item);
    const std::optional<std::string> iconName =
        info ? text(*info, "CFBundleIconName") : std::nullopt;
    std::string name = displayName(item);
    // Coloured by identifier where there is one, so copies of an application in different folders
    // look alike; other items are coloured by path.
    const SystemColor plate = plateColour(facts && facts->bundleID ? *facts->bundleID : key);
    // Applications show their initial; folders, the Trash and other files their symbol.
    std::shared_ptr<const Image> symbol;
    if (iconName) {
        // A bundle names its icon's symbol; one the drawing does not know shows the initial.
        symbol = symbols_.image(*iconName, iconSymbol.size.width, FontWeight::bold);
    } else if (!(facts && facts->isApplication) && item.extension() != ".app") {
        const Files *reader = files();
        const auto found = reader ? reader->facts(item) : Result<FileFacts>(FileFacts{});
        const bool folder = found && found->isDirectory;
        symbol = symbols_.image(!folder                        ? "doc"
                                : isTrashFolder(*reader, item) ? "trash"
                                                               : "folder",
                                iconSymbol.size.width, FontWeight::bold);
    }
    // A whole grapheme, so a letter with a combining accent is not cut apart. It is kept as its
    // own string because the name is moved into the image below.
    std::string initial(unicode::prefixGraphemes(name, 1));
    auto made = Image::drawn(
        {iconSide, iconSide},
        [plate, symbol, initial = std::move(initial)](Canvas &canvas, Appearance appearance) {
            // The colour is looked up for the appearance passed to each drawing, which lets one
            // cached image serve light and dark.
            canvas.fill(
                BezierPath::roundedRect(iconPlate, iconCornerRadius, CornerStyle::continuous),
                systemColor(plate, appearance));
            if (symbol) {
                canvas.drawImage(*symbol, iconSymbol);
                return;
            }
            // Text is set from the top of its rectangle: the line's top lies so far above the
            // plate's middle that a capital's middle, not its line's, sits there.
            const double top = iconPlate.midY() + initialCentreBelowTop * iconInitialSize;
            // The plate's middle is at 16 and a capital's middle lies 0.5635 × 16 = 9.016 below
            // the line's top, so the top is at 25.016. The rectangle is 28 high and y grows
            // upwards, so it starts at -2.984.
            canvas.drawText(initial,
                            {{iconPlate.minX(), top - iconPlate.height()},
                             {iconPlate.width(), iconPlate.height()}},
                            {.font = Font::system(iconInitialSize, FontWeight::bold),
                             .color = Color::white(),
                             .alignment = TextAlignment::center});
        },
        std::move(name));
    const std::lock_guard lock(iconsMutex_);
    // If another thread stored an icon for this path meanwhile, emplace keeps that one and this
    // drawing is dropped, so all callers share one image.
    return icons_.emplace(key, std::move(made)).first->second;
}

std::shared_ptr<const Image> DesktopWorkspace::genericApplicationIcon() {
    {
        const std::lock_guard lock(iconsMutex_);
        if (genericApplicationIcon_) {
            return genericApplicationIcon_;
        }
    }
    std::shared_ptr<const Image> symbol =
        symbols_.image("app.dashed", iconSymbol.size.width, FontWeight::bold);
    auto made = Image::drawn(
        {iconSide, iconSide},
        [symbol](Canvas &canvas, Appearance appearance) {
            canvas.fill(
                BezierPath::roundedRect(iconPlate, iconCornerRadius, CornerStyle::continuous),
                systemColor(SystemColor::gray, appearance));
            canvas.drawImage(*symbol, iconSymbol);
        },
        "Application");
    const std::lock_guard lock(iconsMutex_);
    // Checked again because the lock was released while the image was made; an icon stored by
    // another thread in that time is kept.
    if (!genericApplicationIcon_) {
        genericApplicationIcon_ = std::move(made);
    }
    return genericApplicationIcon_;
}

} // namespace moorlane::platform::sim
