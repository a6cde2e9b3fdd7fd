#include "core/store/SettingsMigration.h"

#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"
#include "foundation/Sha256.h"

#include <unistd.h>

#include <climits>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace moorlane {

namespace {

using storepaths::beside;
using storepaths::folderOf;

using LockedFolder = SettingsFileLock::LockedFolder;
using StoreError = SettingsStore::StoreError;

constexpr auto migrationReadLimit = static_cast<std::size_t>(SettingsStore::maxFileSize);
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

// The bytes of a kept copy that is a regular file, read without following a
// link; nothing when its bytes cannot be had whole (another kind of file, a
// link put there meanwhile, no permission, larger than a settings file).
std::optional<Bytes> regularBytes(platform::Files &files, const Url &copy) {
    auto opened = files.openForReading(copy.filePath(), false);
    if (!opened) {
        return std::nullopt;
    }
    auto facts = files.openedFacts(*opened);
    if (!facts || !facts->isRegular) {
        return std::nullopt;
    }
    auto bytes = files.readOpened(*opened, migrationReadLimit + 1, platform::ReadFrom::start);
    if (!bytes || bytes->size() > migrationReadLimit) {
        return std::nullopt;
    }
    return std::move(*bytes);
}

// Other names one second may need for things kept aside before giving up.
constexpr int maxAsideNumbers = 100;

// Moves whatever holds the recovery copy's name (a folder, a pipe, a socket,
// a link, a file that cannot be read) to "<copy>-<seconds>-<n>" beside it,
// itself and never what it leads to, and never over anything.
void moveAside(platform::Files &files, const Url &copy, double wallSeconds) {
    const std::string path = copy.filePath();
    const std::string stem =
        path + "-" + std::to_string(storepaths::wholeSeconds(wallSeconds)) + "-";
    const std::string step = "cannot move the recovery copy " + path + " aside";
    for (int number = 1; number <= maxAsideNumbers; ++number) {
        const platform::MoveOutcome moved =
            files.renameNoReplace(path, stem + std::to_string(number));
        if (moved.ok()) {
            return;
        }
        if (moved.kind != platform::MoveOutcome::Kind::clash) {
            throw SettingsFileLock::Failure::unavailable(moved.code, step);
        }
    }
    throw SettingsFileLock::Failure::unavailable(EEXIST, step);
}

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// `rest` is `before` + 64 lower-case hexadecimal digits (a SHA-256) + `after`.
bool isDigestBetween(std::string_view rest, std::string_view before, std::string_view after) {
    constexpr std::size_t digestLength = 64;
    return rest.size() == before.size() + digestLength + after.size() && rest.starts_with(before) &&
           rest.ends_with(after) && isLowerHex(rest.substr(before.size(), digestLength));
}

// A copy kept of the original `name` before a conversion or a recovery replaced it.
bool isOriginalCopyName(std::string_view destination, std::string_view name) {
    if (!destination.starts_with(name)) {
        return false;
    }
    const std::string_view rest = destination.substr(name.size());
    return isDigestBetween(rest, ".corrupt-", ".bak") ||
           isDigestBetween(rest, ".before-tabs-v5-", ".json");
}

// Whether the publication writes a file of this name for the settings file
// `name`: the file itself, its recovery copy, or a copy named by a digest.
bool isOwnDestination(std::string_view destination, std::string_view name) {
    if (!destination.starts_with(name)) {
        return false;
    }
    const std::string_view rest = destination.substr(name.size());
    return rest.empty() || rest == ".bak" || isDigestBetween(rest, ".bak-", ".json") ||
           isOriginalCopyName(destination, name);
}

// `rest` is the start of `pattern`, where each '#' of the pattern stands for a lower-case
// hexadecimal digit.
bool startsPattern(std::string_view rest, std::string_view pattern) {
    if (rest.size() > pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const bool matches =
            pattern[i] == '#' ? isLowerHex(rest.substr(i, 1)) : rest[i] == pattern[i];
        if (!matches) {
            return false;
        }
    }
    return true;
}

// Whether `cut` is the start of a name isOwnDestination accepts for `name` (or, with
// `originalsOnly`, isOriginalCopyName): what is left of it in a temporary name cut short.
bool startsOwnDestination(std::string_view cut, std::string_view name, bool originalsOnly) {
    if (cut.size() <= name.size()) {
        return name.starts_with(cut);
    }
    if (!cut.starts_with(name)) {
        return false;
    }
    static const std::string digest(64, '#');
    static const std::string originals[] = {".corrupt-" + digest + ".bak",
                                            ".before-tabs-v5-" + digest + ".json"};
    static const std::string others[] = {".bak", ".bak-" + digest + ".json"};
    const std::string_view rest = cut.substr(name.size());
    const auto starts = [rest](const std::string &pattern) { return startsPattern(rest, pattern); };
    return std::any_of(std::begin(originals), std::end(originals), starts) ||
           (!originalsOnly && std::any_of(std::begin(others), std::end(others), starts));
}

// A temporary name Files made at the longest a name may be: its destination part may have been
// cut short (StagedFile), by up to three bytes more where a UTF-8 sequence would be split.
bool mayBeCutShort(std::string_view entry) { return entry.size() + 3 >= NAME_MAX; }

} // namespace

std::optional<std::int32_t>
SettingsMigration::temporaryWriter(std::string_view entry,
                                   const std::function<bool(std::string_view destination)> &own,
                                   const std::function<bool(std::string_view cut)> &ownCutShort) {
    constexpr std::string_view suffix = ".tmp";
    if (!entry.starts_with('.') || !entry.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view body = entry.substr(1, entry.size() - 1 - suffix.size());
    const auto dot = body.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view destination = body.substr(0, dot);
    if (!own(destination) && !(ownCutShort && mayBeCutShort(entry) && ownCutShort(destination))) {
        return std::nullopt;
    }
    const std::string_view writer = body.substr(dot + 1);
    const auto dash = writer.find('-');
    constexpr std::size_t maxDigits = 10;
    if (dash == std::string_view::npos || dash == 0 || dash > maxDigits || writer[0] == '0') {
        return std::nullopt;
    }
    const std::string_view token = writer.substr(dash + 1);
    const bool tokenOK = !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '-' || c == '_';
    });
    std::int64_t pid = 0;
    for (const char c : writer.substr(0, dash)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        pid = pid * 10 + (c - '0');
    }
    if (!tokenOK || pid > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(pid);
}

bool SettingsMigration::isStoreFileName(std::string_view fileName, std::string_view name) {
    return isOwnDestination(fileName, name) || SettingsStore::isKeptCopyName(fileName);
}

void SettingsMigration::sweepLeftovers(platform::Files &files, const platform::Processes &processes,
                                       const Path &folder, std::string_view name) {
    sweepTemporaryFiles(
        files, processes, folder,
        [name](std::string_view destination) { return isStoreFileName(destination, name); },
        [name](std::string_view cut) { return startsOwnDestination(cut, name, false); });
}

void SettingsMigration::sweepOriginalCopyLeftovers(platform::Files &files,
                                                   const platform::Processes &processes,
                                                   const Path &folder, std::string_view name) {
    sweepTemporaryFiles(
        files, processes, folder,
        [name](std::string_view destination) { return isOriginalCopyName(destination, name); },
        [name](std::string_view cut) { return startsOwnDestination(cut, name, true); });
}

void SettingsMigration::sweepTemporaryFiles(
    platform::Files &files, const platform::Processes &processes, const Path &folder,
    const std::function<bool(std::string_view destination)> &ownDestination,
    const std::function<bool(std::string_view cut)> &ownCutShort) {
    auto entries = files.list(folder);
    if (!entries) {
        return;
    }
    for (const platform::DirEntry &entry : *entries) {
        const auto writer = temporaryWriter(entry.rawName, ownDestination, ownCutShort);
        // Only the store's own regular files whose writer is gone; a link is
        // never followed, and a file of another user is not ours.
        // This process's own are files another of its threads staged and is to publish.
        if (!writer || !entry.facts.isRegular || entry.facts.uid != geteuid() ||
            *writer == getpid() || processes.isAlive(*writer)) {
            continue;
        }
        // A file that cannot be removed stays; the write does not depend on it.
        (void)files.remove(folder / entry.rawName, false);
    }
}

namespace {

bool isLockedFolder(platform::Files &files, const platform::FileHandle &folder,
                    const LockedFolder &locked) {
    auto facts = files.openedFacts(folder);
    return facts && facts->identity.device == locked.device &&
           facts->identity.inode == locked.inode;
}

// The first half of writeTemporary: the bytes staged in the destination's folder, opened by its
// path (with a locked folder, that folder: conflict otherwise, before anything is written).
platform::StagedFile stagedIn(platform::Files &files, const std::string &path,
                              std::span<const std::uint8_t> bytes,
                              const std::optional<LockedFolder> &locked) {
    const std::string folderPath = folderOf(path);
    auto folder = files.openFolder(folderPath);
    if (!folder) {
        throw SettingsFileLock::Failure::unavailable(folder.error().code,
                                                     "cannot open the folder " + folderPath);
    }
    if (locked && !isLockedFolder(files, *folder, *locked)) {
        throw StoreError::conflict();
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
    return std::move(*staged);
}

} // namespace

void SettingsMigration::StagedAhead::stage(platform::Files &files, const Url &destination,
                                           std::span<const std::uint8_t> bytes) noexcept {
    try {
        Staged entry{destination.filePath(), bytes, std::nullopt, nullptr};
        try {
            entry.file = stagedIn(files, entry.destination, bytes, std::nullopt);
        } catch (...) {
            entry.failure = std::current_exception();
        }
        const std::lock_guard held(stagedLock_);
        staged_.push_back(std::move(entry));
    } catch (...) {
        // Nothing staged: written under the lock.
    }
}

std::optional<SettingsMigration::StagedAhead::Staged>
SettingsMigration::StagedAhead::take(const Url &destination, std::span<const std::uint8_t> bytes) {
    const std::string path = destination.filePath();
    for (auto entry = staged_.begin(); entry != staged_.end(); ++entry) {
        if (entry->destination == path && sameBuffer(entry->bytes, bytes)) {
            Staged taken = std::move(*entry);
            staged_.erase(entry);
            return taken;
        }
    }
    return std::nullopt;
}

const Sha256::Digest &SettingsMigration::StagedAhead::digest(std::span<const std::uint8_t> bytes) {
    digest_ = Sha256::hash(bytes);
    digested_ = bytes;
    return *digest_;
}

std::optional<Sha256::Digest>
SettingsMigration::StagedAhead::digestOf(std::span<const std::uint8_t> bytes) const {
    if (digest_ && sameBuffer(digested_, bytes)) {
        return digest_;
    }
    return std::nullopt;
}

void SettingsMigration::StagedAhead::evaluated(Bytes copy, const CopyVerdict &verdict) {
    evaluatedCopy_.emplace(std::move(copy), verdict);
}

const Bytes *SettingsMigration::StagedAhead::evaluatedCopy() const {
    return evaluatedCopy_ ? &evaluatedCopy_->first : nullptr;
}

std::optional<SettingsMigration::CopyVerdict>
SettingsMigration::StagedAhead::verdictFor(std::span<const std::uint8_t> copy) const {
    if (evaluatedCopy_ && sameBytes(evaluatedCopy_->first, copy)) {
        return evaluatedCopy_->second;
    }
    return std::nullopt;
}

void SettingsMigration::writeTemporary(platform::Files &files, std::span<const std::uint8_t> bytes,
                                       const Url &destination,
                                       const std::optional<LockedFolder> &locked,
                                       const PublishingStep &publish, StagedAhead *ahead) {
    std::optional<platform::StagedFile> staged;
    if (std::optional<StagedAhead::Staged> early =
            ahead ? ahead->take(destination, bytes) : std::nullopt) {
        if (early->failure) {
            std::rethrow_exception(early->failure);
        }
        staged = std::move(early->file);
        // Its folder was opened by the path before the lock, and must be the folder locked.
        if (locked && !isLockedFolder(files, staged->folder(), *locked)) {
            throw StoreError::conflict();
        }
    } else {
        staged = stagedIn(files, destination.filePath(), bytes, locked);
    }
    // A step that fails or leaves the name in place: the staged file's
    // destructor removes the temporary name.
    publish(*staged);
    staged->discard();
}

namespace {

// The step that publishes a commit's staged file: the hooks, the final check right before the
// rename or the link, and the publication itself. An exclusive one finds a taken name as
// TargetAppeared.
SettingsMigration::PublishingStep publishingStep(platform::Files &files, const Url &destination,
                                                 const SettingsMigration::FinalCheck &finalCheck,
                                                 const SettingsMigration::IO &io,
                                                 platform::Publication how) {
    return [&files, &destination, &finalCheck, &io, how](platform::StagedFile &staged) {
        const bool exclusive = how == platform::Publication::exclusive;
        if (io.willPublish) {
            io.willPublish();
        }
        finalCheck();
        if (exclusive && io.willLink) {
            io.willLink();
        }
        if (auto published = files.publish(staged, how); !published) {
            if (exclusive && published.error().code == EEXIST) {
                throw SettingsMigration::TargetAppeared();
            }
            throw SettingsFileLock::Failure::unavailable(
                published.error().code,
                (exclusive ? "cannot create " : "cannot replace ") + destination.filePath());
        }
    };
}

} // namespace

void SettingsMigration::replaceAtomically(platform::Files &files,
                                          std::span<const std::uint8_t> bytes,
                                          const Url &destination,
                                          const std::optional<LockedFolder> &locked,
                                          const FinalCheck &finalCheck, const IO &io) {
    writeTemporary(
        files, bytes, destination, locked,
        publishingStep(files, destination, finalCheck, io, platform::Publication::replacing),
        io.stagedAhead);
}

void SettingsMigration::publishExclusive(platform::Files &files,
                                         std::span<const std::uint8_t> bytes,
                                         const Url &destination,
                                         const std::optional<LockedFolder> &locked,
                                         const FinalCheck &finalCheck, const IO &io) {
    writeTemporary(
        files, bytes, destination, locked,
        publishingStep(files, destination, finalCheck, io, platform::Publication::exclusive),
        io.stagedAhead);
}

SettingsMigration::CopyVerdict SettingsMigration::CopyVerdict::of(const SettingsRead &evaluated) {
    if (!isCopyable(evaluated.outcome.kind()) || !evaluated.settings) {
        return {};
    }
    return {true, evaluated.settings->documentID};
}

Url SettingsMigration::recoveryCopyURL(const SettingsTargetBinding &binding) {
    return withSuffix(binding.resolvedURL, ".bak");
}

void SettingsMigration::checkpoint(platform::Files &files, const SettingsRead &read,
                                   const LockedFolder &locked, const FinalCheck &finalCheck,
                                   const TargetEvaluator &evaluate, double wallSeconds,
                                   StagedAhead *ahead) {
    // No hooks: only the files staged ahead.
    IO staged;
    staged.stagedAhead = ahead;
    if (!isCopyable(read.outcome.kind()) || !read.effectiveBytes || !read.targetBinding ||
        !read.settings) {
        throw StoreError::conflict();
    }
    const Bytes &current = *read.effectiveBytes;
    const Url copy = recoveryCopyURL(*read.targetBinding);
    finalCheck();

    auto there = files.facts(copy.filePath(), false);
    if (!there) {
        throw SettingsFileLock::Failure::unavailable(
            there.error().code, "cannot examine the recovery copy " + copy.filePath());
    }
    if (!there->exists) {
        publishExclusive(files, current, copy, locked, finalCheck, staged);
        return;
    }

    // The copy's bytes: those read here, or the copy evaluated ahead, which the file still holds
    // and is not read again whole for.
    std::optional<Bytes> copyRead;
    const Bytes *existing = nullptr;
    try {
        // A copy that holds exactly the bytes read is the read's own document at this location,
        // which is copyable (proved above): it is up to date and not evaluated again.
        if (recoveryCopyHolds(files, copy, current)) {
            return;
        }
        const Bytes *evaluated = ahead != nullptr ? ahead->evaluatedCopy() : nullptr;
        if (evaluated != nullptr && recoveryCopyHolds(files, copy, *evaluated)) {
            existing = evaluated;
        } else {
            existing = &copyRead.emplace(recoveryBytes(files, copy));
        }
    } catch (const StoreError &error) {
        if (error.kind() != StoreError::Kind::notReadable) {
            throw;
        }
    }
    bool usable = false;
    if (existing) {
        const CopyVerdict verdict = evaluate(*existing, read.location);
        usable = verdict.copyable && verdict.documentID == read.settings->documentID;
    }
    if (!existing && there->isRegular) {
        copyRead = regularBytes(files, copy);
        existing = copyRead ? &*copyRead : nullptr;
    }
    if (!existing) {
        // No file whose bytes can be had (a folder, a pipe, a socket, a link,
        // an unreadable file): moved aside whole under a name without a
        // digest, never followed or read through, and a fresh copy written.
        moveAside(files, copy, wallSeconds);
        publishExclusive(files, current, copy, locked, finalCheck, staged);
        return;
    }
    if (!usable) {
        // A copy of another document, of a later version, damaged, or with
        // the wrong owner or mode. Left in place it would refuse every later
        // commit for good, so its bytes are kept aside first; only then may
        // the recovery name take the current bytes.
        std::string suffix = "-";
        suffix += Sha256::hex(Sha256::hash(*existing));
        suffix += ".json";
        const Url aside = withSuffix(copy, suffix);
        try {
            publishExclusive(files, *existing, aside, locked, [] {});
        } catch (const TargetAppeared &) {
            // Named by its digest: the same bytes were kept aside before.
        }
        const std::optional<Bytes> kept = regularBytes(files, aside);
        if (!kept || !sameBytes(*kept, *existing)) {
            throw StoreError::conflict();
        }
    }
    const Bytes &expected = *existing;
    replaceAtomically(
        files, current, copy, locked,
        [&] {
            finalCheck();
            // Another writer must not have put something else there meanwhile.
            if (usable) {
                if (!recoveryCopyHolds(files, copy, expected)) {
                    throw StoreError::conflict();
                }
                return;
            }
            const std::optional<Bytes> now = regularBytes(files, copy);
            if (!now || !sameBytes(*now, expected)) {
                throw StoreError::conflict();
            }
        },
        staged);
}

namespace {

// What a kept copy holds, taken by `take` (a read with the binding of the file taken) under the
// strict rules of recoveryBytes.
template <class Take> auto keptCopy(platform::Files &files, const Url &copy, Take &&take) {
    const std::string path = copy.filePath();
    auto facts = files.facts(path, false);
    if (!facts || !facts->exists || !facts->isRegular || facts->uid != geteuid() ||
        facts->mode != keptMode) {
        throw StoreError::notReadable();
    }
    auto taken = take();
    if (taken.binding.resolvedURL.filePath() != path ||
        taken.binding.device != facts->identity.device ||
        taken.binding.inode != facts->identity.inode) {
        throw StoreError::conflict();
    }
    return taken;
}

} // namespace

Bytes SettingsMigration::recoveryBytes(platform::Files &files, const Url &copy) {
    return keptCopy(files, copy, [&] { return SettingsStore::readWithBinding(files, copy); }).bytes;
}

bool SettingsMigration::recoveryCopyHolds(platform::Files &files, const Url &copy,
                                          std::span<const std::uint8_t> expected) {
    return keptCopy(files, copy,
                    [&] { return SettingsStore::compareWithBinding(files, copy, expected); })
        .same;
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
