// The manager's picture of the running applications: which run with the regular policy (they
// decide the running-application tiles) and which process is the macOS Dock. Kept up to date from
// the workspace's events without polling; a rebuild only when the regular set changed. Also the
// application items that follow an application moved on disk.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PollScheduler.h"
#include "Moorlane/support/ItemFactory.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/system/Processes.h"

namespace moorlane {

namespace {

// Keeps two tables in step with the workspace: policyObservations_, the tracked applications by
// process id, and regularPIDs_, those among them that count as regular. observeRunningApplications
// fills both, and runningApplicationsDidChange later adds, drops and rechecks entries, handing a
// changed policy to policyDidChange. Both compare regularPIDs_ with a copy taken beforehand to
// decide on a rebuild. adoptingMovedApps stands apart: it turns one settings document into another
// and touches no table.
constexpr std::string_view systemDockBundleID = "com.apple.dock";

// False also when there is no file service or the facts cannot be read, so false does not prove
// that the file is missing.
bool existsOnDisk(const std::string &path) {
    const platform::Files *files = platform::Platform::current().files.get();
    if (files == nullptr) {
        return false;
    }
    const auto facts = files->facts(Path(path));
    return facts && facts->exists;
}

std::vector<std::shared_ptr<platform::RunningApplication>> runningNow() {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    return workspace ? workspace->runningApplications()
                     : std::vector<std::shared_ptr<platform::RunningApplication>>{};
}

// The first match is taken; -1 means that no macOS Dock is running.
std::int32_t systemDockPID(const std::vector<std::shared_ptr<platform::RunningApplication>> &list) {
    for (const auto &application : list) {
        if (application && application->bundleID() == systemDockBundleID) {
            return application->pid();
        }
    }
    return -1;
}

// An application that has ended does not count, whatever policy it still reports.
bool isRegular(const platform::RunningApplication &application) {
    return application.policy() == platform::ActivationPolicy::regular &&
           !application.isTerminated();
}

} // namespace

void DockManager::observeRunningApplications() {
    const auto list = runningNow();
    for (const auto &application : list) {
        track(application);
    }
    dockPID_ = systemDockPID(list);
}

// Moorlane's own process is left out, so it never enters regularPIDs_.
void DockManager::track(const std::shared_ptr<platform::RunningApplication> &application) {
    if (!application) {
        return;
    }
    const platform::Platform &live = platform::Platform::current();
    if (live.processes && application->pid() == live.processes->currentProcessID()) {
        return;
    }
    // emplace keeps an existing entry, so a known process stops here and its policy is not read
    // again; a later change is found by the loop in runningApplicationsDidChange.
    if (!policyObservations_.emplace(application->pid(), application).second) {
        return;
    }
    if (isRegular(*application)) {
        regularPIDs_.insert(application->pid());
    }
}

void DockManager::runningApplicationsDidChange() {
    if (didShutDown_) {
        return;
    }
    ++counters_.arrayChanges;
    const auto list = runningNow();
    if (const auto catalog = windowCatalogFeature()) {
        catalog->workspaceChanged();
    }
    std::set<std::int32_t> live;
    for (const auto &application : list) {
        if (application) {
            live.insert(application->pid());
        }
    }
    // Copied before entries are added and dropped, so that the test at the end sees the net change
    // of the whole event.
    const std::set<std::int32_t> before = regularPIDs_;
    for (const auto &application : list) {
        track(application);
    }
    for (auto entry = policyObservations_.begin(); entry != policyObservations_.end();) {
        if (live.contains(entry->first)) {
            ++entry;
            continue;
        }
        regularPIDs_.erase(entry->first);
        entry = policyObservations_.erase(entry);
    }
    // The desktop tells no policy change of its own: each workspace event looks again.
    for (const auto &[pid, application] : policyObservations_) {
        if (isRegular(*application) != regularPIDs_.contains(pid)) {
            // The call alters regularPIDs_ but leaves policyObservations_ alone. It must stay so,
            // since adding or erasing entries there would upset this loop.
            policyDidChange(application);
        }
    }
    const std::int32_t dock = systemDockPID(list);
    // A restart seen as two events goes from 300 to -1, which asks for rechecks, and then from -1
    // to 412, which only stores the new id. Seen as one event, 300 to 412 asks for them too.
    if (dock != dockPID_) {
        // The macOS Dock went away or was replaced: look at it again while it settles. Its
        // first appearance needs no look.
        if (dockPID_ != -1) {
            scheduleSystemDockRechecks(SystemDockRecheck::backoff);
        }
        dockPID_ = dock;
    }
    if (regularPIDs_ != before) {
        scheduleRebuild();
    }
}

void DockManager::policyDidChange(
    const std::shared_ptr<platform::RunningApplication> &application) {
    if (didShutDown_ || !application) {
        return;
    }
    const auto found = policyObservations_.find(application->pid());
    // Only the very object being tracked counts: a late call for an application whose process id
    // now belongs to another is ignored.
    if (found == policyObservations_.end() || found->second != application) {
        return;
    }
    ++counters_.policyChanges;
    if (const auto catalog = windowCatalogFeature()) {
        catalog->workspaceChanged();
    }
    const std::set<std::int32_t> before = regularPIDs_;
    if (isRegular(*application)) {
        regularPIDs_.insert(application->pid());
    } else {
        regularPIDs_.erase(application->pid());
    }
    if (regularPIDs_ != before) {
        scheduleRebuild();
    }
}

// Each branch returns an item, so none is dropped from the document. One whose application cannot
// be found now keeps its old path.
DockSettings DockManager::adoptingMovedApps(const DockSettings &settings) {
    return settings.compactMapAllItems([](DockItem item) -> std::optional<DockItem> {
        if (item.kind != DockItemKind::app || !item.path || existsOnDisk(*item.path)) {
            return item;
        }
        const std::optional<Path> resolved = ItemFactory::resolvedURL(item);
        if (!resolved || resolved->native() == *item.path || !existsOnDisk(resolved->native())) {
            return item;
        }
        item.path = absoluteStandardizedPath(resolved->native());
        return item;
    });
}

} // namespace moorlane
