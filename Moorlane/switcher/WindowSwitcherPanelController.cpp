#include "Moorlane/switcher/WindowSwitcherPanelController.h"

#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "Moorlane/switcher/WindowSwitcherContentView.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "core/windows/WindowSwitcherSearch.h"
#include "platform/Platform.h"
#include "platform/graphics/Fonts.h"
#include "platform/windows/Controls.h"
#include "platform/windows/SearchField.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <utility>

namespace moorlane {

namespace {

constexpr Size initialPanelSize{WindowPanelPlacement::maxWidth, WindowPanelPlacement::maxHeight};
constexpr double contentMargin = 16;
constexpr double rowSpacing = 8;
constexpr double statusFontSize = 11;
constexpr double guidanceFontSize = 12;
constexpr int statusMaxLines = 3;

// The size a wrapping label takes within a width: at least one line, even without a text.
Size labelSize(const platform::Fonts &fonts, const platform::Label &label, double width) {
    const Size fitted = label.fittingSize(width);
    return {fitted.width, std::max(fitted.height,
                                   fonts.lineHeight(label.font) + platform::Label::padding.height)};
}

} // namespace

WindowSwitcherPanelController::WindowSwitcherPanelController(WindowCatalog &catalog,
                                                             WindowPanelHost host,
                                                             WindowActionBackend backend, Clock now,
                                                             Schedule schedule,
                                                             CancelScheduled cancelScheduled)
    : catalog_(catalog), host_(std::move(host)), backend_(std::move(backend)), now_(std::move(now)),
      schedule_(std::move(schedule)), cancelScheduled_(std::move(cancelScheduled)) {
    platform::Platform &platform = platform::Platform::current();
    const platform::Fonts &fonts = *platform.fonts;
    panel_ = platform.windows->makeWindow({.nonactivatingPanel = false,
                                           .borderless = false,
                                           .level = panelLevel,
                                           .titled = true,
                                           .closable = true,
                                           .resizable = true});
    panel_->setHidesOnDeactivate(false);
    panel_->setCanBecomeKey([] { return true; });
    panel_->setFrame({{0, 0}, initialPanelSize}, false);

    searchField_ = std::make_shared<platform::SearchField>(fonts);
    searchField_->maximumRecents = 0;
    searchField_->sendsSearchStringImmediately = true;
    tableScroll_ = std::make_shared<platform::ScrollView>();
    table_ = std::make_shared<platform::TableView>();
    table_->hasHeader = false;
    appFilter_ = std::make_shared<platform::PopUpButton>(fonts);
    displayFilter_ = std::make_shared<platform::PopUpButton>(fonts);
    // A check box with an empty title and no target.
    desktopFilter_ = std::make_shared<platform::PushButton>(fonts);
    desktopFilter_->type = platform::PushButton::Type::checkBox;
    for (auto *button : {&refreshButton_, &switchButton_, &closeButton_, &moreButton_,
                         &previousButton_, &detailButton_, &permissionButton_}) {
        *button = std::make_shared<platform::PushButton>(fonts);
    }
    // Takes the keyboard first while the Accessibility permission is missing.
    permissionButton_->acceptsKeyFocus = true;
    statusField_ = std::make_shared<platform::Label>(fonts);
    statusField_->wraps = true;
    emptyField_ = std::make_shared<platform::Label>(fonts);
    emptyField_->wraps = true;
    guidanceScroll_ = std::make_shared<platform::ScrollView>();
    guidanceText_ = std::make_shared<platform::TextView>(fonts);
    makeContent();
}

WindowSwitcherPanelController::~WindowSwitcherPanelController() {
    if (executor_) {
        executor_->onChange = nullptr;
    }
    if (panel_) {
        panel_->setShouldClose(nullptr);
        panel_->orderOut();
    }
}

void WindowSwitcherPanelController::makeContent() {
    const auto text = [](std::string_view key) { return StringTables::lookup(key); };
    panel_->setTitle(text("Window switcher"));

    auto content = std::make_shared<WindowSwitcherContentView>();
    content->onLayout = [this] { layoutContent(); };
    // Without transparency the panel shows the plain window background.
    content->material = QuilletAccessibility::reduceTransparency()
                            ? platform::EffectView::Material::windowBackground
                            : platform::EffectView::Material::popover;
    content_ = content;
    content_->setFrame({{0, 0}, initialPanelSize});

    searchField_->placeholder = text("Search windows");
    searchField_->accessibilityLabel = text("Search windows");
    searchField_->recentsAutosaveName.clear();

    table_->accessibilityLabel = text("Windows in this snapshot");
    table_->style = platform::TableView::Style::inset;
    table_->rowHeight = rowHeight;
    table_->allowsEmptySelection = true;
    table_->columnIdentifier = "window";
    tableScroll_->setHasVerticalScroller(true);
    tableScroll_->setDocumentView(table_);

    refreshButton_->title = text("Refresh snapshot");
    switchButton_->title = text("Switch window");
    switchButton_->keyEquivalent = std::string(platform::PushButton::returnKeyEquivalent);
    closeButton_->title = text("Close");
    permissionButton_->title = text("Open System Settings");
    permissionButton_->accessibilityLabel =
        formatText("Open System Settings for %@", {WindowPanelStatus::permissionName()});
    permissionButton_->hidden = true;
    detailButton_->title = text("Snapshot details");
    moreButton_->title = text("More apps");
    previousButton_->title = text("Previous apps");
    appFilter_->accessibilityLabel = text("Choose apps");
    displayFilter_->accessibilityLabel = text("Display filter");
    desktopFilter_->title = text("On current desktops");

    statusField_->font = platform::Font::system(statusFontSize);
    statusField_->textColor = platform::SystemColor::secondaryLabel;
    statusField_->maximumLines = statusMaxLines;
    emptyField_->alignment = platform::TextAlignment::center;
    emptyField_->textColor = platform::SystemColor::secondaryLabel;

    guidanceScroll_->setHasVerticalScroller(true);
    guidanceScroll_->hidden = true;
    guidanceText_->font = platform::Font::system(guidanceFontSize);
    guidanceText_->textColor = platform::SystemColor::secondaryLabel;
    guidanceText_->textInset = {8, 8};
    guidanceScroll_->setDocumentView(guidanceText_);

    for (const std::shared_ptr<platform::View> &view :
         std::initializer_list<std::shared_ptr<platform::View>>{
             searchField_, refreshButton_, appFilter_, displayFilter_, desktopFilter_,
             previousButton_, moreButton_, tableScroll_, statusField_, detailButton_,
             permissionButton_, closeButton_, switchButton_, guidanceScroll_, emptyField_}) {
        content_->addSubview(view);
    }
    // Tab goes round the controls in reading order.
    const std::initializer_list<std::shared_ptr<platform::View>> keyLoop{
        searchField_,   appFilter_,        displayFilter_, desktopFilter_,
        refreshButton_, previousButton_,   moreButton_,    table_,
        detailButton_,  permissionButton_, closeButton_,   switchButton_};
    for (auto view = keyLoop.begin(); view != keyLoop.end(); ++view) {
        (*view)->nextKeyView =
            std::next(view) == keyLoop.end() ? *keyLoop.begin() : *std::next(view);
    }
    panel_->setContentView(content_);
    layoutContent();

    // The panel's close button is the user closing it; the window itself only hides with us.
    panel_->setShouldClose([this] {
        close(WindowPanelCloseReason::dismissed);
        return false;
    });
    closeButton_->action = [this] { close(WindowPanelCloseReason::dismissed); };
    searchField_->delegate.textDidChange = [this] { searchChanged(); };
    table_->dataSource.numberOfRows = [this] { return rows_.size(); };
    table_->dataSource.viewForRow = [this](std::size_t row) { return rowView(row); };
    table_->selectionDidChange = [this] { selectionChanged(); };
    installNavigation();
}

platform::View &WindowSwitcherPanelController::contentView() const { return *content_; }

void WindowSwitcherPanelController::layoutContent() {
    const platform::Fonts &fonts = *platform::Platform::current().fonts;
    const Size size = content_->bounds().size;
    const double left = contentMargin;
    const double right = size.width - contentMargin;
    const double width = std::max(0.0, right - left);
    // Rows are laid from the top down (y runs up), each control centred on its row.
    const auto place = [](platform::View &view, double x, double rowTop, double rowHeight,
                          Size fitted) {
        view.setFrame({{x, rowTop - rowHeight / 2 - fitted.height / 2}, fitted});
    };

    // The header: [search, refresh]; [apps, displays] at equal widths; [desktops, …, previous,
    // more].
    double top = size.height - contentMargin;
    const Size refresh = refreshButton_->fittingSize();
    const Size search = searchField_->fittingSize();
    const double row1 = std::max(refresh.height, search.height);
    place(*refreshButton_, right - refresh.width, top, row1, refresh);
    place(*searchField_, left, top, row1,
          {std::max(0.0, width - refresh.width - rowSpacing), search.height});
    top -= row1 + rowSpacing;
    const double popUpHeight =
        std::max(appFilter_->fittingSize().height, displayFilter_->fittingSize().height);
    const double half = std::max(0.0, (width - rowSpacing) / 2);
    place(*appFilter_, left, top, popUpHeight, {half, popUpHeight});
    place(*displayFilter_, left + half + rowSpacing, top, popUpHeight, {half, popUpHeight});
    top -= popUpHeight + rowSpacing;
    const Size desktops = desktopFilter_->fittingSize();
    const Size more = moreButton_->fittingSize();
    const Size previous = previousButton_->fittingSize();
    const double row3 = std::max({desktops.height, more.height, previous.height});
    place(*desktopFilter_, left, top, row3, desktops);
    place(*moreButton_, right - more.width, top, row3, more);
    place(*previousButton_, right - more.width - rowSpacing - previous.width, top, row3, previous);
    const double headerBottom = top - row3;

    // The button row, 16 above the bottom: [details, permission, …, close, switch].
    const Size details = detailButton_->fittingSize();
    const Size permission = permissionButton_->fittingSize();
    const Size closeSize = closeButton_->fittingSize();
    const Size switchSize = switchButton_->fittingSize();
    const double buttons =
        std::max({details.height, permission.height, closeSize.height, switchSize.height});
    const double buttonsTop = contentMargin + buttons;
    place(*detailButton_, left, buttonsTop, buttons, details);
    place(*permissionButton_, left + details.width + rowSpacing, buttonsTop, buttons, permission);
    place(*switchButton_, right - switchSize.width, buttonsTop, buttons, switchSize);
    place(*closeButton_, right - switchSize.width - rowSpacing - closeSize.width, buttonsTop,
          buttons, closeSize);

    // The status 10 above the buttons, the table between it and the header.
    const double status = labelSize(fonts, *statusField_, width).height;
    const double statusBottom = buttonsTop + 10;
    statusField_->setFrame({{left, statusBottom}, {width, status}});
    const double tableBottom = statusBottom + status + 8;
    const Rect tableFrame{{left, tableBottom},
                          {width, std::max(0.0, headerBottom - 12 - tableBottom)}};
    tableScroll_->setFrame(tableFrame);
    tableScroll_->layout();
    guidanceScroll_->setFrame(tableFrame);
    guidanceScroll_->layout();
    guidanceText_->fitWidth(guidanceScroll_->contentSize().width);
    guidanceScroll_->documentSizeChanged();

    // The empty text centred on the table, 12 clear of each side.
    const Size empty = labelSize(fonts, *emptyField_, std::max(0.0, tableFrame.width() - 24));
    emptyField_->setFrame(
        {{tableFrame.midX() - empty.width / 2, tableFrame.midY() - empty.height / 2}, empty});
}

bool WindowSwitcherPanelController::isSwitchInFlight() const {
    return executor_ && executor_->state().isBusy();
}

// ---- Opening ----

void WindowSwitcherPanelController::open(const std::optional<Uuid> &dockID) {
    if (closing_) {
        return;
    }
    if (isOpen_) {
        close(WindowPanelCloseReason::toggled);
        return;
    }
    if (!host_.canOpen()) {
        return;
    }
    const Uuid id = Uuid::random();
    opening_ = id;
    isOpen_ = true;
    openedFrom_ = dockID;
    message_.clear();
    query_.clear();
    selectedToken_.reset();
    blockedToken_.reset();
    didSubmitInOpening_ = false;
    lastAnnouncement_.reset();

    if (host_.windowListAvailability().isAvailable()) {
        host_.prepare();
    }
    if (!isCurrent(id)) {
        return;
    }
    if (!host_.canOpen()) {
        close(WindowPanelCloseReason::becameUnavailable);
        return;
    }
    initialFrontmost_ = host_.frontmost();
    if (!isCurrent(id)) {
        return;
    }
    preferredDisplay_ = host_.dockDisplay(dockID);
    if (!isCurrent(id)) {
        return;
    }
    host_.dismissTransient();
    if (!isCurrent(id)) {
        return;
    }
    const Uuid holder = host_.pushHolder();
    if (!isCurrent(id)) {
        host_.popHolder(holder);
        return;
    }
    holder_ = holder;
    if (host_.windowListAvailability().isAvailable()) {
        if (!isCurrent(id)) {
            return;
        }
        catalog_.openPanel(initialFrontmost_);
    }
    if (!isCurrent(id)) {
        return;
    }
    if (!host_.canOpen()) {
        close(WindowPanelCloseReason::becameUnavailable);
        return;
    }
    placePanel();
    if (!isCurrent(id)) {
        return;
    }
    reload();
    if (!isCurrent(id)) {
        return;
    }
    host_.beginObserving(*panel_, id);
    if (!isCurrent(id)) {
        return;
    }
    host_.show(*panel_);
    if (!isCurrent(id)) {
        return;
    }
    const Availability availability = host_.windowListAvailability();
    if (!isCurrent(id)) {
        return;
    }
    const bool needsAccessibility = availability.kind() == Availability::Kind::needsPermission &&
                                    availability.permission() == Permission::accessibility;
    if (needsAccessibility) {
        panel_->makeFirstResponder(permissionButton_.get());
    } else {
        panel_->makeFirstResponder(searchField_.get());
    }
    // Typing in the switcher leaves no undo history.
    searchField_->allowsUndo = false;
}

void WindowSwitcherPanelController::placePanel() {
    if (!host_.displays || !host_.pointer) {
        return;
    }
    const std::vector<WindowPanelDisplay> displays = host_.displays();
    if (displays.empty()) {
        return;
    }
    const std::optional<Rect> frame =
        WindowPanelPlacement::frame(displays, host_.pointer(), preferredDisplay_);
    if (frame) {
        panel_->setFrame(*frame, false);
        content_->setFrame({{0, 0}, frame->size});
        layoutContent();
    }
}

// ---- Closing ----

void WindowSwitcherPanelController::close(WindowPanelCloseReason reason) {
    if (!isOpen_ || closing_) {
        return;
    }
    closing_ = true;
    isOpen_ = false;
    opening_.reset();
    host_.endObserving();

    const bool submitted = didSubmitInOpening_ || (executor_ && executor_->didSubmitMutation());
    const std::optional<ProcessInstanceID> frontmost = std::exchange(initialFrontmost_, {});
    if (const std::shared_ptr<WindowSwitchExecutor> executor = std::exchange(executor_, {})) {
        executor->cancel();
        executor->onChange = nullptr;
    }
    requestedToken_.reset();
    requestedProcess_.reset();
    blockedToken_.reset();
    catalog_.closePanel();
    if (const std::optional<Uuid> holder = std::exchange(holder_, {})) {
        host_.popHolder(*holder);
    }
    host_.hide(*panel_);
    closeDetails();
    wipe();
    if (givesFocusBack(reason) && !submitted && frontmost && host_.mayReturnFocus(*frontmost)) {
        host_.returnFocus(*frontmost);
    }
    host_.clearFocus();
    closing_ = false;
}

void WindowSwitcherPanelController::wipe() {
    // No window title or icon of the opening stays in memory.
    for (const std::weak_ptr<platform::TableCellView> &weak : renderedCells_) {
        if (const std::shared_ptr<platform::TableCellView> cell = weak.lock()) {
            cell->accessibilityLabel.clear();
            cell->textField->text.clear();
            cell->detailField->text.clear();
            cell->imageView->image.reset();
        }
    }
    renderedCells_.clear();
    rows_.clear();
    query_.clear();
    message_.clear();
    selectedToken_.reset();
    snapshotIdentity_.reset();
    lastAnnouncement_.reset();
    searchField_->setText({});
    searchField_->maximumRecents = 0;
    appFilter_->removeAllItems();
    displayFilter_->removeAllItems();
    applicationIDs_.clear();
    displayIDs_.clear();
    statusField_->text.clear();
    emptyField_->text.clear();
    guidanceText_->setText({});
    guidanceScroll_->hidden = true;
    // Nothing of the search's edits stays either.
    searchField_->undoManager().removeAllActions();
    table_->reloadData();
    panel_->makeFirstResponder(nullptr);
    // Closed, nothing but opening again is left to do.
    setControls();
}

// ---- What the running system tells ----

void WindowSwitcherPanelController::cancelSwitchInFlight() {
    if (isSwitchInFlight()) {
        // Keeps the executor: its terminal change still reports the cancellation.
        const std::shared_ptr<WindowSwitchExecutor> executor = executor_;
        executor->cancel();
    }
}

void WindowSwitcherPanelController::invalidate(const CatalogInvalidation &invalidation) {
    if (!isOpen_) {
        return;
    }
    switch (invalidation.kind) {
    case CatalogInvalidation::Kind::space:
    case CatalogInvalidation::Kind::displays:
        if (catalog_.panelFilter().isSpatial()) {
            cancelSwitchInFlight();
        }
        // Placed again on every display change, filter or not: the display it stood on may be
        // gone.
        if (invalidation.kind == CatalogInvalidation::Kind::displays && isOpen_) {
            placePanel();
        }
        if (isOpen_) {
            reload();
        }
        return;
    case CatalogInvalidation::Kind::safety:
    case CatalogInvalidation::Kind::documentReplaced:
        close(WindowPanelCloseReason::becameUnavailable);
        return;
    case CatalogInvalidation::Kind::processEnded:
        if (invalidation.process && invalidation.process == requestedProcess_) {
            cancelSwitchInFlight();
        }
        if (isOpen_) {
            reload();
        }
        return;
    }
}

void WindowSwitcherPanelController::workspaceActivated(
    const std::optional<ProcessInstanceID> &process) {
    if (!isOpen_ || !process || process == requestedProcess_) {
        return;
    }
    close(WindowPanelCloseReason::appActivated);
}

void WindowSwitcherPanelController::outsideFocusLost(
    const Uuid &openingID, const std::optional<ProcessInstanceID> &activeProcess) {
    if (opening_ != openingID) {
        return;
    }
    // The target application taking focus is part of a submitted switch.
    const bool targetTookFocus = isSwitchInFlight() && executor_->didSubmitMutation() &&
                                 activeProcess && activeProcess == requestedProcess_;
    if (!targetTookFocus) {
        close(WindowPanelCloseReason::focusLeft);
    }
}

void WindowSwitcherPanelController::trackSwitch(std::shared_ptr<WindowSwitchExecutor> executor,
                                                WindowActionToken token,
                                                ProcessInstanceID process) {
    if (!isOpen_) {
        return;
    }
    if (executor_) {
        executor_->onChange = nullptr;
        didSubmitInOpening_ = didSubmitInOpening_ || executor_->didSubmitMutation();
    }
    executor_ = std::move(executor);
    requestedToken_ = token;
    requestedProcess_ = process;
    setControls();
}

// ---- Content ----

void WindowSwitcherPanelController::searchChanged() {
    setQuery(searchField_->text());
    // Refused, the field goes back to the query in force; taken, it shows the limited text.
    searchField_->setText(query_);
}

bool WindowSwitcherPanelController::acceptsOperation() const {
    return isOpen_ && !isSwitchInFlight();
}

void WindowSwitcherPanelController::setQuery(const std::string &text) {
    if (!acceptsOperation() || !host_.windowListAvailability().isAvailable()) {
        return;
    }
    query_ = WindowSwitcherSearch::limited(text);
    searchField_->setText(query_);
    reload();
}

void WindowSwitcherPanelController::select(const std::optional<WindowActionToken> &token) {
    if (!acceptsOperation()) {
        return;
    }
    selectedToken_ = rowOf(token) ? token : std::nullopt;
    setControls();
}

void WindowSwitcherPanelController::dropSwitch() {
    message_.clear();
    if (const std::shared_ptr<WindowSwitchExecutor> executor = std::exchange(executor_, {})) {
        // What it submitted still counts for the opening's closing.
        didSubmitInOpening_ = didSubmitInOpening_ || executor->didSubmitMutation();
        executor->cancel();
        executor->onChange = nullptr;
    }
}

void WindowSwitcherPanelController::setFilter(const WindowSpatialFilter &filter) {
    if (!acceptsOperation()) {
        return;
    }
    dropSwitch();
    const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
    if (!snapshot) {
        return;
    }
    const CatalogAppSelection selection = snapshot->selection;
    catalog_.choose(selection, filter);
    reload();
}

void WindowSwitcherPanelController::chooseApps(const CatalogAppSelection &selection) {
    if (!acceptsOperation()) {
        return;
    }
    dropSwitch();
    const WindowSpatialFilter filter = catalog_.panelFilter();
    catalog_.choose(selection, filter);
    reload();
}

void WindowSwitcherPanelController::refresh() {
    if (!acceptsOperation()) {
        return;
    }
    dropSwitch();
    selectedToken_.reset();
    if (const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot()) {
        const CatalogAppSelection selection = snapshot->selection;
        const WindowSpatialFilter filter = catalog_.panelFilter();
        catalog_.choose(selection, filter);
    }
    reload();
}

void WindowSwitcherPanelController::reload() {
    if (!isOpen_ || rendering_) {
        return;
    }
    rendering_ = true;
    const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
    const std::optional<Uuid> identity =
        snapshot ? std::optional<Uuid>(snapshot->selectionID) : std::nullopt;
    if (identity != snapshotIdentity_) {
        // A new round: what was selected or blocked belongs to the old one.
        selectedToken_.reset();
        blockedToken_.reset();
        snapshotIdentity_ = identity;
    }
    rows_.clear();
    if (snapshot) {
        const std::vector<std::string> words = WindowSwitcherSearch::foldedWords(query_);
        for (const PanelWindowRow &row : snapshot->rows) {
            if (words.empty() || WindowSwitcherSearch::matchesFolded(
                                     WindowSwitcherSearch::folded(row.appName),
                                     WindowSwitcherSearch::folded(row.window.title), words)) {
                rows_.push_back(row);
            }
        }
    }
    // Cells of earlier refills that something still holds are wiped at closing as well.
    std::erase_if(renderedCells_, [](const auto &cell) { return cell.expired(); });
    table_->reloadData();
    const std::optional<std::size_t> selected = rowOf(selectedToken_);
    table_->selectRow(selected);
    if (selected) {
        table_->scrollRowToVisible(*selected);
    } else {
        selectedToken_.reset();
    }
    renderFilters();
    renderStatus();
    rendering_ = false;
    setControls();
}

std::int64_t WindowSwitcherPanelController::lastPage() const {
    const auto count = static_cast<std::int64_t>(catalog_.processes().size());
    return count > 0 ? (count - 1) / appsPerPage : 0;
}

void WindowSwitcherPanelController::renderFilters() {
    const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
    const std::int64_t *page = snapshot ? snapshot->selection.pageNumber() : nullptr;
    const ProcessInstanceID *single = snapshot ? snapshot->selection.singleProcess() : nullptr;

    applicationIDs_.assign(1, std::nullopt);
    appFilter_->removeAllItems();
    appFilter_->addItem(
        {.title = formatText("All apps, page %d", {static_cast<long long>(page ? *page + 1 : 1)})});
    std::size_t chosenApp = 0;
    for (const CatalogProcess &process : catalog_.processes()) {
        if (single && process.instance == *single) {
            chosenApp = applicationIDs_.size();
        }
        applicationIDs_.emplace_back(process.instance);
        appFilter_->addItem({.title = process.name});
    }
    appFilter_->selectItem(chosenApp);

    const WindowSpatialFilter &filter = catalog_.panelFilter();
    displayIDs_.assign(1, std::nullopt);
    displayFilter_->removeAllItems();
    displayFilter_->addItem({.title = StringTables::lookup("All displays")});
    for (const WindowPanelDisplay &display :
         host_.displays ? host_.displays() : std::vector<WindowPanelDisplay>{}) {
        displayIDs_.emplace_back(display.uuid);
        displayFilter_->addItem({.title = display.name});
    }
    if (filter.displayUUID && std::find(displayIDs_.begin(), displayIDs_.end(),
                                        filter.displayUUID) == displayIDs_.end()) {
        // The saved choice stays visible while its display is gone.
        displayIDs_.push_back(filter.displayUUID);
        displayFilter_->addItem({.title = StringTables::lookup("Unavailable display")});
    }
    const auto chosenDisplay =
        std::find(displayIDs_.begin(), displayIDs_.end(), filter.displayUUID);
    displayFilter_->selectItem(static_cast<std::size_t>(chosenDisplay - displayIDs_.begin()));
    desktopFilter_->isOn = filter.onCurrentDesktops;
}

WindowPanelEmptyState WindowSwitcherPanelController::emptyState() const {
    const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
    const bool canOpen = host_.canOpen();
    return WindowPanelStatus::emptyState(canOpen, host_.windowListAvailability(),
                                         snapshot ? &*snapshot : nullptr, rows_.size());
}

void WindowSwitcherPanelController::renderStatus() {
    const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
    const bool canOpen = host_.canOpen();
    const Availability availability = host_.windowListAvailability();
    const WindowPanelEmptyState state = WindowPanelStatus::emptyState(
        canOpen, availability, snapshot ? &*snapshot : nullptr, rows_.size());
    const std::optional<std::string> &filterDisplay = catalog_.panelFilter().displayUUID;
    bool filterDisplayMissing = false;
    if (filterDisplay && host_.displays) {
        const std::vector<WindowPanelDisplay> displays = host_.displays();
        filterDisplayMissing =
            std::none_of(displays.begin(), displays.end(), [&filterDisplay](const auto &shown) {
                return shown.uuid == *filterDisplay;
            });
    }
    const bool needsPermission = WindowPanelStatus::needsAccessibility(availability);
    std::string line;
    if (needsPermission) {
        // Nothing was read: the guidance takes the place of the status and the empty text.
        statusField_->text.clear();
        emptyField_->text = WindowPanelStatus::guidance();
    } else {
        line = WindowPanelStatus::line(snapshot ? &*snapshot : nullptr, filterDisplayMissing);
        statusField_->text = message_.empty() ? line : message_ + "\n" + line;
        emptyField_->text = WindowPanelStatus::emptyText(state);
    }
    emptyField_->hidden = state == WindowPanelEmptyState::hasRows || needsPermission;
    guidanceScroll_->hidden = !needsPermission;
    guidanceText_->setText(needsPermission ? emptyField_->text : std::string());
    layoutContent();

    // Said once for each new text.
    std::optional<std::string> announcement;
    if (needsPermission) {
        announcement = WindowPanelStatus::needsPermissionText();
    } else if (!snapshot) {
    } else if (isSwitchInFlight()) {
        announcement = StringTables::lookup("Checking the selected window…");
    } else if (!message_.empty()) {
        announcement = message_;
    } else if (!snapshot->endedAt) {
        announcement = StringTables::lookup("Reading windows…");
    } else {
        announcement = line;
    }
    if (announcement && announcement != lastAnnouncement_) {
        lastAnnouncement_ = announcement;
        if (host_.announce) {
            host_.announce(*announcement);
        }
    }
}

void WindowSwitcherPanelController::setControls() {
    const Availability availability = host_.windowListAvailability();
    const bool needsPermission = WindowPanelStatus::needsAccessibility(availability);
    const bool idle = isOpen_ && !isSwitchInFlight();
    const bool usable = idle && availability.isAvailable();
    permissionButton_->hidden = !needsPermission;
    permissionButton_->enabled = idle && needsPermission;
    for (platform::Control *control : std::initializer_list<platform::Control *>{
             detailButton_.get(), searchField_.get(), appFilter_.get(), displayFilter_.get(),
             desktopFilter_.get(), refreshButton_.get(), table_.get()}) {
        control->enabled = usable;
    }
    const std::optional<PanelCatalogSnapshot> &snapshot = catalog_.panelSnapshot();
    const std::int64_t *page = snapshot ? snapshot->selection.pageNumber() : nullptr;
    moreButton_->enabled = usable && page && *page < lastPage();
    previousButton_->enabled = usable && page && *page > 0;
    switchButton_->enabled = usable && selectedToken_ && selectedToken_ != blockedToken_;
    closeButton_->enabled = isOpen_;
}

std::optional<std::size_t>
WindowSwitcherPanelController::rowOf(const std::optional<WindowActionToken> &token) const {
    if (!token) {
        return std::nullopt;
    }
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&token](const auto &row) {
        return row.window.token == *token;
    });
    return found == rows_.end() ? std::nullopt : std::optional<std::size_t>(found - rows_.begin());
}

void WindowSwitcherPanelController::selectionChanged() {
    if (rendering_ || !isOpen_) {
        return;
    }
    if (isSwitchInFlight()) {
        // Refused while busy: the table goes back to the row of the switch.
        rendering_ = true;
        table_->selectRow(rowOf(selectedToken_));
        rendering_ = false;
        return;
    }
    const std::optional<std::size_t> row = table_->selectedRow();
    select(row && *row < rows_.size() ? std::optional(rows_[*row].window.token) : std::nullopt);
}

} // namespace moorlane
