// When the local event journal is open: at start unless the user switched it off, never in
// read-only mode; switching it off and on; deleting the history, and telling the user when a
// deletion left data behind.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"

namespace moorlane {

namespace {

// An unset marker compares unequal to false, so recording is wanted until false has been stored.
bool recordingWanted() {
    return MachineState::optionalBool(MachineState::Key::localDiagnosticsEnabled) != false;
}

} // namespace

// Beside the settings file in use: /a/settings.json gives /a/diagnostics.
Path DockManager::diagnosticsFolder() const { return settingsURL_.parent_path() / "diagnostics"; }

// Returns null when files, queues or clock are missing; recording then stays off, since users of
// the journal test the pointer first.
std::shared_ptr<DockDiagnostics> DockManager::makeDiagnostics() const {
    platform::Platform &live = platform::Platform::current();
    if (!live.files || !live.queues || !live.clock) {
        return nullptr;
    }
    return DockDiagnostics::make(diagnosticsFolder(), {*live.files, *live.queues, *live.clock});
}

void DockManager::openDiagnostics() {
    if (readOnlyReason_) {
        return;
    }
    diagnostics = makeDiagnostics();
}

void DockManager::openDiagnosticsAtStart() {
    if (recordingWanted()) {
        openDiagnostics();
    }
}

void DockManager::recordDiagnosticsStart() {
    if (diagnostics) {
        diagnostics->record(DockDiagnostics::Kind::application, DockDiagnostics::State::absent,
                            DockDiagnostics::State::active, DockDiagnostics::Reason::lifecycle);
    }
}

void DockManager::setLocalDiagnostics(bool enabled) {
    if (!enabled) {
        // Stored before the deletion starts: when the deletion ends, its handler asks
        // recordingWanted(), and without the stored false it would open a new journal.
        MachineState::set(false, MachineState::Key::localDiagnosticsEnabled);
        eraseLocalDiagnostics();
        return;
    }
    // A deletion that left data behind keeps recording off until one succeeds.
    if (diagnosticsDeletionResult.value() == false) {
        return;
    }
    MachineState::set(true, MachineState::Key::localDiagnosticsEnabled);
    diagnosticsDeletionResult.set(std::nullopt);
    // With a journal open there is nothing to do. While a deletion is running only the marker is
    // stored, and the end of that deletion opens the journal.
    if (diagnostics || diagnosticsErasing.value() > 0 || !didStart_ || didShutDown_) {
        return;
    }
    openDiagnostics();
    recordDiagnosticsStart();
}

// An open journal is stopped and erased asynchronously; without one the folder is removed
// directly. The completion receives the result in both cases.
void DockManager::eraseLocalDiagnostics(std::function<void(bool deleted)> completion) {
    diagnosticsDeletionResult.set(std::nullopt);
    const Path folder = diagnosticsFolder();
    platform::Platform &live = platform::Platform::current();
    platform::MainLoop *loop = live.mainLoop.get();
    if (diagnostics) {
        // Detached first, so nothing more is recorded through the member while the journal is
        // being erased.
        const std::shared_ptr<DockDiagnostics> detached = std::exchange(diagnostics, nullptr);
        // Counts deletions in flight. With two running, the first to finish lowers 2 to 1 and
        // opens nothing; the second reaches 0 and may start the fresh journal.
        diagnosticsErasing.set(diagnosticsErasing.value() + 1);
        const auto finish = [weak = weak_from_this(),
                             completion = std::move(completion)](bool deleted) {
            if (const auto manager = weak.lock()) {
                manager->diagnosticsErasing.set(manager->diagnosticsErasing.value() - 1);
                manager->recordDiagnosticsDeletion(deleted);
                // Deleting while recording is on starts a fresh journal at once. Read-only mode
                // begun meanwhile keeps it closed.
                if (deleted && manager->diagnosticsErasing.value() == 0 && !manager->diagnostics &&
                    recordingWanted() && !manager->didShutDown_) {
                    manager->openDiagnostics();
                    manager->recordDiagnosticsStart();
                }
            }
            if (completion) {
                completion(deleted);
            }
        };
        // The result goes through the main loop, so the manager's state changes there and not
        // wherever the journal calls back. Without a loop it is handled at once.
        detached->stopAndErase([loop, finish](bool deleted) {
            if (loop) {
                loop->post([finish, deleted] { finish(deleted); });
            } else {
                finish(deleted);
            }
        });
        return;
    }
    bool deleted = false;
    if (live.files) {
        // Never follows a link: a linked folder loses the link only.
        (void)live.files->remove(folder, true);
        const auto facts = live.files->facts(folder, false);
        // Success is judged by looking again, not by the result of remove: a folder that was never
        // there counts as deleted, and a failed look counts as not deleted.
        deleted = facts && !facts->exists;
    }
    recordDiagnosticsDeletion(deleted);
    if (completion) {
        if (loop) {
            // Posted, so the completion runs after this method has returned.
            loop->post([completion = std::move(completion), deleted] { completion(deleted); });
        } else {
            completion(deleted);
        }
    }
}

void DockManager::recordDiagnosticsDeletion(bool deleted) {
    if (deleted) {
        diagnosticsDeletionResult.set(true);
        return;
    }
    // Turns recording off for later launches too, and the stored false result makes
    // setLocalDiagnostics refuse to turn it on until a new deletion has been started.
    MachineState::set(false, MachineState::Key::localDiagnosticsEnabled);
    diagnosticsDeletionResult.set(false);
    announce(StringTables::lookup(
        "The event history could not be fully deleted. Recording is off. Some data may remain "
        "on this Mac. Try Delete Event History again. If it still fails, contact support."));
}

} // namespace moorlane
