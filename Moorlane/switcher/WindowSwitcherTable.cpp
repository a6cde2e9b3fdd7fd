// The switcher panel's table (row heights and cells), its keyboard navigation, the page buttons,
// the permission button and the snapshot details popover.
#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/switcher/WindowPanelCopy.h"
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "Moorlane/switcher/WindowSwitcherContentView.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "core/windows/WindowCatalogProjection.h"
#include "platform/Platform.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Symbols.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/windows/Controls.h"
#include "platform/windows/SearchField.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace moorlane {

namespace {

using platform::KeyCode;

// Stands in for a row index past the end of the list, where there is no title to measure.
constexpr double defaultRowHeight = 40;
constexpr double minimumRowHeight = 40;
// Upper bound of the clamp in heightOfRow. The capped title of 48 plus 22 of padding comes to 70,
// so a larger title cap or padding may grow by 10 before this bound starts to cut.
constexpr double maximumRowHeight = 80;
// Room beside the title: the image, its margins and the trailing margin.
constexpr double titleInset = 64;
constexpr double minimumTitleWidth = 100;
constexpr double maximumTitleHeight = 48;
constexpr double rowPadding = 22;
// A page of navigation is the visible height over this.
constexpr double pageRowHeight = 40;
constexpr double titleFontSize = 13;
constexpr double detailFontSize = 11;
constexpr int titleLines = 3;
constexpr const char *rowSeparator = " \u00b7 ";

// The details popover.
constexpr double detailsWidth = 300;
// Also the height assumed when the text cannot be measured, so the layout always works with a
// finite number.
constexpr double detailsMaxMeasure = 3000;
constexpr double detailsMinHeight = 104;
constexpr double detailsInset = 16;
constexpr double detailsMaxScroll = 280;
constexpr double detailsFontSize = 12;

// The height calculation and the cell both take the title from here, so an untitled window is
// measured by the placeholder it shows and not as an empty string.
std::string titleOf(const PanelWindowRow &row) {
    return row.window.title.empty() ? StringTables::lookup("Untitled window") : row.window.title;
}

// Bounded height of a text, rounded up.
double measuredHeight(const platform::Fonts &fonts, const std::string &text,
                      const platform::Font &font, double width, double limit) {
    const double height = fonts.measure(text, font, width).height;
    // The finite check has to come first: comparisons with NaN are false, so std::min would hand a
    // NaN through to the row height. An unmeasurable text gets the full limit, which may leave
    // spare room but does not cut the title.
    return std::isfinite(height) ? std::min(height, limit) : limit;
}

} // namespace

void WindowSwitcherContentView::keyDown(const platform::Event &event) {
    if (onKey) {
        // The copy keeps the callable alive while it runs, even if handling the key closes the
        // panel and replaces or clears onKey.
        const auto hook = onKey;
        if (hook(event.keyCode)) {
            return;
        }
    }
    View::keyDown(event);
}

// Connects the controls to the controller and expects all of them to exist already. The callbacks
// hold a plain this, so none may fire after the controller is destroyed. The table and the content
// view share one hook, so the same keys work whichever of the two receives them.
void WindowSwitcherPanelController::installNavigation() {
    const auto hook = [this](std::uint16_t keyCode) {
        // A listed key counts as handled even when navigate then does nothing, for example with an
        // empty list, so it does not go on to the view's default handling.
        if (!handlesKey(keyCode)) {
            return false;
        }
        navigate(keyCode);
        return true;
    };
    // The cast is unchecked: content_ must have been created as a WindowSwitcherContentView.
    static_cast<WindowSwitcherContentView &>(*content_).onKey = hook;
    table_->onKey = hook;
    table_->dataSource.heightOfRow = [this](std::size_t row) { return heightOfRow(row); };
    table_->columnIdentifier = "window";
    searchField_->delegate.doCommand = [this](std::string_view command) {
        return searchCommand(command);
    };
    detailButton_->action = [this] { detailsClicked(); };
    switchButton_->action = [this] { switchSelected(); };
    table_->doubleAction = [this] { switchSelected(); };
    refreshButton_->action = [this] { refresh(); };
    // The snapshot is read at the click and not when the action is installed, so the page is
    // counted from what the catalog holds at that moment.
    moreButton_->action = [this] {
        const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
        chooseApps(morePage(snapshot ? &*snapshot : nullptr));
    };
    previousButton_->action = [this] {
        const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
        chooseApps(previousPage(snapshot ? &*snapshot : nullptr));
    };
    appFilter_->action = [this] { appChanged(); };
    displayFilter_->action = [this] { displayChanged(); };
    desktopFilter_->action = [this] { desktopChanged(); };
    permissionButton_->action = [this] { permissionClicked(); };
}

// Must list the same keys that navigate acts on. A key missing here never reaches navigate from
// the table or the content view, and one listed here without a case there is swallowed without
// effect.
bool WindowSwitcherPanelController::handlesKey(std::uint16_t keyCode) {
    switch (keyCode) {
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
    case KeyCode::escape:
    case KeyCode::home:
    case KeyCode::end:
    case KeyCode::pageUp:
    case KeyCode::pageDown:
    case KeyCode::downArrow:
    case KeyCode::upArrow:
        return true;
    default:
        return false;
    }
}

// While the search field is edited, keys arrive as named commands, which are mapped to the key
// codes navigate knows. Anything else returns false as not handled; the page, home and end
// commands are among these, so they do not move the row selection from the field.
bool WindowSwitcherPanelController::searchCommand(std::string_view command) {
    if (command == "moveDown:") {
        navigate(KeyCode::downArrow);
    } else if (command == "moveUp:") {
        navigate(KeyCode::upArrow);
    } else if (command == "insertNewline:") {
        navigate(KeyCode::returnKey);
    } else if (command == "cancelOperation:") {
        close(WindowPanelCloseReason::dismissed);
    } else {
        return false;
    }
    return true;
}

void WindowSwitcherPanelController::navigate(std::uint16_t keyCode) {
    // Return and Escape come before the guard below. Escape must close the panel even with no rows
    // or during a switch, and switchSelected makes its own checks.
    if (keyCode == KeyCode::returnKey || keyCode == KeyCode::keypadEnter) {
        switchSelected();
        return;
    }
    if (keyCode == KeyCode::escape) {
        close(WindowPanelCloseReason::dismissed);
        return;
    }
    // A non-empty list is what keeps the subtraction for the last row from wrapping around.
    if (!isOpen_ || isSwitchInFlight() || rows_.empty()) {
        return;
    }
    const std::optional<std::size_t> current = rowOf(selectedToken_);
    const double visible = tableScroll_->contentSize().height;
    // Whole rows per page, at least 1: a visible height of 430 gives 10, and 30 gives 0, raised to
    // 1. The finite check matters because converting NaN or infinity to an integer is undefined,
    // and the minimum keeps page - 1 below from wrapping.
    const std::size_t page = std::max<std::size_t>(
        1, std::isfinite(visible) && visible > 0 ? static_cast<std::size_t>(visible / pageRowHeight)
                                                 : 0);
    const std::size_t last = rows_.size() - 1;
    std::size_t target = 0;
    switch (keyCode) {
    case KeyCode::home:
        target = 0;
        break;
    case KeyCode::end:
        target = last;
        break;
    case KeyCode::pageUp:
        // Compared before subtracting, since the indexes are unsigned. With a page of 10, row 25
        // goes to 15 and row 3 goes to 0.
        target = current ? (*current > page ? *current - page : 0) : 0;
        break;
    case KeyCode::pageDown:
        // With nothing selected this lands on the last row of the first page: a page of 10 gives
        // row 9, or row 3 in a list of four.
        target = std::min(last, current ? *current + page : page - 1);
        break;
    case KeyCode::downArrow:
        // Without a selection, both arrow keys start at the first row.
        target = current ? std::min(last, *current + 1) : 0;
        break;
    case KeyCode::upArrow:
        target = current ? (*current > 0 ? *current - 1 : 0) : 0;
        break;
    default:
        return;
    }
    // The controller remembers the window's token, not its index, so the choice does not depend on
    // the row's place in the list. The table's highlight is separate state and has to be set as
    // well.
    select(rows_[target].window.token);
    table_->selectRow(target);
    table_->scrollRowToVisible(target);
}

double WindowSwitcherPanelController::heightOfRow(std::size_t row) const {
    if (row >= rows_.size()) {
        return defaultRowHeight;
    }
    // A table 320 wide leaves 256 for the title. One 120 wide would leave 56, which is raised to
    // 100 so that a narrow table does not wrap the title into a tall column.
    const double width = std::max(minimumTitleWidth, table_->frame().width() - titleInset);
    const double title =
        measuredHeight(*platform::Platform::current().fonts, titleOf(rows_[row]),
                       platform::Font::system(titleFontSize), width, maximumTitleHeight);
    // A title measured at 15.6 rounds to 16 and gives 38, raised to the minimum of 40. One at the
    // cap of 48 gives 70.
    return std::clamp(std::ceil(title) + rowPadding, minimumRowHeight, maximumRowHeight);
}

// Builds a new cell on each call from the row, the catalog and the host's answers at that moment.
// An index past the end yields no view, matching the fallback in heightOfRow.
std::shared_ptr<platform::View> WindowSwitcherPanelController::rowView(std::size_t row) {
    if (row >= rows_.size()) {
        return nullptr;
    }
    const PanelWindowRow &shown = rows_[row];
    const std::string title = titleOf(shown);

    // Judged against the present time on each build, so the same row can read as confirmed in one
    // cell and outdated in a later one.
    const WindowLocationState state =
        WindowCatalogProjection::state(shown.location, catalog_.stamp(), now_());
    // Stays empty if the row has no display, the host cannot list displays, or the display is no
    // longer among them. cellDetail then does not claim a confirmed location.
    std::optional<std::string> displayName;
    if (shown.location && shown.location->displayUUID && host_.displays) {
        for (const WindowPanelDisplay &display : host_.displays()) {
            if (display.uuid == *shown.location->displayUUID) {
                displayName = display.name;
                break;
            }
        }
    }
    const std::vector<CatalogProcess> &processes = catalog_.processes();
    // Matched by process instance, so another instance of the same app being hidden does not mark
    // this row.
    const bool hidden =
        std::any_of(processes.begin(), processes.end(), [&shown](const CatalogProcess &process) {
            return process.instance == shown.window.process && process.isHidden;
        });
    const std::string detail = cellDetail(shown, state, displayName, hidden);

    platform::Platform &platform = platform::Platform::current();
    auto cell = std::make_shared<platform::TableCellView>(*platform.fonts);
    cell->arrangement = platform::TableCellView::Layout::stacked;
    cell->textField->text = title;
    cell->textField->font = platform::Font::system(titleFontSize, platform::FontWeight::medium);
    cell->textField->wraps = true;
    cell->textField->maximumLines = titleLines;
    cell->textField->truncatesEnd = true;
    cell->detailField->text = detail;
    cell->detailField->font = platform::Font::system(detailFontSize);
    cell->detailField->textColor = platform::SystemColor::secondaryLabel;
    cell->detailField->truncatesEnd = true;
    std::shared_ptr<const platform::Image> icon =
        host_.icon ? host_.icon(shown.window.process) : nullptr;
    // The generic symbol covers both a host without an icon source and a process for which it
    // returns none. Without symbols the image stays empty.
    if (!icon && platform.symbols) {
        icon = platform.symbols->image("app", platform::TableCellView::imageSide);
    }
    cell->imageView->image = std::move(icon);
    cell->accessibilityLabel = title + ", " + detail;
    renderedCells_.push_back(cell);
    return cell;
}

// Joins the parts in a fixed order, such as "Editor · Left · Location confirmed · Minimized". It
// depends on its arguments alone, so the caller must work out the state, the display name and the
// hidden flag first.
std::string WindowSwitcherPanelController::cellDetail(const PanelWindowRow &row,
                                                      WindowLocationState state,
                                                      const std::optional<std::string> &displayName,
                                                      bool hiddenApp) {
    std::string location;
    // Tested before the display name, so an old location is not shown with a monitor even when its
    // name is known.
    if (state == WindowLocationState::outdated) {
        location = StringTables::lookup("Location outdated");
    } else if (state == WindowLocationState::current && displayName) {
        location = *displayName + rowSeparator + StringTables::lookup("Location confirmed");
    } else {
        location = StringTables::lookup("Monitor unknown");
    }
    std::string detail = row.appName + rowSeparator + location;
    if (hiddenApp) {
        detail += rowSeparator + StringTables::lookup("Hidden app");
    }
    if (row.window.isMinimized) {
        detail += rowSeparator + StringTables::lookup("Minimized");
    }
    return detail;
}

// applicationIDs_ runs parallel to the items of the filter, so both must be filled in the same
// order. An entry without a process is the page item.
void WindowSwitcherPanelController::appChanged() {
    const std::optional<std::size_t> index = appFilter_->indexOfSelectedItem();
    if (!index || *index >= applicationIDs_.size()) {
        return;
    }
    if (const std::optional<ProcessInstanceID> &process = applicationIDs_[*index]) {
        chooseApps(CatalogAppSelection::single(*process));
        return;
    }
    // The item that stands for the page shown.
    const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
    // With no snapshot, or a selection that has no page number, this falls back to page 0.
    const std::int64_t *page = snapshot ? snapshot->selection.pageNumber() : nullptr;
    chooseApps(CatalogAppSelection::page(page ? *page : 0));
}

void WindowSwitcherPanelController::displayChanged() {
    const std::optional<std::size_t> index = displayFilter_->indexOfSelectedItem();
    if (!index || *index >= displayIDs_.size()) {
        return;
    }
    // The filter is copied and one field replaced, so the choice of desktops survives a change of
    // display. desktopChanged does the same the other way round.
    WindowSpatialFilter filter = catalog_.panelFilter();
    filter.displayUUID = displayIDs_[*index];
    setFilter(filter);
}

void WindowSwitcherPanelController::desktopChanged() {
    WindowSpatialFilter filter = catalog_.panelFilter();
    filter.onCurrentDesktops = desktopFilter_->isOn;
    setFilter(filter);
}

// Counts on from the page in the snapshot: page 2 leads to 3, and no page number leads to 1. No
// upper limit is applied here.
CatalogAppSelection WindowSwitcherPanelController::morePage(const PanelCatalogSnapshot *snapshot) {
    const std::int64_t *page = snapshot ? snapshot->selection.pageNumber() : nullptr;
    return CatalogAppSelection::page((page ? *page : 0) + 1);
}

CatalogAppSelection
WindowSwitcherPanelController::previousPage(const PanelCatalogSnapshot *snapshot) {
    const std::int64_t *page = snapshot ? snapshot->selection.pageNumber() : nullptr;
    // The signed type lets page 0 become -1 before it is raised back to 0; an unsigned one would
    // wrap to a huge page.
    return CatalogAppSelection::page(std::max<std::int64_t>(0, (page ? *page : 0) - 1));
}

void WindowSwitcherPanelController::permissionClicked() {
    if (!isOpen_ || isSwitchInFlight()) {
        return;
    }
    // A function and not a stored value, because the host has to be asked afresh before and after
    // the panel closes.
    const auto permissionMissing = [this] {
        return host_.canOpen() &&
               WindowPanelStatus::needsAccessibility(host_.windowListAvailability());
    };
    if (!permissionMissing()) {
        return;
    }
    // The controller is still used after this call, so closing the panel must not destroy it.
    close(WindowPanelCloseReason::focusLeft);
    // Closing may have changed what the host answers.
    if (permissionMissing()) {
        host_.openPermissionSettings();
    }
}

std::string WindowSwitcherPanelController::snapshotDetails() const {
    const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
    return detailsText(snapshot ? &*snapshot : nullptr);
}

// Works from its argument alone. A null snapshot gives just the two general paragraphs; the count
// of unqueried apps and the issues need a snapshot.
std::string WindowSwitcherPanelController::detailsText(const PanelCatalogSnapshot *snapshot) {
    std::vector<std::string> paragraphs{
        StringTables::lookup("This is a snapshot. Apps were read at different times. Locations "
                             "become outdated after two seconds. Refresh reads a new snapshot; it "
                             "does not repeat a window switch."),
        StringTables::lookup(
            "Each round reads at most 64 apps, 64 windows per app and 512 windows in total.")};
    if (snapshot) {
        if (!snapshot->unqueriedApps.empty()) {
            paragraphs.push_back(formatText("%d apps need a separate snapshot round",
                                            {snapshot->unqueriedApps.size()}));
        }
        // Each issue once, in the order of its name.
        std::set<std::string_view> names;
        // Two apps with the same issue add one name, and so one paragraph. The set holds views, so
        // the text behind rawValue must outlive the loop.
        for (const auto &entry : snapshot->perAppIssues) {
            for (const CatalogIssue issue : entry.second) {
                names.insert(rawValue(issue));
            }
        }
        for (const std::string_view name : names) {
            // Dereferenced without a check because each name came from rawValue of a CatalogIssue
            // and so converts back.
            paragraphs.push_back(WindowPanelCopy::sourceIssue(*fromRaw<CatalogIssue>(name)));
        }
    }
    std::string joined;
    for (const std::string &paragraph : paragraphs) {
        joined += joined.empty() ? paragraph : "\n\n" + paragraph;
    }
    return joined;
}

// Does no harm when nothing is shown. It also runs from the watch's own callback and before a new
// popover opens. The member is emptied before the window is ordered out, so a nested call finds no
// popover to close again.
void WindowSwitcherPanelController::closeDetails() {
    detailWatch_.stop();
    if (const std::shared_ptr<platform::Window> shown = std::exchange(detailPopover_, {})) {
        shown->orderOut();
    }
    detailLabel_.reset();
}

void WindowSwitcherPanelController::detailsClicked() {
    platform::Platform &platform = platform::Platform::current();
    const std::string text = snapshotDetails();
    auto label = std::make_shared<platform::Label>(*platform.fonts, text);
    label->wraps = true;
    label->font = platform::Font::system(detailsFontSize);
    const double measured = platform.fonts->measure(text, label->font, detailsWidth).height;
    // A text of 60 becomes 68 and is raised to 104, giving a document of 136 that fits without
    // scrolling. A text of 400 becomes 408 and a document of 440, of which 280 show at a time.
    const double height = std::max(
        detailsMinHeight,
        (std::isfinite(measured) ? std::min(measured, detailsMaxMeasure) : detailsMaxMeasure) + 8);
    const double documentHeight = height + 2 * detailsInset;
    const double documentWidth = detailsWidth + 2 * detailsInset;
    auto document = std::make_shared<platform::View>();
    document->setFrame({{0, 0}, {documentWidth, documentHeight}});
    // The document is not flipped: its top is its maximum y.
    label->setFrame(
        {{detailsInset, documentHeight - detailsInset - height}, {detailsWidth, height}});
    document->addSubview(label);
    auto scroll = std::make_shared<platform::ScrollView>();
    const Size shown{documentWidth, std::min(detailsMaxScroll, documentHeight)};
    scroll->setFrame({{0, 0}, shown});
    scroll->setHasVerticalScroller(true);
    scroll->setDocumentView(document);

    // Must come before the new window is stored below, or it would close the popover just made. It
    // also stops the old watch before a new one starts.
    closeDetails();
    auto popover = platform.windows->makeWindow(
        {.nonactivatingPanel = true,
         .borderless = true,
         .level = panelLevel + 1,
         .collectionBehavior = platform::CollectionBehavior::transient});
    popover->setContentView(scroll);
    // Above the details button, centred on it, preferring its top edge.
    const Rect inPanel = detailButton_->convertToView(detailButton_->bounds(), nullptr);
    // Two conversions are needed: from the button to the panel's window, then from the window to
    // the screen, where the popover is placed.
    const Point bottomLeft = panel_->convertToScreen(inPanel.origin);
    const Rect button{bottomLeft, inPanel.size};
    // The popover's lower edge sits on the button's top. It is 332 wide, so a button centred at x
    // 500 puts its left edge at 334.
    popover->setFrame({{button.midX() - shown.width / 2, button.maxY()}, shown}, false);
    popover->orderFrontRegardless();
    // Transient: a press anywhere but in the popover closes it, and still reaches its target.
    detailWatch_.start(
        [shownIn = popover.get()](const platform::Event &press) { return press.window == shownIn; },
        [this] { closeDetails(); });
    // The watch holds the window's bare address, just to compare it. This member keeps the window
    // alive, and closeDetails stops the watch before releasing it.
    detailPopover_ = std::move(popover);
    detailLabel_ = std::move(label);
}

} // namespace moorlane
