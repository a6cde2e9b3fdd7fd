// The lock every settings writer (the application and each control command)
// holds while it reads, checks and replaces a settings file, so that two
// writers never interleave. It is an advisory lock on the folder that holds
// the file, taken for the length of one call: several folders are locked
// together in one global order (device, then inode), the caller's step runs
// while all are held, and every lock is released and every descriptor closed
// on every path out.
//
//     SettingsFileLock::Services services{files, clock, queues, processes};
//     auto read = SettingsFileLock::withExclusiveAccess(services, settingsFile, 5.0, [&] {
//         return checkAndReplace();
//     });
//     // throws SettingsFileLock::Failure (busy, unavailable), the error of
//     // creating a missing folder (std::system_error), or the step's own error
//
// A second call in the same process excludes the first like another process
// does, so a step must never take the same locks again.
#pragma once

#include "foundation/Path.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Queues.h"
#include "platform/system/Processes.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace moorlane {

class SettingsFileLock {
  public:
    // The time between two attempts while a lock is held elsewhere.
    static constexpr double retryInterval = platform::FileLock::retryInterval;

    class Failure : public std::exception {
      public:
        enum class Kind {
            // A folder could not be resolved, opened, examined or locked.
            unavailable,
            // The locks were not all taken before the time-out, or the
            // time-out was not a finite number.
            busy,
        };

        static Failure unavailable(int code) { return Failure(Kind::unavailable, code, {}); }
        // A file call of a step taken under the lock failed: the description
        // names that step and its file ("cannot replace <file>") instead of
        // the lock, which was taken.
        static Failure unavailable(int code, std::string_view step) {
            return Failure(Kind::unavailable, code, step);
        }
        static Failure busy() { return Failure(Kind::busy, 0, {}); }

        Kind kind() const { return kind_; }
        // The errno of the failing call, for unavailable; 0 for busy.
        int code() const { return code_; }
        const char *what() const noexcept override { return description_.c_str(); }

        // The kind and errno; the description is wording only.
        bool operator==(const Failure &other) const {
            return kind_ == other.kind_ && code_ == other.code_;
        }

      private:
        Failure(Kind kind, int code, std::string_view step);

        Kind kind_;
        int code_;
        std::string description_;
    };

    // One locked folder as the step sees it.
    struct LockedFolder {
        // Every symbolic link, "." and ".." resolved.
        Path path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        // Position in the lock order, from 0.
        std::size_t rank = 0;
        bool operator==(const LockedFolder &) const = default;
    };

    struct Services {
        platform::Files &files;
        platform::Clock &clock;
        platform::Queues &queues;
        // Tells the temporary files of killed writers, which the writes remove.
        const platform::Processes &processes;
    };

    // Locks the folders and runs `step` with one LockedFolder per given
    // folder, in the given order; one folder given twice (or through a link)
    // is locked once and its entries are equal. Missing folders are created
    // (mode 0700, with their parents) when `creatingMissing`, else they fail
    // with unavailable(ENOENT). A time-out that is not finite gives busy; a
    // negative one counts as 0, which makes one attempt per folder.
    template <typename Step>
    static auto withExclusiveAccessToFolders(const Services &services,
                                             const std::vector<Path> &folders, bool creatingMissing,
                                             double timeout, Step &&step)
        -> std::invoke_result_t<Step, const std::vector<LockedFolder> &> {
        const Held held(services, folders, creatingMissing, timeout);
        return std::forward<Step>(step)(held.folders());
    }

    // Locks the folders that hold the files, each taken after the links at
    // the file's own name are resolved (so a linked settings file locks its
    // target's folder); missing folders are created.
    template <typename Step>
    static auto withExclusiveAccess(const Services &services, const std::vector<Path> &files,
                                    double timeout, Step &&step) -> std::invoke_result_t<Step> {
        const Held held(services, foldersHolding(services.files, files), true, timeout);
        return std::forward<Step>(step)();
    }
    template <typename Step>
    static auto withExclusiveAccess(const Services &services, const Path &file, double timeout,
                                    Step &&step) -> std::invoke_result_t<Step> {
        return withExclusiveAccess(services, std::vector<Path>{file}, timeout,
                                   std::forward<Step>(step));
    }

  private:
    // The locks of one call, released in lock order and closed when it goes.
    class Held {
      public:
        Held(const Services &services, const std::vector<Path> &folders, bool creatingMissing,
             double timeout);
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

        const std::vector<LockedFolder> &folders() const { return view_; }

      private:
        struct InOrder {
            std::vector<platform::FileLock> locks;
            // Unlocks before the descriptors close, also when the
            // constructor fails half-way.
            ~InOrder();
        };
        InOrder held_;
        std::vector<LockedFolder> view_;
    };

    static std::vector<Path> foldersHolding(const platform::Files &files,
                                            const std::vector<Path> &fileList);
};

} // namespace moorlane
