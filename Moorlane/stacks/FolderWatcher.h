// Tells its owner when the contents of one folder change, so that the owner lists it again.
//
//     watcher_ = FolderWatcher::start(folder, /*debounce=*/2.0, /*backsOff=*/true,
//                                     [weak](bool gone) { ... });
//     ...
//     watcher_->stop();                  // before replacing or dropping it
//
// What the owner may rely on:
// - A burst of changes is one call of `onChange(false)`, `debounce` seconds after its first
//   change. With `backsOff`, a folder that keeps changing is reported no sooner than 4, 8, 16,
//   30, 30, ... seconds after the previous report; a quiet spell of over 60 seconds starts the
//   spacing over.
// - The folder deleted or moved away is `onChange(true)` at once, and nothing follows it.
// - Nothing follows `stop()`, nor the release of the watcher; a folder that cannot be watched
//   (missing, no permission, no watches left) is never reported.
// - When the system lost events (an overflow), that counts as a change and the watch is made
//   again by path: the folder was not gone.
//
// The watch is set up on the "Moorlane.FolderWatcher" queue (a network folder can block); all
// else, `onChange` included, runs on the main thread.
#pragma once

#include "foundation/Path.h"
#include "platform/files/FileWatch.h"
#include "platform/runtime/WorkItem.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace moorlane {

class FolderWatcher : public std::enable_shared_from_this<FolderWatcher> {
  public:
    using OnChange = std::function<void(bool gone)>;

    static constexpr double firstInterval = 2.0;
    static constexpr double maxInterval = 30.0;
    static constexpr double quietSpell = 60.0;
    static constexpr std::string_view queueLabel = "Moorlane.FolderWatcher";

    // Watches through the installed platform.
    static std::shared_ptr<FolderWatcher> start(Path url, double debounce, bool backsOff,
                                                OnChange onChange);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher &) = delete;
    FolderWatcher &operator=(const FolderWatcher &) = delete;

    void stop();

    const Path &url() const { return url_; }
    bool isStopped() const { return stopped_; }
    bool isGone() const { return gone_; }

  private:
    FolderWatcher(Path url, double debounce, bool backsOff, OnChange onChange);
    void open();
    void opened(std::optional<platform::WatchId> id);
    void heard(const platform::FileChange &change);
    void changed(bool gone);
    void endWatch();
    // The platform the watch was made through is still the installed one.
    bool watchesThroughInstalledPlatform() const;

    Path url_;
    double debounce_;
    bool backsOff_;
    OnChange onChange_;
    double interval_ = firstInterval;
    double lastFire_ = -std::numeric_limits<double>::infinity();
    double lastEvent_ = -std::numeric_limits<double>::infinity();
    bool stopped_ = false;
    bool gone_ = false;
    // Events were lost: the watch's end that follows is a renewal, not the folder gone.
    bool overflowed_ = false;
    std::optional<platform::WatchId> watch_;
    platform::WorkItem pending_;
    platform::FileWatch *fileWatch_ = nullptr;
};

} // namespace moorlane
