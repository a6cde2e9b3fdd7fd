// Keeping other applications' windows clear of the docks' bars: the focused window of the
// frontmost application a moment after it changed, every window once whenever the bars change,
// and the reserved areas announced to other programs and answered on request. The state is
// process-wide; the dock manager drives it through a Host it implements.
//
//     WindowAvoider::start(host);                    // at runtime start
//     WindowAvoider::publishReservedArea(false);     // after every rebuild
//     WindowAvoider::sweepIfNeeded();
//     WindowAvoider::stop();                          // withdraws an enabled notice
//
// Main thread only. Every element it reads waits at most messagingTimeout for its application,
// and a sweep spends at most sweepTurnBudget of such waits per turn of the main loop.
#pragma once

#include "core/coexistence/ReservedAreaPayload.h"
#include "core/coexistence/ReservedZone.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane::WindowAvoider {

inline constexpr double messagingTimeout = 0.25;
// After an application came to the front, its focused window is looked at once.
inline constexpr double activationCheckDelay = 0.25;
inline constexpr double sweepTurnBudget = 1.0;
inline constexpr double noticeGap = 4;
// Only this process announces placements that avoidance respects.
inline constexpr const char *displayToolBundleID = "com.halvardsen.Lumenfold";

// What avoidance asks of the docks. The avoider holds the host strongly and the host holds the
// docks weakly: a host whose docks are gone or shut down answers false and nothing.
class Host {
  public:
    virtual ~Host() = default;
    // The docks exist, run and ask windows to stay clear.
    virtual bool keepWindowsClear() const = 0;
    // The docks exist and run.
    virtual bool present() const = 0;
    virtual std::vector<ReservedZone> avoidanceZones() const = 0;
    virtual std::vector<ReservedAreaPayload::ConnectedDisplay> displays() const = 0;
    virtual void updatePollConditions() = 0;
};

void start(std::shared_ptr<Host> host);
void stop();
bool isStarted();

void observeFrontmost();
void pollFrontmostOnce();
void publishReservedArea(bool force);
void sweepIfNeeded();

// Registering the observer of the frontmost application failed.
bool observerMissing();
const std::string &lastSweepSignature();
// The next sweepIfNeeded() sweeps even when the bars did not change.
void clearSweepSignature();
const std::optional<ReservedAreaPayload> &lastPublished();
// A sweep that goes on in a later turn of the main loop.
bool sweepPending();

// Each zone's bar as "{{x, y}, {width, height}}" (shortest exact numbers), sorted, joined by "|".
std::string sweepSignature(std::span<const ReservedZone> zones);

} // namespace moorlane::WindowAvoider
