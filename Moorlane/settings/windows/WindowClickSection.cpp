/*
 * Builds the settings section for what a click on the front app's icon and a scroll on a running
 * app's icon do. Both settings take the same path through templates: their choices are split by
 * the environment into offered and withheld ones, then drawn as a picker, with the withheld ones
 * explained below. A pick is written to the model's settings, and the observed model has the
 * component draw again. A missing permission for a current choice adds a hint under the rows, and
 * the footer depends on the environment too.
 */
#include "Moorlane/settings/windows/WindowClickSection.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/windows/WindowFeatureSections.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsForm.h"
#include "core/environment/Capability.h"

#include <type_traits>
#include <utility>

namespace moorlane {

namespace {

// The order here is the order in the picker. A new action must be added here as well as to the
// switches below, or it is never offered.
constexpr ActiveAppClickAction clickCases[] = {
    ActiveAppClickAction::activate, ActiveAppClickAction::hide, ActiveAppClickAction::minimize,
    ActiveAppClickAction::cycleWindows};
constexpr IconScrollAction scrollCases[] = {IconScrollAction::none, IconScrollAction::cycleWindows,
                                            IconScrollAction::showHide};

// The capability a choice needs: hiding apps for the hide choices, the window list for the
// window choices.
template <class Action> std::optional<Capability> clickCapability(Action action) {
    // Decided at compile time, so each instance keeps only the switch over its own enum; the other
    // would not compile against it.
    if constexpr (std::is_same_v<Action, ActiveAppClickAction>) {
        switch (action) {
        case ActiveAppClickAction::activate:
            return std::nullopt;
        case ActiveAppClickAction::hide:
            return Capability::hideOtherApps;
        case ActiveAppClickAction::minimize:
        case ActiveAppClickAction::cycleWindows:
            return Capability::windowList;
        }
    } else {
        switch (action) {
        case IconScrollAction::none:
            return std::nullopt;
        case IconScrollAction::showHide:
            return Capability::hideOtherApps;
        case IconScrollAction::cycleWindows:
            return Capability::windowList;
        }
    }
    // Reached only by a value outside the enumerators; it then counts as needing no capability.
    return std::nullopt;
}

// This overload and the next give both settings one name, so the template below can ask for either
// action type.
Availability clickAvailability(const RuntimeEnvironment &environment, ActiveAppClickAction action) {
    return SettingsModelState::clickChoiceAvailability(environment, action);
}

Availability clickAvailability(const RuntimeEnvironment &environment, IconScrollAction action) {
    return SettingsModelState::scrollChoiceAvailability(environment, action);
}

// The array is taken by reference, so its length N is deduced and the loop covers every case in
// order.
template <class Action, std::size_t N>
WindowClickSection::Choices<Action> clickChoicesOf(const RuntimeEnvironment &environment,
                                                   const Action (&cases)[N], bool linkActive) {
    WindowClickSection::Choices<Action> choices;
    // Collects the withheld choices into groups; whether the helper link is active and which
    // operations it uses bear on how they are explained.
    UnavailableChoices::Builder withheld(linkActive, HelperLink::usedOperations());
    for (const Action action : cases) {
        const Availability availability = clickAvailability(environment, action);
        // Only the unavailable kind withholds a choice. One that merely lacks a permission stays
        // in the picker, so that it can be chosen and the hint can then ask for the permission.
        if (availability.kind() == Availability::Kind::unavailable) {
            const std::optional<Capability> capability = clickCapability(action);
            // Hiding apps is the application's own work: the helper never stands in for it.
            withheld.add(WindowClickSection::title(action), availability, capability,
                         capability != Capability::hideOtherApps);
        } else {
            choices.offered.push_back(action);
        }
    }
    choices.withheld = withheld.groups();
    return choices;
}

// One setting's rows: the picker with the withheld choices below it, or only the withheld
// choices when fewer than two are left to pick from.
template <class Action>
void clickSettingRows(std::vector<ui::Node> &rows, const std::shared_ptr<SettingsModel> &model,
                      const WindowClickSection::Choices<Action> &choices, Action effective,
                      Action DockSettings::*field, const char *rowTitle, const char *description) {
    const std::string title = StringTables::lookup(rowTitle);
    // A picker with a single entry would offer no choice. With only "Do nothing" offered and the
    // two other scroll actions withheld, 1 is below 2 and the row just explains them. With nothing
    // withheld the picker is shown whatever the count.
    if (choices.offered.size() < 2 && !choices.withheld.empty()) {
        rows.push_back(
            UnavailableChoices{title, StringTables::lookup(description), choices.withheld});
        return;
    }
    std::vector<SettingsChoice<Action>> offered;
    for (const Action action : choices.offered) {
        offered.push_back(
            SettingsChoice<Action>::option(action, WindowClickSection::title(action)));
    }
    // The binding can outlive this draw, so it must not keep the model alive.
    const std::weak_ptr<SettingsModel> weak = model;
    // Reading gives the value taken at this draw, not a live one; a pick changes the model, and
    // the redraw makes a new binding with the new value. The member pointer lets one setter serve
    // both settings.
    ui::Binding<Action> selection{
        [effective] { return effective; },
        [weak, field](Action action) {
            if (const std::shared_ptr<SettingsModel> live = weak.lock()) {
                live->mutate(std::nullopt,
                             [field, action](DockSettings &settings) { settings.*field = action; });
            }
        }};
    // The text under the title explains the current choice, so it changes with each pick.
    rows.push_back(SettingsRow{
        title, WindowClickSection::explanation(effective),
        ui::Node(SettingsPicker<Action>{title, std::move(selection), std::move(offered)})
            .fixedSize()});
    if (!choices.withheld.empty()) {
        // No title or description here, as the picker row above already carries them.
        rows.push_back(UnavailableChoices{std::nullopt, std::nullopt, choices.withheld});
    }
}

} // namespace

WindowClickSection::Choices<ActiveAppClickAction>
WindowClickSection::clickChoices(const RuntimeEnvironment &environment, bool helperLinkActive) {
    return clickChoicesOf(environment, clickCases, helperLinkActive);
}

WindowClickSection::Choices<IconScrollAction>
WindowClickSection::scrollChoices(const RuntimeEnvironment &environment, bool helperLinkActive) {
    return clickChoicesOf(environment, scrollCases, helperLinkActive);
}

std::optional<Permission> WindowClickSection::hintPermission(const RuntimeEnvironment &environment,
                                                             ActiveAppClickAction click,
                                                             IconScrollAction scroll) {
    // Only a missing permission gives a hint, never an available or a withheld capability.
    if (click != ActiveAppClickAction::activate) {
        if (const std::optional<Permission> missing =
                clickAvailability(environment, click).permission()) {
            return missing;
        }
    }
    if (scroll != IconScrollAction::none) {
        // Reached when the click needs no permission: with "Hide the app" available and "Step
        // through its windows" lacking one, the scroll's permission is returned. Empty if the
        // scroll lacks none.
        return clickAvailability(environment, scroll).permission();
    }
    return std::nullopt;
}

std::string WindowClickSection::title(ActiveAppClickAction action) {
    switch (action) {
    case ActiveAppClickAction::activate:
        return StringTables::lookup("Do nothing special");
    case ActiveAppClickAction::hide:
        return StringTables::lookup("Hide the app");
    case ActiveAppClickAction::minimize:
        return StringTables::lookup("Minimize its windows");
    case ActiveAppClickAction::cycleWindows:
        return StringTables::lookup("Show its next window");
    }
    // For a value outside the enumerators; the switch has no default, so a compiler can warn about
    // an action left out.
    return {};
}

std::string WindowClickSection::explanation(ActiveAppClickAction action) {
    switch (action) {
    case ActiveAppClickAction::activate:
        return StringTables::lookup("Like the macOS Dock: the app stays in front.");
    case ActiveAppClickAction::hide:
        return StringTables::lookup(
            "The app disappears with all its windows; another click on its icon brings it back.");
    case ActiveAppClickAction::minimize:
        return StringTables::lookup(
            "Its open windows go into the Dock; another click on its icon brings one back.");
    case ActiveAppClickAction::cycleWindows:
        return StringTables::lookup("Each click brings the next window of the app to the front.");
    }
    return {};
}

std::string WindowClickSection::title(IconScrollAction action) {
    switch (action) {
    case IconScrollAction::none:
        return StringTables::lookup("Do nothing");
    case IconScrollAction::cycleWindows:
        return StringTables::lookup("Step through its windows");
    case IconScrollAction::showHide:
        return StringTables::lookup("Show and hide the app");
    }
    return {};
}

std::string WindowClickSection::explanation(IconScrollAction action) {
    switch (action) {
    case IconScrollAction::none:
        return StringTables::lookup("Scrolling on an icon has no effect.");
    case IconScrollAction::cycleWindows:
        return StringTables::lookup("Scrolling down brings the next window of the app to the "
                                    "front, scrolling up the previous one.");
    case IconScrollAction::showHide:
        return StringTables::lookup(
            "Scrolling up brings the app to the front, scrolling down hides it.");
    }
    return {};
}

std::optional<std::string> WindowClickSection::footer(const RuntimeEnvironment &environment) {
    // Checked before the capability, so a sandboxed copy gets no footer even where hiding other
    // apps is available.
    if (environment.sandboxed()) {
        return std::nullopt;
    }
    // The option-click is mentioned only where hiding other apps works now; a missing permission
    // is enough to leave it out.
    if (environment.availability(Capability::hideOtherApps).isAvailable()) {
        return StringTables::lookup("⌘-click an app icon to show the app in the Finder. ⌥-click "
                                    "opens the app and hides all other apps.");
    }
    return StringTables::lookup("⌘-click an app icon to show the app in the Finder.");
}

ui::Node WindowClickSection::body() const {
    return ui::component(
        "WindowClickSection",
        [weak = std::weak_ptr<SettingsModel>(model),
         linkActive = helperLinkActive](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            // Once the model is gone the section draws as nothing; below this point the strong
            // pointer keeps the state and environment references valid for the draw.
            if (!live) {
                return ui::empty();
            }
            observeSettingsModel(ctx, *live);
            const SettingsModelState &state = live->state();
            const RuntimeEnvironment &environment = state.environment();
            // A value set on the section overrides the running link. The argument is evaluated
            // either way, so the shared link is reached even when a value is set.
            const bool link = linkActive.value_or(HelperLink::shared().isStarted());
            // The effective values serve the picker, the explanation and the permission hint
            // alike, so the three agree within one draw.
            const ActiveAppClickAction click = state.effectiveClickOnActiveApp();
            const IconScrollAction scroll = state.effectiveScrollOnIcon();
            std::vector<ui::Node> rows;
            // The member pointer must match the action type of the choices; the template ties the
            // two together, so mixing up the settings does not compile.
            clickSettingRows(rows, live, clickChoices(environment, link), click,
                             &DockSettings::clickOnActiveApp,
                             "Click on the app that is already in front",
                             "A click on the icon of the app in front can hide it, put its "
                             "windows into the Dock or bring its next window forward.");
            clickSettingRows(rows, live, scrollChoices(environment, link), scroll,
                             &DockSettings::scrollOnIcon, "Scroll on the icon of a running app",
                             "Scrolling on an icon can step through the windows of the app or "
                             "show and hide it.");
            // Asked about the current choices only, so a permission that matters just to an
            // unchosen action gives no hint.
            if (const std::optional<Permission> missing =
                    hintPermission(environment, click, scroll)) {
                rows.push_back(PermissionHint{*missing, settingsPermissionServices(weak)});
            }
            // The footer is an empty optional in a sandboxed copy, which leaves the section
            // without one.
            return SettingsSection{StringTables::lookup("Click and scroll on an app icon"),
                                   footer(environment), std::move(rows)};
        });
}

} // namespace moorlane
