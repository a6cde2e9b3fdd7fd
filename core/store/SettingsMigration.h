// How every file of the settings migration comes into being: the bytes go to a
// new 0600 temporary file in the destination's folder, are flushed to disk, and
// are published under the destination's name in one step (a rename over it,
// or a hard link only while the name is free). No reader ever sees half a
// file, and no failure leaves a temporary file behind. On top of that
// primitive: the recovery copy ("<settings>.bak") and the original copies kept
// before a conversion, upgrade or recovery replaces a file.
//
//     SettingsMigration::replaceAtomically(files, bytes, settingsURL, locked[0],
//                                          [&] { proveStillTheFileRead(); });
//     SettingsMigration::checkpoint(files, read, locked[0], finalCheck, evaluate, clock.wall());
//     SettingsMigration::preserveOriginalExclusively(files, read, folders, locked);
//
// The operations run inside the settings folder lock (SettingsFileLock) of the
// publication; only a commit's large files may be written before it, while the
// new bytes are checked (StagedAhead), and are published under it. The lock is
// advisory, so each step proves its premises again: the folder opened is the
// folder locked, the final check runs after the bytes are durable and right
// before they are published, and kept copies are read back before they are
// trusted. Failures: SettingsFileLock::Failure
// unavailable(errno) for a failed file call (its description names the step
// and the file: "cannot replace <file>: ..."), SettingsStore::StoreError
// (conflict, notReadable), TargetAppeared, or the final check's own error.
#pragma once

#include "core/store/SettingsFileLock.h"
#include "core/store/SettingsRead.h"
#include "foundation/Bytes.h"
#include "foundation/Path.h"
#include "foundation/Sha256.h"
#include "foundation/Url.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace moorlane {

class CommitAhead;
class ConfigurationBackups;

class SettingsMigration {
  public:
    // An exclusive creation found the destination's name taken.
    class TargetAppeared : public std::exception {
      public:
        const char *what() const noexcept override { return "the destination name is taken"; }
    };

    // What the recovery copy's check takes of an evaluation: whether the bytes
    // read as a document that may be copied (ready, or an upgrade pending) and
    // which document that is.
    struct CopyVerdict {
        bool copyable = false;
        std::optional<Uuid> documentID;

        static CopyVerdict of(const SettingsRead &evaluated);
    };

    // Files of one commit written before its lock is taken, on a thread of their own while the
    // new bytes are checked: each is staged (durable, under a hidden temporary name) for one
    // destination and one buffer of bytes. writeTemporary publishes the file staged for its
    // destination and exactly its bytes, when it lies in the folder locked, instead of writing
    // the bytes again under the lock; what is not taken is removed with this object.
    class StagedAhead {
      public:
        // One file written ahead, or why its write failed (a Failure of writeTemporary's), which
        // the publication reports where it would have written the file: a write is tried once.
        struct Staged {
            std::string destination;
            std::span<const std::uint8_t> bytes;
            std::optional<platform::StagedFile> file;
            std::exception_ptr failure;
        };

        // Stages the bytes for the destination, as writeTemporary does before it checks the
        // folder against the lock. Files for other destinations may be staged at once, on
        // threads of their own.
        void stage(platform::Files &files, const Url &destination,
                   std::span<const std::uint8_t> bytes) noexcept;
        // What was staged for the destination from this very buffer of bytes, taken out.
        std::optional<Staged> take(const Url &destination, std::span<const std::uint8_t> bytes);
        // Makes sure that the bytes are staged for the destination, staging them now when
        // nothing was (in the folder opened by its path), and throws the failure of that
        // staging: a publication stages its new file before it writes anything else.
        void require(platform::Files &files, const Url &destination,
                     std::span<const std::uint8_t> bytes);
        // Throws the failure of the first staging that failed, if any.
        void rethrowFailure();
        // Takes the SHA-256 digest of the new bytes meanwhile, by which the publication
        // remembers their evaluation; `digestOf` gives it for that very buffer.
        const Sha256::Digest &digest(std::span<const std::uint8_t> bytes);
        std::optional<Sha256::Digest> digestOf(std::span<const std::uint8_t> bytes) const;
        // The recovery copy found beside the file, evaluated meanwhile on a thread that has
        // ended before the publication asks: its verdict is taken for exactly those bytes.
        void evaluated(Bytes copy, const CopyVerdict &verdict);
        std::optional<CopyVerdict> verdictFor(std::span<const std::uint8_t> copy) const;
        // The bytes of that copy, when one was evaluated.
        const Bytes *evaluatedCopy() const;

      private:
        std::mutex stagedLock_;
        std::vector<Staged> staged_;
        std::optional<std::pair<Bytes, CopyVerdict>> evaluatedCopy_;
        std::span<const std::uint8_t> digested_;
        std::optional<Sha256::Digest> digest_;
    };

    // Hooks called at fixed points of one publication. Tests use them to
    // change the disk at an exact moment; a control call records its history
    // in didPublish. A hook that throws ends the publication (after
    // didPublish: with the new file in place).
    struct IO {
        // (A constructor rather than a member's initialiser: IO is a default argument below.)
        IO() : keepsWrittenSettings(true), stagedAhead(nullptr), commitAhead(nullptr) {}

        // First thing under the lock.
        std::function<void()> didLock;
        // Under the lock, once the file is proved to be the one read and is to be replaced,
        // before anything is written: what a caller writes only for a write that goes ahead
        // (a control call's copies of the file as read) and would leave behind after a refusal.
        std::function<void()> willWrite;
        // Before the original copy is written.
        std::function<void()> willPreserveOriginal;
        // Inside every publishing step of the settings file, before its
        // final check.
        std::function<void()> willPublish;
        // Exclusive creation: after the final check, right before the link.
        std::function<void()> willLink;
        // After the new file was published, before it is read back.
        std::function<void()> didPublish;
        // Under the lock, when the publication ends without its new file in place after
        // willWrite ran (a refusal, a failed write): takes back what willWrite wrote, so that a
        // refused call leaves the folder as it found it. The publication removes the copies it
        // made itself before. Must not throw.
        std::function<void()> refused;
        // Whether the read given back holds the settings written. A caller that takes only its
        // bytes lets the publication free them once the new bytes are checked, before the
        // recovery copy, the new file and its read back add to the memory in use, and spares
        // the check the comparison of their encoding with the bytes (that read has neither
        // storedAsRead nor a measure).
        bool keepsWrittenSettings;
        // A commit's own work before the lock, on a thread beside the one that stages the new
        // file while the new bytes are checked (a control call stages its history state there),
        // given the SHA-256 digest of the new bytes. It must not throw, and touches no file the
        // publication reads or writes.
        std::function<void(const Sha256::Digest &)> aheadOfTheLock;
        // Set by the commit for its publication: the files it staged ahead.
        StagedAhead *stagedAhead;
        // What the caller started writing for a commit of this read before the commit began; a
        // commit of another read writes its own.
        CommitAhead *commitAhead;
    };

    // Runs after the bytes are on disk and right before they are published;
    // throwing aborts the publication.
    using FinalCheck = std::function<void()>;
    // Publishes a staged file (or leaves it pending, and it is removed).
    using PublishingStep = std::function<void(platform::StagedFile &)>;
    // Evaluates bytes as the current settings file of a location, without a
    // binding, with the default tab name "General" (the settings reader).
    using TargetEvaluator = std::function<CopyVerdict(const Bytes &, const SettingsLocation &)>;

    // ---- Guarded publication ----
    //
    // A write of the settings file starts from the read it was derived from:
    //
    //     SettingsRead now = SettingsMigration::commit(services, changed, read, 0);
    //     // conflict: another writer changed the file since `read`; read again
    //
    // The publication locks every folder involved, proves that nothing changed
    // since the read, keeps the original bytes when the write converts,
    // upgrades or extends them, refreshes the recovery copy, publishes behind a
    // final re-check of everything and gives the read of the new file.
    //
    // A settings file that is a symbolic link is written through: the lock,
    // the rename, ".bak" and the original copies all go to the file the link
    // leads to (the read's binding, else the current file's name with its
    // links resolved), so every writer locks the same folder and the link
    // stays a link.

    // What else must still be as it was read: an older settings file that
    // must still not exist; an older settings file that was converted, which
    // must still lead to `resolved` and hold `bytes`; or nothing else.
    struct SourceAbsent {
        Url url;
    };
    struct SourceFile {
        Url logical;
        Url resolved;
        Bytes bytes;
    };
    struct SourceUnbound {};
    using SourceBinding = std::variant<SourceAbsent, SourceFile, SourceUnbound>;

    // What to do when the target exists although the read found none.
    enum class WhenTargetAppeared {
        // Fail with conflict.
        reportConflict,
        // Give the read of the file that appeared, without writing.
        readPresent,
    };

    // The one transaction that replaces or creates the settings file from a
    // read; gives the read of the file now in place. `recovering` lets an
    // unreadable current file be replaced (its bytes are kept first, the
    // recovery copy is left as it is). `checked`, when given, is the strict
    // check's evaluation of `bytes` at the read's location: once the file is
    // proved to hold exactly those bytes, it stands for decoding them again
    // and becomes the read given back.
    // Throws SettingsReadError for a read that may not be written or a result
    // that does not read back as ready, SettingsStore::StoreError::conflict
    // when anything changed since the read, SettingsFileLock::Failure when the
    // lock cannot be had (time-out 0: one attempt) or a file call fails, the
    // error of creating a missing settings folder, and a hook's own error.
    static SettingsRead publish(const SettingsFileLock::Services &services,
                                const SettingsRead &read, std::span<const std::uint8_t> bytes,
                                double timeout, const IO &io, WhenTargetAppeared whenTargetAppeared,
                                bool recovering,
                                std::optional<SettingsRead> checked = std::nullopt);
    // Writes the converted or upgraded document of a migrationPending or
    // upgradePending read; a missing or ready read comes back unchanged. When
    // another process created the current file meanwhile, its read is given.
    static SettingsRead activate(const SettingsFileLock::Services &services,
                                 const SettingsRead &read, double timeout);
    // Writes a changed document over the file the read came from. `io` reaches into the
    // publication: a control call records its history entry in didPublish, under the lock,
    // so that entries follow the order of the commits.
    static SettingsRead commit(const SettingsFileLock::Services &services,
                               const DockSettings &settings, const SettingsRead &read,
                               double timeout, const IO &io = {});
    // The same for bytes already encoded (they are checked strictly first).
    static SettingsRead commitBytes(const SettingsFileLock::Services &services, const Bytes &bytes,
                                    const SettingsRead &read, double timeout, const IO &io = {});
    // The same for bytes `encode` gives, which must outlive the call: it runs once, after the
    // read was found writable, while the recovery copy an earlier commit left is evaluated on a
    // thread of its own. It touches no file.
    static SettingsRead commitEncoding(const SettingsFileLock::Services &services,
                                       const SettingsRead &read, double timeout,
                                       const std::function<const Bytes &()> &encode,
                                       const IO &io = {});
    // Copies the settings of another file into a location that has none yet;
    // false on any failure, and nothing is written then.
    static bool adopt(const SettingsFileLock::Services &services, const Url &source,
                      const SettingsLocation &location, std::string_view defaultTabName);
    // Fails unless the bytes read back as a ready document at the location:
    // StoreError::tooLarge beyond the size limit, else a SettingsReadError.
    static void checkStrictly(const Bytes &bytes, const SettingsLocation &location);
    // Whether the new document has a top-level key that the file as read
    // lacks (a JSON parse failure passes on). `evaluated`, when given, is a
    // read of exactly `bytes`: the names the reads found are taken, where they
    // have them, instead of scanning the texts again.
    static bool addsStoredFields(std::span<const std::uint8_t> bytes, const SettingsRead &read,
                                 const SettingsRead *evaluated = nullptr);

    // ---- Files and kept copies ----

    // Writes the bytes to a temporary file beside the destination and hands it
    // to the step. With a locked folder, the folder opened by path must be
    // that folder (else conflict, before anything is written). A file `ahead`
    // staged for the destination and these bytes in the locked folder is
    // handed on instead.
    static void writeTemporary(platform::Files &files, std::span<const std::uint8_t> bytes,
                               const Url &destination,
                               const std::optional<SettingsFileLock::LockedFolder> &locked,
                               const PublishingStep &publish, StagedAhead *ahead = nullptr);
    // Renames the new file over whatever holds the destination's name (a
    // symbolic link there is replaced, not written through).
    static void replaceAtomically(platform::Files &files, std::span<const std::uint8_t> bytes,
                                  const Url &destination,
                                  const std::optional<SettingsFileLock::LockedFolder> &locked,
                                  const FinalCheck &finalCheck, const IO &io = {});
    // Publishes only while the name is free; TargetAppeared otherwise.
    static void publishExclusive(platform::Files &files, std::span<const std::uint8_t> bytes,
                                 const Url &destination,
                                 const std::optional<SettingsFileLock::LockedFolder> &locked,
                                 const FinalCheck &finalCheck, const IO &io = {});

    // Whether the store writes or keeps a file of this name beside the
    // settings file `name`: the file itself, its recovery copy, a copy named
    // by a digest, or a copy kept beside it (SettingsStore::isKeptCopyName).
    static bool isStoreFileName(std::string_view fileName, std::string_view name);

    // Removes the temporary files that writers of the settings file `name`
    // left in `folder` when they were killed: hidden regular files of the
    // effective user named "." + the settings file, its recovery copy, one
    // of its digest-named copies or a copy the store keeps beside it
    // (isStoreFileName) + "." + pid + "-" + token + ".tmp", or the start of
    // such a name where a long one was cut short in it (StagedFile),
    // whose writer is gone (claimLeftover's rule). Nothing else is touched and
    // no link is followed; what cannot be examined or removed stays. Called
    // under the folder's lock before the settings file is published. Never
    // fails.
    static void sweepLeftovers(platform::Files &files, const platform::Processes &processes,
                               const Path &folder, std::string_view name);
    // The same for the copies kept of the original `name` before a conversion or a recovery
    // replaced it ("<name>.before-tabs-v5-<sha256>.json", "<name>.corrupt-<sha256>.bak"), which
    // lie beside an older file that may be in another folder.
    static void sweepOriginalCopyLeftovers(platform::Files &files,
                                           const platform::Processes &processes, const Path &folder,
                                           std::string_view name);
    // The same rules for the temporary files of every destination name `ownDestination`
    // accepts, for the other folders a writer of the settings keeps files in (its history).
    // `ownCutShort`, when given, accepts what a long destination name of its own may have been
    // cut to in a temporary name (StagedFile), which is then as long as a name may be.
    static void
    sweepTemporaryFiles(platform::Files &files, const platform::Processes &processes,
                        const Path &folder,
                        const std::function<bool(std::string_view destination)> &ownDestination,
                        const std::function<bool(std::string_view cut)> &ownCutShort = {});
    // What the name of a temporary file tells of its writer.
    struct TemporaryWriter {
        std::int32_t pid = 0;
        // Named by a writer that holds a lock on the file for as long as it works on it
        // (platform::StagedFile): a token that starts with "locked-".
        bool holdsLock = false;
        bool operator==(const TemporaryWriter &) const = default;
    };
    // The writer of a temporary file Files staged for a destination `own` accepts (or, for a
    // name cut short, `ownCutShort` does): "." + destination + "." + pid + "-" + a token of
    // letters, digits, "-" and "_" + ".tmp". Nothing for any other name.
    static std::optional<TemporaryWriter>
    temporaryWriter(std::string_view fileName,
                    const std::function<bool(std::string_view destination)> &own,
                    const std::function<bool(std::string_view cut)> &ownCutShort = {});
    // The one rule for whether the writer of a temporary file in `folder` (`entry`, named by
    // `writer`) is gone, so that what it left may be removed or taken over: a claim on the file,
    // to be held while the caller does so; nothing while the writer may still be at work, or
    // when that cannot be told. A writer that holds a lock on its file is at work for as long as
    // the lock is held, which the kernel lets go when the process ends, however it ends and
    // whether or not it was reaped: never by its pid, which the system may give again. A file
    // named without a lock (by an earlier version, or on a file system without such locks) is
    // its writer's while a process of that pid runs (not a zombie) that started before the file
    // was last written, and always while the pid is this process's. Only regular files of the
    // effective user, opened without following a link, are ever claimed.
    static std::optional<platform::FileLock>
    claimLeftover(platform::Files &files, const platform::Processes &processes, const Path &folder,
                  const platform::DirEntry &entry, const TemporaryWriter &writer);

    // "<resolved settings file>.bak", cut to fit as every derived name (storepaths::derivedName).
    static Url recoveryCopyURL(const SettingsTargetBinding &binding);
    // Brings the recovery copy up to date with the bytes a ready or
    // upgradePending read found (`read` is `evaluate`'s answer for its bytes;
    // a copy that holds those very bytes is left as it is without evaluating
    // it again). A copy that is not a usable copy of the
    // same document is never overwritten, so that it cannot block every later
    // commit: its bytes are first kept aside as "<settings>.bak-<sha256>.json"
    // (0600). What holds the name but has no bytes to keep (a folder, a pipe,
    // a socket, a symbolic link, a file that cannot be read whole) is moved
    // aside itself, never followed, to "<settings>.bak-<seconds>-<n>"
    // (`wallSeconds`: the wall clock's Unix seconds); a move that fails is
    // SettingsFileLock::Failure::unavailable naming the recovery copy.
    // `ahead`: the files a commit staged before the lock, the refreshed copy among them.
    // `made`, when given, gets the files this call created where nothing was (the copy, the
    // bytes kept aside), which a publication that is refused afterwards removes again.
    static void checkpoint(platform::Files &files, const SettingsRead &read,
                           const SettingsFileLock::LockedFolder &locked,
                           const FinalCheck &finalCheck, const TargetEvaluator &evaluate,
                           double wallSeconds, StagedAhead *ahead = nullptr,
                           std::vector<Url> *made = nullptr);
    // The bytes of a kept copy, read strictly: a regular file of the
    // effective user with mode exactly 0600, not a link (notReadable
    // otherwise), still the file that was examined (conflict otherwise).
    static Bytes recoveryBytes(platform::Files &files, const Url &copy);
    // Whether such a copy holds exactly `expected`, with the same checks and errors, compared a
    // window at a time instead of read whole.
    static bool recoveryCopyHolds(platform::Files &files, const Url &copy,
                                  std::span<const std::uint8_t> expected);

    // Where the original bytes of a read are kept: beside the source (the
    // resolved current file, else the older file), named
    // "<name>.before-tabs-v5-<sha256>.json", or for an unreadable current
    // file "<name>.corrupt-<sha256>.bak". Nothing when the read holds no bytes.
    static std::optional<Url> originalBackupURL(const SettingsRead &read);
    // Writes the original copy once into the locked folder that holds it, or
    // proves the existing one. `folders` and `locked` go index by index. `made`,
    // when given, gets the copy when this call created it.
    static void
    preserveOriginalExclusively(platform::Files &files, const SettingsRead &read,
                                const std::vector<Path> &folders,
                                const std::vector<SettingsFileLock::LockedFolder> &locked,
                                std::vector<Url> *made = nullptr);
    // Proves that the original copy holds exactly the read's source bytes, is
    // a regular file with mode 0600 and still has its name. Conflict otherwise.
    static void verifyOriginalBackup(platform::Files &files, const SettingsRead &read);

    // ---- Export of the original document ----

    // Refusals of exportOriginal, without text of their own (the caller
    // words them). The URL is the destination, absolute and standardised.
    class ExportError : public std::exception {
      public:
        enum class Kind {
            // The destination is one of the settings files.
            destinationIsTheSettings,
            // A file of that name exists.
            destinationExists,
            // The read holds no bytes.
            nothingToExport,
        };

        static ExportError destinationIsTheSettings(Url url) {
            return ExportError(Kind::destinationIsTheSettings, std::move(url));
        }
        static ExportError destinationExists(Url url) {
            return ExportError(Kind::destinationExists, std::move(url));
        }
        static ExportError nothingToExport() {
            return ExportError(Kind::nothingToExport, std::nullopt);
        }

        Kind kind() const { return kind_; }
        // Absent for nothingToExport.
        const std::optional<Url> &url() const { return url_; }
        const char *what() const noexcept override;
        bool operator==(const ExportError &other) const {
            return kind_ == other.kind_ && url_ == other.url_;
        }

      private:
        ExportError(Kind kind, std::optional<Url> url) : kind_(kind), url_(std::move(url)) {}

        Kind kind_;
        std::optional<Url> url_;
    };

    // Saves the bytes the read found (the current file's, else the older
    // file's) exactly as they are to a new file of mode 0600 at the
    // destination, and gives the destination made absolute and standardised.
    // Never writes over an existing file or any of the settings files, even
    // when a symbolic link or another letter case names them. Takes no lock:
    // the exclusive creation alone keeps every existing file intact. Throws
    // ExportError, SettingsReadError::unclassifiedFile for a destination that
    // cannot name a file, or SettingsFileLock::Failure::unavailable(errno).
    static Url exportOriginal(platform::Files &files, const SettingsRead &read,
                              const Url &destination);
    // The name two spellings of one file share: the absolute, standardised
    // path with its folder's links resolved (realpath, when it succeeds),
    // in NFC and lower-cased.
    static std::string canonicalName(const platform::Files &files, const Url &url);

    // ---- Recovery ----

    // Puts a good document in place of a current settings file that cannot be
    // read at all: the recovery copy ("<settings>.bak") when it reads as a
    // version 5 or 4 document, else the newest configuration backup that
    // decodes and passes the strict check (with didInitialImport set and its
    // displays in knownDisplays). The unreadable bytes are kept first as
    // "<settings>.corrupt-<sha256>.bak". Gives the read of the recovered file,
    // or the read unchanged when it is not a read of an unreadable current
    // file (a document of a later version, of the older format or of another
    // schema is never replaced; nor is one decoded for showing only) or when
    // nothing usable was found.
    //
    //     SettingsRead now = SettingsMigration::recover(services, read, backups);
    //
    // Throws the backup listing's failure (a backup lock held elsewhere
    // included), the publication's failures (conflict when the file changed
    // since it was read; the settings lock's failure, one attempt), and the
    // encoding failure of a version 4 recovery copy.
    static SettingsRead recover(const SettingsFileLock::Services &services,
                                const SettingsRead &read, const ConfigurationBackups &backups);
};

// The recovery copy a commit of a read writes when the copy beside the file holds other bytes,
// compared and staged on a thread of its own. The commit starts it itself; a caller that knows it
// is about to commit (its change is made, only its checks and the encoding remain) may start it
// sooner, so that the disk syncs the copy meanwhile, and hand it to the commit of that read
// (SettingsMigration::IO::commitAhead). A copy that holds the bytes read already is left alone.
// Dropped unused, it removes what it staged. The bytes must outlive it.
class CommitAhead {
  public:
    CommitAhead(platform::Files &files, const SettingsTargetBinding &target,
                std::span<const std::uint8_t> bytes);
    // Waits for the staging.
    ~CommitAhead();
    CommitAhead(const CommitAhead &) = delete;
    CommitAhead &operator=(const CommitAhead &) = delete;

    // Whether this was started for that read: its target, its very bytes.
    bool isFor(const SettingsRead &read) const;
    // Whether the copy was read and holds other bytes: the one copy the commit evaluates. A copy
    // that holds other bytes, is missing or cannot be read as a kept copy is staged anew.
    bool holdsOther() const;
    // The files staged for the commit, the copy among them once `wait` returned.
    SettingsMigration::StagedAhead &staged() { return staged_; }
    void wait();

  private:
    SettingsTargetBinding target_;
    std::span<const std::uint8_t> bytes_;
    SettingsMigration::StagedAhead staged_;
    // Declared last: ended first.
    struct Staging;
    std::unique_ptr<Staging> staging_;
};

} // namespace moorlane
