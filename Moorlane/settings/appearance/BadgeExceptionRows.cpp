/*
 * Builds the list of apps whose badges are hidden and the menu that extends it. rows() reads the
 * stored bundle IDs, offers apps found in the dock layouts, and adds an entry that opens a file
 * panel; both ways end in hideBadges, while the button on each listed app calls showBadges. The
 * closures hold the model weakly and lock it when they run. The platform workspace supplies names
 * and icons, and where it is null, file names and bundle IDs take their place.
 */
#include "Moorlane/settings/appearance/BadgeExceptionRows.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsForm.h"
#include "core/settings/DockSettings.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <set>
#include <utility>

namespace moorlane {

namespace {

// The stable sort leaves apps whose names compare equal in the order they came in, so their rows
// do not swap places between drawings.
void sortByName(std::vector<BadgeApp> &apps) {
    std::stable_sort(apps.begin(), apps.end(), [](const BadgeApp &a, const BadgeApp &b) {
        return unicode::naturalCompare(a.name, b.name) < 0;
    });
}

std::optional<Path> installedApp(const std::string &bundleID,
                                 const platform::Workspace *workspace) {
    return workspace ? workspace->applicationPath(bundleID) : std::nullopt;
}

// The pointer is borrowed from the platform and can be null, so the functions that receive it
// check it first.
platform::Workspace *currentWorkspace() { return platform::Platform::current().workspace.get(); }

// `app` is copied into the remove closure, since the list it comes from lasts only for the
// drawing. The bundle ID serves as row id, so a row keeps its identity when sorting moves it, and
// as help text, which tells apps of the same name apart.
ui::Node badgeAppRow(const BadgeApp &app, platform::Workspace *workspace,
                     const std::weak_ptr<SettingsModel> &model) {
    std::shared_ptr<const platform::Image> picture =
        BadgeExceptionRows::icon(app.bundleID, workspace);
    std::vector<ui::Node> parts;
    parts.push_back((picture ? ui::image(picture) : ui::image("app.dashed"))
                        .frame(20, 20)
                        .accessibilityHidden());
    parts.push_back(
        ui::text(app.name).lineLimit(1).truncation(ui::Truncation::middle).help(app.bundleID));
    parts.push_back(ui::spacer(4));
    parts.push_back(
        ui::button(ui::image("minus.circle.fill").frame(24, 24).contentShape("rectangle"),
                   [model, app] {
                       if (const std::shared_ptr<SettingsModel> live = model.lock()) {
                           live->state().showBadges(app);
                       }
                   },
                   ui::ButtonRole::destructive)
            .buttonStyle(ui::ButtonStyle::borderless)
            .help(StringTables::lookup("Remove"))
            .accessibilityLabel(formatText("Remove “%@”", {app.name})));
    return ui::hstack({.align = ui::Alignment::center, .spacing = 8}, std::move(parts))
        .accessibilityElement(ui::AccessibilityChildren::contain)
        .id(app.bundleID);
}

} // namespace

// The "Other App…" entry calls whatever this variable holds, at first the platform's panel. A
// replacement should likewise return an empty vector when nothing was chosen.
BadgeExceptionActions::ChooseApps BadgeExceptionActions::chooseApps =
    BadgeExceptionActions::openPanel;

// An app is a directory on disk, so packages must not be treated as directories here: with files
// allowed and folders not, that is what makes an app itself selectable.
platform::OpenPanelOptions BadgeExceptionActions::panelOptions() {
    return {.title = StringTables::lookup("Hide Badges for Apps"),
            .prompt = StringTables::lookup("Hide Badges"),
            .allowedTypes = {"app"},
            .allowsFiles = true,
            .allowsFolders = false,
            .allowsMultiple = true,
            .directory = Path("/Applications"),
            .treatsPackagesAsDirectories = false};
}

// A platform without dialogs and a panel closed without a choice both give an empty vector, which
// the caller takes as nothing to do.
std::vector<Path> BadgeExceptionActions::openPanel() {
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (!dialogs) {
        return {};
    }
    return dialogs->chooseFiles(panelOptions()).value_or(std::vector<Path>{});
}

std::shared_ptr<const platform::Image> BadgeExceptionRows::icon(const std::string &bundleID,
                                                                platform::Workspace *workspace) {
    if (!workspace) {
        return nullptr;
    }
    const std::optional<Path> path = workspace->applicationPath(bundleID);
    // An app that is no longer installed gets the generic icon, so its row still looks like the
    // others.
    return path ? workspace->icon(*path) : workspace->genericApplicationIcon();
}

// The extension is cut only when it ends the name exactly, so "Notes.app" becomes "Notes" and a
// name without it stays whole. The ends_with check also guarantees that there are four characters
// to remove.
std::string BadgeExceptionRows::appName(const Path &path, const platform::Workspace *workspace) {
    std::string name = workspace ? workspace->displayName(path) : path.filename().native();
    if (name.ends_with(".app")) {
        name.resize(name.size() - 4);
    }
    return name;
}

// An ID whose app cannot be found stays in the list under the ID itself; otherwise the user could
// not remove it.
std::vector<BadgeApp> BadgeExceptionRows::hidden(const DockSettings &settings,
                                                 const platform::Workspace *workspace) {
    std::vector<BadgeApp> apps;
    apps.reserve(settings.disabledBadgeBundleIDs.size());
    for (const std::string &bundleID : settings.disabledBadgeBundleIDs) {
        const std::optional<Path> path = installedApp(bundleID, workspace);
        apps.push_back({bundleID, path ? appName(*path, workspace) : bundleID});
    }
    sortByName(apps);
    return apps;
}

std::vector<BadgeApp> BadgeExceptionRows::candidates(const DockSettings &settings,
                                                     const platform::Workspace *workspace) {
    // Starting with the hidden IDs makes one set do two jobs: it leaves out apps that are already
    // hidden, and it drops an app met again in another dock.
    std::set<std::string, std::less<>> seen(settings.disabledBadgeBundleIDs.begin(),
                                            settings.disabledBadgeBundleIDs.end());
    std::vector<BadgeApp> apps;
    const auto offer = [&](const DockLayout &layout) {
        for (const DockItem &item : layout.allItems()) {
            // The order of these tests matters. The ID must be known to exist before it is read,
            // and the insert comes last so that a rejected item does not mark its ID as seen.
            if (item.kind != DockItemKind::app || !item.bundleID ||
                !DockSettings::isValidBadgeBundleID(*item.bundleID) ||
                !seen.insert(*item.bundleID).second) {
                continue;
            }
            // The name stored with the item comes first, then one derived from its path, then one
            // from the installed app, and the ID as the last resort.
            std::string name;
            if (item.name) {
                name = *item.name;
            } else if (item.path) {
                name = appName(Path(*item.path), workspace);
            } else if (const std::optional<Path> path = installedApp(*item.bundleID, workspace)) {
                name = appName(*path, workspace);
            } else {
                name = *item.bundleID;
            }
            apps.push_back({*item.bundleID, std::move(name)});
        }
    };
    // The docks' layouts come before the shared one, and the first item met for an app decides its
    // name.
    for (const DockConfig &dock : settings.docks) {
        offer(settings.layout(dock.id));
    }
    offer(settings.sharedLayout());
    sortByName(apps);
    return apps;
}

// Keeps one entry per chosen path, in the given order. Where no bundle ID can be read, the entry
// has an empty ID and still carries the name to hideBadges.
std::vector<BadgeApp> BadgeExceptionRows::chosenApps(const std::vector<Path> &chosen,
                                                     const platform::Workspace *workspace) {
    std::vector<BadgeApp> apps;
    for (const Path &path : chosen) {
        std::optional<platform::BundleFacts> facts =
            workspace ? workspace->bundleFacts(path) : std::nullopt;
        apps.push_back({facts && facts->bundleID ? *facts->bundleID : std::string(),
                        appName(path, workspace)});
    }
    return apps;
}

// Only reads the model and does not observe it, so the component that uses these rows must do so,
// as body() and AppearancePage::body() do.
std::vector<ui::Node> BadgeExceptionRows::rows() const {
    const DockSettings &settings = model->state().settings();
    platform::Workspace *workspace = currentWorkspace();
    const std::weak_ptr<SettingsModel> weak = model;

    std::vector<ui::MenuItem> items;
    for (const BadgeApp &app : candidates(settings, workspace)) {
        items.push_back({.title = app.name, .action = [weak, app] {
                             if (const std::shared_ptr<SettingsModel> live = weak.lock()) {
                                 live->state().hideBadges({app});
                             }
                         }});
    }
    // The divider is added only when there are candidates above it to separate from "Other App…".
    if (!items.empty()) {
        items.push_back(ui::menuDivider());
    }
    items.push_back({.title = StringTables::lookup("Other App…"), .action = [weak] {
                         // The panel runs before the model is locked, so an open panel does not
                         // keep the model alive. The model may be gone when it closes, hence the
                         // check afterwards, and the workspace is fetched anew instead of being
                         // captured.
                         const std::vector<Path> chosen = BadgeExceptionActions::chooseApps();
                         const std::shared_ptr<SettingsModel> live = weak.lock();
                         if (chosen.empty() || !live) {
                             return;
                         }
                         live->state().hideBadges(chosenApps(chosen, currentWorkspace()));
                     }});

    const bool none = settings.disabledBadgeBundleIDs.empty();
    std::vector<ui::Node> rows;
    // The menu is disabled once the list reaches the limit, and also if it is already longer. The
    // remove buttons below stay usable, so the user can make room.
    rows.push_back(SettingsRow{
        StringTables::lookup("Hide badges for some apps"),
        StringTables::lookup(none ? "Every app shows its badge. Choose apps whose badges you "
                                    "don’t want to see."
                                  : "These apps don’t show a badge in any dock."),
        ui::Node(SettingsMenu{SettingsMenu::Kind::automatic, StringTables::lookup("Add App"),
                              std::move(items)})
            .fixedSize()
            .disabled(settings.disabledBadgeBundleIDs.size() >= SettingsModelState::badgeLimit)});
    for (const BadgeApp &app : hidden(settings, workspace)) {
        rows.push_back(badgeAppRow(app, workspace, weak));
    }
    return rows;
}

// The form for use on its own, with its own observation of the model. The appearance page calls
// rows() directly instead, to place the rows in its icons section.
ui::Node BadgeExceptionRows::body() const {
    return ui::component(
        "BadgeExceptionRows", [weak = std::weak_ptr<SettingsModel>(model)](ui::Context &ctx) {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            observeSettingsModel(ctx, *live);
            return ui::vstack({.align = ui::Alignment::leading}, BadgeExceptionRows{live}.rows());
        });
}

} // namespace moorlane
