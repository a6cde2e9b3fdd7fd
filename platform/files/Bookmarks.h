// A bookmark is a stored reference to a file or folder that still finds it after it was renamed
// in its folder: the shelf and the system dock's preference file keep one, and items keep one
// where the process runs sandboxed.
//
//     std::optional<Bytes> stored = bookmarks.create(path);
//     if (auto found = bookmarks.resolve(*stored)) {
//         open(found->path);
//         if (found->stale) stored = bookmarks.create(found->path);   // renew the record
//     }
//
// The data is opaque to callers: keep it as bytes and hand it back. Linux has no security
// scopes, so nothing is started or stopped around a resolution.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Path.h"

#include <optional>

namespace moorlane::platform {

struct ResolvedBookmark {
    Path path;
    // The object was found under another name: make a new record for it.
    bool stale = false;

    bool operator==(const ResolvedBookmark &) const = default;
};

class Bookmarks {
  public:
    virtual ~Bookmarks() = default;

    // Nothing when no record can be made for the path.
    virtual std::optional<Bytes> create(const Path &path) = 0;
    // Nothing when the data is no bookmark or its object cannot be found.
    virtual std::optional<ResolvedBookmark> resolve(const Bytes &bookmark) = 0;
};

} // namespace moorlane::platform
