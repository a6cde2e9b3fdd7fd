// File watches on inotify: one inotify descriptor read on the main loop.
//
//     LinuxFileWatch watch(loop);
//     auto id = watch.watchFile(path, Deliver{queue.get()}, onChange);
//
// inotify gives one watch per inode and lets a second add replace the first
// one's mask, so this keeps one kernel watch per inode with the union of the
// subscribers' masks (added with IN_MASK_ADD) and the list of its
// subscribers; each subscriber hears only the events of its own mask, and
// the kernel watch is removed with its last subscriber, never before. The
// union is not narrowed again when a subscriber leaves, since re-adding by
// path might meet another inode; the others' events are filtered instead.
//
// A path is looked up (opened with O_PATH) before the registry's lock is
// taken, and the kernel watch added through /proc/self/fd, so that a slow
// lookup on another thread never holds the main loop, which needs the lock
// to read events. Each turn of the loop reads at most one buffer of events.
// After a queue overflow every watch ends (see FileWatch.h): the kernel may
// have dropped the very events that told of a watch's end.
//
// Folders watch IN_CREATE, IN_CLOSE_WRITE (in-place saves), IN_MOVED_FROM,
// IN_MOVED_TO, IN_DELETE, IN_ATTRIB and their own deletion and move; files
// IN_MODIFY, IN_ATTRIB and their own deletion and move. No descriptor of the
// watched object is held, so a file deleted or replaced by a rename reports
// watchLost as soon as its last name and descriptor go.
#pragma once

#include "platform/files/FileWatch.h"
#include "platform/linux/SystemCalls.h"
#include "platform/runtime/MainLoop.h"

#include <sys/inotify.h>

#include <memory>

namespace moorlane::platform {

class LinuxFileWatch final : public FileWatch {
  public:
    static constexpr std::uint32_t folderMask = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                                IN_MOVED_TO | IN_DELETE | IN_ATTRIB |
                                                IN_DELETE_SELF | IN_MOVE_SELF;
    static constexpr std::uint32_t fileMask = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

    // Reads its events on `loop`, which must outlive it. Throws
    // std::system_error when inotify cannot be had.
    explicit LinuxFileWatch(MainLoop &loop, SystemCalls calls = SystemCalls::system());
    ~LinuxFileWatch() override;
    LinuxFileWatch(const LinuxFileWatch &) = delete;
    LinuxFileWatch &operator=(const LinuxFileWatch &) = delete;

    std::optional<WatchId> watchFolder(const Path &folder, Deliver deliver,
                                       std::function<void(const FileChange &)> onChange) override;
    std::optional<WatchId> watchFile(const Path &file, Deliver deliver,
                                     std::function<void(const FileChange &)> onChange) override;
    bool isActive(WatchId id) const override;
    bool followsPath(WatchId id) const override;
    void cancel(WatchId id) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
    Subscription readable_;
};

} // namespace moorlane::platform
