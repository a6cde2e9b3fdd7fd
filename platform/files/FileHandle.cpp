#include "platform/files/FileHandle.h"

#include <unistd.h>

#include <cerrno>

namespace moorlane::platform {

FileHandle &FileHandle::operator=(FileHandle &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Result<void> FileHandle::close() {
    const int fd = std::exchange(fd_, -1);
    // Linux releases the descriptor even when close fails, EINTR included, so
    // it is never closed twice.
    if (fd >= 0 && ::close(fd) != 0) {
        return SystemError::fromErrno(errno);
    }
    return {};
}

} // namespace moorlane::platform
