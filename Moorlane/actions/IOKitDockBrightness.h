// The live brightness controller of the action tiles, for the main display. Three routes, tried
// in order: the built-in display's own display services, the privileged helper (for the built-in
// display when the application is sandboxed and the helper offers brightness), and the display
// registry's parameters of an external display, found by vendor, product and serial number.
//
//     IOKitDockBrightness brightness(IOKitDockBrightness::Services::system());
//     if (brightness.isAvailable()) brightness.adjust(0.0625f);
//
// A step sent through the helper returns at once; a failed reply only beeps. Main thread.
#pragma once

#include "Moorlane/actions/DockActionServices.h"
#include "helperkit/BuiltInBrightnessSource.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace moorlane {

namespace platform {
class Brightness;
} // namespace platform

class IOKitDockBrightness final : public DockBrightnessControlling {
  public:
    struct DisplayNumbers {
        std::uint32_t vendor = 0;
        std::uint32_t model = 0;
        std::uint32_t serial = 0;
    };

    struct Services {
        // The main display, asked anew at each call.
        std::function<std::uint32_t()> displayID;
        std::optional<BuiltInBrightnessSource> builtIn;
        std::function<bool(std::uint32_t displayID)> isBuiltIn;
        std::function<bool()> viaHelper;
        // Returns at once.
        std::function<void(float step)> sendViaHelper;
        // Nothing for a display the display services do not know.
        std::function<std::optional<DisplayNumbers>(std::uint32_t displayID)> numbers;
        // The display registry; null: none can be enumerated.
        std::function<platform::Brightness *()> registry;

        // The installed platform's screens and brightness, the in-process display services and
        // the shared helper link.
        static Services system();
    };

    explicit IOKitDockBrightness(Services services) : services_(std::move(services)) {}

    bool isAvailable() override;
    void adjust(float step) override;

  private:
    struct Match {
        std::uint64_t service = 0;
        float level = 0;
    };
    std::optional<float> builtInLevel(std::uint32_t displayID) const;
    std::optional<Match> externalMatch(std::uint32_t displayID) const;

    Services services_;
};

} // namespace moorlane
