// Whether a file exists and where its symbolic links lead, answered on the main thread without
// touching the file system: the answers come from a per-path cache that a serial queue fills.
// A stale network or FUSE mount can make stat or realpath block for minutes; asked on the main
// thread, every dock, menu and shortcut would freeze with it.
//
//     auto facts = FileFactsCache::make(files, queues.serial("Moorlane.FileFacts"), loop,
//                                       [&] { manager.scheduleRebuild(); });
//     facts->exists(path);      // the last answer; true while none has come
//     facts->resolved(path);    // the last answer; the path itself while none has come
//     facts->askAgain();        // after a pass: re-asks what the pass used, on the queue
//
// An answer that differs from what was given meanwhile calls `changed` once per batch, so the
// caller rebuilds once and draws the new answer. One batch is in flight at a time: while a file
// system hangs, later passes only ask for one more batch. Paths a pass no longer asks about are
// forgotten at the next batch. Main thread only, except the queue's own work.
#pragma once

#include "foundation/Path.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace moorlane {

namespace platform {
class Files;
class MainLoop;
class SerialQueue;
} // namespace platform

class FileFactsCache : public std::enable_shared_from_this<FileFactsCache> {
  public:
    static std::shared_ptr<FileFactsCache> make(platform::Files &files,
                                                std::shared_ptr<platform::SerialQueue> queue,
                                                platform::MainLoop &loop,
                                                std::function<void()> changed);

    bool exists(const Path &path);
    Path resolved(const Path &path);
    void askAgain();

    // For tests: whether a batch is on the queue.
    bool isAsking() const { return asking_; }

  private:
    struct Entry {
        std::optional<bool> exists{};
        std::optional<Path> resolved{};
        bool wantsExists = false;
        bool wantsResolved = false;
    };
    struct Answer {
        std::string path{};
        std::optional<bool> exists{};
        std::optional<Path> resolved{};
    };

    FileFactsCache(platform::Files &files, std::shared_ptr<platform::SerialQueue> queue,
                   platform::MainLoop &loop, std::function<void()> changed);
    void send();
    void take(std::vector<Answer> answers);

    platform::Files &files_;
    std::shared_ptr<platform::SerialQueue> queue_;
    platform::MainLoop &loop_;
    std::function<void()> changed_;
    std::unordered_map<std::string, Entry> entries_;
    bool asking_ = false;
    bool askAgain_ = false;
};

} // namespace moorlane
