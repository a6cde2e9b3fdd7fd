// Ejecting and the mounted volumes on the simulated desktop. The ejector succeeds by default;
// per mount point a test scripts a refusal with its text, a delay, or an eject that never
// answers. The volumes are a list the test edits, with a notice it sends when it likes.
//
//     auto ejector = std::make_shared<SimulatedEjector>(loop);
//     ejector->script["/media/usb"] = {.refusal = "busy", .delay = 2.0};
//     SimulatedVolumes volumes(ejector);
//     volumes.setMounts({{"/media/usb", VolumeFacts{.removable = true, .localizedName = "USB"}}});
//     volumes.notifyChanged();
//
// Completions come on the main loop, never inside the call. The lists are guarded, so probes
// may read them from any thread; scripts and notices are set on the main thread.
#pragma once

#include "platform/machine/Volumes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace moorlane::platform {
class MainLoop;
}

namespace moorlane::platform::sim {

struct SimulatedEjection {
    std::optional<std::string> refusal{};
    double delay = 0;
    bool hangs = false;
};

class SimulatedEjector final : public VolumeEjector {
  public:
    explicit SimulatedEjector(MainLoop &loop) : loop_(loop) {}

    void eject(const Path &mountPoint, Completion completion) override;
    // The mount points asked for, in order.
    std::vector<Path> asked() const;

    std::map<std::string, SimulatedEjection> script;

  private:
    MainLoop &loop_;
    mutable std::mutex lock_;
    std::vector<Path> asked_;
};

struct SimulatedMount {
    Path mountPoint{};
    // Nothing: the facts cannot be read.
    std::optional<VolumeFacts> facts{};
};

class SimulatedVolumes final : public Volumes {
  public:
    explicit SimulatedVolumes(std::shared_ptr<SimulatedEjector> ejector)
        : ejector_(std::move(ejector)) {}

    SimulatedEjector &ejector() { return *ejector_; }

    std::vector<Path> localMountPoints() override;
    std::optional<VolumeFacts> describe(const Path &mountPoint) override;
    Subscription watchMounts(std::function<void()> changed) override;
    void eject(const Path &mountPoint, Completion completion) override;

    void setMounts(std::vector<SimulatedMount> mounts);
    // Calls every watcher, as a change of the mount table does.
    void notifyChanged();

  private:
    std::shared_ptr<SimulatedEjector> ejector_;
    std::mutex lock_;
    std::vector<SimulatedMount> mounts_;
    std::shared_ptr<std::map<int, std::function<void()>>> watchers_ =
        std::make_shared<std::map<int, std::function<void()>>>();
    int nextWatcher_ = 0;
};

} // namespace moorlane::platform::sim
