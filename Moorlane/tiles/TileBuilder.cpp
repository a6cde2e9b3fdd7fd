/*
 * Turns a dock's layout and the list of running applications into the tiles to draw. The main path
 * walks the items in order through one Pass, which notes the process of each application it
 * matches; the running applications left over then get tiles of their own, so the walk must end
 * before they are made. Window tiles take a separate path from window entries and share only the
 * helpers. Images, file facts and bundle identifiers come through optional functions in
 * TileServices, and an unset one yields a plain default. Most tiles carry an iconKey, a text that
 * stands for the picture and is set along with it.
 */
#include "Moorlane/tiles/TileBuilder.h"

#include "Moorlane/support/ManagerSeams.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/FileFactsCache.h"
#include "Moorlane/tiles/WidgetKinds.h"
#include "core/model/DockLink.h"
#include "core/settings/DockSettings.h"
#include "foundation/RawEnum.h"
#include "foundation/TextHygiene.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <set>

namespace moorlane {

namespace {

using ImageRef = TileServices::ImageRef;

// Names clipped to 200 bytes, cut between scalars.
std::string cleanName(std::string text) {
    // Cleaning comes first so that the byte limit counts only the text that is kept. Names read
    // from files and applications pass through here; a name stored in the item is used as it is.
    return TextHygiene::clipped(TextHygiene::clean(std::move(text)), TextHygiene::maxNameBytes);
}

Path resolvedLinks(const Path &path, const TileServices &services) {
    // Without a file cache links are not followed, and paths are then compared as written.
    return services.files ? services.files->resolved(path) : path;
}

bool fileExists(const Path &path, const TileServices &services) {
    // With no cache to ask, a file counts as present, so that an application tile is not marked
    // missing for lack of an answer.
    return services.files ? services.files->exists(path) : true;
}

// When the service is set its answer is final: an empty result means no URL, and the item's stored
// path is not tried after it.
std::optional<Path> resolvedURL(const DockItem &item, const TileServices &services) {
    if (services.resolvedURL) {
        return services.resolvedURL(item);
    }
    if (item.path) {
        return Path(*item.path);
    }
    return std::nullopt;
}

std::optional<std::string> bundleIdentifier(const Path &path, const TileServices &services) {
    // An empty result means the identifier is unknown. badgeFor then still shows the badge, while
    // runningApp refuses to match by identifier.
    return services.bundleIdentifier ? services.bundleIdentifier(path) : std::nullopt;
}

ImageRef iconOf(const Path &path, const TileServices &services) {
    return services.icon ? services.icon(path) : nullptr;
}

// The trailing slash of a folder URL is not part of the name.
std::string lastUrlComponent(const Path &path) {
    Path trimmed = path;
    // A path ending in a slash has an empty filename. "/Applications/Notes.app/" is first cut to
    // "/Applications/Notes.app", which then gives "Notes.app"; without the step the title would be
    // empty.
    if (!trimmed.has_filename() && trimmed.has_parent_path()) {
        trimmed = trimmed.parent_path();
    }
    return trimmed.filename().native();
}

// Finds the badge text for an application by its path, unless its bundle identifier is among the
// disabled ones. The caller passes the identifier if it has one, which saves reading it from the
// bundle.
std::optional<std::string> badgeFor(const std::optional<Path> &url,
                                    const std::optional<std::string> &bundleID,
                                    const TileBuilder::Input &input,
                                    const std::set<std::string> &disabled,
                                    const TileServices &services) {
    // Leaving early here avoids reading bundles and resolving links when there are no badges at
    // all.
    if (!url || input.badges.empty()) {
        return std::nullopt;
    }
    // The identifier matters only for the disabled set, so with an empty set the bundle is not
    // read.
    if (!disabled.empty()) {
        const std::optional<std::string> id =
            bundleID ? bundleID : bundleIdentifier(*url, services);
        if (id && disabled.contains(*id)) {
            return std::nullopt;
        }
    }
    // Brings the path to a plain form for the lookup: "/Apps/./Mail.app/" becomes
    // "/Apps/Mail.app/" and then loses its slash. The size test keeps the root "/" from becoming
    // empty.
    std::string standard = url->lexically_normal().native();
    if (standard.size() > 1 && standard.back() == '/') {
        standard.pop_back();
    }
    if (const auto found = input.badges.find(standard); found != input.badges.end()) {
        return found->second;
    }
    // Second try, for a tile whose path is a link while the badge is filed under the real
    // location. The path as written wins when both have an entry.
    const std::string linked = resolvedLinks(*url, services).native();
    if (const auto found = input.badges.find(linked); found != input.badges.end()) {
        return found->second;
    }
    return std::nullopt;
}

WidgetFace faceOf(DockWidget kind, const DockItem &item, const TileServices &services) {
    if (services.widgetFace) {
        return services.widgetFace(kind, item);
    }
    return TileBuilder::placeholderFace(kind);
}

// Shared by all widget tiles. The key comes from the face itself, so the key follows what the face
// shows and not which item it belongs to.
Tile faceTile(const DockItem &item, const WidgetFace &face, std::string title,
              const TileServices &services) {
    Tile tile{.source = Tile::Source::ofItem(item), .title = std::move(title)};
    tile.icon = services.widgetImage ? services.widgetImage(face) : nullptr;
    tile.iconKey = face.key();
    tile.widgetFace = face;
    return tile;
}

// The working state of one tiles() call. The input and services are held by reference and must
// outlive it. The claimed process IDs are filled by appTile and groupTile and read by
// runningTiles.
struct Pass {
    const TileBuilder::Input &input;
    const TileServices &services;
    std::set<std::string> disabled;
    std::set<std::int32_t> claimed;

    std::optional<std::string> badge(const std::optional<Path> &url, const Tile::App &app,
                                     const DockItem &item) {
        std::optional<Path> where = url;
        if (!where && app) {
            where = app->bundlePath();
        }
        // The running application's own identifier is preferred over the one saved in the item. If
        // neither is there, badgeFor may still read it from the bundle.
        std::optional<std::string> id = app ? app->bundleID() : std::nullopt;
        if (!id) {
            id = item.bundleID;
        }
        return badgeFor(where, id, input, disabled, services);
    }

    // The order matters: the URL is needed to find the running application, and both are needed
    // for the badge and for the missing mark.
    Tile appTile(const DockItem &item) {
        Tile tile{.source = Tile::Source::ofItem(item)};
        tile.url = resolvedURL(item, services);
        tile.runningApp = TileBuilder::runningApp(item, tile.url, input.running, services);
        if (tile.runningApp) {
            // Keeps runningTiles from drawing the application a second time. Two items for the
            // same application both match it, and the set simply holds its ID once.
            claimed.insert(tile.runningApp->pid());
        }
        if (item.name) {
            tile.title = *item.name;
        } else if (tile.url) {
            // The stem drops the last extension only: "Notes.app" gives "Notes", and "Paint
            // 2.1.app" gives "Paint 2.1". fileTile keeps the extension instead.
            tile.title = cleanName(Path(lastUrlComponent(*tile.url)).stem().native());
        }
        tile.badge = badge(tile.url, tile.runningApp, item);
        std::optional<TileServices::KeyedImage> custom;
        if (input.appIcons != nullptr && services.customAppIcon) {
            custom = services.customAppIcon(item, *input.appIcons);
        }
        // Image and key are taken from the same source together. A custom icon under the plain
        // path key could not be told from the bundle's own icon.
        if (custom) {
            tile.icon = custom->image;
            tile.iconKey = custom->key;
        } else if (tile.url) {
            tile.icon = iconOf(*tile.url, services);
            tile.iconKey = tile.url->native();
        }
        // A matched running application is never shown as missing, even if its file cannot be
        // found. Otherwise having no URL counts the same as a file that is gone.
        tile.isMissing = !tile.runningApp && (!tile.url || !fileExists(*tile.url, services));
        return tile;
    }

    Tile fileTile(const DockItem &item) {
        Tile tile{.source = Tile::Source::ofItem(item)};
        tile.url = resolvedURL(item, services);
        if (item.name) {
            tile.title = *item.name;
        } else if (tile.url) {
            tile.title = cleanName(lastUrlComponent(*tile.url));
        }
        if (tile.url) {
            tile.icon = iconOf(*tile.url, services);
            tile.iconKey = tile.url->native();
            if (item.kind == DockItemKind::folder && item.tileIcon == StackTileIcon::stack &&
                services.stackIcon) {
                // The plain folder icon is already in place, so an empty answer leaves it
                // standing. A stack replaces image and key as a pair.
                if (auto stack = services.stackIcon(item.id, input.content, *tile.url)) {
                    tile.icon = std::move(stack->image);
                    tile.iconKey = std::move(stack->key);
                }
            }
        }
        return tile;
    }

    // Besides its own picture the tile gathers its members' state: which applications run, and
    // their badges by member ID.
    Tile groupTile(const DockItem &item) {
        Tile tile{.source = Tile::Source::ofItem(item)};
        tile.title = item.name ? *item.name : StringTables::lookup("Group");
        if (services.groupIcon) {
            auto [image, key] = services.groupIcon(item, input.appIcons);
            tile.icon = std::move(image);
            tile.iconKey = std::move(key);
        } else {
            // With no picture to describe, the item's ID still gives each group a key of its own.
            tile.iconKey = "group:" + item.id.text();
        }
        for (const DockItem &member : item.groupMembers()) {
            // Only application members can run or carry a badge here; files, folders and other
            // members are passed over.
            if (member.kind != DockItemKind::app) {
                continue;
            }
            const std::optional<Path> url = resolvedURL(member, services);
            Tile::App app = TileBuilder::runningApp(member, url, input.running, services);
            if (app) {
                // A running application inside a group counts as shown, so it gets no extra tile
                // among the running ones.
                claimed.insert(app->pid());
                tile.runningMembers.push_back(app);
            }
            if (auto text = badge(url, app, member)) {
                tile.memberBadges[member.id] = std::move(*text);
            }
        }
        return tile;
    }

    // Picks the maker for the item's kind. An empty result means the item gets no tile, so the
    // result of tiles() can be shorter than the layout.
    std::optional<Tile> itemTile(const DockItem &item) {
        switch (item.kind) {
        case DockItemKind::app:
            return appTile(item);
        case DockItemKind::folder:
        case DockItemKind::file:
            return fileTile(item);
        case DockItemKind::separator:
            return Tile{.source = Tile::Source::ofItem(item), .slot = TileSlot::separator};
        case DockItemKind::trash: {
            Tile tile{.source = Tile::Source::ofItem(item), .title = StringTables::lookup("Trash")};
            tile.icon = services.trashIcon ? services.trashIcon(input.trashFull) : nullptr;
            // The key changes with the state, so the full and the empty picture are never taken
            // for each other.
            tile.iconKey = input.trashFull ? "trash-full" : "trash-empty";
            return tile;
        }
        case DockItemKind::group:
            return groupTile(item);
        case DockItemKind::spacer: {
            Tile tile{.source = Tile::Source::ofItem(item)};
            // A spacer stored without a size is drawn as a small one.
            switch (item.spacerSize.value_or(SpacerSize::small)) {
            case SpacerSize::small:
                tile.slot = TileSlot::smallSpacer;
                tile.iconKey = "spacer:small";
                break;
            case SpacerSize::large:
                tile.slot = TileSlot::largeSpacer;
                tile.iconKey = "spacer:large";
                break;
            case SpacerSize::flexible:
                tile.slot = TileSlot::flexibleSpacer;
                tile.iconKey = "spacer:flexible";
                break;
            }
            return tile;
        }
        case DockItemKind::widget: {
            // A widget item without a stored kind is drawn as a clock. The title comes from the
            // kind; a name stored in the item is not used.
            const DockWidget kind = item.widget.value_or(DockWidget::clock);
            return faceTile(item, faceOf(kind, item, services), widgetTitle(kind), services);
        }
        case DockItemKind::link: {
            Tile tile{.source = Tile::Source::ofItem(item)};
            const std::optional<Url> link = item.linkURL();
            // An item whose link cannot be read still gets a tile: it has no picture, its key is
            // just "link:", and its title is empty unless the item has a name.
            const std::string shown = link ? DockLink::displayName(*link) : std::string();
            tile.title = item.name ? *item.name : shown;
            if (link && services.linkImage) {
                tile.icon = services.linkImage(*link);
            }
            // Built from the link's own display name and not from item.name, so renaming the tile
            // leaves the key as it was.
            tile.iconKey = "link:" + shown;
            return tile;
        }
        case DockItemKind::action:
            if (!item.action) {
                return std::nullopt;
            }
            return TileBuilder::informationTile(item, services);
        }
        // A kind this build does not draw.
        return std::nullopt;
    }

    // Makes tiles for the running applications that no item has claimed. It must run after all
    // items have been turned into tiles, because each of them may still add to claimed.
    std::vector<Tile> runningTiles() {
        std::vector<Tile::App> kept;
        for (const Tile::App &app : input.running) {
            // Testing the bundle path here is what allows it to be dereferenced without a check
            // when the tiles are made below.
            if (!app || claimed.contains(app->pid()) || !app->bundlePath()) {
                continue;
            }
            // The extra filter is optional; when it is unset the application is kept.
            if (input.includeRunningExtra && !input.includeRunningExtra(app)) {
                continue;
            }
            kept.push_back(app);
        }
        // Without a launch date: the distant past, so first.
        std::stable_sort(kept.begin(), kept.end(), [](const Tile::App &a, const Tile::App &b) {
            // Oldest launch first: dates 50, none and 20 end up as none, 20, 50. The sort is
            // stable, so applications with equal or absent dates keep their order from the input
            // and do not swap places between builds.
            return a->launchDate().value_or(-1e300) < b->launchDate().value_or(-1e300);
        });
        std::vector<Tile> made;
        made.reserve(kept.size());
        for (const Tile::App &app : kept) {
            const Path bundle = *app->bundlePath();
            Tile tile{.source = Tile::Source::ofRunning(app)};
            tile.title = cleanName(app->localizedName().value_or(""));
            tile.url = bundle;
            tile.runningApp = app;
            tile.badge = badgeFor(bundle, app->bundleID(), input, disabled, services);
            tile.icon = iconOf(bundle, services);
            tile.iconKey = bundle.native();
            made.push_back(std::move(tile));
        }
        return made;
    }
};

} // namespace

std::vector<Tile> TileBuilder::tiles(const Input &input, const TileServices &services) {
    Pass pass{
        .input = input,
        .services = services,
        .disabled = {input.disabledBadgeBundleIDs.begin(), input.disabledBadgeBundleIDs.end()},
        .claimed = {}};
    // The end of the application part is counted in layout items, while the insertion needs a
    // position among the finished tiles. The loop below translates one into the other.
    const std::size_t appsEnd = input.layout.appsEnd();
    std::vector<Tile> result;
    result.reserve(input.layout.items.size());
    std::size_t insertAt = 0;
    for (std::size_t i = 0; i < input.layout.items.size(); ++i) {
        if (auto tile = pass.itemTile(input.layout.items[i])) {
            result.push_back(std::move(*tile));
        }
        // With appsEnd 3 and an action item without an action among the first three, only two
        // tiles exist after i = 2, so insertAt is 2, not 3. With appsEnd 0 the test never holds,
        // insertAt stays 0 and the running tiles come first.
        if (i + 1 == appsEnd) {
            // The tiles made from the items before appsEnd: an action item without an action
            // made none.
            insertAt = result.size();
        }
    }
    // Items after appsEnd are already done as well, so an application claimed by a group further
    // along is not repeated here.
    if (input.showRunning) {
        std::vector<Tile> running = pass.runningTiles();
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(insertAt),
                      std::make_move_iterator(running.begin()),
                      std::make_move_iterator(running.end()));
    }
    return result;
}

std::vector<Tile::App> TileBuilder::runningApps(const platform::Workspace &workspace,
                                                std::int32_t ownPID) {
    return ManagerSeams::regularApplications(workspace.runningApplications(), ownPID);
}

// Looks for the item's process in two rounds: first by where the bundle lies, then by bundle
// identifier. The path goes first so that, of two running copies with the same identifier, the one
// the item points to is chosen. Without a URL nothing matches.
Tile::App TileBuilder::runningApp(const DockItem &item, const std::optional<Path> &url,
                                  const std::vector<Tile::App> &running,
                                  const TileServices &services) {
    if (!url) {
        return nullptr;
    }
    // Both sides are resolved, so an item that points to a link matches an application running
    // from the link's target.
    const Path target = resolvedLinks(*url, services);
    for (const Tile::App &app : running) {
        if (!app) {
            continue;
        }
        if (const auto bundle = app->bundlePath();
            bundle && resolvedLinks(*bundle, services) == target) {
            return app;
        }
    }
    if (!item.bundleID) {
        return nullptr;
    }
    const std::optional<std::string> own = bundleIdentifier(*url, services);
    // The bundle now at the path must still carry the item's identifier. If another application
    // has taken its place, or the identifier cannot be read, the item is not tied to a process by
    // identifier alone.
    if (!own || *own != *item.bundleID) {
        return nullptr;
    }
    for (const Tile::App &app : running) {
        // Catches an application running from elsewhere, such as a second copy in another folder.
        // The first one in the running list wins. An application without an identifier cannot
        // match, since the item's is known to be set here.
        if (app && app->bundleID() == item.bundleID) {
            return app;
        }
    }
    return nullptr;
}

// Stands in while no widgetFace service is set. It carries just the kind and its title as spoken
// text, so the tile can still be named.
WidgetFace TileBuilder::placeholderFace(DockWidget kind) {
    return WidgetFace{.widget = kind, .spoken = widgetTitle(kind)};
}

// Makes the tile for items that show live state: actions, weather and the shelf. Other items give
// an empty result. For actions, itemTile comes through here too, so both ways build the same tile.
std::optional<Tile> TileBuilder::informationTile(const DockItem &item,
                                                 const TileServices &services) {
    if (item.kind == DockItemKind::action && item.action) {
        // The process ID of the front application is handed on because an action's state can
        // depend on it. It may be empty, and the presentation service must accept that.
        const std::optional<std::int32_t> target =
            services.frontmostPID ? services.frontmostPID() : std::nullopt;
        // Without a service the raw name of the action's kind serves as the title key, and the
        // other fields keep their defaults.
        const DockActionPresentation presentation =
            services.actionPresentation
                ? services.actionPresentation(*item.action, target)
                : DockActionPresentation{.titleKey = std::string(rawValue(item.action->kind))};
        return actionTile(item, *item.action, presentation, services);
    }
    if (item.kind == DockItemKind::widget && item.widget == DockWidget::weather) {
        return faceTile(item, faceOf(DockWidget::weather, item, services),
                        StringTables::lookup("Weather"), services);
    }
    if (item.kind == DockItemKind::widget && item.widget == DockWidget::shelf) {
        return faceTile(item, faceOf(DockWidget::shelf, item, services),
                        StringTables::lookup("Shelf"), services);
    }
    return std::nullopt;
}

Tile TileBuilder::actionTile(const DockItem &item, const DockAction &action,
                             const DockActionPresentation &presentation,
                             const TileServices &services) {
    Tile tile{.source = Tile::Source::ofItem(item)};
    tile.title = item.name ? *item.name : StringTables::lookup(presentation.titleKey);
    tile.status = presentation.status;
    // The spoken text joins title and status: "Volume" with the status "40%" is read as "Volume:
    // 40%". Without a status the title stands alone, with no colon left over.
    const std::string spoken =
        presentation.status ? tile.title + ": " + *presentation.status : tile.title;
    if (services.actionImage) {
        tile.icon = services.actionImage(presentation.symbolName, presentation.available, spoken);
    }
    // The key lists the kind, device, symbol, status and availability, so a change in one of them
    // gives a new key. Absent parts keep their colons: kind "mute" and symbol "speaker",
    // available, without device or status, give "action:mute::speaker::true".
    tile.iconKey = "action:" + std::string(rawValue(action.kind)) + ":" +
                   action.deviceUID.value_or("") + ":" + presentation.symbolName + ":" +
                   presentation.status.value_or("") + ":" +
                   (presentation.available ? "true" : "false");
    return tile;
}

// One tile for each window whose application can be found, in the order of the entries. Several
// windows of one application share its icon and key and differ by title and source.
std::vector<Tile> TileBuilder::windowTiles(const std::vector<WindowViewEntry> &entries,
                                           const std::function<Tile::App(const std::string &)> &app,
                                           const TileServices &services) {
    std::vector<Tile> result;
    for (const WindowViewEntry &entry : entries) {
        // An unset lookup finds no owner for any entry, so the result is then the placeholder
        // alone.
        Tile::App owner = app ? app(entry.id) : nullptr;
        if (!owner) {
            continue;
        }
        Tile tile{.source = Tile::Source::ofWindow(entry), .title = entry.title};
        tile.url = owner->bundlePath();
        tile.runningApp = owner;
        if (entry.isMinimized) {
            tile.status = StringTables::lookup("minimized");
        }
        if (tile.url) {
            tile.icon = iconOf(*tile.url, services);
            tile.iconKey = tile.url->native();
        } else {
            // The application's own icon is the workspace's answer for its process; without a
            // bundle there is no path to ask by, so the key tells processes apart.
            tile.iconKey = "pid:" + std::to_string(owner->pid());
        }
        result.push_back(std::move(tile));
    }
    // Tests the tiles made and not the entries, so a list whose owners have all gone also shows
    // the placeholder. Its source holds no window, which is why TileActivation::activate does
    // nothing for it.
    if (result.empty()) {
        Tile placeholder{.source = Tile::Source::ofWindow(std::nullopt),
                         .title = StringTables::lookup("No open windows")};
        placeholder.icon = services.ownIcon ? services.ownIcon() : nullptr;
        placeholder.iconKey = "window-view-empty";
        result.push_back(std::move(placeholder));
    }
    return result;
}

} // namespace moorlane
