// What drops on the bars ask of the manager and its features: the stacks feature for dragged
// items, folders and groups; its stack panel; the shelf store; the Trash through the mover the
// application installs; and the manager's own guarded edits, notices and opening of documents.
// Every call holds the manager weakly and does nothing once it is gone.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/DropServices.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/stackpanel/StackPanelController.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/widgets/DockShelfStore.h"

#include <memory>

namespace moorlane {

namespace {

// Keeps no state between calls apart from the weak pointer. Methods that lock it directly keep the
// manager alive until they return; the folder and group methods go through stacks() and hold only
// the feature. A missing manager turns into each method's own negative answer: false, an empty
// optional, an empty plan or a refusal.
class ManagerDropServices final : public DropServices {
  public:
    explicit ManagerDropServices(std::weak_ptr<DockManager> manager)
        : manager_(std::move(manager)) {}

    std::optional<DockItem> draggedItem(const DragPayload &payload) override {
        const auto self = manager_.lock();
        if (!self) {
            return std::nullopt;
        }
        return StacksFeature::draggedItem(payload, self->settings.value());
    }
    // The platform modifier flags are translated into the planner's own form before the stacks
    // feature sees them, as dropFiles also does, so plan and drop read the same keys alike.
    // Without the feature the answer is a default-constructed plan.
    FolderDropPlan planFolderDrop(const std::vector<Path> &files, const Path &folder, unsigned mask,
                                  const platform::Pasteboard &pasteboard,
                                  platform::ModifierFlags modifiers) override {
        const auto stacks = this->stacks();
        return stacks ? stacks->plan(files, folder, mask, pasteboard,
                                     StacksFeature::plannerModifiers(modifiers))
                      : FolderDropPlan{};
    }
    // Needs neither manager nor feature, so the answer stays the same after the manager is gone.
    bool opensOnSpringLoading(const DockItem &item) override {
        return StacksFeature::opensOnSpringLoading(item);
    }
    GroupOutcome makeGroup(const GroupSeed &seed, const GroupIncoming &incoming, const Uuid &dockID,
                           const std::optional<ContentContext> &context) override {
        const auto stacks = this->stacks();
        return stacks ? stacks->makeGroup(seed, incoming, dockID, context)
                      : GroupOutcome::refused();
    }
    // False covers both a missing stacks feature and an add that the feature turned down; the
    // caller cannot tell them apart. Only the group's id is passed on, not the rest of the item.
    bool addToGroup(const DragPayload &payload, const DockItem &group, const Uuid &dockID,
                    std::optional<std::int64_t> position,
                    const std::optional<ContentContext> &context, bool copy) override {
        const auto stacks = this->stacks();
        return stacks && stacks->add(payload, group.id, dockID, position, context, copy);
    }
    bool addFilesToGroup(const std::vector<Path> &files, const DockItem &group, const Uuid &dockID,
                         std::optional<std::int64_t> position,
                         const std::optional<ContentContext> &context) override {
        const auto stacks = this->stacks();
        return stacks && stacks->add(files, group.id, dockID, position, context);
    }
    bool dropFiles(const std::vector<Path> &files, const Path &folder, const std::string &name,
                   const Uuid &dockID, const std::string &tileIdentity, unsigned mask,
                   const platform::Pasteboard &pasteboard,
                   platform::ModifierFlags modifiers) override {
        const auto stacks = this->stacks();
        return stacks && stacks->dropFiles(files, folder, name, dockID, tileIdentity, mask,
                                           pasteboard, StacksFeature::plannerModifiers(modifiers));
    }
    void closeDragStackPanel() override {
        const auto stacks = this->stacks();
        // Only a panel whose focus is the drag is closed; one open with any other focus stays up
        // when the drag ends.
        if (stacks && stacks->panel && stacks->panel->focus() == StackFocus::drag) {
            stacks->panel->close(StackDismissReason::dragEnded);
        }
    }
    ShelfAddition addToShelf(const std::vector<Path> &files, const Uuid &itemID) override {
        const auto self = manager_.lock();
        // Without a manager the files go to the shared store instead of being dropped. The strong
        // pointer stays in scope to the end of the method, so the manager outlives the use of this
        // reference.
        DockShelfStore &store = self ? self->shelfStore() : DockShelfStore::shared();
        const DockShelfStore::Addition added = store.add(files, itemID);
        return {.added = added.added, .refused = added.refused, .saved = added.saved};
    }
    // Asks the environment, not the manager, so the answer does not depend on an installed mover;
    // moveToTrash checks for that itself.
    bool trashUsable() override {
        return AppEnvironment::current().usable(Capability::trash).isAvailable();
    }
    std::vector<std::string> moveToTrash(const std::vector<Url> &files) override {
        const auto self = manager_.lock();
        if (self && self->trashMover) {
            std::vector<std::string> failures = self->trashMover(files);
            // The mover returns its failures, so fewer failures than files means that something
            // was moved. With three files, one failure announces a change and three do not; an
            // empty list gives 0 < 0 and announces nothing.
            if (failures.size() < files.size()) {
                self->trashChanged();
            }
            return failures;
        }
        // Reached without a manager or without a mover. One message per file keeps the count equal
        // to a complete failure: three files give three entries.
        return std::vector<std::string>(files.size(), "The Trash is not available.");
    }
    bool openWith(const std::vector<Path> &files, const Tile &application,
                  const Uuid &dockID) override {
        const auto self = manager_.lock();
        return self && self->activation().openWithTile(files, application, dockID);
    }
    bool addItems(const std::vector<Path> &files, const std::optional<ContentContext> &context,
                  std::optional<std::int64_t> index, const Uuid &dockID) override {
        const auto self = manager_.lock();
        return self && self->addItems(files, context, index, dockID);
    }
    bool insert(const std::vector<DockItem> &items, const std::optional<ContentContext> &context,
                std::optional<std::int64_t> index, const Uuid &dockID) override {
        const auto self = manager_.lock();
        return self && self->insert(items, context, index, dockID);
    }
    void report(const std::string &text, const Uuid &dockID) override {
        if (const auto self = manager_.lock()) {
            self->report(text, dockID, /*sound=*/true);
        }
    }
    void reportFullList(std::int64_t rejected, const Uuid &dockID) override {
        if (const auto self = manager_.lock()) {
            self->reportFullList(rejected, dockID);
        }
    }
    void reportApplyFailure(std::exception_ptr error) override {
        if (const auto self = manager_.lock()) {
            self->reportApplyFailure(std::move(error));
        }
    }
    void validate(const ContentContext &context) override {
        if (const auto self = manager_.lock()) {
            self->validate(context);
        }
    }
    std::optional<ContentContext> shownContent(const Uuid &dockID) override {
        const auto self = manager_.lock();
        return self ? self->shownContent(dockID) : std::nullopt;
    }
    // Nothing is returned, so the caller does not learn here whether the checked edit was
    // accepted. The edit kind is read from the manager at the time of the call.
    void applyLayoutEdit(DockSettings settings) override {
        if (const auto self = manager_.lock()) {
            self->applyChecked(std::move(settings), /*persist=*/true, self->editKind());
        }
    }

  private:
    // The strong pointer to the manager ends with this method; the result keeps only the feature
    // alive. Null means that the manager is gone or has no stacks feature, so callers test it
    // before use.
    std::shared_ptr<StacksFeature> stacks() const {
        const auto self = manager_.lock();
        return self ? self->stacks() : nullptr;
    }
    std::weak_ptr<DockManager> manager_;
};

} // namespace

// The manager must already be owned by a shared pointer: otherwise weak_from_this gives an empty
// pointer and every later lock fails. Each call makes a new object.
std::shared_ptr<DropServices> DockManager::dropServices() {
    return std::make_shared<ManagerDropServices>(weak_from_this());
}

} // namespace moorlane
