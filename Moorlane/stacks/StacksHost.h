// The dock manager as the stacks see it: the stacks lie below the manager and reach it, its icon
// cache and its composer only through this interface, which the manager implements.
//
//     auto host = factory(manager);          // Moorlane/manager/ManagerStacksHost.cpp
//     host->rebuildPanels();
#pragma once

#include "core/model/ContentContext.h"
#include "core/model/DockItem.h"
#include "core/stacks/FileDropPlanner.h"
#include "foundation/Path.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace moorlane {

class DockManager;
class DockSettings;

namespace platform {
class Image;
}

class StacksHost {
  public:
    using ImageRef = std::shared_ptr<const platform::Image>;

    virtual ~StacksHost() = default;

    // The current settings; nullptr once the manager is gone or shut down.
    virtual const DockSettings *settings() = 0;
    // The tabs some dock shows now.
    virtual std::unordered_set<ContentContext> visibleTabContexts() = 0;
    // Every dock built again from the current settings.
    virtual void rebuildPanels() = 0;
    // Drops the cached bitmaps whose key begins with the prefix.
    virtual void removeBitmaps(std::string_view keyPrefix) = 0;
    // Up to three images stacked with the first in front, 256 × 256 points.
    virtual ImageRef stackIcon(const std::vector<ImageRef> &top) = 0;
    // Where the item's target is now; nothing when it does not resolve.
    virtual std::optional<Path> resolvedURL(const DockItem &item) = 0;
    // The largest backing scale among the connected screens; 2 when there are none.
    virtual double largestBackingScale() = 0;

    // ---- Folder drops

    // Drops into folders are switched on in the settings and available in this environment.
    virtual bool dropsIntoFoldersAvailable() = 0;
    // The modifier keys held now.
    virtual FileDropPlanner::Modifiers heldModifiers() = 0;
    // Marks a tile of the dock's bar as busy, or no longer; nothing for a dock without a bar.
    virtual void setBusy(const Uuid &dockID, const std::string &tileIdentity, bool busy) = 0;
    // The set and tab the dock shows now.
    virtual std::optional<std::pair<Uuid, Uuid>> shownTab(const Uuid &dockID) = 0;
    // Flashes the text at the dock, else at the first dock with a panel; nothing without one.
    virtual void flash(const std::string &text, const std::optional<Uuid> &dockID) = 0;
    // Speaks the text and keeps it as the last announcement.
    virtual void announce(const std::string &text) = 0;
    // The manager's notice at the dock, with the system sound when asked.
    virtual void report(const std::string &text, const std::optional<Uuid> &dockID, bool sound) = 0;
    // A folder of the user's real home that the system guards.
    virtual bool isProtectedFolder(const Path &folder) = 0;
};

// Made by the manager for the stacks feature when it starts.
using StacksHostFactory =
    std::function<std::shared_ptr<StacksHost>(const std::shared_ptr<DockManager> &manager)>;

} // namespace moorlane
