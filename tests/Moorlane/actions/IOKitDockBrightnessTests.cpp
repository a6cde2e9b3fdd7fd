// The brightness controller's three routes over the simulated displays: the built-in display's
// own services, the helper in the sandbox, and an external display found in the registry by
// vendor, product and serial number; and the in-process display services found by name.
#include "Moorlane/actions/DockActionError.h"
#include "Moorlane/actions/IOKitDockBrightness.h"
#include "platform/sim/SimulatedBrightness.h"
#include "platform/system/PluginLoader.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr const char *unsupported = "Brightness control is not supported by this display. Use "
                                    "the display controls or System Settings.";
constexpr const char *rejected =
    "The display rejected brightness control. Use the display controls or System Settings.";

class IOKitDockBrightnessTest : public ::testing::Test {
  protected:
    // Display 1 is built in; display 2 is an external one of vendor 7, model 9, serial `serial`.
    IOKitDockBrightness make() {
        IOKitDockBrightness::Services services;
        services.displayID = [this] { return mainDisplay; };
        services.builtIn = BuiltInBrightnessSource{
            [this](std::uint32_t id) { return displays.builtInLevel(id); },
            [this](std::uint32_t id, float level) { return displays.setBuiltInLevel(id, level); }};
        services.isBuiltIn = [](std::uint32_t id) { return id == 1; };
        services.viaHelper = [this] { return helperOffersBrightness; };
        services.sendViaHelper = [this](float step) { sentToHelper.push_back(step); };
        services.numbers = [this](std::uint32_t id) {
            return std::optional(
                IOKitDockBrightness::DisplayNumbers{id == 2 ? 7u : 0u, id == 2 ? 9u : 0u, serial});
        };
        services.registry = [this] { return &displays; };
        return IOKitDockBrightness(std::move(services));
    }
    static std::optional<std::string> thrown(IOKitDockBrightness &brightness, float step) {
        try {
            brightness.adjust(step);
        } catch (const DockActionError &error) {
            return error.text();
        }
        return std::nullopt;
    }

    // The texts are looked up through the installed platform's bundle.
    SimulatedApplication app;
    platform::sim::SimulatedBrightness displays;
    std::uint32_t mainDisplay = 1;
    std::uint32_t serial = 0;
    bool helperOffersBrightness = false;
    std::vector<float> sentToHelper;
};

TEST_F(IOKitDockBrightnessTest, TheBuiltInDisplayStepsAndClamps) {
    IOKitDockBrightness brightness = make();
    EXPECT_FALSE(brightness.isAvailable());
    EXPECT_EQ(thrown(brightness, 0.0625f), unsupported);

    displays.builtIn[1] = {.level = 0.98f};
    EXPECT_TRUE(brightness.isAvailable());
    EXPECT_EQ(thrown(brightness, 0.0625f), std::nullopt);
    EXPECT_EQ(displays.builtIn[1].level, 1.0f);
    displays.builtIn[1].level = 0.03f;
    EXPECT_EQ(thrown(brightness, -0.0625f), std::nullopt);
    EXPECT_EQ(displays.builtIn[1].level, 0.0f);

    displays.builtIn[1] = {.level = 0.5f, .refuses = true};
    EXPECT_EQ(thrown(brightness, 0.0625f), rejected);
    EXPECT_EQ(displays.builtIn[1].level, 0.5f);
}

TEST_F(IOKitDockBrightnessTest, AnExternalDisplayIsFoundByItsNumbers) {
    mainDisplay = 2;
    serial = 5;
    struct Case {
        platform::sim::SimulatedExternalDisplay entry;
        bool matches;
    };
    const std::vector<Case> cases = {
        {{.vendor = 7, .product = 9, .serial = 5u, .level = 0.5f}, true},
        {{.vendor = 7, .product = 9, .serial = 6u, .level = 0.5f}, false},
        {{.vendor = 8, .product = 9, .serial = 5u, .level = 0.5f}, false},
        {{.vendor = 7, .product = 9, .serial = std::nullopt, .level = 0.5f}, false},
        // A match whose level cannot be read is passed over.
        {{.vendor = 7, .product = 9, .serial = 5u, .level = std::nullopt}, false},
    };
    for (const Case &c : cases) {
        displays.external = {c.entry};
        IOKitDockBrightness brightness = make();
        EXPECT_EQ(brightness.isAvailable(), c.matches);
        EXPECT_EQ(thrown(brightness, 0.0625f),
                  c.matches ? std::nullopt : std::optional<std::string>(unsupported));
        if (c.matches) {
            EXPECT_EQ(displays.external[0].level, 0.5625f);
        }
    }

    // Without a serial entry, only a display whose serial number is 0 matches.
    serial = 0;
    displays.external = {{.vendor = 7, .product = 9, .serial = std::nullopt, .level = 0.97f}};
    IOKitDockBrightness brightness = make();
    EXPECT_TRUE(brightness.isAvailable());
    EXPECT_EQ(thrown(brightness, 0.0625f), std::nullopt);
    EXPECT_EQ(displays.external[0].level, 1.0f);

    displays.external[0].refuses = true;
    EXPECT_EQ(thrown(brightness, -0.0625f), rejected);
    displays.enumerationFails = true;
    EXPECT_FALSE(brightness.isAvailable());
}

TEST_F(IOKitDockBrightnessTest, TheHelperTakesTheStepInTheSandbox) {
    // The display services give nothing in the sandbox; the helper offers brightness.
    helperOffersBrightness = true;
    IOKitDockBrightness brightness = make();
    EXPECT_TRUE(brightness.isAvailable());
    EXPECT_EQ(thrown(brightness, -0.0625f), std::nullopt);
    EXPECT_EQ(sentToHelper, (std::vector<float>{-0.0625f}));
    // Only for the built-in display.
    mainDisplay = 2;
    EXPECT_FALSE(brightness.isAvailable());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
