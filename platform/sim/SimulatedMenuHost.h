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
// Status items sit on a menu bar 24 points high whose items run leftwards (menuBarScreen); a click
// on one (performClick) opens its attached menu at the button's lower left corner.
//
// Held open for a person (holdOpen): a popUp with no script waits for what the person does, as
// sim::Input passes it on: the pointer over a row highlights it and opens its submenu (but on its
// way to an open submenu, within the triangle from where it was to the submenu's near edge, the
// rows it crosses take nothing until it rests there aimRests), a release on an enabled item
// chooses it, a press outside every open menu closes with no choice, Escape closes, the arrows
// move the highlight and open or close submenus, Return chooses; choose(title) does what a click
// on that title would. openMenus() lays out what is open, for pictures.
//
//     menus.holdOpen(true);
//     menus.whenHeldOpen([&] { menus.choose("Edit Dock"); });   // inside popUp, event tracking
//
// Main thread only.
#pragma once

#include "platform/input/MenuLayout.h"
#include "platform/input/Menus.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
class Fonts;
class MainLoop;
} // namespace moorlane::platform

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

    // The loop must outlive the host. `menuBarScreen`: the frame of the display with the menu
    // bar, whose status items run leftwards from 240 points before its right edge (without it,
    // from x 1200 on a bar from y 0 to 24).
    explicit SimulatedMenuHost(MainLoop &loop, std::function<Rect()> menuBarScreen = {});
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

    // How long the pointer rests on its way to an open submenu, crossing the rows between, before
    // the row under it takes the highlight (and opens its own submenu).
    static constexpr double aimRests = 0.25;

    // ---- A menu held open for a person ----
    void holdOpen(bool hold) { holdOpen_ = hold; }
    bool holdsOpen() const { return holdOpen_; }
    // Runs each time a held menu has opened, inside popUp in the event-tracking mode.
    void whenHeldOpen(std::function<void()> hook) { whenHeldOpen_ = std::move(hook); }
    // The open menus from the top one down to the innermost submenu, laid out on the displays
    // (the one holding the menu's point, else the first); none while nothing tracks.
    std::vector<MenuLayout> openMenus(const Fonts &fonts, const std::vector<Rect> &displays) const;
    // What the person's pointer and keys do to the menu that tracks; nothing while none does.
    void pointerMoved(Point screen, const Fonts &fonts, const std::vector<Rect> &displays);
    void pointerPressed(Point screen, const Fonts &fonts, const std::vector<Rect> &displays);
    void pointerReleased(Point screen, const Fonts &fonts, const std::vector<Rect> &displays);
    void key(std::uint16_t keyCode);
    // The enabled item of that title in the innermost open menu that has one: its submenu
    // opens, anything else is chosen. False when no open menu has it.
    bool choose(std::string_view title);

  private:
    struct Tracking;
    class Item;

    MainLoop &loop_;
    std::shared_ptr<Menu> mainMenu_;
    std::shared_ptr<Menu> windowsMenu_;
    std::vector<std::shared_ptr<StatusItem>> statusItems_;
    std::vector<std::string> performedActions_;
    int statusItemsAdded_ = 0;
    std::function<Rect()> menuBarScreen_;
    bool holdOpen_ = false;
    std::function<void()> whenHeldOpen_;
    std::deque<MenuScript> scripts_;
    std::shared_ptr<Tracking> tracking_;
    std::vector<Shown> shown_;
};

} // namespace moorlane::platform::sim
