// A fresh folder per test (mkdtemp), removed with everything in it when the
// test ends, plus small helpers to lay out files.
//
//     TemporaryFolder folder;
//     folder.write("a/settings.json", "{}");
//     files.read(folder / "a/settings.json", 100);
#pragma once

#include "foundation/Path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace moorlane::platform {

class TemporaryFolder {
  public:
    explicit TemporaryFolder(const char *base = "/tmp") {
        std::string pattern = std::string(base) + "/moorlane-platform-XXXXXX";
        // mkdtemp replaces the six X's in the string's own buffer, so `pattern` holds the real
        // path afterwards. The folder gets mode 0700, which keeps other ordinary users out.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed under " + std::string(base));
        }
        path_ = pattern;
    }
    ~TemporaryFolder() {
        // A failed removal is dropped, because an exception leaving a destructor would end the
        // whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const Path &path() const { return path_; }
    Path operator/(const Path &relative) const { return path_ / relative; }

    // Writes the bytes, creating folders on the way.
    Path write(const Path &relative, std::string_view bytes, mode_t mode = 0644) const {
        const Path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before the mode changes.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Set explicitly because creation is subject to the umask: under 077 the file would start
        // as 0600, and this makes it 0644. Coming last, it also allows modes without write
        // permission.
        chmod(file.c_str(), mode);
        return file;
    }
    // The target is stored as given and need not exist; a relative one resolves from the link's
    // own folder. A name already taken throws.
    Path link(const Path &relative, const std::string &target) const {
        const Path at = path_ / relative;
        std::filesystem::create_directories(at.parent_path());
        if (symlink(target.c_str(), at.c_str()) != 0) {
            throw std::runtime_error("symlink failed");
        }
        return at;
    }
    Path folder(const Path &relative) const {
        const Path at = path_ / relative;
        std::filesystem::create_directories(at);
        return at;
    }

  private:
    Path path_;
};

// A file that cannot be opened reads as empty, which ChildProcess relies on when a /proc entry has
// gone. Reading to the end, not by size, suits /proc files, which report size 0.
inline std::string contentsOf(const Path &file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const Path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().native());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::uint32_t modeOf(const Path &path) {
    struct stat status {};
    // lstat describes a symbolic link itself, not its target. The failure value cannot be mistaken
    // for a mode, since real ones are at most 07777.
    if (lstat(path.c_str(), &status) != 0) {
        return 0xffffffff;
    }
    return status.st_mode & 07777;
}

// Sets the process's umask for one scope.
class ScopedUmask {
  public:
    // umask returns the old mask as it sets the new one. The mask is process-wide, so nested
    // scopes must end in reverse order.
    explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
    ~ScopedUmask() { umask(previous_); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

  private:
    mode_t previous_;
};

} // namespace moorlane::platform
