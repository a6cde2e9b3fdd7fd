/*
 * Turns one Input into a Plan: mode() settles mode and reason, homeDisplay() picks the display
 * that counts as the macOS Dock's home, and a Reserver appends reservations to the plan. The order
 * of the Reserver calls matters, because the first reservation for a display and edge keeps its
 * Why and later ones are dropped. The functions after plan() stand apart from it: they choose an
 * edge, find the dock standing where the macOS Dock is seen, and compare versions for the
 * Accessibility notice.
 */
#include "core/coexistence/Coexistence.h"

#include "core/settings/DockSettings.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace moorlane {

namespace {

using Why = Coexistence::Reservation::Why;

bool isDisplayOf(const Coexistence::Input &input, std::string_view uuid) {
    return std::any_of(input.displays.begin(), input.displays.end(),
                       [&](const Coexistence::Display &display) { return display.uuid == uuid; });
}

// The display the macOS Dock counts as living on: its own when connected, else where it shows,
// else the main display, else the first.
const Coexistence::Display *homeDisplay(const Coexistence::Input &input) {
    const auto &displays = input.displays;
    const auto &home = input.systemDock.homeDisplayUUID;
    const auto first = [&](auto &&predicate) -> const Coexistence::Display * {
        const auto found = std::find_if(displays.begin(), displays.end(), predicate);
        // Points into input.displays, so the result is good only while that vector is unchanged.
        return found == displays.end() ? nullptr : &*found;
    };
    // A home UUID that matches no connected display falls through to the next choice.
    if (home) {
        if (const auto *found = first([&](const auto &d) { return d.uuid == *home; })) {
            return found;
        }
    }
    if (const auto *found =
            first([&](const auto &d) { return input.systemDock.visibleEdges.contains(d.uuid); })) {
        return found;
    }
    if (const auto *found = first([](const auto &d) { return d.isMain; })) {
        return found;
    }
    return displays.empty() ? nullptr : &displays.front();
}

// Builds the reservations of one plan, keeping the plan's promises as it goes.
class Reserver {
  public:
    Reserver(const Coexistence::Input &input, const Coexistence::Display *home,
             std::vector<Coexistence::Reservation> &reservations)
        : input_(input), home_(home), reservations_(reservations) {}

    void reserve(const std::string &displayUUID, DockEdge edge, Why why) {
        // Every reservation passes through here, so these two checks and the one for duplicates
        // keep the plan's promises whatever edges the input holds.
        if (edge == DockEdge::top || !isDisplayOf(input_, displayUUID)) {
            return;
        }
        // The Why is not compared: D1 bottom reserved as visible and then as fullScreen stays one
        // entry, visible.
        const bool taken = std::any_of(reservations_.begin(), reservations_.end(),
                                       [&](const Coexistence::Reservation &r) {
                                           return r.displayUUID == displayUUID && r.edge == edge;
                                       });
        if (!taken) {
            reservations_.push_back({displayUUID, edge, why});
        }
    }

    void reserveVisible() {
        // Walks the displays rather than the map, so reservations follow display order and an edge
        // seen on a display that is not connected is passed over.
        for (const auto &display : input_.displays) {
            const auto found = input_.systemDock.visibleEdges.find(display.uuid);
            if (found != input_.systemDock.visibleEdges.end()) {
                reserve(display.uuid, found->second, Why::visible);
            }
        }
    }

    void reserveFullScreen() {
        for (const auto &display : input_.displays) {
            if (display.isFullScreen && isHomeOrSeparate(display)) {
                reserve(display.uuid, input_.systemDock.edge, Why::fullScreen);
            }
        }
    }

    // With separate Spaces the macOS Dock can come to every display; otherwise only its home.
    bool isHomeOrSeparate(const Coexistence::Display &display) const {
        return input_.separateSpaces || (home_ != nullptr && display.uuid == home_->uuid);
    }

  private:
    const Coexistence::Input &input_;
    const Coexistence::Display *home_;
    std::vector<Coexistence::Reservation> &reservations_;
};

// Whether the application could hide the macOS Dock, and whether it has.
std::pair<Coexistence::Mode, Coexistence::Reason> hidingMode(const Coexistence::Input &input) {
    using Mode = Coexistence::Mode;
    using Reason = Coexistence::Reason;
    // Lack of control is tested before the user's wishes, so in the sandbox the reason is sandbox
    // even when hiding was never requested.
    const Availability control = input.environment.usable(Capability::systemDockControl);
    switch (control.kind()) {
    case Availability::Kind::needsPermission:
        return {Mode::avoid, Reason::cannotControl};
    case Availability::Kind::unavailable:
        return {Mode::avoid, control.reason() == Unavailability::sandbox ? Reason::sandbox
                                                                         : Reason::cannotControl};
    case Availability::Kind::available:
        break;
    }
    if (!input.hideRequested) {
        return {Mode::avoid, Reason::userKeepsSystemDock};
    }
    if (!input.hideConsented) {
        return {Mode::avoid, Reason::awaitingConsent};
    }
    if (!input.systemDock.hiddenByUs) {
        return {Mode::avoid, Reason::systemDockNotHidden};
    }
    return {Mode::replace, Reason::hidingSystemDock};
}

// "01" and "1" compare equal; a longer run without leading zeros is the larger number.
int compareDigitRuns(std::string_view a, std::string_view b) {
    // A run of zeros trims to nothing, so "0" equals "00" and both come before "1".
    const auto trimmed = [](std::string_view run) {
        const std::size_t first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : run.substr(first);
    };
    a = trimmed(a);
    b = trimmed(b);
    // With equal lengths, text order is also numeric order. No run is converted to an integer, so
    // a long one cannot overflow.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Null when there is no match; otherwise the pointer lasts only until reservations changes.
const Coexistence::Reservation *Coexistence::Plan::reservation(std::string_view displayUUID,
                                                               DockEdge edge) const {
    const auto found =
        std::find_if(reservations.begin(), reservations.end(), [&](const Reservation &r) {
            return r.displayUUID == displayUUID && r.edge == edge;
        });
    return found == reservations.end() ? nullptr : &*found;
}

std::pair<Coexistence::Mode, Coexistence::Reason> Coexistence::mode(const Input &input) {
    // Hiding is worked out first because only an avoid result may be replaced. A sandboxed
    // application holding the macOS Dock on a connected display thus gets replace with
    // keepingSystemDockOnDisplay, and the sandbox reason is dropped.
    const auto hiding = hidingMode(input);
    // Holding the macOS Dock on one display takes its place there even where it cannot be
    // hidden; a hide that is in force is never undone by it.
    if (hiding.first == Mode::avoid && input.pinned && input.pinned->holding &&
        isDisplayOf(input, input.pinned->displayUUID)) {
        return {Mode::replace, Reason::keepingSystemDockOnDisplay};
    }
    return hiding;
}

Coexistence::Plan Coexistence::plan(const Input &input) {
    Plan plan;
    std::tie(plan.mode, plan.reason) = mode(input);
    const SystemDock &dock = input.systemDock;

    // Mode and reason are still reported here, but without reservations or guards.
    if (!input.avoidSystemDock) {
        plan.overlapAccepted = true;
        plan.edgeIsAssumed = plan.reason != Reason::hidingSystemDock && dock.edgeIsAssumed;
        return plan;
    }

    const Display *home = homeDisplay(input);
    Reserver reserver(input, home, plan.reservations);
    plan.overlapAccepted = false;

    // Visible edges go first, so their Why wins. A full-screen home display showing the macOS Dock
    // at the left while dock.edge is bottom gets both edges reserved.
    if (plan.mode == Mode::avoid) {
        reserver.reserveVisible();
        reserver.reserveFullScreen();
        plan.edgeIsAssumed = dock.edgeIsAssumed;
        return plan;
    }
    // mode() gives this reason only when pinned is set, which is why it is dereferenced unchecked
    // below.
    if (plan.reason == Reason::keepingSystemDockOnDisplay) {
        // The held display keeps the macOS Dock's edge; full-screen displays reserve nothing.
        reserver.reserve(input.pinned->displayUUID, dock.edge, Why::home);
        // Runs after the held place, so that one stays marked home even if the macOS Dock is
        // visible there.
        reserver.reserveVisible();
        plan.edgeIsAssumed = dock.edgeIsAssumed;
        return plan;
    }

    // Edges where the macOS Dock still shows stay reserved even though hiddenByUs is set.
    reserver.reserveVisible();
    if (input.policy.replaceYieldsInFullScreen) {
        reserver.reserveFullScreen();
    }
    // Guards do not go through reserve(), so the top edge is ruled out again here. With D1 as
    // home, D2 full-screen and edge bottom, separate Spaces give D1 home and D2 fullScreen; shared
    // Spaces give D1 alone.
    if (dock.edge != DockEdge::top) {
        for (const Display &display : input.displays) {
            if (reserver.isHomeOrSeparate(display)) {
                plan.fullScreenGuards.push_back(
                    {display.uuid, dock.edge, display.isFullScreen ? Why::fullScreen : Why::home});
            }
        }
    }
    plan.edgeIsAssumed = false;
    return plan;
}

Coexistence::EdgeChoice Coexistence::systemDockEdge(std::optional<DockEdge> preference,
                                                    std::optional<DockEdge> seen,
                                                    std::optional<DockEdge> lastSeen,
                                                    std::optional<DockEdge> chosen) {
    // This is not the parameter order: with only lastSeen right and chosen left, the answer is
    // left.
    for (const auto &candidate : {preference, seen, chosen, lastSeen}) {
        if (candidate && *candidate != DockEdge::top) {
            return {*candidate, false};
        }
    }
    return {DockEdge::bottom, true};
}

std::optional<Uuid>
Coexistence::keepSystemDock(const DockSettings &settings,
                            const std::map<std::string, DockEdge> &systemDockEdges) {
    for (const DockConfig &dock : settings.docks) {
        if (!dock.enabled) {
            continue;
        }
        // Display and edge must both match; a dock on the same display at another edge does not
        // count.
        const auto found = systemDockEdges.find(dock.displayUUID);
        if (found != systemDockEdges.end() && found->second == dock.edge) {
            return dock.id;
        }
    }
    return std::nullopt;
}

bool SystemDockRecheck::isSystemDockProcess(std::optional<std::string_view> bundleID) {
    return bundleID && *bundleID == dockBundleID;
}

// Walks both strings in step, taking a digit run from each side as one number. For "1.9" and
// "1.10" the "1" and "." match, then 9 against 10 decides true. Equal versions give false both
// ways.
bool AccessibilityUpdateNotice::versionBefore(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t startA = i;
            const std::size_t startB = j;
            while (i < a.size() && isDigit(a[i])) {
                ++i;
            }
            while (j < b.size() && isDigit(b[j])) {
                ++j;
            }
            if (const int order =
                    compareDigitRuns(a.substr(startA, i - startA), b.substr(startB, j - startB));
                order != 0) {
                return order < 0;
            }
            // The indexes may now differ, as after "01" against "1", so each string goes on from
            // the end of its own run.
            continue;
        }
        // Also reached when only one side is a digit. The unsigned casts sort bytes above 127
        // after ASCII whether or not char is signed.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) {
            return ca < cb;
        }
        ++i;
        ++j;
    }
    // A version that is a prefix of the other sorts first.
    return i == a.size() && j < b.size();
}

bool AccessibilityUpdateNotice::shouldShow(const std::optional<std::string> &lastLaunchedVersion,
                                           std::string_view currentVersion, bool didOnboard,
                                           bool accessibilityGranted, bool sandboxed) {
    if (!didOnboard || accessibilityGranted || sandboxed) {
        return false;
    }
    // Tested before the recorded version, so an empty current version shows nothing even when none
    // was recorded.
    if (currentVersion.empty()) {
        return false;
    }
    if (!lastLaunchedVersion || lastLaunchedVersion->empty()) {
        return true;
    }
    // Relaunching the same version or going back to an older one gives false.
    return versionBefore(*lastLaunchedVersion, currentVersion);
}

} // namespace moorlane
