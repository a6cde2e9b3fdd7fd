// What the benchmarks of the settings file share: a folder of their own under /tmp, and the bare
// write every guarded write is compared with.
//
//     bench::BenchFolder folder;
//     bench::bareReplace(folder.path(), bytes);   // temporary file, fsync, rename, folder fsync
#pragma once

#include "foundation/Bytes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace moorlane::bench {

// A folder of its own under /tmp, removed afterwards.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = "/tmp/moorlane-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder &) = delete;
    BenchFolder &operator=(const BenchFolder &) = delete;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

inline void check(bool ok, const char *what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

// Temporary file, write, fsync, close, rename over "bare.json", fsync of the folder.
inline void bareReplace(const std::string &folder, const Bytes &bytes) {
    const std::string temporary = folder + "/.bare.tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    check(fd >= 0, "open");
    check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    check(fsync(fd) == 0, "fsync");
    close(fd);
    check(rename(temporary.c_str(), (folder + "/bare.json").c_str()) == 0, "rename");
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(dir >= 0, "open folder");
    fsync(dir);
    close(dir);
}

} // namespace moorlane::bench
