// Settings files written by other programs: the watch on the settings folder, the debounced
// reload, and the document applied through the funnel without being written back.
//
// The watch keeps the folder mask of the platform's watch, which reports files replaced by a
// rename and files rewritten in place alike, and reacts only to the settings file's own name
// (or its link target's), so that status, defaults and backup writes beside it never cost a
// reread. A folder that disappears is watched again with back-off; while it is missing, its
// nearest existing parent is watched until it comes back.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/files/FileWatch.h"
#include "platform/files/Files.h"
#include "platform/files/WatchRenewal.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>

namespace moorlane {

namespace {

using OutcomeKind = SettingsRead::Outcome::Kind;

} // namespace

std::vector<Path> DockManager::watchedFolders() const { return watchedFolders_; }

void DockManager::watchSettingsFile() {
    if (didShutDown_) {
        return;
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (!reloadDebounce_ && loop != nullptr) {
        reloadDebounce_ = std::make_unique<platform::Debouncer>(*loop, reloadDelay, [this] {
            if (!didShutDown_) {
                reloadIfChangedExternally();
            }
        });
    }
    renewSettingsWatch();
}

void DockManager::renewSettingsWatch() {
    platform::Platform &live = platform::Platform::current();
    if (!live.fileWatch || !live.files) {
        return;
    }
    for (const platform::WatchId id : fileWatchers_) {
        live.fileWatch->cancel(id);
    }
    fileWatchers_.clear();
    watchedFolders_.clear();

    std::vector<Path> folders{settingsURL_.parent_path()};
    const Path resolved = live.files->resolveLinks(settingsURL_);
    if (resolved.parent_path() != folders.front()) {
        folders.push_back(resolved.parent_path());
    }
    for (const Path &folder : folders) {
        watchFolder(folder);
    }
}

void DockManager::watchFolder(const Path &folder) {
    platform::FileWatch &watch = *platform::Platform::current().fileWatch;
    // The folder itself, else the nearest parent that exists, to hear the folder come back.
    for (Path candidate = folder;; candidate = candidate.parent_path()) {
        const bool isTarget = candidate == folder;
        const auto id = watch.watchFolder(
            candidate, platform::Deliver{},
            guarded([isTarget](DockManager &manager, const platform::FileChange &change) {
                if (isTarget) {
                    manager.settingsFolderChanged(change);
                    return;
                }
                // Something appeared in a parent of the missing folder: try the folder again,
                // and read the file in case it came with it.
                if (change.kind == platform::FileChange::Kind::watchLost) {
                    manager.settingsFolderChanged(change);
                    return;
                }
                manager.renewSettingsWatch();
                if (manager.reloadDebounce_) {
                    manager.reloadDebounce_->poke();
                }
            }));
        if (id) {
            fileWatchers_.push_back(*id);
            watchedFolders_.push_back(candidate);
            if (isTarget) {
                watchRenewalAttempt_ = 0;
            }
            return;
        }
        if (candidate == candidate.parent_path() || candidate.empty()) {
            return;
        }
    }
}

void DockManager::settingsFolderChanged(const platform::FileChange &change) {
    using FileKind = platform::FileChange::Kind;
    if (change.kind == FileKind::watchLost) {
        // Made again with back-off; the file may be gone or replaced meanwhile.
        const double delay = platform::watchRenewalDelays[std::min(
            watchRenewalAttempt_, platform::watchRenewalDelays.size() - 1)];
        ++watchRenewalAttempt_;
        watchRenewal_.cancel();
        if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
            watchRenewal_ = loop->postAfter(delay, guarded([](DockManager &manager) {
                                                manager.renewSettingsWatch();
                                                if (manager.reloadDebounce_) {
                                                    manager.reloadDebounce_->poke();
                                                }
                                            }));
        }
        return;
    }
    if (change.kind != FileKind::overflow) {
        const std::string own = settingsURL_.filename().native();
        std::string target = own;
        if (platform::Files *files = platform::Platform::current().files.get()) {
            target = files->resolveLinks(settingsURL_).filename().native();
        }
        if (change.rawName != own && change.rawName != target) {
            return;
        }
    }
    if (reloadDebounce_) {
        reloadDebounce_->poke();
    }
}

void DockManager::rejectVersion(const SettingsRead &fresh) {
    platform::Files *files = platform::Platform::current().files.get();
    if (files == nullptr) {
        return;
    }
    const auto present = files->facts(settingsURL_, /*followLinks=*/false);
    if (!present || !present->exists) {
        // A writer is between removing and placing the file, or it was deleted.
        return;
    }
    const auto facts = files->facts(files->resolveLinks(settingsURL_));
    const std::string size = facts && facts->exists ? std::to_string(facts->size) : "0";
    const std::string date = facts && facts->exists ? std::to_string(facts->modified) : "0";
    const std::string stamp = size + "|" + date;
    if (rejectedFileStamp_ == stamp) {
        return;
    }
    rejectedFileStamp_ = stamp;
    log("outside change of the settings file rejected: it cannot be read: " +
        unusableDetail(fresh, settingsURL_.native()));
    report(StringTables::lookup("The settings file was changed from outside but could not be "
                                "read. The change was ignored."),
           std::nullopt, true);
}

void DockManager::reloadIfChangedExternally() {
    if (didShutDown_) {
        return;
    }
    if (reloading_) {
        reloadAgain_ = true;
        return;
    }
    reloading_ = true;
    ++reloadCount_;
    const auto finish = [this] {
        reloading_ = false;
        if (reloadAgain_) {
            reloadAgain_ = false;
            reloadIfChangedExternally();
        }
    };
    if (readOnlyReason_ || !settingsLocation_) {
        finish();
        return;
    }

    SettingsRead fresh = read(*settingsLocation_);
    if (fresh.effectiveBytes && fresh.settings && fresh.outcome.pendsMigration()) {
        // A document of an older schema copied into place is readable: take it over as start
        // does, which writes it in the current schema.
        if (lastSavedData_ == fresh.effectiveBytes) {
            finish();
            return;
        }
        std::vector<PendingNotice> notices;
        SettingsRead activated = activate(fresh, *settingsLocation_, notices);
        if (activated.outcome.kind() != OutcomeKind::ready || !activated.settings) {
            report(StringTables::lookup("The settings file was changed from outside by an older "
                                        "version of Moorlane and could not be taken over. The "
                                        "change was ignored."),
                   std::nullopt, true);
            finish();
            return;
        }
        fresh = std::move(activated);
    }
    if (!fresh.effectiveBytes || fresh.outcome.kind() != OutcomeKind::ready || !fresh.settings) {
        rejectVersion(fresh);
        finish();
        return;
    }
    rejectedFileStamp_.reset();
    if (lastSavedData_ && *lastSavedData_ == *fresh.effectiveBytes) {
        // The manager's own write.
        boundRead_ = std::move(fresh);
        finish();
        return;
    }

    const std::optional<SettingsRead> previousRead = boundRead_;
    const std::optional<Bytes> previousBytes = lastSavedData_;
    DockSettings document = *fresh.settings;
    registerConnectedDisplays(document);
    document.normalize();

    bool mustWriteBack = false;
    if (document.hideSystemDock && (!settings->hideSystemDock || hideAwaitsConfirmation_) &&
        AppEnvironment::current().usable(Capability::systemDockControl).isAvailable()) {
        const bool confirmed = confirm(Confirmation::hideSystemDockFromOutside());
        if (confirmed) {
            MachineState::set(true, MachineState::Key::hideSystemDockConfirmed);
        } else {
            document.hideSystemDock = false;
            mustWriteBack = true;
        }
        hideAwaitsConfirmation_ = false;
    }

    const Bytes readBytes = *fresh.effectiveBytes;
    lastSavedData_ = readBytes;
    boundRead_ = std::move(fresh);
    if (mustWriteBack && !save(document)) {
        if (lastSavedData_ == readBytes) {
            boundRead_ = previousRead;
            lastSavedData_ = previousBytes;
        }
        finish();
        return;
    }
    try {
        applyChecked(std::move(document), false, SettingsChange::external);
        log("outside change of the settings file taken over");
    } catch (...) {
        log("outside change of the settings file not taken over");
        reportApplyFailure(std::current_exception());
    }
    finish();
}

void DockManager::reportMisfit(const std::string &applicationName) {
    if (didReportMisfit_ || didShutDown_) {
        return;
    }
    didReportMisfit_ = true;
    report(formatText("The window of “%@” does not fit on that display.", {applicationName}),
           std::nullopt, false);
}

} // namespace moorlane
