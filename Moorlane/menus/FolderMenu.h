// A folder as a pop-up menu next to its tile: "Open in Finder", then one item per entry (at most
// 150 of the listing's 2000), every subfolder a submenu that lists itself once, when first
// opened. A folder that cannot be listed still gets its menu, with the explanation.
//
//     FolderMenu::present(folder, barView, tileCentre, StackSortKey::name, true, manager, {}, {});
//     auto sub = FolderMenu::lazySubmenu(folder, open);    // empty until it opens
//
// The menu shows only the first listing result, and only while the view is in its window, the
// keyboard's request (if any) is current and the dock still shows what it showed at the click;
// these hold before the menu is built and again before it pops up. Anything else ends without a
// menu and without a word.
//
// Main thread.
#pragma once

#include "Moorlane/keyboard/PresentationRequest.h"
#include "Moorlane/stacks/FolderLister.h"
#include "core/model/DockItem.h"
#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "foundation/Uuid.h"
#include "platform/input/Menus.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockManager;
namespace platform {
class View;
}

class FolderMenu final : public platform::MenuDelegate {
    struct Token {};

  public:
    using Open = std::function<void(const Path &file)>;

    struct Entry {
        Path url;
        std::string name;
        bool isFolder = false;
    };
    // What a menu is filled from.
    struct Listing {
        enum class State { entries, unreadable, notResponding, missing, denied };
        State state = State::entries;
        std::vector<Entry> entries{};
        bool truncated = false;
    };

    static constexpr std::size_t listingLimit = 2000;
    static constexpr std::size_t shownLimit = 150;

    static void present(const Path &url, const std::shared_ptr<platform::View> &view, Point point,
                        StackSortKey sortKey, bool ascending,
                        const std::shared_ptr<DockManager> &manager, std::optional<Uuid> dockID,
                        std::shared_ptr<PresentationRequest> presentation);
    // A new empty menu that lists the folder when first opened; without `open`, chosen files
    // open through the shared manager with no dock.
    static std::shared_ptr<platform::Menu> lazySubmenu(const Path &url, Open open);
    // The manager's folder tiles that no feature takes open as these menus.
    static void install(const std::shared_ptr<DockManager> &manager);

    static Listing listing(const FolderListing &listed);
    // Appends the items for the listing of the folder at `url`.
    static void fill(platform::Menu &menu, const Path &url, const Listing &listing,
                     const Open &open);

    FolderMenu(Token, Path url, Open open);
    void menuNeedsUpdate(platform::Menu &menu) override;
    bool loaded() const { return loaded_; }

  private:
    Path url_;
    Open open_;
    bool loaded_ = false;
    // The menu this fills, held weakly: the menu owns its delegate.
    std::weak_ptr<platform::Menu> menu_;
};

} // namespace moorlane
