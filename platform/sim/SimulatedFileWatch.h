// A file watch on virtual time: what it reports comes from the files that tell it what they
// changed (watchedFiles) and from the test, never from the kernel, so callers that follow files
// are tested deterministically on the simulated main loop.
//
//     SimulatedFileWatch watch(time.mainLoop(), std::make_shared<LinuxFiles>());
//     auto files = watch.watchedFiles(std::make_shared<LinuxFiles>());
//     auto id = watch.watchFolder(folder, Deliver{}, onChange);
//     files->replace(folder / "settings.json", bytes, {});   // {movedIn, "settings.json"} next
//     turn watch.emit(folder, {FileChange::Kind::written, "settings.json"});
//     watch.loseWatch(folder);                                // watchLost; the watch ends
//     watch.refuseWatches(true);                              // new watches give nothing
//
// What the watched files report, as the real watch would see their calls: replace, copy and the
// publication of a staged file: movedIn of the name in its folder (the temporary name is not
// reported); makeFolder: created; remove: removed; a rename or move: movedOut and movedIn;
// setMode: attributes. A file watch of a path that is replaced, removed or moved away hears
// watchLost (its object is gone from the path), one of a file whose mode changes attributes; a
// folder watch of a folder that is removed or moved hears watchLost.
//
// Changes are delivered on a later turn of the loop, or on the watch's queue, in the order they
// happened; a watch cancelled or lost meanwhile hears nothing more. A path that does not exist
// (or, for a folder watch, is no folder) cannot be watched, as for the real watch. followsPath
// compares the path's identity now with the one it had when the watch began. Safe on any thread.
#pragma once

#include "platform/files/FileWatch.h"
#include "platform/files/Files.h"

#include <memory>

namespace moorlane::platform {
class MainLoop;
}

namespace moorlane::platform::sim {

class SimulatedFileWatch final : public FileWatch {
  public:
    // Delivers on `loop`, which must outlive the watch; looks paths up through `files`.
    SimulatedFileWatch(MainLoop &loop, std::shared_ptr<Files> files);
    ~SimulatedFileWatch() override;
    SimulatedFileWatch(const SimulatedFileWatch &) = delete;
    SimulatedFileWatch &operator=(const SimulatedFileWatch &) = delete;

    std::optional<WatchId> watchFolder(const Path &folder, Deliver deliver,
                                       std::function<void(const FileChange &)> onChange) override;
    std::optional<WatchId> watchFile(const Path &file, Deliver deliver,
                                     std::function<void(const FileChange &)> onChange) override;
    bool isActive(WatchId id) const override;
    bool followsPath(WatchId id) const override;
    void cancel(WatchId id) override;

    // Files over `inner` whose changes this watch reports. Each call makes one; all of them report
    // here. They may outlive the watch; they report nothing then.
    std::unique_ptr<Files> watchedFiles(std::shared_ptr<Files> inner);

    // Delivers the change to every active watch of exactly that path (a folder watch names the
    // entry in rawName); watchLost ends them.
    void emit(const Path &path, FileChange change);
    // Every watch of the path hears watchLost and ends.
    void loseWatch(const Path &path);
    // Events were lost: every watch hears overflow, then watchLost, and ends.
    void overflow();
    // While refusing, new watches give nothing (no watches left).
    void refuseWatches(bool refuse);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

} // namespace moorlane::platform::sim
