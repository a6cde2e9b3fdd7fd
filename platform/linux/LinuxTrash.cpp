#include "platform/linux/LinuxTrash.h"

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

} // namespace moorlane::platform
