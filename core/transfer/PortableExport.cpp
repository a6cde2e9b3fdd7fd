// Making an export of this machine's settings: the display table, the portable settings and the
// paths that lead through the sandbox container to the real home folder.
#include "core/transfer/SettingsExport.h"

#include "foundation/Url.h"

#include <algorithm>

namespace moorlane {

namespace {

// A path that enters the container through one of its links to the home folder, written as the
// same path in the home folder; any other path as it is.
std::optional<std::string> outsideContainer(const std::string &path, const std::string &home,
                                            const std::string &container,
                                            const std::set<std::string> &links) {
    if (!isInsideFolder(path, container)) {
        return std::nullopt;
    }
    // The container text has no trailing slash, because make passes it through cleanHome, so
    // size() + 1 steps over the container and one separator: with container "/Users/u/C", the path
    // "/Users/u/C/Docs/a.txt" leaves "Docs/a.txt".
    const std::string_view rest = std::string_view(path).substr(container.size() + 1);
    const std::size_t firstStart = rest.find_first_not_of('/');
    if (firstStart == std::string_view::npos) {
        return std::nullopt;
    }
    // Without a further slash, find gives npos and the length runs past the end; substr clips it,
    // so a path that names the link itself is matched too.
    const std::string_view first = rest.substr(firstStart, rest.find('/', firstStart) - firstStart);
    if (!links.contains(std::string(first))) {
        return std::nullopt;
    }
    // With home "/Users/u" and "Docs" among the links, the example above becomes
    // "/Users/u/Docs/a.txt".
    return home + "/" + std::string(rest);
}

} // namespace

SettingsExport SettingsExport::make(const DockSettings &settings,
                                    std::vector<ExportedDisplay> displays,
                                    std::string homeDirectory,
                                    const std::optional<std::string> &containerDirectory,
                                    const std::set<std::string> &containerLinks,
                                    std::string appVersion, std::string variant) {
    if (displays.size() > maxDisplays) {
        displays.resize(maxDisplays);
    }
    // Displays the settings only remember follow the connected ones, in UUID order.
    for (const std::string &uuid : settings.referencedDisplayUUIDs()) {
        if (displays.size() >= maxDisplays) {
            break;
        }
        // A display that already has a row keeps it with its bounds and flags; a second row under
        // the same UUID is not added.
        if (std::ranges::any_of(displays,
                                [&](const ExportedDisplay &row) { return row.uuid == uuid; })) {
            continue;
        }
        // The name comes from the settings as passed, since portable empties knownDisplays in the
        // copy made below. An unknown name gives an empty text, not a missing row.
        const auto known = settings.knownDisplays.find(uuid);
        displays.push_back(
            {uuid, std::string(known == settings.knownDisplays.end() ? "" : known->second)});
    }

    DockSettings exported = portable(settings);
    exported.reclaimAppIconAssets();

    // The cleaned forms serve only to compare and rewrite paths; the result carries homeDirectory
    // as it was passed. Either one coming out empty turns the rewriting off.
    const std::string home = cleanHome(homeDirectory);
    const std::string container =
        containerDirectory ? cleanHome(*containerDirectory) : std::string();
    if (!home.empty() && !container.empty()) {
        // The callback returns an item in every case, so this pass changes paths and removes
        // nothing.
        exported = std::move(exported).compactMapAllItems([&](DockItem item) {
            if (item.path) {
                if (auto moved = outsideContainer(*item.path, home, container, containerLinks)) {
                    item.path = std::move(moved);
                }
            }
            return std::optional<DockItem>(std::move(item));
        });
    }

    SettingsExport result;
    result.appVersion = std::move(appVersion);
    result.variant = std::move(variant);
    result.homeDirectory = std::move(homeDirectory);
    result.displays = std::move(displays);
    result.settings = std::move(exported);
    return result;
}

DockSettings SettingsExport::portable(DockSettings settings) {
    settings = std::move(settings).compactMapAllItems([](DockItem item) {
        item.bookmark.reset();
        return std::optional<DockItem>(std::move(item));
    });
    // A default-constructed document supplies the per-machine values, so a changed default is
    // followed here without an edit.
    const DockSettings fresh;
    settings.hideSystemDock = fresh.hideSystemDock;
    settings.pinSystemDock = fresh.pinSystemDock;
    settings.pinSystemDockDisplayUUID = fresh.pinSystemDockDisplayUUID;
    settings.systemDockEdgeChoice = fresh.systemDockEdgeChoice;
    settings.assistantAccess = fresh.assistantAccess;
    settings.didInitialImport = fresh.didInitialImport;
    settings.didOnboard = fresh.didOnboard;
    settings.knownDisplays.clear();
    settings.displayIdentities.clear();
    settings.displayArrangements = fresh.displayArrangements;
    settings.offerLoginAtFirstSetup = false;
    return settings;
}

} // namespace moorlane
