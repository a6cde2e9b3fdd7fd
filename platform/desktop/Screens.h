// The screens and displays of the machine, as the window system and the
// display services report them.
//
//     for (const ScreenRecord &screen : screens.screens()) ...   // [0] holds the origin
//     auto online = screens.onlineDisplayIDs();                  // nothing: the query failed
//     if (auto facts = screens.display(id); facts && !facts->mirrorOf) ... facts->uuid
//
// Two views of one machine: screens are what windows can be put on (a frame
// and a visible frame in screen space, origin at the bottom left of the first
// screen, y up); displays are what the display services know by ID (online,
// mirroring, main, built in, asleep, a UUID). A display can be online without
// a screen, and the services may report what the screens do not. Main thread
// only, like the window system. Screens also tell where the pointer is and
// which buttons are down.
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

struct ScreenRecord {
    std::uint32_t displayID = 0;
    std::string localizedName{};
    // Screen space.
    Rect frame{};
    // The frame less the menu bar and the system dock's band.
    Rect visibleFrame{};
    // The display's UUID in its standard upper-case text; empty when none can be made.
    std::string displayUUID{};
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    // Pixels per point, and the frame's size in pixels.
    double backingScale = 1;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool builtIn = false;
    bool asleep = false;
    std::optional<std::uint32_t> mirrorOf{};

    bool operator==(const ScreenRecord &) const = default;
};

// What the display services report of one display ID.
struct DisplayFacts {
    // The display's UUID in its standard upper-case text; nothing when none can be made.
    std::optional<std::string> uuid{};
    bool isMain = false;
    bool builtIn = false;
    bool asleep = false;
    // The display this one mirrors, when it mirrors another.
    std::optional<std::uint32_t> mirrorOf{};

    bool operator==(const DisplayFacts &) const = default;
};

// Between screen space (origin at the bottom left, y up) and list space (origin at the top
// left, y down), against the height of the first screen's frame; its own inverse.
constexpr Rect toListSpace(Rect rect, double firstScreenHeight) {
    return {{rect.minX(), firstScreenHeight - rect.maxY()}, {rect.width(), rect.height()}};
}

class Screens {
  public:
    virtual ~Screens() = default;

    // In the system's order; [0] is the screen whose frame holds the origin.
    virtual std::vector<ScreenRecord> screens() const = 0;
    // The screen that holds the key window; nothing without one.
    virtual std::optional<std::uint32_t> mainScreenID() const = 0;
    // Where the pointer is, in screen space.
    virtual Point pointerLocation() const = 0;
    // The mouse buttons held down; bit 0 is the primary button.
    virtual std::uint32_t pressedMouseButtons() const = 0;
    // The displays online now, in the services' order; nothing when the query failed.
    virtual std::optional<std::vector<std::uint32_t>> onlineDisplayIDs() const = 0;
    // Nothing for an ID the services do not know.
    virtual std::optional<DisplayFacts> display(std::uint32_t displayID) const = 0;
    // Whether each display has Spaces of its own.
    virtual bool displaysHaveSeparateSpaces() const = 0;
    // Why no display can be seen, where the system can tell (a description of the desktop it
    // refused); nothing otherwise.
    virtual std::optional<std::string> unavailableReason() const { return std::nullopt; }
};

} // namespace moorlane::platform
