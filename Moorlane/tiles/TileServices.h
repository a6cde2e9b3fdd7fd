// What the tile builder asks of the areas above it and beside it: icons from the manager's cache,
// where an item's target is, custom application icons, stack pictures, widget faces, action
// presentations and the file facts. The manager fills it in (DockManager::tileServices); tests
// fill in what they look at. An empty function stands for a neighbour that is not there yet and
// gives the plain answer named beside it.
//
//     TileServices services{.icon = [&](const Path &path) { return cache.icon(path); }};
//     auto tiles = TileBuilder::tiles(input, services);
#pragma once

#include "foundation/Path.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "core/model/ContentContext.h"
#include "core/model/DockAction.h"
#include "core/model/DockWidget.h"
#include "core/widgets/WidgetFace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

namespace platform {
class Image;
} // namespace platform

class DockSettings;
class FileFactsCache;
struct DockItem;

// How an action tile shows now.
struct DockActionPresentation {
    // The English source text of the title.
    std::string titleKey{};
    std::string symbolName{};
    // A short state text, such as a missing drive to eject.
    std::optional<std::string> status{};
    bool available = true;

    bool operator==(const DockActionPresentation &) const = default;
};

struct TileServices {
    using ImageRef = std::shared_ptr<const platform::Image>;
    struct KeyedImage {
        ImageRef image{};
        std::string key{};
    };

    // Where the item's target is now (empty: its stored path).
    std::function<std::optional<Path>(const DockItem &)> resolvedURL;
    // The bundle identifier of the bundle at a path (empty: none can be read).
    std::function<std::optional<std::string>(const Path &)> bundleIdentifier;
    // The workspace icon of a path through the shared cache (empty: no icon).
    std::function<ImageRef(const Path &)> icon;
    std::function<ImageRef(bool full)> trashIcon;
    // A group's composed icon and its key (empty: none, key "group:<UUID>").
    std::function<KeyedImage(const DockItem &group, const DockSettings *appIcons)> groupIcon;
    // A folder's composed stack picture, while one has been made.
    std::function<std::optional<KeyedImage>(
        const Uuid &itemID, const std::optional<ContentContext> &content, const Path &folder)>
        stackIcon;
    // An application item's custom icon in the settings, when it has one that decodes.
    std::function<std::optional<KeyedImage>(const DockItem &, const DockSettings &)> customAppIcon;
    std::function<ImageRef(const Url &)> linkImage;
    // The current face of a widget item (empty: a face keyed by the kind alone).
    std::function<WidgetFace(DockWidget kind, const DockItem &)> widgetFace;
    std::function<ImageRef(const WidgetFace &)> widgetImage;
    // How an action shows for a target process (empty: its kind's name, available).
    std::function<DockActionPresentation(const DockAction &, std::optional<std::int32_t> target)>
        actionPresentation;
    std::function<ImageRef(const std::string &symbolName, bool available,
                           const std::string &description)>
        actionImage;
    std::function<std::optional<std::int32_t>()> frontmostPID;
    // This application's own icon.
    std::function<ImageRef()> ownIcon;
    // Existence and resolved links, answered without blocking (null: every file is present and
    // no path is a link).
    FileFactsCache *files = nullptr;
};

} // namespace moorlane
