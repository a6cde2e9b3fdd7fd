// The file work of a drop onto a folder, and the file-system facts of one drag.
//
//     auto snapshot = DragSnapshot::current(&pasteboard, files);     // once per drag
//     const auto &into = snapshot->destination(folder);              // once per folder
//     FileDropWorker::perform(jobs, folder, into.identity,
//                             [](const FileDropWorker::Outcome &outcome) { ... });   // main thread
//
// What callers may rely on:
// - Items are only moved or copied into the folder under their own names, with the platform's
//   moves and copies that never replace: nothing is deleted or overwritten and no other name is
//   tried; a taken name is a name clash. Links are copied as links; other special files are
//   refused; a copy appears under its name only once whole.
// - An item whose name cannot be a single file name ("", ".", "..", the root), or that is no
//   longer the file that was dragged (its identity changed since the drag), is refused as a
//   failure. A move goes only into the very folder that was planned.
// - The work runs on the serial "Moorlane.FileDropWorker" queue, one drop after the other; the
//   completion runs on the main thread, exactly once, even when every item failed.
#pragma once

#include "core/stacks/FileDropPlanner.h"
#include "foundation/Path.h"
#include "platform/files/FileFacts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Files;
class Pasteboard;
} // namespace platform

class FileDropWorker {
  public:
    FileDropWorker() = delete;

    static constexpr std::string_view queueLabel = "Moorlane.FileDropWorker";

    struct Job {
        Path source{};
        FileDropPlanner::Action action = FileDropPlanner::Action::none;
        // The dragged item's own identity (not following a link) when the drag began.
        std::optional<platform::FileIdentity> identity{};
        bool operator==(const Job &) const = default;
    };

    struct Outcome {
        std::int64_t moved = 0;
        std::int64_t copied = 0;
        std::vector<std::string> movedCollisions{};
        std::vector<std::string> copiedCollisions{};
        std::vector<std::string> failures{};
        std::vector<std::string> denied{};
        std::vector<std::string> deniedReasons{};
        bool operator==(const Outcome &) const = default;
    };

    using Completion = std::function<void(const Outcome &outcome)>;

    // Main thread; returns at once.
    static void perform(std::vector<Job> jobs, Path destination,
                        std::optional<platform::FileIdentity> destinationIdentity,
                        Completion completion);
    // The work itself, through `files`, on the calling thread.
    static Outcome run(const std::vector<Job> &jobs, const Path &destination,
                       std::optional<platform::FileIdentity> destinationIdentity,
                       platform::Files &files);
    // Without unwanted invisible characters (the joiners stay).
    static std::string cleaned(std::string_view text);
    static bool isPermissionError(int code);
    // The name shown for an item: cleaned, or "Untitled" when nothing visible is left.
    static std::string displayName(std::string_view rawName);
};

// The facts of the dragged items and of the folders they hover over, read once per drag.
class DragSnapshot {
  public:
    struct Source {
        Path path{};
        std::string canonicalPath{};
        // The item itself, not following a link.
        std::optional<platform::FileIdentity> identity{};
        std::optional<platform::FileIdentity> parentIdentity{};
        std::optional<std::uint64_t> volume{};
        // Its folder may not be written and searched by this process, is sticky with another
        // owner, or lies on a read-only file system: it cannot be moved away.
        bool readOnly = false;
    };
    struct Destination {
        std::string canonicalPath{};
        std::optional<platform::FileIdentity> identity{};
        std::optional<std::uint64_t> volume{};
        // Nothing may be written into it.
        bool readOnly = false;
    };

    // The snapshot of the drag: the last one again while the pasteboard's name, change count
    // and the paths stay the same; without a pasteboard always a new one, leaving the cache.
    static std::shared_ptr<DragSnapshot> current(const platform::Pasteboard *pasteboard,
                                                 const std::vector<Path> &paths);
    // Reads the facts now, through the installed platform's files.
    explicit DragSnapshot(const std::vector<Path> &paths);

    const std::vector<Source> &sources() const { return sources_; }
    bool containsApplication() const { return containsApplication_; }
    const Destination &destination(const Path &folder);

  private:
    std::vector<Source> sources_;
    bool containsApplication_ = false;
    std::map<std::string, Destination> destinations_;
};

} // namespace moorlane
