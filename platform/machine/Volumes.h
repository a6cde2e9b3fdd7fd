// The mounted file systems a user could eject, the facts of each, notices of mount changes, and
// ejecting one.
//
//     for (const Path &mountPoint : volumes.localMountPoints())
//         if (auto facts = volumes.describe(mountPoint)) ...     // may block on a slow disk
//     Subscription changes = volumes.watchMounts([&] { cache.refresh(); });
//     volumes.eject(mountPoint, [](std::optional<std::string> error) { ... });
//
// Mount points are raw bytes: on Linux a mount point is any bytes, and an altered one names
// another folder. The listing and the facts are real on Linux; ejecting is simulated, because a
// real eject needs the disk service over the system bus and unmounting needs privileges.
//
// localMountPoints and describe are safe on any thread and may block (a hung disk); watchMounts
// calls back on the main loop; eject's completion may come on any thread.
#pragma once

#include "foundation/Path.h"
#include "platform/runtime/Subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

// What the system says of one mounted volume; an unknown answer is nothing.
struct VolumeFacts {
    std::optional<bool> ejectable;
    std::optional<bool> removable;
    std::optional<bool> internal;
    std::optional<bool> local;
    std::optional<bool> rootFileSystem;
    std::optional<std::string> localizedName;

    bool operator==(const VolumeFacts &) const = default;
};

// Ejects a volume: the completion gets the error's text, or nothing when it went.
class VolumeEjector {
  public:
    using Completion = std::function<void(std::optional<std::string> error)>;
    virtual ~VolumeEjector() = default;
    virtual void eject(const Path &mountPoint, Completion completion) = 0;
};

class Volumes : public VolumeEjector {
  public:
    // The mounted local file systems in mount order, without the root file system and without
    // those a file viewer would not show.
    virtual std::vector<Path> localMountPoints() = 0;
    // Nothing when the facts cannot be read.
    virtual std::optional<VolumeFacts> describe(const Path &mountPoint) = 0;
    // Calls `changed` after each change of the mount table; an empty subscription where none
    // can be watched.
    virtual Subscription watchMounts(std::function<void()> changed) = 0;
};

} // namespace moorlane::platform
