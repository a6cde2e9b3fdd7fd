// What the export and import tests share: a setup with docks, items of every kind the import
// treats apart, presets and per-machine values; display rows; and an import context whose
// installed applications are a table.
#pragma once

#include "foundation/Bytes.h"
#include "core/settings/DockSettings.h"
#include "core/transfer/ImportContext.h"
#include "core/transfer/SettingsExport.h"

#include "tests/foundation/BytesOf.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <map>
#include <string>
#include <vector>

namespace moorlane::testing {

inline DockItem itemOf(DockItemKind kind, std::string path, std::optional<std::string> name = {}) {
    DockItem item = DockItem::app(std::move(path), std::nullopt, std::move(name));
    item.kind = kind;
    return item;
}

inline DockConfig edgeDock(std::string display, DockEdge edge) {
    DockConfig dock({.id = Uuid::random(), .displayUUID = std::move(display)});
    dock.edge = edge;
    return dock;
}

// A connected display row with its bounds.
inline ExportedDisplay screen(std::string uuid, std::string name, double x = 0, double width = 1920,
                              double height = 1080, bool builtIn = false, bool main = false) {
    return {std::move(uuid), std::move(name), builtIn, main, true, x, 0.0, width, height};
}

// Two docks on two displays over a shared list of an application, a folder, a file, a group and
// the Trash (all with bookmarks), a preset (the same list, a dock, a file to open) bound to a
// display set, and per-machine values away from a new document's.
inline DockSettings setupWithDocks() {
    DockSettings settings;
    DockItem mail = DockItem::app("/Applications/Mail.app", "com.example.mail", "Mail");
    mail.bookmark = Bytes{1, 2, 3};
    DockItem folder = itemOf(DockItemKind::folder, "/Users/a/Documents");
    folder.bookmark = Bytes{4};
    DockItem file = itemOf(DockItemKind::file, "/Users/a/Desktop/Plan.pdf");
    file.bookmark = Bytes{5};
    DockItem group = DockItem::group("Tools", {DockItem::app("/Applications/Notes.app")});
    group.members->front().bookmark = Bytes{6};
    settings.sharedTabs.tabs[0].layout.items = {mail, folder, file, group, DockItem::trash()};
    settings.docks = {edgeDock("DISPLAY-A", DockEdge::bottom),
                      edgeDock("DISPLAY-B", DockEdge::left)};

    DockSettings stored = settings;
    stored.docks = {edgeDock("DISPLAY-A", DockEdge::top)};
    DockItem target = itemOf(DockItemKind::file, "/Users/a/Desktop/Plan.pdf");
    target.bookmark = Bytes{7};
    settings.presets = {DockPreset{
        1, "Desk", {{"DISPLAY-A", "DISPLAY-B"}}, PresetContent::capturing(stored), {target}}};

    settings.hideSystemDock = false;
    settings.pinSystemDock = true;
    settings.pinSystemDockDisplayUUID = "DISPLAY-A";
    settings.systemDockEdgeChoice = DockEdge::left;
    settings.assistantAccess = false;
    settings.didInitialImport = true;
    settings.didOnboard = true;
    settings.offerLoginAtFirstSetup = true;
    settings.knownDisplays = {{"DISPLAY-A", "Studio"}, {"DISPLAY-B", "Side"}};
    settings.displayIdentities = {{"DISPLAY-A", DisplayDeviceIdentity(1, 2, 3, "Studio", 10, 10)}};
    settings.displayArrangements.active = std::vector<std::string>{"DISPLAY-A", "DISPLAY-B"};
    settings.displayArrangements.remember(settings.docks);
    return settings;
}

// Installed applications by path; an application is also found by its bundle identifier.
struct InstalledApps {
    std::map<std::string, ResolvedApp> byPath;
    mutable std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> asked;

    ImportContext::AppResolver resolver() const {
        return [this](const std::optional<std::string> &path,
                      const std::optional<std::string> &bundleID) -> std::optional<ResolvedApp> {
            asked.emplace_back(path, bundleID);
            for (const auto &[at, app] : byPath) {
                if ((path && *path == at) || (bundleID && app.bundleID == bundleID)) {
                    return app;
                }
            }
            return std::nullopt;
        };
    }
};

inline ResolvedApp installed(std::string path, std::string bundleID, std::string name) {
    return {std::move(path), std::move(bundleID), std::move(name)};
}

} // namespace moorlane::testing
