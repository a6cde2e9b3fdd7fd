// Test support: the simulated desktop at the size the window catalogue must cope with, as a
// world value for sim::Desktop::of or live. 130 regular applications with bundles; the first 64
// (the catalogue's first page) with 7 windows each, so that a round reads every one of them
// within its window limit; one application with 70 windows and nine with 64 each among the rest;
// 3,000 raw window-list entries in all, the system dock's window included. Every window carries
// a title for Accessibility to read, and every third one of the rest is off screen.
#pragma once

#include "platform/sim/DesktopWorld.h"

#include <cstdint>
#include <string>

namespace moorlane::catalogtest {

inline constexpr int largeWorldApplications = 130;
inline constexpr int largeWorldFirstPID = 1000;
inline constexpr std::size_t largeWorldEntries = 3000;

inline platform::sim::DesktopWorld largeCatalogWorld() {
    platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    world.accessibilityTrusted = true;
    for (int index = 0; index < largeWorldApplications; ++index) {
        const std::string name = "App " + std::to_string(index);
        world.applications.push_back({.pid = largeWorldFirstPID + index,
                                      .bundleID = "org.example.app" + std::to_string(index),
                                      .name = name,
                                      .bundlePath = "/Applications/" + name + ".app"});
    }
    std::uint32_t number = 1000;
    const auto add = [&](int owner, int count) {
        for (int window = 0; window < count; ++window, ++number) {
            world.windows.push_back(
                {.number = number,
                 .pid = largeWorldFirstPID + owner,
                 .bounds = {{static_cast<double>(number % 1100), 40.0 + number % 500}, {300, 200}},
                 .onScreen = owner < 64 || number % 3 != 0,
                 .ownerName = "App " + std::to_string(owner),
                 .title = "Document " + std::to_string(window)});
        }
    };
    for (int owner = 0; owner < 64; ++owner) {
        add(owner, 7);
    }
    add(64, 70);
    for (int owner = 65; owner < 74; ++owner) {
        add(owner, 64);
    }
    // The rest spread over the other applications, up to the size of the raw list.
    const std::size_t listed = world.allWindows().size();
    for (std::size_t extra = 0; listed + extra < largeWorldEntries; ++extra) {
        add(74 + static_cast<int>(extra % (largeWorldApplications - 74)), 1);
    }
    return world;
}

} // namespace moorlane::catalogtest
