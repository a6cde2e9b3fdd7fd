// What the file system says about one object: its kind, size, owner, mode,
// identity and times, as Files::facts, Files::openedFacts and Files::list
// report them.
//
//     Result<FileFacts> facts = files.facts(path, /*followLinks=*/false);
//     if (facts && facts->exists && facts->isRegular && facts->mode == 0600) ...
//     if (facts->identity == binding.identity) ...   // the same file
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace moorlane::platform {

// Device and inode numbers: the same pair is the same file for as long as it
// exists. Both are kept unsigned 64-bit, as the kernel reports them.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

struct FileFacts {
    // False (and everything else zero) when nothing is at the path.
    bool exists = false;
    bool isDirectory = false;
    bool isRegular = false;
    bool isSymlink = false;
    // A regular file the process's effective user may execute.
    bool executable = false;
    // The object lies on a file system mounted read-only.
    bool onReadOnlyVolume = false;
    std::uint64_t size = 0;
    std::uint64_t links = 0;
    // The permission bits with set-user, set-group and sticky (mode & 07777);
    // the kind is told by the flags above.
    std::uint32_t mode = 0;
    std::uint32_t uid = 0;
    FileIdentity identity;
    // Unix seconds.
    double modified = 0;
    // The birth time, where the file system records it.
    std::optional<double> created;

    bool operator==(const FileFacts &) const = default;
};

// One entry of a folder with the facts of the entry itself (a symbolic link
// is described, not followed). Names are the raw bytes on disk.
struct DirEntry {
    std::string rawName;
    FileFacts facts;
    bool operator==(const DirEntry &) const = default;
};

} // namespace moorlane::platform
