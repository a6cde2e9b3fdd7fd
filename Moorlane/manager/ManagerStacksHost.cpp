/*
 * Connects folder and group stacks to the dock manager, and to shared helpers for icons, file
 * opening and folder checks that need no manager. Methods that act on a dock mostly go through
 * live(), which hides a manager that has shut down, while many plain queries and a few cleanup
 * calls lock the weak reference directly and work until the manager is destroyed. Settings changes
 * arrive either as layout edits through change() or as whole settings through apply() and
 * applyAutomatic(). Without a manager most calls give an empty answer or do nothing;
 * refusesEditing() answers true and trackMenu() still runs its callback.
 */
#include "Moorlane/manager/ManagerStacksHost.h"

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/IconCache.h"
#include "Moorlane/manager/ItemArtwork.h"
#include "Moorlane/manager/ManagerAppIconsHost.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "control/store/EnvironmentProbe.h"
#include "core/coexistence/SystemDockContents.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>

namespace moorlane {

namespace {

class ManagerStacksHost final : public StacksHost {
  public:
    explicit ManagerStacksHost(std::weak_ptr<DockManager> manager) : manager_(std::move(manager)) {}

    // Null after shutdown as well as without a manager. The pointer leads into the manager's
    // settings and owns nothing, so it should not be kept; isMirroring() and memberIcon() fetch it
    // anew on each call.
    const DockSettings *settings() override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown() ? &manager->settings.value() : nullptr;
    }
    std::unordered_set<ContentContext> visibleTabContexts() override {
        const auto manager = manager_.lock();
        return manager ? manager->visibleTabContexts() : std::unordered_set<ContentContext>{};
    }
    void rebuildPanels() override {
        const auto manager = manager_.lock();
        // Shutdown is checked as well as lifetime, so a late request from a stack cannot build
        // panels again for a manager that has already ended its work.
        if (manager && !manager->didShutDown()) {
            manager->rebuildPanels();
        }
    }
    void removeBitmaps(std::string_view keyPrefix) override {
        // The icon cache is shared rather than owned by the manager, so bitmaps can still be
        // dropped after the manager is gone.
        IconCache::shared().removeBitmaps(keyPrefix);
    }
    ImageRef stackIcon(const std::vector<ImageRef> &top) override {
        return TileIconComposer::stackIcon(top);
    }
    std::optional<Path> resolvedURL(const DockItem &item) override {
        return ItemFactory::resolvedURL(item);
    }
    // Finds the scale of the sharpest display, so that one image can serve all of them. Displays
    // with scales 1 and 2 give 2, and a single display with scale 1 gives 1.
    double largestBackingScale() override {
        const auto manager = manager_.lock();
        double largest = 0;
        if (manager) {
            for (const DisplayInfo &display : manager->displays.value()) {
                largest = std::max(largest, display.screen.backingScale);
            }
        }
        // With no manager or no displays, largest is still 0, which is no usable scale, so 2 is
        // returned instead.
        return largest > 0 ? largest : 2;
    }

    bool dropsIntoFoldersAvailable() override {
        const auto manager = manager_.lock();
        // Both the user's setting and the environment's capability must allow drops. The setting
        // is read only after the lifetime and shutdown checks have passed.
        return manager && !manager->didShutDown() && manager->settings.value().dropIntoFolders &&
               manager->environment().availability(Capability::dropIntoFolders).isAvailable();
    }
    void setBusy(const Uuid &dockID, const std::string &tileIdentity, bool busy) override {
        const auto manager = manager_.lock();
        // A dock may have no panel controller at the moment; the busy mark is then dropped, not
        // stored for later.
        const auto controller = manager ? manager->controller(dockID) : nullptr;
        if (!controller) {
            return;
        }
        DockBarView &bar = controller->barView();
        if (busy) {
            bar.busyIdentities.insert(tileIdentity);
        } else {
            bar.busyIdentities.erase(tileIdentity);
        }
        // Changing the set alone does not update the bar, so the layout is applied after either
        // change.
        bar.applyLayout();
    }
    std::optional<std::pair<Uuid, Uuid>> shownTab(const Uuid &dockID) override {
        const auto manager = manager_.lock();
        if (!manager) {
            return std::nullopt;
        }
        const auto shown = manager->settings.value().shownTab(dockID);
        // The manager's result is narrowed to its two ids, the set first and the tab second. Both
        // have the same type, so swapping them would still compile.
        return shown ? std::optional(std::pair(shown->setID, shown->tabID)) : std::nullopt;
    }
    // Shows the text on the requested dock if that dock has a controller, and otherwise on the
    // first dock in settings order that has one. With docks A, B and C where only B and C have
    // controllers, a request for A appears on B.
    void flash(const std::string &text, const std::optional<Uuid> &dockID) override {
        const auto manager = manager_.lock();
        if (!manager) {
            return;
        }
        std::shared_ptr<DockPanelController> controller =
            dockID ? manager->controller(*dockID) : nullptr;
        if (!controller) {
            for (const auto &dock : manager->settings.value().docks) {
                // The assignment inside the condition is intended: it keeps the controller that
                // ends the loop. If no dock has one, the pointer stays null and the text is not
                // shown.
                if ((controller = manager->controller(dock.id))) {
                    break;
                }
            }
        }
        if (controller) {
            controller->flash(text);
        }
    }
    void announce(const std::string &text) override {
        if (const auto manager = manager_.lock()) {
            manager->announce(text);
        }
    }
    void report(const std::string &text, const std::optional<Uuid> &dockID, bool sound) override {
        if (const auto manager = manager_.lock()) {
            manager->report(text, dockID, sound);
        }
    }
    bool isProtectedFolder(const Path &folder) override {
        // The check is given the real home directory from the environment probe and does not
        // depend on the manager, so it gives an answer even when the manager is gone.
        return SystemDockContents::isProtectedFolder(
            folder.native(), EnvironmentProbe::shared().realHomeDirectory());
    }

    std::shared_ptr<DockPanelController> controller(const Uuid &dockID) override {
        // Through live(), a dock has no controller for stacks once the manager has shut down, even
        // if the manager still holds one. setBusy() and flash() ask the manager directly and are
        // not limited in this way.
        const auto manager = live();
        return manager ? manager->controller(dockID) : nullptr;
    }
    PopoverCoordinator *popovers() override {
        const auto manager = manager_.lock();
        return manager ? &manager->popovers() : nullptr;
    }
    std::vector<DisplayInfo> displays() override {
        const auto manager = manager_.lock();
        return manager ? manager->displays.value() : std::vector<DisplayInfo>{};
    }
    std::optional<RenderContext> renderContext(const Uuid &dockID) override {
        const auto manager = live();
        return manager ? manager->shownRenderContext(dockID) : std::nullopt;
    }
    bool stillShows(const RenderContext &render, std::optional<Uuid> itemID) override {
        const auto manager = manager_.lock();
        return manager && manager->stillShows(render, itemID);
    }
    std::optional<RenderContext> refreshed(const RenderContext &render) override {
        const auto manager = manager_.lock();
        return manager ? manager->refreshed(render) : std::nullopt;
    }
    std::optional<DockLayout> displayedLayout(const Uuid &dockID) override {
        const auto manager = live();
        // The layout is wrapped by hand because the manager returns it as a plain value; an empty
        // optional therefore means only that there is no live manager.
        return manager ? std::optional(manager->displayedLayout(dockID)) : std::nullopt;
    }
    bool sandboxed() override {
        const auto manager = manager_.lock();
        return manager && manager->environment().sandboxed();
    }
    bool thumbnailsAvailable() override {
        const auto manager = manager_.lock();
        return manager &&
               manager->environment().availability(Capability::folderThumbnails).isAvailable();
    }
    std::vector<Tile::App> runningApps() override {
        const auto manager = manager_.lock();
        // The provider hook may be unset, which gives an empty list just as a missing manager
        // does.
        return manager && manager->seams.runningAppsProvider ? manager->seams.runningAppsProvider()
                                                             : std::vector<Tile::App>{};
    }
    Tile::App runningAppAmong(const DockItem &item, const std::optional<Path> &url,
                              const std::vector<Tile::App> &running) override {
        const auto manager = manager_.lock();
        // The search covers only the apps passed in, so a caller can match many items against one
        // snapshot of running apps. The manager is needed for its tile services, and null means no
        // match or no manager.
        return manager ? TileBuilder::runningApp(item, url, running, manager->tileServices())
                       : nullptr;
    }
    ImageRef memberIcon(const DockItem &member, const std::optional<Path> & /*url*/) override {
        // The url is ignored: the artwork is chosen from the member and the current settings
        // alone.
        return ItemArtwork::image(member, settings());
    }
    bool launch(const Tile &tile, const Uuid &dockID, bool hidingOthers) override {
        const auto manager = live();
        return manager && manager->launch(tile, dockID, hidingOthers);
    }
    void openFile(const Path &file, const Uuid &dockID) override {
        if (const auto manager = live()) {
            manager->openFile(file, dockID);
        }
    }
    bool openURL(const Path &folder) override {
        // The folder path is turned into a file URL first. No manager takes part, so this also
        // works after shutdown.
        return FamilyOpens::openURL(Url::fileURL(folder.native()));
    }
    void revealInFileViewer(const Path &file) override {
        // The workspace belongs to the platform and may be absent, in which case nothing is
        // revealed.
        if (platform::Workspace *workspace = platform::Platform::current().workspace.get()) {
            workspace->revealInFileViewer({file});
        }
    }
    bool remove(const Uuid &itemID, const std::optional<ContentContext> &context,
                const Uuid &dockID) override {
        const auto manager = live();
        return manager && manager->remove(itemID, context, dockID);
    }
    bool activate(const Tile &tile, const Uuid &dockID, Rect rect) override {
        const auto manager = live();
        // A panel can only come from a live manager, so the single test of panel below also covers
        // the manager.
        const auto panel = manager ? manager->controller(dockID) : nullptr;
        if (!panel) {
            return false;
        }
        // shared_from_this gives the activation its own share in the bar view, so the view cannot
        // vanish while that share is held. The source is fixed to a click, whatever led the stack
        // here.
        return manager->activate(tile, dockID, panel->barView().shared_from_this(), rect, {},
                                 ActivationContext::Source::click);
    }
    bool change(const std::optional<ContentContext> &context, const Uuid &dockID,
                const std::function<void(DockLayout &)> &edit) override {
        const auto manager = live();
        return manager && manager->change(context, dockID, edit);
    }
    bool started() override {
        const auto manager = live();
        return manager && manager->didStart();
    }
    bool undoStep(const DockSettings &before, const DockSettings &after) override {
        const auto manager = live();
        // The two snapshots tell the settings model which stretch of steps to undo. False also
        // covers a manager that has shut down.
        return manager && manager->settingsModel()->undoSteps(before, after);
    }
    bool dragOutOfPanelsAvailable() override {
        const auto manager = live();
        return manager &&
               manager->environment().availability(Capability::dragOutOfPanels).isAvailable();
    }
    bool isInsideAnyDock(Point screen, double slack) override {
        const auto manager = live();
        return manager && manager->isInsideAnyDock(screen, slack);
    }
    bool refusesEditing(const Uuid &dockID) override {
        const auto manager = live();
        // Refusal is the default: with no live manager every dock counts as not editable.
        return !manager || manager->refusesEditing(dockID);
    }
    void validate(const ContentContext &context) override {
        if (const auto manager = live()) {
            // Without a live manager nothing is checked and the call returns normally, so a quiet
            // return does not prove that the context is valid.
            manager->validate(context);
        }
    }
    std::optional<ContentContext> shownContent(const Uuid &dockID) override {
        const auto manager = live();
        return manager ? manager->shownContent(dockID) : std::nullopt;
    }
    void reportTabRejection(std::exception_ptr error, const Uuid &dockID) override {
        if (const auto manager = live()) {
            manager->reportTabRejection(std::move(error), dockID);
        }
    }
    // Applies and saves whole settings, turning every exception into a report and a false result.
    // Callers therefore need to look at the return value, as no error reaches them.
    bool apply(const DockSettings &updated) override {
        const auto manager = live();
        if (!manager) {
            return false;
        }
        // The argument is const, so a copy is normalized. The caller's settings stay as they were
        // and may differ from what is applied.
        DockSettings normalized = updated;
        normalized.normalize();
        try {
            manager->applyChecked(std::move(normalized), /*persist=*/true, manager->editKind());
            return true;
        } catch (...) {
            // std::current_exception has to be called inside the handler; outside it there would
            // be no exception to report.
            manager->reportApplyFailure(std::current_exception());
            return false;
        }
    }
    void reportFullList(std::int64_t rejected, const Uuid &dockID) override {
        if (const auto manager = live()) {
            manager->reportFullList(rejected, dockID);
        }
    }
    bool insert(const std::vector<DockItem> &items, const std::optional<ContentContext> &context,
                std::optional<std::int64_t> index, const Uuid &dockID) override {
        const auto manager = live();
        return manager && manager->insert(items, context, index, dockID);
    }
    bool isMirroring(const Uuid &dockID) override {
        const DockSettings *current = settings();
        // Null settings, as after shutdown, mean that no dock counts as a mirror.
        return current && current->isMirroringSystemDock(dockID);
    }
    bool intercepts(const std::string &action) override {
        // Shutdown is not checked here, so an interceptor that is set keeps being asked until the
        // manager is destroyed.
        const auto manager = manager_.lock();
        return manager && manager->actionInterceptor && manager->actionInterceptor(action);
    }
    bool confirmOpenAll(std::int64_t count) override {
        const auto manager = live();
        // Without a live manager there is nobody to ask, and the answer is no, so a large batch is
        // not opened unconfirmed.
        return manager && manager->confirm(DockManager::Confirmation::openAll(count));
    }
    bool canQuitOtherApps() override {
        const auto manager = live();
        return manager &&
               manager->environment().availability(Capability::quitOtherApps).isAvailable();
    }
    bool quit(const Tile::App &app) override {
        const auto manager = live();
        // The quitter is an optional hook. If it is unset, or returns nothing for this app, no
        // quit is attempted and the result is false.
        if (!manager || !manager->applicationQuitter) {
            return false;
        }
        // Quitting takes two steps: the hook first returns a callable for the app, and calling
        // that does the work. True says that it was called, not that the app has ended.
        const auto quitting = manager->applicationQuitter(app);
        if (!quitting) {
            return false;
        }
        (*quitting)(false);
        return true;
    }
    std::shared_ptr<PresentationRequest> presentationRequest(const DockItem &item,
                                                             const Uuid &dockID) override {
        const auto manager = live();
        if (!manager) {
            return nullptr;
        }
        for (const auto &feature : manager->features()) {
            if (const auto keyboard = std::dynamic_pointer_cast<KeyboardFeature>(feature)) {
                // The first keyboard feature decides: its answer is returned even if it is null,
                // and no later feature is tried.
                return keyboard->presentationRequest(item, dockID);
            }
        }
        return nullptr;
    }
    void showSettings(const Uuid &dockID) override {
        const auto manager = live();
        // The presenter is a hook that may be unset; the request is then dropped without notice.
        // The folder and group menus below follow the same rule.
        if (manager && manager->settingsWindowPresenter) {
            manager->settingsWindowPresenter(dockID);
        }
    }
    std::shared_ptr<platform::Menu> entryMenu(const StackCell &cell,
                                              const std::shared_ptr<StackPanelController> &panel,
                                              const DockItem &item, const Uuid &dockID) override {
        const auto manager = live();
        // Null stands for no menu, either because no hook is set or because the manager is not
        // live, so callers have to test the result before showing it.
        return manager && manager->stackEntryMenu
                   ? manager->stackEntryMenu(cell, panel, item, dockID)
                   : nullptr;
    }
    void trackMenu(const std::shared_ptr<platform::Window> &window,
                   const std::function<void()> &track) override {
        if (const auto manager = live()) {
            // The manager runs the callback itself here, so that it knows about the menu being
            // tracked in this window.
            manager->withTrackingMenu(window, track);
        } else {
            // The callback still has to run without a manager, as otherwise the menu it tracks
            // would not appear at all.
            track();
        }
    }
    void presentFolderMenu(const Path &folder, const ActivationContext &context) override {
        const auto manager = live();
        if (manager && manager->folderMenuPresenter) {
            manager->folderMenuPresenter(folder, context);
        }
    }
    void presentGroupMenu(const DockItem &group, const Uuid &dockID,
                          const ActivationContext &context) override {
        const auto manager = live();
        if (manager && manager->groupMenuPresenter) {
            manager->groupMenuPresenter(group, dockID, context);
        }
    }
    // Differs from apply() in two ways: the settings are passed on exactly as given, without
    // normalizing, and the caller is not told whether it worked. A failure is still reported
    // through the manager.
    void applyAutomatic(const DockSettings &updated) override {
        const auto manager = live();
        if (!manager) {
            return;
        }
        try {
            manager->applyChecked(updated, /*persist=*/true, manager->editKind());
        } catch (...) {
            manager->reportApplyFailure(std::current_exception());
        }
    }
    KeyFocusController *keyFocus() override {
        const auto manager = manager_.lock();
        return manager ? &manager->keyFocus() : nullptr;
    }
    void changeInternalDrag(int delta) override {
        // Locked directly rather than through live(), so a drag that began before shutdown can
        // still deliver its closing change. Taking +1 at the start and -1 at the end as an
        // example, skipping the second would leave the count one too high.
        if (const auto manager = manager_.lock()) {
            manager->changeInternalDrag(delta);
        }
    }
    void installActivators(ContainerActivator container, BundleOpener bundle) override {
        if (const auto manager = manager_.lock()) {
            // Both hooks are moved into the manager and replace the ones it had. Without a manager
            // they are destroyed when this call returns.
            manager->containerActivator = std::move(container);
            manager->bundleOpener = std::move(bundle);
        }
    }

  private:
    // The manager while it has not shut down.
    std::shared_ptr<DockManager> live() const {
        // The shared pointer is returned, not just a yes or no, so the manager stays in memory for
        // the whole of the caller's work. It does not prevent a shutdown from happening during
        // that work.
        auto manager = manager_.lock();
        return manager && !manager->didShutDown() ? manager : nullptr;
    }
    std::weak_ptr<DockManager> manager_;
};

} // namespace

std::shared_ptr<StacksHost> stacksHost(const std::shared_ptr<DockManager> &manager) {
    // The shared pointer is converted to a weak one on construction, so holding the host does not
    // keep the manager alive.
    return std::make_shared<ManagerStacksHost>(manager);
}

} // namespace moorlane
