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
// of a script. A chosen item without a handler but with a standard action records the action.
// Status items sit on a menu bar 24 points high whose items run leftwards from x = 1200; a click
// on one (performClick) opens its attached menu at the button's lower left corner. Main thread
// only.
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
        // The menu itself, as the test may read its items.
        std::shared_ptr<Menu> menu{};
    };

    // The loop must outlive the host.
    explicit SimulatedMenuHost(MainLoop &loop);
    ~SimulatedMenuHost() override;

    void play(MenuScript script);
    void popUp(std::shared_ptr<Menu> menu, Point screen) override;
    void cancelTracking() override;
    void setMainMenu(std::shared_ptr<Menu> menu) override { mainMenu_ = std::move(menu); }
    std::shared_ptr<Menu> mainMenu() const override { return mainMenu_; }
    void setWindowsMenu(std::shared_ptr<Menu> menu) override { windowsMenu_ = std::move(menu); }
    std::shared_ptr<Menu> windowsMenu() const override { return windowsMenu_; }
    std::shared_ptr<StatusItem> addStatusItem(std::string autosaveName) override;
    void removeStatusItem(const std::shared_ptr<StatusItem> &item) override;

    bool isTracking() const { return tracking_ != nullptr; }
    const std::vector<Shown> &shown() const { return shown_; }
    // The items on the status bar now, oldest first.
    const std::vector<std::shared_ptr<StatusItem>> &statusItems() const { return statusItems_; }
    // The standard actions of chosen items without a handler, in order ("copy:"): recorded,
    // not performed.
    const std::vector<std::string> &performedActions() const { return performedActions_; }

  private:
    struct Tracking;
    class Item;

    MainLoop &loop_;
    std::shared_ptr<Menu> mainMenu_;
    std::shared_ptr<Menu> windowsMenu_;
    std::vector<std::shared_ptr<StatusItem>> statusItems_;
    std::vector<std::string> performedActions_;
    double nextStatusItemX_ = 1200;
    std::deque<MenuScript> scripts_;
    std::shared_ptr<Tracking> tracking_;
    std::vector<Shown> shown_;
};

} // namespace moorlane::platform::sim
