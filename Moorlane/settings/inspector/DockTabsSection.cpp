/*
 * Builds the tab section of the inspector: a row with the shown tab's picker and command menu, the
 * tab bar options, and a button for a new tab. What is drawn comes from a snapshot of the dock's
 * tabs taken during the build, while every action holds the model weakly, looks it up again when
 * it runs and names the dock by ID. Tab changes go through the model's tab commands, the tab bar's
 * visibility through a dock update. Renaming takes two steps: the menu entry records a render
 * context, which opens the dialog, and the dialog's button sends the name together with that
 * context.
 */
#include "Moorlane/settings/inspector/DockTabsSection.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/inspector/InspectorParts.h"
#include "Moorlane/tabs/TabCommand.h"
#include "Moorlane/tiles/TabCopy.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/model/TabError.h"

#include <algorithm>
#include <exception>

namespace moorlane {

namespace {

using ShownTabs = SettingsModelState::ShownTabs;

// The menu lists the colours in this order. A tab whose colour is absent here would show no check
// mark at all, since "No Color" is checked only for a tab without a colour.
constexpr TabColor tabColors[] = {
    TabColor::red,  TabColor::orange, TabColor::yellow, TabColor::green,  TabColor::mint,
    TabColor::teal, TabColor::cyan,   TabColor::blue,   TabColor::indigo, TabColor::purple,
    TabColor::pink, TabColor::brown,  TabColor::gray};

// Wraps a tab command as a menu or button action. The action may outlive the build that made it,
// so it holds the model weakly and does nothing once the model is gone. It passes no render
// context, unlike the rename, which sends the one recorded when its dialog opened.
std::function<void()> runner(const std::weak_ptr<SettingsModel> &model, const Uuid &dockID,
                             TabCommand command) {
    return [model, dockID, command] {
        if (const auto live = model.lock()) {
            live->state().runTabCommand(command, dockID, std::nullopt);
        }
    };
}

// Returns a pointer into the given snapshot, or null when no tab has the ID. The pointer is good
// only while that snapshot lives and its vector is unchanged, so closures copy what they need from
// the tab; tabMenu also relies on it pointing into the vector to work out the tab's position.
const DockTab *findTab(const ShownTabs &tabs, const Uuid &id) {
    const auto found = std::find_if(tabs.tabs.begin(), tabs.tabs.end(),
                                    [&](const DockTab &tab) { return tab.id == id; });
    return found == tabs.tabs.end() ? nullptr : &*found;
}

// Builds the command menu for the shown tab. The check marks and the enabled state of the moves
// are fixed from the snapshot at build time, whereas the commands run later against the live
// model. The rename action is passed in because it needs the dialog state that the row owns.
std::vector<ui::MenuItem> tabMenu(const std::shared_ptr<SettingsModel> &model, const Uuid &dockID,
                                  const ShownTabs &tabs, std::function<void()> rename) {
    const std::weak_ptr<SettingsModel> weak = model;
    const DockTab *shown = findTab(tabs, tabs.shownTabID);
    // The shown tab's colour as a flag and a value: comparing the optional itself in the loop
    // below makes GCC warn of a read it cannot prove initialised.
    const bool coloured = shown && shown->color.has_value();
    // Red is a mere placeholder for a tab without a colour; the check marks test the flag first,
    // so red is not marked by mistake.
    const TabColor color = coloured ? *shown->color : TabColor::red;
    // Without a shown tab the menu falls back to the inherited choice as the checked one.
    const RunningAppsChoice running = shown ? shown->runningApps : RunningAppsChoice::inherit;

    std::vector<ui::MenuItem> colors;
    colors.push_back({.title = StringTables::lookup("No Color"),
                      .action = runner(weak, dockID, TabCommand::setColor(std::nullopt)),
                      .checked = !coloured});
    colors.push_back(ui::menuDivider());
    for (const TabColor each : tabColors) {
        colors.push_back({.title = TabCopy::colorName(each),
                          .action = runner(weak, dockID, TabCommand::setColor(each)),
                          .checked = coloured && color == each});
    }

    const std::string showRunning = StringTables::lookup("Show running apps");
    const std::string hideRunning = StringTables::lookup("Hide running apps");
    std::vector<ui::MenuItem> runningApps;
    // The first argument titles the inheriting choice with what the app-wide setting currently
    // gives: with running apps shown globally, that entry reads as "Show running apps" even though
    // the tab stores no decision of its own.
    for (const auto &choice : inspector::overrideChoices<RunningAppsChoice>(
             model->state().settings().showRunningApps ? showRunning : hideRunning,
             {{RunningAppsChoice::on, showRunning}, {RunningAppsChoice::off, hideRunning}})) {
        if (choice.isDivider()) {
            runningApps.push_back(ui::menuDivider());
            continue;
        }
        // The value is an optional inside an optional: the outer one is read only after dividers
        // are skipped, and an empty inner one means the inheriting choice, which the tab stores as
        // its own enum value.
        const RunningAppsChoice value = choice.value->value_or(RunningAppsChoice::inherit);
        runningApps.push_back({.title = choice.title,
                               .action = runner(weak, dockID, TabCommand::setRunningApps(value)),
                               .checked = running == value});
    }

    std::vector<ui::MenuItem> items;
    items.push_back({.title = StringTables::lookup("New Tab"),
                     .action = runner(weak, dockID, TabCommand::create())});
    items.push_back({.title = StringTables::lookup("Rename Tab…"), .action = std::move(rename)});
    items.push_back(ui::submenu(StringTables::lookup("Tab Color"), std::move(colors)));
    items.push_back(ui::submenu(StringTables::lookup("Running Apps"), std::move(runningApps)));
    items.push_back({.title = StringTables::lookup("Duplicate Tab"),
                     .action = runner(weak, dockID, TabCommand::duplicate())});
    if (shown) {
        // The pointer's distance from the start of the vector is the tab's zero-based index. It is
        // signed so that the target left of the first tab is plainly -1, on an entry that is
        // disabled. With three tabs and the second shown, position is 1 and count 3: left targets
        // 0, right targets 2, and both are enabled; with the last shown, 2 < 2 fails and the right
        // move is disabled.
        const auto position = static_cast<std::int64_t>(shown - tabs.tabs.data());
        const auto count = static_cast<std::int64_t>(tabs.tabs.size());
        // Final positions: moving right by one lands at i + 1.
        items.push_back({.title = StringTables::lookup("Move Tab Left"),
                         .action = runner(weak, dockID, TabCommand::move(position - 1)),
                         .enabled = position > 0});
        items.push_back({.title = StringTables::lookup("Move Tab Right"),
                         .action = runner(weak, dockID, TabCommand::move(position + 1)),
                         .enabled = position < count - 1});
    }
    items.push_back(ui::menuDivider());
    items.push_back({.title = StringTables::lookup("Remove Tab…"),
                     .action = runner(weak, dockID, TabCommand::remove())});
    return items;
}

// Explains the consequence of the tab bar's visibility below its picker, or yields an empty node
// where there is nothing to explain.
ui::Node tabStripNote(const DockSettings &settings, const Uuid &dockID) {
    const std::optional<DockConfig> dock = settings.dock(dockID);
    // The dock's own choice wins over the app-wide one. A dock set to never gets no on-demand note
    // even if the global setting is on demand; a dock without a choice, or one no longer found,
    // follows the global setting.
    const TabStripVisibility effective =
        dock && dock->tabStripVisibility ? *dock->tabStripVisibility : settings.tabStripVisibility;
    if (effective == TabStripVisibility::onDemand) {
        return InfoNote{
            StringTables::lookup("When needed, the tab bar appears while the pointer is "
                                 "on the dock or when you switch tabs. It covers "
                                 "windows instead of taking space.")};
    }
    // This note stands only when both the bar and the switcher are off, for then neither offers a
    // way to change tabs.
    if (effective == TabStripVisibility::never && dock &&
        dock->tabSwitcher == TabSwitcherPlacement::off) {
        return InfoNote{StringTables::lookup("You can still choose tabs from the dock menu.")};
    }
    return ui::empty();
}

ui::Node tabOptionRows(const std::shared_ptr<SettingsModel> &model, const Uuid &dockID) {
    const DockSettings &settings = model->state().settings();
    const std::weak_ptr<SettingsModel> weak = model;
    std::vector<ui::Node> rows;

    const std::string switcher = StringTables::lookup("Tab switcher in Dock");
    rows.push_back(inspector::probed(
        SettingsRow{switcher, std::nullopt,
                    SettingsPicker<TabSwitcherPlacement>{
                        switcher,
                        model->dockBinding(dockID, DockFields::effectiveTabSwitcher,
                                           TabSwitcherPlacement::start),
                        {SettingsChoice<TabSwitcherPlacement>::option(
                             TabSwitcherPlacement::start, StringTables::lookup("At the start")),
                         SettingsChoice<TabSwitcherPlacement>::option(
                             TabSwitcherPlacement::end, StringTables::lookup("At the end")),
                         SettingsChoice<TabSwitcherPlacement>::option(
                             TabSwitcherPlacement::off, StringTables::lookup("Off"))}}},
        "inspector.tabs.switcher"));

    const std::string strip = StringTables::lookup("Show tab bar");
    // An empty optional means that the dock follows the app-wide setting. Reading looks the dock
    // up anew each time, and a vanished model or dock also reads as following. Choosing the
    // inheriting entry writes the empty optional back, which removes the dock's own choice instead
    // of copying the global value into it.
    ui::Binding<std::optional<TabStripVisibility>> selection{
        [weak, dockID]() -> std::optional<TabStripVisibility> {
            const auto live = weak.lock();
            const std::optional<DockConfig> dock =
                live ? live->state().settings().dock(dockID) : std::nullopt;
            return dock ? dock->tabStripVisibility : std::nullopt;
        },
        [weak, dockID](const std::optional<TabStripVisibility> &visibility) {
            inspector::updateDock(weak, dockID, [visibility](DockConfig &dock) {
                dock.tabStripVisibility = visibility;
            });
        }};
    std::vector<std::pair<TabStripVisibility, std::string>> own;
    for (const TabStripVisibility each :
         {TabStripVisibility::always, TabStripVisibility::onDemand, TabStripVisibility::never}) {
        own.emplace_back(each, TabCopy::title(each));
    }
    // The inheriting entry is titled with the global visibility, so the user sees what following
    // it amounts to.
    rows.push_back(inspector::probed(
        SettingsRow{strip, std::nullopt,
                    SettingsPicker<std::optional<TabStripVisibility>>{
                        strip, selection,
                        inspector::overrideChoices(TabCopy::title(settings.tabStripVisibility),
                                                   std::move(own))}},
        "inspector.tabs.stripVisibility"));
    rows.push_back(tabStripNote(settings, dockID));
    return inspector::column(12, std::move(rows));
}

} // namespace

// Decides between one line and two. The required width grows with the clamped text scale: at a
// factor of 1 the detail must be at least 535 wide (535 - 68 = 467), and 534 already gives the
// stacked form.
bool DockTabsRow::isWide(double detailWidth, double textScale) {
    return detailWidth - 68 >= 467 * SettingsTextScale::clamped(textScale);
}

// Wrapped in a component because the rename dialog needs state of its own: an optional context,
// which serves as both the open flag and the target of the rename, and the text being typed.
ui::Node DockTabsRow::view(std::shared_ptr<SettingsModel> model, Uuid dockID) {
    return ui::component("DockTabsRow", [model, dockID](ui::Context &ctx) {
        const std::optional<ShownTabs> found = model->state().shownTabs(dockID);
        if (!found) {
            return ui::empty();
        }
        const ShownTabs &tabs = *found;
        ui::State<std::optional<RenderContext>> renaming =
            ctx.state<std::optional<RenderContext>>("renaming", std::nullopt);
        ui::State<std::string> newName = ctx.state<std::string>("newName", std::string());
        const std::weak_ptr<SettingsModel> weak = model;
        const DockTab *shown = findTab(tabs, tabs.shownTabID);
        const DockTab *primary = findTab(tabs, tabs.primaryTabID);

        // Opens the rename dialog. The name is copied because the shown tab points into this
        // build's local snapshot, which is gone by the time the entry is chosen.
        auto rename = [weak, dockID, renaming, newName,
                       name = shown ? shown->name : std::string()]() mutable {
            const auto live = weak.lock();
            const std::shared_ptr<DockManager> manager = live ? live->manager() : nullptr;
            if (!manager) {
                return;
            }
            try {
                const RenderContext context = manager->renderContext(dockID);
                // The text is filled in before the context is set, since the context is what makes
                // the dialog appear. If the render context cannot be had, neither is touched, no
                // dialog opens, and the model is told of a missing set.
                newName.set(name);
                renaming.set(context);
            } catch (...) {
                live->state().rejectTab(
                    std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)), dockID);
            }
        };

        const std::string shownTab = StringTables::lookup("Shown tab");
        std::vector<ui::Node> texts;
        texts.push_back(settingsAnchor(ui::text(shownTab).fixedSize(false, true), shownTab));
        texts.push_back(
            inspector::caption(formatText("Main tab: “%@” – commands without a tab name use it.",
                                          {primary ? primary->name : std::string()})));
        if (tabs.shared) {
            texts.push_back(inspector::caption(
                StringTables::lookup("Shared tabs – choosing one changes this dock only")));
        }
        ui::Node textBlock =
            inspector::probed(inspector::column(2, std::move(texts)), "inspector.tabs.text");

        std::vector<SettingsChoice<Uuid>> choices;
        for (const DockTab &tab : tabs.tabs) {
            choices.push_back(SettingsChoice<Uuid>::option(tab.id, tab.name));
        }
        ui::Node picker = inspector::probed(
            ui::Node(SettingsPicker<Uuid>{
                         shownTab,
                         {[id = tabs.shownTabID] { return id; },
                          [weak, dockID, current = tabs.shownTabID](const Uuid &chosen) {
                              // Choosing the tab that was already shown at build time sends no
                              // command.
                              const auto live = weak.lock();
                              if (live && chosen != current) {
                                  live->state().runTabCommand(TabCommand::select(chosen), dockID,
                                                              std::nullopt);
                              }
                          }},
                         std::move(choices)})
                .frame({.maxWidth = 200}),
            "inspector.tabs.picker");
        const std::string tabsTitle = StringTables::lookup("Tabs");
        ui::Node menu =
            inspector::probed(ui::Node(SettingsMenu{SettingsMenu::Kind::borderless, tabsTitle,
                                                    tabMenu(model, dockID, tabs, rename)})
                                  .fixedSize()
                                  .help(tabsTitle),
                              "inspector.tabs.menu");

        const double width = ctx.environment().get(detailWidthKey());
        const double scale = ctx.environment().get(settingsTextScaleKey());
        ui::Node row = ui::empty();
        if (isWide(width, scale)) {
            row = ui::hstack(
                {.align = ui::Alignment::center, .spacing = 14},
                std::move(textBlock).frame(
                    {.minWidth = 220, .maxWidth = ui::infinity, .align = ui::Alignment::leading}),
                std::move(picker), std::move(menu));
        } else {
            // Too narrow for one line: the text takes the full width and the controls go beneath
            // it, held at the leading edge by the spacer.
            row = inspector::column(8,
                                    {std::move(textBlock).frame({.maxWidth = ui::infinity,
                                                                 .align = ui::Alignment::leading}),
                                     ui::hstack({.align = ui::Alignment::center, .spacing = 14},
                                                std::move(picker), std::move(menu), ui::spacer())});
        }

        // Bound to the tab shown when the dialog opened: a rename of a tab that changed in the
        // meantime is refused by the model rather than renaming another.
        ui::Binding<bool> presented{[renaming] { return renaming.get().has_value(); },
                                    [renaming](const bool &shownNow) mutable {
                                        // Only closing is acted on. Opening needs a render
                                        // context, which a plain true cannot supply, so it is
                                        // ignored here.
                                        if (!shownNow) {
                                            renaming.set(std::nullopt);
                                        }
                                    }};
        std::vector<ui::Node> stack;
        stack.push_back(std::move(row));
        if (renaming.get()) {
            const std::string renameTab = StringTables::lookup("Rename tab");
            stack.push_back(
                ui::alert(presented, renameTab,
                          StringTables::lookup("An empty name gives the tab its automatic name."),
                          {ui::AlertField{renameTab, newName.binding()}},
                          {ui::AlertButton{StringTables::lookup("Rename"),
                                           [weak, dockID, renaming, newName]() mutable {
                                               const auto live = weak.lock();
                                               // The context is checked again so that a press after
                                               // the dialog has closed renames nothing. It is
                                               // cleared afterwards in either case, which closes
                                               // the dialog even when the model is gone. The name
                                               // is sent as typed, including an empty one.
                                               if (live && renaming.get()) {
                                                   live->state().runTabCommand(
                                                       TabCommand::rename(newName.get()), dockID,
                                                       renaming.get());
                                               }
                                               renaming.set(std::nullopt);
                                           }},
                           ui::AlertButton{StringTables::lookup("Cancel"),
                                           [renaming]() mutable { renaming.set(std::nullopt); },
                                           ui::AlertRole::cancel}}));
        }
        return inspector::column(0, std::move(stack))
            .environment(ui::controlSizeKey(), ui::ControlSize::small)
            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
    });
}

ui::Node DockTabsSection::body() const {
    const std::optional<ShownTabs> tabs = model->state().shownTabs(dock.id);
    // A dock for which the model reports no tabs gets no section at all, not even the button for a
    // new one.
    if (!tabs) {
        return ui::empty();
    }
    std::vector<ui::Node> rows;
    rows.push_back(inspector::probed(DockTabsRow::view(model, dock.id), "inspector.tabs"));
    // Switcher and tab bar settings matter only when there is something to switch between, so a
    // dock with a single tab shows just the tab row and the button.
    if (tabs->tabs.size() >= 2) {
        rows.push_back(tabOptionRows(model, dock.id));
    }
    const std::weak_ptr<SettingsModel> weak = model;
    rows.push_back(
        ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                   inspector::probed(ui::button(ui::label(StringTables::lookup("New Tab"), "plus"),
                                                runner(weak, dock.id, TabCommand::create()))
                                         .fixedSize(),
                                     "inspector.tabs.new"),
                   ui::spacer())
            .environment(ui::controlSizeKey(), ui::ControlSize::small));
    return inspector::probed(
        SettingsSection{StringTables::lookup("Tabs"), std::nullopt, std::move(rows)},
        "inspector.tabsSection");
}

} // namespace moorlane
