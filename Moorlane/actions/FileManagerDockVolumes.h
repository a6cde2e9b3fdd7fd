// The live source of ejectable volumes: the platform's mounted local volumes, each probed for its
// facts on the pool "Moorlane.volume-probe", with one listing waiting at most `timeout` for its
// probes.
//
//     FileManagerDockVolumes source(FileManagerDockVolumes::localMountPoints,
//                                   FileManagerDockVolumes::describe, 2.0);
//     std::vector<DockVolume> found = source.ejectableVolumes();   // blocks up to 2 s
//
// A mount point whose probe has not returned in time is missing from that answer and, while its
// probe still runs, skipped by later listings without waiting for it; once the probe returns
// it is probed again next time. Results that arrive after the wait are dropped. The probes'
// results are shared with the probes, which may outlive both the listing and this object.
//
// ejectableVolumes blocks: call it off the main thread (the cache's queue does). Safe on any
// thread.
#pragma once

#include "Moorlane/actions/DockActionServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace moorlane {

namespace platform {
struct VolumeFacts;
}

class FileManagerDockVolumes final : public DockVolumeControlling {
  public:
    using MountPoints = std::function<std::vector<Path>()>;
    using Describe = std::function<std::optional<DockVolume>(const Path &mountPoint)>;

    static constexpr double menuIconSide = 16;

    FileManagerDockVolumes(MountPoints mountPoints, Describe describe, double timeout);
    ~FileManagerDockVolumes() override;
    FileManagerDockVolumes(const FileManagerDockVolumes &) = delete;
    FileManagerDockVolumes &operator=(const FileManagerDockVolumes &) = delete;

    std::vector<DockVolume> ejectableVolumes() override;
    // Through the platform's ejector; the completion may come on any thread.
    void eject(const DockVolume &volume,
               std::function<void(std::optional<std::string> error)> completion) override;

    // The installed platform's mounted local volumes; none without a volume service.
    static std::vector<Path> localMountPoints();
    // The volume at a mount point when a user could eject it, with its name and menu icon.
    static std::optional<DockVolume> describe(const Path &mountPoint);
    // Whether facts describe a volume to list: not the root file system, local (unknown counts
    // as local), and ejectable, removable or known not to be internal.
    static bool isEjectable(const platform::VolumeFacts &facts);
    // The icon drawn once at 1 and 2 pixels per point into a square of `side` points; nothing
    // when it cannot be drawn or no pixel is visible.
    static std::shared_ptr<const platform::Image> menuIcon(const platform::Image &icon,
                                                           double side);

  private:
    struct Shared;

    MountPoints mountPoints_;
    Describe describe_;
    double timeout_;
    std::shared_ptr<Shared> shared_;
};

} // namespace moorlane
