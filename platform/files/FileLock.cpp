/*
 * Opens a file or folder, then takes flock locks on the resulting descriptor, which the object
 * owns together with a flag saying whether it holds the lock. The static functions chain these two
 * steps and return either the lock or an error; when locking fails, the opened object is destroyed
 * on return and its descriptor closed. Waiting is a loop of non-blocking attempts, so the deadline
 * stays under the given clock's control.
 */
#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace moorlane::platform {

namespace {

int openRetrying(const char *path, int flags, mode_t mode) {
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FileLock::Taken FileLock::openFile(const Path &file, mode_t createMode) {
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK;
    // Created here: the mode is set exactly, since a umask that took the
    // owner's write bit would make the file unopenable for the next writer.
    // The file may vanish between the two opens; a few rounds settle that.
    int code = ENOENT;
    // Only ENOENT starts another round: the exclusive create found the name taken (EEXIST), but it
    // was gone by the second open. A symbolic link also gives EEXIST first, then ELOOP from
    // O_NOFOLLOW, which ends the loop at once.
    for (int round = 0; round < 3 && code == ENOENT; ++round) {
        int fd = openRetrying(file.c_str(), flags | O_CREAT | O_EXCL, createMode);
        if (fd >= 0) {
            if (fchmod(fd, createMode) != 0) {
                code = errno;
                close(fd);
                return Error{Failure::unavailable, code};
            }
            return FileLock(fd);
        }
        if (errno != EEXIST) {
            return Error{Failure::unavailable, errno};
        }
        fd = openRetrying(file.c_str(), flags, 0);
        if (fd >= 0) {
            return FileLock(fd);
        }
        code = errno;
    }
    return Error{Failure::unavailable, code};
}

FileLock::Taken FileLock::openFolder(const Path &folder) {
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) {
        return Error{Failure::unavailable, errno};
    }
    return FileLock(fd);
}

FileLock::Taken FileLock::lockedOrError(Taken opened) {
    if (auto *lock = std::get_if<FileLock>(&opened)) {
        if (auto error = lock->tryLock()) {
            return *error;
        }
    }
    return opened;
}

FileLock::Taken FileLock::tryExclusive(const Path &file, mode_t createMode) {
    return lockedOrError(openFile(file, createMode));
}

FileLock::Taken FileLock::tryExclusiveFolder(const Path &folder) {
    return lockedOrError(openFolder(folder));
}

FileLock::Taken FileLock::acquire(const Path &file, double timeout, Clock &clock, Queues &queues) {
    if (!std::isfinite(timeout)) {
        return Error{Failure::busy, EWOULDBLOCK};
    }
    // With the clock at 100, a time-out of 5 gives deadline 105 and one of -3 gives 100. The clock
    // is read before the file is opened, so time spent opening counts against the time-out.
    const double deadline = clock.monotonic() + std::max(timeout, 0.0);
    Taken opened = openFile(file, 0600);
    if (auto *lock = std::get_if<FileLock>(&opened)) {
        if (auto error = lock->lockBefore(deadline, clock, queues)) {
            return *error;
        }
    }
    return opened;
}

FileLock &FileLock::operator=(FileLock &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        // Emptying the source leaves its destructor nothing to close; the locked flag travels with
        // the descriptor it describes.
        fd_ = std::exchange(other.fd_, -1);
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::optional<FileLock::Error> FileLock::tryLock() {
    if (locked_) {
        return std::nullopt;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return std::nullopt;
    }
    const int code = errno;
    // An interrupted attempt is reported as busy, so lockBefore tries again instead of giving up.
    if (code == EWOULDBLOCK || code == EINTR) {
        return Error{Failure::busy, code};
    }
    return Error{Failure::unavailable, code};
}

std::optional<FileLock::Error> FileLock::tryLockShared() {
    if (locked_) {
        return std::nullopt;
    }
    int result;
    do {
        result = flock(fd_, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        locked_ = true;
        return std::nullopt;
    }
    const int code = errno;
    if (code == EWOULDBLOCK) {
        return Error{Failure::busy, code};
    }
    return Error{Failure::unavailable, code};
}

std::optional<FileLock::Error> FileLock::lockBefore(double monotonicDeadline, Clock &clock,
                                                    Queues &queues) {
    std::shared_ptr<Semaphore> sleeper;
    while (true) {
        auto error = tryLock();
        if (!error || error->failure != Failure::busy) {
            return error;
        }
        const double now = clock.monotonic();
        // NaN compares false: such a deadline has passed.
        if (!(now < monotonicDeadline)) {
            return Error{Failure::busy, EWOULDBLOCK};
        }
        // Made on the first refusal, so an uncontended lock needs no semaphore.
        if (!sleeper) {
            sleeper = queues.semaphore();
        }
        // The sleep is not cut to the deadline: with deadline 5.0 and now 4.995 it aims for 5.005,
        // and one last attempt follows before busy is returned.
        sleeper->wait(now + retryInterval);
    }
}

void FileLock::unlock() {
    if (locked_) {
        flock(fd_, LOCK_UN);
        locked_ = false;
    }
}

std::optional<FileIdentity> FileLock::identity() const {
    struct statx status {};
    // The empty path with AT_EMPTY_PATH examines the descriptor itself, so the answer holds even
    // if the name now leads to another file.
    if (statx(fd_, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_INO, &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino};
}

} // namespace moorlane::platform
