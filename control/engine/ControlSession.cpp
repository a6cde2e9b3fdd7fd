#include "control/engine/ControlSession.h"

#include "control/engine/ControlEngine.h"
#include "control/engine/TransferOperations.h"
#include "control/foundation/Coerce.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/TextFold.h"
#include "control/store/EnvironmentSnapshot.h"
#include "control/store/SettingsHistory.h"
#include "core/settings/SettingsEncoding.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"
#include "foundation/Sha256.h"
#include "foundation/Unicode.h"
#include "platform/files/Files.h"

#include <future>
#include <optional>
#include <random>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace moorlane {

namespace {

std::chrono::system_clock::time_point wallTime(const SettingsFileLock::Services &services) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(services.clock.wall())));
}

std::string describe(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "an unknown error";
    }
}

// The result of a bind or load that failed: its ControlError as it is, any other failure as
// settings_unreadable ("The settings cannot be located: ..." for `what` "located").
ControlResult unreachable(const std::string &operation, std::string_view what) {
    try {
        throw;
    } catch (const ControlError &error) {
        return ControlResult(operation, error);
    } catch (...) {
        return ControlResult(operation,
                             ControlError(ControlErrorCode::settingsUnreadable,
                                          "The settings cannot be " + std::string(what) + ": " +
                                              describe(std::current_exception()) + ".",
                                          "Nothing was changed."));
    }
}

void defaultSleep(std::chrono::microseconds pause) { std::this_thread::sleep_for(pause); }

std::int64_t defaultRandom(std::int64_t low, std::int64_t high) {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::int64_t>(low, high)(engine);
}

// A name of more than 80 characters is shown shortened everywhere.
std::string displayedName(std::string_view operation) {
    return TextFold::shown(unicode::repairUtf8(operation), 80);
}

} // namespace

// What one call keeps across its attempts.
struct ControlSession::Call {
    // The name as given, which the engine shortens the same way for its own messages.
    std::string given;
    std::string operation;
    const OperationSpec *spec = nullptr;
    std::shared_ptr<EnvironmentSnapshot> environment;
    std::optional<SettingsLocation> location;
    std::unique_ptr<SettingsHistory> history;
    bool tabBound = false;
};

struct ControlSession::Ahead {
    // The recovery copy, when the copy beside the file holds other bytes.
    std::optional<CommitAhead> copy;
    // Declared last: ended first.
    std::future<std::optional<SettingsHistory::Staged>> state;

    // Starts writing the state before the change on a thread of its own, once.
    void stageState(const Call &call, std::span<const std::uint8_t> previous,
                    std::chrono::system_clock::time_point at) {
        if (state.valid()) {
            return;
        }
        try {
            state = std::async(std::launch::async, [&call, previous, at] {
                return call.history->stage(previous, call.operation, at);
            });
        } catch (const std::system_error &) {
            // No thread to be had: staged once the new bytes are.
        }
    }
};

ControlSession::ControlSession(ControlStore store, std::shared_ptr<ControlEnvironment> environment,
                               bool dryRun)
    : store(std::move(store)), environment(std::move(environment)), dryRun(dryRun),
      sleep(defaultSleep), random(defaultRandom) {}

ControlResult ControlSession::run(std::string_view operation, const JSONObject &arguments,
                                  const ArgumentTexts &texts) const {
    const OperationSpec *spec = OperationTable::find(operation);
    if (spec == nullptr || spec->effect == OperationSpec::Effect::read) {
        return attempt(std::string(operation), arguments, texts);
    }
    const JSONValue *flag = arguments["dry_run"];
    const bool asked = flag != nullptr && Coerce::boolean(*flag).value_or(false);
    if (dryRun || asked) {
        ControlSession copy = *this;
        copy.dryRun = true;
        return copy.attempt(std::string(operation), arguments, texts);
    }
    return attempt(std::string(operation), arguments, texts);
}

ControlResult ControlSession::attempt(const std::string &operation, const JSONObject &arguments,
                                      const ArgumentTexts &texts) const {
    Call call;
    call.given = unicode::repairUtf8(operation);
    call.operation = displayedName(operation);
    call.environment = std::make_shared<EnvironmentSnapshot>(environment);
    call.spec = OperationTable::find(call.operation);
    try {
        call.location = store.bind();
    } catch (...) {
        return unreachable(call.operation, "located");
    }
    call.history = std::make_unique<SettingsHistory>(store.services().files, *call.location);
    call.tabBound = call.spec != nullptr && call.spec->bindsTabs();
    ControlResult result = attemptOnce(call, arguments, texts);
    // Every call reads the desktop (what this process may do is judged on it): a refused
    // description is named once, here, whatever else the call reports.
    if (const auto reason = call.environment->displaysUnavailableReason()) {
        result.desktopNotice = ControlEnvironment::desktopNotice(*reason);
        if (result.ok()) {
            result.warnings.insert(result.warnings.begin(), *result.desktopNotice);
        }
    }
    return result;
}

ControlResult ControlSession::attemptOnce(Call &call, const JSONObject &arguments,
                                          const ArgumentTexts &texts) const {
    const int total = call.tabBound ? 1 : std::max(1, attempts);
    std::optional<ControlError> lastConflict;
    for (int k = 0; k < total; ++k) {
        if (k > 0) {
            // Writers that met head-on spread out: 2 to 20 ms before the second attempt,
            // 4 to 40 ms before the third.
            const std::int64_t d = 2000 + random(0, 18000);
            sleep(std::chrono::microseconds(k * d));
        }
        std::optional<ControlStore::Snapshot> loaded;
        try {
            loaded.emplace(store.load(*call.environment, *call.location));
        } catch (...) {
            return unreachable(call.operation, "loaded");
        }
        ControlStore::Snapshot &snapshot = *loaded;

        // The engine only reads the context: the file's bytes and the read are lent to it and
        // taken back for the commit, never copied. The bytes are the read's own.
        std::optional<Bytes> SettingsRead::*const lentBytes = snapshot.read.effectiveBytes
                                                                  ? &SettingsRead::effectiveBytes
                                                                  : &SettingsRead::legacyBytes;
        ControlContext context(store.url().filePath(), snapshot.fileExists, dryRun,
                               snapshot.repairs, {}, std::move(snapshot.read.*lentBytes),
                               snapshot.dropped);
        context.read = std::move(snapshot.read);
        context.writeRefusal = snapshot.writeRefusal;
        // What a commit writes of the file as read, the recovery copy and the state before the
        // change, is written once the operation knows that it changes the settings, while it
        // checks the result and the commit encodes it. Declared after the context, whose bytes
        // they write, so that they end first.
        Ahead ahead;
        context.changing = [&] {
            const std::optional<Bytes> &bytes = context.settingsBytes;
            if (!bytes) {
                return;
            }
            if (lentBytes == &SettingsRead::effectiveBytes && context.read &&
                context.read->targetBinding) {
                ahead.copy.emplace(store.services().files, *context.read->targetBinding, *bytes);
            }
            ahead.stageState(call, *bytes, wallTime(store.services()));
        };
        if (call.operation == "undo" || call.operation == "list_history") {
            // With the state a killed call staged for the file in place, which the next commit
            // stores.
            std::optional<std::span<const std::uint8_t>> current;
            if (lentBytes == &SettingsRead::effectiveBytes && context.settingsBytes) {
                current = *context.settingsBytes;
            }
            context.history = call.history->snapshots(&store.services().processes, current);
            if (auto unreadable = call.history->unreadable()) {
                context.historyUnreadable = std::move(unreadable->reason);
            }
        }

        ControlEngine engine(call.environment, style, handlers);
        // The loaded document is needed again only to record a state that has no bytes.
        DockSettings changed =
            context.settingsBytes ? std::move(snapshot.settings) : snapshot.settings;
        // The read keeps the settings as loaded, so the operation changes `changed` itself,
        // which is dropped when it fails.
        if (snapshot.settingsAsRead && context.read->settings) {
            context.loaded = &*context.read->settings;
        }
        ControlResult result = engine.execute(call.given, arguments, changed, context, texts);
        snapshot.read = std::move(*context.read);
        snapshot.read.*lentBytes = std::move(context.settingsBytes);

        if (!result.ok() || !result.changed) {
            return result.dryRun ? result : openingPresetTargets(std::move(result));
        }
        if (result.dryRun) {
            return result;
        }
        if (snapshot.startedWithoutDisplays) {
            return ControlResult(
                call.operation,
                ControlError(ControlErrorCode::displaysUnavailable,
                             "No display is visible to this process and there is no settings "
                             "file yet; the first settings file would be created without any "
                             "dock.",
                             "Nothing was written. Make sure a display is attached and that this "
                             "runs in the logged-in desktop session, or start Moorlane once (it "
                             "creates the file); then call again.",
                             JSONObject{{"settings_file",
                                         ControlStore::shownPath(store.url().filePath())}}));
        }

        try {
            result = commitAndRecord(call, snapshot, std::move(changed), std::move(result), ahead);
        } catch (const ControlStore::LockBusy &busy) {
            return ControlResult(call.operation, busy.error);
        } catch (const ControlError &error) {
            if (error.code != ControlErrorCode::conflict) {
                return ControlResult(call.operation, error);
            }
            if (call.tabBound) {
                return ControlResult(
                    call.operation,
                    ControlError(ControlErrorCode::conflict,
                                 "The settings changed while this call ran; the change was bound "
                                 "to the tab and revision it started from.",
                                 "Nothing was changed. Make a new call to address the new state.",
                                 error.details));
            }
            lastConflict = error;
            continue;
        } catch (...) {
            return ControlResult(call.operation,
                                 ControlError(ControlErrorCode::writeFailed,
                                              "The settings cannot be saved: " +
                                                  describe(std::current_exception()) + ".",
                                              "Nothing was changed."));
        }
        return openingPresetTargets(std::move(result));
    }
    return ControlResult(call.operation,
                         ControlError(lastConflict->code,
                                      "The settings file was changed by another program " +
                                          std::to_string(std::max(1, attempts)) +
                                          " times in a row while this call ran.",
                                      lastConflict->hint, lastConflict->details));
}

ControlResult ControlSession::commitAndRecord(Call &call, const ControlStore::Snapshot &snapshot,
                                              DockSettings changed, ControlResult result,
                                              Ahead &ahead) const {
    const SettingsFileLock::Services &services = store.services();
    platform::Files &files = services.files;

    // The file as it was is staged beside it now and takes its name only once the commit
    // succeeded: a failed call leaves the copy of an earlier import as it was.
    std::optional<platform::StagedFile> stagedCopy;
    std::string copyPath;
    const std::string folder = storepaths::folderOf(
        SettingsStore::resolvingLinks(files, snapshot.read.location.effectiveURL).filePath());
    if (result.backupName && snapshot.bytes()) {
        copyPath = appendingPathComponent(folder, *result.backupName);
        if (auto opened = files.openFolder(folder)) {
            if (auto staged = files.stage(*opened, *result.backupName, *snapshot.bytes(), 0600)) {
                stagedCopy.emplace(std::move(*staged));
            }
        }
    }

    // The state before the change, recorded inside the publication under the settings folder
    // lock, so that numbers are unique and follow the commits. Its failure never fails the
    // publication, which has already put the new file in place.
    std::optional<std::string> historyFailure;
    std::optional<Bytes> encodedPrevious;
    const Bytes *previous = snapshot.bytes() ? &*snapshot.bytes() : nullptr;
    if (!previous) {
        try {
            encodedPrevious = SettingsStore::encode(snapshot.settings);
            previous = &*encodedPrevious;
        } catch (...) {
            historyFailure = describe(std::current_exception());
        }
    }
    Bytes encoded;
    const Bytes *written = &encoded;
    const auto now = [&] { return wallTime(services); };
    SettingsMigration::IO io;
    // The commit gives back only the bytes written.
    io.keepsWrittenSettings = false;
    io.commitAhead = ahead.copy ? &*ahead.copy : nullptr;
    // The state before the change is written while the new bytes are encoded and checked, on a
    // thread of its own, as the disk syncs it beside the commit's own files; the record under
    // the lock only names it.
    std::optional<SettingsHistory::Staged> stagedState;
    const auto stagedAt = now();
    if (previous != nullptr) {
        ahead.stageState(call, *previous, stagedAt);
    }
    std::optional<Sha256::Digest> writtenDigest;
    io.aheadOfTheLock = [&](const Sha256::Digest &digest) {
        writtenDigest = digest;
        if (previous == nullptr) {
            return;
        }
        stagedState = ahead.state.valid()
                          ? ahead.state.get()
                          : call.history->stage(*previous, call.operation, stagedAt);
        if (stagedState) {
            stagedState->naming(*written, digest);
        }
    };
    // The file the new one replaces: a killed writer may have staged its state for it.
    const std::optional<std::span<const std::uint8_t>> replaced =
        snapshot.read.effectiveBytes
            ? std::optional<std::span<const std::uint8_t>>(*snapshot.read.effectiveBytes)
            : std::nullopt;
    // Once the write goes ahead, under the lock and before the new file takes its place. The
    // state a killed writer left for the file in place is stored first, while that file is
    // still there to be told by: a kill of this call after its own rename then loses neither.
    // This call's state must be on disk, named by what the change writes, before the file is
    // replaced, so that a kill after the replacement still leaves it for the next call. One
    // that could not be staged ahead (its folder not there yet) is staged now, the folder made.
    std::function<void()> keepCopies;
    std::function<void()> takeBackCopies;
    // A publication refused after willWrite: the copies kept for it go again.
    io.refused = [&] {
        if (takeBackCopies) {
            takeBackCopies();
        }
    };
    io.willWrite = [&] {
        if (keepCopies) {
            keepCopies();
        }
        call.history->sweepLeftovers(services.processes, replaced);
        if (previous == nullptr || (stagedState && (stagedState->file || stagedState->failure))) {
            return;
        }
        stagedState = call.history->stage(*previous, call.operation, stagedAt, true);
        if (stagedState) {
            stagedState->naming(*written, writtenDigest ? *writtenDigest : Sha256::hash(*written));
        }
    };
    io.didPublish = [&] {
        // Under the settings folder lock, as the publication's own sweep: what killed writers
        // left of the copy kept before an import.
        SettingsMigration::sweepTemporaryFiles(
            files, services.processes, Path(folder), [](std::string_view destination) {
                return destination == TransferOperations::backupName;
            });
        if (previous == nullptr) {
            return;
        }
        if (auto failure = call.history->record(*previous, call.operation, *written, now(),
                                                std::move(stagedState))) {
            historyFailure = std::move(failure->reason);
        }
    };

    // A history folder made for a write that then failed goes again, once its staged state has
    // (a folder that holds anything stays).
    struct FolderMadeForAFailedWrite {
        std::optional<SettingsHistory::Staged> &staged;
        platform::Files &files;
        const Url &folder;
        bool committed = false;
        ~FolderMadeForAFailedWrite() {
            if (!committed && staged && staged->madeFolder) {
                staged.reset();
                (void)files.remove(folder.filePath(), false);
            }
        }
    } madeFolder{stagedState, files, call.history->directory};
    store.commit(snapshot, lockTimeout, [&](const ControlStore::KeptCopies &copies) {
        keepCopies = copies.keep;
        takeBackCopies = copies.takeBack;
        if (result.replacement) {
            written = &*result.replacement;
            return SettingsMigration::commitBytes(services, *written, snapshot.read, lockTimeout,
                                                  io);
        }
        return SettingsMigration::commitEncoding(
            services, snapshot.read, lockTimeout,
            [&]() -> const Bytes & {
                try {
                    // A file that is exactly what its settings encode to holds the presets'
                    // text, which an edit that left them alone takes as it is.
                    const std::optional<WrittenPresets> written = snapshot.read.writtenPresets();
                    encoded = written ? SettingsEncoding::encode(changed, *written)
                                      : SettingsStore::encode(changed);
                } catch (...) {
                    throw ControlStore::controlError(std::current_exception());
                }
                // Only the bytes are wanted from here on: the settings go before the check of
                // the new bytes decodes a document of its own.
                const DockSettings released = std::move(changed);
                return encoded;
            },
            io);
    });
    madeFolder.committed = true;

    if (result.backupName && snapshot.bytes()) {
        if (stagedCopy && files.publish(*stagedCopy, platform::Publication::replacing)) {
            result.payload.set("previous_settings_file", ControlStore::shownPath(copyPath));
            result.summary +=
                " The settings file as it was is kept next to it as " + *result.backupName + ".";
        } else {
            result.warnings.push_back("The settings file as it was could not be copied to " +
                                      *result.backupName + " next to it; " + style.name("undo") +
                                      " still takes the import back.");
        }
    }
    if (historyFailure) {
        result.warnings.push_back(
            "The change was saved, but the state before it could not be stored for undo (" +
            *historyFailure + ").");
    }
    return result;
}

ControlResult ControlSession::openingPresetTargets(ControlResult result) const {
    if (!result.ok() || result.dryRun || result.presetTargets.empty()) {
        return result;
    }
    const PresetTargets::Failures failures = environment->openPresetTargets(result.presetTargets);
    const std::int64_t opened = static_cast<std::int64_t>(result.presetTargets.size()) -
                                static_cast<std::int64_t>(failures.missing.size()) -
                                static_cast<std::int64_t>(failures.refused.size());
    result.payload.set("opened", opened);
    if (opened > 0) {
        result.summary += opened == 1 ? " Opened 1 item set to open with this preset."
                                      : " Opened " + std::to_string(opened) +
                                            " items set to open with this preset.";
    }
    const auto joined = [](const std::vector<std::string> &names) {
        std::string text;
        for (const std::string &name : names) {
            text += (text.empty() ? "" : ", ") + name;
        }
        return text;
    };
    if (!failures.missing.empty()) {
        result.payload.set("not_found", JSONValue::strings(failures.missing));
        result.warnings.push_back("Not found, so not opened: " + joined(failures.missing) +
                                  ". They may have been moved or deleted; the user can change "
                                  "what opens with this preset on the page Presets in the "
                                  "settings window.");
    }
    if (!failures.refused.empty()) {
        result.payload.set("not_opened", JSONValue::strings(failures.refused));
        result.warnings.push_back(
            "Not opened because opening would run a program: " + joined(failures.refused) + ".");
    }
    return result;
}

} // namespace moorlane
