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
// a link, a file that cannot be read) to "<settings>.bak-<seconds>-<n>" beside it
// (a name derived from the settings file's, `settings`), itself and never what it
// leads to, and never over anything.
void moveAside(platform::Files &files, const Url &copy, const Url &settings, double wallSeconds) {
    const std::string path = copy.filePath();
    const std::string stem = ".bak-" + std::to_string(storepaths::wholeSeconds(wallSeconds)) + "-";
    const std::string step = "cannot move the recovery copy " + path + " aside";
    for (int number = 1; number <= maxAsideNumbers; ++number) {
        const platform::MoveOutcome moved = files.renameNoReplace(
            path, storepaths::derivedBeside(settings, stem + std::to_string(number)).filePath());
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

// The suffixes of the copies kept of an original (isOriginalCopyName).
bool isOriginalCopySuffix(std::string_view rest) {
    return isDigestBetween(rest, ".corrupt-", ".bak") ||
           isDigestBetween(rest, ".before-tabs-v5-", ".json");
}

// A copy kept of the original `name` before a conversion or a recovery replaced it (a name
// derived from `name`, storepaths::derivedName).
bool isOriginalCopyName(std::string_view destination, std::string_view name) {
    const std::optional<std::string_view> rest = storepaths::derivedSuffix(destination, name);
    return rest && isOriginalCopySuffix(*rest);
}

// Whether the publication writes a file of this name for the settings file
// `name`: the file itself, its recovery copy, or a copy named by a digest.
bool isOwnDestination(std::string_view destination, std::string_view name) {
    if (destination == name) {
        return true;
    }
    const std::optional<std::string_view> rest = storepaths::derivedSuffix(destination, name);
    return rest && (*rest == ".bak" || isDigestBetween(*rest, ".bak-", ".json") ||
                    isOriginalCopySuffix(*rest));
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
    static const std::string digest(64, '#');
    static const std::string originals[] = {".corrupt-" + digest + ".bak",
                                            ".before-tabs-v5-" + digest + ".json"};
    static const std::string others[] = {"", ".bak", ".bak-" + digest + ".json"};
    // Each pattern after what the name is cut to for a suffix of its length, or after the
    // whole name, as earlier versions named a copy whatever its length.
    const auto starts = [cut, name](const std::string &pattern) {
        for (const std::string &base :
             {storepaths::derivedBase(name, pattern.size()), std::string(name)}) {
            const bool matches =
                cut.size() <= base.size()
                    ? std::string_view(base).starts_with(cut)
                    : cut.starts_with(base) && startsPattern(cut.substr(base.size()), pattern);
            if (matches) {
                return true;
            }
        }
        return false;
    };
    return std::any_of(std::begin(originals), std::end(originals), starts) ||
           (!originalsOnly && std::any_of(std::begin(others), std::end(others), starts));
}

// A temporary name Files made at the longest a name may be: its destination part may have been
// cut short (StagedFile), by up to three bytes more where a UTF-8 sequence would be split.
bool mayBeCutShort(std::string_view entry) { return entry.size() + 3 >= NAME_MAX; }

} // namespace

std::optional<SettingsMigration::TemporaryWriter>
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
    std::string_view token = writer.substr(dash + 1);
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
    constexpr std::string_view locked = "locked-";
    const bool holdsLock = token.size() > locked.size() && token.starts_with(locked);
    return TemporaryWriter{static_cast<std::int32_t>(pid), holdsLock};
}

std::optional<platform::FileLock>
SettingsMigration::claimLeftover(platform::Files &files, const platform::Processes &processes,
                                 const Path &folder, const platform::DirEntry &entry,
                                 const TemporaryWriter &writer) {
    // Only the store's own regular files; a link is never followed, and a file of another user
    // is not ours.
    if (!entry.facts.isRegular || entry.facts.uid != geteuid()) {
        return std::nullopt;
    }
    if (!writer.holdsLock) {
        // A writer that held no lock (of an earlier version, or on a file system without such
        // locks) is told by its pid alone: at work while a process of that pid runs, unless that
        // process started after the file was last written, when the system has given the pid
        // again. This process's own are files another of its threads staged, whatever a
        // process table says.
        const bool own = writer.pid == static_cast<std::int32_t>(getpid());
        if (own || processes.isRunning(writer.pid)) {
            const std::optional<double> started = processes.startTime(writer.pid);
            constexpr double startSlack = 2.0; // the start time is known to a second or so
            if (!started || *started <= entry.facts.modified + startSlack) {
                return std::nullopt;
            }
        }
    }
    auto opened = files.openForReading(folder / entry.rawName, false);
    if (!opened) {
        return std::nullopt;
    }
    const auto facts = files.openedFacts(*opened);
    if (!facts || !facts->isRegular || facts->identity != entry.facts.identity) {
        return std::nullopt;
    }
    platform::FileLock claim = platform::FileLock::adopt(std::move(*opened));
    // Shared: two that ask at once do not take each other for the writer, while the writer's
    // own lock, exclusive, keeps both off for as long as it works, and one asker's keeps the
    // file from a writer that has only just made it (which then takes another name).
    if (const auto refused = claim.tryLockShared()) {
        if (refused->failure == platform::FileLock::Failure::busy || writer.holdsLock) {
            return std::nullopt;
        }
        // No locks on this file system: the pid has told.
    }
    return claim;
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
        if (!writer) {
            continue;
        }
        // Removed while claimed, so that no writer takes it meanwhile. A file that cannot be
        // removed stays; the write does not depend on it.
        if (const auto claim = claimLeftover(files, processes, folder, entry, *writer)) {
            (void)files.remove(folder / entry.rawName, false);
        }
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

void SettingsMigration::StagedAhead::require(platform::Files &files, const Url &destination,
                                             std::span<const std::uint8_t> bytes) {
    const std::string path = destination.filePath();
    const auto find = [&]() -> Staged * {
        const std::lock_guard held(stagedLock_);
        for (Staged &entry : staged_) {
            if (entry.destination == path && sameBuffer(entry.bytes, bytes)) {
                return &entry;
            }
        }
        return nullptr;
    };
    Staged *entry = find();
    if (entry == nullptr) {
        stage(files, destination, bytes);
        entry = find();
    }
    if (entry == nullptr) {
        // Nothing could be staged: writeTemporary stages it under the lock.
        return;
    }
    if (entry->failure) {
        std::rethrow_exception(entry->failure);
    }
}

void SettingsMigration::StagedAhead::rethrowFailure() {
    std::exception_ptr failure;
    {
        const std::lock_guard held(stagedLock_);
        for (const Staged &entry : staged_) {
            if (entry.failure) {
                failure = entry.failure;
                break;
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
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
    return storepaths::derivedBeside(binding.resolvedURL, ".bak");
}

void SettingsMigration::checkpoint(platform::Files &files, const SettingsRead &read,
                                   const LockedFolder &locked, const FinalCheck &finalCheck,
                                   const TargetEvaluator &evaluate, double wallSeconds,
                                   StagedAhead *ahead, std::vector<Url> *made) {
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
    const auto madeHere = [made](const Url &file) {
        if (made != nullptr) {
            made->push_back(file);
        }
    };
    if (!there->exists) {
        publishExclusive(files, current, copy, locked, finalCheck, staged);
        madeHere(copy);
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
        moveAside(files, copy, read.targetBinding->resolvedURL, wallSeconds);
        publishExclusive(files, current, copy, locked, finalCheck, staged);
        madeHere(copy);
        return;
    }
    if (!usable) {
        // A copy of another document, of a later version, damaged, or with
        // the wrong owner or mode. Left in place it would refuse every later
        // commit for good, so its bytes are kept aside first; only then may
        // the recovery name take the current bytes.
        std::string suffix = ".bak-";
        suffix += Sha256::hex(Sha256::hash(*existing));
        suffix += ".json";
        const Url aside = storepaths::derivedBeside(read.targetBinding->resolvedURL, suffix);
        try {
            publishExclusive(files, *existing, aside, locked, [] {});
            madeHere(aside);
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
        return beside(source->url, storepaths::derivedName(name, ".corrupt-" + digest + ".bak"));
    }
    return beside(source->url,
                  storepaths::derivedName(name, ".before-tabs-v5-" + digest + ".json"));
}

void SettingsMigration::preserveOriginalExclusively(platform::Files &files,
                                                    const SettingsRead &read,
                                                    const std::vector<Path> &folders,
                                                    const std::vector<LockedFolder> &locked,
                                                    std::vector<Url> *made) {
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
    // A name that cannot even be examined (too long for the file system, say) is told as it is:
    // taken for present, its copy would only fail its proof as a conflict.
    const auto there = files.facts(url->filePath(), false);
    if (!there) {
        throw SettingsFileLock::Failure::unavailable(
            there.error().code, "cannot keep the original copy " + url->filePath());
    }
    if (!there->exists) {
        try {
            publishExclusive(files, *source->bytes, *url, locked[index], [] {});
            if (made != nullptr) {
                made->push_back(*url);
            }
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
