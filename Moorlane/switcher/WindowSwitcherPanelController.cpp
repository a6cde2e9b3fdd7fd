#include "Moorlane/switcher/WindowSwitcherPanelController.h"

#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "Moorlane/switcher/WindowSwitcherContentView.h"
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
    desktopFilter_->type = platform::PushButton::Type::pushOnPushOff;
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
    guidanceText_ = std::make_shared<platform::Label>(fonts);
    guidanceText_->wraps = true;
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
    content_ = std::make_shared<WindowSwitcherContentView>();
    content_->setFrame({{0, 0}, initialPanelSize});
    tableScroll_->setDocumentView(table_);
    guidanceScroll_->setDocumentView(guidanceText_);
    guidanceScroll_->hidden = true;
    for (const std::shared_ptr<platform::View> &view :
         std::initializer_list<std::shared_ptr<platform::View>>{
             searchField_, appFilter_, displayFilter_, desktopFilter_, tableScroll_, emptyField_,
             guidanceScroll_, statusField_, refreshButton_, previousButton_, moreButton_,
             detailButton_, permissionButton_, closeButton_, switchButton_}) {
        content_->addSubview(view);
    }
    panel_->setContentView(content_);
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
    guidanceText_->text.clear();
    guidanceScroll_->hidden = true;
    table_->reloadData();
    panel_->makeFirstResponder(nullptr);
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
}

// ---- Content ----

void WindowSwitcherPanelController::searchChanged() {
    if (!isOpen_ || isSwitchInFlight()) {
        // Refused while busy: the field keeps showing the query in force.
        searchField_->setText(query_);
        return;
    }
    query_ = WindowSwitcherSearch::limited(searchField_->text());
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
    renderStatus();
    rendering_ = false;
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
    if (needsPermission) {
        // Nothing was read: the guidance takes the place of the status and the empty text.
        statusField_->text.clear();
        emptyField_->text = WindowPanelStatus::guidance();
    } else {
        const std::string line =
            WindowPanelStatus::line(snapshot ? &*snapshot : nullptr, filterDisplayMissing);
        statusField_->text = message_.empty() ? line : message_ + "\n" + line;
        emptyField_->text = WindowPanelStatus::emptyText(state);
    }
    emptyField_->hidden = state == WindowPanelEmptyState::hasRows || needsPermission;
    guidanceScroll_->hidden = !needsPermission;
    guidanceText_->text = needsPermission ? emptyField_->text : std::string();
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
    selectedToken_ =
        row && *row < rows_.size() ? std::optional(rows_[*row].window.token) : std::nullopt;
}

} // namespace moorlane
