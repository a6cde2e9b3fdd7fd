#include "platform/linux/LinuxTrash.h"

#include "core/foundation/Url.h"
#include "platform/linux/LinuxFiles.h"

#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace moorlane::platform {

bool LinuxTrash::isFull() const {
    // Only the first entry is needed: a Trash of many thousand items costs one read.
    int fd;
    do {
        fd = open((homeTrash_ / "files").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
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
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            full = true;
            break;
        }
    }
    closedir(folder);
    return full;
}

namespace {

// The trash info's text: the original path percent-encoded as in a file URL, the local time.
std::string trashInfo(const Path &item) {
    std::string encoded(Url::fileURL(item.native()).absoluteString());
    encoded.erase(0, std::string_view("file://").size());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32] = {};
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + date + "\n";
}

} // namespace

Result<Path> LinuxTrash::moveToTrash(const Path &item) { return moveInto(homeTrash_, item); }

Result<Path> LinuxTrash::moveInto(const Path &homeTrash, const Path &item) {
    // The longest run of names tried before giving up; a Trash with that many of one name is
    // not worth searching further.
    constexpr int maxAttempts = 1000;
    LinuxFiles linuxFiles;
    // Through the interface, whose defaults the implementation does not repeat.
    Files &files = linuxFiles;
    if (!item.is_absolute() || !item.has_filename()) {
        return SystemError{EINVAL, "only an absolute path can go to the Trash"};
    }
    const Path filesFolder = homeTrash / "files";
    const Path infoFolder = homeTrash / "info";
    for (const Path &folder : {filesFolder, infoFolder}) {
        if (auto made = files.makeFolder(folder, 0700, true); !made) {
            return made.error();
        }
    }
    auto info = files.openFolder(infoFolder);
    if (!info) {
        return info.error();
    }
    const std::string text = trashInfo(item);
    const std::string name = item.filename().native();
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
        auto staged = files.stage(*info, candidate + ".trashinfo", bytes);
        if (!staged) {
            return staged.error();
        }
        if (auto claimed = files.publish(*staged, Publication::exclusive); !claimed) {
            if (claimed.error().code == EEXIST) {
                continue;
            }
            return claimed.error();
        }
        const MoveOutcome moved = files.renameNoReplace(item, filesFolder / candidate);
        if (moved.ok()) {
            return filesFolder / candidate;
        }
        static_cast<void>(files.remove(infoFolder / (candidate + ".trashinfo"), false));
        if (moved.kind != MoveOutcome::Kind::clash) {
            return SystemError{moved.code, moved.text};
        }
    }
    return SystemError{EEXIST, "the Trash holds too many items of this name"};
}

} // namespace moorlane::platform
