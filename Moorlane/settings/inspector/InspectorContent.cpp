/*
 * Builds the part of the inspector where a dock's content source is chosen: the macOS Dock, the
 * shared list or a list of its own. The stored flags are reduced to one source, which marks a
 * radio choice, while the line under each choice depends on those flags and on the current access
 * to the system Dock. A pick goes through the binding to the model's state. Under the choices come
 * the connection steps while access is missing, and an import row for a dock on the shared list.
 * The callbacks that edit the model hold it weakly, so a leftover control neither keeps it alive
 * nor acts after it is gone.
 */
#include "Moorlane/settings/inspector/DockInspector.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/inspector/InspectorParts.h"
#include "Moorlane/support/DockTitles.h"
#include "QuilletUI/SettingsForm.h"

namespace moorlane {

namespace {

using Access = SystemDockMirror::Access;

// The mirror flag wins over the own-items flag: a dock with both set counts as macOSDock, and its
// own-items flag matters again once mirroring ends. An unset mirror flag compares unequal to true
// and so counts as not mirroring.
DockContentSource sourceOf(const DockConfig &dock) {
    if (dock.mirrorsSystemDock == true) {
        return DockContentSource::macOSDock;
    }
    return dock.usesOwnItems ? DockContentSource::own : DockContentSource::shared;
}

// Both states mean the Dock cannot be read until the user acts; preferences and connected need no
// steps.
bool needsConnection(Access access) {
    return access == Access::notConnected || access == Access::lost;
}

// One choice of the radio group: its mark, its title and the line that explains it.
ui::Node radioChoice(const std::string &title, const std::string &subtitle, bool selected,
                     std::function<void()> choose) {
    // The circle is hidden from accessibility because the button itself carries the same
    // information: the title as label, the selection as value and the subtitle as hint.
    return ui::button(
               ui::hstack({.align = ui::Alignment::top, .spacing = 8},
                          ui::image(selected ? "largecircle.fill.circle" : "circle")
                              .foreground(selected ? ui::Shade::accent : ui::Shade::secondary)
                              .accessibilityHidden(),
                          SettingsLabel{title, subtitle}),
               std::move(choose))
        .buttonStyle(ui::ButtonStyle::plain)
        .accessibilityLabel(title)
        .accessibilityValue(selected ? "selected" : "")
        .accessibilityHint(subtitle);
}

} // namespace

// Reading looks the dock up in the model each time, so the result follows edits made after this
// inspector was built. The captured copy answers when the model is gone or the dock no longer
// exists. Writing needs just the id and does nothing without a model.
ui::Binding<DockContentSource> DockInspector::contentChoice() const {
    const std::weak_ptr<SettingsModel> weak = model;
    return {[weak, dock = dock] {
                const auto live = weak.lock();
                const std::optional<DockConfig> found =
                    live ? live->state().settings().dock(dock.id) : std::nullopt;
                return sourceOf(found.value_or(dock));
            },
            [weak, id = dock.id](const DockContentSource &source) {
                if (const auto live = weak.lock()) {
                    live->state().chooseContent(source, id);
                }
            }};
}

// Explains what choosing the source would do from the dock's present state, so the same choice
// reads differently before and after it is made.
std::string DockInspector::subtitle(DockContentSource source) const {
    const bool mirror = dock.mirrorsSystemDock == true;
    const bool own = dock.usesOwnItems;
    switch (source) {
    case DockContentSource::macOSDock:
        switch (model->state().systemDockAccess()) {
        case Access::preferences:
        case Access::connected:
            return StringTables::lookup("Shows exactly the apps, folders and files of your macOS "
                                        "Dock in its order and follows every change there. Here "
                                        "it can only be viewed.");
        case Access::notConnected:
            return StringTables::lookup("This edition may read your macOS Dock only after you "
                                        "allow it once. Follow the steps below.");
        case Access::lost:
            return StringTables::lookup(
                "Moorlane can no longer read your macOS Dock. Connect it again below.");
        }
        // Keeps an access value outside the cases above from falling through into the text for the
        // shared list.
        return {};
    case DockContentSource::shared:
        // Holds while the dock shows its own list, so switching to shared would set that list
        // aside. With both flags set the dock is mirroring, and the general text below applies.
        if (own && !mirror) {
            return formatText("Shows the shared list. This dock’s own list is kept and comes back "
                              "when you choose “%@” again.",
                              {title(DockContentSource::own)});
        }
        return StringTables::lookup("Shows the list that all docks with this choice share. A "
                                    "change appears in all of them.");
    case DockContentSource::own:
        // The own list is the one on show now. The later branches describe what a switch to it
        // would bring, so this test has to come first.
        if (own && !mirror) {
            return StringTables::lookup("Has its own list, independent of the other docks.");
        }
        // A list is already stored though another source is shown, so it returns instead of a
        // fresh copy being made. Tested before the two copy texts, which hold just for a dock
        // without such a list.
        if (dock.ownTabs.isInitialized()) {
            return StringTables::lookup("Shows its own list again – the one it had before.");
        }
        // The copy comes from the macOS Dock if the dock mirrors it and it can be read; a mirror
        // without access gets the shared list's text below.
        if (mirror && model->state().canReadSystemDock()) {
            return StringTables::lookup("Gets its own list, independent of the other docks. It "
                                        "starts as a copy of your macOS Dock.");
        }
        return StringTables::lookup("Gets its own list, independent of the other docks. It starts "
                                    "as a copy of the shared list.");
    }
    return {};
}

ui::Node DockInspector::contentSection() const {
    const SettingsModelState &state = model->state();
    const ui::Binding<DockContentSource> choice = contentChoice();
    // The marked choice comes from the model's present state, whereas the subtitles and the import
    // row below use the dock copy this inspector holds.
    const DockContentSource current = choice.get();
    std::vector<ui::Node> choices;
    for (const DockContentSource source :
         {DockContentSource::macOSDock, DockContentSource::shared, DockContentSource::own}) {
        choices.push_back(radioChoice(title(source), subtitle(source), source == current,
                                      [choice, source] { choice.set(source); }));
    }
    std::vector<ui::Node> rows;
    rows.push_back(inspector::column(8, std::move(choices))
                       .accessibilityLabel(StringTables::lookup("What does this dock show?")));
    // Depends on access alone, not on the current choice, so the steps also appear under a dock
    // that shows the shared list or its own.
    if (needsConnection(state.systemDockAccess())) {
        rows.push_back(SystemDockConnectionSteps{model, dock.id});
    }
    // The import replaces the shared list, so it is offered just where that list is on show and
    // the system Dock can be read.
    if (dock.mirrorsSystemDock != true && !dock.usesOwnItems && state.canReadSystemDock()) {
        const std::weak_ptr<SettingsModel> weak = model;
        rows.push_back(SettingsRow{
            StringTables::lookup("Copy from the macOS Dock"),
            formatText("Replaces the shared list once with the items of your macOS Dock. You are "
                       "asked first; “%@” takes it back.",
                       {StringTables::lookup("Undo")}),
            ui::button(StringTables::lookup("Import…"), [weak] {
                if (const auto live = weak.lock()) {
                    live->state().importFromSystemDock(std::nullopt);
                }
            })});
    }
    return inspector::column(12, std::move(rows));
}

// Lost access gets the word for restoring it; any other state gets the first-time title.
std::string SystemDockConnectionSteps::buttonTitle() const {
    return StringTables::lookup(model->state().systemDockAccess() == Access::lost
                                    ? "Reconnect"
                                    : "Connect the macOS Dock…");
}

ui::Node SystemDockConnectionSteps::body() const {
    // Fetched once, so the first step quotes exactly the title on the button below it.
    const std::string button = buttonTitle();
    const std::weak_ptr<SettingsModel> weak = model;
    std::vector<ui::Node> rows;
    rows.push_back(inspector::caption(StringTables::lookup(
        "In this edition Moorlane may not read the settings of other apps by itself. You allow it "
        "once for this one file; Moorlane only reads it and never changes it.")));
    rows.push_back(GuideSteps{{formatText("Click “%@”.", {button}),
                               StringTables::lookup("The window opens in the right folder. Select "
                                                    "the file “com.apple.dock.plist” there."),
                               formatText("Click “%@”. This dock then shows your macOS Dock and "
                                          "follows every change there.",
                                          {StringTables::lookup("Connect")})},
                              true});
    rows.push_back(ui::button(button, [weak, id = dockID] {
        if (const auto live = weak.lock()) {
            live->state().connectSystemDock(id);
        }
    }));
    return inspector::column(10, std::move(rows))
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
        .padding({0, 20, 0, 0});
}

} // namespace moorlane
