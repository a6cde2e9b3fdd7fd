// An open file descriptor with the path it was opened by, closed when the
// handle goes. Files hands these out for the calls that must work on the
// very file they opened (read it, compare its identity, write beside it).
//
//     Result<FileHandle> opened = files.openForReading(path);
//     Result<FileFacts> facts = files.openedFacts(*opened);
//     Result<Bytes> bytes = files.readOpened(*opened, limit + 1);
//
// Move-only. Every descriptor is opened close-on-exec.
#pragma once

#include "foundation/Path.h"
#include "foundation/Result.h"

#include <utility>

namespace moorlane::platform {

class FileHandle {
  public:
    FileHandle() = default;
    // Takes ownership of `fd`.
    FileHandle(int fd, Path path) : fd_(fd), path_(std::move(path)) {}
    FileHandle(FileHandle &&other) noexcept
        : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
    FileHandle &operator=(FileHandle &&other) noexcept;
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The path the descriptor was opened by (what it names may have changed).
    const Path &path() const { return path_; }

    // Closes now and reports a failed close, which for a written file can be
    // the first sign that its bytes did not reach the disk.
    Result<void> close();
    // Gives the descriptor up to the caller.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_ = -1;
    Path path_;
};

} // namespace moorlane::platform
