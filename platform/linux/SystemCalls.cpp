/*
 * Builds the table of system calls that file code goes through, with each entry forwarding to the
 * real call of the same purpose. Results come back unchanged: a failure is the call's own return
 * value with errno set, and interrupted calls or short reads and writes are not retried, so that
 * stays with the caller. The table is returned by value, so replacing an entry in one copy, as a
 * test may, leaves later tables as they were.
 */
#include "platform/linux/SystemCalls.h"

#include <fcntl.h>
#include <stdio.h> // renameat2
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moorlane::platform {

SystemCalls SystemCalls::system() {
    SystemCalls calls;
    calls.openat = [](int folder, const char *name, int flags, mode_t mode) {
        // Adds O_CLOEXEC to whatever flags are given, so no descriptor opened through the table is
        // inherited by a program started with exec. The mode counts only when the flags create a
        // file.
        return ::openat(folder, name, flags | O_CLOEXEC, mode);
    };
    calls.read = [](int fd, void *buffer, std::size_t size) { return ::read(fd, buffer, size); };
    calls.pread = [](int fd, void *buffer, std::size_t size, off_t offset) {
        return ::pread(fd, buffer, size, offset);
    };
    calls.write = [](int fd, const void *buffer, std::size_t size) {
        return ::write(fd, buffer, size);
    };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    calls.fchmodat = [](int folder, const char *name, mode_t mode, int flags) {
        return ::fchmodat(folder, name, mode, flags);
    };
    calls.futimens = [](int fd, const struct timespec times[2]) { return ::futimens(fd, times); };
    calls.mkdirat = [](int folder, const char *name, mode_t mode) {
        return ::mkdirat(folder, name, mode);
    };
    calls.unlinkat = [](int folder, const char *name, int flags) {
        return ::unlinkat(folder, name, flags);
    };
    calls.renameat2 = [](int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned flags) {
        return ::renameat2(fromFolder, from, toFolder, to, flags);
    };
    calls.linkat = [](int fromFolder, const char *from, int toFolder, const char *to, int flags) {
        return ::linkat(fromFolder, from, toFolder, to, flags);
    };
    calls.symlinkat = [](const char *target, int folder, const char *name) {
        return ::symlinkat(target, folder, name);
    };
    calls.readlinkat = [](int folder, const char *name, char *buffer, std::size_t size) {
        return ::readlinkat(folder, name, buffer, size);
    };
    calls.fstatat = [](int folder, const char *name, struct stat *status, int flags) {
        return ::fstatat(folder, name, status, flags);
    };
    // The word struct is needed in the parameter, since the function statx hides the type of the
    // same name; stat above is the same.
    calls.statx = [](int folder, const char *name, int flags, unsigned mask, struct statx *status) {
        return ::statx(folder, name, flags, mask, status);
    };
    calls.addWatch = [](int inotify, const char *path, std::uint32_t mask) {
        return ::inotify_add_watch(inotify, path, mask);
    };
    return calls;
}

} // namespace moorlane::platform
