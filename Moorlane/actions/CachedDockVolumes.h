// The ejectable volumes as tile drawing and the eject menu read them: the last listing of a
// source, answered at once and never waiting for a disk. A listing runs in the background on
// the serial queue "Moorlane.volumes" when the answer is older than `maxAge`, after every
// ejection and on every change of the mount table.
//
//     auto cache = std::make_unique<CachedDockVolumes>(std::move(source), 30);
//     cache->setOnChange([] { manager.refreshInformationTiles(); });
//     cache->ejectableVolumes();        // empty at first: the listing has just been asked for
//
// Requests that arrive during a listing collapse into one more listing after it. New lists are
// stored and `onChange` is called on the main loop, only when the list really changed. The
// cache never calls its source while holding its lock.
//
// ejectableVolumes and refresh are safe on any thread; setOnChange on the main thread.
#pragma once

#include "Moorlane/actions/DockActionServices.h"
#include "platform/runtime/Subscription.h"

#include <functional>
#include <memory>

namespace moorlane {

class CachedDockVolumes final : public DockVolumeControlling {
  public:
    CachedDockVolumes(std::shared_ptr<DockVolumeControlling> source, double maxAge);
    ~CachedDockVolumes() override;
    CachedDockVolumes(const CachedDockVolumes &) = delete;
    CachedDockVolumes &operator=(const CachedDockVolumes &) = delete;

    void setOnChange(std::function<void()> onChange);

    std::vector<DockVolume> ejectableVolumes() override;
    // Passes the volume to the source, refreshes when it answered, then passes the answer on.
    void eject(const DockVolume &volume,
               std::function<void(std::optional<std::string> error)> completion) override;
    // Asks for a listing in the background.
    void refresh();
    // Forgets the list and any listing under way, as if just made: the process's shared cache
    // outlives a test's platform record, whose queue would never answer.
    void reset();

  private:
    struct State;

    std::shared_ptr<State> state_;
    platform::Subscription mounts_;
};

} // namespace moorlane
