#include "core/store/FileReplacementWatcher.h"

namespace moorlane {

using platform::FileChange;

std::shared_ptr<FileReplacementWatcher>
FileReplacementWatcher::create(platform::FileWatch &fileWatch,
                               std::shared_ptr<platform::SerialQueue> queue,
                               std::vector<double> retryDelays, Resolve resolve, Handler handler) {
    return std::make_shared<FileReplacementWatcher>(Private{}, fileWatch, std::move(queue),
                                                    std::move(retryDelays), std::move(resolve),
                                                    std::move(handler));
}

FileReplacementWatcher::FileReplacementWatcher(Private, platform::FileWatch &fileWatch,
                                               std::shared_ptr<platform::SerialQueue> queue,
                                               std::vector<double> retryDelays, Resolve resolve,
                                               Handler handler)
    : fileWatch_(fileWatch), queue_(std::move(queue)), retryDelays_(std::move(retryDelays)),
      resolve_(std::move(resolve)), handler_(std::move(handler)) {}

FileReplacementWatcher::~FileReplacementWatcher() {
    // Nothing else can reach the watcher any more (its work holds it weakly),
    // so this needs no trip to the queue.
    pendingRetry_.cancel();
    if (source_) {
        fileWatch_.cancel(*source_);
    }
}

bool FileReplacementWatcher::start() {
    bool opened = false;
    queue_->syncIfNeeded([&] {
        stopNow();
        opened = open(generation_);
    });
    return opened;
}

void FileReplacementWatcher::stop() {
    queue_->syncIfNeeded([&] { stopNow(); });
}

bool FileReplacementWatcher::isWatching() const {
    bool watching = false;
    queue_->syncIfNeeded([&] { watching = source_.has_value(); });
    return watching;
}

void FileReplacementWatcher::stopNow() {
    ++generation_; // unsigned: wraps
    pendingRetry_.cancel();
    pendingRetry_ = platform::WorkItem();
    if (source_) {
        fileWatch_.cancel(*source_);
        source_.reset();
    }
}

bool FileReplacementWatcher::open(std::uint64_t generation) {
    if (generation != generation_) {
        return false;
    }
    const std::optional<Path> path = resolve_();
    if (!path) {
        return false;
    }
    // The id is known only once watchFile returns, while an event may in
    // principle arrive on the queue before that: it waits for it here.
    auto id = std::make_shared<std::optional<platform::WatchId>>();
    auto watched =
        fileWatch_.watchFile(*path, platform::Deliver{queue_.get()},
                             [weak = weak_from_this(), generation, id](const FileChange &change) {
                                 const auto self = weak.lock();
                                 if (self && id->has_value()) {
                                     self->received(generation, **id, change);
                                 }
                             });
    if (!watched) {
        return false;
    }
    *id = *watched;
    source_ = *watched;
    return true;
}

void FileReplacementWatcher::received(std::uint64_t generation, platform::WatchId id,
                                      const FileChange &change) {
    // Events of a source that was stopped or replaced meanwhile.
    if (generation != generation_ || !source_ || *source_ != id) {
        return;
    }
    // The watch follows a file, not the path, so it is opened again by path
    // when it has ended (deleted, moved away, unmounted), when events were
    // lost (an overflow may have swallowed its end and a replacement), and
    // when the path names another file already (replaced while someone holds
    // the old one open, which keeps its watch alive and deaf to the new one).
    // The reopening reports the change.
    if (change.kind == FileChange::Kind::watchLost || change.kind == FileChange::Kind::overflow ||
        !fileWatch_.followsPath(id)) {
        fileWatch_.cancel(id);
        source_.reset();
        reopen(0, generation_);
        return;
    }
    // Writes and attributes.
    handler_(Event::changed);
}

void FileReplacementWatcher::reopen(std::size_t attempt, std::uint64_t generation) {
    if (generation != generation_) {
        return;
    }
    if (open(generation)) {
        // A new file may be there: its contents must be read again.
        handler_(Event::changed);
        return;
    }
    if (attempt < retryDelays_.size()) {
        pendingRetry_ = queue_->asyncAfter(retryDelays_[attempt],
                                           [weak = weak_from_this(), attempt, generation] {
                                               if (const auto self = weak.lock()) {
                                                   self->reopen(attempt + 1, generation);
                                               }
                                           });
        return;
    }
    handler_(Event::lost);
}

} // namespace moorlane
