// The 44 rows of the option table, in their fixed order, and the builders that bind each row's
// reader and writer to one field of the settings document.
#include "control/foundation/internal/OptionRows.h"
#include "control/foundation/FeatureGates.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DockSettings.h"

#include <utility>

namespace moorlane::internal {

namespace {

using Kind = ControlOption::Kind;
using Gate = ControlOption::Gate;
using ValueGate = ControlOption::ValueGate;
// Pairs a case with the wording shown for it. The order of such a list carries no meaning, because
// choice() walks the enumeration and only looks the phrases up here.
template <class E> using Phrases = std::vector<std::pair<E, std::string>>;
// Pairs a case with the capability it depends on. A case without an entry needs nothing, so a need
// can rest on one value without burdening the whole option.
template <class E> using ValueNeeds = std::vector<std::pair<E, Capability>>;

// A record stored under its own key; the builders add the reader, the writer and the rules.
ControlOption record(std::string key, Kind kind, std::string meaning,
                     std::optional<Capability> needs = std::nullopt) {
    // The reader and the writer are not set here, so a record cannot serve as a row until a
    // builder has filled in both. Gate, value gate and confirmation also keep their defaults
    // unless a builder sets them.
    ControlOption option;
    option.key = key;
    // The key must be copied into option.key before it is moved from here. With the two lines
    // swapped, option.key would be taken from a moved-from string, and lookups by key would no
    // longer find the row.
    option.storedKey = std::move(key);
    option.kind = std::move(kind);
    option.meaning = std::move(meaning);
    option.needs = needs;
    return option;
}

// Binds a numeric row to one double field through a pointer to member. The range goes only into
// the kind; the writer stores the number it receives without comparing it with the bounds, so a
// range check has to come before the write.
ControlOption number(std::string key, double DockSettings::*field, DockSettings::Range range,
                     std::string unit, std::optional<Capability> needs, Gate gate,
                     std::string meaning) {
    // The strings are handed on by move, so key, unit and meaning are spent after this statement
    // and must not be used further down in the builder.
    ControlOption option =
        record(std::move(key), Kind::number({range.lower, range.upper}, std::move(unit)),
               std::move(meaning), needs);
    // Most rows pass {}, an empty gate, which leaves the capability in needs as the only condition
    // set on the row as a whole.
    option.gate = std::move(gate);
    // The pointer to member is captured by value, because the parameter is gone once the builder
    // returns while the lambda lives on in the row. No settings object is held, so the same row
    // can read any document; OptionTable::differences relies on this when it reads two of them.
    option.read = [field](const DockSettings &settings) {
        return JSONValue::number(settings.*field);
    };
    // An int, a double, or an exact number whose text reads as one; nothing else.
    option.write = [field](DockSettings &settings, const JSONValue &value) {
        // A value that gives no number leaves the field as it was, and so do the writers of flags
        // and choices. The shortcut, list, display and edge writers further down differ: there an
        // unusable value resets the field.
        if (const auto number = value.doubleValue()) {
            settings.*field = *number;
        }
    };
    return option;
}

// The same binding for a bool field. It takes no gate, so a flag that had to depend on more than a
// capability would need a gate parameter here, as number and shortcut have.
ControlOption flag(std::string key, bool DockSettings::*field, std::optional<Capability> needs,
                   std::optional<ControlOption::Confirmation> confirmation, std::string meaning) {
    ControlOption option = record(std::move(key), Kind::flag(), std::move(meaning), needs);
    // Set for hideSystemDock alone; the other flag rows pass std::nullopt and so carry no
    // confirmation.
    option.confirmation = std::move(confirmation);
    option.read = [field](const DockSettings &settings) { return JSONValue(settings.*field); };
    option.write = [field](DockSettings &settings, const JSONValue &value) {
        // The condition tests whether a boolean is present, not whether it is true. A JSON false
        // therefore enters the branch and is written; testing the boolean itself would make it
        // impossible to turn an option off.
        if (const auto flag = value.boolValue()) {
            settings.*field = *flag;
        }
    };
    return option;
}

// The choice list is the enumeration's cases in declaration order, each with its phrase (empty
// when `phrases` has none for it).
template <RawEnumeration E>
ControlOption choice(std::string key, E DockSettings::*field, const Phrases<E> &phrases,
                     std::optional<Capability> needs, const ValueNeeds<E> &valueNeeds,
                     ValueGate valueGate, std::string meaning) {
    // Going through the enumeration instead of the phrases means that a new case appears in the
    // list without a change here, at worst without a description.
    std::vector<Kind::Choice> choices;
    for (const auto &entry : rawEnumEntries<E>()) {
        std::string phrase;
        // The search runs to the end without stopping at a match, so if a case were listed twice,
        // the later phrase would win.
        for (const auto &[value, text] : phrases) {
            if (value == entry.value) {
                phrase = text;
            }
        }
        // The phrase is declared anew for each case, so moving it out here cannot leak a text into
        // the next choice.
        choices.push_back({std::string(entry.raw), std::move(phrase)});
    }
    ControlOption option =
        record(std::move(key), Kind::choice(std::move(choices)), std::move(meaning), needs);
    // The needs are keyed by the raw text and not by the case, since ControlOption is one plain
    // type that has to hold the needs of different enumerations. For fullScreenBehavior this gives
    // a single entry, from the raw text of makeRoom to Capability::fullScreenMakeRoom.
    for (const auto &[value, capability] : valueNeeds) {
        option.valueNeeds.emplace(rawValue(value), capability);
    }
    // Unlike a gate, a value gate is given the value as well as the runtime, so it can answer
    // differently for two choices of the same option. It is empty for every choice row except
    // presetSwitching.
    option.valueGate = std::move(valueGate);
    // Reads as the raw text of the case, the same form the writer parses, so a value read from one
    // document can be written to another.
    option.read = [field](const DockSettings &settings) {
        return JSONValue(rawValue(settings.*field));
    };
    // Only a text naming a case exactly (case-sensitively); anything else changes nothing.
    option.write = [field](DockSettings &settings, const JSONValue &value) {
        if (const std::string *text = value.stringValue()) {
            if (const auto parsed = fromRaw<E>(*text)) {
                settings.*field = *parsed;
            }
        }
    };
    return option;
}

// The shortcut as stored: {"keyCode": k, "modifiers": m}, or null.
ControlOption shortcut(std::string key, std::optional<WindowSwitcherShortcut> DockSettings::*field,
                       Gate gate, std::string meaning) {
    // No capability is passed, so needs stays empty and saving a shortcut does not hang on window
    // access. The meaning of windowSwitcherShortcut promises exactly that: it may be stored while
    // the switcher is unavailable.
    ControlOption option = record(std::move(key), Kind::shortcut(), std::move(meaning));
    option.gate = std::move(gate);
    // The return type is spelled out because the two returns have different types, a null pointer
    // and a JSONObject, and the compiler could not deduce one type from them.
    option.read = [field](const DockSettings &settings) -> JSONValue {
        const auto &stored = settings.*field;
        if (!stored) {
            return nullptr;
        }
        // The cast widens the unsigned key code to the signed 64-bit integer the writer works
        // with. Key code 2 with modifier bits 9 reads as {"keyCode": 2, "modifiers": 9}, and
        // writing that back stores the same shortcut.
        return JSONObject{{"keyCode", static_cast<std::int64_t>(stored->keyCode)},
                          {"modifiers", stored->modifiers.rawValue()}};
    };
    // Anything but a usable shortcut clears it. The range is checked here on the JSON integers,
    // before they meet the narrow stored types: modifiers 257 would become 1 (Command) and key
    // code -1 would become 4294967295, another shortcut than the one given.
    option.write = [field](DockSettings &settings, const JSONValue &value) {
        // Each lookup gives a pointer that is null for a missing member, so it must be tested
        // before use, as the next statements do. Whether the value is an object at all is decided
        // only in the condition below.
        const JSONValue *keyCode = value["keyCode"];
        const JSONValue *modifiers = value["modifiers"];
        // A missing or non-integer member reads as -1, which both ranges refuse.
        const std::int64_t code = keyCode ? keyCode->intValue().value_or(-1) : -1;
        const std::int64_t bits = modifiers ? modifiers->intValue().value_or(-1) : -1;
        // The upper bound 15 admits the four lowest modifier bits. {"keyCode": 2, "modifiers": 9}
        // passes; key code 128 or modifiers 16 fails, and so does {"keyCode": 2} alone, whose bits
        // read as -1. After this test the narrowing casts cannot change either number.
        if (value.objectValue() && code >= 0 && code <= 127 && bits >= 0 && bits <= 15) {
            settings.*field =
                WindowSwitcherShortcut{static_cast<std::uint32_t>(code),
                                       ShortcutModifiers(static_cast<std::uint8_t>(bits))};
        } else {
            // Null arrives here too. It is what the reader gives for an unset shortcut, so copying
            // an unset shortcut from one document to another leaves the target unset.
            settings.*field = std::nullopt;
        }
    };
    return option;
}

// Serves a single row, so key and field are fixed in the body instead of being passed in, and the
// two lambdas capture nothing.
ControlOption bundleIDs(std::string meaning) {
    ControlOption option = record("disabledBadgeBundleIDs", Kind::bundleIDs(), std::move(meaning));
    option.read = [](const DockSettings &settings) {
        return JSONValue::strings(settings.disabledBadgeBundleIDs);
    };
    // The strings of an array, in order; any other value empties the list.
    option.write = [](DockSettings &settings, const JSONValue &value) {
        // Collecting into a fresh list makes a write replace the old entries, not add to them.
        // ["a", 5, "b"] gives "a" and "b": the number is skipped without an error, and duplicates
        // or empty texts would be kept.
        std::vector<std::string> list;
        if (const auto *array = value.arrayValue()) {
            for (const auto &element : *array) {
                if (const std::string *text = element.stringValue()) {
                    list.push_back(*text);
                }
            }
        }
        settings.disabledBadgeBundleIDs = std::move(list);
    };
    return option;
}

// Stored as the display's UUID; turning a reference into one is the caller's work.
ControlOption windowPlacementDisplay(std::string meaning) {
    // Carries the same capability as the windowPlacement row, because the target display has a use
    // only together with that option's specificDisplay value.
    ControlOption option = record("windowPlacementDisplay", Kind::display(), std::move(meaning),
                                  Capability::windowPlacement);
    // This is the one row whose stored name differs from its key, so the assignment has to follow
    // record(), which sets both alike. Callers name the option by its key; OptionTable::find does
    // not look at the stored name.
    option.storedKey = "windowPlacementDisplayUUID";
    // No stored display reads as null and not as an empty text, so OptionTable::differences
    // reports both choosing a display and clearing it.
    option.read = [](const DockSettings &settings) -> JSONValue {
        if (!settings.windowPlacementDisplayUUID) {
            return nullptr;
        }
        return *settings.windowPlacementDisplayUUID;
    };
    // The text is stored as given, without a test that it is a UUID or that such a display is
    // connected. Null or a value of another type clears the target.
    option.write = [](DockSettings &settings, const JSONValue &value) {
        if (const std::string *text = value.stringValue()) {
            settings.windowPlacementDisplayUUID = *text;
        } else {
            settings.windowPlacementDisplayUUID.reset();
        }
    };
    return option;
}

// A fixed list rather than the edge enumeration: the macOS Dock is never at the top, and
// "automatic" stands for no stored edge.
ControlOption systemDockEdgeChoice(std::string meaning) {
    // Since choice() lists an enumeration's cases, it cannot offer a word that stands for an empty
    // field; hence the list, the reader and the writer are written out here. Neither a capability
    // nor a gate is set.
    ControlOption option = record(
        "systemDockEdgeChoice",
        Kind::choice({{"automatic",
                       "the app finds the edge itself: the macOS Dock's own setting, else where "
                       "the Dock is seen, else bottom"},
                      {"bottom", "the macOS Dock is at the bottom"},
                      {"left", "the macOS Dock is at the left edge"},
                      {"right", "the macOS Dock is at the right edge"}}),
        std::move(meaning));
    // Both arms of the conditional have to be string views, hence the explicit conversion. The
    // word must stay equal to the first choice above, or an unset edge would read as a value that
    // the option does not list.
    option.read = [](const DockSettings &settings) {
        return JSONValue(settings.systemDockEdgeChoice ? rawValue(*settings.systemDockEdgeChoice)
                                                       : std::string_view("automatic"));
    };
    option.write = [](DockSettings &settings, const JSONValue &value) {
        const std::string *text = value.stringValue();
        // "automatic" clears the field because it names no edge, so fromRaw gives nothing. A
        // misspelled edge takes the same path and also ends as automatic, so a caller that wants
        // to report it must compare the text with the choices before writing.
        settings.systemDockEdgeChoice = text ? fromRaw<DockEdge>(*text) : std::nullopt;
    };
    return option;
}

} // namespace

// Builds the whole list anew on each call; OptionTable::all calls it once and keeps the result.
// The gates and phrase lists below are locals, and the rows hold their own copies, so nothing in
// the returned vector refers back to this function.
std::vector<ControlOption> optionRows() {
    // An empty result means that the gate has no objection; a filled one is the verdict. The
    // runtime is asked at each call, not when the table is built, so one table serves any runtime.
    // Shared by autohideHideDelay and launcherShortcut.
    const Gate sandboxGate = [](const RuntimeEnvironment &runtime) -> std::optional<Availability> {
        if (FeatureGates::awaitsStoreHandProbe(runtime)) {
            return Availability::unavailable(Unavailability::notVerifiedInSandbox);
        }
        return std::nullopt;
    };
    const ValueGate presetGate =
        [](std::string_view value,
           const RuntimeEnvironment &runtime) -> std::optional<Availability> {
        // Manual switching is let through before the feature gate is asked, so going back to it is
        // not blocked where the other two values are. "ask" and "automatic" both get the answer of
        // FeatureGates::presetSwitching.
        if (value == rawValue(PresetSwitching::manual)) {
            return std::nullopt;
        }
        return FeatureGates::presetSwitching(runtime);
    };
    // Belongs to hideSystemDock, whose effect reaches beyond the app's own settings. The text
    // tells the caller what will change and how it is undone.
    const ControlOption::Confirmation hideConfirmation{
        true, "Turning this on changes a macOS setting (the system Dock is set to auto-hide with a "
              "very long delay) and restarts the system Dock once; the previous values are "
              "restored when Moorlane quits or the option is turned off. The app additionally "
              "asks the user in a dialog before it does so."};

    // This list and the ones below only supply wording. Leaving out a case does not remove it from
    // the option; it would still be offered, with an empty phrase.
    const Phrases<DockAppearance> appearanceChoices{
        {DockAppearance::glass, "system glass like the macOS Dock"},
        {DockAppearance::dark, "dark background"},
        {DockAppearance::light, "light background"},
        {DockAppearance::clear, "no background, icons only"}};
    // Derived from the enumeration, so a new tint gets its wording without an edit here: a raw
    // text "blue" would become "blue tint". Only none is worded by hand, as "none tint" would make
    // no sense.
    Phrases<DockBackgroundTint> tintChoices;
    for (const auto &entry : rawEnumEntries<DockBackgroundTint>()) {
        tintChoices.emplace_back(entry.value, entry.value == DockBackgroundTint::none
                                                  ? std::string("no tint")
                                                  : std::string(entry.raw) + " tint");
    }
    const Phrases<FullScreenBehavior> fullScreenChoices{
        {FullScreenBehavior::hide, "the dock disappears until full screen ends"},
        {FullScreenBehavior::reveal,
         "the dock disappears but slides in when the pointer touches the edge"},
        {FullScreenBehavior::show, "the dock stays visible"},
        {FullScreenBehavior::makeRoom,
         "the full-screen window leaves full screen and fills the display up to the dock, and "
         "goes back when full screen ends (needs the Accessibility permission)"}};
    // The need sits on makeRoom alone. Hide, reveal and show stay free of it, and the row itself
    // names no capability.
    const ValueNeeds<FullScreenBehavior> fullScreenNeeds{
        {FullScreenBehavior::makeRoom, Capability::fullScreenMakeRoom}};
    const Phrases<TabStripVisibility> tabStripChoices{
        {TabStripVisibility::always,
         "the tab bar always shows at the inner side of the dock and takes room"},
        {TabStripVisibility::onDemand, "the tab bar appears over windows while the pointer is at "
                                       "the dock or a tab changes, and takes no room"},
        {TabStripVisibility::never,
         "no tab bar; tabs are chosen with the tab switcher in the dock or the dock menu"}};
    const Phrases<CameraHousingMode> cameraHousingChoices{
        {CameraHousingMode::show, "center top-edge docks below the camera housing"},
        {CameraHousingMode::hide,
         "keep the camera zone clear and place top-edge docks to its left or right"}};
    // Here the capability is given to the row and not to single values, so it covers all four
    // choices, system included.
    const Phrases<WindowPlacementMode> windowPlacementChoices{
        {WindowPlacementMode::system, "macOS decides"},
        {WindowPlacementMode::clickedDisplay, "on the display whose dock was clicked"},
        {WindowPlacementMode::mainDisplay, "always on the main display"},
        {WindowPlacementMode::specificDisplay,
         "always on the display named by windowPlacementDisplay"}};
    const Phrases<IconScrollAction> scrollChoices{
        {IconScrollAction::none, "nothing happens"},
        {IconScrollAction::cycleWindows,
         "steps through the windows of that app (needs the Accessibility permission)"},
        {IconScrollAction::showHide, "scrolling up shows the app, scrolling down hides it"}};
    // The two active choices depend on different capabilities, so one may be possible where the
    // other is not. None has no entry and remains as the choice without a need.
    const ValueNeeds<IconScrollAction> scrollNeeds{
        {IconScrollAction::cycleWindows, Capability::windowList},
        {IconScrollAction::showHide, Capability::hideOtherApps}};
    const Phrases<ActiveAppClickAction> clickChoices{
        {ActiveAppClickAction::activate, "nothing special, like the macOS Dock"},
        {ActiveAppClickAction::hide, "the app is hidden"},
        {ActiveAppClickAction::minimize,
         "its windows are minimized (needs the Accessibility permission)"},
        {ActiveAppClickAction::cycleWindows,
         "its next window comes to the front (needs the Accessibility permission)"}};
    // Minimizing and cycling both work on an app's windows and share windowList, while hiding
    // works on the app and needs hideOtherApps. Activate needs nothing.
    const ValueNeeds<ActiveAppClickAction> clickNeeds{
        {ActiveAppClickAction::hide, Capability::hideOtherApps},
        {ActiveAppClickAction::minimize, Capability::windowList},
        {ActiveAppClickAction::cycleWindows, Capability::windowList}};
    const Phrases<PresetSwitching> presetChoices{
        {PresetSwitching::manual, "presets are loaded only by hand"},
        {PresetSwitching::ask, "the app asks whether to load the preset that is bound to the "
                               "displays connected now"},
        {PresetSwitching::automatic,
         "that preset is loaded by itself; if the state on screen is not stored in any preset, "
         "the app asks first so that nothing unsaved is lost"}};

    // The sequence is the order in which OptionTable lists keys and differences, so moving a row
    // changes what callers see. Key and field are given separately and nothing compares them: a
    // key bound to the wrong field of the same type would still compile. Apart from
    // windowPlacementDisplay the key is also the stored name, so renaming one changes where its
    // value is looked for.
    return {
        number("iconSize", &DockSettings::iconSize, DockSettings::iconSizeRange, "points",
               std::nullopt, {}, "Icon size of every dock that has no own size."),
        flag("magnification", &DockSettings::magnification, std::nullopt, std::nullopt,
             "Enlarge the icons under the pointer."),
        number("magnifiedSize", &DockSettings::magnifiedSize, DockSettings::magnifiedSizeRange,
               "points", std::nullopt, {},
               "Icon size under the pointer when magnification is on; never below the default icon "
               "size or any legacy own dock icon size."),
        number("spacing", &DockSettings::spacing, DockSettings::spacingRange,
               "fraction of the icon size", std::nullopt, {},
               "Gap between icons as a fraction of the icon size (0.08 = 8 %)."),
        number("edgeMargin", &DockSettings::edgeMargin, DockSettings::edgeMarginRange, "points",
               std::nullopt, {}, "Distance between a dock and its screen edge."),
        choice("appearance", &DockSettings::appearance, appearanceChoices, std::nullopt, {}, {},
               "Background of the dock bars."),
        number("backgroundOpacity", &DockSettings::backgroundOpacity, DockSettings::opacityRange,
               "0.2 = faint, 1 = opaque", std::nullopt, {}, "Opacity of the dock background."),
        choice("backgroundTint", &DockSettings::backgroundTint, tintChoices, std::nullopt, {}, {},
               "Color tint over the dock background, mixed so icons and labels keep their "
               "contrast. Default for every dock."),
        flag("fadeWhenOverlapped", &DockSettings::fadeWhenOverlapped, std::nullopt, std::nullopt,
             "Make idle docks translucent when a visible app window overlaps them; respects "
             "accessibility display settings."),
        number("roundness", &DockSettings::roundness, DockSettings::roundnessRange,
               "fraction of the bar thickness", std::nullopt, {},
               "Corner rounding of the bar (0 = square, 0.5 = pill). The settings window shows "
               "this as 0 to 100 % (0.5 = 100 %): for a percentage from the user divide by 200, or "
               "pass it with the sign (\"60%\")."),
        flag("showIndicators", &DockSettings::showIndicators, std::nullopt, std::nullopt,
             "Show a dot at apps that are running."),
        flag("showLabels", &DockSettings::showLabels, std::nullopt, std::nullopt,
             "Show the name of an item while the pointer is over it."),
        flag("showBadges", &DockSettings::showBadges, Capability::badges, std::nullopt,
             "Show notification badges taken from the macOS Dock (needs the Accessibility "
             "permission)."),
        bundleIDs("Hide notification badges for these app bundle identifiers in every dock. An "
                  "empty array allows badges for all apps; showBadges remains the master switch."),
        flag("showRunningApps", &DockSettings::showRunningApps, std::nullopt, std::nullopt,
             "Also show running apps that are not in the list."),
        flag("bounceOnLaunch", &DockSettings::bounceOnLaunch, std::nullopt, std::nullopt,
             "Bounce an app icon while the app starts."),
        flag("autohide", &DockSettings::autohide, std::nullopt, std::nullopt,
             "Hide the docks and slide them in when the pointer reaches their edge. Default for "
             "every dock; update_dock autohide gives one dock its own setting."),
        number("autohideDelay", &DockSettings::autohideDelay, DockSettings::autohideDelayRange,
               "seconds", std::nullopt, {}, "Wait before a hidden dock slides in at the edge."),
        number("autohideHideDelay", &DockSettings::autohideHideDelay,
               DockSettings::autohideHideDelayRange, "seconds", std::nullopt, sandboxGate,
               "Wait after the pointer leaves before hiding a dock again. Applies to automatic and "
               "full-screen hiding; menus, drags and other visibility holds postpone hiding."),
        choice("fullScreenBehavior", &DockSettings::fullScreenBehavior, fullScreenChoices,
               std::nullopt, fullScreenNeeds, {},
               "What a dock does while an app is in full screen on its display. Default for every "
               "dock; update_dock full_screen gives one dock its own behavior."),
        choice("tabStripVisibility", &DockSettings::tabStripVisibility, tabStripChoices,
               std::nullopt, {}, {},
               "When the tab bar of a dock appears. Default for every dock; a dock can have its "
               "own choice in the inspector."),
        choice("cameraHousingMode", &DockSettings::cameraHousingMode, cameraHousingChoices,
               std::nullopt, {}, {},
               "Layout below the camera housing. Only affects top-edge docks on displays with a "
               "camera housing; floating docks keep their position."),
        flag("keepWindowsClear", &DockSettings::keepWindowsClear, Capability::windowAvoidance,
             std::nullopt,
             "Shrink windows that touch the edge of a dock so they do not lie under it (needs the "
             "Accessibility permission)."),
        flag("magicSwitch", &DockSettings::magicSwitch, Capability::windowPlacement, std::nullopt,
             "Virad Iverir: clicking an app that is already running moves its main window to the "
             "display whose dock was clicked (needs the Accessibility permission)."),
        flag("avoidSystemDock", &DockSettings::avoidSystemDock, std::nullopt, std::nullopt,
             "Show no own dock at an edge where the macOS Dock is currently visible."),
        flag("showMenuBarIcon", &DockSettings::showMenuBarIcon, std::nullopt, std::nullopt,
             "Show the Moorlane icon in the menu bar. Without it the settings open by launching "
             "the app again."),
        flag("addDockForNewDisplays", &DockSettings::addDockForNewDisplays, std::nullopt,
             std::nullopt,
             "Give a display that is connected for the first time a dock at its bottom edge "
             "automatically. Off: such a display stays without a dock until one is added."),
        flag("toggleShortcut", &DockSettings::toggleShortcut, std::nullopt, std::nullopt,
             "The global keyboard shortcut ⌃⇧⌘D (Control-Shift-Command-D) shows or hides all "
             "docks; while docks are hidden automatically or by full screen it brings them up."),
        flag("focusShortcut", &DockSettings::focusShortcut, Capability::keyboardNavigation,
             std::nullopt,
             "The global keyboard shortcut Control-Shift-Command-F starts or leaves keyboard "
             "control of the docks. This global setting is not stored in presets."),
        shortcut(
            "windowSwitcherShortcut", &DockSettings::windowSwitcherShortcut, {},
            "Save or clear the global shortcut for the window switcher. Storage is allowed while "
            "the switcher is unavailable; the app registers it when window access is available. "
            "This control layer cannot confirm registration or a system-wide shortcut conflict."),
        shortcut("launcherShortcut", &DockSettings::launcherShortcut, sandboxGate,
                 "Save or clear the global shortcut that opens the launcher (search dock items, "
                 "presets and installed apps). This control layer cannot confirm registration or a "
                 "system-wide shortcut conflict."),
        choice("windowPlacement", &DockSettings::windowPlacement, windowPlacementChoices,
               Capability::windowPlacement, {}, {},
               "Where a window appears that was opened from a dock (needs the Accessibility "
               "permission)."),
        windowPlacementDisplay("Target display for windowPlacement = specificDisplay."),
        flag("windowPreviews", &DockSettings::windowPreviews, Capability::windowPictures,
             std::nullopt,
             "Show small pictures of an app's windows while the pointer rests on its icon; a click "
             "on a picture brings that window forward. The pictures need the Screen & System Audio "
             "Recording permission; the app asks for it only in its settings window, never on its "
             "own."),
        number("windowPreviewDelay", &DockSettings::windowPreviewDelay,
               DockSettings::windowPreviewDelayRange, "seconds", Capability::windowPictures, {},
               "How long the pointer rests on an icon before the window previews appear."),
        number("windowPreviewSize", &DockSettings::windowPreviewSize,
               DockSettings::windowPreviewSizeRange, "points", Capability::windowPictures, {},
               "Width of one window preview picture."),
        choice("scrollOnIcon", &DockSettings::scrollOnIcon, scrollChoices, std::nullopt,
               scrollNeeds, {}, "What scrolling on the icon of a running app does."),
        choice("clickOnActiveApp", &DockSettings::clickOnActiveApp, clickChoices, std::nullopt,
               clickNeeds, {},
               "What a click on the icon of the app that is already in front does."),
        number("stackIconSize", &DockSettings::stackIconSize, DockSettings::stackIconSizeRange,
               "points", std::nullopt, {},
               "Icon size in the panel that a folder or a group opens as a grid."),
        flag("stackThumbnails", &DockSettings::stackThumbnails, Capability::folderThumbnails,
             std::nullopt,
             "Show previews of pictures and documents instead of plain file icons in the panel of "
             "a folder."),
        flag("dropIntoFolders", &DockSettings::dropIntoFolders, Capability::dropIntoFolders,
             std::nullopt,
             "A file dropped on a folder icon is moved or copied into that folder, by the rule the "
             "Finder uses. Off: the file is added to the dock instead."),
        flag("hideSystemDock", &DockSettings::hideSystemDock, Capability::systemDockControl,
             hideConfirmation,
             "Hide the macOS Dock while Moorlane is running. Set from here, the app asks the user "
             "in a dialog first and sets it back to false if they decline."),
        systemDockEdgeChoice(
            "Edge of the macOS Dock for the case that the app cannot find it out itself (inside "
            "the App Sandbox while the macOS Dock hides automatically). Moorlane keeps that edge "
            "free on the display where the macOS Dock lives; get_state shows the edge in use as "
            "system_dock.home_edge."),
        choice("presetSwitching", &DockSettings::presetSwitching, presetChoices, std::nullopt, {},
               presetGate,
               "What happens when the connected displays change and a preset is bound to exactly "
               "that set of displays (update_preset auto_displays).")

    };
}

} // namespace moorlane::internal
