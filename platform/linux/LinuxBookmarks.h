// Bookmarks on Linux: a record of the path's raw bytes with the device and inode of the object
// at the path itself (a symbolic link is the link, not its target).
//
//     LinuxBookmarks bookmarks;
//     auto stored = bookmarks.create("/home/me/Documents/report.txt");
//     // ... report.txt renamed to final.txt in the same folder ...
//     bookmarks.resolve(*stored);          // {"/home/me/Documents/final.txt", stale: true}
//
// Resolving looks at the stored path first; when nothing is there or another object is, it
// scans the stored folder for the same device and inode, looking at no more than `scanLimit`
// entries, so that a huge folder costs a bounded time. An object moved to another folder, or
// removed, is not found. A file removed before another is made under its name may get its
// inode back, and then counts as the same file: device and inode are all the record holds.
// Stateless; safe on any thread.
#pragma once

#include "platform/files/Bookmarks.h"

#include <cstddef>

namespace moorlane::platform {

class LinuxBookmarks final : public Bookmarks {
  public:
    static constexpr std::size_t defaultScanLimit = 10000;

    explicit LinuxBookmarks(std::size_t scanLimit = defaultScanLimit) : scanLimit_(scanLimit) {}

    // Nothing for a relative or empty path, or when nothing is at the path.
    std::optional<Bytes> create(const Path &path) override;
    std::optional<ResolvedBookmark> resolve(const Bytes &bookmark) override;

  private:
    std::size_t scanLimit_;
};

} // namespace moorlane::platform
