#include "core/store/SettingsMigration.h"

#include "core/foundation/Sha256.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace moorlane {

namespace {

using storepaths::beside;
using storepaths::folderOf;

using LockedFolder = SettingsFileLock::LockedFolder;
using StoreError = SettingsStore::StoreError;

constexpr auto readLimit = static_cast<std::size_t>(SettingsStore::maxFileSize);
constexpr mode_t keptMode = 0600;

Url withSuffix(const Url &file, const std::string &suffix) {
    return SettingsLocation::fileReference(file.filePath() + suffix);
}

bool isCopyable(SettingsRead::Outcome::Kind kind) {
    return kind == SettingsRead::Outcome::Kind::ready ||
           kind == SettingsRead::Outcome::Kind::upgradePending;
}

// The source bytes of a read and the file they came from.
struct Source {
    const Bytes *bytes = nullptr;
    Url url;
};

std::optional<Source> sourceOf(const SettingsRead &read) {
    const SettingsLocation &location = read.location;
    if (read.effectiveBytes) {
        return Source{&*read.effectiveBytes,
                      read.targetBinding ? read.targetBinding->resolvedURL : location.effectiveURL};
    }
    if (read.legacyBytes) {
        return Source{&*read.legacyBytes,
                      location.resolvedLegacySourceURL.value_or(
                          location.legacySourceURL.value_or(location.requestedURL))};
    }
    return std::nullopt;
}

// The bytes of whatever holds a kept copy's name, links followed, for
// keeping them aside; conflict when they cannot be had.
Bytes looseBytes(platform::Files &files, const Url &copy) {
    auto bytes = files.read(copy.filePath(), readLimit + 1, platform::ReadFrom::start);
    if (!bytes || bytes->size() > readLimit) {
        throw StoreError::conflict();
    }
    return std::move(*bytes);
}

} // namespace

void SettingsMigration::writeTemporary(platform::Files &files, std::span<const std::uint8_t> bytes,
                                       const Url &destination,
                                       const std::optional<LockedFolder> &locked,
                                       const PublishingStep &publish) {
    const std::string path = destination.filePath();
    const std::string folderPath = folderOf(path);
    auto folder = files.openFolder(folderPath);
    if (!folder) {
        throw SettingsFileLock::Failure::unavailable(folder.error().code,
                                                     "cannot open the folder " + folderPath);
    }
    if (locked) {
        auto facts = files.openedFacts(*folder);
        if (!facts || facts->identity.device != locked->device ||
            facts->identity.inode != locked->inode) {
            throw StoreError::conflict();
        }
    }
    // Created exclusively without following links, set to exactly 0600 whatever
    // the umask took, written whole, flushed and closed; any failing step
    // removes it again.
    auto staged = files.stage(*folder, lastPathComponent(path), bytes, keptMode);
    if (!staged) {
        throw SettingsFileLock::Failure::unavailable(
            staged.error().code,
            "cannot write a temporary file in " + folderPath + " for " + lastPathComponent(path));
    }
    // A step that fails or leaves the name in place: the staged file's
    // destructor removes the temporary name.
    publish(*staged);
    staged->discard();
}

void SettingsMigration::replaceAtomically(platform::Files &files,
                                          std::span<const std::uint8_t> bytes,
                                          const Url &destination,
                                          const std::optional<LockedFolder> &locked,
                                          const FinalCheck &finalCheck, const IO &io) {
    writeTemporary(files, bytes, destination, locked, [&](platform::StagedFile &staged) {
        if (io.willPublish) {
            io.willPublish();
        }
        finalCheck();
        if (auto published = files.publish(staged, platform::Publication::replacing); !published) {
            throw SettingsFileLock::Failure::unavailable(
                published.error().code, "cannot replace " + destination.filePath());
        }
    });
}

void SettingsMigration::publishExclusive(platform::Files &files,
                                         std::span<const std::uint8_t> bytes,
                                         const Url &destination,
                                         const std::optional<LockedFolder> &locked,
                                         const FinalCheck &finalCheck, const IO &io) {
    writeTemporary(files, bytes, destination, locked, [&](platform::StagedFile &staged) {
        if (io.willPublish) {
            io.willPublish();
        }
        finalCheck();
        if (io.willLink) {
            io.willLink();
        }
        if (auto published = files.publish(staged, platform::Publication::exclusive); !published) {
            if (published.error().code == EEXIST) {
                throw TargetAppeared();
            }
            throw SettingsFileLock::Failure::unavailable(published.error().code,
                                                         "cannot create " + destination.filePath());
        }
    });
}

Url SettingsMigration::recoveryCopyURL(const SettingsTargetBinding &binding) {
    return withSuffix(binding.resolvedURL, ".bak");
}

void SettingsMigration::checkpoint(platform::Files &files, const SettingsRead &read,
                                   const LockedFolder &locked, const FinalCheck &finalCheck,
                                   const TargetEvaluator &evaluate) {
    if (!isCopyable(read.outcome.kind()) || !read.effectiveBytes || !read.targetBinding ||
        !read.settings) {
        throw StoreError::conflict();
    }
    const Bytes &current = *read.effectiveBytes;
    const Url copy = recoveryCopyURL(*read.targetBinding);
    finalCheck();

    if (!SettingsReader::fileIsPresent(files, copy.filePath())) {
        publishExclusive(files, current, copy, locked, finalCheck);
        return;
    }

    std::optional<Bytes> existing;
    try {
        existing = recoveryBytes(files, copy);
    } catch (const StoreError &error) {
        if (error.kind() != StoreError::Kind::notReadable) {
            throw;
        }
    }
    bool usable = false;
    if (existing) {
        const SettingsRead evaluated = evaluate(*existing, read.location);
        usable = isCopyable(evaluated.outcome.kind()) && evaluated.settings &&
                 evaluated.settings->documentID == read.settings->documentID;
    }
    if (usable && sameBytes(*existing, current)) {
        return;
    }
    if (!usable) {
        // A copy of another document, of a later version, damaged, or with
        // the wrong owner or mode. Left in place it would refuse every later
        // commit for good, so its bytes are kept aside first; only then may
        // the recovery name take the current bytes.
        if (!existing) {
            existing = looseBytes(files, copy);
        }
        const Url aside = withSuffix(copy, "-" + Sha256::hex(Sha256::hash(*existing)) + ".json");
        try {
            publishExclusive(files, *existing, aside, locked, [] {});
        } catch (const TargetAppeared &) {
            // Named by its digest: the same bytes were kept aside before.
        }
        if (!sameBytes(looseBytes(files, aside), *existing)) {
            throw StoreError::conflict();
        }
    }
    const Bytes expected = *existing;
    replaceAtomically(files, current, copy, locked, [&] {
        finalCheck();
        // Another writer must not have put something else there meanwhile.
        const Bytes now = usable ? recoveryBytes(files, copy) : looseBytes(files, copy);
        if (!sameBytes(now, expected)) {
            throw StoreError::conflict();
        }
    });
}

Bytes SettingsMigration::recoveryBytes(platform::Files &files, const Url &copy) {
    const std::string path = copy.filePath();
    auto facts = files.facts(path, false);
    if (!facts || !facts->exists || !facts->isRegular || facts->uid != geteuid() ||
        facts->mode != keptMode) {
        throw StoreError::notReadable();
    }
    SettingsStore::BoundRead read = SettingsStore::readWithBinding(files, copy);
    if (read.binding.resolvedURL.filePath() != path ||
        read.binding.device != facts->identity.device ||
        read.binding.inode != facts->identity.inode) {
        throw StoreError::conflict();
    }
    return std::move(read.bytes);
}

std::optional<Url> SettingsMigration::originalBackupURL(const SettingsRead &read) {
    const auto source = sourceOf(read);
    if (!source) {
        return std::nullopt;
    }
    const std::string digest = Sha256::hex(Sha256::hash(*source->bytes));
    const std::string name = lastPathComponent(source->url.filePath());
    // Named by digest in both cases, so that a later corruption with other
    // bytes gets its own copy instead of failing against the first one.
    if (read.outcome.kind() == SettingsRead::Outcome::Kind::recoveryRequired) {
        return beside(source->url, name + ".corrupt-" + digest + ".bak");
    }
    return beside(source->url, name + ".before-tabs-v5-" + digest + ".json");
}

void SettingsMigration::preserveOriginalExclusively(platform::Files &files,
                                                    const SettingsRead &read,
                                                    const std::vector<Path> &folders,
                                                    const std::vector<LockedFolder> &locked) {
    const auto url = originalBackupURL(read);
    const auto source = sourceOf(read);
    if (!url || !source) {
        throw StoreError::conflict();
    }
    // Only ever into a folder that the publication holds locked.
    const std::string folder = folderOf(url->filePath());
    const auto match = std::find_if(folders.begin(), folders.end(), [&](const Path &candidate) {
        return candidate.native() == folder;
    });
    const auto index = static_cast<std::size_t>(match - folders.begin());
    if (match == folders.end() || index >= locked.size()) {
        throw StoreError::conflict();
    }
    if (!SettingsReader::fileIsPresent(files, url->filePath())) {
        try {
            publishExclusive(files, *source->bytes, *url, locked[index], [] {});
        } catch (const TargetAppeared &) {
            // Another writer kept the same original first; proved below.
        }
    }
    verifyOriginalBackup(files, read);
}

void SettingsMigration::verifyOriginalBackup(platform::Files &files, const SettingsRead &read) {
    const auto url = originalBackupURL(read);
    const auto source = sourceOf(read);
    if (!url || !source) {
        throw StoreError::conflict();
    }
    const Bytes &expected = *source->bytes;
    const std::string path = url->filePath();
    auto opened = files.openForReading(path, false);
    if (!opened) {
        throw StoreError::conflict();
    }
    auto facts = files.openedFacts(*opened);
    if (!facts || !facts->isRegular || facts->mode != keptMode || facts->size != expected.size()) {
        throw StoreError::conflict();
    }
    // One byte more than expected shows a copy that grew.
    auto bytes = files.readOpened(*opened, expected.size() + 1, platform::ReadFrom::start);
    if (!bytes || !sameBytes(*bytes, expected)) {
        throw StoreError::conflict();
    }
    auto named = files.facts(path, false);
    if (!named || !named->exists || !named->isRegular || named->mode != keptMode ||
        named->identity != facts->identity) {
        throw StoreError::conflict();
    }
}

} // namespace moorlane
