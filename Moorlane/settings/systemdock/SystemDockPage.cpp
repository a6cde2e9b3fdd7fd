/*
 * Builds the settings page of the macOS Dock as a list of sections read from the model's current
 * state. SystemDockPage::body() observes the model and puts the list together anew on each build;
 * the functions before it return the rows of one section each. Where a capability is unavailable,
 * a row giving the reason takes the place of the control. Toggles write through the model's
 * bindings, and buttons go through weak pointers that do nothing once the model is gone. Requests
 * for a permission pass through the shared SystemDockPageHooks, which must be filled in for a
 * press to have an effect.
 */
#include "Moorlane/settings/systemdock/SystemDockPage.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/settings/pages/HelperText.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/systemdock/AutomationPermissionRow.h"
#include "Moorlane/settings/systemdock/PinDisplaySection.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"

#include <algorithm>

namespace moorlane {

namespace {

std::string phrase(std::string_view key) { return StringTables::lookup(key); }

// Takes a node and not a string, so that a font or caption style can be put on the text first, as
// captionLine() and modeBlock() do.
ui::Node flowing(ui::Node text) {
    return std::move(text)
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

ui::Node captionLine(std::string text) {
    return flowing(settingsCaptionStyle(ui::text(std::move(text))));
}

ui::Node leadingColumn(double spacing, std::vector<ui::Node> parts) {
    return ui::vstack({.align = ui::Alignment::leading, .spacing = spacing}, std::move(parts))
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

// The title is a key that is looked up here, so callers pass it untranslated, unlike the rows,
// whose texts are already finished.
ui::Node titled(std::string_view title, std::vector<ui::Node> rows, const char *probe) {
    return probeFrame(SettingsSection{phrase(title), std::nullopt, std::move(rows)}, probe);
}

// The plan is empty until Moorlane has found out where the macOS Dock is; title and reason then
// fall back to neutral texts. An accepted overlap adds a third line to the usual two.
ui::Node modeBlock(const SettingsModelState &state) {
    const std::optional<Coexistence::Plan> &plan = state.coexistence();
    std::vector<ui::Node> lines;
    lines.push_back(flowing(
        settingsFont(ui::text(SystemDockPage::modeTitle(plan)), 13, platform::FontWeight::medium)));
    lines.push_back(
        captionLine(plan ? DockManager::text(plan->reason)
                         : phrase("Moorlane is still looking where the macOS Dock is.")));
    if (plan && plan->overlapAccepted) {
        lines.push_back(captionLine(phrase("“Step aside where the macOS Dock is visible” is off: "
                                           "a dock of Moorlane may lie on the macOS Dock.")));
    }
    return leadingColumn(2, std::move(lines));
}

ui::Node desktopAndDockSettings(const std::weak_ptr<SettingsModel> &weak) {
    return ui::button(phrase("Open Desktop & Dock Settings"), [weak] {
        if (const auto live = weak.lock()) {
            live->backend().openDesktopAndDockSettings();
        }
    });
}

// What the user can do in System Settings where the application may not hide the macOS Dock.
ui::Node sandboxGuide(const std::weak_ptr<SettingsModel> &weak) {
    return leadingColumn(
        10,
        {flowing(ui::text(phrase("You can do it yourself in System Settings › Desktop & Dock:"))),
         GuideSteps{{phrase("To see only Moorlane: turn on “Automatically hide and show the "
                            "Dock”."),
                     phrase("To keep both: choose “Left” or “Right” under “Position on "
                            "screen” and put the docks of Moorlane at the other edges.")},
                    false},
         desktopAndDockSettings(weak)});
}

// Returns one of two sets of rows. If the Dock cannot be controlled, these are the reason and the
// guide for doing it by hand, two rows in all. Otherwise they are the toggle, the button that
// brings the Dock back and, in one case, a tip.
std::vector<ui::Node> visibilityRows(const std::shared_ptr<SettingsModel> &model,
                                     bool helperActive) {
    const SettingsModelState &state = model->state();
    const std::weak_ptr<SettingsModel> weak = model;
    const std::string title = phrase("Hide the macOS Dock while Moorlane is running");
    const std::string subtitle =
        phrase("Moorlane turns on the automatic hiding of the macOS Dock and restarts it once – "
               "only the Dock, not your Mac. When you quit Moorlane, the previous setting comes "
               "back.");
    // Asks usable(), while importRows() asks availability() for what the application can do by
    // itself. The two questions differ where the helper is concerned, so they should not be
    // swapped.
    const Availability control = state.environment().usable(Capability::systemDockControl);
    std::vector<ui::Node> rows;
    // Only this kind takes the controls away; with any other kind the toggle and the button are
    // shown.
    if (control.kind() == Availability::Kind::unavailable) {
        rows.push_back(
            AvailabilityRow{title, subtitle, control, Capability::systemDockControl, helperActive});
        rows.push_back(sandboxGuide(weak));
        return rows;
    }
    // The binding pairs the member with its name as a string. Both have to mean the same setting,
    // so they must be changed together.
    rows.push_back(ToggleRow{
        title, subtitle, std::nullopt,
        model->binding(SettingsField<bool>{&DockSettings::hideSystemDock, "hideSystemDock"})});
    // Shown whether or not the hiding is switched on, because the Dock may have stayed hidden
    // after a crash. The callback asks the state to restore the Dock and does not write the
    // setting itself. The button's visible text is short, so its accessibility label says in full
    // what is brought back.
    rows.push_back(SettingsRow{
        phrase("Bring the macOS Dock back now"),
        phrase("If the macOS Dock ever stays hidden – after a crash of Moorlane, for example – "
               "this button brings it back: it turns hiding off and restarts only the macOS "
               "Dock. Your open apps and windows stay as they are. Quitting Moorlane brings it "
               "back as well."),
        ui::button(phrase("Bring Back"), [weak] {
            if (const auto live = weak.lock()) {
                live->state().restoreSystemDock();
            }
        }).accessibilityLabel(phrase("Bring the macOS Dock back now"))});
    // The tip needs both conditions: with hiding on and the login item off there are three rows,
    // with both on there are two.
    if (state.settings().hideSystemDock && !state.loginItemEnabled()) {
        rows.push_back(InfoNote{phrase("Tip: turn on “Open at login” under “General”. Should your "
                                       "Mac restart while the macOS Dock is hidden, Moorlane is "
                                       "then running again right away."),
                                InfoNote::Kind::info});
    }
    return rows;
}

// No capability is asked here, unlike in the rows for hiding and importing: the toggle only
// decides how Moorlane's own docks behave.
std::vector<ui::Node> coexistenceRows(const std::shared_ptr<SettingsModel> &model) {
    return {
        ToggleRow{
            phrase("Step aside where the macOS Dock is visible"),
            phrase("At an edge where the macOS Dock is showing or slides in, Moorlane shows "
                   "no dock of its own – so two docks never lie on top of each other. Under "
                   "“Docks” such a dock is drawn dashed and says why it is not visible."),
            std::nullopt,
            model->binding(SettingsField<bool>{&DockSettings::avoidSystemDock, "avoidSystemDock"})},
        InfoNote{phrase("The macOS Dock can change displays: when it sits at the bottom, it moves "
                        "to the display at whose lower edge you push the pointer downwards. "
                        "Moorlane notices that, makes room there and shows its own dock again "
                        "where the macOS Dock has left."),
                 InfoNote::Kind::info},
        InfoNote{phrase("If your macOS Dock hides automatically, your dock at its edge stays "
                        "visible and is hidden only while the macOS Dock slides in."),
                 InfoNote::Kind::info}};
}

std::vector<ui::Node> importRows(const std::shared_ptr<SettingsModel> &model) {
    const std::string title = phrase("Import the items of the macOS Dock");
    // The application's own reading: the helper cannot read the macOS Dock's items for it.
    const Availability read = model->state().environment().availability(Capability::systemDockRead);
    if (read.kind() == Availability::Kind::unavailable) {
        // Neither a capability nor the helper's state is passed to this row, in contrast to
        // visibilityRows(), since the helper is no way out here.
        return {AvailabilityRow{
            title, phrase("Replaces the shared list with the apps and folders of the macOS Dock."),
            read, std::nullopt}};
    }
    const std::weak_ptr<SettingsModel> weak = model;
    return {SettingsRow{title,
                        phrase("Replaces the shared list with the apps and folders of the macOS "
                               "Dock. You are asked before anything is replaced."),
                        ui::button(phrase("Import…"), [weak] {
                            if (const auto live = weak.lock()) {
                                // The callback starts the import without a question of its own;
                                // the one promised in the subtitle has to come from the call it
                                // makes.
                                live->state().importFromSystemDock(std::nullopt);
                            }
                        })}};
}

// In the sandbox a single note replaces the list, and no permission is looked at. Both results
// carry the same probe name, so the section is found under it either way.
ui::Node permissionSection(const std::shared_ptr<SettingsModel> &model) {
    const SettingsModelState &state = model->state();
    if (state.environment().sandboxed()) {
        return probeFrame(
            SettingsSection{phrase("Permissions"),
                            std::nullopt,
                            {InfoNote{phrase("This edition from the Mac App Store runs in the App "
                                             "Sandbox. It asks for no permission: what the "
                                             "sandbox does not allow is shown greyed out with the "
                                             "reason."),
                                      InfoNote::Kind::info}}},
            "systemDock.permissions");
    }
    std::vector<ui::Node> rows;
    for (const Permission permission : SystemDockPage::permissionsToShow(
             state.environment().permissionsInUse(state.settings()))) {
        // The raw value gives each row an identity that does not depend on its position. When a
        // permission comes into use and its row is inserted between two others, those keep their
        // own identity.
        rows.push_back(
            SystemDockPage::permissionRow(model, permission).id(std::string(rawValue(permission))));
    }
    return probeFrame(SettingsSection{phrase("Permissions"),
                                      phrase("Every permission is optional. The status updates by "
                                             "itself once you granted it."),
                                      std::move(rows)},
                      "systemDock.permissions");
}

} // namespace

// One object for the whole process, made on the first call. Permission rows read it when pressed,
// so a hook set after the page was built still takes effect.
SystemDockPageHooks &SystemDockPageHooks::shared() {
    static SystemDockPageHooks hooks;
    return hooks;
}

// No plan gives the neutral title. Only the avoid mode is described as stepping aside; any other
// mode reads as replacing the macOS Dock.
std::string SystemDockPage::modeTitle(const std::optional<Coexistence::Plan> &plan) {
    if (!plan) {
        return phrase("macOS Dock");
    }
    return plan->mode == Coexistence::Mode::avoid
               ? phrase("Moorlane steps aside for the macOS Dock")
               : phrase("Moorlane replaces the macOS Dock");
}

// Accessibility comes first even when it is not in use. The others follow the order of allCases()
// and not that of the argument, and a permission listed twice there still gives one row. An empty
// list gives accessibility alone; a list holding only automationFinder gives accessibility and
// then automationFinder.
std::vector<Permission> SystemDockPage::permissionsToShow(const std::vector<Permission> &inUse) {
    std::vector<Permission> shown{Permission::accessibility};
    for (const Permission permission : allCases<Permission>()) {
        if (permission != Permission::accessibility &&
            std::find(inUse.begin(), inUse.end(), permission) != inUse.end()) {
            shown.push_back(permission);
        }
    }
    return shown;
}

ui::Node SystemDockPage::permissionRow(const std::shared_ptr<SettingsModel> &model,
                                       Permission permission) {
    const std::weak_ptr<SettingsModel> weak = model;
    // The designated initializers have to stay in the order in which PermissionServices declares
    // its members, or this does not compile.
    PermissionServices services{.isGranted =
                                    [weak](Permission asked) {
                                        const auto live = weak.lock();
                                        // Once the model is gone, each permission counts as not
                                        // granted.
                                        return live && live->state().isGranted(asked);
                                    },
                                .ask =
                                    [](Permission asked) {
                                        // The hook is fetched at the moment of the press and may
                                        // be empty, in which case the press does nothing.
                                        if (const auto &ask =
                                                SystemDockPageHooks::shared().askOrOpenSettings) {
                                            ask(asked);
                                        }
                                    },
                                .refreshEnvironment =
                                    [weak] {
                                        if (const auto live = weak.lock()) {
                                            live->refreshEnvironment();
                                        }
                                    }};
    if (permission == Permission::automationFinder) {
        // Its title "Automation" is the row's anchor, which the settings search lists.
        return AutomationPermissionRow{model, permission, std::move(services)};
    }
    // This row works from the services alone, whereas the Finder row above is given the model as
    // well. The services are moved into whichever of the two rows is returned.
    return PermissionRow{permission, std::nullopt, std::move(services)};
}

ui::Node SystemDockPage::body() const {
    return ui::component("SystemDockPage", [weak = std::weak_ptr<SettingsModel>(model),
                                            link = helperLink](ui::Context &ctx) {
        const std::shared_ptr<SettingsModel> model = weak.lock();
        if (!model) {
            return ui::empty();
        }
        // Takes a reference, so it has to come after the check for a missing model. It runs on
        // each build, before the state is read for the sections.
        observeSettingsModel(ctx, *model);
        // A link given to the page goes before the shared one.
        HelperLink &helper = link ? *link : HelperLink::shared();
        // Read once per build, so the visibility rows and the helper section at the end of the
        // list agree about the helper.
        const bool helperActive = helper.isStarted();
        std::vector<ui::Node> sections;
        sections.push_back(titled("Right now", {modeBlock(model->state())}, "systemDock.mode"));
        // Added without a condition: this section decides by itself whether it shows anything, and
        // so keeps its place in the list while the report changes.
        sections.push_back(PinDisplaySection{model});
        sections.push_back(
            titled("Visibility", visibilityRows(model, helperActive), "systemDock.visibility"));
        sections.push_back(titled("Side by side with the macOS Dock", coexistenceRows(model),
                                  "systemDock.coexistence"));
        sections.push_back(titled("Items", importRows(model), "systemDock.items"));
        sections.push_back(permissionSection(model));
        if (helperActive) {
            sections.push_back(probeFrame(HelperSection{helper}, "systemDock.helper"));
        }
        // Extensions follow the page's own sections in the registry's order, and one without a
        // factory is left out. The factory gets the model by reference, which the local strong
        // pointer backs only until this build ends. The extension's id keeps its section
        // recognizable when others come or go.
        for (const SettingsExtension &extension :
             SettingsExtensionRegistry::shared().sections(SettingsPage::systemDock)) {
            if (extension.makeSection) {
                sections.push_back(ui::Node(extension.makeSection(*model)).id(extension.id));
            }
        }
        return ui::Node(PageScaffold{title(SettingsPage::systemDock),
                                     subtitle(SettingsPage::systemDock), std::move(sections)});
    });
}

} // namespace moorlane
