/*
 * Answers questions about applications, displays, the system dock, spaces and processes by
 * combining readings from the platform record, an application lookup, an environment probe and a
 * finder for the dock's window. Answers are put together at the time of the call and not stored
 * here. The dock's window is placed by matching it against the display list, and the dock's
 * preferences are read only after the runtime reports that this is available. Several methods
 * return an empty optional to keep "not known" apart from "no" or "none".
 */
#include "control/store/SystemEnvironment.h"

#include "control/store/ApplicationLookup.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SystemDockWindow.h"
#include "core/coexistence/SystemDockContents.h"
#include "core/layout/DockGeometry.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/system/Processes.h"
#include "platform/system/StandardPaths.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace moorlane {

namespace {

ControlDisplay::Frame frameOf(const Rect &rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

} // namespace

// The services come in by reference, so whoever builds an environment must keep them alive as long
// as it is used. system() does this for the lookup by storing both in one object.
SystemEnvironment::SystemEnvironment(platform::Platform &platform, SystemDockWindow &dockWindow,
                                     EnvironmentProbe &probe, ApplicationLookup &lookup,
                                     ControlCallTest isControlCall)
    : platform_(platform), dockWindow_(dockWindow), probe_(probe), lookup_(lookup),
      isControlCall_(std::move(isControlCall)) {}

std::shared_ptr<SystemEnvironment> SystemEnvironment::system(ControlCallTest isControlCall) {
    platform::Platform &live = platform::Platform::current();
    // Environments over one platform share its lookup, so that the list of installed
    // applications is read at most once per two seconds; another platform gets a lookup over
    // its own files, folders and clock. Each environment holds its lookup and the process only
    // remembers it weakly: a lookup lives no longer than the environments over its platform,
    // so a platform made later at the same address never meets it.
    static std::mutex mutex;
    static const platform::Platform *lookupPlatform = nullptr;
    static std::weak_ptr<ApplicationLookup> shared;
    std::shared_ptr<ApplicationLookup> lookup;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The weak pointer is tried only when the platform's address matches. It gives null once
        // the last environment holding the lookup is gone, and a new lookup is then made just as
        // for a different platform.
        lookup = lookupPlatform == &live ? shared.lock() : nullptr;
        if (!lookup) {
            lookup = std::make_shared<ApplicationLookup>(*live.files, *live.paths, *live.clock);
            lookupPlatform = &live;
            shared = lookup;
        }
    }
    // The order of the members matters: the lookup is built first because the environment's
    // initialiser dereferences it, and it is destroyed last because the environment still refers
    // to it.
    struct Held {
        Held(std::shared_ptr<ApplicationLookup> shared, platform::Platform &live,
             ControlCallTest isControlCall)
            : lookup(std::move(shared)),
              environment(live, SystemDockWindow::shared(), EnvironmentProbe::shared(), *lookup,
                          std::move(isControlCall)) {}
        std::shared_ptr<ApplicationLookup> lookup;
        SystemEnvironment environment;
    };
    auto held = std::make_shared<Held>(std::move(lookup), live, std::move(isControlCall));
    // The pointer returned addresses the environment but shares ownership of the whole Held
    // object, so the lookup stays alive as long as a caller keeps the environment.
    return std::shared_ptr<SystemEnvironment>(held, &held->environment);
}

// ---- Applications and paths ----

std::optional<ResolvedApplication> SystemEnvironment::resolveApplication(std::string_view text) {
    return lookup_.resolveApplication(text);
}

std::optional<ItemInfo> SystemEnvironment::itemInfo(std::string_view path) {
    return lookup_.itemInfo(path);
}

std::vector<std::string> SystemEnvironment::applicationSuggestions(std::string_view text) {
    return lookup_.applicationSuggestions(text);
}

bool SystemEnvironment::runsWhenOpened(std::string_view path) {
    return lookup_.runsWhenOpened(path);
}

// ---- Displays ----

std::vector<std::uint32_t> SystemEnvironment::onlineUnmirrored() {
    std::vector<std::uint32_t> kept;
    // A list that cannot be read counts as an empty one.
    for (const std::uint32_t id :
         platform_.screens->onlineDisplayIDs().value_or(std::vector<std::uint32_t>{})) {
        const auto facts = platform_.screens->display(id);
        // Only a display known to mirror another is left out; one without facts is kept.
        if (!facts || !facts->mirrorOf) {
            kept.push_back(id);
        }
    }
    return kept;
}

std::vector<ControlDisplay> SystemEnvironment::displays() {
    const auto screens = platform_.screens->screens();
    // The map points into the screens list above, which must therefore stay unchanged until the
    // result is built.
    std::map<std::uint32_t, const platform::ScreenRecord *> screenByID;
    std::vector<std::uint32_t> screenOrder;
    for (const auto &screen : screens) {
        // emplace refuses an ID it already has, so the first record for a display wins and the
        // order names each ID once.
        if (screenByID.emplace(screen.displayID, &screen).second) {
            screenOrder.push_back(screen.displayID);
        }
    }
    std::vector<std::uint32_t> online =
        platform_.screens->onlineDisplayIDs().value_or(std::vector<std::uint32_t>{});
    // Without a list of online displays, whether unreadable or empty, the screens stand in for it
    // in their own order.
    if (online.empty()) {
        online = screenOrder;
    }
    std::vector<std::uint32_t> remaining;
    std::map<std::uint32_t, platform::DisplayFacts> facts;
    for (const std::uint32_t id : online) {
        // A display whose facts cannot be read goes on with default facts instead of stopping the
        // whole reading.
        const auto known = platform_.screens->display(id).value_or(platform::DisplayFacts{});
        if (!known.mirrorOf) {
            remaining.push_back(id);
            facts.emplace(id, known);
        }
    }
    if (remaining.empty()) {
        return {};
    }

    // The services' own main display, else the system's when it remains, else the first.
    auto main = std::find_if(remaining.begin(), remaining.end(),
                             [&](std::uint32_t id) { return facts[id].isMain; });
    if (main == remaining.end()) {
        main =
            std::find(remaining.begin(), remaining.end(), platform_.windowServer->mainDisplayID());
    }
    if (main == remaining.end()) {
        main = remaining.begin();
    }
    // The ID is copied before the rotation, because afterwards the iterator's position may hold
    // another display.
    const std::uint32_t mainID = *main;
    // Moves the main display to the front and keeps the order of the others: 5, 7, 9 with 9 as
    // main becomes 9, 5, 7.
    std::rotate(remaining.begin(), main, main + 1);

    // The first screen's height is the reference for converting screen frames to list space
    // further down.
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    std::vector<ControlDisplay> result;
    std::set<std::string> seen;
    for (const std::uint32_t id : remaining) {
        const platform::DisplayFacts &known = facts[id];
        // A display needs a UUID to be listed, and each UUID is listed once. As the main display
        // comes first, it wins over a later one with the same UUID.
        if (!known.uuid || !seen.insert(*known.uuid).second) {
            continue;
        }
        const auto found = screenByID.find(id);
        const platform::ScreenRecord *screen = found == screenByID.end() ? nullptr : found->second;
        Rect bounds = platform_.windowServer->displayBounds(id).value_or(Rect{});
        // The window server's bounds are preferred. If they are missing or have no positive width
        // and height, the screen's frame is converted instead; without a screen record the bounds
        // stay as they are.
        if (!(bounds.size.width > 0 && bounds.size.height > 0) && screen != nullptr) {
            bounds = platform::toListSpace(screen->frame, primaryHeight);
        }
        ControlDisplay display;
        display.uuid = *known.uuid;
        display.name = screen != nullptr ? screen->localizedName : "";
        display.frame = frameOf(bounds);
        display.isMain = id == mainID;
        display.isConnected = true;
        display.isBuiltIn = known.builtIn;
        display.isAsleep = known.asleep;
        // The dock's edge is worked out from the screen's full and visible frames, so a display
        // without a screen record gets none, just as its name stays empty.
        if (screen != nullptr) {
            display.systemDockEdge =
                DockGeometry::systemDockEdge(screen->frame, screen->visibleFrame);
        }
        result.push_back(std::move(display));
    }
    return result;
}

std::optional<std::string> SystemEnvironment::displaysUnavailableReason() {
    return platform_.screens->unavailableReason();
}

platform::Subscription SystemEnvironment::holdDesktop() {
    // A platform without this function gives a default subscription, so callers need not test for
    // it.
    return platform_.holdDesktop ? platform_.holdDesktop() : platform::Subscription();
}

std::optional<DisplaySet::Fingerprint> SystemEnvironment::connectedDisplaySet() {
    // Uses the online displays directly and not displays(), so a display without a UUID still
    // takes a place in the list, as an empty entry. With no online display left after the mirrors
    // are dropped, the base class answers instead.
    const std::vector<std::uint32_t> online = onlineUnmirrored();
    if (!online.empty()) {
        std::vector<std::optional<std::string>> uuids;
        for (const std::uint32_t id : online) {
            const auto facts = platform_.screens->display(id);
            uuids.push_back(facts ? facts->uuid : std::nullopt);
        }
        return DisplaySet::fingerprint(uuids);
    }
    return ControlEnvironment::connectedDisplaySet();
}

// ---- The system dock ----

std::optional<std::string> SystemEnvironment::systemDockDisplayUUID() {
    const auto bounds = dockWindow_.bounds();
    if (!bounds) {
        return std::nullopt;
    }
    // The centre is tested because a corner can lie on the border of two displays. With displays
    // 1440 wide at x 0 and 1920 by 1080 at x 1440, a window filling the second has its corner at
    // 1440, 0 but its centre at 2400, 540, well inside the second.
    const Point centre{bounds->midX(), bounds->midY()};
    for (const ControlDisplay &display : displays()) {
        const Rect frame{{display.frame.x, display.frame.y},
                         {display.frame.width, display.frame.height}};
        if (frame.contains(centre)) {
            return display.uuid;
        }
    }
    // Reached when the window's centre is in none of the listed displays, for instance when the
    // displays changed between the two readings.
    return std::nullopt;
}

bool SystemEnvironment::mayReadSystemDock() {
    return runtime().availability(Capability::systemDockRead).isAvailable();
}

std::optional<DockEdge> SystemEnvironment::systemDockOrientation() {
    // An empty answer means only that the dock may not be read; what is stored there does not lead
    // to it.
    if (!mayReadSystemDock()) {
        return std::nullopt;
    }
    const auto domain = platform_.systemDock->domain();
    const RawValue *value = domain ? domain->find("orientation") : nullptr;
    const std::string *text = value != nullptr ? value->string() : nullptr;
    if (text != nullptr && *text == "left") {
        return DockEdge::left;
    }
    if (text != nullptr && *text == "right") {
        return DockEdge::right;
    }
    // The bottom is the answer for everything else: an unreadable domain, a missing key, a value
    // that is not a string or another word.
    return DockEdge::bottom;
}

std::optional<bool> SystemEnvironment::systemDockHiddenByUs() {
    if (!mayReadSystemDock()) {
        return std::nullopt;
    }
    // The application hides the dock as auto-hide with a delay of 1000 seconds.
    const auto domain = platform_.systemDock->domain();
    const RawValue *autohide = domain ? domain->find("autohide") : nullptr;
    const RawValue *delay = domain ? domain->find("autohide-delay") : nullptr;
    // Both settings must match. Auto-hide with a delay of 0.5 gives false, as does auto-hide
    // without a stored delay. A missing domain or key also gives false and not an empty answer.
    return autohide != nullptr && autohide->boolean() == true && delay != nullptr &&
           delay->number() == 1000.0;
}

std::optional<DockLayout> SystemEnvironment::systemDockItems() {
    // The runtime is read once, so that the permission to read the dock and the answer about the
    // trash come from the same reading.
    const RuntimeEnvironment environment = runtime();
    if (!environment.availability(Capability::systemDockRead).isAvailable()) {
        return std::nullopt;
    }
    // Only the two item lists are passed on. If the domain cannot be read the dictionary stays
    // empty, and the layout is still built from the remaining arguments.
    RawValue::Dictionary preferences;
    if (const auto domain = platform_.systemDock->domain()) {
        for (const char *key : {"persistent-apps", "persistent-others"}) {
            if (const RawValue *value = domain->find(key)) {
                preferences.emplace(key, *value);
            }
        }
    }
    // Stays empty when the lookup does not find the application; the layout is then made without
    // this item being supplied.
    std::optional<DockItem> finder;
    if (const auto found = resolveApplication("com.apple.finder")) {
        finder = DockItem::app(found->path, found->bundleID, found->name);
    }
    const auto exists = [this](const std::string &path) { return pathExists(path); };
    // Builds an item for a path after standardising it against the root. A path the lookup knows
    // nothing about becomes a plain file item with no name or bundle ID. The ID is random, so two
    // items made for one path differ in it.
    const auto make = [this](const std::string &path) {
        const std::string standard = standardizedPath(path, "/");
        if (const auto info = itemInfo(standard)) {
            DockItem item{.id = Uuid::random(), .kind = info->kind, .path = standard};
            item.bundleID = info->bundleID;
            item.name = info->name;
            return item;
        }
        return DockItem{.id = Uuid::random(), .kind = DockItemKind::file, .path = standard};
    };
    return SystemDockContents::mirrorLayout(preferences, finder, environment.can(Capability::trash),
                                            probe_.realHomeDirectory(), exists, make);
}

bool SystemEnvironment::pathExists(std::string_view path) {
    const auto facts = platform_.files->facts(Path(path));
    // A failed reading counts as absent, so false does not prove that nothing is there.
    return facts.ok() && facts->exists;
}

// ---- Spaces ----

std::optional<bool> SystemEnvironment::separateSpacesReading() {
    // With no screens the setting is reported as unknown, which separateSpaces() below turns into
    // true.
    if (platform_.screens->screens().empty()) {
        return std::nullopt;
    }
    return platform_.screens->displaysHaveSeparateSpaces();
}

bool SystemEnvironment::separateSpaces() { return separateSpacesReading().value_or(true); }

// ---- The process ----

RuntimeEnvironment SystemEnvironment::runtime() { return probe_.runtime(); }

std::string SystemEnvironment::homeDirectory() { return probe_.realHomeDirectory(); }

std::optional<std::string> SystemEnvironment::containerDirectory() {
    return probe_.containerDirectory();
}

// Gives true at the first process that has the application's executable name, belongs to the same
// user and was not started as a control call. Gives false when none is left in doubt, and nothing
// when a matching process would not show its arguments.
std::optional<bool> SystemEnvironment::appIsRunning() {
    platform::Processes &processes = *platform_.processes;
    const std::int32_t self = processes.currentProcessID();
    const std::uint32_t user = processes.currentRealUserID();
    bool undecided = false;
    for (const std::int32_t pid : processes.processIDs()) {
        // The calling process is passed over, so that it cannot count itself as the running
        // application.
        if (pid == self) {
            continue;
        }
        // The name first: it rules out nearly every process with one call. Another user's
        // instance is not this user's application.
        const auto executable = processes.executable(pid);
        if (!executable || executable->filename() != executableName ||
            processes.ownerUserID(pid) != user) {
            continue;
        }
        const auto arguments = processes.arguments(pid);
        if (!arguments) {
            // The doubt is noted and the loop goes on, because a later process may still settle
            // the matter: one unreadable instance followed by a clear one gives true.
            undecided = true;
            continue;
        }
        if (!isControlCall_(*arguments)) {
            return true;
        }
    }
    if (undecided) {
        return std::nullopt;
    }
    return false;
}

std::set<std::string> SystemEnvironment::containerLinks() {
    // Outside the sandbox, or without a known container, there are no links to report and the file
    // system is not read.
    if (!probe_.sandboxed()) {
        return {};
    }
    const std::optional<std::string> container = probe_.containerDirectory();
    if (!container) {
        return {};
    }
    return containerLinks(*platform_.files, *container, probe_.realHomeDirectory());
}

// Returns the names of the symbolic links directly inside the container that lead to the home
// directory or below it. Folders are not descended into, and a container that cannot be listed
// gives an empty set.
std::set<std::string> SystemEnvironment::containerLinks(platform::Files &files,
                                                        const std::string &container,
                                                        const std::string &home) {
    auto entries = files.list(container);
    if (!entries) {
        return {};
    }
    std::set<std::string> links;
    for (const auto &entry : *entries) {
        if (!entry.facts.isSymlink) {
            continue;
        }
        const Path link = Path(container) / entry.rawName;
        const Path target = files.resolveLinks(link);
        // A link whose target cannot be read resolves to itself: no target, left out.
        if (target == link) {
            continue;
        }
        // The container is the base for standardising, so that the comparison with the home
        // directory works on one form of path.
        const std::string standard = standardizedPath(target.native(), container);
        // The added slash keeps a sibling with a longer name out: for the home /Users/a, the
        // target /Users/a/Documents matches and /Users/ab/Documents does not.
        if (standard == home || standard.starts_with(home + "/")) {
            links.insert(entry.rawName);
        }
    }
    return links;
}

// ---- Preset targets ----

PresetTargets::Services SystemEnvironment::presetServices() {
    // Most of these functions capture this environment by pointer, so the services must not be
    // used after it is gone.
    PresetTargets::Services services;
    // Takes the first running application with the bundle ID, or null. Both functions below hold a
    // copy of this helper and search again at each call, so an application that has quit since is
    // not reported from an old result.
    const auto firstRunning = [this](std::string_view bundleID) {
        std::shared_ptr<platform::RunningApplication> found;
        for (auto &application : platform_.workspace->runningApplications()) {
            if (application->bundleID() == bundleID) {
                found = std::move(application);
                break;
            }
        }
        return found;
    };
    services.isRunning = [firstRunning](std::string_view bundleID) {
        return firstRunning(bundleID) != nullptr;
    };
    // Does nothing when the application is not running; starting it is left to launch.
    services.activate = [firstRunning](std::string_view bundleID) {
        if (auto application = firstRunning(bundleID)) {
            application->activate();
        }
    };
    // Returns the path as it was given, but only when the lookup says that an application is
    // there; a folder or document gives nothing.
    services.applicationAt = [this](std::string_view path) -> std::optional<std::string> {
        const auto info = itemInfo(path);
        if (!info || info->kind != DockItemKind::app) {
            return std::nullopt;
        }
        return std::string(path);
    };
    services.applicationFor = [this](std::string_view bundleID) {
        return lookup_.applicationPath(bundleID);
    };
    services.realHome = [this] { return homeDirectory(); };
    services.exists = [this](std::string_view path) { return pathExists(path); };
    services.runsWhenOpened = [this](std::string_view path) { return runsWhenOpened(path); };
    // This platform keeps no bookmarks of its own yet: an item is found by its path.
    services.resolveBookmark = [](const Bytes &) { return std::optional<std::string>(); };
    // No access is ever opened here, so stopAccessing has nothing to close.
    services.startAccessing = [](std::string_view) { return false; };
    services.stopAccessing = [](std::string_view) {};
    // The URL is turned into a standardised file path first, because the workspace opens
    // applications by path, while open below hands its URL on unchanged.
    services.launch = [this](const Url &application) {
        platform_.workspace->openApplication(Path(standardizedPath(application.filePath(), "/")),
                                             {.activates = true});
    };
    services.open = [this](const Url &url) { platform_.workspace->open(url); };
    return services;
}

PresetTargets::Failures SystemEnvironment::openPresetTargets(const std::vector<DockItem> &targets) {
    // The services are built anew for each call and passed straight on; the failures come back as
    // PresetTargets reports them.
    return PresetTargets::open(targets, presetServices());
}

} // namespace moorlane
