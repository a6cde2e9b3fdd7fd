/*
 * Lets edit mode and the dock manager work on each other without either direction extending the
 * manager's life. Calls from edit mode go through an adapter that locks a weak reference each time
 * and falls back to a neutral answer, except contentContext, which throws. In the other direction,
 * connectEditMode fills a panel's hooks with closures that look up the manager's current edit mode
 * on every call. Apart from runs(), the adapter does not ask whether the manager has shut down, so
 * its other methods keep forwarding until the manager is destroyed.
 */
#include "Moorlane/manager/ManagerDockEditHost.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/kit/DockPopover.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "core/model/TabError.h"

namespace moorlane {

namespace {

class ManagerDockEditHost final : public DockEditHost {
  public:
    explicit ManagerDockEditHost(std::weak_ptr<DockManager> manager)
        : manager_(std::move(manager)) {}

    bool exists() const override { return !manager_.expired(); }
    // True only between start and shutdown. exists() differs: it stays true after shutdown for as
    // long as something still owns the manager.
    bool runs() const override {
        const auto manager = manager_.lock();
        return manager && manager->didStart() && !manager->didShutDown();
    }
    // The pointer leads into the manager's own settings and owns nothing, so read it at once and
    // do not keep it. Null means that the manager is gone.
    const DockSettings *settings() const override {
        const auto manager = manager_.lock();
        return manager ? &manager->settings.value() : nullptr;
    }
    std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const override {
        const auto manager = manager_.lock();
        return manager ? manager->controller(dockID) : nullptr;
    }
    bool refusesEditing(const Uuid &dockID) override {
        const auto manager = manager_.lock();
        // A missing manager counts as a refusal, so an edit is turned away by default instead of
        // being let through.
        return !manager || manager->refusesEditing(dockID);
    }
    void explainMirror(const Uuid &dockID) override {
        if (const auto manager = manager_.lock()) {
            manager->explainMirror(dockID);
        }
    }
    bool showsWindows(const Uuid &dockID) const override {
        const auto manager = manager_.lock();
        if (!manager) {
            return false;
        }
        // The dock may be unknown, so it is tested before its wish is read. Both conditions must
        // hold: a dock that wants the window view still answers false where window tracking is not
        // usable.
        const auto dock = manager->settings->dock(dockID);
        return dock && dock->wantsWindowView() &&
               manager->environment().usable(Capability::windowTracking).isAvailable();
    }

    // There is no neutral ContentContext to fall back on, so a missing manager surfaces here as a
    // TabError of kind missingDock. Callers have to be ready for the exception.
    ContentContext contentContext(const Uuid &dockID) const override {
        return lock().contentContext(dockID);
    }
    void reportTabRejection(std::exception_ptr error, const Uuid &dockID) override {
        if (const auto manager = manager_.lock()) {
            manager->reportTabRejection(std::move(error), dockID);
        }
    }
    bool change(const ContentContext &context, const Uuid &dockID,
                const DockSettings::LayoutEdit &edit) override {
        const auto manager = manager_.lock();
        return manager && manager->change(context, dockID, edit);
    }
    bool remove(const Uuid &itemID, const ContentContext &context, const Uuid &dockID) override {
        const auto manager = manager_.lock();
        return manager && manager->remove(itemID, context, dockID);
    }
    bool insert(const std::vector<DockItem> &items, const ContentContext &context,
                std::int64_t index, const Uuid &dockID) override {
        const auto manager = manager_.lock();
        return manager && manager->insert(items, context, index, dockID);
    }

    void sealLastStep() override {
        if (const auto manager = manager_.lock()) {
            manager->settingsModel()->sealLastStep();
        }
    }
    bool undoSteps(const DockSettings &from, const DockSettings &to) override {
        const auto manager = manager_.lock();
        return manager && manager->settingsModel()->undoSteps(from, to);
    }
    bool redoSteps(const DockSettings &from, const DockSettings &to) override {
        const auto manager = manager_.lock();
        return manager && manager->settingsModel()->redoSteps(from, to);
    }
    void announce(const std::string &text) override {
        if (const auto manager = manager_.lock()) {
            manager->announce(text);
        }
    }

    std::optional<Uuid> pushKeyFocus(const std::string &reason) override {
        const auto manager = manager_.lock();
        // The token from push identifies this one hold on the key focus and has to be given back
        // to popKeyFocus. An empty result means nothing was pushed, so there is nothing to pop.
        return manager ? std::optional<Uuid>(manager->keyFocus().push(reason)) : std::nullopt;
    }
    void popKeyFocus(const Uuid &token) override {
        if (const auto manager = manager_.lock()) {
            manager->keyFocus().pop(token);
        }
    }
    bool keyFocusHeld() const override {
        const auto manager = manager_.lock();
        return manager && manager->keyFocus().isHeld();
    }
    bool showsPopover() const override { return popover() != nullptr; }
    const platform::Window *popoverWindow() const override {
        DockPopover *shown = popover();
        return shown != nullptr ? &shown->panel().window() : nullptr;
    }
    std::optional<std::string> keyboardHighlight(const Uuid &dockID) const override {
        const auto navigation = keyboard();
        // The highlight belongs to a single dock: while navigation is active on dock A, asking for
        // dock B gives nothing, and so does asking for A once navigation has ended.
        if (!navigation || !navigation->state().active || navigation->state().dockID != dockID) {
            return std::nullopt;
        }
        return navigation->state().identity;
    }
    void endKeyboardNavigation() override {
        if (const auto navigation = keyboard()) {
            // Navigation ends without handing the focus back.
            navigation->end(/*returnFocus=*/false);
        }
    }

    std::shared_ptr<platform::MenuItem> actionItem(std::string title, Handler handler) override {
        return ActionMenuItem::make(std::move(title), platform::MenuItemState::off, true, nullptr,
                                    std::move(handler));
    }

  private:
    // Turns a missing manager into an exception for methods that have no fallback value. The
    // returned reference does not own the manager, which lives on through its other owners only.
    DockManager &lock() const {
        const auto manager = manager_.lock();
        if (!manager) {
            throw TabError::of(TabError::Kind::missingDock);
        }
        return *manager;
    }
    std::shared_ptr<KeyboardFeature> keyboard() const {
        const auto manager = manager_.lock();
        if (!manager) {
            return nullptr;
        }
        // The keyboard feature has no accessor of its own here, so it is found by its runtime
        // type. The first match wins, and null means that this manager has no such feature.
        for (const auto &feature : manager->features()) {
            if (auto navigation = std::dynamic_pointer_cast<KeyboardFeature>(feature)) {
                return navigation;
            }
        }
        return nullptr;
    }
    // A plain pointer to the popover currently shown, or null when there is none. It is meant for
    // immediate use, as the coordinator may show another one later.
    DockPopover *popover() const {
        const auto manager = manager_.lock();
        return manager ? manager->popovers().current().get() : nullptr;
    }

    std::weak_ptr<DockManager> manager_;
};

} // namespace

std::shared_ptr<DockEditHost> dockEditHost(const std::shared_ptr<DockManager> &manager) {
    return std::make_shared<ManagerDockEditHost>(manager);
}

namespace {

// Null covers both a manager that is gone and one without an edit mode, so each hook below needs
// just one test.
std::shared_ptr<DockEditFeature> editModeOf(const std::weak_ptr<DockManager> &manager) {
    const auto self = manager.lock();
    return self ? self->editMode() : nullptr;
}

} // namespace

// Each closure copies the weak reference. A shared one would let the panel's hooks keep the
// manager alive. Edit mode is looked up when a hook runs, not when it is connected, so the hooks
// also work if the manager gets its edit mode later.
void connectEditMode(DockPanelHost &host, const std::weak_ptr<DockManager> &manager) {
    host.editModeActive = [manager](const Uuid &dockID) {
        const auto edit = editModeOf(manager);
        return edit && edit->isEditing(dockID);
    };
    host.selectForEditing = [manager](const std::string &identity) {
        if (const auto edit = editModeOf(manager)) {
            edit->select(identity);
        }
    };
    host.barAccessibilityActions = [manager] {
        const auto edit = editModeOf(manager);
        return edit ? edit->barAccessibilityActions() : std::vector<platform::CustomAction>{};
    };
    host.tileAccessibilityActions = [manager](const std::string &identity) {
        const auto edit = editModeOf(manager);
        return edit ? edit->accessibilityActions(identity) : std::vector<platform::CustomAction>{};
    };
    host.removeInEditMode = [manager](const std::string &identity) {
        if (const auto edit = editModeOf(manager)) {
            edit->remove(identity);
        }
    };
    host.editKeyDown = [manager](const platform::Event &event, platform::View &view) {
        const auto edit = editModeOf(manager);
        // Edit mode handles keys on a dock bar only. For any other view the cast gives null and
        // the hook returns false, leaving the key unhandled.
        const auto *bar = dynamic_cast<const DockBarView *>(&view);
        return edit && bar != nullptr && edit->keyDown(event, *bar);
    };
}

} // namespace moorlane
