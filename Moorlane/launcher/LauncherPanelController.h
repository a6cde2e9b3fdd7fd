// The launcher: a floating titled panel with a search field over a table of results. The user
// types a few letters, moves with the arrows and presses Return (or double-clicks) to open an
// item of a dock, load a preset or start an installed application; Escape, a click elsewhere or
// the close button closes it and gives the front back to the application that had it.
//
//     auto launcher = LauncherPanelController::system(manager.launcherServices());
//     launcher->open();                        // on the screen under the pointer
//     launcher->setQuery("no");                // as typing does
//     launcher->launchSelected();              // closes, then opens the chosen entry
//
// The controller owns the panel, the search state and the keys; the functions it is made with
// say where the entries come from, what choosing one does, which icon a row shows and what
// happens around opening and closing. system() binds them to the dock manager through Manager,
// whose members each answer as for a manager that is gone once it is. Main thread only.
#pragma once

#include "Moorlane/launcher/LauncherEntry.h"
#include "Moorlane/tiles/Tile.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "platform/runtime/Subscription.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class EffectView;
class Image;
class Label;
class RunningApplication;
class ScrollView;
class SearchField;
class TableView;
class View;
class Window;
} // namespace platform

// A stored preset as the launcher lists it.
struct LauncherPreset {
    std::int64_t slot = 0;
    std::string name{};
};

class LauncherPanelController {
  public:
    static constexpr Size panelSize{560, 380};
    static constexpr std::int64_t panelLevel = 3;
    // Of the visible frame's height, from its bottom: where the panel's centre lies.
    static constexpr double heightShare = 0.62;
    static constexpr double rowHeight = 36;

    struct Functions {
        std::function<std::vector<LauncherEntry>()> load{};
        std::function<void(const LauncherEntry::Target &target)> perform{};
        std::function<std::shared_ptr<const platform::Image>(const LauncherEntry &entry)> icon{};
        std::function<void()> onOpen{};
        std::function<void(bool launched)> onClose{};
    };

    // What the launcher asks of the dock manager. The manager fills it (holding itself weakly);
    // tests give their own.
    struct Manager {
        // False once the manager is gone.
        std::function<bool()> exists{};
        // Started, not shut down and not sandboxed: a choice may act.
        std::function<bool()> mayAct{};
        // The docks of the current settings, in order, and their presets.
        std::function<std::vector<Uuid>()> dockIDs{};
        std::function<std::vector<LauncherPreset>()> presets{};
        // The dock's tiles as its bar shows them, without running applications.
        std::function<std::vector<Tile>(const Uuid &dockID)> tiles{};
        std::function<void(const Tile &tile, const Uuid &dockID)> launch{};
        std::function<void(const Path &file, const Uuid &dockID)> openFile{};
        std::function<void(std::int64_t slot)> loadPreset{};
        // A key-focus holder with the reason; nothing when the manager is gone.
        std::function<std::optional<Uuid>(const std::string &reason)> pushKeyFocus{};
        std::function<void(const Uuid &token)> popKeyFocus{};
        // Closes the open tile popover as replaced.
        std::function<void()> dismissPopover{};
        // The folders scanned for installed applications.
        std::function<std::vector<std::string>()> applicationRoots{};
    };

    // The five application folders of the user's real home.
    static std::vector<std::string> defaultApplicationRoots();
    // The controller with its functions bound to the manager: entries from the docks, the
    // presets and the application folders; choices through the manager; key focus held and
    // the front remembered while open.
    static std::unique_ptr<LauncherPanelController> system(Manager manager);

    // Builds the panel and its views over the installed platform, closed.
    explicit LauncherPanelController(Functions functions);
    ~LauncherPanelController();
    LauncherPanelController(const LauncherPanelController &) = delete;
    LauncherPanelController &operator=(const LauncherPanelController &) = delete;

    // Shows the panel for a new search; nothing while open.
    void open();
    // Hides the panel and forgets the entries; nothing while closed. `launched`: an entry was
    // chosen.
    void close(bool launched);
    bool isOpen() const { return isOpen_; }
    void setQuery(std::string_view query);
    // Moves the selection by `delta` rows, stopping at the first and the last.
    void move(int delta);
    // Closes with launched true, then carries out the selected row's target; nothing without a
    // selected row.
    void launchSelected();

    // The row `delta` rows from the selected one (row 0 from none), held within the rows;
    // nothing without rows.
    static std::optional<std::size_t> movedRow(std::optional<std::size_t> selected, int delta,
                                               std::size_t count);

    const std::vector<LauncherEntry> &entries() const { return entries_; }
    const std::vector<LauncherEntry> &rows() const { return rows_; }
    platform::Window &panel() const { return *panel_; }
    platform::SearchField &searchField() const { return *searchField_; }
    platform::TableView &table() const { return *table_; }
    platform::Label &emptyField() const { return *emptyField_; }
    platform::EffectView &contentView() const { return *content_; }

  private:
    void build();
    // The search field's editor commands: true for the four the launcher takes.
    bool doCommand(std::string_view command);
    std::shared_ptr<platform::View> rowView(std::size_t row);
    void placeOnPointerScreen();

    Functions functions_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<platform::EffectView> content_;
    std::shared_ptr<platform::SearchField> searchField_;
    std::shared_ptr<platform::ScrollView> scroll_;
    std::shared_ptr<platform::TableView> table_;
    std::shared_ptr<platform::Label> emptyField_;
    std::vector<LauncherEntry> entries_;
    std::vector<LauncherEntry> rows_;
    bool isOpen_ = false;
    platform::Subscription resignObserver_;
};

} // namespace moorlane
