/*
 * Runs the launcher's search panel and, through system(), ties it to the dock manager. open()
 * loads the entries once, setQuery() filters them into rows_, and the table, the arrow keys and
 * Return work on rows_ by index until close() empties both. The closures system() makes share one
 * state object: load() fills the icons that icon() reads, and opened() records the front
 * application and focus token that closed() gives back. For a choice the order is load, opened,
 * closed, perform.
 */
#include "Moorlane/launcher/LauncherPanelController.h"

#include "Moorlane/launcher/LauncherSearch.h"
#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "control/store/EnvironmentProbe.h"
#include "core/model/ApplicationFolders.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/system/Processes.h"
#include "platform/windows/Controls.h"
#include "platform/windows/SearchField.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace moorlane {

namespace {

// The layout of the panel's content (y up from its bottom).
constexpr double searchTop = 32;
constexpr double sideInset = 16;
constexpr double tableGap = 10;
constexpr double tableBottom = 12;

// The path a dock entry's URL stands for, as the application scan writes its paths.
std::string standardPath(const Path &url) {
    // Trailing slashes go, so "/Applications/Notes.app/" becomes "/Applications/Notes.app", while
    // "/" stays whole. The result is handed to the scan as a plain string, where a different
    // spelling would be a different path.
    std::string path = url.lexically_normal().native();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// These are the kinds perform() has a case for. A kind added here needs one there too, or choosing
// its row does nothing.
bool listedKind(DockItemKind kind) {
    return kind == DockItemKind::app || kind == DockItemKind::folder ||
           kind == DockItemKind::file || kind == DockItemKind::link;
}

// What the functions made by system() share: the application that had the front when the
// panel last opened, the key-focus token taken then, and the dock items' icons of this opening.
struct LauncherSystemState {
    LauncherPanelController::Manager manager;
    // Set by opened() and released by closed(), so no application is held while the panel is shut.
    std::shared_ptr<platform::RunningApplication> previous;
    std::optional<Uuid> token;
    // Keyed by the item alone, since load() lists an item once however many docks show it. A
    // stored value may be null.
    std::map<Uuid, std::shared_ptr<const platform::Image>> icons;

    // The function itself is tested first, because calling an empty std::function throws.
    bool exists() const { return manager.exists && manager.exists(); }
    std::vector<LauncherEntry> load();
    void perform(const LauncherEntry::Target &target);
    std::shared_ptr<const platform::Image> icon(const LauncherEntry &entry) const;
    void opened();
    void closed(bool launched);
};

std::vector<LauncherEntry> LauncherSystemState::load() {
    // Past this check dockIDs, tiles and presets are called without an empty test, so a Manager
    // that sets exists must set those as well. applicationRoots may stay empty.
    if (!exists()) {
        return {};
    }
    icons.clear();
    platform::Platform &platform = platform::Platform::current();
    std::vector<LauncherEntry> docked;
    std::set<Uuid> listed;
    std::set<std::string> dockPaths;
    for (const Uuid &dockID : manager.dockIDs()) {
        for (const Tile &tile : manager.tiles(dockID)) {
            const Uuid *itemID = tile.source.itemID();
            // The order of these tests matters. The source kind is checked before item is
            // dereferenced, and the insert comes last, so a tile turned down for another reason
            // does not use up its ID. An item in two docks is listed once, under the dock that
            // comes first.
            if (tile.slot != TileSlot::icon || tile.source.kind != Tile::Source::Kind::item ||
                itemID == nullptr || !listedKind(tile.source.item->kind) ||
                !listed.insert(*itemID).second) {
                continue;
            }
            if (tile.url) {
                dockPaths.insert(standardPath(*tile.url));
            }
            // The tile's own icon wins, and the workspace is asked only when there is none. If
            // both fail, null is stored and rowView() shows an empty image.
            std::shared_ptr<const platform::Image> image = tile.icon;
            if (!image && tile.url && platform.workspace) {
                image = platform.workspace->icon(*tile.url);
            }
            icons[*itemID] = std::move(image);
            docked.push_back(
                LauncherEntry{.kind = LauncherEntry::Kind::dock,
                              .title = tile.title,
                              .target = LauncherEntry::DockItemTarget{dockID, *itemID}});
        }
    }
    std::vector<LauncherPreset> presets = manager.presets();
    // Sorting by slot is stable, so presets with equal slots keep the manager's order. They are
    // appended after the dock items and before the applications, which matches the order of the
    // kinds.
    std::stable_sort(
        presets.begin(), presets.end(),
        [](const LauncherPreset &a, const LauncherPreset &b) { return a.slot < b.slot; });
    for (const LauncherPreset &preset : presets) {
        // The target holds an int but the stored slot has 64 bits, so the value is clamped, not
        // cut: with a 32-bit int, 3000000000 becomes 2147483647. A generated title uses the slot
        // as stored.
        const int slot = static_cast<int>(std::clamp<std::int64_t>(
            preset.slot, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        docked.push_back(LauncherEntry{
            .kind = LauncherEntry::Kind::preset,
            .title = preset.name.empty() ? formatText("Preset %d", {preset.slot}) : preset.name,
            .target = LauncherEntry::PresetTarget{slot}});
    }
    if (platform.files) {
        const std::vector<std::string> roots =
            manager.applicationRoots ? manager.applicationRoots()
                                     : LauncherPanelController::defaultApplicationRoots();
        std::vector<LauncherEntry> apps =
            LauncherSearch::installedApps(roots, dockPaths, *platform.files);
        docked.insert(docked.end(), std::make_move_iterator(apps.begin()),
                      std::make_move_iterator(apps.end()));
    }
    return docked;
}

void LauncherSystemState::perform(const LauncherEntry::Target &target) {
    // Tested again here because the manager may have gone, or stopped allowing actions, since the
    // entries were loaded.
    if (!exists() || !manager.mayAct()) {
        return;
    }
    if (const auto *item = std::get_if<LauncherEntry::DockItemTarget>(&target)) {
        // The tiles are asked for anew, not kept from load(), so the choice acts on the item as it
        // is now. An item removed in the meantime is not found and the choice is dropped.
        const std::vector<Tile> tiles = manager.tiles(item->dockID);
        const auto found = std::find_if(tiles.begin(), tiles.end(), [&](const Tile &tile) {
            const Uuid *id = tile.source.itemID();
            return id != nullptr && *id == item->itemID;
        });
        if (found == tiles.end()) {
            return;
        }
        const DockItem &shown = *found->source.item;
        switch (shown.kind) {
        case DockItemKind::link:
            // A link opens the URL of the item itself, not the tile's, and goes past the manager.
            // The other kinds go through the manager with the dock's ID.
            if (const auto url = shown.linkURL()) {
                FamilyOpens::openURL(*url);
            }
            break;
        case DockItemKind::folder:
        case DockItemKind::file:
            if (found->url) {
                manager.openFile(*found->url, item->dockID);
            }
            break;
        case DockItemKind::app:
            manager.launch(*found, item->dockID);
            break;
        default:
            break;
        }
    } else if (const auto *preset = std::get_if<LauncherEntry::PresetTarget>(&target)) {
        manager.loadPreset(preset->slot);
    } else if (const auto *app = std::get_if<LauncherEntry::AppTarget>(&target)) {
        const Url url = Url::fileURL(app->bundle.native());
        // The family handler gets the bundle's URL first. Only when it returns false is the URL
        // opened the general way, so one choice does not take both paths.
        if (!FamilyOpens::handleFamilyOpen(url)) {
            FamilyOpens::openURL(url);
        }
    }
}

std::shared_ptr<const platform::Image> LauncherSystemState::icon(const LauncherEntry &entry) const {
    platform::Platform &platform = platform::Platform::current();
    if (const auto *item = std::get_if<LauncherEntry::DockItemTarget>(&entry.target)) {
        const auto found = icons.find(item->itemID);
        // An unknown item and one stored without an icon both give null, which the caller has to
        // accept.
        return found != icons.end() ? found->second : nullptr;
    }
    if (std::holds_alternative<LauncherEntry::PresetTarget>(entry.target)) {
        return platform.symbols ? platform.symbols->image("square.stack.3d.up",
                                                          platform::TableCellView::imageSide)
                                : nullptr;
    }
    // AppTarget is the one alternative left after the two tests above, so std::get does not throw.
    // A new alternative in Target needs its own test before this line.
    const auto &app = std::get<LauncherEntry::AppTarget>(entry.target);
    return platform.workspace ? platform.workspace->icon(app.bundle) : nullptr;
}

void LauncherSystemState::opened() {
    platform::Platform &platform = platform::Platform::current();
    // Must be read before activateApp() below, which brings this application to the front and
    // would make it the one remembered.
    previous = platform.workspace ? platform.workspace->frontmost() : nullptr;
    token = exists() ? manager.pushKeyFocus("launcher") : std::nullopt;
    if (exists()) {
        manager.dismissPopover();
    }
    if (platform.windows) {
        platform.windows->activateApp();
    }
}

void LauncherSystemState::closed(bool launched) {
    if (token && exists()) {
        manager.popKeyFocus(*token);
    }
    // Cleared even when the manager is gone, so an old token is not popped after a later opening.
    token.reset();
    platform::Platform &platform = platform::Platform::current();
    const std::int32_t own = platform.processes ? platform.processes->currentProcessID() : -1;
    // Back where the user was, unless something was opened or that application is gone or is
    // this one.
    if (!launched && previous && !previous->isTerminated() && previous->pid() != own) {
        previous->activate();
    }
    previous.reset();
    icons.clear();
}

} // namespace

std::vector<std::string> LauncherPanelController::defaultApplicationRoots() {
    return ApplicationFolders::roots(EnvironmentProbe::shared().realHomeDirectory());
}

std::unique_ptr<LauncherPanelController> LauncherPanelController::system(Manager manager) {
    // Each closure holds a share, so the state lives as long as the controller's functions do.
    auto state = std::make_shared<LauncherSystemState>();
    state->manager = std::move(manager);
    Functions functions;
    functions.load = [state] { return state->load(); };
    functions.perform = [state](const LauncherEntry::Target &target) { state->perform(target); };
    functions.icon = [state](const LauncherEntry &entry) { return state->icon(entry); };
    functions.onOpen = [state] { state->opened(); };
    functions.onClose = [state](bool launched) { state->closed(launched); };
    return std::make_unique<LauncherPanelController>(std::move(functions));
}

LauncherPanelController::LauncherPanelController(Functions functions)
    : functions_(std::move(functions)) {
    build();
}

LauncherPanelController::~LauncherPanelController() {
    // The observer goes first, since hiding the panel can take its key status away and the
    // callback uses this object. The close handler captures this too and is cleared in case
    // someone else still holds the panel. onClose does not run here.
    resignObserver_.reset();
    if (panel_) {
        panel_->setShouldClose(nullptr);
        panel_->orderOut();
    }
}

void LauncherPanelController::build() {
    platform::Platform &platform = platform::Platform::current();
    // Requires a platform with a window system and fonts, which are used here without a null test.
    // The callbacks installed below capture this, so the controller has to stay at one address.
    panel_ = platform.windows->makeWindow(
        {.nonactivatingPanel = false,
         .borderless = false,
         .level = panelLevel,
         .collectionBehavior = platform::CollectionBehavior::moveToActiveSpace |
                               platform::CollectionBehavior::fullScreenAuxiliary,
         .titled = true,
         .closable = true,
         .fullSizeContentView = true});
    panel_->setTitle(StringTables::lookup("Launcher"));
    panel_->setTitleVisible(false);
    panel_->setTitlebarAppearsTransparent(true);
    // Hiding is left to close(). A panel hidden by the system on deactivation would still count as
    // open.
    panel_->setHidesOnDeactivate(false);
    panel_->setMovableByWindowBackground(true);
    panel_->setCanBecomeKey([] { return true; });
    // Returning false stops the window from closing itself. close() hides it instead, and the same
    // panel serves the next open().
    panel_->setShouldClose([this] {
        close(false);
        return false;
    });
    panel_->setFrame({{0, 0}, panelSize}, false);

    content_ = std::make_shared<platform::EffectView>();
    content_->material = QuilletAccessibility::reduceTransparency()
                             ? platform::EffectView::Material::windowBackground
                             : platform::EffectView::Material::popover;
    content_->setFrame({{0, 0}, panelSize});

    const platform::Fonts &fonts = *platform.fonts;
    searchField_ = std::make_shared<platform::SearchField>(fonts);
    searchField_->placeholder = StringTables::lookup("Search apps, dock items and presets");
    searchField_->accessibilityLabel = searchField_->placeholder;
    searchField_->font = platform::Font::system(18);
    searchField_->controlSize = platform::ControlSize::large;
    searchField_->maximumRecents = 0;
    searchField_->sendsSearchStringImmediately = true;
    searchField_->delegate.textDidChange = [this] { setQuery(searchField_->text()); };
    searchField_->delegate.doCommand = [this](std::string_view command) {
        return doCommand(command);
    };

    table_ = std::make_shared<platform::TableView>();
    table_->hasHeader = false;
    table_->style = platform::TableView::Style::inset;
    table_->rowHeight = rowHeight;
    table_->allowsEmptySelection = false;
    table_->columnIdentifier = "entry";
    table_->accessibilityLabel = StringTables::lookup("Results");
    // The table reads rows_ directly, so each change to rows_ must be followed by reloadData(), or
    // the table keeps asking for rows by an outdated count.
    table_->dataSource.numberOfRows = [this] { return rows_.size(); };
    table_->dataSource.viewForRow = [this](std::size_t row) { return rowView(row); };
    // A double click on empty space has no clicked row. Without this test it would launch whatever
    // row is selected.
    table_->doubleAction = [this] {
        if (table_->clickedRow()) {
            launchSelected();
        }
    };

    scroll_ = std::make_shared<platform::ScrollView>();
    scroll_->setHasVerticalScroller(true);

    emptyField_ = std::make_shared<platform::Label>(fonts, StringTables::lookup("No matches"));
    emptyField_->textColor = platform::SystemColor::secondaryLabel;
    emptyField_->hidden = true;

    const Size field = searchField_->fittingSize();
    const double width = panelSize.width - 2 * sideInset;
    // Worked from the top down, with y growing upwards. For a field 30 high its bottom is 380 - 32
    // - 30 = 318, the scroll view's top is 318 - 10 = 308, and from 12 up that leaves a height of
    // 296. A very tall field gives height 0, not a negative one.
    const Rect fieldFrame{{sideInset, panelSize.height - searchTop - field.height},
                          {width, field.height}};
    searchField_->setFrame(fieldFrame);
    const double scrollTop = fieldFrame.minY() - tableGap;
    const Rect scrollFrame{{sideInset, tableBottom},
                           {width, std::max(0.0, scrollTop - tableBottom)}};
    scroll_->setFrame(scrollFrame);
    scroll_->layout();
    scroll_->setDocumentView(table_);
    const Size label = emptyField_->fittingSize();
    emptyField_->setFrame(
        {{scrollFrame.midX() - label.width / 2, scrollFrame.midY() - label.height / 2}, label});

    content_->addSubview(searchField_);
    content_->addSubview(scroll_);
    content_->addSubview(emptyField_);
    // The two controls name each other, so Tab goes round between them.
    searchField_->nextKeyView = table_;
    table_->nextKeyView = searchField_;
    panel_->setContentView(content_);
}

std::optional<std::size_t> LauncherPanelController::movedRow(std::optional<std::size_t> selected,
                                                             int delta, std::size_t count) {
    // Without rows the upper limit below would be -1, under the lower limit 0, which std::clamp
    // does not allow.
    if (count == 0) {
        return std::nullopt;
    }
    // Widened: a selection and a delta from anywhere never overflow.
    const long long from = selected ? static_cast<long long>(*selected) : -1;
    // No selection counts as -1, so a delta of 1 gives row 0 and a delta of -1 gives -2, held at
    // 0. With five rows, row 3 and a delta of 4 give 7, held at 4.
    const long long to = std::clamp(from + delta, 0LL, static_cast<long long>(count) - 1);
    return static_cast<std::size_t>(to);
}

void LauncherPanelController::open() {
    if (isOpen_) {
        return;
    }
    isOpen_ = true;
    entries_ = functions_.load ? functions_.load() : std::vector<LauncherEntry>{};
    // The explicit empty query fills rows_ from the new entries whether or not clearing the field
    // reports a change.
    searchField_->setText({});
    setQuery("");
    placeOnPointerScreen();
    // Runs before the panel is shown, while the application the user came from can still be read
    // as the front one.
    if (functions_.onOpen) {
        functions_.onOpen();
    }
    panel_->orderFrontRegardless();
    panel_->makeKey();
    panel_->makeFirstResponder(searchField_.get());
    platform::Platform &platform = platform::Platform::current();
    // Subscribed once the panel has been made key and dropped at the start of close(), so it
    // listens only while the launcher is open.
    resignObserver_ =
        platform.windows->onKeyChange([this](platform::Window &window, bool becameKey) {
            // Told a turn later: a panel that is key again by then (closed and opened within one
            // turn) has not lost anything.
            if (&window == panel_.get() && !becameKey && !panel_->isKey()) {
                close(false);
            }
        });
}

void LauncherPanelController::placeOnPointerScreen() {
    platform::Platform &platform = platform::Platform::current();
    if (!platform.screens) {
        return;
    }
    const std::vector<platform::ScreenRecord> screens = platform.screens->screens();
    const Point pointer = platform.screens->pointerLocation();
    const platform::ScreenRecord *chosen = nullptr;
    for (const platform::ScreenRecord &screen : screens) {
        if (screen.frame.contains(pointer)) {
            chosen = &screen;
            break;
        }
    }
    // A pointer in no screen's frame falls back to the main screen, then to the first one listed.
    // Without any screen the panel stays where it was.
    if (chosen == nullptr) {
        const std::optional<std::uint32_t> main = platform.screens->mainScreenID();
        for (const platform::ScreenRecord &screen : screens) {
            if (main && screen.displayID == *main) {
                chosen = &screen;
            }
        }
        if (chosen == nullptr && !screens.empty()) {
            chosen = &screens.front();
        }
    }
    if (chosen == nullptr) {
        return;
    }
    const Rect visible = chosen->visibleFrame;
    const Size size = panel_->frame().size;
    // The panel's centre is placed, then half its size taken off. In a visible frame of 1440 by
    // 900 at the origin, a 560 by 380 panel gets x = 720 - 280 = 440 and y = 558 - 190 = 368.
    panel_->setFrame({{visible.midX() - size.width * 0.5,
                       visible.minY() + visible.height() * heightShare - size.height * 0.5},
                      size},
                     true);
}

void LauncherPanelController::close(bool launched) {
    if (!isOpen_) {
        return;
    }
    // Cleared before anything else, so a nested close() from hiding the panel or from onClose
    // returns at the guard and onClose runs once per opening.
    isOpen_ = false;
    resignObserver_.reset();
    panel_->orderOut();
    entries_.clear();
    rows_.clear();
    table_->reloadData();
    if (functions_.onClose) {
        functions_.onClose(launched);
    }
}

void LauncherPanelController::setQuery(std::string_view query) {
    // Filters entries_, not the rows shown before, so deleting a letter brings entries back.
    rows_ = LauncherSearch::results(entries_, query);
    table_->reloadData();
    emptyField_->hidden = !rows_.empty();
    // The top row is selected anew after each change, so Return opens the first result without an
    // arrow key. The earlier selection is not kept.
    if (!rows_.empty()) {
        table_->selectRow(0);
        table_->scrollRowToVisible(0);
    }
    if (platform::Accessibility *accessibility =
            platform::Platform::current().accessibility.get()) {
        // Keyboard focus is in the search field while typing, so the new number of results is
        // spoken, at low priority.
        accessibility->announce(rows_.empty() ? StringTables::lookup("No matches")
                                              : formatText("Results: %d", {rows_.size()}),
                                platform::AnnouncementPriority::low);
    }
}

void LauncherPanelController::move(int delta) {
    if (const auto row = movedRow(table_->selectedRow(), delta, rows_.size())) {
        table_->selectRow(*row);
        table_->scrollRowToVisible(*row);
    }
}

void LauncherPanelController::launchSelected() {
    const std::optional<std::size_t> row = table_->selectedRow();
    if (!row || *row >= rows_.size()) {
        return;
    }
    // A copy, since close() empties rows_ and would leave a reference dangling.
    const LauncherEntry::Target target = rows_[*row].target;
    // Closing comes before the action, so the panel losing key status to whatever opens cannot end
    // it as a cancel. Passing true also keeps closed() from bringing the earlier application back
    // in front.
    close(true);
    if (functions_.perform) {
        functions_.perform(target);
    }
}

bool LauncherPanelController::doCommand(std::string_view command) {
    if (command == "moveDown:") {
        move(1);
    } else if (command == "moveUp:") {
        move(-1);
    } else if (command == "insertNewline:") {
        launchSelected();
    } else if (command == "cancelOperation:") {
        close(false);
    } else {
        // False leaves the command to the search field, so ordinary editing such as moving the
        // caret still works.
        return false;
    }
    return true;
}

std::shared_ptr<platform::View> LauncherPanelController::rowView(std::size_t row) {
    // Guards against a row number from before rows_ last changed.
    if (row >= rows_.size()) {
        return nullptr;
    }
    const LauncherEntry &entry = rows_[row];
    auto cell = std::make_shared<platform::TableCellView>(*platform::Platform::current().fonts);
    std::shared_ptr<const platform::Image> image =
        functions_.icon ? functions_.icon(entry) : nullptr;
    // An image of zero size that draws nothing stands in for a missing icon, so the image view
    // does not get null.
    cell->imageView->image =
        image ? image
              : platform::Image::drawn({0, 0}, [](platform::Canvas &, platform::Appearance) {});
    cell->textField->text = entry.title;
    cell->textField->font = platform::Font::system(14, platform::FontWeight::medium);
    cell->textField->truncatesEnd = true;
    cell->detailField->text = entry.subtitle();
    cell->detailField->font = platform::Font::system(11);
    cell->detailField->textColor = platform::SystemColor::secondaryLabel;
    // Title and kind are joined into one label, for example "Notes, App".
    cell->accessibilityLabel = entry.title + ", " + cell->detailField->text;
    return cell;
}

} // namespace moorlane
