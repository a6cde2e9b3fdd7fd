// An exclusive advisory lock (flock) held on an open file description: the
// instance lock, the settings folder lock, the backup folder lock, the
// journal's writer lock. Destroying the FileLock closes its descriptor and so
// releases the lock.
//
//     auto taken = FileLock::acquire(runtime / "moorlane.lock", 5.0, clock, queues);
//     if (auto *error = std::get_if<FileLock::Error>(&taken)) {
//         if (error->failure == FileLock::Failure::busy) ... // someone else holds it
//     }
//
//     // Several folders under one deadline, each opened once:
//     auto folder = FileLock::openFolder(path);            // not locked yet
//     std::get<FileLock>(folder).lockBefore(deadline, clock, queues);
//
// An flock lock belongs to the open file description, so closing another
// descriptor of the same file keeps it, and two opens of one file in one
// process exclude each other like two processes do. Classic fcntl locks,
// which any close of the file drops, are never used. Busy is EWOULDBLOCK.
// Waiting polls every 10 ms against the monotonic clock, sleeping on a
// semaphore from Queues so that the simulation runs the wait on virtual time.
//
// Move-only. Safe to use from any one thread at a time.
#pragma once

#include "foundation/Path.h"
#include "platform/files/FileFacts.h"
#include "platform/files/FileHandle.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Queues.h"

#include <sys/types.h>

#include <optional>
#include <utility>
#include <variant>

namespace moorlane::platform {

class FileLock {
  public:
    enum class Failure {
        // Held elsewhere until the deadline (or the time-out was not finite).
        busy,
        // Opening, examining or locking failed; `code` is the errno.
        unavailable,
    };
    struct Error {
        Failure failure;
        int code = 0;
        bool operator==(const Error &) const = default;
    };
    using Taken = std::variant<FileLock, Error>;

    // The time between two attempts while waiting.
    static constexpr double retryInterval = 0.01;

    // A lock file, created with exactly `createMode` when missing; opened with
    // O_RDWR|O_NOFOLLOW|O_CLOEXEC|O_NONBLOCK (a link fails with ELOOP). One
    // attempt.
    static Taken tryExclusive(const Path &file, mode_t createMode);
    // The folder's own descriptor (read-only). One attempt.
    static Taken tryExclusiveFolder(const Path &folder);
    // A lock file (created with 0600), retried until it is taken or the
    // time-out passed. A time-out that is not finite gives busy without
    // trying; a negative one counts as 0, which makes one attempt.
    static Taken acquire(const Path &file, double timeout, Clock &clock, Queues &queues);

    // Opens without locking, for callers that must identify what they opened
    // before they lock it (lockBefore).
    static Taken openFile(const Path &file, mode_t createMode);
    static Taken openFolder(const Path &folder);
    // Takes over a descriptor opened through Files (so that a test can fail
    // the open), unlocked.
    static FileLock adopt(FileHandle opened) { return FileLock(opened.release()); }

    FileLock(FileLock &&other) noexcept
        : fd_(std::exchange(other.fd_, -1)), locked_(std::exchange(other.locked_, false)) {}
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

    // One attempt; nothing when the lock is held (now or already).
    std::optional<Error> tryLock();
    // One attempt at a shared lock (LOCK_SH), which excludes only an exclusive one: for a
    // caller that asks whether someone holds the file exclusively (a writer at work on a file it
    // staged, platform::StagedFile) without keeping others that ask from it.
    std::optional<Error> tryLockShared();
    // Attempts until the monotonic deadline: one attempt, then while refused
    // (EWOULDBLOCK or EINTR) a check of the clock and a 10 ms sleep before the
    // next. A deadline that has passed gives one attempt.
    std::optional<Error> lockBefore(double monotonicDeadline, Clock &clock, Queues &queues);
    // Releases the lock and keeps the descriptor.
    void unlock();

    bool isLocked() const { return locked_; }
    // The descriptor, for reading and writing an owner record.
    int fd() const { return fd_; }
    // Device and inode of the open file.
    std::optional<FileIdentity> identity() const;

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    static Taken lockedOrError(Taken opened);

    int fd_ = -1;
    bool locked_ = false;
};

} // namespace moorlane::platform
