/*
 * Works out which click and icon-scroll choices the running environment can carry out, and which
 * one takes effect when the stored choice cannot be. Two functions map an action to the capability
 * it needs; the two effective getters pass the stored setting through them and substitute a
 * fallback. The getters write nothing, so the user's choice applies again once the environment
 * stops reporting it as unavailable.
 */
#include "Moorlane/settings/model/SettingsModelState.h"

#include "core/environment/Capability.h"

namespace moorlane {

Availability SettingsModelState::clickChoiceAvailability(const RuntimeEnvironment &environment,
                                                         ActiveAppClickAction action) {
    switch (action) {
    case ActiveAppClickAction::activate:
        return Availability::available();
    case ActiveAppClickAction::hide:
        return environment.availability(Capability::hideOtherApps);
    case ActiveAppClickAction::minimize:
    case ActiveAppClickAction::cycleWindows:
        return environment.usable(Capability::windowList);
    }
    // A value that matches no case label ends up here and counts as available.
    return Availability::available();
}

Availability SettingsModelState::scrollChoiceAvailability(const RuntimeEnvironment &environment,
                                                          IconScrollAction action) {
    switch (action) {
    case IconScrollAction::none:
        return Availability::available();
    case IconScrollAction::showHide:
        return environment.availability(Capability::hideOtherApps);
    case IconScrollAction::cycleWindows:
        return environment.usable(Capability::windowList);
    }
    return Availability::available();
}

ActiveAppClickAction SettingsModelState::effectiveClickOnActiveApp() const {
    const ActiveAppClickAction stored = settings().clickOnActiveApp;
    // Only the unavailable kind triggers the fallback; with any other kind the stored choice
    // stands.
    return clickChoiceAvailability(environment_, stored).kind() == Availability::Kind::unavailable
               ? ActiveAppClickAction::activate
               : stored;
}

IconScrollAction SettingsModelState::effectiveScrollOnIcon() const {
    const IconScrollAction stored = settings().scrollOnIcon;
    return scrollChoiceAvailability(environment_, stored).kind() == Availability::Kind::unavailable
               ? IconScrollAction::none
               : stored;
}

} // namespace moorlane
