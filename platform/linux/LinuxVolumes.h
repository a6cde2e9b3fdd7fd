// The mounted volumes from the kernel's mount table, /proc/self/mountinfo, with each volume's
// facts from its block device under /sys and its label under /dev/disk/by-label; ejecting goes
// to the ejector given (the simulated one: a real eject needs the disk service).
//
//     LinuxVolumes volumes(files, &loop, std::make_unique<sim::SimulatedEjector>(loop));
//     LinuxVolumes faked(files, nullptr, ejector, {.procRoot = tree / "proc", ...});
//
// Listed: local file systems (not a network type) other than "/", and not pseudo file systems
// (proc, sysfs, tmpfs, ...) nor mounts below /proc, /sys, /dev, /run (other than /run/media),
// /boot or /snap, which a file viewer does not show either. Mount points keep their bytes: the
// table's octal escapes are decoded and nothing else is changed.
//
// Facts: removable and ejectable from the `removable` attribute of the partition or of its disk;
// internal when neither removable nor on a USB path; the name from the label link that points at
// the same device, else nothing (the caller then takes the last path component).
//
// Changes of the mount table are the file's priority events on the main loop; a label change
// shows at the next listing.
#pragma once

#include "foundation/Path.h"
#include "platform/machine/Volumes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

class Files;
class MainLoop;

class LinuxVolumes final : public Volumes {
  public:
    struct Roots {
        Path procRoot = "/proc";
        Path sysRoot = "/sys";
        Path devRoot = "/dev";
    };

    // One line of the mount table.
    struct MountEntry {
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        Path mountPoint{};
        std::string fileSystemType{};
        std::string source{};

        bool operator==(const MountEntry &) const = default;
    };

    static constexpr std::size_t maxTableBytes = 4 * 1024 * 1024;

    // `loop` may be null: then nothing is watched.
    LinuxVolumes(Files &files, MainLoop *loop, std::shared_ptr<VolumeEjector> ejector);
    LinuxVolumes(Files &files, MainLoop *loop, std::shared_ptr<VolumeEjector> ejector, Roots roots);
    ~LinuxVolumes() override;
    LinuxVolumes(const LinuxVolumes &) = delete;
    LinuxVolumes &operator=(const LinuxVolumes &) = delete;

    std::vector<Path> localMountPoints() override;
    std::optional<VolumeFacts> describe(const Path &mountPoint) override;
    Subscription watchMounts(std::function<void()> changed) override;
    void eject(const Path &mountPoint, Completion completion) override;

    // The table's lines in order; malformed lines are skipped.
    static std::vector<MountEntry> parseMountInfo(std::string_view table);
    // Whether a mount of this kind is listed (local, not root, shown by a file viewer).
    static bool isListed(const MountEntry &entry);

  private:
    std::vector<MountEntry> readTable();

    Files &files_;
    MainLoop *loop_;
    std::shared_ptr<VolumeEjector> ejector_;
    Roots roots_;
};

} // namespace moorlane::platform
