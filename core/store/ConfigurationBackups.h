// Up to five automatic snapshots of the whole configuration, kept as export
// documents in "configuration-backups" beside the settings file: a daily one
// when 24 hours have passed since the last, and one before a change replaces
// the settings in force. Each slot file carries the member
// "automaticConfigurationBackup" with the snapshot's kind, generation, times
// and the SHA-256 of the rest of the document, and is verified against that
// digest whenever it is listed or read, so a damaged, truncated or
// hand-edited file never counts as a backup.
//
//     auto backups = ConfigurationBackups::forApplicationDirectory(
//         files, processes, settingsFolder, SettingsExport::decode);
//     backups.capture(exportBytes, ConfigurationBackups::Reason::beforeChange, now);
//     backups.captureDailyIfNeeded([&] { return makeExport(); }, now);
//     for (const auto &snapshot : backups.snapshots()) {        // newest first
//         Bytes document = backups.data(snapshot);               // verified again
//     }
//
// Times are seconds since 2001-01-01 00:00:00 UTC (unixToReference of the wall
// clock). Every file call goes through the given Files (so its rules on
// temporary names, durable publication and links hold here too, and a test
// can fail any of them) and the folder lock is a FileLock. Every operation
// opens the folder anew, refusing a folder that is a symbolic link, and
// holds an exclusive advisory lock on it for its whole run; a lock held
// elsewhere fails at once with io. A capture first removes the temporary
// files of writers that were killed (told by their pid). A new snapshot is
// staged beside its slot and goes to a free slot by a hard link that cannot
// overwrite, or replaces the oldest snapshot by an atomic rename after that
// slot was verified again; a before-change snapshot never replaces the newest
// daily one, and a slot that holds anything but a valid snapshot (or cannot
// be read) is never overwritten.
//
// Failures: ConfigurationBackups::Failure, SettingsExport::ImportError (the
// export reader's, and tooLarge for a finished document above 4194304 bytes),
// and the JSON reader's and decoder's errors (DecodingError). The value holds
// no state beyond its folder, decoder and services, which must outlive it;
// safe to use from any thread where its Files are.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/RawEnum.h"
#include "foundation/Url.h"
#include "core/transfer/SettingsExport.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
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

class ConfigurationBackups {
  public:
    enum class Reason {
        // The periodic snapshot.
        daily,
        // The settings in force just before a change replaced them.
        beforeChange,
    };

    // One verified backup.
    struct Snapshot {
        // The slot file that holds it (one of `names`).
        std::string id;
        // At least 1; one more than the newest snapshot's at the time of writing.
        std::int64_t generation = 0;
        // Seconds since 2001-01-01 00:00:00 UTC.
        double createdAt = 0;
        Reason reason = Reason::daily;
        // SHA-256 of the payload, 64 lower-case hexadecimal digits.
        std::string digest;
        // The newest daily snapshot's time when this one was written.
        std::optional<double> lastDailyAt;

        bool operator==(const Snapshot &) const = default;
    };

    // Cases without text of their own: callers show a generic description.
    class Failure : public std::exception {
      public:
        enum class Kind {
            // The folder or a slot is not what it must be (kind, owner, mode,
            // link count, a symbolic link, missing where it must exist).
            unsafePath,
            // A system call failed, the folder lock included.
            io,
            // Not a valid snapshot, no longer the snapshot listed, or a value
            // out of range.
            invalidBackup,
            // All five slots are taken and none may be replaced.
            noAvailableSlot,
        };

        explicit Failure(Kind kind) : kind_(kind) {}
        Kind kind() const { return kind_; }
        const char *what() const noexcept override;
        bool operator==(const Failure &other) const { return kind_ == other.kind_; }

      private:
        Kind kind_;
    };

    // Produces the export document of the settings in force; may throw.
    using DocumentProducer = std::function<Bytes()>;

    static constexpr std::string_view folderName = "configuration-backups";
    static constexpr std::array<std::string_view, 5> names = {
        "backup-1.json", "backup-2.json", "backup-3.json", "backup-4.json", "backup-5.json"};
    static constexpr std::string_view metadataKey = "automaticConfigurationBackup";
    static constexpr std::string_view metadataFormat = "moorlane-configuration-backup-1";
    static constexpr std::uint64_t maxFileSize = SettingsExport::maxFileSize;
    static constexpr double dailyInterval = 86400;

    // The backups of a settings folder: "configuration-backups" inside it.
    // `processes` tells which writers' temporary files are leftovers.
    static ConfigurationBackups forApplicationDirectory(platform::Files &files,
                                                        const platform::Processes &processes,
                                                        const Url &applicationDirectory,
                                                        ExportDecoder decodeExport);
    // The backups in `directory` itself (already the "configuration-backups"
    // folder; nothing is appended).
    ConfigurationBackups(platform::Files &files, const platform::Processes &processes,
                         Url directory, ExportDecoder decodeExport);

    // The backup folder, a file URL (every operation refuses any other with
    // unsafePath).
    const Url &directory() const { return directory_; }
    // The export reader the snapshots are checked with; the recovery of the
    // settings file decodes the bytes of data(for:) with it.
    const ExportDecoder &exportDecoder() const { return decodeExport_; }

    // The valid snapshots, newest (highest generation) first; a slot that does
    // not verify is left out silently. No folder (or no settings folder) gives
    // an empty list; nothing is created.
    std::vector<Snapshot> snapshots() const;
    // The whole slot file of a listed snapshot, metadata member included (the
    // export reader ignores it), read and verified again. invalidBackup when
    // the id is not a slot name, the folder is missing, or the slot no longer
    // holds this very snapshot.
    Bytes data(const Snapshot &snapshot) const;
    // Writes one snapshot of the export document, creating the backup folder
    // (never the settings folder) when needed. A document the export reader
    // refuses, a bare settings document or one with dropped entries fails
    // before anything on disk is touched.
    void capture(std::span<const std::uint8_t> exportDocument, Reason reason, double now) const;
    // Writes a daily snapshot when none is recorded, when 86400 seconds or
    // more have passed since the newest recorded daily time, or when the
    // clock went back before it; only then is `produce` called. True when a
    // snapshot was written.
    bool captureDailyIfNeeded(const DocumentProducer &produce, double now) const;

  private:
    platform::Files *files_;
    const platform::Processes *processes_;
    Url directory_;
    ExportDecoder decodeExport_;
};

template <> struct RawEnumTable<ConfigurationBackups::Reason> {
    static constexpr RawEnumEntry<ConfigurationBackups::Reason> entries[] = {
        MOORLANE_RAW_CASE(ConfigurationBackups::Reason, daily),
        MOORLANE_RAW_CASE(ConfigurationBackups::Reason, beforeChange)};
};

} // namespace moorlane
