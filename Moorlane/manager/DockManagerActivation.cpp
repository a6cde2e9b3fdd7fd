// Tile activation as the manager offers it: one TileActivation, wired to the manager's state,
// reports and collaborators, and to the hooks the areas above the manager install.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/previews/WindowViewFeature.h"
#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/WidgetActions.h"
#include "Moorlane/widgets/popovers/DockCalendarPopover.h"
#include "Moorlane/widgets/popovers/DockInformationPopover.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/files/Trash.h"
#include "platform/input/Menus.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace moorlane {

namespace {

// The popover of a weather, date, calendar or shelf tile; date and calendar tiles show a new
// month view at the current month.
std::shared_ptr<DockInformationPopover> informationPopover(const DockItem &item) {
    // An item whose widget is unset equals neither constant, so it gets the calendar at the end,
    // as does every widget other than weather and shelf.
    if (item.widget == DockWidget::weather) {
        return DockInformationPopover::weather(item);
    }
    if (item.widget == DockWidget::shelf) {
        return DockInformationPopover::shelf(item);
    }
    return DockInformationPopover::make(DockCalendarPopover{}.body());
}

} // namespace

// Makes the activation on first use and hands out the same one ever after. The services are
// lambdas that mostly hold a weak pointer and look up the manager or the platform at each call, so
// a hook that is unset now may be set later without rebuilding anything.
TileActivation &DockManager::activation() {
    if (activation_) {
        return *activation_;
    }
    // A strong pointer here would form a cycle, since the manager owns the activation that owns
    // these lambdas. The manager must already be held by a shared_ptr when this runs: otherwise
    // the weak pointer is empty, and the cached activation would keep giving its no-manager
    // answers.
    const std::weak_ptr<DockManager> weak = weak_from_this();
    // Every service reads the manager when it is called, so that hooks installed later (the
    // features start after the activation may have been made) are the ones used.
    const auto withManager = [weak](auto fn) {
        return [weak, fn](auto &&...args) {
            const auto self = weak.lock();
            return fn(self, std::forward<decltype(args)>(args)...);
        };
    };
    TileActivation::Services services;
    services.isRunning = [weak] {
        const auto self = weak.lock();
        return self && self->isRunning();
    };
    services.environment = [weak] {
        const auto self = weak.lock();
        // With the manager gone this answers unrestricted, while isRunning above answers false, so
        // the two have to be read together.
        return self ? self->environment() : RuntimeEnvironment::unrestricted();
    };
    // Hands out a reference into the manager's own settings rather than a copy. This lambda and
    // the next two go through this instead of the weak pointer, so they may be called only while
    // the manager lives.
    services.settings = [this]() -> const DockSettings & { return settings.value(); };
    services.displays = [this] { return displays.value(); };
    services.fullScreenDisplays = [this] { return fullScreenDisplays.value(); };
    services.mainDisplayID = []() -> std::optional<std::uint32_t> {
        platform::Screens *screens = platform::Platform::current().screens.get();
        return screens ? screens->mainScreenID() : std::nullopt;
    };
    services.report =
        withManager([](const std::shared_ptr<DockManager> &self, const std::string &text,
                       std::optional<Uuid> dockID, bool sound) {
            if (self) {
                self->report(text, dockID, sound);
            }
        });
    // Taken once, when the activation is made, unlike the screens, files and workspace, which are
    // looked up at each call.
    services.mainLoop = platform::Platform::current().mainLoop.get();
    services.refreshInformationTiles = [weak] {
        if (const auto self = weak.lock()) {
            self->refreshInformationTiles();
        }
    };
    services.openWidget = [weak](const DockItem &item) {
        const auto self = weak.lock();
        // The widget is optional and must be tested before it is dereferenced. The ticker is
        // passed as a plain pointer and stays the manager's.
        if (self && item.widget) {
            WidgetActions::open(*item.widget, self->widgetTicker_.get());
        }
    };
    services.appActivator = [weak](const Tile &tile, const Uuid &dockID,
                                   const ActivationContext &context) {
        const auto self = weak.lock();
        // A missing manager, an unset hook and a hook that declines all come out as false; the
        // caller can't tell them apart. The container and bundle hooks below follow the same
        // pattern.
        return self && self->appActivator && self->appActivator(tile, dockID, context);
    };
    services.containerActivator = [weak](const Tile &tile, const Uuid &dockID,
                                         const ActivationContext &context) {
        const auto self = weak.lock();
        return self && self->containerActivator && self->containerActivator(tile, dockID, context);
    };
    services.openBundle = [weak](const DockItem &group, const Uuid &dockID) {
        const auto self = weak.lock();
        return self && self->bundleOpener && self->bundleOpener(group, dockID);
    };
    // The completion is moved on to the manager's own open function. If that function is unset or
    // the manager is gone, nothing is opened and the completion is not called.
    services.applications.open = [weak](const Path &bundle,
                                        const platform::OpenConfiguration &configuration,
                                        AppActivationServices::Opened done) {
        if (const auto self = weak.lock(); self && self->appActivationServices.open) {
            self->appActivationServices.open(bundle, configuration, std::move(done));
        }
    };
    services.applications.reveal = [weak](const Path &file) {
        if (const auto self = weak.lock(); self && self->appActivationServices.reveal) {
            self->appActivationServices.reveal(file);
        }
    };
    services.applications.hideOthers = [weak](const AppActivationServices::Application &kept) {
        if (const auto self = weak.lock(); self && self->appActivationServices.hideOthers) {
            self->appActivationServices.hideOthers(kept);
        }
    };
    services.handleFamilyOpen = [](const Url &url) { return FamilyOpens::handleFamilyOpen(url); };
    services.openURL = [](const Url &url) { return FamilyOpens::openURL(url); };
    services.familyBundleIdentifier = [](const Url &url) {
        return FamilyOpens::familyBundleIdentifier(url);
    };
    services.openFiles = [](const std::vector<Path> &files, const Path &application) {
        if (platform::Workspace *workspace = platform::Platform::current().workspace.get()) {
            workspace->openFiles(files, application);
        }
    };
    services.confirmOpenExecutable = [weak](const Path &file) {
        const auto self = weak.lock();
        // Without a manager there is nobody to ask, and the answer is no, so a missing manager
        // never counts as consent.
        return self && self->confirm(Confirmation::openExecutable(file));
    };
    services.runsWhenOpened = [](const Path &file) { return DockManager::runsWhenOpened(file); };
    services.resolvedFacts = [](const Path &file) -> std::optional<platform::FileFacts> {
        platform::Files *files = platform::Platform::current().files.get();
        if (!files) {
            return std::nullopt;
        }
        auto facts = files->facts(file);
        // A failed lookup and a missing file service both become an empty optional, so the reason
        // for the failure is not passed on.
        return facts ? std::optional<platform::FileFacts>(*facts) : std::nullopt;
    };
    services.resolveLinks = [](const Path &file) {
        platform::Files *files = platform::Platform::current().files.get();
        // Without a file service the path comes back as it was given, links unresolved.
        return files ? files->resolveLinks(file) : file;
    };
    services.bundleIdentifier = [weak](const Path &bundle) -> std::optional<std::string> {
        const auto self = weak.lock();
        return self ? self->bundleIdentifiers.identifier(bundle) : std::nullopt;
    };
    services.repairPath = [weak](const Uuid &dockID, const Uuid &itemID, const Path &path) {
        const auto self = weak.lock();
        // The repair is a side effect of the click, not the user's request: in read-only mode
        // it is left out without a word.
        if (!self || self->readOnlyReason_ || !DockItem::hasStorablePathText(path.native())) {
            return;
        }
        // The item is looked up by its identifier inside the layout being changed, so an item that
        // is no longer there is skipped. The inner lambda captures by reference and must therefore
        // run before change returns.
        self->change(self->shownContent(dockID), dockID, [&](DockLayout &layout) {
            if (const auto index = layout.index(itemID)) {
                layout.items[*index].path = path.native();
            }
        });
    };
    services.frontmostPID = []() -> std::optional<std::int32_t> {
        platform::Workspace *workspace = platform::Platform::current().workspace.get();
        const auto front = workspace ? workspace->frontmost() : nullptr;
        return front ? std::optional<std::int32_t>(front->pid()) : std::nullopt;
    };
    services.mouseButtonsPressed = [] {
        platform::Screens *screens = platform::Platform::current().screens.get();
        // The value is compared with zero, so any pressed button counts, whichever it is.
        return screens && screens->pressedMouseButtons() != 0;
    };
    // The placer as it is when the first activation comes.
    services.placer = windowPlacer;
    services.presentFolderMenu = [weak](const Path &folder, const ActivationContext &context) {
        if (const auto self = weak.lock(); self && self->folderMenuPresenter) {
            self->folderMenuPresenter(folder, context);
        }
    };
    services.openTrash = [weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // An installed opener replaces the fallback entirely; the two never both run.
        if (self->trashOpener) {
            self->trashOpener();
            return;
        }
        // Until the Trash's own actions are installed: its files folder in the file viewer.
        platform::Platform &live = platform::Platform::current();
        // The fallback needs both the trash and the workspace service and does nothing without
        // them. A home trash at /t, for example, is opened as the file URL of /t/files.
        if (live.trash && live.workspace) {
            live.workspace->open(Url::fileURL((live.trash->homeTrash() / "files").native()));
        }
    };
    services.presentWidgetPopover = [weak](const DockItem &item, const ActivationContext &context) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // An installed presenter takes over completely; otherwise the manager shows its own
        // popover through presentInformation.
        if (self->informationPresenter) {
            self->informationPresenter(item, context);
        } else {
            self->presentInformation(item, context);
        }
    };
    services.executeAction = [weak](const DockAction &action,
                                    std::optional<std::int32_t> targetPID) {
        if (const auto self = weak.lock(); self && self->actionExecutor) {
            self->actionExecutor(action, targetPID);
        }
    };
    services.presentEjectMenu = [weak](const ActivationContext &context) {
        if (const auto self = weak.lock()) {
            self->presentEjectMenu(context);
        }
    };
    services.openLauncher = [weak] {
        if (const auto self = weak.lock()) {
            self->openLauncher();
        }
    };
    services.launcherCanOpen = [weak] {
        const auto self = weak.lock();
        return self && self->launcherCanOpen();
    };
    services.activateWindow = [weak](const std::string &windowEntryID) {
        const auto self = weak.lock();
        if (const auto view = self ? self->windowView() : nullptr) {
            view->model()->activate(windowEntryID);
        }
    };
    activation_ = std::make_shared<TileActivation>(std::move(services));
    return *activation_;
}

// Runs a tile's activation and returns whether it launched something. The running test comes
// first, so a stopped manager neither builds the activation nor writes a log line. The forwarding
// methods below make no such test themselves and leave it to the activation, which has isRunning
// among its services.
bool DockManager::activate(const Tile &tile, const Uuid &dockID,
                           std::shared_ptr<platform::View> view, Rect rect,
                           ActivationContext::Modifiers modifiers,
                           ActivationContext::Source source) {
    if (!isRunning()) {
        return false;
    }
    const bool launched = activation().activate(tile, ActivationContext{.dockID = dockID,
                                                                        .view = std::move(view),
                                                                        .rect = rect,
                                                                        .modifiers = modifiers,
                                                                        .source = source});
    log("activate " + tile.identity() + (launched ? " launched" : ""));
    return launched;
}

void DockManager::openFile(const Path &file, std::optional<Uuid> dockID) {
    activation().openFile(file, dockID);
}

void DockManager::open(const std::vector<Path> &files, const Path &application) {
    activation().openWithApplication(files, application);
}

bool DockManager::launch(const Tile &tile, const Uuid &dockID, bool hidingOthers) {
    return activation().launch(tile, dockID, hidingOthers);
}

bool DockManager::runSequence(const DockItem &item, const std::string &title, const Uuid &dockID) {
    return activation().runSequence(item, title, dockID);
}

void DockManager::triggerActionTile(const DockItem &item, const std::string &title,
                                    const Uuid &dockID) {
    activation().triggerActionTile(item, title, dockID);
}

// The reference points at what the activation holds, and asking for it builds the activation if
// there is none yet.
const std::set<Uuid> &DockManager::runningSequences() { return activation().runningSequences(); }

// Shows the manager's own popover for an information tile. While it is open the panel is held and
// the bar's popoverOpen is set; the dismissal callback undoes both. Without a controller for the
// dock, nothing happens and an open popover stays.
void DockManager::presentInformation(const DockItem &item, const ActivationContext &context) {
    const std::shared_ptr<DockPanelController> panel = controller(context.dockID);
    if (!panel) {
        return;
    }
    // Must come before popoverOpen is set below: the outgoing popover's callback clears that flag,
    // and running it later would clear the flag for the new popover.
    popovers().dismiss(PopoverDismissReason::replaced);
    const Uuid token = panel->hold("information");
    DockBarView &bar = panel->barView();
    if (!bar.popoverOpen) {
        bar.popoverOpen = true;
        // A bar with no magnification has nothing to animate, so only the layout is applied.
        if (bar.magnifyProgress != 0) {
            bar.startAnimating();
        }
        bar.applyLayout();
    }
    panel->refreshOverlapOpacity();
    // The callback is stored in the popover, and a strong pointer there would keep the controller
    // alive for as long as the popover exists.
    const std::weak_ptr<DockPanelController> weakPanel = panel;
    std::shared_ptr<DockInformationPopover> popover = informationPopover(item);
    // The hold ends once, whatever the popover reports afterwards.
    auto ended = std::make_shared<bool>(false);
    popover->onDismiss = [weakPanel, token, ended] {
        if (std::exchange(*ended, true)) {
            return;
        }
        const auto owner = weakPanel.lock();
        if (!owner) {
            return;
        }
        DockBarView &closing = owner->barView();
        if (closing.popoverOpen) {
            closing.popoverOpen = false;
            closing.applyLayout();
        }
        owner->refreshOverlapOpacity();
        owner->reconcileHover();
        // Ended last, so the panel is still held while layout, opacity and hover are brought up to
        // date.
        owner->endHold(token);
    };
    // Without a view in a window, the rectangle is taken to be in screen coordinates already.
    Rect screen = context.rect;
    if (context.view && context.view->window()) {
        platform::Window &window = *context.view->window();
        const Rect inWindow = context.view->convertToView(context.rect, nullptr);
        const Point origin = window.convertToScreen(inWindow.origin);
        // Only the origin is converted to the screen; the size is carried over from window
        // coordinates unchanged.
        screen = Rect{origin, inWindow.size};
    }
    // Presented only after onDismiss is set, so that even an immediate dismissal releases the
    // hold.
    popovers().present(popover, PopoverAnchor{context.dockID, screen, panel->edge()}, false);
}

void DockManager::presentEjectMenu(const ActivationContext &context) {
    platform::MenuHost *host = platform::Platform::current().menus.get();
    if (!host) {
        return;
    }
    std::shared_ptr<platform::Menu> menu =
        ejectMenuBuilder ? ejectMenuBuilder(context.dockID) : nullptr;
    // Reached both when no builder is installed and when the builder returns null. The menu then
    // holds a single disabled line instead of not appearing at all.
    if (!menu) {
        menu = std::make_shared<platform::Menu>();
        menu->autoenablesItems = false;
        auto none = std::make_shared<platform::MenuItem>();
        none->title = StringTables::lookup("No drive to eject");
        none->enabled = false;
        menu->insert(none, 0);
    }

    const std::shared_ptr<DockPanelController> panel = controller(context.dockID);
    // A dock without a controller still gets its menu; only the open mark on the panel is left
    // out.
    if (panel) {
        panel->setMenuOpen(true);
    }
    // The menu opens at the middle of the tile: a rectangle at (100, 20) measuring 40 by 40 gives
    // (120, 40), which is then converted from view to screen if there is a window.
    Point at{context.rect.midX(), context.rect.midY()};
    if (context.view && context.view->window()) {
        at = context.view->window()->convertToScreen(context.view->convertToView(at, nullptr));
    }
    // One tracking for the menu: the manager counts it once, so a tab selection asked for
    // meanwhile waits for exactly this menu to close.
    withTrackingMenu(nullptr, [&] { host->popUp(menu, at); });
    // The dock's controller may have been removed or replaced while the menu was up, so it is
    // looked up again and the mark is cleared only on the same one. If there was none at the
    // start, the comparison fails and the null panel is not touched.
    if (const auto still = controller(context.dockID); still && still == panel) {
        panel->setMenuOpen(false);
    }
}

} // namespace moorlane
