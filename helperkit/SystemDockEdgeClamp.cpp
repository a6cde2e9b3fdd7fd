#include "helperkit/SystemDockEdgeClamp.h"

#include "platform/Platform.h"
#include "platform/input/EventMonitors.h"

#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace moorlane {

// ---- The context ----

SystemDockEdgeClamp::Context::Context(SetTap setTap)
    : zones_(std::make_shared<const std::vector<PinGuardZone>>()), setTap_(std::move(setTap)) {
    if (!setTap_) {
        setTap_ = [](platform::PointerTap &tap, bool enabled) { tap.setEnabled(enabled); };
    }
}

SystemDockEdgeClamp::Zones SystemDockEdgeClamp::Context::currentZones() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return zones_;
}

void SystemDockEdgeClamp::Context::setZones(std::vector<PinGuardZone> zones) {
    // Made outside the lock: the event thread only ever waits for a pointer copy.
    Zones shared = std::make_shared<const std::vector<PinGuardZone>>(std::move(zones));
    const std::lock_guard<std::mutex> hold(lock_);
    zones_.swap(shared);
}

bool SystemDockEdgeClamp::Context::isRunning() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return running_;
}

void SystemDockEdgeClamp::Context::attach(std::shared_ptr<platform::PointerTap> port) {
    const std::lock_guard<std::mutex> hold(lock_);
    port_ = std::move(port);
}

bool SystemDockEdgeClamp::Context::begin(const std::shared_ptr<platform::PointerTap> &port) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!port || port != port_) {
        return false;
    }
    running_ = true;
    setTap_(*port_, true);
    return true;
}

void SystemDockEdgeClamp::Context::enable() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (port_) {
        setTap_(*port_, true);
    }
}

SystemDockEdgeClamp::Context::Detached SystemDockEdgeClamp::Context::detach() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (port_) {
        setTap_(*port_, false);
    }
    return {std::exchange(port_, nullptr), std::exchange(running_, false)};
}

// ---- The clamp ----

struct SystemDockEdgeClamp::EventThread::State {
    std::thread thread;
    std::atomic<bool> ranLoop{false};
};

bool SystemDockEdgeClamp::EventThread::ranLoop() const { return state && state->ranLoop; }

SystemDockEdgeClamp::SystemDockEdgeClamp(std::shared_ptr<Context> context,
                                         std::function<platform::EventMonitors *()> monitors)
    : context_(context ? std::move(context) : std::make_shared<Context>()),
      monitors_(std::move(monitors)) {
    if (!monitors_) {
        monitors_ = []() -> platform::EventMonitors * {
            try {
                return platform::Platform::current().monitors.get();
            } catch (const std::logic_error &) {
                // No record installed: nothing can be tapped.
                return nullptr;
            }
        };
    }
}

SystemDockEdgeClamp::~SystemDockEdgeClamp() {
    stop();
    joinThread();
}

void SystemDockEdgeClamp::update(std::vector<PinGuardZone> zones, bool trusted) {
    const bool wanted = trusted && !zones.empty();
    context_->setZones(std::move(zones));
    if (wanted) {
        start();
    } else {
        stop();
    }
}

void SystemDockEdgeClamp::start() {
    if (tap_) {
        return;
    }
    platform::EventMonitors *monitors = monitors_();
    if (monitors == nullptr) {
        return;
    }
    std::shared_ptr<platform::PointerTap> port = monitors->addPointerTap(
        [weak = std::weak_ptr<Context>(context_)](const platform::PointerTapEvent &event) {
            return callback(weak, event);
        });
    if (!port) {
        // Refused (no Accessibility trust, say): the next update tries again.
        return;
    }
    // The thread before has ended with its clamp's stop; its object goes now.
    joinThread();
    context_->attach(port);
    tap_ = port;
    auto state = std::make_shared<EventThread::State>();
    // Linux has no quality-of-service classes, and an unprivileged process cannot raise its
    // thread above the others: the thread runs at the process's own priority.
    state->thread = std::thread([context = context_, port, running = state] {
        // The kernel keeps 15 bytes of a thread's name.
        pthread_setname_np(pthread_self(), std::string(threadName).substr(0, 15).c_str());
        if (context->begin(port)) {
            running->ranLoop = true;
            port->run();
        }
    });
    thread_ = EventThread{threadName, std::move(state)};
}

void SystemDockEdgeClamp::stop() {
    if (!tap_) {
        return;
    }
    const Context::Detached detached = context_->detach();
    // Invalidating ends the thread's serving loop, or the thread before it began.
    tap_->invalidate();
    if (detached.port && detached.port != tap_) {
        detached.port->invalidate();
    }
    tap_.reset();
    joinThread();
}

void SystemDockEdgeClamp::joinThread() {
    if (thread_ && thread_->state && thread_->state->thread.joinable()) {
        thread_->state->thread.join();
    }
}

std::optional<Point> SystemDockEdgeClamp::lift(Point point, std::span<const PinGuardZone> zones) {
    const SystemDockPin::Deflection deflection = SystemDockPin::deflection(point, zones);
    if (deflection.kind != SystemDockPin::Deflection::Kind::lift) {
        return std::nullopt;
    }
    return deflection.to;
}

Point SystemDockEdgeClamp::callback(const std::weak_ptr<Context> &context,
                                    const platform::PointerTapEvent &event) {
    // Kept alive for this one event.
    const std::shared_ptr<Context> shared = context.lock();
    if (!shared) {
        return event.location;
    }
    if (event.isNotice()) {
        shared->enable();
        return event.location;
    }
    const Zones zones = shared->currentZones();
    return lift(event.location, *zones).value_or(event.location);
}

} // namespace moorlane
