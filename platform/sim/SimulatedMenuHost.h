// Menus on the simulated desktop: nothing is drawn, and what the user does
// with an open menu is a script the test hands over before it opens.
//
//     sim::SimulatedMenuHost menus(time.mainLoop());
//     menus.play(sim::MenuScript().open({"Tabs"}).wait(2).choose({"Tabs", "New Tab"}));
//     menus.popUp(menu, {100, 40});   // turns the loop in event tracking for 2 s, then
//                                     // closes and runs the handler of "New Tab"
//
// Each popUp takes the oldest script not yet played; with none the menu
// closes at once with no choice (the user clicked elsewhere). A menu is
// opened with menuNeedsUpdate then menuWillOpen on its delegate; a submenu
// the same way when a step first reaches it; on closing, every opened menu
// hears menuDidClose, innermost first. A choice of a title that is missing,
// disabled, a separator or a submenu closes with no choice; so does the end
// of a script. Main thread only.
#pragma once

#include "platform/input/Menus.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
class MainLoop;
}

namespace moorlane::platform::sim {

class MenuScript {
  public:
    struct Step {
        enum class Kind { open, wait, choose, close };
        Kind kind = Kind::close;
        // Titles from the top menu down.
        std::vector<std::string> path;
        double seconds = 0;
    };

    // Opens each submenu along the path.
    MenuScript &open(std::vector<std::string> path);
    // Lets virtual time pass with the menu open.
    MenuScript &wait(double seconds);
    // Opens the submenus on the way and chooses the last title.
    MenuScript &choose(std::vector<std::string> path);
    // Closes with no choice.
    MenuScript &close();

    const std::vector<Step> &steps() const { return steps_; }

  private:
    std::vector<Step> steps_;
};

class SimulatedMenuHost final : public MenuHost {
  public:
    // One popUp as it happened.
    struct Shown {
        std::string title;
        Point at;
        // The titles of the chosen item's path, none when closed without a choice.
        std::optional<std::vector<std::string>> chosen;
    };

    // The loop must outlive the host.
    explicit SimulatedMenuHost(MainLoop &loop);
    ~SimulatedMenuHost() override;

    void play(MenuScript script);
    void popUp(std::shared_ptr<Menu> menu, Point screen) override;
    void cancelTracking() override;

    bool isTracking() const { return tracking_ != nullptr; }
    const std::vector<Shown> &shown() const { return shown_; }

  private:
    struct Tracking;

    MainLoop &loop_;
    std::deque<MenuScript> scripts_;
    std::shared_ptr<Tracking> tracking_;
    std::vector<Shown> shown_;
};

} // namespace moorlane::platform::sim
