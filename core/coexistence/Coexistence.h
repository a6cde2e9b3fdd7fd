// How the docks share the screen with the macOS Dock, decided as one plain value: whether the
// docks take its place (`replace`) or keep clear of it (`avoid`), why, which display edges stay
// reserved for it, whether docks may overlap it, whether its edge is only assumed, and which
// places need edge guards while it is hidden.
//
//     Coexistence::Input input{.environment = RuntimeEnvironment(facts),
//                              .hideRequested = settings.hideSystemDock,
//                              .avoidSystemDock = settings.avoidSystemDock,
//                              .systemDock = {.edge = DockEdge::bottom,
//                                             .visibleEdges = {{"D1", DockEdge::bottom}}},
//                              .displays = {{.uuid = "D1", .isMain = true}}};
//     Coexistence::Plan plan = Coexistence::plan(input);
//     plan.mode                                      // Mode::avoid
//     plan.reservation("D1", DockEdge::bottom)       // visible: no dock may stand there
//     Coexistence::systemDockEdge(DockEdge::top, std::nullopt, std::nullopt, DockEdge::left)
//                                                    // {left, assumed false}: top never counts
//
// Everything here is a pure function of its arguments: no clock, no state, no input or output,
// safe on any thread. Promises of every plan that plan() returns: no reservation and no guard
// stands on the top edge (the macOS Dock never does), no two reservations share display and
// edge, and every reservation and guard names a display of the input.
#pragma once

#include "core/environment/RuntimeEnvironment.h"
#include "foundation/RawEnum.h"
#include "foundation/Uuid.h"
#include "core/model/DockOptions.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

class DockSettings;

namespace Coexistence {

enum class Mode {
    // The docks take the macOS Dock's place.
    replace,
    // The docks keep clear of it.
    avoid
};

enum class Reason {
    // The application has hidden the macOS Dock.
    hidingSystemDock,
    // The macOS Dock is held on one chosen display.
    keepingSystemDockOnDisplay,
    // Hiding was not asked for.
    userKeepsSystemDock,
    // Hiding was asked for; the user has not agreed yet.
    awaitingConsent,
    // Asked for and agreed to, but the macOS Dock is not hidden (yet).
    systemDockNotHidden,
    // The sandbox forbids controlling it.
    sandbox,
    // It cannot be controlled for any other cause.
    cannotControl
};
inline constexpr std::array<Reason, 7> allReasons = {
    Reason::hidingSystemDock, Reason::keepingSystemDockOnDisplay, Reason::userKeepsSystemDock,
    Reason::awaitingConsent,  Reason::systemDockNotHidden,        Reason::sandbox,
    Reason::cannotControl};

// One connected display.
struct Display {
    std::string uuid{};
    bool isMain = false;
    // A full-screen window covers it now.
    bool isFullScreen = false;

    bool operator==(const Display &) const = default;
};

// What is known of the macOS Dock.
struct SystemDock {
    DockEdge edge = DockEdge::bottom;
    // The edge is a fallback that no source gave (systemDockEdge()).
    bool edgeIsAssumed = false;
    // The display it lives on.
    std::optional<std::string> homeDisplayUUID{};
    // This application has hidden it.
    bool hiddenByUs = false;
    // Where it shows now: display UUID to edge.
    std::map<std::string, DockEdge> visibleEdges{};

    bool operator==(const SystemDock &) const = default;
};

// The display the macOS Dock is to be kept on.
struct Pinned {
    std::string displayUUID{};
    // It is being held there now.
    bool holding = false;

    bool operator==(const Pinned &) const = default;
};

struct Policy {
    // In replace mode a full-screen display still reserves the macOS Dock's edge.
    bool replaceYieldsInFullScreen = false;

    bool operator==(const Policy &) const = default;
};

struct Input {
    RuntimeEnvironment environment{RuntimeFacts{}};
    // The settings ask for the macOS Dock to be hidden.
    bool hideRequested = false;
    // The user agreed to hiding it.
    bool hideConsented = false;
    // Docks must keep clear of it.
    bool avoidSystemDock = false;
    SystemDock systemDock{};
    // The connected displays, in order.
    std::vector<Display> displays{};
    // Each display has its own Spaces.
    bool separateSpaces = false;
    std::optional<Pinned> pinned{};
    Policy policy{};

    bool operator==(const Input &) const = default;
};

// One edge of one display kept for the macOS Dock: no dock may stand there.
struct Reservation {
    // `home`: its own edge (its home display, or the one it is held on); `visible`: it
    // shows there now; `fullScreen`: the display shows a full-screen window.
    enum class Why { home, visible, fullScreen };

    std::string displayUUID;
    DockEdge edge = DockEdge::bottom;
    Why why = Why::home;

    bool operator==(const Reservation &) const = default;
};

// Made by plan(); a default value (avoid, no reservations) serves only where no plan was
// computed yet.
struct Plan {
    Mode mode = Mode::avoid;
    Reason reason = Reason::userKeepsSystemDock;
    std::vector<Reservation> reservations;
    // Docks may overlap the macOS Dock.
    bool overlapAccepted = false;
    // The edge used for the macOS Dock is a fallback.
    bool edgeIsAssumed = false;
    // The places that need an edge guard while the application keeps the macOS Dock hidden.
    std::vector<Reservation> fullScreenGuards{};

    // The first of `reservations` (never of the guards) at that display and edge.
    const Reservation *reservation(std::string_view displayUUID, DockEdge edge) const;

    bool operator==(const Plan &) const = default;
};

// The macOS Dock's edge and whether it is only a fallback.
struct EdgeChoice {
    DockEdge edge = DockEdge::bottom;
    bool assumed = true;

    bool operator==(const EdgeChoice &) const = default;
};

// The first step of plan().
std::pair<Mode, Reason> mode(const Input &input);
Plan plan(const Input &input);
// The first of preference, seen, chosen and lastSeen (chosen before lastSeen) that is set and
// not top; otherwise bottom, assumed.
EdgeChoice systemDockEdge(std::optional<DockEdge> preference, std::optional<DockEdge> seen,
                          std::optional<DockEdge> lastSeen, std::optional<DockEdge> chosen);
// The first enabled dock, in document order, standing on the display and edge where the
// macOS Dock is seen; nothing when there is none.
std::optional<Uuid> keepSystemDock(const DockSettings &settings,
                                   const std::map<std::string, DockEdge> &systemDockEdges);
} // namespace Coexistence

template <> struct RawEnumTable<Coexistence::Mode> {
    static constexpr RawEnumEntry<Coexistence::Mode> entries[] = {
        MOORLANE_RAW_CASE(Coexistence::Mode, replace), MOORLANE_RAW_CASE(Coexistence::Mode, avoid)};
};

template <> struct RawEnumTable<Coexistence::Reason> {
    static constexpr RawEnumEntry<Coexistence::Reason> entries[] = {
        MOORLANE_RAW_CASE(Coexistence::Reason, hidingSystemDock),
        MOORLANE_RAW_CASE(Coexistence::Reason, keepingSystemDockOnDisplay),
        MOORLANE_RAW_CASE(Coexistence::Reason, userKeepsSystemDock),
        MOORLANE_RAW_CASE(Coexistence::Reason, awaitingConsent),
        MOORLANE_RAW_CASE(Coexistence::Reason, systemDockNotHidden),
        MOORLANE_RAW_CASE(Coexistence::Reason, sandbox),
        MOORLANE_RAW_CASE(Coexistence::Reason, cannotControl)};
};

template <> struct RawEnumTable<Coexistence::Reservation::Why> {
    static constexpr RawEnumEntry<Coexistence::Reservation::Why> entries[] = {
        MOORLANE_RAW_CASE(Coexistence::Reservation::Why, home),
        MOORLANE_RAW_CASE(Coexistence::Reservation::Why, visible),
        MOORLANE_RAW_CASE(Coexistence::Reservation::Why, fullScreen)};
};

// When the dock manager looks at the macOS Dock again.
struct SystemDockRecheck {
    SystemDockRecheck() = delete;

    static constexpr std::string_view dockBundleID = "com.apple.dock";
    // Seconds, in order.
    static constexpr std::array<double, 4> backoff = {0.5, 1, 2, 4};

    // Exactly dockBundleID, character for character.
    static bool isSystemDockProcess(std::optional<std::string_view> bundleID);
};

// Whether launch tells the user that the Accessibility permission must be granted again after
// an update (the system drops it when the signed program changes).
struct AccessibilityUpdateNotice {
    AccessibilityUpdateNotice() = delete;

    // Only for an onboarded user outside the sandbox without the permission, and only when the
    // version went up (runs of digits compare by value: 1.9 before 1.10) or none was recorded.
    static bool shouldShow(const std::optional<std::string> &lastLaunchedVersion,
                           std::string_view currentVersion, bool didOnboard,
                           bool accessibilityGranted, bool sandboxed);
    // Whether `a` sorts before `b` without locale, runs of digits compared by their value.
    static bool versionBefore(std::string_view a, std::string_view b);
};

} // namespace moorlane
