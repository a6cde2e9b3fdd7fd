// The settings store: owns the settings file: where it lies, how it is read, encoded and written.
//
//     auto read = SettingsStore::readWithBinding(files, location.effectiveURL);
//     read.bytes; read.binding.resolvedURL;          // the exact file that was read
//
//     SettingsStore store(location.effectiveURL, services);
//     std::optional<Url> kept = store.keepCopy(bytes, SettingsStore::unreadCopyName(now), false);
//
//     SettingsStore::LoadReport report = store.loadReporting();   // SettingsStoreLoadReport.h
//     store.write(bytes, /*replacing=*/report.bytes, /*timeout=*/0);
//
// Reads take no lock: they prove instead that the name still leads to the file
// they read, and read again when a commit replaced it meanwhile. Copies lie
// beside the settings file after link resolution and are written through a
// 0600 temporary file, never in place. Operations block the calling thread; a
// store object may be used from one thread at a time.
#pragma once

#include "core/settings/SettingsEncoding.h"
#include "core/store/SettingsFileLock.h"
#include "core/store/SettingsTargetBinding.h"
#include "foundation/Bytes.h"
#include "foundation/Url.h"
#include "platform/files/Files.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace moorlane {

namespace platform {
class MainLoop;
}

class DockSettings;

class SettingsStore {
  public:
    // The largest settings document that is written (4 MiB).
    static constexpr std::int64_t maxFileSize = SettingsEncoding::maxFileSize;

    using StoreError = SettingsStoreError;

    // ---- Encoding (core/settings/SettingsEncoding.h) ----

    static Bytes encode(const DockSettings &settings) { return SettingsEncoding::encode(settings); }
    static std::int64_t encodedSize(const DockSettings &settings) {
        return SettingsEncoding::encodedSize(settings);
    }

    // ---- Location and file binding ----

    // The URL a file URL leads to after following the symbolic link at its
    // last component, at most 32 times; a relative destination is taken from
    // the link's folder and standardised. Anything that stops the walk (no
    // link, nothing there, no permission) gives the URL reached. Never fails.
    static Url resolvingLinks(const platform::Files &files, const Url &url);

    // ---- Reads and kept copies ----

    // Opening or reading a settings file failed; the errno is kept.
    class FileReadError : public std::exception {
      public:
        enum class Kind {
            // Nothing at the path, or a folder on the way is missing (ENOENT, ENOTDIR).
            noSuchFile,
            // EACCES, EPERM.
            noPermission,
            // Anything else: a dangling or looping link, EIO, ...
            unknown,
        };

        // Maps the errno of a failed open.
        static FileReadError opening(int code);
        // A read of the opened file failed.
        static FileReadError reading(int code) { return FileReadError(Kind::unknown, code); }

        Kind kind() const { return kind_; }
        int code() const { return code_; }
        const char *what() const noexcept override { return description_.c_str(); }

      private:
        FileReadError(Kind kind, int code);

        Kind kind_;
        int code_;
        std::string description_;
    };

    struct BoundRead {
        Bytes bytes;
        SettingsTargetBinding binding;
    };

    static constexpr std::string_view before10Name = "settings.before-1.0.json";

    // How often a read starts again when the file was replaced or changed
    // while it was read (a commit of another process), before it reports a
    // conflict.
    static constexpr int readAttempts = 3;

    // The bytes of the file (links followed) and the identity of the file
    // read. Throws FileReadError when it cannot be opened or read;
    // StoreError::notReadable when it is not a regular file or is or grows
    // larger than maxFileSize; StoreError::conflict when, at each of
    // readAttempts tries, the name stopped leading to the opened file before
    // or after the bytes were read, or the file changed while it was read.
    static BoundRead readWithBinding(platform::Files &files, const Url &url);
    // Whether the file (links followed) holds exactly `expected`, with the identity of the file
    // compared, under the same rules and with the same errors as readWithBinding; the file is
    // read a window at a time and never kept whole, and one of another size is not read.
    struct BoundComparison {
        bool same = false;
        SettingsTargetBinding binding;
    };
    static BoundComparison compareWithBinding(platform::Files &files, const Url &url,
                                              std::span<const std::uint8_t> expected);
    static Bytes read(platform::Files &files, const Url &url);

    // What a caller knows of bytes it asks about.
    enum class Parsed {
        // Nothing.
        unknown,
        // A read parsed them whole as one document (a ready or upgradePending
        // read of them): a scan of their top level stands for a second parse.
        asDocument,
    };

    // True unless the bytes are a JSON object whose "version" is an integral
    // number of 3 or more.
    static bool isBefore10(std::span<const std::uint8_t> bytes, Parsed parsed = Parsed::unknown);

    // "settings.unread-" + whole Unix seconds + ".json": the copy of a
    // document that was read with entries left out.
    static std::string unreadCopyName(double wallSeconds);
    // Whether a name is one the store gives the copies it keeps beside the
    // settings file: before10Name, an unreadCopyName, the corrupt copy a
    // load moves aside ("settings.corrupt-<seconds>.json"), or one of the
    // first is numbered ("settings.before-1.0-2.json") when the name was taken.
    static bool isKeptCopyName(std::string_view name);

    // Binds a store to the settings file as the caller named it; touches
    // nothing on disk. `services` must outlive the store.
    SettingsStore(Url url, const SettingsFileLock::Services &services);

    const Url &url() const { return url_; }
    // Called by the load report before it moves an unreadable file aside.
    std::function<void()> willRecoverUnreadable;

    // Keeps the bytes under `name` beside the settings file (after link
    // resolution) and gives the copy's URL, or nothing when it could not be
    // written. Without `replacing`, an existing copy with the same bytes is
    // reported as it is, and one with other bytes is left alone while the
    // bytes go to the first free name "<stem>-2<ext>", "<stem>-3<ext>", ...
    // `created`, when given, tells whether this call made the copy where nothing was.
    std::optional<Url> keepCopy(std::span<const std::uint8_t> bytes, std::string_view name,
                                bool replacing, bool *created = nullptr) const;
    // Keeps "settings.before-1.0.json" (never replaced) when isBefore10.
    std::optional<Url> keepBefore10CopyIfNeeded(std::span<const std::uint8_t> bytes,
                                                Parsed parsed = Parsed::unknown) const;

    // ---- Writes and load reports (SettingsStoreWrite.cpp) ----
    //
    // LoadResult, LoadReport and Decoded hold a DockSettings, whose header
    // includes this one; they are defined in SettingsStoreLoadReport.h.

    // The name of the one tab a new or older document gets whenever the store, its
    // publication or its recovery decodes or evaluates bytes.
    static constexpr std::string_view defaultTabName = "General";
    // How long a plain write waits for the folder lock off the main thread.
    static constexpr double writeTimeout = 5.0;

    struct Decoded;
    class LoadResult;
    struct LoadReport;

    // The typed decode of settings bytes that belong to no file, with the
    // count of entries left out. No size limit applies. Throws the decoder's
    // error.
    static Decoded decode(std::span<const std::uint8_t> bytes);
    // True when two decodes of the bytes give different documents (decoding
    // makes up values that only a write-back keeps); false when either
    // decode fails. Never throws.
    static bool needsWriteBack(std::span<const std::uint8_t> bytes);

    // A store whose plain writes never wait for the lock on `mainLoop`'s
    // thread (and wait writeTimeout elsewhere). A store made without a main
    // loop, as in a process that has none, waits writeTimeout on every thread.
    SettingsStore(Url url, const SettingsFileLock::Services &services,
                  const platform::MainLoop &mainLoop);

    // Replaces the settings file (a link at its name is written through: the
    // file it leads to is replaced in its own folder) under that folder's
    // lock. Throws tooLarge before anything else; SettingsFileLock::Failure
    // (busy, unavailable) or the error of creating the folder; the
    // replacement's SettingsFileLock::Failure::unavailable(errno).
    void write(std::span<const std::uint8_t> bytes) const;
    // The same, with the caller's time-out, and only while the file holds
    // exactly `replacing` (std::nullopt: while there is no file); conflict
    // otherwise. The read's errors (FileReadError, StoreError) pass on.
    void write(std::span<const std::uint8_t> bytes,
               std::optional<std::span<const std::uint8_t>> replacing, double timeout) const;
    // encode(settings), then write.
    void save(const DockSettings &settings) const;

    // Loads the settings file and tells what was left out and kept. Bytes that
    // were read whole and do not decode are moved aside to
    // "settings.corrupt-<seconds>.json" (never over an existing file) unless
    // they name the tabs schema; a file that cannot be read is left in place.
    // Never throws.
    LoadReport loadReporting() const;
    LoadResult load() const;

  private:
    // Decodes readable bytes into a report, keeping the unread and pre-1.0
    // copies; the decoder's error passes on.
    LoadReport loadedReport(std::span<const std::uint8_t> bytes) const;
    // The corrupt report after a failed read or decode, under the lock.
    LoadReport recoverUnreadable() const;
    // Publishes the bytes at `file` through a 0600 temporary file, fsync and
    // one rename; `folder` is the locked folder that must hold it.
    void replace(std::span<const std::uint8_t> bytes, const Url &file,
                 const SettingsFileLock::LockedFolder &folder,
                 const std::function<void()> &finalCheck) const;
    double plainWriteTimeout() const;

    Url url_;
    SettingsFileLock::Services services_;
    const platform::MainLoop *mainLoop_ = nullptr;
};

} // namespace moorlane
