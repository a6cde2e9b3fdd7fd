// The earlier states of the settings file that control calls keep for undo: one file per
// committed change in the folder "history" beside the settings file, the 20 newest of the
// file's stem kept, and those an older version left beside the legacy settings file listed too
// (never pruned).
//
//     SettingsHistory history(files, location);
//     // Written while the commit encodes and checks its new bytes, before the lock, and given
//     // their fingerprint once the commit has taken it:
//     staged = history.stage(before, "add_item", now);
//     io.aheadOfTheLock = [&](const Sha256::Digest &digest) {
//         if (staged) staged->naming(written, digest);
//     };
//     // Under the lock, before the new file takes its place: the state a killed writer left
//     // for the file in place is stored, and this one staged at the latest, so that a kill
//     // after the replacement still leaves it for the next call:
//     io.willWrite = [&] {
//         history.sweepLeftovers(processes, before);
//         if (!staged) staged = history.stage(before, "add_item", now, true);
//     };
//     // Named inside the publication of the new file, under the settings folder lock, so that
//     // numbers are unique and follow the order of the commits:
//     io.didPublish = [&] {
//         failure = history.record(before, "add_item", written, now, std::move(staged));
//     };
//     if (failure) warn("... could not be stored for undo (" + failure->reason + ").");
//
//     for (const HistorySnapshot &s : history.snapshots(&processes, current)) ...
//         // "h25" first (a killed writer's state for `current` among them), then "legacy:h3"
//     auto back = SettingsHistory::restoration(s, "General", current.assistantAccess);
//
// A history file is named stem.000007.20261215T091234Z.add_item.9f2c01ab44de.json: number,
// UTC stamp, operation, and the fingerprint of the bytes that change wrote; a stem too long to
// leave room for the rest is cut as every name derived from the settings file's is
// (storepaths::derivedName). A killed writer's staged state is told from a live writer's by the
// lock the writer holds on it (SettingsMigration::claimLeftover), never by its pid. The folder is
// made 0700 and each file created exclusively with mode 0600. Nothing in the folder is trusted
// blindly: the folder must be a real folder (not a link) of this user that no one else may
// write, and only regular files of this user are listed, each read with the settings file's
// size limit; anything else is left alone and never restored.
//
// `files` must outlive the history and every snapshot it lists. A history object belongs to one
// thread; several processes may record into one folder.
#pragma once

#include "control/store/HistorySnapshot.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsLocation.h"
#include "foundation/Bytes.h"
#include "foundation/Sha256.h"
#include "foundation/Url.h"
#include "platform/files/FileFacts.h"
#include "platform/files/StagedFile.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Files;
class Processes;
} // namespace platform

class SettingsHistory {
  public:
    // Why a state was not stored or cannot be restored: a lower-case sentence fragment without
    // a final period, for the caller's own message.
    class Failure : public std::exception {
      public:
        explicit Failure(std::string reason) : reason(std::move(reason)) {}
        const char *what() const noexcept override { return reason.c_str(); }
        bool operator==(const Failure &other) const { return reason == other.reason; }

        std::string reason;
    };

    // What undo writes back.
    struct Restoration {
        // The exact bytes to write as the settings file.
        Bytes bytes;
        DockSettings settings;
        std::int64_t sourceFormat = 0;
        // Keys changed on the way: empty, or "assistantAccess".
        std::vector<std::string> adjustedKeys;
    };

    // A history folder and the stem of the settings file whose states it holds.
    struct Place {
        Url directory;
        std::string stem;
        bool operator==(const Place &) const = default;
    };

    // How many states of the current stem are kept.
    static constexpr std::size_t keptStates = 20;
    // How many taken names one record steps over before it gives up.
    static constexpr int nameAttempts = 50;

    // The user whose files the history writes and trusts: the effective user.
    static std::uint32_t currentUser();

    SettingsHistory(platform::Files &files, const SettingsLocation &location,
                    std::uint32_t user = currentUser());

    // "history" beside the settings file, its links resolved first.
    Url directory;
    // "settings.tabs-v4" for "settings.tabs-v4.json".
    std::string stem;
    // The legacy settings file's folder and stem, when it has one that differs.
    std::optional<Place> legacy;
    // The location's effective settings file (links not resolved).
    std::optional<Url> tabsDocument;
    std::optional<Url> legacyDocument;

    // A state written to its folder before the lock, under a hidden temporary name, for record.
    // Once it is given the fingerprint of what the change writes, the temporary name carries it
    // with the state's time and operation (stagedName), so that the next call can tell that a
    // writer killed after its new file took its place left the state for that very file, and
    // store it in its place (sweepLeftovers).
    struct Staged {
        std::optional<platform::StagedFile> file;
        // Why it could not be written: record reports it, as it tries a write once.
        std::optional<Failure> failure;
        // The history folder it lies in, and whether the staging made it.
        platform::FileIdentity folder;
        bool madeFolder = false;
        // The bytes staged.
        std::span<const std::uint8_t> bytes;
        // What the change is to write, and its fingerprint for the name, once given.
        std::span<const std::uint8_t> written;
        std::string writtenFingerprint;
        // What the temporary name is made of.
        platform::Files *files = nullptr;
        std::string stemTag;
        std::string stamp;
        std::string operation;

        // `digest` is the SHA-256 digest of `written`, which the commit takes anyway: the
        // record names the state by it instead of hashing the bytes again under the lock. The
        // temporary file is renamed to carry it; where that fails, the state is still recorded,
        // only not found again after a kill.
        void naming(std::span<const std::uint8_t> written, const Sha256::Digest &digest);
    };

    // Writes `previous` durably into the history folder, examined as record examines it, before
    // the publication takes the lock, so that it is not waited for under it: it needs nothing of
    // the change, so it may be written while the change is still being encoded. Never throws;
    // nothing when it cannot even tell what failed, and record then writes the state itself.
    // Nothing either when the folder is not there yet, unless `makingFolder`: a call that may
    // still be refused makes no folder (the publication's willWrite may).
    std::optional<Staged> stage(std::span<const std::uint8_t> previous, std::string_view operation,
                                std::chrono::system_clock::time_point at,
                                bool makingFolder = false) const noexcept;

    // Stores `previous` as the state before `operation`, which wrote `written`, then prunes the
    // current stem to the 20 newest. Never throws, so that it can run inside the publication of
    // the new settings file: a failure is answered, and leaves no partial file and every older
    // entry as it was. `staged`, staged from these very bytes into the folder the history still
    // has, is published instead of writing them again.
    std::optional<Failure> record(std::span<const std::uint8_t> previous,
                                  std::string_view operation, std::span<const std::uint8_t> written,
                                  std::chrono::system_clock::time_point at,
                                  std::optional<Staged> staged = std::nullopt) const noexcept;

    // The current history newest first, then the legacy history newest first. Never fails:
    // what cannot be read is left out or reported with size 0 and format 0. Given the bytes of
    // the settings file in place and the processes, the state a killed writer staged for exactly
    // those bytes comes first, under the number the next commit stores it with.
    std::vector<HistorySnapshot>
    snapshots(const platform::Processes *processes = nullptr,
              std::optional<std::span<const std::uint8_t>> current = std::nullopt) const;
    // The files of the states snapshots() lists, in its order.
    std::vector<Url> storedFiles() const;
    // Why the current history cannot be listed: its folder cannot be examined, or it is a
    // folder the history trusts but cannot read. Nothing when it can be listed, does not exist
    // or is not trusted (and so never listed).
    std::optional<Failure> unreadable() const;

    // Removes the temporary files that killed writers of this history left in its folder (the
    // rules of SettingsMigration::sweepLeftovers, for the names of this stem's states). Runs
    // under the settings folder lock, before the new file replaces `replaced`, the bytes of the
    // file in place. A state a writer staged for exactly those
    // bytes is the state before a change that landed although its writer was killed before it
    // recorded it: it is stored under the next number instead (the newest, if several).
    // Never fails.
    void sweepLeftovers(
        const platform::Processes &processes,
        std::optional<std::span<const std::uint8_t>> replaced = std::nullopt) const noexcept;

    // The hidden name a state is staged under before it is recorded: a tag of the stem (a
    // long stem would have a temporary name cut short), the stamp, the operation, and the
    // fingerprint of what the change writes ("staged" until it is known).
    static std::string stagedName(std::string_view stemTag, std::string_view stamp,
                                  std::string_view operation, std::string_view written);

    // The bytes and document undo writes back. With `assistantAccess` given, the restored
    // document keeps that value (only the user changes it, in the settings window). Throws
    // Failure, or the decoder's own error.
    static Restoration restoration(const HistorySnapshot &snapshot, std::string_view defaultTabName,
                                   std::optional<bool> assistantAccess);

    // The 12 lower-case hexadecimal digits of the first six bytes of the SHA-256 digest.
    static std::string fingerprint(std::span<const std::uint8_t> bytes);
    // The same of bytes whose digest is at hand.
    static std::string fingerprintOf(const Sha256::Digest &digest);
    // The document format of settings bytes: 3 for a legacy document, the tabs schema version
    // for a current one, 0 for anything else.
    static std::int64_t format(std::span<const std::uint8_t> bytes);

    // The two time forms: "20261215T091234Z" in file names, "2026-12-15T09:12:34Z" shown.
    static std::string stamp(std::chrono::system_clock::time_point time);
    static std::optional<std::chrono::system_clock::time_point> parseStamp(std::string_view text);
    static std::string display(std::chrono::system_clock::time_point time);

  private:
    struct Entry;
    struct LeftState;
    struct LeftFile;

    SettingsHistory(platform::Files &files, const SettingsLocation &location, std::uint32_t user,
                    Place current);
    static Place placeOf(const Url &file);

    // The parsed history files of the stem in the folder, highest number first.
    std::vector<Entry> entries(const Url &folder, std::string_view stem) const;
    // Whether the folder may be trusted: a real folder of the user that no one else may write.
    bool isPrivateFolder(const Url &folder) const;
    void appendSnapshots(std::vector<HistorySnapshot> &into, const Url &folder,
                         std::string_view stem, std::string_view idPrefix,
                         const LeftState *pending = nullptr) const;
    // The states of this stem that dead writers left staged in the folder, and (`others`) their
    // other temporary files there, each claimed (SettingsMigration::claimLeftover, the rule of
    // every sweep of the store) until it is dropped.
    std::vector<LeftState> leftStates(const platform::Processes &processes,
                                      std::vector<LeftFile> *others) const;
    // The newest of them staged for the bytes `current`.
    static const LeftState *stagedFor(const std::vector<LeftState> &left,
                                      std::span<const std::uint8_t> current);
    // Publishes the staged file as a state of this stem under the next free number, with the
    // name's `suffix` (stamp, operation, fingerprint, extension). Throws Failure.
    void publishNumbered(platform::StagedFile &file, const std::string &suffix) const;
    // The history folder, made when missing, opened after it was found private (Failure
    // otherwise).
    platform::FileHandle openedFolder() const;
    // Throws Failure; the body of record.
    void store(std::span<const std::uint8_t> previous, std::string_view operation,
               std::span<const std::uint8_t> written, std::chrono::system_clock::time_point at,
               Staged *staged) const;

    platform::Files *files_;
    std::uint32_t user_;
    // The fingerprint of the stem, in the names its states are staged under.
    std::string stemTag_;
};

} // namespace moorlane
