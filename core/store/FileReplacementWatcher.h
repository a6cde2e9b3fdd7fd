// Follows one file that other programs rewrite in place or replace as a whole
// (a save that writes a new file and renames it over the old one), reporting
// every change to its owner. When the watched file is deleted, moved away or
// its volume unmounted, the watcher opens the watch again by path, retrying
// after each of the given delays, so that it follows the new file. It does
// the same when events were lost (an overflow) and when an event comes from
// a file that the path no longer names (replaced while someone still holds
// the old one open). It knows nothing of the contents: the owner reads the
// file on each report.
//
//     auto watcher = FileReplacementWatcher::create(fileWatch, queue, {0.05, 0.25, 1, 4},
//         [] { return std::optional<Path>(preferencesFile()); },
//         [weak](FileReplacementWatcher::Event event) { ... });
//     if (!watcher->start()) ...       // nothing to watch: nothing will be reported
//
// The watch is an inotify watch on the path: no descriptor of the file is
// held, since one held open would keep a replaced file alive and hide its
// deletion.
//
// All state lives on `queue`; events, retries and the handler run there, and
// so do the calls to the file watch (the real one guards its registry with a
// mutex, so ending a watch from the queue is safe).
// start(), stop() and isWatching() may be called from any thread (they run
// synchronously on the queue, or inline when already on it). The handler is
// never called from inside start(). Scheduled work holds the watcher weakly
// and carries the generation it belongs to, so a stopped, restarted or
// released watcher is never called back by stale work.
#pragma once

#include "foundation/Path.h"
#include "platform/files/FileWatch.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/WorkItem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace moorlane {

class FileReplacementWatcher : public std::enable_shared_from_this<FileReplacementWatcher> {
  public:
    enum class Event {
        // Written, or attributes changed, or replaced and the new file is now watched.
        changed,
        // Gone, and every attempt to watch it again failed: the watch has ended.
        lost,
    };

    using Resolve = std::function<std::optional<Path>()>;
    using Handler = std::function<void(Event)>;

    // Does not start watching. `fileWatch` must outlive the watcher.
    static std::shared_ptr<FileReplacementWatcher>
    create(platform::FileWatch &fileWatch, std::shared_ptr<platform::SerialQueue> queue,
           std::vector<double> retryDelays, Resolve resolve, Handler handler);
    ~FileReplacementWatcher();
    FileReplacementWatcher(const FileReplacementWatcher &) = delete;
    FileReplacementWatcher &operator=(const FileReplacementWatcher &) = delete;

    // Ends any current watch and makes one attempt to watch the file the
    // resolver names, without retries: true when it is watched.
    bool start();
    // Ends the watch and every pending retry.
    void stop();
    bool isWatching() const;

  private:
    struct Private {};

  public:
    FileReplacementWatcher(Private, platform::FileWatch &fileWatch,
                           std::shared_ptr<platform::SerialQueue> queue,
                           std::vector<double> retryDelays, Resolve resolve, Handler handler);

  private:
    void stopNow();
    bool open(std::uint64_t generation);
    void received(std::uint64_t generation, platform::WatchId id,
                  const platform::FileChange &change);
    void reopen(std::size_t attempt, std::uint64_t generation);

    platform::FileWatch &fileWatch_;
    std::shared_ptr<platform::SerialQueue> queue_;
    const std::vector<double> retryDelays_;
    const Resolve resolve_;
    const Handler handler_;
    std::optional<platform::WatchId> source_;
    platform::WorkItem pendingRetry_;
    std::uint64_t generation_ = 0;
};

} // namespace moorlane
