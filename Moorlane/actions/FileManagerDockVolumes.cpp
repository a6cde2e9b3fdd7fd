#include "Moorlane/actions/FileManagerDockVolumes.h"

#include "foundation/TextHygiene.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/Image.h"
#include "platform/machine/Volumes.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Queues.h"

#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace moorlane {

// The lock guards the mount points whose probe runs and every listing's results, which late
// probes still write into after their listing gave up on them.
struct FileManagerDockVolumes::Shared {
    std::mutex lock;
    std::set<std::string> hanging;
};

namespace {

struct ProbeRound {
    std::map<std::size_t, DockVolume> found;
    std::size_t remaining = 0;
    std::shared_ptr<platform::Semaphore> done;
};

bool anyVisible(const platform::Bitmap &bitmap) {
    for (std::size_t i = 3; i < bitmap.rgbaPremultiplied.size(); i += 4) {
        if (bitmap.rgbaPremultiplied[i] != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

FileManagerDockVolumes::FileManagerDockVolumes(MountPoints mountPoints, Describe describe,
                                               double timeout)
    : mountPoints_(std::move(mountPoints)), describe_(std::move(describe)), timeout_(timeout),
      shared_(std::make_shared<Shared>()) {}

FileManagerDockVolumes::~FileManagerDockVolumes() = default;

std::vector<DockVolume> FileManagerDockVolumes::ejectableVolumes() {
    platform::Platform &record = platform::Platform::current();
    auto round = std::make_shared<ProbeRound>();
    round->done = record.queues->semaphore();
    std::vector<Path> pending;
    {
        const std::lock_guard guard(shared_->lock);
        for (Path &point : mountPoints_()) {
            if (shared_->hanging.insert(point.native()).second) {
                pending.push_back(std::move(point));
            }
        }
        round->remaining = pending.size();
    }
    if (pending.empty()) {
        return {};
    }
    const std::shared_ptr<platform::WorkerPool> probes =
        record.queues->pool("Moorlane.volume-probe", 4, 16);
    for (std::size_t index = 0; index < pending.size(); ++index) {
        probes->submit(
            [shared = shared_, round, describe = describe_, probes, point = pending[index], index] {
                // A hung disk must not hold back the probes of the others.
                probes->releaseSlot();
                std::optional<DockVolume> volume = describe(point);
                bool last = false;
                {
                    const std::lock_guard guard(shared->lock);
                    shared->hanging.erase(point.native());
                    if (volume) {
                        round->found.emplace(index, std::move(*volume));
                    }
                    last = --round->remaining == 0;
                }
                if (last) {
                    round->done->signal();
                }
            });
    }
    round->done->wait(record.clock->monotonic() + timeout_);
    std::vector<DockVolume> volumes;
    const std::lock_guard guard(shared_->lock);
    for (auto &[index, volume] : round->found) {
        volumes.push_back(volume);
    }
    return volumes;
}

void FileManagerDockVolumes::eject(
    const DockVolume &volume, std::function<void(std::optional<std::string> error)> completion) {
    platform::Volumes *volumes = platform::Platform::current().volumes.get();
    if (!volumes) {
        if (completion) {
            completion(std::string("Ejecting is not available"));
        }
        return;
    }
    volumes->eject(volume.mountPoint, std::move(completion));
}

std::vector<Path> FileManagerDockVolumes::localMountPoints() {
    platform::Volumes *volumes = platform::Platform::current().volumes.get();
    return volumes ? volumes->localMountPoints() : std::vector<Path>{};
}

bool FileManagerDockVolumes::isEjectable(const platform::VolumeFacts &facts) {
    if (facts.rootFileSystem.value_or(false) || !facts.local.value_or(true)) {
        return false;
    }
    return facts.ejectable.value_or(false) || facts.removable.value_or(false) ||
           facts.internal == false;
}

std::optional<DockVolume> FileManagerDockVolumes::describe(const Path &mountPoint) {
    platform::Platform &record = platform::Platform::current();
    if (!record.volumes) {
        return std::nullopt;
    }
    const std::optional<platform::VolumeFacts> facts = record.volumes->describe(mountPoint);
    if (!facts || !isEjectable(*facts)) {
        return std::nullopt;
    }
    DockVolume volume;
    volume.mountPoint = mountPoint;
    // Only the shown name is cleaned: the mount point keeps its bytes, so ejecting names the
    // mount that is there.
    volume.name = TextHygiene::display(facts->localizedName && !facts->localizedName->empty()
                                           ? *facts->localizedName
                                           : mountPoint.filename().native());
    if (record.workspace) {
        if (const auto icon = record.workspace->icon(mountPoint)) {
            volume.icon = menuIcon(*icon, menuIconSide);
        }
    }
    return volume;
}

std::shared_ptr<const platform::Image> FileManagerDockVolumes::menuIcon(const platform::Image &icon,
                                                                        double side) {
    if (!(side > 0) || !std::isfinite(side)) {
        return nullptr;
    }
    bool visible = false;
    std::optional<platform::Bitmap> sharpest;
    for (const int scale : {1, 2}) {
        std::optional<platform::Bitmap> bitmap =
            icon.rasterize(static_cast<int>(std::lround(side * scale)));
        if (!bitmap || !bitmap->isWellFormed()) {
            return nullptr;
        }
        visible = visible || anyVisible(*bitmap);
        bitmap->scale = scale;
        sharpest = std::move(bitmap);
    }
    if (!visible) {
        return nullptr;
    }
    // The image keeps one bitmap: the one at two pixels per point, shown at `side` points.
    return platform::Image::fromBitmap(std::move(*sharpest));
}

} // namespace moorlane
