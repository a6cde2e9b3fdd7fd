#include "Moorlane/systemdock/SystemDock.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SystemDockWindow.h"
#include "core/coexistence/SystemDockContents.h"
#include "helperkit/DockBadges.h"
#include "helperkit/Trash.h"
#include "platform/Platform.h"
#include "platform/desktop/AXClient.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/files/Trash.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/system/UserDefaults.h"
#include "platform/windows/WindowSystem.h"

#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace moorlane {

namespace {

// The live preferences backend over the platform installed when it is called (a record that
// is replaced, as between tests, is never reached through a stale reference); without a macOS
// Dock or defaults nothing reads hidden and every change is refused.
std::optional<SystemDockVisibility::Backend> currentPreferences() {
    platform::Platform &live = platform::Platform::current();
    if (!live.systemDock || !live.defaults) {
        return std::nullopt;
    }
    return SystemDockVisibility::Backend::preferences(
        *live.systemDock, *live.defaults,
        [](bool refused) { EnvironmentProbe::shared().noteSystemDockControlRefused(refused); });
}

SystemDockVisibility::Backend liveBackend() {
    using Plan = SystemDockPlan;
    SystemDockVisibility::Backend backend;
    backend.read = [] {
        const auto current = currentPreferences();
        return current ? current->read() : Plan::State{};
    };
    backend.write = [](std::optional<bool> autohide, Plan::DelayChange delay,
                       Plan::DelayChange timeModifier) {
        const auto current = currentPreferences();
        return current && current->write(autohide, delay, timeModifier);
    };
    backend.saved = []() -> std::optional<Plan::State> {
        const auto current = currentPreferences();
        return current ? current->saved() : std::nullopt;
    };
    backend.setSaved = [](const std::optional<Plan::State> &state) {
        if (const auto current = currentPreferences()) {
            current->setSaved(state);
        }
    };
    backend.restartDock = [] {
        if (const auto current = currentPreferences()) {
            current->restartDock();
        }
    };
    backend.writeAnimations = [](const Plan::Animations &animations) {
        const auto current = currentPreferences();
        return current && current->writeAnimations(animations);
    };
    return backend;
}

struct DockState {
    SystemDock::Services services = SystemDock::Services::system();
    SystemDockVisibility::Backend backend = liveBackend();
    int refusedTestRunWrites = 0;
    AppActivationPlan activation;
};

DockState &dockState() {
    static DockState shared;
    return shared;
}

const RuntimeEnvironment &environment() { return dockState().services.environment(); }

bool viaHelper(Capability capability) {
    return environment().source(capability) == CapabilitySource::helper;
}

bool usable(Capability capability) { return environment().usable(capability).isAvailable(); }

bool available(Capability capability) {
    return environment().availability(capability).isAvailable();
}

// The acting party holds Accessibility trust: the helper when it acts, else the process.
bool actorTrusted() {
    if (viaHelper(Capability::systemDockControl)) {
        return dockState().services.link().helperTrusts(HelperPermission::accessibility);
    }
    return environment().facts.accessibilityTrusted;
}

// "left" and "right" as they are; anything else is the bottom.
DockEdge preferredEdgeOf(const std::string *orientation) {
    if (orientation && *orientation == "left") {
        return DockEdge::left;
    }
    if (orientation && *orientation == "right") {
        return DockEdge::right;
    }
    return DockEdge::bottom;
}

// Any of the four raw values; anything else is the bottom.
DockEdge sightedEdgeOf(const std::string *orientation) {
    if (orientation) {
        if (const auto edge = fromRaw<DockEdge>(*orientation)) {
            return *edge;
        }
    }
    return DockEdge::bottom;
}

// The preference of a host that may be read, for the poll queue.
std::optional<RawValue> preferenceOf(platform::SystemDockHost *host, std::string_view key) {
    if (!host) {
        return std::nullopt;
    }
    static_cast<void>(host->synchronize());
    const auto domain = host->domain();
    const RawValue *value = domain ? domain->find(key) : nullptr;
    return value ? std::optional<RawValue>(*value) : std::nullopt;
}

} // namespace

SystemDock::Services SystemDock::Services::system() {
    Services services;
    services.environment = []() -> const RuntimeEnvironment & { return AppEnvironment::current(); };
    services.link = []() -> HelperLink & { return HelperLink::shared(); };
    services.host = [] { return platform::Platform::current().systemDock.get(); };
    services.windows = [] { return platform::Platform::current().windows.get(); };
    services.windowBounds = [] { return SystemDockWindow::shared().bounds(); };
    services.onMain = [](double seconds, std::function<void()> work) {
        if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
            static_cast<void>(loop->postAfter(seconds, std::move(work)));
        }
    };
    services.onPollQueue = [](std::function<void()> work) {
        platform::Platform &live = platform::Platform::current();
        if (live.queues) {
            live.queues->serial(pollQueueLabel)->async(std::move(work));
        }
    };
    services.readBadges = [](double timeout) -> std::optional<Badges> {
        platform::Platform &live = platform::Platform::current();
        if (!live.ax || !live.systemDock) {
            return std::nullopt;
        }
        // Set once per macOS Dock process: every read of its elements is bounded by it.
        static std::mutex mutex;
        static std::set<std::int32_t> bounded;
        if (const auto pid = live.systemDock->processID()) {
            const std::lock_guard lock(mutex);
            if (bounded.insert(*pid).second) {
                static_cast<void>(
                    live.ax->setMessagingTimeout(live.ax->application(*pid), timeout));
            }
        }
        return DockBadges::read(*live.ax, *live.systemDock);
    };
    services.trashFull = [](const Trash::DockPreference &preference) {
        const platform::TrashService *trash = platform::Platform::current().trash.get();
        return trash != nullptr && Trash::isFull(preference, *trash);
    };
    return services;
}

SystemDock::Services &SystemDock::services() { return dockState().services; }

SystemDockVisibility::Backend &SystemDock::visibilityBackend() { return dockState().backend; }

void SystemDock::useReadOnlyBackend() {
    dockState().backend = liveBackend().readOnly([] { ++dockState().refusedTestRunWrites; });
}

int SystemDock::refusedTestRunWrites() { return dockState().refusedTestRunWrites; }

AppActivationPlan &SystemDock::activation() { return dockState().activation; }

void SystemDock::reset() {
    DockState &shared = dockState();
    shared.services = Services::system();
    shared.backend = liveBackend();
    shared.refusedTestRunWrites = 0;
    shared.activation = AppActivationPlan{};
}

void SystemDock::setHidden(bool hidden) {
    // A hide the acting party may not carry out becomes a show.
    const bool effective = hidden && actorTrusted();
    if (!SystemDockControl::isEnabled()) {
        return;
    }
    if (viaHelper(Capability::systemDockControl)) {
        dockState().services.link().sendDock(HelperRequest::setSystemDockHidden(effective));
        return;
    }
    if (effective ? !usable(Capability::systemDockControl)
                  : !available(Capability::systemDockRead)) {
        return;
    }
    SystemDockVisibility::apply(effective, visibilityBackend());
}

void SystemDock::finishHide() {
    if (!SystemDockControl::isEnabled() || !usable(Capability::systemDockControl) ||
        !actorTrusted()) {
        return;
    }
    if (viaHelper(Capability::systemDockControl)) {
        dockState().services.link().sendDock(HelperRequest::finishSystemDockHide());
        return;
    }
    SystemDockVisibility::finishHide(visibilityBackend());
}

void SystemDock::restoreNow() {
    if (!SystemDockControl::isEnabled()) {
        return;
    }
    if (viaHelper(Capability::systemDockControl)) {
        dockState().services.link().sendDock(HelperRequest::setSystemDockHidden(false));
        return;
    }
    if (!available(Capability::systemDockRead)) {
        return;
    }
    // The user's own values come back when they were saved; forcing the macOS Dock visible
    // would lose them, so that is only the way out of a hide with nothing saved.
    const SystemDockVisibility::Backend &backend = visibilityBackend();
    if (backend.saved()) {
        SystemDockVisibility::apply(false, backend);
    } else if (SystemDockVisibility::isHiddenByUs(backend)) {
        SystemDockVisibility::forceVisible(backend);
    }
}

void SystemDock::restartAfterIgnoredHide() {
    if (!SystemDockControl::isEnabled() || !usable(Capability::systemDockControl)) {
        return;
    }
    if (viaHelper(Capability::systemDockControl)) {
        dockState().services.link().sendDock(HelperRequest::restartIgnoredSystemDockHide());
        return;
    }
    SystemDockVisibility::restartIgnoredHide(visibilityBackend());
}

void SystemDock::releaseHeldSpace() {
    DockState &shared = dockState();
    platform::WindowSystem *windows = shared.services.windows();
    if (!SystemDockControl::isEnabled() || !usable(Capability::systemDockControl) || !windows ||
        !shared.activation.beginHeldSpaceRelease()) {
        return;
    }
    const bool wasActive = windows->appIsActive();
    const auto policyOf = [](bool regular) {
        return regular ? platform::ActivationPolicy::regular
                       : platform::ActivationPolicy::accessory;
    };
    windows->setActivationPolicy(policyOf(shared.activation.isRegularApp()));
    shared.services.onMain(heldSpaceRelease, [wasActive, policyOf] {
        DockState &later = dockState();
        later.activation.endHeldSpaceRelease();
        platform::WindowSystem *windows = later.services.windows();
        if (!windows) {
            return;
        }
        windows->setActivationPolicy(policyOf(later.activation.settingsOpen));
        if (wasActive && later.activation.settingsOpen) {
            windows->activateApp();
        }
    });
}

std::optional<DockEdge> SystemDock::preferredEdge() {
    if (viaHelper(Capability::systemDockControl)) {
        if (const auto &report = dockState().services.link().dock()) {
            return preferredEdgeOf(report->orientation ? &*report->orientation : nullptr);
        }
    }
    if (!available(Capability::systemDockRead)) {
        return std::nullopt;
    }
    const auto orientation = dockPreference("orientation");
    return preferredEdgeOf(orientation ? orientation->string() : nullptr);
}

bool SystemDock::actsInProcess() {
    return !viaHelper(Capability::systemDockControl) && available(Capability::systemDockRead);
}

bool SystemDock::wasLeftHidden() {
    if (!SystemDockControl::isEnabled()) {
        return false;
    }
    if (viaHelper(Capability::systemDockControl)) {
        const auto &report = dockState().services.link().dock();
        return report && report->hiddenByHelper;
    }
    return available(Capability::systemDockRead) &&
           SystemDockVisibility::isHiddenByThisEdition(visibilityBackend());
}

bool SystemDock::hasHiddenTimeModifier() {
    if (viaHelper(Capability::systemDockControl)) {
        const auto &report = dockState().services.link().dock();
        return report && report->hiddenTimeModifier;
    }
    return available(Capability::systemDockRead) &&
           visibilityBackend().read().timeModifier == SystemDockPlan::hiddenTimeModifier;
}

SystemDockLocator::Sighting SystemDock::sighting() {
    SystemDockLocator::Sighting sighting;
    sighting.windowBounds = dockState().services.windowBounds();
    if (viaHelper(Capability::systemDockControl)) {
        if (const auto &report = dockState().services.link().dock()) {
            sighting.orientation =
                sightedEdgeOf(report->orientation ? &*report->orientation : nullptr);
            sighting.autohides = report->autohide;
            sighting.hiddenByMoorlane = report->hiddenByMoorlane;
            return sighting;
        }
    }
    if (available(Capability::systemDockRead)) {
        const SystemDockPlan::State current = visibilityBackend().read();
        const auto orientation = dockPreference("orientation");
        sighting.orientation = sightedEdgeOf(orientation ? orientation->string() : nullptr);
        sighting.autohides = current.autohide;
        sighting.hiddenByMoorlane = SystemDockPlan::isHiddenByUs(current);
    }
    return sighting;
}

void SystemDock::readBadges(std::function<void(std::optional<Badges>)> completion) {
    Services &services = dockState().services;
    const auto later = [&services](std::function<void(std::optional<Badges>)> done,
                                   std::optional<Badges> badges) {
        services.onMain(0, [done = std::move(done), badges = std::move(badges)] { done(badges); });
    };
    if (viaHelper(Capability::badges)) {
        if (!usable(Capability::badges)) {
            later(std::move(completion), std::nullopt);
            return;
        }
        // A reply refused before sending may come at once: the completion still waits a turn.
        services.link().perform(HelperRequest::badges(),
                                [later, completion = std::move(completion)](HelperReply reply) {
                                    const auto *badges = reply.as<HelperReply::Badges>();
                                    later(completion,
                                          badges ? std::optional(badges->badges) : std::nullopt);
                                });
        return;
    }
    if (!available(Capability::badges)) {
        later(std::move(completion), std::nullopt);
        return;
    }
    services.onPollQueue([&services, completion = std::move(completion)]() mutable {
        std::optional<Badges> badges = services.readBadges(badgeReadTimeout);
        services.onMain(0, [completion = std::move(completion), badges = std::move(badges)] {
            completion(badges);
        });
    });
}

void SystemDock::readTrash(std::function<void(bool)> completion) {
    Services &services = dockState().services;
    if (viaHelper(Capability::trash)) {
        services.link().perform(HelperRequest::trashFull(), [&services,
                                                             completion = std::move(completion)](
                                                                HelperReply reply) mutable {
            const auto *trash = reply.as<HelperReply::TrashFull>();
            const bool full = trash && trash->full;
            services.onMain(0, [completion = std::move(completion), full] { completion(full); });
        });
        return;
    }
    // Whether the preferences may be read is asked here, on the main thread; the reads run on
    // the poll queue.
    platform::SystemDockHost *host =
        available(Capability::systemDockRead) ? services.host() : nullptr;
    services.onPollQueue([&services, host, completion = std::move(completion)]() mutable {
        const bool full =
            services.trashFull([host](std::string_view key) { return preferenceOf(host, key); });
        services.onMain(0, [completion = std::move(completion), full] { completion(full); });
    });
}

bool SystemDock::isTrashFull() {
    return dockState().services.trashFull(
        [](std::string_view key) { return SystemDock::dockPreference(key); });
}

std::optional<RawValue> SystemDock::dockPreference(std::string_view key) {
    if (!available(Capability::systemDockRead)) {
        return std::nullopt;
    }
    return preferenceOf(dockState().services.host(), key);
}

std::optional<RawValue::Dictionary> SystemDock::dockListPreferences() {
    if (!available(Capability::systemDockRead)) {
        return std::nullopt;
    }
    RawValue::Dictionary lists;
    for (const char *key : {"persistent-apps", "persistent-others"}) {
        if (auto value = preferenceOf(dockState().services.host(), key)) {
            lists[key] = std::move(*value);
        }
    }
    return lists;
}

std::optional<DockItem> SystemDock::finderItem() {
    const platform::Workspace *workspace = platform::Platform::current().workspace.get();
    const auto path = workspace ? workspace->applicationPath("com.apple.finder") : std::nullopt;
    return path ? std::optional(ItemFactory::item(*path)) : std::nullopt;
}

std::optional<SystemDock::StartConfiguration> SystemDock::importStartConfiguration() {
    const auto preferences = dockListPreferences();
    if (!preferences) {
        return std::nullopt;
    }
    const auto exists = [](const std::string &path) {
        const platform::Files *files = platform::Platform::current().files.get();
        if (!files) {
            return false;
        }
        const auto facts = files->facts(path);
        return facts.ok() && facts->exists;
    };
    auto layout =
        SystemDockContents::layout(*preferences, finderItem(), available(Capability::trash),
                                   EnvironmentProbe::shared().realHomeDirectory(), exists,
                                   [](const std::string &path) { return ItemFactory::item(path); });
    if (!layout) {
        return std::nullopt;
    }
    StartConfiguration configuration;
    configuration.layout = std::move(*layout);
    // Each read asks again: the preferences may have become unreadable meanwhile.
    if (const auto size = dockPreference("tilesize")) {
        configuration.iconSize = size->number();
    }
    if (const auto magnification = dockPreference("magnification")) {
        configuration.magnification = magnification->boolean();
    }
    if (const auto size = dockPreference("largesize")) {
        configuration.magnifiedSize = size->number();
    }
    return configuration;
}

} // namespace moorlane
