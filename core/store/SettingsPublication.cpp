// The guarded publication of the settings file and the commits built on it.
#include "core/store/SettingsMigration.h"

#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"
#include "core/store/TopLevelScan.h"
#include "foundation/Alongside.h"
#include "foundation/Coding.h"
#include "foundation/Sha256.h"
#include "foundation/ThreadHeap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

namespace moorlane {

namespace {

using storepaths::folderOf;

using OutcomeKind = SettingsRead::Outcome::Kind;
using LockedFolder = SettingsFileLock::LockedFolder;
using StoreError = SettingsStore::StoreError;

// Whether the file holds `expected` now, with the identity of the file compared; any failure to
// read it means it is no longer the file a writer started from.
SettingsStore::BoundComparison compareNowOrConflict(platform::Files &files, const Url &url,
                                                    std::span<const std::uint8_t> expected) {
    try {
        return SettingsStore::compareWithBinding(files, url, expected);
    } catch (const SettingsStore::StoreError &) {
    } catch (const SettingsStore::FileReadError &) {
    }
    throw StoreError::conflict();
}

// The top-level keys of a JSON object, sorted and without repeats; a scan of the top level
// alone finds them in the bytes the publication hands it (parsed as documents before), and the
// full parse decides what the scan cannot read whole.
std::vector<std::string> topLevelKeys(std::span<const std::uint8_t> bytes, bool &isObject,
                                      const std::optional<std::vector<std::string>> &known) {
    // The names a read found when it parsed these bytes as an object.
    if (known) {
        isObject = true;
        return *known;
    }
    if (const auto members = toplevelscan::members(textOf(bytes))) {
        isObject = true;
        std::vector<std::string> keys;
        keys.reserve(members->size());
        for (const toplevelscan::Member &member : *members) {
            keys.emplace_back(member.key);
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }
    const nlohmann::json document = parseDocument(textOf(bytes));
    isObject = document.is_object();
    std::vector<std::string> keys;
    if (isObject) {
        for (const auto &member : document.items()) {
            keys.push_back(member.key());
        }
    }
    return keys;
}

// checkStrictly, giving the evaluation of the bytes it made: the read of a
// file that holds them at that location, without a binding, and without a copy
// of the bytes, which the caller holds (effectiveBytes is empty). `kept`: whether
// the caller keeps the settings of that read, for which the document's encoding
// is compared with the bytes (storedAsRead, the measure); a caller that takes
// only the bytes is spared the comparison, the verdict being the same, and
// bytes that hold the `known` presets' text are read with those presets.
SettingsRead strictlyChecked(const Bytes &bytes, const SettingsLocation &location, bool kept = true,
                             const WrittenPresets *known = nullptr) {
    if (bytes.size() > static_cast<std::size_t>(SettingsStore::maxFileSize)) {
        throw StoreError::tooLarge(static_cast<std::int64_t>(bytes.size()));
    }
    SettingsRead read =
        kept ? SettingsReader::evaluateTargetView(bytes, location, SettingsStore::defaultTabName)
             : SettingsReader::evaluateTargetOutcome(bytes, location, SettingsStore::defaultTabName,
                                                     known);
    const auto refused = [&] {
        return "Nothing was written to " + location.effectiveURL.filePath() +
               "; the new content does not read back as valid settings";
    };
    switch (read.outcome.kind()) {
    case OutcomeKind::ready:
        return read;
    case OutcomeKind::unsupportedSchema:
        throw SettingsReadError::unsupportedSchema(read.outcome.version());
    case OutcomeKind::capacityExceeded:
        throw SettingsReadError::capacityExceeded(read.outcome.bytes());
    case OutcomeKind::recoveryRequired:
        throw SettingsReadError::recoveryRequired(refused() + ": " + read.outcome.reason());
    case OutcomeKind::missing:
    case OutcomeKind::migrationPending:
    case OutcomeKind::upgradePending:
        break;
    }
    throw SettingsReadError::recoveryRequired(refused() + ".");
}

// The strict evaluations of the last two documents published, kept for the whole process. A
// publication moves the file it replaces to the recovery copy, so the one after next finds
// those bytes there and would decode them again only to get the same answer: the evaluation
// depends on nothing but the bytes and the location. Bytes that differ in any way are
// evaluated again. Only the verdict the recovery copy's check takes is kept, with the size and
// the SHA-256 digest of the bytes: a near-limit document's settings are as large as its parse,
// and a copy of its bytes or settings came at the publication's peak of memory.
class PublishedEvaluations {
  public:
    using CopyVerdict = SettingsMigration::CopyVerdict;

    // `digest`: the bytes' own, when it was taken already.
    static void remember(std::span<const std::uint8_t> bytes, const SettingsLocation &location,
                         const CopyVerdict &verdict,
                         const std::optional<Sha256::Digest> &digest = std::nullopt) {
        Kept made{bytes.size(), digest ? *digest : Sha256::hash(bytes), location, verdict};
        const std::lock_guard<std::mutex> hold(mutex());
        std::array<std::optional<Kept>, 2> &kept = slots();
        kept[1] = std::move(kept[0]);
        kept[0] = std::move(made);
    }

    static std::optional<CopyVerdict> find(const Bytes &bytes, const SettingsLocation &location) {
        const auto kept = [&](const Sha256::Digest *digest) -> std::optional<CopyVerdict> {
            const std::lock_guard<std::mutex> hold(mutex());
            for (const std::optional<Kept> &slot : slots()) {
                if (slot && slot->size == bytes.size() && slot->location == location &&
                    (digest == nullptr || slot->digest == *digest)) {
                    return slot->verdict;
                }
            }
            return std::nullopt;
        };
        // The bytes are hashed, outside the lock, only when an evaluation of their size is kept.
        if (!kept(nullptr)) {
            return std::nullopt;
        }
        const Sha256::Digest digest = Sha256::hash(bytes);
        return kept(&digest);
    }

  private:
    struct Kept {
        std::size_t size;
        Sha256::Digest digest;
        SettingsLocation location;
        CopyVerdict verdict;
    };

    static std::mutex &mutex() {
        static std::mutex shared;
        return shared;
    }
    static std::array<std::optional<Kept>, 2> &slots() {
        static std::array<std::optional<Kept>, 2> slots;
        return slots;
    }
};

// The recovery copy beside the file holds the document an earlier edit replaced, which the
// publication evaluates before it replaces the copy: as costly as the strict check of the new
// bytes near the size limit, and independent of it, so it is read and evaluated on a thread of
// its own meanwhile, and the verdict is handed to the publication with the bytes evaluated. The
// publication reads the copy again under the lock and takes the verdict only for exactly those
// bytes; a copy that cannot be read now is left to it.
class RecoveryCopyAhead {
  public:
    // `bytes`: the new bytes, when they are known already; `holdsOther`: whether the copy was
    // compared with the bytes read and holds others, the only copy there is to evaluate.
    RecoveryCopyAhead(platform::Files &files, const SettingsRead &read, const Bytes *bytes,
                      SettingsMigration::StagedAhead &into, bool holdsOther) {
        if (!holdsOther || !read.targetBinding) {
            return;
        }
        const Url url = SettingsMigration::recoveryCopyURL(*read.targetBinding);
        try {
            // An earlier edit that left the presets alone left their text in the copy too.
            std::optional<WrittenPresets> known = read.writtenPresets();
            evaluation_ = std::async(std::launch::async, [&files, url, bytes, &into, known,
                                                          location = read.location] {
                const WorkApart counted;
                adviseHugePagesForThisThreadsHeap();
                try {
                    Bytes copy = SettingsMigration::recoveryBytes(files, url);
                    // A copy of the new bytes has their strict check's evaluation, and one
                    // this process published has its own.
                    if ((bytes != nullptr && sameBytes(copy, *bytes)) ||
                        PublishedEvaluations::find(copy, location)) {
                        return;
                    }
                    const auto verdict =
                        SettingsMigration::CopyVerdict::of(SettingsReader::evaluateTargetOutcome(
                            copy, location, SettingsStore::defaultTabName,
                            known ? &*known : nullptr));
                    into.evaluated(std::move(copy), verdict);
                } catch (const std::exception &) {
                    // Read and evaluated again by the publication, which reports what fails.
                }
            });
        } catch (const std::system_error &) {
            // No thread to be had: the publication evaluates the copy itself.
        }
    }

  private:
    // Waits for the evaluation when it ends (a future of std::async does).
    std::future<void> evaluation_;
};

} // namespace

struct CommitAhead::Staging {
    // Whether the copy holds other bytes than those read; nothing when it is missing or cannot
    // be read as a kept copy.
    std::promise<std::optional<bool>> compared;
    std::shared_future<std::optional<bool>> holdsOther = compared.get_future().share();
    // Declared last: destroyed first, it waits for the thread (a future of std::async does).
    std::future<void> done;
};

CommitAhead::CommitAhead(platform::Files &files, const SettingsTargetBinding &target,
                         std::span<const std::uint8_t> bytes)
    : target_(target), bytes_(bytes) {
    try {
        staging_ = std::make_unique<Staging>();
        staging_->done = std::async(std::launch::async, [this, &files] {
            const Url url = SettingsMigration::recoveryCopyURL(target_);
            // Compared a window at a time: a copy of the bytes read, the usual one, is never held
            // whole, and one of another size is not read at all here.
            std::optional<bool> holdsOther;
            try {
                holdsOther = !SettingsMigration::recoveryCopyHolds(files, url, bytes_);
            } catch (const std::exception &) {
                // Missing, or no copy that can be read: written anew.
            }
            staging_->compared.set_value(holdsOther);
            if (holdsOther.value_or(true)) {
                staged_.stage(files, url, bytes_);
            }
        });
    } catch (const std::system_error &) {
        // No thread to be had: the publication compares and writes the copy itself.
        staging_.reset();
    }
}

CommitAhead::~CommitAhead() = default;

bool CommitAhead::isFor(const SettingsRead &read) const {
    return staging_ && read.targetBinding == target_ && read.effectiveBytes &&
           sameBuffer(bytes_, *read.effectiveBytes);
}

bool CommitAhead::holdsOther() const {
    return staging_ && staging_->holdsOther.get().value_or(false);
}

void CommitAhead::wait() {
    if (staging_ && staging_->done.valid()) {
        staging_->done.wait();
    }
}

namespace {

// A linked settings file is written through: the file it was read from, or (not there yet) what
// its name leads to now.
Url targetOf(const platform::Files &files, const SettingsRead &read) {
    return read.targetBinding ? read.targetBinding->resolvedURL
                              : SettingsStore::resolvingLinks(files, read.location.effectiveURL);
}

// Writing and syncing a near-limit document's files is mostly waiting on the disk, and the new
// bytes' encoding and strict check are none: the new file and the caller's own work before the
// lock are done on threads of their own meanwhile, beside the recovery copy's (CommitAhead). The
// new file is written once the new bytes are handed over (`write`), on a thread of its own, so
// that it never waits for the copy's sync; the caller's work, which may write a file of its own,
// beside it on another, so that the disk syncs them at once instead of one after the other. The
// encoding and the strict check touch no file, so they never share a file call with any.
class StagingAhead {
  public:
    StagingAhead(platform::Files &files, const SettingsRead &read, const SettingsMigration::IO &io,
                 SettingsMigration::StagedAhead &into)
        : io_(io), into_(into) {
        // A file that is not there yet is created small, in a folder the publication may have
        // to make first.
        const bool replaces = read.targetBinding && read.effectiveBytes;
        std::shared_future<const Bytes *> handed = bytes_.get_future().share();
        try {
            if (replaces) {
                file_ = std::async(std::launch::async, [&files, &read, &into, handed] {
                    if (const Bytes *bytes = handed.get()) {
                        into.stage(files, targetOf(files, read), *bytes);
                    }
                });
            }
            ahead_ = std::async(std::launch::async, [this, handed] {
                if (const Bytes *bytes = handed.get()) {
                    aheadOfTheLock(*bytes);
                }
            });
        } catch (const std::system_error &) {
            // No thread to be had: what is left is written under the lock, and the caller's
            // work is done when the bytes are handed over.
        }
    }

    // The new bytes, which live until the publication ends.
    void write(const Bytes &bytes) {
        handedOver_ = true;
        bytes_.set_value(&bytes);
        if (!ahead_.valid()) {
            aheadOfTheLock(bytes);
        }
    }

    // A commit whose encoding failed stages nothing more; the threads end before the bytes they
    // were given are gone.
    ~StagingAhead() {
        if (!handedOver_) {
            bytes_.set_value(nullptr);
        }
    }

    StagingAhead(const StagingAhead &) = delete;
    StagingAhead &operator=(const StagingAhead &) = delete;

  private:
    void aheadOfTheLock(const Bytes &bytes) {
        const Sha256::Digest &digest = into_.digest(bytes);
        if (io_.aheadOfTheLock) {
            io_.aheadOfTheLock(digest);
        }
    }

    const SettingsMigration::IO &io_;
    SettingsMigration::StagedAhead &into_;
    std::promise<const Bytes *> bytes_;
    bool handedOver_ = false;
    // Declared last: destroyed first, each waits for its thread (a future of std::async does).
    std::future<void> file_;
    std::future<void> ahead_;
};

// One publication: what the read promised, what must still hold, and the two
// marks its final check reads.
class Publication {
  public:
    Publication(const SettingsFileLock::Services &services, const SettingsRead &read,
                std::span<const std::uint8_t> bytes, const SettingsMigration::IO &io,
                bool recovering, std::optional<SettingsRead> checked)
        : files_(services.files), services_(services), read_(read), bytes_(bytes), io_(io),
          target_(targetOf(services.files, read)), checked_(std::move(checked)) {
        if (checked_) {
            checkedVerdict_ = SettingsMigration::CopyVerdict::of(*checked_);
            if (!io.keepsWrittenSettings) {
                checked_->settings.reset();
            }
        }
        prepare(recovering);
    }

    SettingsRead run(double timeout, SettingsMigration::WhenTargetAppeared whenTargetAppeared) {
        return SettingsFileLock::withExclusiveAccessToFolders(
            services_, folders_, false, timeout, [&](const std::vector<LockedFolder> &locked) {
                locked_ = &locked;
                if (io_.didLock) {
                    io_.didLock();
                }
                try {
                    return lockedStep();
                } catch (const SettingsMigration::TargetAppeared &) {
                    if (whenTargetAppeared ==
                        SettingsMigration::WhenTargetAppeared::reportConflict) {
                        throw StoreError::conflict();
                    }
                    // Still under the lock, so the read is of a finished file.
                    return SettingsReader::readPresentTarget(files_, read_.location,
                                                             SettingsStore::defaultTabName);
                }
            });
    }

  private:
    void prepare(bool recovering) {
        const SettingsLocation &location = read_.location;
        switch (read_.outcome.kind()) {
        case OutcomeKind::unsupportedSchema:
        case OutcomeKind::capacityExceeded:
            read_.requireWritableSettings();
            throw SettingsReadError::recoveryRequired("No readable settings.");
        case OutcomeKind::recoveryRequired:
            if (!recovering) {
                throw SettingsReadError::recoveryRequired(read_.outcome.reason());
            }
            if (!read_.effectiveBytes) {
                throw StoreError::conflict();
            }
            expected_ = &*read_.effectiveBytes;
            break;
        case OutcomeKind::missing:
            if (location.legacySourceURL) {
                source_ = SettingsMigration::SourceAbsent{*location.legacySourceURL};
            }
            break;
        case OutcomeKind::migrationPending:
            if (!location.legacySourceURL || !location.resolvedLegacySourceURL ||
                !read_.legacyBytes) {
                throw SettingsReadError::recoveryRequired(
                    "No bytes of the older settings file were read.");
            }
            source_ = SettingsMigration::SourceFile{
                *location.legacySourceURL, *location.resolvedLegacySourceURL, *read_.legacyBytes};
            break;
        case OutcomeKind::ready:
        case OutcomeKind::upgradePending:
            if (!read_.effectiveBytes) {
                throw SettingsReadError::recoveryRequired(
                    "No bytes of " + location.effectiveURL.filePath() + " were read.");
            }
            expected_ = &*read_.effectiveBytes;
            break;
        }
        if (expected_ != nullptr && !read_.targetBinding) {
            throw StoreError::conflict();
        }

        const std::string targetFolder = folderOf(target_.filePath());
        folders_.emplace_back(targetFolder);
        if (const auto *absent = std::get_if<SettingsMigration::SourceAbsent>(&source_)) {
            folders_.emplace_back(folderOf(absent->url.filePath()));
        } else if (const auto *file = std::get_if<SettingsMigration::SourceFile>(&source_)) {
            const std::string sourceFolder = folderOf(file->resolved.filePath());
            if (!SettingsReader::fileIsPresent(files_, sourceFolder)) {
                throw StoreError::conflict();
            }
            folders_.emplace_back(sourceFolder);
        }

        if (read_.outcome.kind() == OutcomeKind::missing) {
            if (auto made = files_.makeFolder(targetFolder, 0700, true); !made) {
                throw std::system_error(made.error().code, std::generic_category(),
                                        "creating the settings folder " + targetFolder);
            }
        } else if (!SettingsReader::fileIsPresent(files_, targetFolder)) {
            throw StoreError::conflict();
        }
    }

    SettingsRead lockedStep() {
        checkPremises();
        if (expected_ != nullptr && sameBytes(*expected_, bytes_)) {
            return read_;
        }
        // The new file before anything else is written, and what was staged ahead proved
        // whole: a disk without room for them refuses the call before any copy is made.
        staged().rethrowFailure();
        staged().require(files_, target_, bytes_);
        if (io_.willWrite) {
            io_.willWrite();
        }
        // A refusal from here on takes back what this call made: the folder is left as it was
        // found, and a copy that was there before stays as it is.
        try {
            return writingStep();
        } catch (...) {
            if (!published_) {
                for (auto file = made_.rbegin(); file != made_.rend(); ++file) {
                    (void)files_.remove(file->filePath(), false);
                }
                if (io_.refused) {
                    io_.refused();
                }
            }
            throw;
        }
    }

    // The files a commit stages: those staged ahead, or the publication's own.
    SettingsMigration::StagedAhead &staged() {
        if (io_.stagedAhead != nullptr) {
            return *io_.stagedAhead;
        }
        if (!ownStaged_) {
            ownStaged_ = std::make_unique<SettingsMigration::StagedAhead>();
            ownIO_ = io_;
            ownIO_.stagedAhead = ownStaged_.get();
        }
        return *ownStaged_;
    }
    const SettingsMigration::IO &publishing() const { return ownStaged_ ? ownIO_ : io_; }

    SettingsRead writingStep() {
        // Temporary files of writers killed in the middle of a write would
        // pile up for good; those of a live writer are told by its pid.
        SettingsMigration::sweepLeftovers(files_, services_.processes, folders_.front(),
                                          lastPathComponent(target_.filePath()));
        // A conversion keeps the older file's original beside it, in a folder also locked.
        if (const auto *file = std::get_if<SettingsMigration::SourceFile>(&source_)) {
            const std::string source = file->resolved.filePath();
            SettingsMigration::sweepOriginalCopyLeftovers(
                files_, services_.processes, folderOf(source), lastPathComponent(source));
        }

        const OutcomeKind kind = read_.outcome.kind();
        const bool keepOriginal =
            kind == OutcomeKind::recoveryRequired || kind == OutcomeKind::migrationPending ||
            kind == OutcomeKind::upgradePending ||
            SettingsMigration::addsStoredFields(bytes_, read_, checked_ ? &*checked_ : nullptr);
        if (keepOriginal) {
            if (io_.willPreserveOriginal) {
                io_.willPreserveOriginal();
            }
            SettingsMigration::preserveOriginalExclusively(files_, read_, folders_, *locked_,
                                                           &made_);
            originalKept_ = true;
            checkPremises();
            SettingsMigration::verifyOriginalBackup(files_, read_);
        }

        const LockedFolder &targetFolder = locked_->front();
        const SettingsMigration::FinalCheck checkAll = [this] { checkEverything(); };
        if (expected_ != nullptr) {
            if (kind != OutcomeKind::recoveryRequired) {
                SettingsMigration::checkpoint(
                    files_, read_, targetFolder, checkAll,
                    [this](const Bytes &bytes, const SettingsLocation &location) {
                        // A copy that already holds the new bytes (an undo, a change taken
                        // back) has the strict check's evaluation, made at this location.
                        if (checked_ && location == read_.location && sameBytes(bytes, bytes_)) {
                            return checkedVerdict_;
                        }
                        if (io_.stagedAhead && location == read_.location) {
                            if (auto ahead = io_.stagedAhead->verdictFor(bytes)) {
                                return *ahead;
                            }
                        }
                        if (auto kept = PublishedEvaluations::find(bytes, location)) {
                            return *kept;
                        }
                        return SettingsMigration::CopyVerdict::of(
                            SettingsReader::evaluateTargetOutcome(bytes, location,
                                                                  SettingsStore::defaultTabName));
                    },
                    services_.clock.wall(), publishing().stagedAhead, &made_);
                recoveryCopyRefreshed_ = true;
            }
            SettingsMigration::replaceAtomically(files_, bytes_, target_, targetFolder,
                                                 publishedAfter(checkAll), publishing());
        } else {
            SettingsMigration::publishExclusive(files_, bytes_, target_, targetFolder,
                                                publishedAfter(checkAll), publishing());
        }
        if (io_.didPublish) {
            io_.didPublish();
        }

        // Through the location's own name, so that a link that no longer
        // leads to the file written shows as a conflict.
        SettingsStore::BoundComparison back =
            compareNowOrConflict(files_, read_.location.effectiveURL, bytes_);
        if (back.binding.resolvedURL.filePath() != target_.filePath() || !back.same) {
            throw StoreError::conflict();
        }
        // The file holds exactly the new bytes: they are its read.
        SettingsRead written = readOfWritten(
            SettingsStore::BoundRead{Bytes(bytes_.begin(), bytes_.end()), std::move(back.binding)});
        if (written.outcome.kind() != OutcomeKind::ready) {
            throw SettingsReadError::recoveryRequired("The settings written to " +
                                                      target_.filePath() +
                                                      " do not read back as valid settings.");
        }
        return written;
    }

    // The final check of the new file's publishing step, after which the file is taken as
    // published: a failure past it (a folder that cannot be synced) leaves the new file in
    // place, and nothing is taken back.
    SettingsMigration::FinalCheck publishedAfter(const SettingsMigration::FinalCheck &check) {
        return [this, &check] {
            check();
            published_ = true;
        };
    }

    // The read of the file now in place. Its bytes are the new bytes, which
    // the strict check evaluated at this location already: that evaluation,
    // with the binding of the file, is what decoding them again would give.
    // A publication runs its locked step once, so the evaluation is handed on.
    SettingsRead readOfWritten(SettingsStore::BoundRead back) {
        if (checked_) {
            PublishedEvaluations::remember(bytes_, read_.location, checkedVerdict_,
                                           io_.stagedAhead ? io_.stagedAhead->digestOf(bytes_)
                                                           : std::nullopt);
            SettingsRead written = std::move(*checked_);
            checked_.reset();
            // The strict check kept no copy of the new bytes; those read back are exactly them.
            written.effectiveBytes = std::move(back.bytes);
            written.targetBinding = std::move(back.binding);
            return written;
        }
        return SettingsReader::evaluateTarget(back.bytes, read_.location,
                                              SettingsStore::defaultTabName, back.binding);
    }

    void checkPremises() const {
        checkFolders();
        checkTarget();
        checkSource();
    }

    // Run inside every publishing step, right before the rename or link.
    void checkEverything() const {
        checkPremises();
        if (originalKept_) {
            SettingsMigration::verifyOriginalBackup(files_, read_);
        }
        if (recoveryCopyRefreshed_ &&
            !SettingsMigration::recoveryCopyHolds(
                files_, SettingsMigration::recoveryCopyURL(*read_.targetBinding), *expected_)) {
            throw StoreError::conflict();
        }
    }

    // Each folder's path still leads to the folder that was locked.
    void checkFolders() const {
        const std::size_t count = std::min(folders_.size(), locked_->size());
        for (std::size_t index = 0; index < count; ++index) {
            const LockedFolder &locked = (*locked_)[index];
            auto facts = files_.facts(folders_[index], true);
            if (!facts || !facts->exists ||
                facts->identity != platform::FileIdentity{locked.device, locked.inode}) {
                throw StoreError::conflict();
            }
        }
    }

    void checkTarget() const {
        const Url &name = read_.location.effectiveURL;
        if (expected_ == nullptr) {
            if (SettingsReader::fileIsPresent(files_, name.filePath()) ||
                SettingsReader::fileIsPresent(files_, target_.filePath())) {
                throw SettingsMigration::TargetAppeared();
            }
            return;
        }
        const SettingsStore::BoundComparison now = compareNowOrConflict(files_, name, *expected_);
        if (now.binding != *read_.targetBinding || !now.same) {
            throw StoreError::conflict();
        }
    }

    void checkSource() const {
        if (const auto *absent = std::get_if<SettingsMigration::SourceAbsent>(&source_)) {
            if (SettingsReader::fileIsPresent(files_, absent->url.filePath())) {
                throw StoreError::conflict();
            }
        } else if (const auto *file = std::get_if<SettingsMigration::SourceFile>(&source_)) {
            if (SettingsStore::resolvingLinks(files_, file->logical).filePath() !=
                file->resolved.filePath()) {
                throw StoreError::conflict();
            }
            if (!compareNowOrConflict(files_, file->logical, file->bytes).same) {
                throw StoreError::conflict();
            }
        }
    }

    platform::Files &files_;
    const SettingsFileLock::Services &services_;
    const SettingsRead &read_;
    std::span<const std::uint8_t> bytes_;
    const SettingsMigration::IO &io_;
    const Url target_;
    // The strict check's evaluation of the new bytes, when the caller made one.
    std::optional<SettingsRead> checked_;
    // What the recovery copy's check takes of `checked_`, kept apart from its settings.
    SettingsMigration::CopyVerdict checkedVerdict_;

    // The bytes the target must still hold; none when it must not exist yet.
    const Bytes *expected_ = nullptr;
    SettingsMigration::SourceBinding source_ = SettingsMigration::SourceUnbound{};
    std::vector<Path> folders_;
    const std::vector<LockedFolder> *locked_ = nullptr;
    bool originalKept_ = false;
    bool recoveryCopyRefreshed_ = false;
    // What this publication created where nothing was, removed again when it is refused.
    std::vector<Url> made_;
    // Whether the new file's final check passed: from then on it is (or may be) in place.
    bool published_ = false;
    // The staging of a publication whose caller staged nothing ahead.
    std::unique_ptr<SettingsMigration::StagedAhead> ownStaged_;
    SettingsMigration::IO ownIO_;
};

} // namespace

SettingsRead SettingsMigration::publish(const SettingsFileLock::Services &services,
                                        const SettingsRead &read,
                                        std::span<const std::uint8_t> bytes, double timeout,
                                        const IO &io, WhenTargetAppeared whenTargetAppeared,
                                        bool recovering, std::optional<SettingsRead> checked) {
    Publication publication(services, read, bytes, io, recovering, std::move(checked));
    return publication.run(timeout, whenTargetAppeared);
}

SettingsRead SettingsMigration::activate(const SettingsFileLock::Services &services,
                                         const SettingsRead &read, double timeout) {
    const DockSettings &settings = read.requireWritableSettings();
    const OutcomeKind kind = read.outcome.kind();
    if (kind != OutcomeKind::migrationPending && kind != OutcomeKind::upgradePending) {
        return read;
    }
    const Bytes bytes = SettingsStore::encode(settings);
    SettingsRead checked = strictlyChecked(bytes, read.location);
    // Two processes activating the same conversion: the second takes the
    // first one's file instead of failing.
    return publish(services, read, bytes, timeout, {}, WhenTargetAppeared::readPresent, false,
                   std::move(checked));
}

namespace {

// A commit of the bytes given, or of those `encode` gives (encoded while the recovery copy is
// evaluated alongside).
SettingsRead committed(const SettingsFileLock::Services &services, const SettingsRead &read,
                       double timeout, const SettingsMigration::IO &io, const Bytes *known,
                       const std::function<const Bytes &()> &encode) {
    read.requireWritableSettings();
    // The recovery copy, compared and staged on a thread of its own: by the caller for this read
    // already, or from here. A file not there yet has none.
    std::optional<CommitAhead> own;
    CommitAhead *ahead =
        io.commitAhead != nullptr && io.commitAhead->isFor(read) ? io.commitAhead : nullptr;
    if (ahead == nullptr && read.targetBinding && read.effectiveBytes) {
        ahead = &own.emplace(services.files, *read.targetBinding, *read.effectiveBytes);
    }
    std::optional<SettingsMigration::StagedAhead> none;
    SettingsMigration::StagedAhead &staged = ahead ? ahead->staged() : none.emplace();
    SettingsMigration::IO publishing = io;
    publishing.stagedAhead = &staged;
    const Bytes *bytes = known;
    std::optional<SettingsRead> checked;
    {
        const RecoveryCopyAhead evaluation(services.files, read, known, staged,
                                           ahead && ahead->holdsOther());
        StagingAhead writing(services.files, read, io, staged);
        if (bytes == nullptr) {
            bytes = &encode();
        }
        writing.write(*bytes);
        const std::optional<WrittenPresets> known = read.writtenPresets();
        checked.emplace(strictlyChecked(*bytes, read.location, io.keepsWrittenSettings,
                                        known ? &*known : nullptr));
    }
    if (ahead) {
        ahead->wait();
    }
    return SettingsMigration::publish(services, read, *bytes, timeout, publishing,
                                      SettingsMigration::WhenTargetAppeared::reportConflict, false,
                                      std::move(checked));
}

} // namespace

SettingsRead SettingsMigration::commit(const SettingsFileLock::Services &services,
                                       const DockSettings &settings, const SettingsRead &read,
                                       double timeout, const IO &io) {
    Bytes bytes;
    return commitEncoding(
        services, read, timeout,
        [&]() -> const Bytes & {
            bytes = SettingsStore::encode(settings);
            return bytes;
        },
        io);
}

SettingsRead SettingsMigration::commitBytes(const SettingsFileLock::Services &services,
                                            const Bytes &bytes, const SettingsRead &read,
                                            double timeout, const IO &io) {
    return committed(services, read, timeout, io, &bytes, nullptr);
}

SettingsRead SettingsMigration::commitEncoding(const SettingsFileLock::Services &services,
                                               const SettingsRead &read, double timeout,
                                               const std::function<const Bytes &()> &encode,
                                               const IO &io) {
    return committed(services, read, timeout, io, nullptr, encode);
}

bool SettingsMigration::adopt(const SettingsFileLock::Services &services, const Url &source,
                              const SettingsLocation &location, std::string_view defaultTabName) {
    try {
        platform::Files &files = services.files;
        if (!SettingsReader::fileIsPresent(files, source.filePath())) {
            return false;
        }
        const SettingsRead into = SettingsReader::read(files, location, defaultTabName);
        if (into.outcome.kind() != OutcomeKind::missing) {
            return false;
        }
        const SettingsStore::BoundRead found = SettingsStore::readWithBinding(files, source);
        const SettingsRead adopted = SettingsReader::decode(found.bytes, source, defaultTabName);
        const OutcomeKind kind = adopted.outcome.kind();
        if ((kind != OutcomeKind::ready && kind != OutcomeKind::upgradePending) ||
            !adopted.settings) {
            return false;
        }
        into.requireWritableSettings();
        const Bytes bytes = SettingsStore::encode(*adopted.settings);
        publish(services, into, bytes, 0, {}, WhenTargetAppeared::reportConflict, false,
                strictlyChecked(bytes, location));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void SettingsMigration::checkStrictly(const Bytes &bytes, const SettingsLocation &location) {
    (void)strictlyChecked(bytes, location);
}

bool SettingsMigration::addsStoredFields(std::span<const std::uint8_t> bytes,
                                         const SettingsRead &read, const SettingsRead *evaluated) {
    if (!read.effectiveBytes) {
        return false;
    }
    bool oldIsObject = false;
    bool newIsObject = false;
    std::vector<std::string> old =
        topLevelKeys(*read.effectiveBytes, oldIsObject, read.topLevelKeys);
    static const std::optional<std::vector<std::string>> unknown;
    std::vector<std::string> added =
        topLevelKeys(bytes, newIsObject, evaluated ? evaluated->topLevelKeys : unknown);
    if (!oldIsObject || !newIsObject) {
        return false;
    }
    // Both lists are sorted.
    return !std::includes(old.begin(), old.end(), added.begin(), added.end());
}

} // namespace moorlane
