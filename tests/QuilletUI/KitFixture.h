// Test support for the settings kit: a simulated platform record on virtual time, installed for
// the fixture's life (the kit's default providers and the jump's announcements reach it), the
// simulated fonts (0.6 × size per character), and hosts laid out until their geometry settles.
//
//     struct MyTest : KitFixture {};
//     ui::Host host = makeHost(node);
//     settle(host, {600, 400});
#pragma once

#include "platform/Platform.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/ui/Host.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <memory>

namespace moorlane {

struct KitFixture : ::testing::Test, testing::SimulatedRecord {
    KitFixture() : SimulatedRecord({.install = true, .desktopFiles = false}) {}

    platform::sim::SimulatedFonts fonts;

    platform::sim::SimulatedAccessibility &accessibility() {
        return static_cast<platform::sim::SimulatedAccessibility &>(*platform->accessibility);
    }

    std::unique_ptr<ui::Host> makeHost(ui::Node root, ui::Environment environment = {}) {
        return std::make_unique<ui::Host>(std::move(root), time.mainLoop(), fonts, environment);
    }

    // Lays the host out and runs what that starts until a layout changes nothing more: geometry
    // readers hand frames to state, which rebuilds, which may move frames again.
    void settle(ui::Host &host, Size size) {
        for (int round = 0; round < 8; ++round) {
            time.runUntilIdle();
            const auto before = host.rebuildCount();
            host.layout(size);
            time.runUntilIdle();
            if (host.rebuildCount() == before) {
                return;
            }
        }
        ADD_FAILURE() << "the layout did not settle";
    }
};

} // namespace moorlane
