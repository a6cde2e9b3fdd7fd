// The commit of a control call: the refusals made before anything is written, the copies kept
// of what the write would lose, and the writer's failures as a control caller reads them.
#include "control/store/ControlStore.h"
#include "foundation/SystemError.h"

#include "control/store/EnvironmentProbe.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"
#include "platform/files/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace moorlane {

namespace {

using Failure = SettingsFileLock::Failure;
using FileReadError = SettingsStore::FileReadError;

// The errno values of a folder that cannot be made or written on the way to the file: an
// existing name in the way (ENOTDIR: a part of the path is a file), no permission, a missing
// part, a read-only volume, a name the file system refuses.
bool isFolderErrno(int code) {
    switch (code) {
    case EEXIST:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ENOENT:
    case EROFS:
    case ENAMETOOLONG:
    case EINVAL:
        return true;
    default:
        return false;
    }
}

} // namespace

ControlError ControlStore::failed(const std::string &what, const Url &target,
                                  const std::string &reason) const {
    const std::optional<std::string> container = probe_->containerDirectory();
    std::string hint = container ? "This process runs in the App Sandbox (container " +
                                       shownPath(*container) +
                                       "): it can write only inside that container. Nothing was "
                                       "changed."
                                 : "Check the permissions of the file and its folder. Nothing "
                                   "was changed.";
    return ControlError(ControlErrorCode::writeFailed,
                        what + ": " + shownPath(target.filePath()) + " (" + reason + ").",
                        std::move(hint), settingsFileDetail());
}

ControlError ControlStore::folderError(const std::string &folder, int code) const {
    // Worded from the nearest part of the path that exists.
    std::string path = folder;
    auto facts = services_.files.facts(path, true);
    while (path != "/" && !path.empty() && (!facts || !facts->exists)) {
        path = deletingLastPathComponent(path);
        facts = services_.files.facts(path, true);
    }
    // Nothing had to be created: writing into the folder itself failed, and its own reason
    // (no permission, a read-only volume) says why.
    if (path == folder && facts && facts->isDirectory) {
        return failed("The settings folder cannot be written",
                      SettingsLocation::fileReference(folder), SystemError::textOf(code));
    }
    const std::string reason = facts && facts->exists && facts->isDirectory
                                   ? "no permission to create a folder in " + shownPath(path)
                                   : shownPath(path) + " is a file, not a folder";
    return ControlError(ControlErrorCode::writeFailed,
                        "The settings folder cannot be created: " + shownPath(folder) + " (" +
                            reason + ").",
                        "Check that every part of the path before the file name is a folder you "
                        "may write to. Nothing was changed.",
                        settingsFileDetail());
}

void ControlStore::rethrowWriteFailure(const std::exception_ptr &failure, const Url &target) const {
    const std::string folder = storepaths::folderOf(target.filePath());
    const auto byErrno = [&](int code) {
        if (isFolderErrno(code)) {
            return folderError(folder, code);
        }
        return failed("The settings file cannot be written", target, SystemError::textOf(code));
    };
    try {
        std::rethrow_exception(failure);
    } catch (const SettingsStore::StoreError &error) {
        if (error.kind() == SettingsStore::StoreError::Kind::conflict) {
            throw ControlError(
                ControlErrorCode::conflict,
                "The settings file was changed by another program while this call ran.",
                "Nothing was written. Call again; the operation then applies to the new state.",
                settingsFileDetail());
        }
        throw controlError(std::current_exception());
    } catch (const Failure &error) {
        if (error.kind() == Failure::Kind::busy) {
            throw LockBusy(ControlError(
                ControlErrorCode::conflict, "Another program is still changing the settings file.",
                "Nothing was written. Call again after the other program finishes.",
                settingsFileDetail()));
        }
        // A name the file system refuses for one of the store's files (a copy beside the file)
        // is that file's fault, not the folder's: the failing step names it.
        const std::string_view step = error.what();
        if (error.code() == ENAMETOOLONG && step.starts_with("cannot ")) {
            const std::size_t cause = step.rfind(": ");
            throw failed("The settings file cannot be written", target,
                         std::string(step.substr(0, cause)) + ": " +
                             SystemError::textOf(error.code()));
        }
        throw byErrno(error.code());
    } catch (const FileReadError &error) {
        throw byErrno(error.code());
    } catch (const std::system_error &error) {
        if (error.code().category() == std::generic_category() ||
            error.code().category() == std::system_category()) {
            throw byErrno(error.code().value());
        }
        throw failed("The settings file cannot be written", target, error.what());
    } catch (...) {
        throw controlError(std::current_exception());
    }
}

// Whether the snapshot's bytes are a file from before 1.0, of which a copy is kept.
bool ControlStore::needsBefore10Copy(const Snapshot &snapshot) {
    const SettingsRead &read = snapshot.read;
    if (!snapshot.bytes() || !read.effectiveBytes) {
        return false;
    }
    // A read that may be written decoded its bytes, which are the snapshot's when the two are
    // the same: their top level alone answers then.
    const SettingsRead::Outcome::Kind kind = read.outcome.kind();
    const bool decoded = (kind == SettingsRead::Outcome::Kind::ready ||
                          kind == SettingsRead::Outcome::Kind::upgradePending) &&
                         sameBytes(*snapshot.bytes(), *read.effectiveBytes);
    // Bytes that are exactly what storing their settings writes hold the settings' version as
    // their top-level "version", an integer: one of 3 or more is no document from before 1.0,
    // and a scan of a file near the size limit would only find it again.
    if (decoded && read.storedAsRead && read.settings && read.settings->version >= 3) {
        return false;
    }
    return SettingsStore::isBefore10(*snapshot.bytes(), decoded ? SettingsStore::Parsed::asDocument
                                                                : SettingsStore::Parsed::unknown);
}

// The copies the write would lose: a file from before 1.0, a file whose entries the reader
// dropped. Never replaces a copy.
void ControlStore::keepCopiesOf(const Snapshot &snapshot, bool before10,
                                std::vector<Url> &made) const {
    const SettingsStore store(snapshot.read.location.effectiveURL, services_);
    const auto keep = [&](std::string_view name) {
        bool created = false;
        if (std::optional<Url> kept = store.keepCopy(*snapshot.bytes(), name, false, &created);
            kept && created) {
            made.push_back(std::move(*kept));
        }
    };
    if (before10) {
        keep(SettingsStore::before10Name);
    }
    if (snapshot.dropped >= 1) {
        keep(SettingsStore::unreadCopyName(services_.clock.wall()));
    }
}

// The writer was made with the time-out; the commit itself never waits for the lock.
Bytes ControlStore::commit(const Snapshot &snapshot, double /*timeout*/,
                           const Writer &writer) const {
    if (snapshot.writeRefusal) {
        throw *snapshot.writeRefusal;
    }
    platform::Files &files = services_.files;
    const SettingsRead &read = snapshot.read;
    // A linked settings file is written through: the link's target is what is replaced.
    const Url target = SettingsStore::resolvingLinks(files, read.location.effectiveURL);
    const std::string targetPath = target.filePath();

    if (const auto facts = files.facts(targetPath, true); facts && facts->exists) {
        if (!facts->isRegular) {
            throw ControlError(ControlErrorCode::writeFailed,
                               "The settings file cannot be written: " + shownPath(targetPath) +
                                   " is " +
                                   (facts->isDirectory ? "a folder" : "not a regular file") + ".",
                               "Nothing was changed. Pass the path of a file, e.g. "
                               "--settings-file \"$HOME/dock-vezed/settings.json\".",
                               settingsFileDetail());
        }
        // The rename would replace a file whose owner took away the write permission: root's
        // access test passes anyway, so the owner's bit is asked too.
        if ((facts->mode & S_IWUSR) == 0 || ::access(targetPath.c_str(), W_OK) != 0) {
            throw ControlError(ControlErrorCode::writeFailed,
                               "The settings file is write-protected: " + shownPath(targetPath) +
                                   ".",
                               "Nothing was changed. Make the file writable (chmod u+w) if it "
                               "should be changed, or pass another --settings-file.",
                               settingsFileDetail());
        }
    }

    // Only a write that goes ahead keeps them: a refused call leaves the folder as it was. What
    // they are is told now, beside the work before the lock, so that the lock is held no longer.
    bool before10 = false;
    try {
        before10 = needsBefore10Copy(snapshot);
    } catch (const std::exception &) {
        // No copy is kept that cannot be told.
    }
    std::vector<Url> made;
    KeptCopies copies;
    copies.keep = [&] {
        if (!snapshot.bytes()) {
            return;
        }
        try {
            keepCopiesOf(snapshot, before10, made);
        } catch (const std::exception &) {
            // A copy that cannot be kept does not hold up the write.
        }
    };
    copies.takeBack = [&]() noexcept {
        for (const Url &copy : made) {
            (void)files.remove(copy.filePath(), false);
        }
        made.clear();
    };

    try {
        SettingsRead written = writer(copies);
        return std::move(written.effectiveBytes).value_or(Bytes{});
    } catch (...) {
        rethrowWriteFailure(std::current_exception(), target);
    }
}

} // namespace moorlane
