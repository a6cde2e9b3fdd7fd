// Changes of a watched folder or file, reported as they happen: the
// settings-folder watch, the file-replacement watch, the stacks' folders.
//
//     auto id = watch.watchFolder(settingsFolder, Deliver{},
//                                 [weak](const FileChange &change) { ... });
//     if (!id) ...                        // not watched: nothing will come
//     watch.cancel(*id);
//
// Kinds: `created`, `written` (a file closed after writing, or a watched
// file modified), `attributes`, `movedIn`, `movedOut` and `removed` name the
// entry of a folder in `rawName` (empty for the watched object itself).
// `overflow` means events were lost: treat it as a write of everything. An
// overflow may also have swallowed the end of a watch, so the real watch
// follows it with `watchLost` for every watch: the caller renews by path.
// `watchLost` ends the watch (the object was deleted, moved away or
// unmounted, or events were lost): the caller renews it, with back-off;
// nothing follows it.
//
// A watch follows the object, not the path: while anybody holds a replaced
// file open, its watch lives on and hears nothing of the new file at the
// path. followsPath() tells whether the path still names the watched object,
// so that a caller who follows a path renews when it does not.
//
// Callbacks run on the main loop, or on the given serial queue. After
// cancel() returns, no callback of that watch runs or starts: a cancel()
// waits for a callback of the watch that runs on another thread, while one
// made from inside the watch's own callback returns at once. watchFolder,
// watchFile and followsPath may be called from any thread (a network path
// can block); the rest on the main thread or the watch's own queue.
#pragma once

#include "foundation/Path.h"
#include "platform/runtime/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorlane::platform {

struct FileChange {
    enum class Kind {
        created,
        written,
        attributes,
        movedIn,
        movedOut,
        removed,
        overflow,
        watchLost
    };
    Kind kind;
    std::string rawName;
    bool operator==(const FileChange &) const = default;
};

// Where callbacks are delivered: the main loop when `queue` is null. The
// queue must outlive the watch.
struct Deliver {
    SerialQueue *queue = nullptr;
};

struct WatchId {
    std::uint64_t value = 0;
    bool operator==(const WatchId &) const = default;
};

class FileWatch {
  public:
    virtual ~FileWatch() = default;

    // Nothing when the path cannot be watched (missing, not a folder, no
    // watches left): then nothing is ever delivered.
    virtual std::optional<WatchId>
    watchFolder(const Path &folder, Deliver deliver,
                std::function<void(const FileChange &)> onChange) = 0;
    virtual std::optional<WatchId> watchFile(const Path &file, Deliver deliver,
                                             std::function<void(const FileChange &)> onChange) = 0;
    // True until the watch is cancelled or lost.
    virtual bool isActive(WatchId id) const = 0;
    // True while the watch is active and its path still names the object it
    // watches (false once another object or nothing is there). Looks the
    // path up, which can block on a network folder: not on the main loop.
    virtual bool followsPath(WatchId id) const = 0;
    // Ending a watch that already ended does nothing.
    virtual void cancel(WatchId id) = 0;
};

} // namespace moorlane::platform
