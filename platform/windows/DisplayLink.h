// Frame ticks for animation driven by code (magnification, sliding): a link calls its tick with
// the monotonic time of each frame while it is resumed. Every link of one DisplayLinks shares one
// 60 Hz source, which runs only while some link is resumed and keeps running while a menu
// tracks (its ticks are due in every run-loop mode).
//
//     auto link = platform.displayLinks->make(barView, [this](double now) { step(now); });
//     link->resume();
//     ...
//     link->pause();                         // no more ticks until resumed
//
// Whoever shows the frames (the live desktop's viewer) can watch the ticks, each told once
// every resumed link had its tick:
//
//     Subscription watch = platform.displayLinks->watchTicks([&] { frameDrawn(); });
//
// The DisplayLinks must outlive its links and watches. Main thread only.
#pragma once

#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace moorlane::platform {

class View;

class DisplayLink {
  public:
    virtual ~DisplayLink() = default;
    virtual void resume() = 0;
    virtual void pause() = 0;
    virtual bool paused() const = 0;
};

class DisplayLinks {
  public:
    static constexpr double framesPerSecond = 60;

    virtual ~DisplayLinks();

    // A paused link for the display of `view` (every display runs at the same rate here).
    std::unique_ptr<DisplayLink> make(View &view, std::function<void(double timestamp)> tick);
    // Some link is resumed: an animation is still running.
    bool ticking() const { return ticking_; }
    // Called after every tick, once the links had theirs, until the subscription ends.
    Subscription watchTicks(std::function<void()> afterTick);

  protected:
    // The source starts while some link is resumed and stops when none is.
    virtual void startTicking() = 0;
    virtual void stopTicking() = 0;
    // Calls every resumed link, each once, in the order they were made.
    void tickAll(double timestamp);

  private:
    class Link;
    friend class Link;
    void changed();

    std::vector<Link *> links_;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> watchers_;
    std::uint64_t watchersMade_ = 0;
    bool ticking_ = false;
};

} // namespace moorlane::platform
