// Settings documents for the tests of the control layer: docks on displays, tab sets with items,
// presets and remembered display names, normalised as the application keeps them and encoded by
// the settings store.
//
//     SettingsFixture fixture;
//     fixture.display(studio, "Studio Display")
//         .dock(studio, DockEdge::bottom)                                     // the shared list
//         .dock(studio, DockEdge::left, {testing::tab("Work", {SettingsFixture::app("Safari")})})
//         .shared({SettingsFixture::app("Mail"), DockItem::trash()})
//         .preset(1, "Desk");
//     DockSettings settings = fixture.settings();      // normalised
//     Bytes bytes = fixture.bytes();                   // SettingsStore::encode
//     Path file = fixture.write(folder);               // <folder>/settings.tabs-v4.json
//
// A fixture starts from the default document of an application that has already started once
// (didInitialImport set), so that the engine's first-start warning shows only where a test asks
// for it through edit(). Docks keep the order they were added in; dockID(n) names the n-th.
#pragma once

#include "bench/BenchDocuments.h"
#include "foundation/Geometry.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsStore.h"
#include "tests/core/settings/SettingsTestDocuments.h"
#include "tests/platform/TemporaryFolder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::testing {

class SettingsFixture {
  public:
    SettingsFixture() { settings_.didInitialImport = true; }

    // ---- Items ----

    // An application in /Applications with the bundle identifier com.example.<name in lower
    // case, blanks removed>.
    static DockItem app(const std::string &name) {
        std::string id;
        for (const char c : name) {
            if (c != ' ') {
                id += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            }
        }
        return DockItem::app("/Applications/" + name + ".app", "com.example." + id, name);
    }
    static DockItem folder(std::string path) {
        DockItem item = DockItem::app(std::move(path));
        item.kind = DockItemKind::folder;
        return item;
    }
    static DockItem file(std::string path) {
        DockItem item = DockItem::app(std::move(path));
        item.kind = DockItemKind::file;
        return item;
    }
    // `count` items of every kind (applications, folders, groups, widgets, links, actions,
    // files, spacers, separators, the Trash).
    static std::vector<DockItem> mixed(int count) { return bench::mixedLayout(count).items; }

    // ---- The document ----

    // Remembers a display's name.
    SettingsFixture &display(const std::string &uuid, std::string name) {
        settings_.knownDisplays[uuid] = std::move(name);
        return *this;
    }
    // An edge dock showing the shared list.
    SettingsFixture &dock(std::string displayUUID, DockEdge edge) {
        settings_.docks.emplace_back(DockConfig::Init{
            .id = Uuid::random(), .displayUUID = std::move(displayUUID), .edge = edge});
        return *this;
    }
    // An edge dock showing its own tabs; the first tab is the primary one.
    SettingsFixture &dock(std::string displayUUID, DockEdge edge, std::vector<DockTab> ownTabs) {
        DockConfig made = dockWithOwnTabs(std::move(displayUUID), tabSet(std::move(ownTabs)));
        made.edge = edge;
        settings_.docks.push_back(std::move(made));
        return *this;
    }
    // An edge dock showing the macOS Dock's items.
    SettingsFixture &systemDockMirror(std::string displayUUID, DockEdge edge) {
        settings_.docks.emplace_back(DockConfig::Init{.id = Uuid::random(),
                                                      .displayUUID = std::move(displayUUID),
                                                      .edge = edge,
                                                      .mirrorsSystemDock = true});
        return *this;
    }
    // A free dock filling the left half of its display, with its own empty list.
    SettingsFixture &freeDock(std::string displayUUID) {
        settings_.addFreeDock(std::move(displayUUID), DockZone(Rect{{0, 0}, {0.5, 1}}), false);
        return *this;
    }
    // The shared set: one primary tab holding the items, or the given tabs.
    SettingsFixture &shared(std::vector<DockItem> items) {
        settings_.sharedTabs = tabSet({tab("General", std::move(items))});
        return *this;
    }
    SettingsFixture &sharedTabs(std::vector<DockTab> tabs) {
        settings_.sharedTabs = tabSet(std::move(tabs));
        return *this;
    }
    // A preset in the slot holding the docks and shared tabs as they are now.
    SettingsFixture &preset(std::int64_t slot, std::string name,
                            std::vector<std::vector<std::string>> displaySets = {},
                            std::vector<DockItem> openOnLoad = {}) {
        settings_.presets.push_back(DockPreset{slot, std::move(name), std::move(displaySets),
                                               PresetContent::capturing(settings_),
                                               std::move(openOnLoad)});
        return *this;
    }
    // Any other change, made to the document as built so far.
    SettingsFixture &edit(const std::function<void(DockSettings &)> &change) {
        change(settings_);
        return *this;
    }

    // ---- Results ----

    // The document normalised, as the application reads and keeps it.
    DockSettings settings() const {
        DockSettings normalised = settings_;
        normalised.normalize();
        return normalised;
    }
    // The normalised document as the settings file holds it; throws the store's error for a
    // document that is not valid.
    Bytes bytes() const { return SettingsStore::encode(settings()); }
    // Writes bytes() to the file (by default the current settings file name) in the folder.
    Path write(const platform::TemporaryFolder &folder,
               const Path &relative = Path(SettingsLocation::fileName)) const {
        const Bytes encoded = bytes();
        return folder.write(
            relative,
            std::string_view(reinterpret_cast<const char *>(encoded.data()), encoded.size()), 0600);
    }
    // The ID of the n-th dock added (0-based).
    Uuid dockID(std::size_t n) const { return settings_.docks.at(n).id; }

  private:
    DockSettings settings_;
};

} // namespace moorlane::testing
