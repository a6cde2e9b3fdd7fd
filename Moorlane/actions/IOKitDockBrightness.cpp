/*
 * Steps the main display's brightness through callbacks that Services::system() binds to the
 * platform. isAvailable and adjust both ask for the display anew and walk the same chain,
 * builtInLevel, then the helper check, then externalMatch, so a change to the order in one has to
 * be made in the other. A direct route counts as usable once its current level can be read; the
 * helper is chosen without a reading. No result is kept between calls, so adjust decides again and
 * throws DockActionError when no route is left.
 */
#include "Moorlane/actions/IOKitDockBrightness.h"

#include "Moorlane/actions/DockActionError.h"
#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Screens.h"
#include "platform/machine/Brightness.h"
#include "platform/system/PluginLoader.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

constexpr const char *displayRejected =
    "The display rejected brightness control. Use the display controls or System Settings.";

// A missing key gives nothing rather than 0. An empty optional equals no number, so an entry
// without a vendor or product number cannot match in externalMatch.
std::optional<std::int64_t> infoNumber(const RawValue::Dictionary &info, std::string_view key) {
    const auto found = info.find(key);
    if (found == info.end()) {
        return std::nullopt;
    }
    return found->second.integer();
}

// Keeps a stepped level within 0 to 1: 0.97 + 0.0625 gives 1, and 0.03 - 0.0625 gives 0.
float clampedLevel(float level) { return std::clamp(level, 0.0f, 1.0f); }

} // namespace

IOKitDockBrightness::Services IOKitDockBrightness::Services::system() {
    Services services;
    // The callbacks look up the current platform when they run instead of holding a pointer from
    // construction, so each has to cope with a service that is absent at that moment.
    services.displayID = []() -> std::uint32_t {
        platform::Screens *screens = platform::Platform::current().screens.get();
        if (screens == nullptr) {
            return 0;
        }
        for (const std::uint32_t id :
             screens->onlineDisplayIDs().value_or(std::vector<std::uint32_t>{})) {
            if (const auto facts = screens->display(id); facts && facts->isMain) {
                return id;
            }
        }
        // With no main display online the answer is 0, which the callers pass to the later lookups
        // like any other ID.
        return 0;
    };
    services.builtIn = BuiltInBrightnessSource::displayServices(
        [] { return AppEnvironment::current().facts.sandboxed(); },
        [](const Path &framework) -> std::shared_ptr<platform::Plugin> {
            platform::PluginLoader *plugins = platform::Platform::current().plugins.get();
            return plugins != nullptr ? plugins->load(framework) : nullptr;
        });
    services.isBuiltIn = [](std::uint32_t displayID) {
        platform::Screens *screens = platform::Platform::current().screens.get();
        const auto facts = screens != nullptr ? screens->display(displayID) : std::nullopt;
        return facts && facts->builtIn;
    };
    services.viaHelper = [] {
        const RuntimeFacts &facts = AppEnvironment::current().facts;
        return facts.sandboxed() &&
               facts.helperOperations.contains(HelperOperation::displayBrightness);
    };
    services.sendViaHelper = [](float step) {
        // The reply handler captures nothing, so it may run after this controller is gone.
        HelperLink::shared().perform(
            HelperRequest::brightness(step), false, [](const HelperReply &reply) {
                platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
                if (!reply.isDone() && dialogs != nullptr) {
                    dialogs->beep();
                }
            });
    };
    services.numbers = [](std::uint32_t displayID) -> std::optional<DisplayNumbers> {
        platform::Screens *screens = platform::Platform::current().screens.get();
        if (screens == nullptr) {
            return std::nullopt;
        }
        for (const platform::ScreenRecord &screen : screens->screens()) {
            if (screen.displayID == displayID) {
                return DisplayNumbers{screen.vendor, screen.model, screen.serial};
            }
        }
        return std::nullopt;
    };
    services.registry = [] { return platform::Platform::current().brightness.get(); };
    return services;
}

// Nothing means the in-process route is not usable now: no services, another kind of display, or
// no reading. Whether a level can also be set is left to adjust.
std::optional<float> IOKitDockBrightness::builtInLevel(std::uint32_t displayID) const {
    if (!services_.builtIn || !services_.builtIn->get || !services_.isBuiltIn ||
        !services_.isBuiltIn(displayID)) {
        return std::nullopt;
    }
    return services_.builtIn->get(displayID);
}

std::optional<IOKitDockBrightness::Match>
IOKitDockBrightness::externalMatch(std::uint32_t displayID) const {
    platform::Brightness *registry = services_.registry ? services_.registry() : nullptr;
    const auto numbers = services_.numbers ? services_.numbers(displayID) : std::nullopt;
    if (registry == nullptr || !numbers) {
        return std::nullopt;
    }
    const auto services = registry->displayConnects();
    if (!services) {
        return std::nullopt;
    }
    // Entries are tried in the registry's order, and the first match with a readable level wins.
    for (const std::uint64_t service : *services) {
        const RawValue::Dictionary info = registry->displayInfo(service);
        const auto serial = infoNumber(info, "DisplaySerialNumber");
        // A missing serial number fits only a screen whose serial is 0. An entry without one
        // matches screen serial 0 but not 1234, while an entry with 1234 matches only 1234.
        const bool matches = infoNumber(info, "DisplayVendorID") == numbers->vendor &&
                             infoNumber(info, "DisplayProductID") == numbers->model &&
                             (serial ? *serial == numbers->serial : numbers->serial == 0);
        if (!matches) {
            continue;
        }
        // A matching display whose level cannot be read is passed over.
        if (const auto level = registry->parameter(service, "brightness")) {
            return Match{service, *level};
        }
    }
    return std::nullopt;
}

bool IOKitDockBrightness::isAvailable() {
    const std::uint32_t displayID = services_.displayID ? services_.displayID() : 0;
    if (builtInLevel(displayID)) {
        return true;
    }
    // Reached when the built-in display gave no level in process. If the helper does not serve
    // brightness either, the registry is still searched.
    if (services_.isBuiltIn && services_.isBuiltIn(displayID) && services_.viaHelper &&
        services_.viaHelper()) {
        return true;
    }
    return externalMatch(displayID).has_value();
}

void IOKitDockBrightness::adjust(float step) {
    const std::uint32_t displayID = services_.displayID ? services_.displayID() : 0;
    if (const auto level = builtInLevel(displayID)) {
        // Once a level was read here, a missing setter or a failed write ends in an error; the
        // other routes are not tried.
        if (!services_.builtIn->set ||
            !services_.builtIn->set(displayID, clampedLevel(*level + step))) {
            throw DockActionError(displayRejected);
        }
        return;
    }
    if (services_.isBuiltIn && services_.isBuiltIn(displayID) && services_.viaHelper &&
        services_.viaHelper()) {
        // The helper applies the step itself.
        if (services_.sendViaHelper) {
            services_.sendViaHelper(step);
        }
        return;
    }
    const auto match = externalMatch(displayID);
    if (!match) {
        throw DockActionError("Brightness control is not supported by this display. Use the "
                              "display controls or System Settings.");
    }
    // std::clamp would hand a NaN through unchanged, because its comparisons are false. Counting
    // it as 0 makes a step of 0.0625 set 0.0625.
    const float level = std::isnan(match->level) ? 0.0f : match->level;
    // The pointer is not tested again because a match exists only if externalMatch got a registry
    // from the same callback, which must therefore keep answering with one. A result of 0 is
    // success.
    if (services_.registry()->setParameter(match->service, "brightness",
                                           clampedLevel(level + step)) != 0) {
        throw DockActionError(displayRejected);
    }
}

} // namespace moorlane
