// The pages `--look` shows in a browser: each a name and a function that makes the page's tree
// over the running manager, with the window size it is laid out in. This module registers the
// information popovers; the modules above it add their own pages to the registry they are given.
//
//     LookPages pages = LookPages::builtIn();
//     if (const LookPages::Entry *page = pages.find("popover-calendar")) {
//         LookPage made = page->make(DockManager::shared());
//     }
//
// A page about a tile shows the first fitting tile of the settings; without one it says so in
// one line. Main thread only.
#pragma once

#include "core/model/DockItem.h"
#include "foundation/Geometry.h"
#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockManager;
namespace ui {
class Host;
}

struct LookPage {
    ui::Node root;
    Size size;
    // Told of the viewer's host once it serves the page, to wire there what the page's window
    // wires on its own (its keys); none: nothing.
    std::function<void(ui::Host &)> hostReady{};
};

class LookPages {
  public:
    using Make = std::function<LookPage(DockManager &manager)>;
    struct Entry {
        std::string name;
        Make make;
    };

    // popover-weather, popover-calendar, popover-shelf, the settings kit's page, kit, and the
    // view tree's gallery, ui-gallery.
    static LookPages builtIn();

    // A page of a name already registered replaces it.
    void add(std::string name, Make make);
    const Entry *find(std::string_view name) const;
    // In the order they were registered.
    std::vector<std::string> names() const;

    // The first tile of the current settings (every tab of every set, presets left out) that
    // the test accepts, or nothing.
    static std::optional<DockItem> firstTile(const DockManager &manager,
                                             const std::function<bool(const DockItem &)> &fits);
    // A page that says in one line what it cannot show.
    static LookPage missing(std::string line);

  private:
    std::vector<Entry> entries_;
};

} // namespace moorlane
