#include "platform/linux/LinuxBookmarks.h"

#include "platform/files/FileFacts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace moorlane::platform {

namespace {

// "MLBK", a format version, then device and inode (each 8 bytes, little-endian), then the path's
// raw bytes to the end.
constexpr std::array<std::uint8_t, 5> header{'M', 'L', 'B', 'K', 1};
constexpr std::size_t pathOffset = header.size() + 16;

struct Record {
    FileIdentity identity;
    std::string path;
};

void appendNumber(Bytes &bytes, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint64_t numberAt(const Bytes &bytes, std::size_t offset) {
    std::uint64_t value = 0;
    for (int index = 7; index >= 0; --index) {
        value = (value << 8) | bytes[offset + static_cast<std::size_t>(index)];
    }
    return value;
}

// Only absolute paths without NUL: c_str() would cut a path at a NUL and name another file.
bool usablePath(std::string_view path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

// The path without trailing slashes, so that its folder and name are plain to find and the
// object at the path is the name itself (a trailing slash would follow a link).
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::optional<FileIdentity> identityAt(int folder, const char *name) {
    struct stat status {};
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<Record> decode(const Bytes &bytes) {
    if (bytes.size() <= pathOffset || !std::equal(header.begin(), header.end(), bytes.begin())) {
        return std::nullopt;
    }
    Record record{
        {numberAt(bytes, header.size()), numberAt(bytes, header.size() + 8)},
        std::string(bytes.begin() + static_cast<std::ptrdiff_t>(pathOffset), bytes.end())};
    if (!usablePath(record.path)) {
        return std::nullopt;
    }
    return record;
}

// The name in the folder whose object has the identity, among at most `limit` entries.
std::optional<std::string> findInFolder(const std::string &folder, FileIdentity identity,
                                        std::size_t limit) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return std::nullopt;
    }
    DIR *dir = fdopendir(descriptor);
    if (dir == nullptr) {
        close(descriptor);
        return std::nullopt;
    }
    std::optional<std::string> found;
    std::size_t seen = 0;
    while (seen < limit) {
        const dirent *entry = readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        ++seen;
        // Every entry is asked: on some file systems (overlays) the inode readdir gives is not
        // the one stat gives.
        if (identityAt(dirfd(dir), entry->d_name) == identity) {
            found = std::string(name);
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

std::optional<Bytes> LinuxBookmarks::create(const Path &path) {
    const std::string target = withoutTrailingSlashes(path.native());
    if (!usablePath(target)) {
        return std::nullopt;
    }
    const auto identity = identityAt(AT_FDCWD, target.c_str());
    if (!identity) {
        return std::nullopt;
    }
    Bytes bytes(header.begin(), header.end());
    appendNumber(bytes, identity->device);
    appendNumber(bytes, identity->inode);
    bytes.insert(bytes.end(), target.begin(), target.end());
    return bytes;
}

std::optional<ResolvedBookmark> LinuxBookmarks::resolve(const Bytes &bookmark) {
    const auto record = decode(bookmark);
    if (!record) {
        return std::nullopt;
    }
    if (identityAt(AT_FDCWD, record->path.c_str()) == record->identity) {
        return ResolvedBookmark{Path(record->path), false};
    }
    const Path stored(record->path);
    const Path folder = stored.parent_path();
    const auto name = findInFolder(folder.native(), record->identity, scanLimit_);
    if (!name) {
        return std::nullopt;
    }
    return ResolvedBookmark{folder / *name, true};
}

} // namespace moorlane::platform
