#include "platform/linux/LinuxFiles.h"

#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace moorlane::platform {

namespace {

constexpr std::size_t chunkSize = 65536;
constexpr int maxLinkHops = 32;

SystemError errorOf(int code) { return SystemError::fromErrno(code != 0 ? code : EIO); }
SystemError lastError() { return errorOf(errno); }

// Opens close-on-exec, repeating when a signal interrupts the call.
int openAt(const SystemCalls &sys, int folder, const char *name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = sys.openat(folder, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The call that takes a large file's last name (a rename over it, an unlink) also frees its
// blocks, milliseconds that a writer would wait for under its lock. Such a file is held by its
// path across that call and let go on a thread of its own, so that the freeing runs beside the
// rest of the writer's work. Opened past the call table: nothing hangs on this open, and a
// fault a test plants for the file's own opens must not land on it.
class LastNameRelease {
  public:
    LastNameRelease(int folder, const char *name)
        : fd_(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC)) {
        struct stat status {};
        if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) ||
                         status.st_nlink != 1 || status.st_size < largeFile)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LastNameRelease() {
        if (fd_ < 0) {
            return;
        }
        try {
            std::thread([fd = fd_] { ::close(fd); }).detach();
        } catch (const std::system_error &) {
            ::close(fd_);
        }
    }
    LastNameRelease(const LastNameRelease &) = delete;
    LastNameRelease &operator=(const LastNameRelease &) = delete;

  private:
    static constexpr off_t largeFile = off_t{1} << 20;
    int fd_;
};

// Flushes a folder after a name in it changed. A file system that cannot
// flush folders (EINVAL) has nothing more to make durable.
int syncFolder(const SystemCalls &sys, int folder) {
    if (sys.fsync(folder) == 0 || errno == EINVAL) {
        return 0;
    }
    return errno;
}

bool isSingleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The folder part and the last component of a path, by name: "/a/b/" gives
// "/a" and "b", "b" gives "." and "b", "/b" gives "/" and "b".
struct PathParts {
    std::string folder;
    std::string name;
};

PathParts splitPath(const Path &path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    const auto slash = text.rfind('/');
    if (slash == std::string::npos) {
        return {".", text};
    }
    return {slash == 0 ? "/" : text.substr(0, slash), text.substr(slash + 1)};
}

// "." + name + "." + pid + "-" + UUID + ".tmp" in `folder`, with "locked-"
// before the UUID for a file whose writer holds its lock (StagedFile). When
// that would pass the folder's limit on a name's length, the name part is cut
// short (never inside a UTF-8 sequence), so that a name near the limit can
// still be replaced, copied and moved; the pid and UUID keep it unique.
std::string temporaryName(int folder, std::string_view destinationName, bool locked) {
    std::string tail = ".";
    tail += std::to_string(getpid());
    tail += locked ? "-locked-" : "-";
    tail += Uuid::random().text();
    tail += ".tmp";
    const long limit = fpathconf(folder, _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    std::size_t kept = destinationName.size();
    if (1 + kept + tail.size() > longest) {
        kept = longest > 1 + tail.size() ? longest - 1 - tail.size() : 0;
        // The first byte left out may continue a sequence that began before
        // it: leave that whole sequence out too (at most three bytes back).
        for (int step = 0; step < 3 && kept > 0 &&
                           (static_cast<unsigned char>(destinationName[kept]) & 0xC0) == 0x80;
             ++step) {
            --kept;
        }
    }
    std::string name;
    name.reserve(1 + kept + tail.size());
    name += '.';
    name += destinationName.substr(0, kept);
    name += tail;
    return name;
}

double secondsOf(const statx_timestamp &time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Who the process is, for the executable flag: asked of the system only when a file with an
// execute bit needs it, since facts are taken of many files and few of them are programs.
class Credentials {
  public:
    bool mayExecute(std::uint32_t mode, std::uint32_t uid, std::uint32_t gid) const {
        if ((mode & 0111) == 0) {
            return false;
        }
        load();
        if (euid_ == 0) {
            return true;
        }
        if (uid == euid_) {
            return (mode & S_IXUSR) != 0;
        }
        if (gid == egid_ || std::find(groups_.begin(), groups_.end(), gid) != groups_.end()) {
            return (mode & S_IXGRP) != 0;
        }
        return (mode & S_IXOTH) != 0;
    }

  private:
    void load() const {
        if (loaded_) {
            return;
        }
        euid_ = geteuid();
        egid_ = getegid();
        const int count = getgroups(0, nullptr);
        if (count > 0) {
            groups_.resize(static_cast<std::size_t>(count));
            groups_.resize(static_cast<std::size_t>(std::max(0, getgroups(count, groups_.data()))));
        }
        loaded_ = true;
    }

    mutable bool loaded_ = false;
    mutable uid_t euid_ = 0;
    mutable gid_t egid_ = 0;
    mutable std::vector<gid_t> groups_;
};

FileFacts factsOf(const struct statx &status, bool readOnlyVolume, const Credentials &who) {
    FileFacts facts;
    facts.exists = true;
    const std::uint32_t kind = status.stx_mode & S_IFMT;
    facts.isDirectory = kind == S_IFDIR;
    facts.isRegular = kind == S_IFREG;
    facts.isSymlink = kind == S_IFLNK;
    facts.mode = status.stx_mode & 07777;
    facts.uid = status.stx_uid;
    facts.executable =
        facts.isRegular && who.mayExecute(status.stx_mode, status.stx_uid, status.stx_gid);
    facts.onReadOnlyVolume = readOnlyVolume;
    facts.size = status.stx_size;
    facts.links = status.stx_nlink;
    facts.identity =
        FileIdentity{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino};
    facts.modified = secondsOf(status.stx_mtime);
    if ((status.stx_mask & STATX_BTIME) != 0) {
        facts.created = secondsOf(status.stx_btime);
    }
    return facts;
}

int statxAt(const SystemCalls &sys, int folder, const char *path, int flags, struct statx &status) {
    return sys.statx(folder, path, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
                     &status);
}

bool isReadOnly(const struct statvfs &volume) { return (volume.f_flag & ST_RDONLY) != 0; }

bool pathOnReadOnlyVolume(const char *path) {
    struct statvfs volume {};
    return statvfs(path, &volume) == 0 && isReadOnly(volume);
}

bool descriptorOnReadOnlyVolume(int fd) {
    struct statvfs volume {};
    return fstatvfs(fd, &volume) == 0 && isReadOnly(volume);
}

// Writes everything; a signal repeats the call and a 0-byte write is EIO.
int writeAll(const SystemCalls &sys, int fd, const std::uint8_t *data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const std::size_t want = std::min<std::size_t>(size - written, std::size_t{1} << 30);
        const ssize_t count = sys.write(fd, data + written, want);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (count == 0) {
            return EIO;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

Result<Bytes> readDescriptor(const SystemCalls &sys, int fd, std::size_t maxBytes, ReadFrom from) {
    struct stat status {};
    if (sys.fstatat(fd, "", &status, AT_EMPTY_PATH) != 0) {
        return lastError();
    }
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    std::uint64_t offset = 0;
    const bool positioned = from == ReadFrom::end && S_ISREG(status.st_mode);
    if (positioned && size > maxBytes) {
        offset = size - maxBytes;
    }
    Bytes bytes;
    if (S_ISREG(status.st_mode)) {
        bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, size + 1)));
    }
    while (bytes.size() < maxBytes) {
        const std::size_t already = bytes.size();
        const std::size_t want = std::min(chunkSize, maxBytes - already);
        bytes.resize(already + want);
        const ssize_t count = positioned ? sys.pread(fd, bytes.data() + already, want,
                                                     static_cast<off_t>(offset + already))
                                         : sys.read(fd, bytes.data() + already, want);
        if (count < 0) {
            const int code = errno;
            bytes.resize(already);
            if (code == EINTR) {
                continue;
            }
            return errorOf(code);
        }
        bytes.resize(already + static_cast<std::size_t>(count));
        if (count == 0) {
            break;
        }
    }
    return bytes;
}

// The raw destination of a symbolic link, or nothing.
std::optional<std::string> readLinkAt(const SystemCalls &sys, int folder, const char *path) {
    std::string target(256, '\0');
    while (target.size() <= (std::size_t{1} << 20)) {
        const ssize_t count = sys.readlinkat(folder, path, target.data(), target.size());
        if (count < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(count) < target.size()) {
            target.resize(static_cast<std::size_t>(count));
            return target;
        }
        target.resize(target.size() * 2);
    }
    return std::nullopt;
}

// The names in an open folder other than "." and "..".
Result<std::vector<std::string>> namesIn(int folder) {
    const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return lastError();
    }
    DIR *dir = fdopendir(copy);
    if (dir == nullptr) {
        const int code = errno;
        close(copy);
        return errorOf(code);
    }
    rewinddir(dir);
    std::vector<std::string> names;
    while (true) {
        errno = 0;
        const dirent *entry = readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int code = errno;
    closedir(dir);
    if (code != 0) {
        return errorOf(code);
    }
    return names;
}

// Removes a name, a folder with everything in it when `recursive`. Tells
// through `removedAny` whether anything at all went before a failure.
Result<void> removeAt(const SystemCalls &sys, int folder, const std::string &name, bool recursive,
                      bool &removedAny) {
    struct stat status {};
    if (sys.fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return lastError();
    }
    if (S_ISDIR(status.st_mode)) {
        if (recursive) {
            // O_NOFOLLOW: a link swapped in for the folder meanwhile is not
            // entered.
            FileHandle inner(openAt(sys, folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW),
                             name);
            if (!inner.isOpen()) {
                return lastError();
            }
            auto names = namesIn(inner.fd());
            if (!names) {
                return names.error();
            }
            for (const std::string &child : *names) {
                if (auto removed = removeAt(sys, inner.fd(), child, true, removedAny); !removed) {
                    return removed;
                }
            }
        }
        if (sys.unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
            return lastError();
        }
        removedAny = true;
        return {};
    }
    // A tree's files go one after another: only a file removed alone is let go on a thread.
    std::optional<LastNameRelease> release;
    if (!recursive) {
        release.emplace(folder, name.c_str());
    }
    if (sys.unlinkat(folder, name.c_str(), 0) != 0) {
        return lastError();
    }
    removedAny = true;
    return {};
}

Result<void> removeAt(const SystemCalls &sys, int folder, const std::string &name, bool recursive) {
    bool removedAny = false;
    return removeAt(sys, folder, name, recursive, removedAny);
}

// Gives a staged name its final name without replacing anything, and makes
// the new name durable.
int publishNoReplace(const SystemCalls &sys, int folder, const std::string &temporary,
                     const std::string &name, bool isDirectory) {
    if (sys.renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL || isDirectory) {
            return errno;
        }
        // The file system lacks RENAME_NOREPLACE: a hard link cannot replace
        // either.
        if (sys.linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0) {
            return errno;
        }
        sys.unlinkat(folder, temporary.c_str(), 0);
    }
    return syncFolder(sys, folder);
}

// Copies a regular file's bytes, mode and times into a new file `name`,
// created exclusively; a failure removes what was made.
int copyFileAt(const SystemCalls &sys, int fromFolder, const std::string &fromName,
               const struct stat &status, int intoFolder, const std::string &name) {
    FileHandle in(openAt(sys, fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK),
                  fromName);
    if (!in.isOpen()) {
        return errno;
    }
    struct stat opened {};
    if (sys.fstatat(in.fd(), "", &opened, AT_EMPTY_PATH) != 0) {
        return errno;
    }
    if (!S_ISREG(opened.st_mode)) {
        return EINVAL;
    }
    FileHandle out(
        openAt(sys, intoFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600),
        name);
    if (!out.isOpen()) {
        return errno;
    }
    int failure = 0;
    std::vector<std::uint8_t> buffer(chunkSize);
    while (failure == 0) {
        const ssize_t count = sys.read(in.fd(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = errno;
        } else if (count == 0) {
            break;
        } else {
            failure = writeAll(sys, out.fd(), buffer.data(), static_cast<std::size_t>(count));
        }
    }
    const timespec times[2] = {status.st_atim, status.st_mtim};
    if (failure == 0 && sys.fchmod(out.fd(), status.st_mode & 0777) != 0) {
        failure = errno;
    }
    if (failure == 0 && sys.futimens(out.fd(), times) != 0) {
        failure = errno;
    }
    if (failure == 0 && sys.fsync(out.fd()) != 0) {
        failure = errno;
    }
    if (auto closed = out.close(); failure == 0 && !closed) {
        failure = closed.error().code;
    }
    if (failure != 0) {
        sys.unlinkat(intoFolder, name.c_str(), 0);
    }
    return failure;
}

// Copies one item into a folder under `name`: a file's bytes, a link as a
// link, a folder with everything in it. A failure removes what was made.
// Made under `name` itself, exclusively: the caller has made sure nobody
// else can see it yet (it stands in a folder the copy itself created).
MoveOutcome copyInto(const SystemCalls &sys, int fromFolder, const std::string &fromName,
                     int intoFolder, const std::string &name) {
    struct stat status {};
    if (sys.fstatat(fromFolder, fromName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return MoveOutcome::fromErrno(errno);
    }
    if (S_ISLNK(status.st_mode)) {
        const auto target = readLinkAt(sys, fromFolder, fromName.c_str());
        if (!target) {
            return MoveOutcome::fromErrno(errno);
        }
        if (sys.symlinkat(target->c_str(), intoFolder, name.c_str()) != 0) {
            return MoveOutcome::fromErrno(errno);
        }
        return MoveOutcome::success();
    }
    if (S_ISREG(status.st_mode)) {
        if (const int failure = copyFileAt(sys, fromFolder, fromName, status, intoFolder, name)) {
            return MoveOutcome::fromErrno(failure);
        }
        return MoveOutcome::success();
    }
    if (!S_ISDIR(status.st_mode)) {
        return MoveOutcome::fromErrno(ENOTSUP);
    }
    FileHandle from(openAt(sys, fromFolder, fromName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW),
                    fromName);
    if (!from.isOpen()) {
        return MoveOutcome::fromErrno(errno);
    }
    const auto names = namesIn(from.fd());
    if (!names) {
        return MoveOutcome::fromErrno(names.error().code);
    }
    if (sys.mkdirat(intoFolder, name.c_str(), 0700) != 0) {
        return MoveOutcome::fromErrno(errno);
    }
    const auto fail = [&](MoveOutcome outcome) {
        // Best effort: the copy failed already and that is what is reported.
        static_cast<void>(removeAt(sys, intoFolder, name, true));
        return outcome;
    };
    FileHandle into(openAt(sys, intoFolder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW),
                    name);
    if (!into.isOpen()) {
        return fail(MoveOutcome::fromErrno(errno));
    }
    // The children go in under their own names: the folder is not published
    // yet, so no temporary names are needed inside it.
    for (const std::string &child : *names) {
        if (MoveOutcome copied = copyInto(sys, from.fd(), child, into.fd(), child); !copied.ok()) {
            return fail(copied);
        }
    }
    const timespec times[2] = {status.st_atim, status.st_mtim};
    if (sys.fchmod(into.fd(), status.st_mode & 0777) != 0 || sys.futimens(into.fd(), times) != 0) {
        return fail(MoveOutcome::fromErrno(errno));
    }
    if (const int failure = syncFolder(sys, into.fd())) {
        return fail(MoveOutcome::fromErrno(failure));
    }
    return MoveOutcome::success();
}

// Copies one item to a new name in a folder: made under a temporary name,
// then published without replacing anything.
MoveOutcome copyAt(const SystemCalls &sys, int fromFolder, const std::string &fromName,
                   int intoFolder, const std::string &name) {
    std::string temporary;
    try {
        temporary = temporaryName(intoFolder, name, false);
    } catch (const std::system_error &error) {
        return MoveOutcome::fromErrno(error.code().value());
    }
    if (MoveOutcome copied = copyInto(sys, fromFolder, fromName, intoFolder, temporary);
        !copied.ok()) {
        return copied;
    }
    struct stat status {};
    const bool isDirectory =
        sys.fstatat(intoFolder, temporary.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(status.st_mode);
    if (const int failure = publishNoReplace(sys, intoFolder, temporary, name, isDirectory)) {
        // Still under the temporary name unless only the flush failed; then
        // the copy stands published and the failure is told all the same.
        static_cast<void>(removeAt(sys, intoFolder, temporary, true));
        return MoveOutcome::fromErrno(failure);
    }
    return MoveOutcome::success();
}

// True when `folder` is the item or lies inside it, found by walking up
// through "..": a copy into itself would never end.
bool isInside(const SystemCalls &sys, int folder, const FileIdentity &item) {
    FileHandle current(fcntl(folder, F_DUPFD_CLOEXEC, 0), ".");
    for (int depth = 0; current.isOpen() && depth < 4096; ++depth) {
        struct stat status {};
        if (sys.fstatat(current.fd(), "", &status, AT_EMPTY_PATH) != 0) {
            return false;
        }
        if (status.st_dev == item.device && status.st_ino == item.inode) {
            return true;
        }
        FileHandle parent(openAt(sys, current.fd(), "..", O_RDONLY | O_DIRECTORY), "..");
        struct stat parentStatus {};
        if (!parent.isOpen() || sys.fstatat(parent.fd(), "", &parentStatus, AT_EMPTY_PATH) != 0 ||
            (parentStatus.st_dev == status.st_dev && parentStatus.st_ino == status.st_ino)) {
            return false;
        }
        current = std::move(parent);
    }
    return false;
}

// After a name moved from one folder to another: both are flushed, so that
// the move survives a crash.
MoveOutcome syncedMove(const SystemCalls &sys, int fromFolder, int intoFolder) {
    int failure = syncFolder(sys, intoFolder);
    if (const int second = syncFolder(sys, fromFolder); failure == 0) {
        failure = second;
    }
    return failure == 0 ? MoveOutcome::success() : MoveOutcome::fromErrno(failure);
}

// Moves one item to a new name without replacing anything.
MoveOutcome moveAt(const SystemCalls &sys, int fromFolder, const std::string &fromName,
                   int intoFolder, const std::string &name) {
    if (sys.renameat2(fromFolder, fromName.c_str(), intoFolder, name.c_str(), RENAME_NOREPLACE) ==
        0) {
        return syncedMove(sys, fromFolder, intoFolder);
    }
    const int code = errno;
    struct stat status {};
    if (code == EINVAL &&
        sys.fstatat(fromFolder, fromName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(status.st_mode)) {
        // No RENAME_NOREPLACE on this file system: link, then drop the old name.
        if (sys.linkat(fromFolder, fromName.c_str(), intoFolder, name.c_str(), 0) != 0) {
            return MoveOutcome::fromErrno(errno);
        }
        if (sys.unlinkat(fromFolder, fromName.c_str(), 0) != 0) {
            const int failure = errno;
            sys.unlinkat(intoFolder, name.c_str(), 0);
            return MoveOutcome::fromErrno(failure);
        }
        return syncedMove(sys, fromFolder, intoFolder);
    }
    if (code != EXDEV) {
        return MoveOutcome::fromErrno(code);
    }
    MoveOutcome copied = copyAt(sys, fromFolder, fromName, intoFolder, name);
    if (!copied.ok()) {
        return copied;
    }
    // The copy is published; only now does the original go.
    bool removedAny = false;
    auto removed = removeAt(sys, fromFolder, fromName, true, removedAny);
    if (!removed) {
        const int failure = removed.error().code;
        if (!removedAny) {
            // Nothing of the original went: the copy goes again, and the move
            // failed as a whole.
            static_cast<void>(removeAt(sys, intoFolder, name, true));
            return MoveOutcome::fromErrno(failure);
        }
        // Part of the original is gone, so the copy is the only whole one and
        // stays: the failure says so.
        MoveOutcome partly = MoveOutcome::fromErrno(failure);
        partly.kind = MoveOutcome::Kind::failed;
        partly.text =
            "The item was copied, but its original could only be removed in part: " + partly.text;
        return partly;
    }
    if (const int failure = syncFolder(sys, fromFolder)) {
        return MoveOutcome::fromErrno(failure);
    }
    return MoveOutcome::success();
}

// The folder holding a path, opened, and the path's last component.
struct OpenedParent {
    FileHandle folder;
    std::string name;
};

Result<OpenedParent> openParent(const SystemCalls &sys, const Path &path) {
    PathParts parts = splitPath(path);
    if (!isSingleName(parts.name)) {
        return errorOf(EINVAL);
    }
    FileHandle folder(openAt(sys, AT_FDCWD, parts.folder.c_str(), O_RDONLY | O_DIRECTORY),
                      parts.folder);
    if (!folder.isOpen()) {
        return lastError();
    }
    return OpenedParent{std::move(folder), std::move(parts.name)};
}

// Creates one folder and gives it exactly `mode`, whatever the umask took.
Result<void> makeOneFolder(const SystemCalls &sys, const std::string &path, mode_t mode,
                           bool existingIsFine) {
    if (sys.mkdirat(AT_FDCWD, path.c_str(), mode) != 0) {
        const int code = errno;
        struct stat status {};
        if (code == EEXIST && existingIsFine) {
            if (sys.fstatat(AT_FDCWD, path.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode)) {
                return {};
            }
            return errorOf(ENOTDIR);
        }
        return errorOf(code);
    }
    FileHandle made(openAt(sys, AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW), path);
    if (!made.isOpen() || sys.fchmod(made.fd(), mode) != 0) {
        return lastError();
    }
    return {};
}

} // namespace

LinuxFiles::LinuxFiles(SystemCalls calls) : sys_(std::move(calls)) {}

Result<Bytes> LinuxFiles::read(const Path &file, std::size_t maxBytes, ReadFrom from) {
    auto opened = openForReading(file, true);
    if (!opened) {
        return opened.error();
    }
    struct stat status {};
    if (sys_.fstatat(opened->fd(), "", &status, AT_EMPTY_PATH) != 0) {
        return lastError();
    }
    if (S_ISDIR(status.st_mode)) {
        return errorOf(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return errorOf(EINVAL);
    }
    return readDescriptor(sys_, opened->fd(), maxBytes, from);
}

Result<void> LinuxFiles::replace(const Path &file, std::span<const std::uint8_t> bytes,
                                 const ReplaceOptions &options) {
    const PathParts parts = splitPath(file);
    if (!isSingleName(parts.name)) {
        return errorOf(EINVAL);
    }
    if (options.createFolders) {
        if (auto made = makeFolder(parts.folder, 0700, true); !made) {
            return made;
        }
    }
    auto folder = openFolder(parts.folder);
    if (!folder) {
        return folder.error();
    }
    auto staged = stage(*folder, parts.name, bytes, options.mode);
    if (!staged) {
        return staged.error();
    }
    return publish(*staged, Publication::replacing);
}

Result<FileFacts> LinuxFiles::facts(const Path &path, bool followLinks) const {
    struct statx status {};
    if (statxAt(sys_, AT_FDCWD, path.c_str(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW, status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return FileFacts{};
        }
        return lastError();
    }
    // A link itself lies on the volume of its folder.
    const bool readOnly = (status.stx_mode & S_IFMT) == S_IFLNK
                              ? pathOnReadOnlyVolume(splitPath(path).folder.c_str())
                              : pathOnReadOnlyVolume(path.c_str());
    return factsOf(status, readOnly, Credentials());
}

Result<std::vector<DirEntry>> LinuxFiles::list(const Path &folder) {
    FileHandle opened(openAt(sys_, AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY), folder);
    if (!opened.isOpen()) {
        return lastError();
    }
    auto names = namesIn(opened.fd());
    if (!names) {
        return names.error();
    }
    // Entries on other volumes (mount points) are rare enough to share the
    // folder's answer.
    const bool readOnly = descriptorOnReadOnlyVolume(opened.fd());
    const Credentials who;
    std::vector<DirEntry> entries;
    entries.reserve(names->size());
    for (std::string &name : *names) {
        struct statx status {};
        if (statxAt(sys_, opened.fd(), name.c_str(), AT_SYMLINK_NOFOLLOW, status) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            return lastError();
        }
        entries.push_back(DirEntry{std::move(name), factsOf(status, readOnly, who)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.rawName < b.rawName; });
    return entries;
}

Result<void> LinuxFiles::forEachEntry(const Path &folder, const EntryVisitor &visit) {
    FileHandle opened(openAt(sys_, AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY), folder);
    if (!opened.isOpen()) {
        return lastError();
    }
    // The stream owns a copy of the descriptor; the original stays for statx.
    const int copy = fcntl(opened.fd(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return lastError();
    }
    DIR *dir = fdopendir(copy);
    if (dir == nullptr) {
        const int code = errno;
        close(copy);
        return errorOf(code);
    }
    const bool readOnly = descriptorOnReadOnlyVolume(opened.fd());
    const Credentials who;
    int failure = 0;
    while (true) {
        errno = 0;
        const dirent *found = readdir(dir);
        if (found == nullptr) {
            failure = errno;
            break;
        }
        const std::string_view name(found->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        DirEntry entry{std::string(name), {}};
        struct statx status {};
        if (statxAt(sys_, opened.fd(), entry.rawName.c_str(), AT_SYMLINK_NOFOLLOW, status) == 0) {
            entry.facts = factsOf(status, readOnly, who);
        } else if (errno == ENOENT) {
            continue;
        }
        if (!visit(entry)) {
            break;
        }
    }
    closedir(dir);
    if (failure != 0) {
        return errorOf(failure);
    }
    return {};
}

bool LinuxFiles::mayChangeEntries(const Path &folder) const {
    return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Path LinuxFiles::resolveLinks(const Path &path) const {
    std::string current = path.native();
    std::string workingFolder;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        const auto target = readLinkAt(sys_, AT_FDCWD, current.c_str());
        if (!target) {
            break;
        }
        if (workingFolder.empty()) {
            workingFolder = currentWorkingDirectory();
        }
        const auto slash = current.rfind('/');
        const std::string linkFolder = slash == std::string::npos ? std::string()
                                       : slash == 0               ? std::string("/")
                                                                  : current.substr(0, slash);
        current = standardizedPath(*target, standardizedPath(linkFolder, workingFolder));
    }
    return Path(current);
}

Result<Path> LinuxFiles::canonicalPath(const Path &path) const {
    char *resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return lastError();
    }
    Path result(resolved);
    std::free(resolved);
    return result;
}

Result<void> LinuxFiles::makeFolder(const Path &folder, mode_t mode, bool intermediates) {
    const std::string &text = folder.native();
    if (text.empty()) {
        return errorOf(ENOENT);
    }
    if (!intermediates) {
        return makeOneFolder(sys_, text, mode, false);
    }
    for (std::size_t slash = text.find('/', 1); slash != std::string::npos;
         slash = text.find('/', slash + 1)) {
        if (text[slash - 1] == '/') {
            continue;
        }
        if (auto made = makeOneFolder(sys_, text.substr(0, slash), mode, true); !made) {
            return made;
        }
    }
    return makeOneFolder(sys_, text, mode, true);
}

MoveOutcome LinuxFiles::moveNoReplace(const Path &item, const Path &intoFolder,
                                      std::optional<FileIdentity> expectedFolder) {
    auto from = openParent(sys_, item);
    if (!from) {
        return MoveOutcome::fromErrno(from.error().code);
    }
    auto into = openFolder(intoFolder);
    if (!into) {
        return MoveOutcome::fromErrno(into.error().code);
    }
    if (expectedFolder) {
        auto opened = openedFacts(*into);
        if (!opened) {
            return MoveOutcome::fromErrno(opened.error().code);
        }
        if (opened->identity != *expectedFolder) {
            return MoveOutcome{MoveOutcome::Kind::failed, 0,
                               "The destination folder was replaced by another one."};
        }
    }
    return moveAt(sys_, from->folder.fd(), from->name, into->fd(), from->name);
}

MoveOutcome LinuxFiles::renameNoReplace(const Path &from, const Path &to) {
    auto source = openParent(sys_, from);
    if (!source) {
        return MoveOutcome::fromErrno(source.error().code);
    }
    auto destination = openParent(sys_, to);
    if (!destination) {
        return MoveOutcome::fromErrno(destination.error().code);
    }
    return moveAt(sys_, source->folder.fd(), source->name, destination->folder.fd(),
                  destination->name);
}

MoveOutcome LinuxFiles::copyNoReplace(const Path &item, const Path &intoFolder) {
    auto from = openParent(sys_, item);
    if (!from) {
        return MoveOutcome::fromErrno(from.error().code);
    }
    auto into = openFolder(intoFolder);
    if (!into) {
        return MoveOutcome::fromErrno(into.error().code);
    }
    struct stat status {};
    if (sys_.fstatat(from->folder.fd(), from->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return MoveOutcome::fromErrno(errno);
    }
    if (S_ISDIR(status.st_mode) &&
        isInside(sys_, into->fd(), FileIdentity{status.st_dev, status.st_ino})) {
        return MoveOutcome::fromErrno(EINVAL);
    }
    return copyAt(sys_, from->folder.fd(), from->name, into->fd(), from->name);
}

Result<void> LinuxFiles::remove(const Path &path, bool recursive) {
    auto parent = openParent(sys_, path);
    if (!parent) {
        return parent.error();
    }
    return removeAt(sys_, parent->folder.fd(), parent->name, recursive);
}

Result<void> LinuxFiles::setMode(const Path &path, mode_t mode) {
    if (sys_.fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) {
        return lastError();
    }
    return {};
}

Result<FileHandle> LinuxFiles::openForReading(const Path &file, bool followLinks) {
    const int fd = openAt(sys_, AT_FDCWD, file.c_str(),
                          O_RDONLY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        return lastError();
    }
    return FileHandle(fd, file);
}

Result<FileHandle> LinuxFiles::openFolder(const Path &folder) {
    const int fd = openAt(sys_, AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return lastError();
    }
    return FileHandle(fd, folder);
}

Result<FileFacts> LinuxFiles::openedFacts(const FileHandle &opened) const {
    struct statx status {};
    if (statxAt(sys_, opened.fd(), "", AT_EMPTY_PATH, status) != 0) {
        return lastError();
    }
    return factsOf(status, descriptorOnReadOnlyVolume(opened.fd()), Credentials());
}

Result<Bytes> LinuxFiles::readOpened(const FileHandle &opened, std::size_t maxBytes,
                                     ReadFrom from) {
    return readDescriptor(sys_, opened.fd(), maxBytes, from);
}

Result<FileHandle> LinuxFiles::openForAppending(const Path &file, mode_t createMode) {
    const int fd = openAt(sys_, AT_FDCWD, file.c_str(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK, createMode);
    if (fd < 0) {
        return lastError();
    }
    return FileHandle(fd, file);
}

Result<void> LinuxFiles::writeOpened(const FileHandle &opened,
                                     std::span<const std::uint8_t> bytes) {
    if (const int failure = writeAll(sys_, opened.fd(), bytes.data(), bytes.size())) {
        return errorOf(failure);
    }
    return {};
}

namespace {

// How many fresh names a staging tries when a sweep was looking at the file it had just made.
constexpr int stagingAttempts = 8;

} // namespace

Result<StagedFile> LinuxFiles::stage(const FileHandle &folder, std::string_view destinationName,
                                     std::span<const std::uint8_t> bytes, mode_t mode) {
    if (!isSingleName(destinationName)) {
        return errorOf(EINVAL);
    }
    std::string temporary;
    FileHandle file;
    FileHandle hold;
    // The lock is taken right after the creation: a sweep that finds the file in between may
    // take it for a dead writer's, so the writer makes sure its file is still there and no sweep
    // holds it once the lock is its own, and takes a fresh name otherwise.
    bool locks = true;
    for (int attempt = 0; attempt < stagingAttempts && !file.isOpen(); ++attempt) {
        try {
            temporary = temporaryName(folder.fd(), destinationName, locks);
        } catch (const std::system_error &error) {
            return errorOf(error.code().value());
        }
        FileHandle made(openAt(sys_, folder.fd(), temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode),
                        temporary);
        if (!made.isOpen()) {
            return lastError();
        }
        if (!locks) {
            file = std::move(made);
            break;
        }
        int locked;
        do {
            locked = flock(made.fd(), LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0 && errno != EWOULDBLOCK) {
            // A file system without such locks: the older name, which the pid tells.
            sys_.unlinkat(folder.fd(), temporary.c_str(), 0);
            locks = false;
            --attempt;
            continue;
        }
        struct stat status {};
        if (locked != 0 || fstat(made.fd(), &status) != 0 || status.st_nlink == 0) {
            // A sweep holds it, or removed it already.
            sys_.unlinkat(folder.fd(), temporary.c_str(), 0);
            continue;
        }
        hold = FileHandle(fcntl(made.fd(), F_DUPFD_CLOEXEC, 0), temporary);
        if (!hold.isOpen()) {
            const int failure = errno;
            sys_.unlinkat(folder.fd(), temporary.c_str(), 0);
            return errorOf(failure);
        }
        file = std::move(made);
    }
    if (!file.isOpen()) {
        return errorOf(EEXIST);
    }
    // The umask may have taken bits away at creation.
    int failure = sys_.fchmod(file.fd(), mode) != 0 ? errno : 0;
    if (failure == 0) {
        failure = writeAll(sys_, file.fd(), bytes.data(), bytes.size());
    }
    if (failure == 0 && sys_.fsync(file.fd()) != 0) {
        failure = errno;
    }
    if (auto closed = file.close(); failure == 0 && !closed) {
        failure = closed.error().code;
    }
    FileHandle ownFolder;
    if (failure == 0) {
        ownFolder = FileHandle(fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0), folder.path());
        if (!ownFolder.isOpen()) {
            failure = errno;
        }
    }
    if (failure != 0) {
        sys_.unlinkat(folder.fd(), temporary.c_str(), 0);
        return errorOf(failure);
    }
    return StagedFile(std::move(ownFolder), std::string(destinationName), std::move(temporary),
                      std::move(hold));
}

Result<void> LinuxFiles::publish(StagedFile &staged, Publication how) {
    if (!staged.isPending()) {
        return errorOf(EINVAL);
    }
    const int folder = staged.folder().fd();
    const char *temporary = staged.temporaryName().c_str();
    const char *destination = staged.destinationName().c_str();
    // Let go once the folder is synced, which would otherwise wait for the freeing.
    std::optional<LastNameRelease> replaced;
    if (how == Publication::replacing) {
        replaced.emplace(folder, destination);
        if (sys_.renameat2(folder, temporary, folder, destination, 0) != 0) {
            return lastError();
        }
    } else {
        if (sys_.linkat(folder, temporary, folder, destination, 0) != 0) {
            return lastError();
        }
        // The destination is now the file's only name that matters; the
        // temporary name goes whether or not this succeeds.
        sys_.unlinkat(folder, temporary, 0);
    }
    // The bytes are durable already; the new name is once the folder is. The
    // temporary name is used up either way, so a failure here is told with
    // the new file in place.
    const int failure = syncFolder(sys_, folder);
    staged.markPublished();
    if (failure != 0) {
        return errorOf(failure);
    }
    return {};
}

Result<void> LinuxFiles::restage(StagedFile &staged, std::string_view destinationName) {
    if (!staged.isPending() || !isSingleName(destinationName)) {
        return errorOf(EINVAL);
    }
    const int folder = staged.folder().fd();
    std::string temporary;
    try {
        temporary = temporaryName(folder, destinationName, staged.holdsLock());
    } catch (const std::system_error &error) {
        return errorOf(error.code().value());
    }
    const char *before = staged.temporaryName().c_str();
    if (sys_.renameat2(folder, before, folder, temporary.c_str(), RENAME_NOREPLACE) != 0) {
        // Without RENAME_NOREPLACE on this file system: a hard link cannot replace either.
        if (errno != EINVAL || sys_.linkat(folder, before, folder, temporary.c_str(), 0) != 0) {
            return lastError();
        }
        sys_.unlinkat(folder, before, 0);
    }
    staged.markRestaged(std::string(destinationName), std::move(temporary));
    return {};
}

} // namespace moorlane::platform
