// Keeps the application to one running instance per user: an exclusive flock on a small lock file
// held for the life of the process, with a compact JSON owner record in it, and a look at the
// running processes for another instance of the application (which also finds one that does not
// hold this lock).
//
//     InstanceGuard &guard = InstanceGuard::shared();
//     const InstanceGuard::Outcome outcome = guard.acquire();   // once, when launching finished
//     if (outcome.kind != InstanceGuard::Outcome::Kind::acquired) {
//         std::fputs(InstanceGuard::refusalMessage(outcome).c_str(), stderr);   // and quit
//     }
//     ...
//     guard.release();                                           // when the application ends
//
// Only the lock decides whether an instance runs: the file is never deleted, and the record a
// crashed instance left is rewritten by the next holder. The kernel drops the lock when the
// descriptor closes, so a killed instance frees it at once; the descriptor is closed on exec, so
// no child inherits it. The lock file is refused, never repaired, when it or its folder is not
// plainly the user's own (a link, another owner, group or other permission bits, a second hard
// link).
//
// Main thread.
#pragma once

#include "Moorlane/support/FamilyOpens.h"
#include "foundation/Path.h"
#include "foundation/Result.h"
#include "platform/files/FileLock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Files;
}

class InstanceGuard {
  public:
    // The release bundle identifier; the family is it and everything that starts with it and a
    // dot.
    static constexpr std::string_view familyIdentifier = FamilyOpens::familyIdentifier;
    // The identifier of a process whose bundle has none.
    static constexpr std::string_view fallbackIdentifier = "Moorlane";
    static constexpr std::string_view lockFileName = "instance.lock";
    // A record that fills this buffer is never decoded.
    static constexpr std::size_t recordBufferSize = 16384;
    // The most arguments an argument block may declare.
    static constexpr std::int32_t maxArgumentCount = 99999;

    static constexpr std::string_view alreadyRunningMessage =
        "Moorlane is already running; this instance will exit.\n";
    static constexpr std::string_view unavailableMessage =
        "Moorlane cannot acquire its instance lock; startup refused.\n";

    // What the lock file says of its holder.
    struct Owner {
        std::int32_t pid = 0;
        std::string bundleIdentifier;
        // MoorlaneChannel of the holder's bundle when that is text, else its identifier.
        std::string channel;
        // Wall seconds of the holder's start as any process reads them; 0 when unknown.
        double startedAt = 0;

        bool operator==(const Owner &) const = default;

        // One compact JSON object with exactly the four keys.
        std::string encoded() const;
        // Nothing unless the bytes are one JSON object with all four keys of their types.
        static std::optional<Owner> decode(std::string_view bytes);
    };

    // The open descriptor that holds the lock; closing it (or the last reference going) releases
    // the lock.
    class Lease {
      public:
        explicit Lease(platform::FileLock lock) : lock_(std::move(lock)) {}
        // -1 once closed.
        int descriptor() const { return lock_ ? lock_->fd() : -1; }
        void close() { lock_.reset(); }

      private:
        std::optional<platform::FileLock> lock_;
    };

    struct Outcome {
        enum class Kind {
            // This process holds the lock (also when it held it already).
            acquired,
            // Another process holds it; `owner` only when its record names a live instance
            // exactly.
            occupied,
            // Another instance of the application runs, found among the running processes.
            legacyInstance,
            // No lock location, or taking the lock failed.
            unavailable,
        };
        Kind kind = Kind::unavailable;
        std::optional<Owner> owner{};

        bool operator==(const Outcome &) const = default;
    };

    // A process that may be another instance of the application, as far as it can be seen.
    struct RunningInstance {
        std::int32_t pid = 0;
        std::optional<std::string> bundleIdentifier{};
        // The last component of its executable's path.
        std::optional<std::string> executableName{};
        // Wall seconds; nothing when the system reports none.
        std::optional<double> launchDate{};
        bool terminated = false;
        bool finishedLaunching = false;
        bool activationProhibited = false;
        // Its argument vector, program first; nothing when it cannot be read.
        std::optional<std::vector<std::string>> arguments{};
    };

    // How the guard reaches the system, so that its logic runs without it.
    struct Services {
        // The lock file; nothing when there is no place for it.
        std::function<std::optional<Path>()> lockURL;
        // This process's record.
        std::function<Owner()> currentOwner;
        // The processes that could be other instances of the application.
        std::function<std::vector<RunningInstance>()> runningInstances;
        // The running process with that pid; nothing when none runs.
        std::function<std::optional<RunningInstance>(std::int32_t pid)> runningInstance;
        // Opens the lock file read-only for probing a held lock.
        std::function<platform::Files &()> files;

        // Over the installed platform: the lock beside the settings in
        // <applicationSupport>/Moorlane (when the process is sandboxed, <bundle
        // identifier>.instance.lock in sandboxedLockFolder), the processes of /proc named as the
        // application's executable and run by this user.
        static Services system();
    };

    // The folder a sandboxed instance keeps its lock in, one only this user can write (not the
    // shared temporary folder, where any user could take the name first and which the lock
    // refuses): the session's runtime folder when it is the user's own with no permission for
    // group or others, else <cacheHome>/Moorlane, made 0700 when missing. Nothing when that
    // folder is not as private (another owner, a link, group or other permission bits).
    static std::optional<Path> sandboxedLockFolder(const std::optional<Path> &runtimeDirectory,
                                                   const Path &cacheHome, platform::Files &files);

    // The name of the application's executable.
    static std::string_view executableName();

    // Whether the bundle identifier belongs to the application's family (exact, case-sensitive).
    static bool isFamily(std::string_view bundleIdentifier);
    // Whether an argument vector starts the application (rather than a control run or a refused
    // call).
    static bool isApplicationStart(const std::vector<std::string> &arguments);
    // The kernel's argument block of another process: a 32-bit argument count in the machine's
    // byte order, the executable path, NUL padding, then the NUL-terminated arguments. The
    // arguments, program first, only when exactly the count could be read; invalid UTF-8 is
    // replaced.
    static std::optional<std::vector<std::string>>
    parseArguments(std::span<const std::uint8_t> block, std::size_t size);
    // Whether `app` is another instance of the application that wins over the one described by
    // `current`: one that finished launching always wins; of two still launching, the earlier
    // start, then the lower pid.
    static bool legacyGUIIsRunning(const RunningInstance &app, const Owner &current);

    // Takes the lock at the path and writes the record: the lease, nullptr when another open
    // file holds the lock, or the error that stopped it (with its errno; EACCES for a lock
    // file or folder that is not plainly the user's own).
    static Result<std::shared_ptr<Lease>> acquire(const Path &lockFile, const Owner &owner,
                                                  platform::Files &files);
    // The holder's record when the lock is held and the record is readable; nothing when the
    // file is missing, the lock is free or the record unreadable; the error for other failures.
    static Result<std::optional<Owner>> occupiedOwner(const Path &lockFile, platform::Files &files);

    // The line a refused start writes to standard error; empty for `acquired`.
    static std::string refusalMessage(const Outcome &outcome);

    explicit InstanceGuard(Services services);

    // The process's guard over the installed platform.
    static InstanceGuard &shared();

    Outcome acquire();
    // Closes and forgets the lease; nothing when there is none.
    void release();
    // The holder's record only when it describes a live instance exactly.
    std::optional<Owner> verifiedOwner();
    // The lease held now; nullptr when none.
    const std::shared_ptr<Lease> &lease() const { return lease_; }

  private:
    bool anotherInstanceRuns(const Owner &current) const;

    Services services_;
    std::shared_ptr<Lease> lease_;
};

} // namespace moorlane
