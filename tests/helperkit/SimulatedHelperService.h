// What the simulated helper does with a request, acting on a live simulated desktop as the
// installed helper acts on the system; for the tests and the test-only executable
// moorlane-sim-helper. Requests are read with the protocol's own decoder; one that cannot be
// read is answered failed(invalidRequest).
//
//     auto desktop = sim::Desktop::live(world, time.mainLoop(), time.clock());
//     sim::SimulatedTrash trash(desktop->log(), temp / "home/.local/share/Trash");
//     SimulatedHelperService service(desktop, trash);
//     service.serve(*helper);                          // answers the helper's requests from now on
//     service.setDelay(HelperRequest::Kind::emptyTrash, 100);   // virtual seconds
//
// - The macOS Dock: its preference domain through the hide plan, each step executed as the
//   application's own executor does (helperkit/SystemDockVisibility.h), the user's values
//   remembered here as the installed helper keeps them; a step that restarts the macOS Dock
//   restarts the desktop's (after its scripted delay).
// - Windows: a process's windows of the normal level, front first, named by their helper ID
//   (never their number); actions change the desktop's windows; a window or process that is not
//   there is failed(targetRefused). A watched process whose windows changed after a request is
//   told in one windowsChanged event (noticeWindowChanges() for changes the test makes).
// - The Trash through the TrashService given; a failed emptying is failed(systemRefused).
// - Pictures and badges are what the test sets (no picture: failed(systemRefused)).
// - Requests that only act (the edge clamp, media, keys, brightness, opening the Trash) are
//   logged in the desktop's log under "helper", with their arguments.
// Main thread (the desktop's).
#pragma once

#include "core/coexistence/HelperProtocol.h"
#include "core/coexistence/SystemDockPlan.h"
#include "helperkit/SystemDockVisibility.h"
#include "platform/sim/Helper.h"
#include "platform/sim/SimulatedUserDefaults.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane::platform {
class TrashService;
}
namespace moorlane::platform::sim {
class Desktop;
class DesktopSystemDock;
} // namespace moorlane::platform::sim

namespace moorlane::testing {

class SimulatedHelperService {
  public:
    // Both must outlive the service.
    SimulatedHelperService(std::shared_ptr<platform::sim::Desktop> desktop,
                           platform::TrashService &trash);
    ~SimulatedHelperService();

    // The helper answers through this service from now on and sends its events; the service
    // must outlive the helper's use of it.
    void serve(platform::sim::Helper &helper);
    platform::sim::Helper::Answer answer(const Bytes &request);

    // ---- What the test scripts ----
    // Virtual seconds a request of that kind takes before its reply.
    void setDelay(HelperRequest::Kind kind, double seconds) { delays_[kind] = seconds; }
    // Requests of that kind fail so (nothing: they act again).
    void setFailure(HelperRequest::Kind kind, std::optional<HelperFailure> failure);
    // The image bytes every picture request gets; nothing: failed(systemRefused).
    void setPicture(std::optional<Bytes> bytes) { picture_ = std::move(bytes); }
    void setBadges(std::map<std::string, std::string> badges) { badges_ = std::move(badges); }

    // ---- What it did ----
    // The user's values it keeps while it hides the macOS Dock.
    std::optional<SystemDockPlan::State> remembered() const;
    const std::vector<PinGuardZone> &clampZones() const { return zones_; }
    const std::set<std::int32_t> &watched() const { return watched_; }
    // Sends one windowsChanged event for the watched processes whose windows changed since the
    // last look.
    void noticeWindowChanges();

  private:
    HelperReply perform(const HelperRequest &request);
    // The in-process executor's backend over the desktop's macOS Dock and the helper's own
    // defaults.
    SystemDockVisibility::Backend dockBackend() const;
    HelperReply act(const HelperRequest &request);
    std::vector<HelperWindow> windowsOf(std::int32_t pid) const;
    void log(std::string name, std::vector<std::string> arguments);

    std::shared_ptr<platform::sim::Desktop> desktop_;
    platform::TrashService &trash_;
    std::unique_ptr<platform::sim::DesktopSystemDock> dock_;
    // The helper's own defaults, where it keeps the user's values while it hides the macOS Dock.
    mutable platform::sim::SimulatedUserDefaults helperDefaults_;
    std::weak_ptr<platform::sim::Helper> helper_;
    std::map<HelperRequest::Kind, double> delays_;
    std::map<HelperRequest::Kind, HelperFailure> failures_;
    std::optional<Bytes> picture_;
    std::map<std::string, std::string> badges_;
    std::vector<PinGuardZone> zones_;
    std::set<std::int32_t> watched_;
    std::map<std::int32_t, std::vector<HelperWindow>> lastSeen_;
};

} // namespace moorlane::testing
