// Keeps the pointer out of the guard zones along the macOS Dock's edges: a pointer tap on a
// thread of its own ("Moorlane.SystemDockEdgeClamp") moves every pointer move and drag that a
// zone lifts back to the zone's lift line; a corner stretch lets the pointer through.
//
//     SystemDockEdgeClamp clamp;                        // inactive
//     clamp.update(zones, permissions.accessibilityTrusted(false));
//     clamp.isActive();                                 // true while its tap runs
//     clamp.update({}, true);                           // no zones: stopped
//
// Where the process may not tap the pointer (no Accessibility trust, a refusal) the clamp stays
// inactive, and the next update tries again. update, stop and isActive run on the owner's
// thread (the main thread); the tap's callback runs on the clamp's thread and shares only the
// context with it, under the context's lock. Releasing the clamp stops it.
#pragma once

#include "core/coexistence/SystemDockPin.h"
#include "foundation/Geometry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane::platform {
class EventMonitors;
class PointerTap;
struct PointerTapEvent;
} // namespace moorlane::platform

namespace moorlane {

class SystemDockEdgeClamp {
  public:
    using Zones = std::shared_ptr<const std::vector<PinGuardZone>>;

    // What the owner and the clamp's thread share; every member is read and written under the
    // lock. The zone list is an immutable value whose pointer is copied under the lock.
    class Context {
      public:
        // Enables or disables the tap; by default the tap's own switch.
        using SetTap = std::function<void(platform::PointerTap &, bool enabled)>;

        explicit Context(SetTap setTap = {});

        Zones currentZones() const;
        void setZones(std::vector<PinGuardZone> zones);
        // Whether the clamp's thread serves the recorded tap.
        bool isRunning() const;
        // Records the tap of a starting clamp.
        void attach(std::shared_ptr<platform::PointerTap> port);
        // On the clamp's thread: when `port` is the recorded tap, records that its thread serves
        // it, enables it and answers true; otherwise (the clamp stopped or restarted before its
        // thread got going) changes nothing and answers false.
        bool begin(const std::shared_ptr<platform::PointerTap> &port);
        // Enables the recorded tap again, when there is one.
        void enable();
        struct Detached {
            std::shared_ptr<platform::PointerTap> port;
            bool wasRunning = false;
        };
        // Disables the recorded tap, when there is one, and takes it and the thread's record
        // out of the context.
        Detached detach();

      private:
        mutable std::mutex lock_;
        Zones zones_;
        std::shared_ptr<platform::PointerTap> port_;
        bool running_ = false;
        SetTap setTap_;
    };

    // The last thread a start began, kept once it has ended.
    struct EventThread {
        std::string name;
        // Whether it served its tap (false: the clamp stopped before it began).
        bool ranLoop() const;

        struct State;
        std::shared_ptr<State> state;
    };

    static constexpr const char *threadName = "Moorlane.SystemDockEdgeClamp";

    // An inactive clamp around the context. The monitors are looked up at every start (by default
    // the installed platform's), since the clamp may outlive a record.
    explicit SystemDockEdgeClamp(std::shared_ptr<Context> context = std::make_shared<Context>(),
                                 std::function<platform::EventMonitors *()> monitors = {});
    ~SystemDockEdgeClamp();
    SystemDockEdgeClamp(const SystemDockEdgeClamp &) = delete;
    SystemDockEdgeClamp &operator=(const SystemDockEdgeClamp &) = delete;

    // Whether the clamp holds the pointer out of its zones now: the edge guards then let the
    // pointer through and watch its moves instead.
    bool isActive() const { return tap_ != nullptr; }
    // Stores the zones; then runs the clamp when trusted with at least one zone, and stops it
    // otherwise. The zones of a running clamp change for the next event; its tap keeps running.
    void update(std::vector<PinGuardZone> zones, bool trusted);
    // Ends the clamp and its thread; nothing when it is inactive.
    void stop();

    const std::shared_ptr<Context> &context() const { return context_; }
    const std::optional<EventThread> &thread() const { return thread_; }

    // Where the deflection lifts the point to; nothing when it is no lift (a corner, or no zone).
    static std::optional<Point> lift(Point point, std::span<const PinGuardZone> zones);
    // The tap's callback: the location the event goes on with.
    static Point callback(const std::weak_ptr<Context> &context,
                          const platform::PointerTapEvent &event);

  private:
    void start();
    void joinThread();

    std::shared_ptr<Context> context_;
    std::function<platform::EventMonitors *()> monitors_;
    std::shared_ptr<platform::PointerTap> tap_;
    std::optional<EventThread> thread_;
};

} // namespace moorlane
