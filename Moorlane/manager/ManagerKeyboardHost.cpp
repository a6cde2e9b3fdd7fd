/*
 * Gives keyboard navigation its view of the dock manager through a weak reference that is locked
 * anew on every call. After shutdown settings() already answers null while the other methods keep
 * forwarding until the manager is destroyed, so null settings are the first sign that navigation
 * should find nothing. Edits and rejection reports are dropped silently without a manager, whereas
 * contentContext throws.
 */
#include "Moorlane/manager/ManagerKeyboardHost.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/manager/DockManager.h"

#include <stdexcept>

namespace moorlane {

namespace {

class ManagerKeyboardHost final : public KeyboardHost {
  public:
    explicit ManagerKeyboardHost(std::weak_ptr<DockManager> manager)
        : manager_(std::move(manager)) {}

    const DockSettings *settings() const override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown() ? &manager->settings.value() : nullptr;
    }
    bool navigationAvailable() const override {
        const auto manager = manager_.lock();
        return manager &&
               manager->environment().availability(Capability::keyboardNavigation).isAvailable();
    }
    std::vector<DisplayInfo> displays() const override {
        const auto manager = manager_.lock();
        return manager ? manager->displays.value() : std::vector<DisplayInfo>{};
    }
    std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const override {
        const auto manager = manager_.lock();
        return manager ? manager->controller(dockID) : nullptr;
    }
    // Neither this pointer nor the one from popovers() carries ownership; both lead to parts of
    // the manager and should be fetched again for each use.
    KeyFocusController *keyFocus() override {
        const auto manager = manager_.lock();
        return manager ? &manager->keyFocus() : nullptr;
    }
    PopoverCoordinator *popovers() override {
        const auto manager = manager_.lock();
        return manager ? &manager->popovers() : nullptr;
    }
    bool isEditing() const override {
        const auto manager = manager_.lock();
        // Edit mode itself may be missing even while the manager lives, so it gets its own test.
        // This asks about editing in any dock, without naming one.
        const auto editing = manager ? manager->editMode() : nullptr;
        return editing && editing->isEditing();
    }
    bool refusesEditing(const Uuid &dockID) override {
        const auto manager = manager_.lock();
        return !manager || manager->refusesEditing(dockID);
    }
    ContentContext contentContext(const Uuid &dockID) const override {
        const auto manager = manager_.lock();
        if (!manager) {
            // A context cannot be made up without a manager, so the call fails with
            // std::logic_error. change() and reportTabRejection() just do nothing in that case.
            throw std::logic_error("the dock manager is gone");
        }
        return manager->contentContext(dockID);
    }
    void change(const ContentContext &context, const Uuid &dockID,
                const std::function<void(DockLayout &)> &edit) override {
        if (const auto manager = manager_.lock()) {
            // The result of the manager's change is not passed on, so navigation cannot learn from
            // this call whether the edit took effect.
            manager->change(context, dockID, edit);
        }
    }
    void reportTabRejection(std::exception_ptr error, const Uuid &dockID) override {
        if (const auto manager = manager_.lock()) {
            manager->reportTabRejection(std::move(error), dockID);
        }
    }

  private:
    std::weak_ptr<DockManager> manager_;
};

} // namespace

std::shared_ptr<KeyboardHost> keyboardHost(const std::shared_ptr<DockManager> &manager) {
    return std::make_shared<ManagerKeyboardHost>(manager);
}

} // namespace moorlane
