#include "platform/linux/LinuxTrash.h"

#include "foundation/Url.h"
#include "platform/files/FileHandle.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace moorlane::platform {

namespace {

// The longest run of names tried before giving up; a Trash with that many of one name is not
// worth searching further.
constexpr int trashMaxAttempts = 1000;

int trashRetry(const std::function<int()> &call) {
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// A folder opened without following a link at its last step.
Result<FileHandle> trashOpenFolder(const SystemCalls &sys, int parent, const Path &name,
                                   const Path &shownAs) {
    const int fd = trashRetry(
        [&] { return sys.openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0); });
    if (fd < 0) {
        return SystemError::fromErrno(errno);
    }
    return FileHandle(fd, shownAs);
}

// The folders a move made, removed again (innermost first, only while empty) unless the move
// succeeded: a refused item leaves no Trash folders behind that were not there before.
class TrashMadeFolders {
  public:
    explicit TrashMadeFolders(const SystemCalls &sys) : sys_(sys) {}
    TrashMadeFolders(const TrashMadeFolders &) = delete;
    TrashMadeFolders &operator=(const TrashMadeFolders &) = delete;
    ~TrashMadeFolders() {
        for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
            sys_.unlinkat(AT_FDCWD, folder->c_str(), AT_REMOVEDIR);
        }
    }

    // Makes the folder with `mode`: false with errno set when it is neither made nor there.
    bool make(const Path &folder, mode_t mode) {
        if (sys_.mkdirat(AT_FDCWD, folder.c_str(), mode) == 0) {
            made_.push_back(folder);
            return true;
        }
        return errno == EEXIST;
    }
    void keep() { made_.clear(); }

  private:
    const SystemCalls &sys_;
    std::vector<Path> made_;
};

// Makes each missing folder of an absolute path with `mode`; an existing one is kept as it is.
Result<void> trashMakeFolders(TrashMadeFolders &made, const Path &folder, mode_t mode) {
    Path partial;
    for (const Path &part : folder) {
        partial /= part;
        if (partial == partial.root_path()) {
            continue;
        }
        if (!made.make(partial, mode)) {
            return SystemError::fromErrno(errno);
        }
    }
    return {};
}

// The path as the Path= line holds it: every byte outside a path segment's own characters
// percent-encoded, as in a file URL.
std::string trashEncodedPath(const Path &path) {
    const std::string absolute = path.is_absolute() ? path.native() : "/" + path.native();
    std::string encoded(Url::fileURL(absolute).path());
    return path.is_absolute() ? encoded : encoded.substr(1);
}

std::string trashInfoText(const Path &recorded) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32] = {};
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + trashEncodedPath(recorded) + "\nDeletionDate=" + date + "\n";
}

// Claims info/<name>.trashinfo: EEXIST when another item holds the name.
Result<void> trashClaimInfo(const SystemCalls &sys, int info, const std::string &infoName,
                            const std::string &text) {
    const int fd = trashRetry([&] {
        return sys.openat(info, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    });
    if (fd < 0) {
        return SystemError::fromErrno(errno);
    }
    FileHandle handle(fd, infoName);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t step = sys.write(fd, text.data() + written, text.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            const int code = step < 0 ? errno : EIO;
            static_cast<void>(handle.close());
            sys.unlinkat(info, infoName.c_str(), 0);
            return SystemError::fromErrno(code);
        }
        written += static_cast<std::size_t>(step);
    }
    return {};
}

// Moves the item into trash/files under its own or a numbered name, with its info file.
// EXDEV comes back as it is, so the caller can turn to the volume's Trash.
Result<Path> trashMoveInto(const SystemCalls &sys, const Path &trash, const Path &item,
                           const Path &recorded, TrashMadeFolders &made) {
    for (const char *folder : {"files", "info"}) {
        if (auto there = trashMakeFolders(made, trash / folder, 0700); !there) {
            return there.error();
        }
    }
    auto files = trashOpenFolder(sys, AT_FDCWD, trash / "files", trash / "files");
    if (!files) {
        return files.error();
    }
    auto info = trashOpenFolder(sys, AT_FDCWD, trash / "info", trash / "info");
    if (!info) {
        return info.error();
    }
    const std::string text = trashInfoText(recorded);
    const std::string name = item.filename().native();
    for (int attempt = 1; attempt <= trashMaxAttempts; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::string infoName = candidate + ".trashinfo";
        if (auto claimed = trashClaimInfo(sys, info->fd(), infoName, text); !claimed) {
            if (claimed.error().code == EEXIST) {
                continue;
            }
            return claimed.error();
        }
        if (sys.renameat2(AT_FDCWD, item.c_str(), files->fd(), candidate.c_str(),
                          RENAME_NOREPLACE) == 0) {
            made.keep();
            return trash / "files" / candidate;
        }
        const int code = errno;
        sys.unlinkat(info->fd(), infoName.c_str(), 0);
        // A leftover in files/ without its info file: the next name.
        if (code != EEXIST && code != ENOTEMPTY) {
            return SystemError::fromErrno(code);
        }
    }
    return SystemError{EEXIST, "the Trash holds too many items of this name"};
}

// Removes everything inside the open folder, without following a link; the first failure is
// kept, the rest is still tried.
void trashClearFolder(const SystemCalls &sys, int folder, const Path &shownAs, int &firstError) {
    const int listed =
        trashRetry([&] { return sys.openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0); });
    if (listed < 0) {
        firstError = firstError != 0 ? firstError : errno;
        return;
    }
    DIR *entries = fdopendir(listed);
    if (entries == nullptr) {
        firstError = firstError != 0 ? firstError : errno;
        close(listed);
        return;
    }
    std::vector<std::string> names;
    while (const dirent *entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(entries);
    for (const std::string &name : names) {
        struct stat status {};
        if (sys.fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) < 0) {
            if (errno != ENOENT) {
                firstError = firstError != 0 ? firstError : errno;
            }
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            // O_NOFOLLOW: a folder swapped for a link in the meantime is not entered.
            auto child = trashOpenFolder(sys, folder, name, shownAs / name);
            if (!child) {
                firstError = firstError != 0 ? firstError : child.error().code;
                continue;
            }
            trashClearFolder(sys, child->fd(), shownAs / name, firstError);
        }
        const int flags = S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0;
        if (sys.unlinkat(folder, name.c_str(), flags) < 0 && errno != ENOENT) {
            firstError = firstError != 0 ? firstError : errno;
        }
    }
}

} // namespace

SystemError LinuxTrash::moveFailure(const Path &item, const SystemError &reason) {
    return SystemError{reason.code, "“" + item.filename().native() +
                                        "” could not be moved to the Trash: " + reason.text + "."};
}

LinuxTrash::LinuxTrash(Path homeTrash) : LinuxTrash(std::move(homeTrash), Options{}) {}

LinuxTrash::LinuxTrash(Path homeTrash, Options options)
    : homeTrash_(std::move(homeTrash)), options_(std::move(options)) {}

bool LinuxTrash::holds(const Path &path) const {
    return trashHolds(path, homeTrash_, options_.uid.value_or(getuid()));
}

bool LinuxTrash::isFull() const {
    // Only the first entry is needed: a Trash of many thousand items costs one read.
    const int fd = trashRetry([&] {
        return options_.calls.openat(AT_FDCWD, (homeTrash_ / "files").c_str(),
                                     O_RDONLY | O_DIRECTORY, 0);
    });
    if (fd < 0) {
        return false;
    }
    DIR *folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return false;
    }
    bool full = false;
    while (const dirent *entry = readdir(folder)) {
        // ".DS_Store" holds a folder's view settings, left by copies from other systems: it is
        // no item a person put in the Trash.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
            std::strcmp(entry->d_name, ".DS_Store") != 0) {
            full = true;
            break;
        }
    }
    closedir(folder);
    return full;
}

Result<Path> LinuxTrash::moveToTrash(const Path &item) {
    if (!item.is_absolute() || !item.has_filename()) {
        return SystemError{EINVAL, "Only an item named by an absolute path can go to the Trash."};
    }
    struct stat status {};
    if (options_.calls.fstatat(AT_FDCWD, item.c_str(), &status, AT_SYMLINK_NOFOLLOW) < 0) {
        return moveFailure(item, SystemError::fromErrno(errno));
    }
    Result<Path> moved = [&] {
        TrashMadeFolders made(options_.calls);
        return trashMoveInto(options_.calls, homeTrash_, item, item, made);
    }();
    if (!moved && moved.error().code == EXDEV) {
        moved = volumeTrash(item);
    }
    if (!moved) {
        return moveFailure(item, moved.error());
    }
    return moved;
}

Result<Path> LinuxTrash::volumeTrash(const Path &item) {
    const SystemCalls &sys = options_.calls;
    const Path top = topDirectoryOf(item);
    const uid_t uid = options_.uid.value_or(getuid());
    const std::string user = std::to_string(uid);
    std::vector<Path> candidates;
    // The shared folder counts only when the administrator made it sticky and it is no link:
    // otherwise another user could have planted it to read or catch what is trashed.
    struct stat shared {};
    if (sys.fstatat(AT_FDCWD, (top / ".Trash").c_str(), &shared, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) != 0) {
        candidates.push_back(top / ".Trash" / user);
    }
    candidates.push_back(top / (".Trash-" + user));
    SystemError refused = SystemError::fromErrno(EACCES);
    for (const Path &trash : candidates) {
        TrashMadeFolders made(sys);
        if (!made.make(trash, 0700)) {
            refused = SystemError::fromErrno(errno);
            continue;
        }
        // Only the user's own folder, never a link: one made by someone else beforehand would
        // hand them what is trashed.
        struct stat own {};
        if (sys.fstatat(AT_FDCWD, trash.c_str(), &own, AT_SYMLINK_NOFOLLOW) < 0) {
            refused = SystemError::fromErrno(errno);
            continue;
        }
        if (!S_ISDIR(own.st_mode) || own.st_uid != uid) {
            refused = SystemError::fromErrno(S_ISDIR(own.st_mode) ? EACCES : ENOTDIR);
            continue;
        }
        // Paths in a volume's Trash are relative to its top folder.
        const Path recorded = item.lexically_relative(top);
        return trashMoveInto(sys, trash, item,
                             recorded.empty() || *recorded.begin() == ".." ? item : recorded, made);
    }
    return refused;
}

Path LinuxTrash::topDirectoryOf(const Path &item) const {
    if (options_.topDirectory) {
        return options_.topDirectory(item);
    }
    struct stat status {};
    Path folder = item.parent_path();
    if (options_.calls.fstatat(AT_FDCWD, folder.c_str(), &status, 0) < 0) {
        return folder;
    }
    const dev_t device = status.st_dev;
    while (folder != folder.root_path()) {
        const Path up = folder.parent_path();
        struct stat above {};
        if (options_.calls.fstatat(AT_FDCWD, up.c_str(), &above, 0) < 0 || above.st_dev != device) {
            break;
        }
        folder = up;
    }
    return folder;
}

Result<void> LinuxTrash::empty() {
    const SystemCalls &sys = options_.calls;
    auto trash = trashOpenFolder(sys, AT_FDCWD, homeTrash_, homeTrash_);
    if (!trash) {
        // No Trash: nothing to empty.
        return trash.error().code == ENOENT ? Result<void>{} : Result<void>{trash.error()};
    }
    int firstError = 0;
    // Only inside the Trash's own folders: whatever the Trash folder holds besides them is not
    // the Trash's to remove.
    for (const char *name : {"files", "info"}) {
        auto folder = trashOpenFolder(sys, trash->fd(), name, homeTrash_ / name);
        if (!folder) {
            if (folder.error().code != ENOENT) {
                firstError = firstError != 0 ? firstError : folder.error().code;
            }
            continue;
        }
        trashClearFolder(sys, folder->fd(), homeTrash_ / name, firstError);
    }
    if (sys.unlinkat(trash->fd(), "directorysizes", 0) < 0 && errno != ENOENT) {
        firstError = firstError != 0 ? firstError : errno;
    }
    if (firstError != 0) {
        return SystemError::fromErrno(firstError);
    }
    return {};
}

} // namespace moorlane::platform
