// The system calls the Linux file code makes, gathered in one table, so that a
// test can make one of them fail with a chosen errno and see the code that
// handles that failure run (sim::FaultyFiles): an EXDEV rename that turns a
// move into a copy, an ENOSPC write in the middle of one, an EIO fsync.
//
//     LinuxFiles files;                                // SystemCalls::system()
//     SystemCalls calls = SystemCalls::system();
//     calls.fsync = [](int) { errno = EIO; return -1; };
//     LinuxFiles failing(calls);
//
// Each member has the shape and the contract of the call it is named for: on
// failure it returns -1 and sets errno. openat always adds O_CLOEXEC. The
// live table repeats nothing on EINTR; the callers do.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>

struct stat;
struct statx;
struct timespec;

namespace moorlane::platform {

struct SystemCalls {
    std::function<int(int folder, const char *name, int flags, mode_t mode)> openat;
    std::function<ssize_t(int fd, void *buffer, std::size_t size)> read;
    std::function<ssize_t(int fd, void *buffer, std::size_t size, off_t offset)> pread;
    std::function<ssize_t(int fd, const void *buffer, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int folder, const char *name, mode_t mode, int flags)> fchmodat;
    std::function<int(int fd, const struct timespec times[2])> futimens;
    std::function<int(int folder, const char *name, mode_t mode)> mkdirat;
    std::function<int(int folder, const char *name, int flags)> unlinkat;
    std::function<int(int fromFolder, const char *from, int toFolder, const char *to,
                      unsigned flags)>
        renameat2;
    std::function<int(int fromFolder, const char *from, int toFolder, const char *to, int flags)>
        linkat;
    std::function<int(const char *target, int folder, const char *name)> symlinkat;
    std::function<ssize_t(int folder, const char *name, char *buffer, std::size_t size)> readlinkat;
    std::function<int(int folder, const char *name, struct stat *status, int flags)> fstatat;
    std::function<int(int folder, const char *name, int flags, unsigned mask, struct statx *status)>
        statx;
    // inotify_add_watch, for the file watch.
    std::function<int(int inotify, const char *path, std::uint32_t mask)> addWatch;

    // The calls of the running kernel.
    static SystemCalls system();
};

} // namespace moorlane::platform
