// The settings file of one control call: which file is meant, binding it, loading it into a
// snapshot and writing a changed document back over exactly the file the snapshot came from.
// Every failure reads as a ControlError whose "settings_file" detail names the file the call
// asked for.
//
//     auto request = ControlStore::settingsRequest(flag, environmentVariables, paths);
//     ControlStore store(request, services, EnvironmentProbe::shared());
//     ControlStore::Snapshot snapshot = store.load(environment);   // or throws ControlError
//     Bytes written = store.commit(snapshot, 5.0, [&](const std::function<void()> &keepCopies) {
//         io.willWrite = keepCopies;   // under the lock, once the write goes ahead
//         return SettingsMigration::commitBytes(services, bytes, snapshot.read, 5.0, io);
//     });   // ControlError (conflict: call again), ControlStore::LockBusy (do not repeat)
//
//     try { settings.updateLayout(context, edit); }
//     catch (...) { throw ControlStore::controlError(std::current_exception()); }
//
// The store holds no open file and no cache: every bind asks the core layer again and every
// load reads the file again. It never talks to the running application, which watches the
// file. Copies share the services they were made with, which must outlive them.
#pragma once

#include "control/foundation/ControlError.h"
#include "control/store/SettingsRepair.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsFileLock.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsRead.h"
#include "foundation/Bytes.h"
#include "foundation/Url.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class StandardPaths;
struct FileFacts;
} // namespace platform

class ControlEnvironment;
class EnvironmentProbe;

class ControlStore {
  public:
    // One load of the settings file.
    struct Snapshot {
        // The document the call starts from.
        DockSettings settings;
        // False only when the reader found no file.
        bool fileExists = false;
        // What the reader changed on its own, to be reported.
        std::vector<SettingsRepair> repairs{};
        // Entries dropped from a legacy document being migrated.
        std::int64_t dropped = 0;
        // No file existed and no display was reported.
        bool startedWithoutDisplays = false;
        // The reader's whole answer; the commit writes over the file it names.
        SettingsRead read;
        // When present the snapshot may be read but not written.
        std::optional<ControlError> writeRefusal{};
        // `settings` are the read's own, unchanged.
        bool settingsAsRead = false;

        const SettingsLocation &location() const { return read.location; }
        // The bytes the document was read from (the current file, or the legacy file being
        // migrated); none without a file. They are the read's own, kept once: a near-limit
        // file's copy was 4 MB more at the peak of a commit.
        const std::optional<Bytes> &bytes() const { return read.bytesRead(); }
    };

    // The settings folder lock stayed busy for the whole time-out. Its error has the code
    // conflict, but unlike a file changed since it was read the call is not repeated.
    class LockBusy : public std::exception {
      public:
        explicit LockBusy(ControlError error) : error(std::move(error)) {}
        const char *what() const noexcept override { return error.message.c_str(); }
        ControlError error;
    };

    // The copies a write keeps of what it would lose, made and taken back under the settings
    // folder lock: `keep` once the file is proved to be the one read
    // (SettingsMigration::IO::willWrite), `takeBack` when the publication is refused after that
    // (SettingsMigration::IO::refused), which removes the copies `keep` made where nothing was,
    // so that a refused call leaves no copy behind.
    struct KeptCopies {
        std::function<void()> keep;
        std::function<void()> takeBack;
    };
    // Writes the document and answers the read of the file as written, or throws, with the
    // copies run as KeptCopies says.
    using Writer = std::function<SettingsRead(const KeptCopies &copies)>;

    // The size limit of a settings document (4 MiB).
    static const std::int64_t maxFileSize;
    // The name of the one tab of a new or converted document.
    static constexpr std::string_view defaultTabName = "General";

    ControlStore(SettingsLocation::Request request, const SettingsFileLock::Services &services,
                 EnvironmentProbe &probe);
    // An explicit file.
    ControlStore(const Url &url, const SettingsFileLock::Services &services,
                 EnvironmentProbe &probe);

    const SettingsLocation::Request &request() const { return request_; }
    // The file the request names, as messages and the "settings_file" detail show it.
    const Url &url() const { return url_; }
    const SettingsFileLock::Services &services() const { return services_; }
    EnvironmentProbe &probe() const { return *probe_; }

    // The file a call is about: the flag's value (also an empty one, which is refused), else the
    // variable MOORLANE_SETTINGS (likewise), else the application's own file under `paths`'
    // Application Support folder. Blanks around a value are dropped, a leading "~" is the home
    // folder and a relative path is taken from the working folder. Throws UsageError.
    static SettingsLocation::Request
    settingsRequest(const std::optional<std::string> &flag,
                    const std::map<std::string, std::string, std::less<>> &environment,
                    const platform::StandardPaths &paths);

    // Binds the request to a settings location; settings_unreadable when it cannot name a
    // settings file (a folder, a path ending in "/", a path that is not UTF-8 text).
    SettingsLocation bind() const;

    // The files the store keeps of the bound settings file, which nothing else may replace:
    // the recovery copy, the copies kept beside the file or beside the older file, and the
    // states of the history. Throws as bind() does.
    std::vector<std::string> keptFiles() const;

    // bind(), then load at the bound location.
    Snapshot load(ControlEnvironment &environment) const;
    // Reads the file at the location. Refuses (throws) files of other programs, of a later
    // schema and files that cannot be read; loads documents that need recovery or are too
    // large to write back read-only (writeRefusal); makes a document with fixed identifiers
    // and the environment's displays when there is no file. Changes no file.
    Snapshot load(ControlEnvironment &environment, const SettingsLocation &location) const;

    // Writes over the file the snapshot was loaded from: refuses a read-only snapshot, a target
    // that is no regular file or is write-protected, then runs `writer`, which keeps the copies
    // the write would lose once it holds the lock. Answers the bytes now in the file. Throws
    // ControlError (conflict when another writer got in between) or LockBusy.
    Bytes commit(const Snapshot &snapshot, double timeout, const Writer &writer) const;

    // The control error for a failure of the configuration model or the store (capacities, size,
    // structure); a ControlError passes unchanged.
    static ControlError controlError(const std::exception_ptr &error);

    // A path as text for a message: bytes that are not UTF-8 shown as U+FFFD.
    static std::string shownPath(const std::string &path);

  private:
    ControlError unreadable(const std::string &reason,
                            const std::optional<Url> &file = std::nullopt) const;
    ControlError corrupt(const std::string &reason, const std::optional<Url> &file = std::nullopt,
                         const std::optional<std::string> &hint = std::nullopt) const;
    JSONObject settingsFileDetail() const;
    // The file the read is about: the one whose bytes it holds, else the one the reader tried.
    Url fileRead(const SettingsRead &read) const;
    // Why a file that gave no bytes cannot be read.
    ControlError diagnoseUnreadable(const Url &file) const;
    // settings_unreadable for a folder or any other file that is not a regular one.
    ControlError notAFile(const platform::FileFacts &facts, const Url &file) const;
    ControlError changedWhileReading(const Url &file) const;
    // The writer's failure as the caller sees it.
    [[noreturn]] void rethrowWriteFailure(const std::exception_ptr &failure,
                                          const Url &target) const;
    ControlError failed(const std::string &what, const Url &target,
                        const std::string &reason) const;
    // The settings folder could not be made or written (`code`, the errno).
    ControlError folderError(const std::string &folder, int code) const;
    Snapshot newDocument(ControlEnvironment &environment, SettingsRead read) const;
    // The copies a write of a snapshot with bytes keeps first (run under the lock).
    static bool needsBefore10Copy(const Snapshot &snapshot);
    // `made` gets the copies made where nothing was.
    void keepCopiesOf(const Snapshot &snapshot, bool before10, std::vector<Url> &made) const;

    SettingsLocation::Request request_;
    Url url_;
    SettingsFileLock::Services services_;
    EnvironmentProbe *probe_;
};

} // namespace moorlane
