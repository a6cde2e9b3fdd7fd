// The dock manager as the stacks see it: the stacks lie below the manager and reach it, its icon
// cache and its composer only through this interface, which the manager implements.
//
//     auto host = factory(manager);          // Moorlane/manager/ManagerStacksHost.cpp
//     host->rebuildPanels();
#pragma once

#include "Moorlane/support/DisplayInfo.h"
#include "Moorlane/tiles/ActivationContext.h"
#include "Moorlane/tiles/Tile.h"
#include "core/model/ContentContext.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "core/stacks/FileDropPlanner.h"
#include "foundation/Path.h"

#include <exception>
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
class DockPanelController;
class DockSettings;
class KeyFocusController;
class PopoverCoordinator;
class PresentationRequest;
class StackPanelController;
struct StackCell;

namespace platform {
class Image;
class Menu;
class Window;
} // namespace platform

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

    // ---- The stack panel and tile activation. Without a manager each answers nothing, false
    // or empty, and does nothing.

    // The dock's panel controller; none when the dock is not shown.
    virtual std::shared_ptr<DockPanelController> controller(const Uuid & /*dockID*/) {
        return nullptr;
    }
    virtual PopoverCoordinator *popovers() { return nullptr; }
    virtual std::vector<DisplayInfo> displays() { return {}; }
    // The tab the dock shows now with its selection generation; none when it shows none.
    virtual std::optional<RenderContext> renderContext(const Uuid & /*dockID*/) {
        return std::nullopt;
    }
    virtual bool stillShows(const RenderContext & /*render*/, std::optional<Uuid> /*itemID*/) {
        return false;
    }
    virtual std::optional<RenderContext> refreshed(const RenderContext & /*render*/) {
        return std::nullopt;
    }
    virtual std::optional<DockLayout> displayedLayout(const Uuid & /*dockID*/) {
        return std::nullopt;
    }
    virtual bool sandboxed() { return false; }
    // Folder thumbnails are available in this environment.
    virtual bool thumbnailsAvailable() { return false; }
    virtual std::vector<Tile::App> runningApps() { return {}; }
    // The running application among `running` that belongs to the item, if any.
    virtual Tile::App runningAppAmong(const DockItem & /*item*/,
                                      const std::optional<Path> & /*url*/,
                                      const std::vector<Tile::App> & /*running*/) {
        return nullptr;
    }
    // A group member's picture: its custom application icon, else its file's icon.
    virtual ImageRef memberIcon(const DockItem & /*member*/, const std::optional<Path> & /*url*/) {
        return nullptr;
    }
    virtual bool launch(const Tile & /*tile*/, const Uuid & /*dockID*/, bool /*hidingOthers*/) {
        return false;
    }
    virtual void openFile(const Path & /*file*/, const Uuid & /*dockID*/) {}
    // Opens the URL with the workspace (a URL of another copy of this application is handled by
    // the application itself); whether it was opened.
    virtual bool openURL(const Path & /*folder*/) { return false; }
    virtual void revealInFileViewer(const Path & /*file*/) {}
    virtual bool remove(const Uuid & /*itemID*/, const std::optional<ContentContext> & /*context*/,
                        const Uuid & /*dockID*/) {
        return false;
    }
    // The manager's activation of a tile, as a click on the dock's bar at the rectangle.
    virtual bool activate(const Tile & /*tile*/, const Uuid & /*dockID*/, Rect /*rect*/) {
        return false;
    }
    virtual bool change(const std::optional<ContentContext> & /*context*/, const Uuid & /*dockID*/,
                        const std::function<void(DockLayout &)> & /*edit*/) {
        return false;
    }
    // The manager has started its runtime (and not shut down).
    virtual bool started() { return false; }
    // The settings model's newest undo step, when it leads from `before` to `after` and the
    // settings are still `after`, is undone; whether it was.
    virtual bool undoStep(const DockSettings & /*before*/, const DockSettings & /*after*/) {
        return false;
    }

    // ---- Group edits, on one working copy of the settings. Without a manager: refused.

    // The dock must not be edited now; the manager has said why.
    virtual bool refusesEditing(const Uuid & /*dockID*/) { return true; }
    // Throws the error of a context that is no longer current.
    virtual void validate(const ContentContext & /*context*/) {}
    virtual std::optional<ContentContext> shownContent(const Uuid & /*dockID*/) {
        return std::nullopt;
    }
    // The manager's notice for a refused list edit.
    virtual void reportTabRejection(std::exception_ptr /*error*/, const Uuid & /*dockID*/) {}
    // The working copy normalised and applied, persisted, as the manager names the change; a
    // failure is reported. Whether it was applied.
    virtual bool apply(const DockSettings & /*settings*/) { return false; }
    // The manager's notice of a full list, with the number not added.
    virtual void reportFullList(std::int64_t /*rejected*/, const Uuid & /*dockID*/) {}
    // The manager's insertion of new tiles at the index; whether it went through.
    virtual bool insert(const std::vector<DockItem> & /*items*/,
                        const std::optional<ContentContext> & /*context*/,
                        std::optional<std::int64_t> /*index*/, const Uuid & /*dockID*/) {
        return false;
    }
    // Entries may be dragged out of the panel to other applications.
    virtual bool dragOutOfPanelsAvailable() { return false; }
    // The point lies on a shown dock, grown by the slack.
    virtual bool isInsideAnyDock(Point /*screen*/, double /*slack*/) { return false; }
    // The dock shows the macOS Dock's mirrored list.
    virtual bool isMirroring(const Uuid & /*dockID*/) { return false; }
    // The action interceptor took the action: the caller does nothing else.
    virtual bool intercepts(const std::string & /*action*/) { return false; }
    // Asks whether to open `count` applications at once.
    virtual bool confirmOpenAll(std::int64_t /*count*/) { return false; }
    // Other applications can be quit in the present environment.
    virtual bool canQuitOtherApps() { return false; }
    // Asks the running application to quit, without force and without waiting; whether a quit
    // was asked for.
    virtual bool quit(const Tile::App & /*app*/) { return false; }
    // The keyboard navigation's request for presenting the item, if any.
    virtual std::shared_ptr<PresentationRequest> presentationRequest(const DockItem & /*item*/,
                                                                     const Uuid & /*dockID*/) {
        return nullptr;
    }
    // The folder as a menu at the activation's tile.
    virtual void presentFolderMenu(const Path & /*folder*/, const ActivationContext & /*context*/) {
    }
    // The group's menu of its members at the activation's tile.
    virtual void presentGroupMenu(const DockItem & /*group*/, const Uuid & /*dockID*/,
                                  const ActivationContext & /*context*/) {}
    // Applies settings carried forward by the feature itself (renewed bookmarks), persisted, as
    // the manager's present nesting names the change; a refusal is reported.
    virtual void applyAutomatic(const DockSettings & /*settings*/) {}
    // Brings up the settings window on the dock.
    virtual void showSettings(const Uuid & /*dockID*/) {}
    // The context menu of an entry of the open panel; none by default.
    virtual std::shared_ptr<platform::Menu>
    entryMenu(const StackCell & /*cell*/, const std::shared_ptr<StackPanelController> & /*panel*/,
              const DockItem & /*item*/, const Uuid & /*dockID*/) {
        return nullptr;
    }
    // Runs a menu's tracking as the manager tracks its menus, with the keyboard in the window.
    virtual void trackMenu(const std::shared_ptr<platform::Window> & /*window*/,
                           const std::function<void()> &track) {
        track();
    }
    // The manager's key focus, and its count of drags inside the application.
    virtual KeyFocusController *keyFocus() { return nullptr; }
    virtual void changeInternalDrag(int /*delta*/) {}
    // Installs the feature's activation of folder and group tiles and of bundle groups.
    using ContainerActivator =
        std::function<bool(const Tile &tile, const Uuid &dockID, const ActivationContext &context)>;
    using BundleOpener = std::function<bool(const DockItem &group, const Uuid &dockID)>;
    virtual void installActivators(ContainerActivator /*container*/, BundleOpener /*bundle*/) {}
};

// Made by the manager for the stacks feature when it starts.
using StacksHostFactory =
    std::function<std::shared_ptr<StacksHost>(const std::shared_ptr<DockManager> &manager)>;

} // namespace moorlane
