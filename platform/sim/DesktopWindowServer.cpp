/*
 * Answers window and display queries from the simulated desktop's world. A window-list call is
 * logged, passed to the script, which may delay or refuse it, and then filtered into raw
 * dictionaries. The other queries read the world or a constant directly and are not logged.
 */
#include "platform/sim/DesktopWindowServer.h"

#include "platform/sim/Script.h"

#include <string>
#include <vector>

namespace moorlane::platform::sim {

namespace {

// A window without an owner name or title gets no such key at all, so readers must treat both as
// optional.
RawValue entry(const SimulatedWindow &window) {
    const Rect bounds = window.bounds;
    RawValue::Dictionary values{
        {std::string(windowKeys::layer), window.layer},
        {std::string(windowKeys::ownerPID), std::int64_t{window.pid}},
        {std::string(windowKeys::number), std::int64_t{window.number}},
        {std::string(windowKeys::bounds), RawValue::Dictionary{{"X", bounds.origin.x},
                                                               {"Y", bounds.origin.y},
                                                               {"Width", bounds.size.width},
                                                               {"Height", bounds.size.height}}},
        {std::string(windowKeys::isOnscreen), window.onScreen},
        {std::string(windowKeys::alpha), window.alpha}};
    if (window.ownerName) {
        values.emplace(std::string(windowKeys::ownerName), *window.ownerName);
    }
    if (window.title) {
        values.emplace(std::string(windowKeys::name), *window.title);
    }
    return values;
}

} // namespace

std::optional<RawValue> DesktopWindowServer::windowList(unsigned options, std::uint32_t window) {
    const std::vector<std::string> arguments{std::to_string(options), std::to_string(window)};
    // Logged as it begins and as it answers, so tests can tell how long a call was in flight.
    desktop_->log().record({"windowServer", "windowList", arguments, "began"});
    // A hang waits inside consult until its gate opens.
    const ScriptEffect effect = desktop_->script().consult("windowServer", "windowList");
    // A refusal returns no list, which callers can tell from the empty list they get when no
    // window matches.
    if (effect.refuse) {
        desktop_->log().record({"windowServer", "windowList", arguments, "nothing"});
        return std::nullopt;
    }
    RawValue::Array entries;
    // The world is read after the script lets the call go on, so the list shows the windows as
    // they are then. The filters combine: if window 7 is off screen, includingWindow for 7 gives
    // one entry, and adding onScreenOnly gives none. Without includingWindow the window argument
    // has no effect.
    for (const SimulatedWindow &described : desktop_->world()->allWindows()) {
        if ((options & includingWindow) != 0 && described.number != window) {
            continue;
        }
        if ((options & onScreenOnly) != 0 && !described.onScreen) {
            continue;
        }
        entries.push_back(entry(described));
    }
    desktop_->log().record(
        {"windowServer", "windowList", arguments, std::to_string(entries.size()) + " entries"});
    return RawValue(std::move(entries));
}

std::optional<Rect> DesktopWindowServer::displayBounds(std::uint32_t displayID) const {
    // Kept in a local because display points into it.
    const auto world = desktop_->world();
    const SimulatedDisplay *display = world->display(displayID);
    if (display == nullptr) {
        return std::nullopt;
    }
    return DesktopWorld::servicesBounds(*display);
}

std::uint32_t DesktopWindowServer::mainDisplayID() const {
    return desktop_->world()->systemMainDisplayID();
}

// The qualifier reaches the namespace's constant, which this method's own name would otherwise
// hide.
std::int64_t DesktopWindowServer::dockWindowLevel() const { return sim::dockWindowLevel; }

} // namespace moorlane::platform::sim
