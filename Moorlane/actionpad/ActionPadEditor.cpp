/*
 * Builds the view tree of the sheet and runs the work that starts with it. ActionPadEditor::view
 * wraps editorBody in a component keyed by the request's id, and editorBody lays out the sheet
 * from the model's settings and four view states. When the sheet appears, appeared settles the
 * intro and sends the folder scan to a worker pool, whose result returns through the main loop
 * into the apps state. appList turns that state and the search text into rows, and a click on a
 * row goes through addApp to the model.
 */
#include "Moorlane/actionpad/ActionPadEditor.h"
#include "Moorlane/actionpad/ModelObservation.h"

#include "Moorlane/actionpad/StreamDeckTiles.h"
#include "Moorlane/launcher/LauncherPanelController.h"
#include "Moorlane/launcher/LauncherSearch.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/items/SelectedDockPreview.h"
#include "Moorlane/support/HomeFolderPath.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsControls.h"
#include "foundation/TextHygiene.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/WorkerPool.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/TreePainter.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace moorlane {

namespace {

// Handles to the sheet's view states, passed around by value. Button handlers, the scan job and
// its reply each hold a copy, and setting a value through a copy reaches the same sheet.
struct EditorStates {
    ui::State<ActionPadEditor::Pane> pane;
    ui::State<std::string> query;
    // No value means the scan has not reported yet, which appList shows as a progress indicator.
    // An empty list means it is over, or could not run, and there is nothing to show.
    ui::State<std::optional<std::vector<LauncherEntry>>> apps;
    ui::State<bool> showsIntro;
};

// Puts a path into one spelling so that two can be compared as text: "/Applications/./Notes.app/"
// becomes "/Applications/Notes.app". lexically_normal keeps a trailing slash, so the loop takes it
// off, but a lone "/" stays. The disk is not consulted, so a symbolic link and its target remain
// different.
std::string standardised(const Path &path) {
    std::string text = path.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// The applications at the top level of the list the pad shows; members of groups do not count.
std::set<std::string> presentApps(const DockSettings &settings, const Uuid &dockID) {
    std::set<std::string> present;
    for (const DockItem &item : settings.layout(dockID).items) {
        if (item.kind == DockItemKind::app && item.path) {
            // Has to be spelled by the same function as the lookup in appList, or an application
            // already on the pad would be offered again.
            present.insert(standardised(Path(*item.path)));
        }
    }
    return present;
}

// Once per shown sheet: the intro unless it was shown before on this machine, and the scan of
// the application folders off the main thread.
void appeared(EditorStates states, const std::shared_ptr<SettingsModel> &model,
              const ActionPadEditor::Roots &roots) {
    platform::UserDefaults *defaults = model->defaults;
    // Without a defaults store this stays false, so the intro shows on each appearance.
    bool shown = false;
    if (defaults) {
        const auto stored = defaults->value(ActionPadEditor::introShownKey);
        // The type is checked before get<bool>, which throws for a JSON value that is not a
        // boolean. Such a value counts as not shown.
        shown = stored && stored->is_boolean() && stored->get<bool>();
        // Written after the read above, which would otherwise find its own mark. It is set as soon
        // as the sheet appears, so the intro counts as shown however the user leaves it.
        defaults->set(ActionPadEditor::introShownKey, true);
    }
    states.showsIntro.set(!shown);

    // The roots callback runs here, on the calling thread. The worker gets the finished list of
    // strings and never calls back into the callback.
    const std::vector<std::string> folders =
        roots ? roots() : LauncherPanelController::defaultApplicationRoots();
    platform::Platform &platform = platform::Platform::current();
    if (!platform.queues || !platform.mainLoop || !platform.files) {
        // With no way to scan, the state still gets a list, an empty one. Left without a value, it
        // would keep the progress indicator up for good.
        states.apps.set(std::vector<LauncherEntry>{});
        return;
    }
    // The job captures plain pointers and owns neither object, so the loop and the file access
    // have to outlive it.
    platform::MainLoop *loop = platform.mainLoop.get();
    platform::Files *files = platform.files.get();
    platform.queues->pool("Moorlane.actionpad-apps", 1, 2)
        ->submit([states, folders, loop, files]() mutable {
            std::vector<LauncherEntry> found = LauncherSearch::installedApps(folders, {}, *files);
            // The worker doesn't touch the view state itself. It posts the result to the main
            // loop, because view states belong to the main thread.
            loop->post([states, found = std::move(found)]() mutable {
                states.apps.set(std::move(found));
            });
        });
}

// Runs on a click in the list. The item is made from the path and appended to the content the pad
// shows at that moment, which is asked for here and not when the row was built. If the model
// refuses the item, nothing is announced.
void addApp(SettingsModel &model, const Path &url, const Uuid &dockID) {
    const DockItem item = ItemFactory::item(url);
    if (!model.appendStreamDeckItem(item, dockID, model.shownContent(dockID))) {
        return;
    }
    // An item without a name, or with an empty one, is announced by its file name, for example
    // "Notes.app".
    const std::string name =
        item.name && !item.name->empty() ? *item.name : url.filename().native();
    model.announce(formatText("Added: %@", {name}));
}

// Builds the application rows from the scan result, the search text and the items already on the
// pad. It runs again with each rebuild of the sheet, so the check marks follow the settings handed
// in.
ui::Node appList(EditorStates states, const std::shared_ptr<SettingsModel> &model,
                 const DockSettings &settings, const Uuid &dockID) {
    const std::optional<std::vector<LauncherEntry>> &apps = states.apps.get();
    if (!apps) {
        return ui::progress()
            .accessibilityLabel(StringTables::lookup("Loading…"))
            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
    }
    const std::set<std::string> present = presentApps(settings, dockID);
    const std::vector<LauncherEntry> shown = LauncherSearch::results(*apps, states.query.get());
    // Copies of one application in several folders share a title: those rows name their folder.
    std::map<std::string, int> sharing;
    // Counted over the entries that passed the search, so a copy the search has left out does not
    // make the remaining one name its folder.
    for (const LauncherEntry &entry : shown) {
        if (std::holds_alternative<LauncherEntry::AppTarget>(entry.target)) {
            ++sharing[entry.title];
        }
    }
    std::vector<ui::Node> rows;
    for (const LauncherEntry &entry : shown) {
        const auto *app = std::get_if<LauncherEntry::AppTarget>(&entry.target);
        // Search results can have other targets than applications; those get no row, as they were
        // not counted above either.
        if (app == nullptr) {
            continue;
        }
        const bool isPresent = present.count(standardised(app->bundle)) != 0;
        // A copy of the path, because the click handler outlives this loop and the list it walks.
        const Path url = app->bundle;
        std::string title = entry.title;
        ui::Node name = ui::text(entry.title);
        // With Notes in /Applications and in /Applications/Old, both rows get a second line with
        // their folder, and the spoken title becomes "Notes, /Applications" for the first. A title
        // that occurs once stays as it is.
        if (sharing[entry.title] > 1) {
            const std::string folder =
                TextHygiene::clean(homeAbbreviated(url.parent_path().native()));
            title = entry.title + ", " + folder;
            name = ui::vstack({.align = ui::Alignment::leading, .spacing = 1}, std::move(name),
                              ui::text(folder)
                                  .font(ui::TextStyle::caption)
                                  .foreground(ui::Shade::secondary)
                                  .lineLimit(1)
                                  .truncation(ui::Truncation::middle));
        }
        ui::Node label = ui::hstack(
            {.align = ui::Alignment::center, .spacing = 8}, std::move(name), ui::spacer(),
            ui::image(isPresent ? "checkmark.circle.fill" : "plus.circle")
                .foreground(isPresent ? ui::Shade::accent : ui::Shade::secondary)
                .accessibilityHidden());
        // A present application keeps its row but can't be clicked, so the list does not add the
        // same path a second time. The row's id is the path, since titles can repeat. The state
        // shown by the hidden symbol is spoken through the label.
        rows.push_back(
            ui::button(std::move(label), [model, url, dockID] { addApp(*model, url, dockID); })
                .buttonStyle(ui::ButtonStyle::plain)
                .contentShape("rectangle")
                .disabled(isPresent)
                .accessibilityLabel(isPresent ? formatText("Added: %@", {title}) : title)
                .accessibilityHint(isPresent ? std::string() : StringTables::lookup("Add App"))
                .id(url.native()));
    }
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 4}, std::move(rows))
        .anchor("actionPad.editor.apps");
}

ui::Node editorBody(ui::Context &context, const std::shared_ptr<SettingsModel> &model,
                    const ActionPadEditorRequest &request, const ActionPadEditor::Roots &roots) {
    observeModel(context, *model);
    // The second arguments are the starting values: the applications pane, an empty search, no
    // scan result and no intro. The intro stays hidden until appeared has looked up whether it was
    // shown before.
    EditorStates states{
        context.state<ActionPadEditor::Pane>("pane", ActionPadEditor::Pane::apps),
        context.state<std::string>("query", {}),
        context.state<std::optional<std::vector<LauncherEntry>>>("apps", std::nullopt),
        context.state<bool>("showsIntro", false),
    };
    // One copy of the settings serves the whole pass, so the pad looked up below and the items
    // appList marks as present belong to the same state.
    const DockSettings settings = model->settings();
    std::vector<ui::Node> content;
    content.push_back(ui::hstack(
        {.align = ui::Alignment::top},
        ui::text(StringTables::lookup("Action Pad"))
            .font(ui::TextStyle::title2)
            .fontWeight(platform::FontWeight::semibold)
            .accessibilityHeading()
            .probe("actionPad.editor.title"),
        ui::spacer(),
        ui::button(ui::image("questionmark.circle"),
                   [states]() mutable { states.showsIntro.set(!states.showsIntro.get()); })
            .buttonStyle(ui::ButtonStyle::borderless)
            .help(StringTables::lookup("Help"))
            .accessibilityLabel(StringTables::lookup("Help"))));
    // Two ways lead here: appeared on the first showing, and the help button, which toggles the
    // same state and so can also close the intro again.
    if (states.showsIntro.get()) {
        content.push_back(
            ui::vstack({.align = ui::Alignment::leading, .spacing = 8},
                       ui::Node(InfoNote{StringTables::lookup(
                                             "An Action Pad is a small panel on your screen for "
                                             "the apps and actions you use most. Click an app or "
                                             "an action below to add it. You can change the tiles "
                                             "later in the Action Pad’s settings."),
                                         InfoNote::Kind::info}),
                       ui::button(StringTables::lookup("OK"),
                                  [states]() mutable { states.showsIntro.set(false); })
                           .anchor("actionPad.intro.ok"))
                .transition("opacity")
                .anchor("actionPad.intro"));
    }
    if (const auto dock = settings.dock(request.dockID)) {
        const ActionPadEditor::Pane pane = states.pane.get();
        content.push_back(SelectedDockPreview::view(model, *dock));
        content.push_back(ActionPadOrientationRow::view(model, *dock));
        // The bar gets the current pane as a plain value. A choice only sets the pane state, and
        // the next pass builds the bar and the list below it from that.
        ChoiceBar<ActionPadEditor::Pane> panes{
            .label = StringTables::lookup("Add"),
            .options = {{ActionPadEditor::Pane::apps, StringTables::lookup("Apps")},
                        {ActionPadEditor::Pane::tiles,
                         StringTables::lookup("Actions and information")}},
            .selection = pane,
            .select = [states](ActionPadEditor::Pane chosen) mutable { states.pane.set(chosen); }};
        content.push_back(panes);
        // The search field stays above the list it filters, outside the area that scrolls; the
        // area keeps room around its content for the focus rings of the controls in it, which
        // it would cut at its edges otherwise.
        if (pane == ActionPadEditor::Pane::apps) {
            // The field writes to the query state that appList filters by. The text lives in the
            // state and not in the field, so it is still there after a visit to the other pane.
            content.push_back(ui::textField(StringTables::lookup("Search"), states.query.binding())
                                  .accessibilityLabel(StringTables::lookup("Search")));
        }
        const double ringRoom = ui::TreePainter::focusRingOutset;
        content.push_back(
            ui::scroll((pane == ActionPadEditor::Pane::tiles
                            ? StreamDeckTiles::view(model, *dock).padding({.trailing = 8})
                            : appList(states, model, settings, request.dockID))
                           .padding(ringRoom))
                .frame({.height = 220}));
    }
    std::vector<ui::Node> sheet;
    // What is above the buttons scrolls within the sheet when it is taller than the room left
    // (the intro and the preview take much of it), so that the buttons stay inside the sheet.
    sheet.push_back(
        ui::scroll(ui::vstack({.align = ui::Alignment::leading, .spacing = 14}, std::move(content))
                       .padding({.top = 20, .leading = 20, .bottom = 14, .trailing = 20}))
            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
            .layoutPriority(1)
            .anchor("actionPad.editor.content"));
    sheet.push_back(ui::divider());
    // Both buttons make the same call, with true for Cancel and false for OK. Neither has anything
    // to collect, since the additions are in the model by then.
    sheet.push_back(ui::hstack({.align = ui::Alignment::center}, ui::spacer(),
                               ui::button(StringTables::lookup("Cancel"),
                                          [model] { model->finishActionPadEditor(true); })
                                   .keyboardShortcut(ui::ShortcutRole::cancelAction)
                                   .probe("actionPad.editor.cancel"),
                               ui::button(StringTables::lookup("OK"),
                                          [model] { model->finishActionPadEditor(false); })
                                   .keyboardShortcut(ui::ShortcutRole::defaultAction)
                                   .probe("actionPad.editor.ok"))
                        .padding({.top = 14, .leading = 20, .bottom = 14, .trailing = 20}));
    // The scan starts from onAppear and not from the body, which runs again on changes and would
    // start another scan each time.
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 0}, std::move(sheet))
        .frame(ActionPadEditor::size.width, ActionPadEditor::size.height)
        .onAppear([states, model, roots] { appeared(states, model, roots); });
}

} // namespace

ui::Node ActionPadEditor::view(std::shared_ptr<SettingsModel> model, ActionPadEditorRequest request,
                               Roots roots) {
    // Read before the request is moved into the closure below; afterwards the request would be in
    // a moved-from state.
    const std::string id = request.id.text();
    return ui::component("actionPadEditor",
                         [model = std::move(model), request = std::move(request),
                          roots = std::move(roots)](ui::Context &context) {
                             return editorBody(context, model, request, roots);
                         })
        .id(id);
}

} // namespace moorlane
