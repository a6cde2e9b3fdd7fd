// The reads behind a running application's menu and the late entries they deliver.
#include "Moorlane/menus/MenuReads.h"
#include "Moorlane/menus/RunningAppEntries.h"

#include "Moorlane/helper/HelperLink.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/StringTables.h"
#include "control/store/EnvironmentProbe.h"
#include "helperkit/WindowReadBudget.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Clock.h"

namespace moorlane {

namespace {

using AppWindowList = std::vector<SystemDockWindows::AppWindow>;
using Entries = AppNewWindowCommand::DockEntries;

// One read of each kind per process at a time: a hung application holds one worker.
MenuReads::SharedReads<AppWindowList> &windowReads() {
    static MenuReads::SharedReads<AppWindowList> reads;
    return reads;
}
MenuReads::SharedReads<Entries> &entryReads() {
    static MenuReads::SharedReads<Entries> reads;
    return reads;
}

// The menu's window read: the application's titled windows within 0.08 s of uptime.
constexpr double windowReadSeconds = 0.08;
constexpr double windowCallSeconds = 0.25;

// The environment as probed now, made current when it changed.
const RuntimeEnvironment &refreshedEnvironment() {
    // Without a probe the current environment stands as it is. With one, the facts are probed at
    // each call, and the environment is replaced only when they differ.
    const auto &probe = RunningAppServices::shared().probeFacts;
    if (probe) {
        RuntimeEnvironment fresh(probe());
        if (!(fresh == AppEnvironment::current())) {
            AppEnvironment::setCurrent(std::move(fresh));
        }
    }
    return AppEnvironment::current();
}

} // namespace

RunningAppServices RunningAppServices::system() {
    RunningAppServices services;
    services.probeFacts = [] { return EnvironmentProbe::shared().facts(); };
    services.askOrOpenSettings = [](Permission permission) {
        if (permission != Permission::accessibility) {
            return;
        }
        if (auto *permissions = platform::Platform::current().permissions.get()) {
            permissions->accessibilityTrusted(/*prompt=*/true);
        }
        DockMenus::openAccessibilitySettings();
    };
    services.permissionTitle = [](Permission) { return StringTables::lookup("Accessibility"); };
    services.productName = [] { return std::string("Moorlane"); };
    // Asked as the user's own request; a refusal of any kind counts as failed.
    services.helperQuit = [](std::int32_t pid, bool force, std::function<void(bool)> reply) {
        HelperLink::shared().perform(HelperRequest::quit(pid, force), true,
                                     [reply = std::move(reply)](HelperReply answer) {
                                         reply(!answer.failure().has_value());
                                     });
    };
    return services;
}

RunningAppServices &RunningAppServices::shared() {
    static RunningAppServices services = system();
    return services;
}

// ---- Late entries ----

std::shared_ptr<AppMenuEntriesUpdate>
AppMenuEntriesUpdate::make(const std::shared_ptr<platform::Menu> &menu,
                           std::shared_ptr<platform::RunningApplication> app,
                           std::function<void(platform::Menu &)> adopt) {
    // Construct before assigning the delegate: the constructor copies the menu's present delegate
    // into previous_. In the other order previous_ would be this object, and every forwarded call
    // would recurse without end.
    auto update =
        std::make_shared<AppMenuEntriesUpdate>(Made{}, menu, std::move(app), std::move(adopt));
    if (menu) {
        menu->delegate = update;
    }
    return update;
}

AppMenuEntriesUpdate::AppMenuEntriesUpdate(Made, const std::shared_ptr<platform::Menu> &menu,
                                           std::shared_ptr<platform::RunningApplication> app,
                                           std::function<void(platform::Menu &)> adopt)
    : menu_(menu), app_(std::move(app)), adopt_(std::move(adopt)),
      previous_(menu ? menu->delegate : nullptr) {}

void AppMenuEntriesUpdate::insert(const Entries &entries) {
    const std::shared_ptr<platform::Menu> menu = menu_.lock();
    if (closed_ || inserted_ || !menu || !app_ || app_->isTerminated() || entries.isNone()) {
        return;
    }
    // Probed again because time has passed since the read began, and access to the window list may
    // have been withdrawn meanwhile.
    if (!refreshedEnvironment().usable(Capability::windowList).isAvailable()) {
        return;
    }
    platform::Menu late;
    late.autoenablesItems = false;
    DockMenus::addAppDockEntries(late, entries);
    if (adopt_) {
        adopt_(late);
    }
    // Clamped in case the menu has shrunk since the index was taken: index 6 in a menu of 4 items
    // becomes 4. It then advances with each item, so three late items land at 4, 5 and 6 in their
    // order.
    std::size_t at = std::min(insertionIndex, menu->items.size());
    for (auto &item : late.items) {
        menu->insert(std::move(item), at++);
    }
    inserted_ = true;
}

void AppMenuEntriesUpdate::arrived(const Entries &entries) {
    if (closed_ || inserted_) {
        return;
    }
    // An open menu takes the entries now. Before the opening they wait in pending_, where a later
    // set would replace an earlier one, until menuWillOpen picks them up.
    if (isOpen_) {
        pending_.reset();
        insert(entries);
        return;
    }
    pending_ = entries;
}

void AppMenuEntriesUpdate::menuNeedsUpdate(platform::Menu &menu) {
    if (previous_) {
        previous_->menuNeedsUpdate(menu);
    }
}

void AppMenuEntriesUpdate::menuWillOpen(platform::Menu &menu) {
    if (previous_) {
        previous_->menuWillOpen(menu);
    }
    isOpen_ = true;
    // Emptied before the insertion, so the entries are tried once even if insert refuses them.
    // isOpen_ is already true, so entries that arrive from here on go straight in.
    if (auto entries = std::exchange(pending_, std::nullopt)) {
        insert(*entries);
    }
}

void AppMenuEntriesUpdate::menuDidClose(platform::Menu &menu) {
    // The state is settled before the previous delegate hears of it. Nothing sets closed_ back, so
    // one update serves one opening of its menu and ignores entries after that.
    closed_ = true;
    isOpen_ = false;
    pending_.reset();
    if (previous_) {
        previous_->menuDidClose(menu);
    }
}

} // namespace moorlane

namespace moorlane::DockMenus {

AppReads startReads(const std::shared_ptr<platform::RunningApplication> &app, bool withEntries,
                    std::function<void(const Entries &)> entriesReady) {
    const RuntimeEnvironment &environment = refreshedEnvironment();
    // Both getters start out returning empty results, so callers can call them without a check
    // whichever return below is taken.
    AppReads reads{.availability = environment.usable(Capability::windowList),
                   .windows = [] { return AppWindowList{}; },
                   .entries = [] { return Entries::none(); }};
    platform::Platform &live = platform::Platform::current();
    if (!reads.availability.isAvailable() || !app) {
        return reads;
    }
    // One deadline for both reads: started at 20.0 on the monotonic clock, each has until 20.1, so
    // fetching windows and then entries does not double the wait.
    const double deadline = live.clock->monotonic() + readWait;
    const std::int32_t pid = app->pid();
    // The closures hold plain pointers to the platform's clock and accessibility client and may
    // still run after the menu is gone, so the platform must outlive them.
    const platform::Clock *clock = live.clock.get();
    const auto uptime = [clock] { return clock->uptime(); };
    platform::AXClient *ax = live.ax.get();

    std::function<AppWindowList()> readWindows;
    if (auto viaHelper = SystemDockWindows::menuWindowsViaHelper(app)) {
        readWindows = std::move(*viaHelper);
    } else if (ax) {
        readWindows = [ax, pid, uptime] {
            // The budget begins when the read runs, not when it is queued: at an uptime of 500.00
            // s it ends at 500.08.
            const WindowReadBudget budget(uptime() + windowReadSeconds, windowCallSeconds, uptime);
            return SystemDockWindows::readWindows(ax->application(pid), false, budget,
                                                  WindowAccess::reader(*ax));
        };
    }
    if (readWindows) {
        reads.windows = windowReads().start(*live.queues, *live.mainLoop, pid, deadline, {}, {},
                                            std::move(readWindows));
    }

    // New-window entries are read through this process's accessibility client only, so a window
    // list that comes from the helper gets none.
    if (!withEntries || !ax ||
        environment.source(Capability::windowList) == CapabilitySource::helper) {
        return reads;
    }
    platform::Dialogs *dialogs = live.dialogs.get();
    const AppNewWindowCommand::EntryServices services{
        .windowListAvailable =
            [] {
                return AppEnvironment::current().availability(Capability::windowList).isAvailable();
            },
        .beep =
            [dialogs] {
                if (dialogs) {
                    dialogs->beep();
                }
            },
        .uptime = uptime};
    reads.entries = entryReads().start(
        *live.queues, *live.mainLoop, pid, deadline, Entries::none(), std::move(entriesReady),
        [ax, app, services] { return AppNewWindowCommand::entries(*ax, app, services); });
    return reads;
}

void addRunningAppEntries(platform::Menu &menu,
                          const std::shared_ptr<platform::RunningApplication> &app,
                          std::function<void(platform::Menu &)> adopt) {
    if (!app) {
        return;
    }
    // A menu that no shared pointer owns gives null here: no delegate is then installed and late
    // entries have nowhere to go, though those known in time are still added below.
    const std::shared_ptr<platform::Menu> owned = menu.weak_from_this().lock();
    const auto update = AppMenuEntriesUpdate::make(owned, app, std::move(adopt));
    std::weak_ptr<AppMenuEntriesUpdate> weak = update;
    // Weak, so that a slow read does not keep the update alive; entries that arrive after it is
    // gone are dropped.
    const AppReads reads = startReads(app, true, [weak](const Entries &entries) {
        if (const auto held = weak.lock()) {
            held->arrived(entries);
        }
    });
    addRunningAppWindows(menu, app, reads);
    const Entries entries = reads.entries();
    // Taken after the windows and before the new-window block, so late entries land where timely
    // ones would have stood.
    update->insertionIndex = menu.items.size();
    addAppDockEntries(menu, entries);
    // Growth shows that the block went in. It has to be marked, because entriesReady reports
    // timely entries too and the block could otherwise appear twice.
    if (menu.items.size() > update->insertionIndex) {
        update->markInserted();
    }
}

} // namespace moorlane::DockMenus
