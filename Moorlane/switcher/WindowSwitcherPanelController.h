// The window switcher's panel: one floating titled panel listing the windows of the catalogue,
// opened on the display of the dock that asked for it (else under the pointer), holding key focus
// while it shows and closing for one of six reasons; only a closing the user asked for gives the
// front back to the application that had it.
//
//     WindowSwitcherPanelController panel(feature.catalog(), host, backend, now, schedule, cancel);
//     panel.open(dockID);                        // again: closes with `toggled`
//     panel.invalidate(CatalogInvalidation::displays());
//
// Every opening has its own ID: after each call into the host or the catalogue the opening
// checks that it is still current and returns quietly otherwise, because a host call may close
// the panel or start a new opening. Closing wipes everything the opening showed. Main thread
// only.
#pragma once

#include "Moorlane/kit/TurnAwayWatch.h"
#include "Moorlane/switcher/WindowPanelHost.h"
#include "Moorlane/switcher/WindowPanelStatus.h"
#include "core/windows/PanelCatalogSnapshot.h"
#include "core/windows/WindowSwitchContext.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class WindowCatalog;
class WindowSwitchExecutor;

namespace platform {
class Label;
class PopUpButton;
class PushButton;
class EffectView;
class ScrollView;
class SearchField;
class TableCellView;
class TableView;
class TextView;
class View;
class Window;
} // namespace platform

class WindowSwitcherPanelController {
  public:
    using Clock = std::function<double()>;
    using Schedule = std::function<Uuid(double, std::function<void()>)>;
    using CancelScheduled = std::function<void(const Uuid &)>;

    // Floating, above normal windows.
    static constexpr std::int64_t panelLevel = 3;
    // Applications are read 64 to a page.
    static constexpr std::int64_t appsPerPage = 64;
    static constexpr double rowHeight = 40;

    // The catalogue must outlive the controller. Builds the panel and its controls over the
    // installed platform, closed.
    WindowSwitcherPanelController(WindowCatalog &catalog, WindowPanelHost host,
                                  WindowActionBackend backend, Clock now, Schedule schedule,
                                  CancelScheduled cancelScheduled);
    ~WindowSwitcherPanelController();
    WindowSwitcherPanelController(const WindowSwitcherPanelController &) = delete;
    WindowSwitcherPanelController &operator=(const WindowSwitcherPanelController &) = delete;

    // Opens the panel, or closes it with `toggled` when it is open; nothing while a close runs.
    void open(const std::optional<Uuid> &dockID);
    // Nothing when closed or while a close already runs.
    void close(WindowPanelCloseReason reason);
    // The catalogue's data went stale; nothing while closed.
    void invalidate(const CatalogInvalidation &invalidation);
    // Another application became active.
    void workspaceActivated(const std::optional<ProcessInstanceID> &process);
    // The panel lost key status during the opening `openingID`; `activeProcess` is the
    // application now active, as the catalogue knows it.
    void outsideFocusLost(const Uuid &openingID,
                          const std::optional<ProcessInstanceID> &activeProcess);
    // Refills the rows from the catalogue's snapshot and the search text, restores the
    // selection, and renders the filters, the status and the controls' states; nothing while
    // closed or while it already runs.
    void reload();

    // The user's operations; each is refused while closed or while a switch is in flight.
    // The typed search text, limited; refused too while the window list is not available.
    void setQuery(const std::string &text);
    // The row of that window, or none; a window no row shows selects none.
    void select(const std::optional<WindowActionToken> &token);
    // A display and desktop filter for the current choice of applications (nothing without a
    // snapshot).
    void setFilter(const WindowSpatialFilter &filter);
    // A page of applications or one application, under the current filter.
    void chooseApps(const CatalogAppSelection &selection);
    // A new round of the current choice.
    void refresh();

    // A switch of this opening has started: the panel tracks it until it ends or the panel
    // closes.
    void trackSwitch(std::shared_ptr<WindowSwitchExecutor> executor, WindowActionToken token,
                     ProcessInstanceID process);
    // A validating, executing or verifying switch: the panel refuses all but closing.
    bool isSwitchInFlight() const;

    // ---- The table, the keys, pages and details ----
    // True for the nine keys the panel, its table and its search field act on: Return, keypad
    // Enter, Escape, Home, End, Page Up, Page Down, Down and Up.
    static bool handlesKey(std::uint16_t keyCode);
    // Performs one of those keys; others do nothing. Return, Enter and Escape act whatever the
    // state; the moves need an open panel, no switch in flight and rows.
    void navigate(std::uint16_t keyCode);
    // A row's height from its title measured at the table's width: 40 to 80 points.
    double heightOfRow(std::size_t row) const;
    // What the details popover says about the snapshot's limits and what went wrong reading it.
    std::string snapshotDetails() const;
    static std::string detailsText(const PanelCatalogSnapshot *snapshot);
    // A cell's detail line: the application, where the window is, and the hidden and minimised
    // markers.
    static std::string cellDetail(const PanelWindowRow &row, WindowLocationState state,
                                  const std::optional<std::string> &displayName, bool hiddenApp);
    // Shows the details popover at the details button, replacing the one shown. It closes again
    // on a press outside it (in another window of this application or in another application)
    // and when another application becomes active.
    void detailsClicked();
    // Starts a switch to the selected row's window: nothing while closed, busy, without a
    // selection, on a blocked row or when the catalogue has no context for it.
    void switchSelected();
    // Closes the panel and asks for the Accessibility permission, while it is missing.
    void permissionClicked();
    // The page "More apps" and "Previous apps" choose from the snapshot shown.
    static CatalogAppSelection morePage(const PanelCatalogSnapshot *snapshot);
    static CatalogAppSelection previousPage(const PanelCatalogSnapshot *snapshot);
    // The application pop-up, the display pop-up and the desktop check box changed.
    void appChanged();
    void displayChanged();
    void desktopChanged();
    // The details popover's window while one is shown.
    platform::Window *detailPopover() const { return detailPopover_.get(); }
    platform::Label *detailLabel() const { return detailLabel_.get(); }
    // What the table shows now, from the host's answers, the snapshot and the shown rows.
    WindowPanelEmptyState emptyState() const;
    // The index of the last page of applications.
    std::int64_t lastPage() const;

    bool isOpen() const { return isOpen_; }
    const std::optional<Uuid> &opening() const { return opening_; }
    // The dock that asked for the last opening, as given.
    const std::optional<Uuid> &openedFrom() const { return openedFrom_; }
    const std::optional<std::string> &preferredDisplay() const { return preferredDisplay_; }
    const std::optional<ProcessInstanceID> &initialFrontmost() const { return initialFrontmost_; }
    const std::string &query() const { return query_; }
    const std::vector<PanelWindowRow> &rows() const { return rows_; }
    const std::optional<WindowActionToken> &selectedToken() const { return selectedToken_; }
    const std::optional<WindowActionToken> &blockedToken() const { return blockedToken_; }
    const std::optional<Uuid> &snapshotIdentity() const { return snapshotIdentity_; }
    const std::shared_ptr<WindowSwitchExecutor> &executor() const { return executor_; }
    const std::optional<std::string> &lastAnnouncement() const { return lastAnnouncement_; }
    const std::string &message() const { return message_; }
    // The process of each item of the application pop-up (none: the page), and the display of
    // each item of the display pop-up (none: all displays).
    const std::vector<std::optional<ProcessInstanceID>> &applicationIDs() const {
        return applicationIDs_;
    }
    const std::vector<std::optional<std::string>> &displayIDs() const { return displayIDs_; }

    platform::Window &panel() const { return *panel_; }
    platform::SearchField &searchField() const { return *searchField_; }
    platform::TableView &table() const { return *table_; }
    platform::PopUpButton &appFilter() const { return *appFilter_; }
    platform::PopUpButton &displayFilter() const { return *displayFilter_; }
    platform::PushButton &desktopFilter() const { return *desktopFilter_; }
    platform::PushButton &refreshButton() const { return *refreshButton_; }
    platform::PushButton &switchButton() const { return *switchButton_; }
    platform::PushButton &closeButton() const { return *closeButton_; }
    platform::PushButton &moreButton() const { return *moreButton_; }
    platform::PushButton &previousButton() const { return *previousButton_; }
    platform::PushButton &detailButton() const { return *detailButton_; }
    platform::PushButton &permissionButton() const { return *permissionButton_; }
    platform::Label &statusField() const { return *statusField_; }
    platform::Label &emptyField() const { return *emptyField_; }
    platform::ScrollView &tableScroll() const { return *tableScroll_; }
    platform::ScrollView &guidanceScroll() const { return *guidanceScroll_; }
    platform::TextView &guidanceText() const { return *guidanceText_; }
    platform::View &contentView() const;

  private:
    void makeContent();
    // The controls' frames for the content view's size.
    void layoutContent();
    // The key hooks of the panel and the table, the search field's commands and the buttons of
    // the table's operations.
    void installNavigation();
    bool searchCommand(std::string_view command);
    // The switch's executor changed; ignored for another opening.
    void actionChanged(const Uuid &openingID);
    void closeDetails();
    void placePanel();
    // The application and display pop-ups and the desktop check box, from the catalogue.
    void renderFilters();
    // The status line, the empty table's text, the permission guidance and the announcement.
    void renderStatus();
    // Which controls show and which the user may operate now.
    void setControls();
    // Refused while closed or while a switch is in flight.
    bool acceptsOperation() const;
    // A new choice of the user: the message and the last switch go.
    void dropSwitch();
    bool isCurrent(const Uuid &id) const { return opening_ == id; }
    // Cancels the switch in flight, keeping the executor so that its end is still reported.
    void cancelSwitchInFlight();
    void searchChanged();
    void selectionChanged();
    std::optional<std::size_t> rowOf(const std::optional<WindowActionToken> &token) const;
    std::shared_ptr<platform::View> rowView(std::size_t row);
    void wipe();

    WindowCatalog &catalog_;
    const WindowPanelHost host_;
    const WindowActionBackend backend_;
    const Clock now_;
    const Schedule schedule_;
    const CancelScheduled cancelScheduled_;

    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<platform::EffectView> content_;
    std::shared_ptr<platform::SearchField> searchField_;
    std::shared_ptr<platform::ScrollView> tableScroll_;
    std::shared_ptr<platform::TableView> table_;
    std::shared_ptr<platform::PopUpButton> appFilter_;
    std::shared_ptr<platform::PopUpButton> displayFilter_;
    std::shared_ptr<platform::PushButton> desktopFilter_;
    std::shared_ptr<platform::PushButton> refreshButton_;
    std::shared_ptr<platform::PushButton> switchButton_;
    std::shared_ptr<platform::PushButton> closeButton_;
    std::shared_ptr<platform::PushButton> moreButton_;
    std::shared_ptr<platform::PushButton> previousButton_;
    std::shared_ptr<platform::PushButton> detailButton_;
    std::shared_ptr<platform::PushButton> permissionButton_;
    std::shared_ptr<platform::Label> statusField_;
    std::shared_ptr<platform::Label> emptyField_;
    std::shared_ptr<platform::ScrollView> guidanceScroll_;
    std::shared_ptr<platform::TextView> guidanceText_;
    std::shared_ptr<platform::Window> detailPopover_;
    std::shared_ptr<platform::Label> detailLabel_;
    // Closes the details popover when the user turns away from it.
    TurnAwayWatch detailWatch_;

    std::optional<Uuid> opening_;
    std::optional<Uuid> holder_;
    std::optional<ProcessInstanceID> initialFrontmost_;
    std::shared_ptr<WindowSwitchExecutor> executor_;
    std::optional<WindowActionToken> requestedToken_;
    std::optional<ProcessInstanceID> requestedProcess_;
    bool didSubmitInOpening_ = false;
    std::optional<WindowActionToken> blockedToken_;
    bool closing_ = false;
    bool rendering_ = false;
    std::optional<std::string> lastAnnouncement_;
    std::optional<Uuid> snapshotIdentity_;
    std::vector<std::optional<std::string>> displayIDs_;
    std::vector<std::optional<ProcessInstanceID>> applicationIDs_;
    std::optional<std::string> preferredDisplay_;
    std::optional<Uuid> openedFrom_;
    std::vector<std::weak_ptr<platform::TableCellView>> renderedCells_;
    bool isOpen_ = false;
    std::string query_;
    std::vector<PanelWindowRow> rows_;
    std::optional<WindowActionToken> selectedToken_;
    std::string message_;
    // Held weakly by the callbacks of executors, which may outlive the controller.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace moorlane
