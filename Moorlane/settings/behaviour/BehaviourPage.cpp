/*
 * Builds the settings page for global dock behaviour, section by section, from what the model
 * holds at the moment of drawing. The body looks up the model, registers its observers and then
 * calls the section builders in the anonymous namespace. Those ask the page's static functions for
 * everything derived: whether the delays matter, which docks differ from the global value and
 * which full-screen choice looks selected. Edits go back to the model through bindings or a
 * mutation, so nothing is stored here between drawings.
 */
#include "Moorlane/settings/behaviour/BehaviourPage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/FactoryValuesSection.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/controls/UnavailableChoices.h"
#include "Moorlane/settings/model/LauncherSettingsBackend.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/windows/RadioChoices.h"
#include "Moorlane/settings/windows/SecondsText.h"
#include "Moorlane/settings/windows/WindowFeatureSections.h"
#include "Moorlane/settings/windows/WindowSwitcherSection.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "core/environment/Capability.h"

#include <utility>
#include <vector>

namespace moorlane {

namespace {

// The order of the radio buttons from top to bottom. A behaviour missing here gets no button, even
// when choiceTitle() and choiceExplanation() have texts for it.
constexpr FullScreenBehavior fullScreenCases[] = {
    FullScreenBehavior::hide, FullScreenBehavior::reveal, FullScreenBehavior::show,
    FullScreenBehavior::makeRoom};

// Puts the named docks into the shared sentence. The entries contain commas themselves, so they
// are separated by semicolons: "A, x" and "B, y" become "A, x; B, y". Both callers deal with an
// empty list before calling, since the sentence would otherwise end without naming a dock.
std::string ownSettingNote(const std::vector<std::string> &docks) {
    std::string joined;
    for (const std::string &dock : docks) {
        if (!joined.empty()) {
            joined += "; ";
        }
        joined += dock;
    }
    return formatText("This applies to every dock without its own setting. Own setting: %@.",
                      {joined});
}

// The title and subtitle are lookup keys that are translated here, so callers pass the plain
// English text. The member pointer selects the setting that is read and written, and the key names
// that same setting; change the two together.
ui::Node behaviourToggle(SettingsModel &model, const char *title, const char *subtitle,
                         bool DockSettings::*field, const char *key) {
    return ToggleRow{StringTables::lookup(title), StringTables::lookup(subtitle), std::nullopt,
                     model.binding(SettingsField<bool>{field, key})};
}

// Unlike in behaviourToggle(), the subtitle arrives already translated, because it may be absent
// and only the caller knows. The slider runs from 0 to 2 seconds in steps of 0.05, which gives 41
// positions. When it is not enabled the row stays visible with its stored value and only refuses
// input.
ui::Node behaviourDelay(SettingsModel &model, const char *title,
                        std::optional<std::string> subtitle, double DockSettings::*field,
                        const char *key, bool enabled) {
    return ui::Node(SliderRow{.title = StringTables::lookup(title),
                              .subtitle = std::move(subtitle),
                              .value = model.binding(SettingsField<double>{field, key}),
                              .lower = 0,
                              .upper = 2,
                              .step = 0.05,
                              .sliderWidth = 200,
                              .valueWidth = 48,
                              .format = &secondsText})
        .disabled(!enabled);
}

// Collects the rows in the order they appear. The two references are good for this call only,
// which the caller's shared pointer covers; a callback added here should hold the model weakly, as
// fullScreen() does.
ui::Node showingAndHiding(const std::shared_ptr<SettingsModel> &model) {
    SettingsModel &live = *model;
    const DockSettings &settings = live.state().settings();
    // Looks at the docks as well as the global switch. With automatic hiding off globally but on
    // for a single dock, the delay sliders below must stay usable.
    const bool slides = BehaviourPage::slidesAtEdge(settings);
    std::vector<ui::Node> rows;
    rows.push_back(behaviourToggle(
        live, "Automatically Hide and Show the Docks",
        "The docks slide out of view and return when the pointer touches the edge of the screen. "
        "A single dock can do this differently: select it under “Docks” and choose “Automatic "
        "hiding”.",
        &DockSettings::autohide, "autohide"));
    rows.push_back(behaviourDelay(live, "Delay before a dock appears", std::nullopt,
                                  &DockSettings::autohideDelay, "autohideDelay", slides));
    // In a sandboxed environment this row is left out altogether. Greying out through the last
    // argument covers a different case, the one where no dock slides at all.
    if (!live.state().environment().sandboxed()) {
        rows.push_back(behaviourDelay(
            live, "Delay before a dock hides",
            StringTables::lookup("How long a dock stays after the pointer leaves it. While a "
                                 "menu is open or you drag something, it stays anyway."),
            &DockSettings::autohideHideDelay, "autohideHideDelay", slides));
    }
    // The note appears only when at least one dock has its own setting, so the number of rows
    // varies between drawings.
    if (std::optional<std::string> note = BehaviourPage::ownAutohideNote(live)) {
        rows.push_back(InfoNote{std::move(*note), InfoNote::Kind::info});
    }
    // Looked up once and used twice, as the row's title and as the picker's own label, so the two
    // cannot drift apart.
    const std::string tabBar = StringTables::lookup("Show tab bar");
    rows.push_back(probeFrame(
        SettingsRow{tabBar,
                    StringTables::lookup("For docks with several tabs. A single dock can do this "
                                         "differently: select it under “Docks” and choose “Show "
                                         "tab bar”."),
                    SettingsPicker<TabStripVisibility>{
                        tabBar,
                        live.binding(SettingsField<TabStripVisibility>{
                            &DockSettings::tabStripVisibility, "tabStripVisibility"}),
                        {SettingsChoice<TabStripVisibility>::option(TabStripVisibility::always,
                                                                    StringTables::lookup("Always")),
                         SettingsChoice<TabStripVisibility>::option(
                             TabStripVisibility::onDemand, StringTables::lookup("When needed")),
                         SettingsChoice<TabStripVisibility>::option(
                             TabStripVisibility::never, StringTables::lookup("Never"))}}},
        "behaviour.tabStrip"));
    return SettingsSection{StringTables::lookup("Showing and hiding"), std::nullopt,
                           std::move(rows)};
}

// The availability of making room decides the shape of the section. Unavailable: three buttons,
// with the fourth choice explained in a block below. Stored as the choice and tied to a
// permission: four buttons and a permission hint. Otherwise the four buttons stand alone.
ui::Node fullScreen(const std::shared_ptr<SettingsModel> &model) {
    const DockSettings &settings = model->state().settings();
    const RuntimeEnvironment &environment = model->state().environment();
    const Availability makeRoom = environment.availability(Capability::fullScreenMakeRoom);
    const bool withheld = makeRoom.kind() == Availability::Kind::unavailable;
    // The button that looks selected, which can differ from the stored behaviour. The callbacks
    // below therefore compare with the stored one.
    const FullScreenBehavior chosen = BehaviourPage::fullScreenChoice(settings, environment);
    // The callbacks live on in the drawn nodes. A shared pointer captured there would keep the
    // model alive for as long as the page is shown.
    const std::weak_ptr<SettingsModel> weak = model;
    std::vector<ui::Node> choices;
    for (const FullScreenBehavior behavior : fullScreenCases) {
        // Skipped here because the same title is listed further down together with the reason it
        // is unavailable.
        if (behavior == FullScreenBehavior::makeRoom && withheld) {
            continue;
        }
        choices.push_back(radioChoice(
            BehaviourPage::choiceTitle(behavior), BehaviourPage::choiceExplanation(behavior),
            behavior == chosen, [weak, behavior] {
                const std::shared_ptr<SettingsModel> live = weak.lock();
                // Compares with the setting as it is at the press, not with the selection drawn
                // earlier. If "Make room" is stored but unavailable, "Always show the docks" looks
                // selected, yet pressing it still writes, because the stored value differs.
                // Pressing the behaviour that is already stored changes nothing.
                if (!live || live->state().settings().fullScreenBehavior == behavior) {
                    return;
                }
                live->mutate(std::nullopt,
                             [behavior](DockSettings &s) { s.fullScreenBehavior = behavior; });
            }));
    }
    std::vector<ui::Node> rows;
    rows.push_back(
        radioGroup(StringTables::lookup("While an app is in full screen"), std::move(choices)));
    if (withheld) {
        UnavailableChoices::Builder groups;
        groups.add(BehaviourPage::choiceTitle(FullScreenBehavior::makeRoom), makeRoom, std::nullopt,
                   false);
        rows.push_back(UnavailableChoices{std::nullopt, std::nullopt, groups.groups()});
    } else if (settings.fullScreenBehavior == FullScreenBehavior::makeRoom &&
               makeRoom.permission()) {
        // Reached only while "Make room" is the stored choice and its availability names a
        // permission. The other behaviours draw no hint, even when that permission is reported.
        rows.push_back(PermissionHint{*makeRoom.permission(), settingsPermissionServices(weak)});
    }
    // The note is always present here: ownFullScreenNote() falls back to a general hint, where
    // ownAutohideNote() returns nothing.
    return SettingsSection{StringTables::lookup("While an app is in full screen"),
                           BehaviourPage::ownFullScreenNote(*model), std::move(rows)};
}

// Writes through a binding instead of a mutation, so the callbacks need neither the model pointer
// nor a comparison of their own.
ui::Node cameraHousing(const std::shared_ptr<SettingsModel> &model) {
    const ui::Binding<CameraHousingMode> mode = model->binding(
        SettingsField<CameraHousingMode>{&DockSettings::cameraHousingMode, "cameraHousingMode"});
    const CameraHousingMode chosen = model->state().settings().cameraHousingMode;
    const auto choice = [&](CameraHousingMode value, const char *title, const char *explanation) {
        // The outer lambda may capture by reference because it is used only within this function.
        // The inner one runs on a later press, when these locals are gone, so it copies the
        // binding and the value.
        return radioChoice(StringTables::lookup(title), StringTables::lookup(explanation),
                           chosen == value, [mode, value] { mode.set(value); });
    };
    std::vector<ui::Node> choices;
    choices.push_back(
        choice(CameraHousingMode::show, "Show", "Center top-edge docks below the camera housing."));
    choices.push_back(choice(CameraHousingMode::hide, "Hidden",
                             "Keep the camera zone clear. Place top-edge docks to its left or "
                             "right."));
    return SettingsSection{
        StringTables::lookup("Camera housing"),
        StringTables::lookup("Only affects top-edge docks on displays with a camera housing. "
                             "Floating docks keep their position."),
        {radioGroup(StringTables::lookup("Camera housing"), std::move(choices))}};
}

} // namespace

// A global yes answers at once; the docks are searched only after a global no. Example: automatic
// hiding is off, the global full-screen behaviour is hide, and one dock has reveal as its own. The
// first test fails, the loop finds that dock and the result is true.
bool BehaviourPage::slidesAtEdge(const DockSettings &settings) {
    if (settings.autohide || settings.fullScreenBehavior == FullScreenBehavior::reveal) {
        return true;
    }
    for (const DockConfig &dock : settings.docks) {
        // Both dock fields are optional. A dock without its own value compares unequal here and so
        // does not count, just like one that explicitly turns hiding off.
        if (dock.autohide == true || dock.fullScreenBehavior == FullScreenBehavior::reveal) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> BehaviourPage::ownAutohideNote(const SettingsModel &model) {
    std::vector<std::string> docks;
    for (const DockConfig &dock : model.state().settings().docks) {
        // Tests whether the dock has a value of its own, not what the value is. A dock that
        // explicitly turns hiding off is listed too, as "Always visible"; the value itself is read
        // only for the text in brackets.
        if (dock.autohide) {
            docks.push_back(formatText(
                "%@, %@ (%@)",
                {model.displayName(dock.displayUUID), title(dock.edge),
                 StringTables::lookup(*dock.autohide ? "Hide automatically" : "Always visible")}));
        }
    }
    // No value rather than an empty text, so that the caller adds no row at all.
    if (docks.empty()) {
        return std::nullopt;
    }
    return ownSettingNote(docks);
}

// Names each dock by display and edge only, without the behaviour it uses. The result always holds
// a sentence, because the section shows it unconditionally.
std::string BehaviourPage::ownFullScreenNote(const SettingsModel &model) {
    std::vector<std::string> docks;
    for (const DockConfig &dock : model.state().settings().docks) {
        if (dock.fullScreenBehavior) {
            docks.push_back(
                formatText("%@, %@", {model.displayName(dock.displayUUID), title(dock.edge)}));
        }
    }
    if (docks.empty()) {
        return StringTables::lookup("This applies to every dock. To set it per display, select a "
                                    "dock under “Docks” and choose “Full screen”.");
    }
    return ownSettingNote(docks);
}

// Affects the display only: the stored behaviour is left alone, so "Make room" looks selected
// again once the environment offers it. Only the unavailable kind is replaced. If making room
// merely waits for a permission, it remains the shown choice and fullScreen() adds the hint.
FullScreenBehavior BehaviourPage::fullScreenChoice(const DockSettings &settings,
                                                   const RuntimeEnvironment &environment) {
    if (settings.fullScreenBehavior == FullScreenBehavior::makeRoom &&
        environment.availability(Capability::fullScreenMakeRoom).kind() ==
            Availability::Kind::unavailable) {
        return FullScreenBehavior::show;
    }
    return settings.fullScreenBehavior;
}

// Serves the radio buttons and the block of unavailable choices, so both use the same wording.
std::string BehaviourPage::choiceTitle(FullScreenBehavior behavior) {
    switch (behavior) {
    case FullScreenBehavior::hide:
        return StringTables::lookup("Hide the docks");
    case FullScreenBehavior::reveal:
        return StringTables::lookup("Show when the pointer touches the edge");
    case FullScreenBehavior::show:
        return StringTables::lookup("Always show the docks");
    case FullScreenBehavior::makeRoom:
        return StringTables::lookup("Make room");
    }
    // Reached only by a value outside the four enumerators. The switch has no default case, which
    // lets a compiler warn when a new behaviour is added without a text.
    return {};
}

std::string BehaviourPage::choiceExplanation(FullScreenBehavior behavior) {
    switch (behavior) {
    case FullScreenBehavior::hide:
        return StringTables::lookup(
            "Hidden until full screen ends; docks on other displays are unaffected.");
    case FullScreenBehavior::reveal:
        return StringTables::lookup(
            "Like the macOS Dock: hidden, but a dock slides in at its edge when you need it.");
    case FullScreenBehavior::show:
        return StringTables::lookup("The docks stay visible on top of the full-screen app.");
    case FullScreenBehavior::makeRoom:
        return StringTables::lookup(
            "The full-screen window leaves full screen and fills the display up to the docks; "
            "when the docks go away, it goes back to full screen.");
    }
    return {};
}

// The drawing function copies what it needs instead of capturing this, since the page is a small
// value that may be gone before the next drawing. The registry is settled once, here. It is held
// as a plain pointer, so a registry passed in must outlive the component.
ui::Node BehaviourPage::body() const {
    return ui::component(
        "BehaviourPage",
        [weak = std::weak_ptr<SettingsModel>(model),
         registry = registry ? registry
                             : &SettingsExtensionRegistry::shared()](ui::Context &ctx) -> ui::Node {
            // The component does not own the model. Once the model is gone the page draws nothing,
            // and this check has to come before the observers, which need a live model. The shared
            // pointer then keeps it alive for the rest of the drawing.
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            observeSettingsModel(ctx, *live);
            // The launcher's lines are read from the manager, which may change without a
            // setting changing.
            observeDockManager(ctx, *live);
            SettingsModel &page = *live;
            std::vector<ui::Node> sections;
            sections.push_back(probeFrame(showingAndHiding(live), "behaviour.autohide"));
            sections.push_back(probeFrame(fullScreen(live), "behaviour.fullscreen"));
            sections.push_back(probeFrame(cameraHousing(live), "behaviour.cameraHousing"));
            sections.push_back(probeFrame(
                SettingsSection{
                    StringTables::lookup("Apps"),
                    std::nullopt,
                    {behaviourToggle(page, "Show running apps that are not in the dock",
                                     "They appear behind the last app of the list for as long as "
                                     "they run.",
                                     &DockSettings::showRunningApps, "showRunningApps"),
                     behaviourToggle(page, "Animate opening apps",
                                     "The icon bounces while its app starts.",
                                     &DockSettings::bounceOnLaunch, "bounceOnLaunch")}},
                "behaviour.apps"));
            sections.push_back(probeFrame(SettingsSection{StringTables::lookup("Keyboard shortcut"),
                                                          std::nullopt, shortcutSection(live)},
                                          "behaviour.shortcuts"));
            // Outside the sandbox the section is always drawn. The cast yields null for a backend
            // without launcher services, and launcherSection() then draws its inactive form.
            if (!live->state().environment().sandboxed()) {
                sections.push_back(probeFrame(
                    SettingsSection{StringTables::lookup("Launcher"), std::nullopt,
                                    launcherSection(live, dynamic_cast<LauncherSettingsBackend *>(
                                                              &live->backend()))},
                    "behaviour.launcher"));
            }
            sections.push_back(probeFrame(
                SettingsSection{
                    StringTables::lookup("Displays"),
                    std::nullopt,
                    {behaviourToggle(page, "Give new displays a dock automatically",
                                     "A display that Moorlane sees for the first time gets a dock "
                                     "at the bottom. Off: it stays empty until you add a dock "
                                     "there under “Docks”.",
                                     &DockSettings::addDockForNewDisplays,
                                     "addDockForNewDisplays")}},
                "behaviour.displays"));
            // The features' sections, in the order they were registered.
            for (const SettingsExtension &extension : registry->sections(SettingsPage::behaviour)) {
                // An extension can be registered for the page without a function that makes a
                // section; calling an empty one would throw. Each section carries the id of its
                // extension, so its identity does not rest on its place in the list.
                if (extension.makeSection) {
                    sections.push_back(extension.makeSection(*live).id(extension.id));
                }
            }
            // Added after the extensions' sections so that restoring the defaults stays at the
            // bottom of the page, however many features register.
            sections.push_back(probeFrame(FactoryValuesSection{live, SettingsPage::behaviour},
                                          "behaviour.defaults"));
            return PageScaffold{title(SettingsPage::behaviour), subtitle(SettingsPage::behaviour),
                                std::move(sections)};
        });
}

} // namespace moorlane
