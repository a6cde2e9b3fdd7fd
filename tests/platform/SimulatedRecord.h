// A whole simulated platform record for a test: virtual time, a live desktop of a world, and the
// record over them rooted in a fresh temporary folder (sim::makePlatform). On request the real
// Cairo drawing is installed before the record is made, so that its windows draw through it
// from the start, and the record is installed as Platform::current() for its life.
//
//     class PanelTest : public ::testing::Test, protected testing::SimulatedRecord {
//       protected:
//         PanelTest() : SimulatedRecord({.drawing = true, .install = true}) {}
//         sim::Input input{*platform, *desktop};   // made after the record, ended before it
//     };
//
//     testing::SimulatedRecord sim;                 // or for one test only
//     sim.time.advance(1);
//
// The members are made in the order they are declared and end in the reverse order; what a
// derived fixture adds ends before any of them. Its source ends in .cc: it is a library of its
// own that every test program needing it links, so no program takes it in twice.
#pragma once

#include "platform/Platform.h"
#include "platform/sim/DesktopWorld.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <memory>
#include <optional>

namespace moorlane::platform {
class CairoDrawingInstalled;
namespace sim {
class Desktop;
}
} // namespace moorlane::platform

namespace moorlane::testing {

struct SimulatedRecord {
    struct Options {
        // Images rasterize through Cairo and the window server's pointer test reads rendered
        // pixels, from before the record exists until after it has ended.
        bool drawing = false;
        // The record is Platform::current() while it lives (ScopedPlatform).
        bool install = false;
        // The desktop finds and reads bundles through the real files under their paths;
        // without, it knows only the bundles its world lists.
        bool desktopFiles = true;
        platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    };

    SimulatedRecord();
    explicit SimulatedRecord(Options options);
    ~SimulatedRecord();
    SimulatedRecord(const SimulatedRecord &) = delete;
    SimulatedRecord &operator=(const SimulatedRecord &) = delete;

    std::unique_ptr<platform::CairoDrawingInstalled> drawing;
    platform::TemporaryFolder temp;
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop;
    std::unique_ptr<platform::Platform> platform;
    std::optional<platform::ScopedPlatform> installed;
};

} // namespace moorlane::testing
