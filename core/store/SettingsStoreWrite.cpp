// The store's own writes of the settings file under the folder lock, its load
// with a report of what was left out, kept or moved aside, and the decode of
// bytes from no file.
#include "core/settings/DockSettings.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/store/SettingsStoreLoadReport.h"
#include "core/store/StorePaths.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace moorlane {

namespace {

using storepaths::beside;
using storepaths::folderOf;

using LockedFolder = SettingsFileLock::LockedFolder;

// "settings.corrupt-" + whole Unix seconds + ".json"; a clock reading that no
// integer holds counts as 0.
std::string corruptCopyName(double wallSeconds) {
    return "settings.corrupt-" + std::to_string(storepaths::wholeSeconds(wallSeconds)) + ".json";
}

void refuseOversized(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(SettingsStore::maxFileSize)) {
        throw SettingsStore::StoreError::tooLarge(static_cast<std::int64_t>(bytes.size()));
    }
}

SettingsStore::LoadReport corruptReport(std::optional<Url> movedTo) {
    return SettingsStore::LoadReport{SettingsStore::LoadResult::corrupt(std::move(movedTo))};
}

SettingsStore::LoadReport missingReport() {
    return SettingsStore::LoadReport{SettingsStore::LoadResult::missing()};
}

} // namespace

SettingsStore::Decoded SettingsStore::decode(std::span<const std::uint8_t> bytes) {
    SettingsReader::DecodedDocument document =
        SettingsReader::decodeDocument(bytes, SettingsReader::unboundSource(), defaultTabName);
    return Decoded{std::move(document.settings), document.dropped};
}

bool SettingsStore::needsWriteBack(std::span<const std::uint8_t> bytes) {
    try {
        const Decoded first = decode(bytes);
        const Decoded second = decode(bytes);
        return !(first.settings == second.settings);
    } catch (const std::exception &) {
        return false;
    }
}

SettingsStore::SettingsStore(Url url, const SettingsFileLock::Services &services,
                             const platform::MainLoop &mainLoop)
    : url_(std::move(url)), services_(services), mainLoop_(&mainLoop) {}

double SettingsStore::plainWriteTimeout() const {
    // The main thread never waits for another writer: it would freeze the docks.
    return mainLoop_ != nullptr && mainLoop_->isMainThread() ? 0.0 : writeTimeout;
}

void SettingsStore::replace(std::span<const std::uint8_t> bytes, const Url &file,
                            const LockedFolder &folder,
                            const std::function<void()> &finalCheck) const {
    // A 0600 temporary file, flushed, renamed over the name and the folder
    // flushed: the file is never world-readable and never half written, and
    // the folder opened must be the one locked.
    SettingsMigration::replaceAtomically(services_.files, bytes, file, folder, finalCheck);
}

void SettingsStore::write(std::span<const std::uint8_t> bytes) const {
    refuseOversized(bytes);
    // Resolved once, so that the folder locked is the folder of the file
    // replaced even if the link changes meanwhile.
    const Url resolved = resolvingLinks(services_.files, url_);
    SettingsFileLock::withExclusiveAccessToFolders(
        services_, {Path(folderOf(resolved.filePath()))}, true, plainWriteTimeout(),
        [&](const std::vector<LockedFolder> &locked) {
            replace(bytes, resolved, locked.front(), [] {});
        });
}

void SettingsStore::write(std::span<const std::uint8_t> bytes,
                          std::optional<std::span<const std::uint8_t>> replacing,
                          double timeout) const {
    refuseOversized(bytes);
    platform::Files &files = services_.files;
    const Url resolved = resolvingLinks(files, url_);
    const std::string path = resolved.filePath();
    SettingsFileLock::withExclusiveAccessToFolders(
        services_, {Path(folderOf(path))}, true, timeout,
        [&](const std::vector<LockedFolder> &locked) {
            auto there = files.facts(path, false);
            if (!there) {
                throw FileReadError::opening(there.error().code);
            }
            if (!there->exists) {
                if (replacing) {
                    throw StoreError::conflict();
                }
                // Linked to the name only while it is still free, so a file
                // that appears meanwhile (a writer outside the lock) is kept.
                try {
                    SettingsMigration::publishExclusive(files, bytes, resolved, locked.front(),
                                                        [] {});
                } catch (const SettingsMigration::TargetAppeared &) {
                    throw StoreError::conflict();
                }
                return;
            }
            const BoundRead current = readWithBinding(files, resolved);
            if (!replacing || !sameBytes(current.bytes, *replacing)) {
                throw StoreError::conflict();
            }
            // Right before the rename the name must still lead to the file whose
            // bytes were compared; an editor that saved by rename meanwhile
            // keeps its file.
            replace(bytes, resolved, locked.front(), [&] {
                auto now = files.facts(path, false);
                if (!now || !now->exists || !now->isRegular ||
                    now->identity !=
                        platform::FileIdentity{current.binding.device, current.binding.inode}) {
                    throw StoreError::conflict();
                }
            });
        });
}

void SettingsStore::save(const DockSettings &settings) const { write(encode(settings)); }

SettingsStore::LoadReport SettingsStore::loadedReport(std::span<const std::uint8_t> bytes) const {
    Decoded decoded = decode(bytes);
    std::optional<Url> unreadCopy;
    if (decoded.dropped > 0) {
        unreadCopy = keepCopy(bytes, unreadCopyName(services_.clock.wall()), false);
    }
    std::optional<Url> before10Copy = keepBefore10CopyIfNeeded(bytes);
    return LoadReport{LoadResult::loaded(std::move(decoded.settings)), decoded.dropped,
                      std::move(unreadCopy), std::move(before10Copy),
                      Bytes(bytes.begin(), bytes.end())};
}

SettingsStore::LoadReport SettingsStore::loadReporting() const {
    platform::Files &files = services_.files;
    try {
        auto there = files.facts(url_.filePath(), true);
        if (there && !there->exists) {
            return missingReport();
        }
        try {
            const BoundRead read = readWithBinding(files, url_);
            return loadedReport(read.bytes);
        } catch (const std::exception &) {
            // Unreadable or undecodable: judged again under the lock below.
        }
        if (willRecoverUnreadable) {
            willRecoverUnreadable();
        }
        return recoverUnreadable();
    } catch (const std::exception &) {
        return corruptReport(std::nullopt);
    }
}

SettingsStore::LoadReport SettingsStore::recoverUnreadable() const {
    platform::Files &files = services_.files;
    const Url outside = resolvingLinks(files, url_);
    try {
        // Never waits: a writer holding the lock is about to leave a good
        // file, and the next load will read it.
        return SettingsFileLock::withExclusiveAccessToFolders(
            services_, {Path(folderOf(outside.filePath()))}, true, 0.0,
            [&](const std::vector<LockedFolder> &) -> LoadReport {
                const Url resolved = resolvingLinks(files, url_);
                const std::string path = resolved.filePath();
                auto there = files.facts(path, false);
                if (there && !there->exists) {
                    return missingReport();
                }
                if (folderOf(path) != folderOf(outside.filePath())) {
                    // The link was changed meanwhile: this folder is not locked.
                    return corruptReport(std::nullopt);
                }
                std::optional<BoundRead> read;
                try {
                    read = readWithBinding(files, resolved);
                } catch (const std::exception &) {
                    // Not read whole (no permission, not a regular file, grown
                    // past the limit, replaced while read): its bytes may be
                    // good, so it stays where it is.
                    return corruptReport(std::nullopt);
                }
                try {
                    // A writer that held the lock has finished meanwhile.
                    return loadedReport(read->bytes);
                } catch (const std::exception &) {
                }
                // A document of the tabs schema that this version cannot
                // decode stays for the version that can.
                if (SettingsReader::hasTabsSchemaName(read->bytes)) {
                    return corruptReport(std::nullopt);
                }
                // Only the file whose bytes failed is moved, and never over an
                // earlier corrupt copy.
                auto now = files.facts(path, false);
                if (!now || !now->exists || !now->isRegular ||
                    now->identity !=
                        platform::FileIdentity{read->binding.device, read->binding.inode}) {
                    return corruptReport(std::nullopt);
                }
                const Url aside = beside(resolved, corruptCopyName(services_.clock.wall()));
                if (!files.renameNoReplace(path, aside.filePath()).ok()) {
                    return corruptReport(std::nullopt);
                }
                return corruptReport(aside);
            });
    } catch (const std::exception &) {
        return corruptReport(std::nullopt);
    }
}

SettingsStore::LoadResult SettingsStore::load() const { return loadReporting().result; }

} // namespace moorlane
