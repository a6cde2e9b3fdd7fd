// The settings model's list and content-source operations over the dock manager. Without the
// manager an address cannot be resolved and nothing is changed.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/ManagerBackend.h"
#include "Moorlane/tiles/CustomAppIcons.h"
#include "core/model/TabError.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

namespace moorlane {

namespace {

// The open panel, remembering whether the user chose a file.
class NotingIconPresenter final : public AppIconFilePresenting {
  public:
    // Keeps a reference to the panel and does not own it, so the panel must outlive this object.
    explicit NotingIconPresenter(AppIconFilePresenting &panel) : panel_(panel) {}
    std::optional<Path> chooseImage(const std::string &appName) override {
        std::optional<Path> file = panel_.chooseImage(appName);
        // Set on each call, so it reflects the latest answer. It stays false if the panel was
        // cancelled or never asked.
        chosen = file.has_value();
        return file;
    }
    bool chosen = false;

  private:
    AppIconFilePresenting &panel_;
};

} // namespace

ContentContext ManagerBackend::contentContext(const Uuid &dockID) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    return manager->contentContext(dockID);
}

// Throws wrongDocument without a manager, where contentContext() throws missingDock: here the
// caller already holds an address, and there is no longer a document it could belong to.
void ManagerBackend::validate(const ContentContext &context) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        throw TabError::of(TabError::Kind::wrongDocument);
    }
    manager->validate(context);
}

// 0 stands for a missing manager as well as for a dock with no entry in the map. The lookup uses
// find(), so asking about an unknown dock adds nothing.
std::uint64_t ManagerBackend::selectionGeneration(const Uuid &dockID) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return 0;
    }
    const auto &generations = manager->selectionGenerations();
    const auto found = generations.find(dockID);
    return found == generations.end() ? 0 : found->second;
}

// Without a manager editing counts as refused, so the answer is true here where most yes-or-no
// queries fall back to false.
bool ManagerBackend::refusesEditing(const Uuid &dockID) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return !manager || manager->refusesEditing(dockID);
}

bool ManagerBackend::updateLayout(const ContentContext &context,
                                  const std::function<void(DockLayout &)> &edit) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->updateLayout(context, edit);
}

void ManagerBackend::presentAddPanel(const Uuid &dockID, const ContentContext &context) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->presentAddPanel(dockID, std::nullopt, context);
    }
}

void ManagerBackend::chooseAppIcon(const std::string &appName,
                                   std::function<bool(const PreparedAppIconAsset &)> commit,
                                   std::function<void(std::exception_ptr)> fail,
                                   std::function<void(bool)> finished) {
    platform::Platform &platform = platform::Platform::current();
    // All services are checked before the panel opens, so the user is never asked for a file that
    // could not be prepared. The caller still hears finished(false).
    if (manager_.expired() || !platform.dialogs || !platform.files || !platform.queues ||
        !platform.mainLoop) {
        if (finished) {
            finished(false);
        }
        return;
    }
    OpenPanelAppIconPresenter panel(*platform.dialogs);
    // Both presenters live on the stack, so the chooser may use them only until choose() returns.
    // The file is then prepared on the serial queue it is given.
    NotingIconPresenter presenter(panel);
    // `commit` and `fail` are moved in, but `finished` is copied because it is needed again below.
    AppIconChooser::choose(presenter, *platform.files,
                           platform.queues->serial("Moorlane.AppIconPrepare"), *platform.mainLoop,
                           appName, std::move(commit), std::move(fail), finished);
    // The chooser tells nobody of a cancelled panel; the caller still hears that nothing changed.
    if (!presenter.chosen && finished) {
        finished(false);
    }
}

bool ManagerBackend::chooseContent(DockContentSource source, const Uuid &dockID) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->chooseContent(source, dockID);
}

bool ManagerBackend::connectSystemDock() {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    // Only the outcome `connected` gives true; any other outcome and a missing manager look the
    // same to the caller.
    return manager && manager->connectSystemDock() == SystemDockMirror::ConnectOutcome::connected;
}

void ManagerBackend::makeOwnList(const Uuid &dockID) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->makeOwnList(dockID, /*announce=*/false);
    }
}

void ManagerBackend::reimportFromSystemDock(const std::optional<Uuid> &dockID) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->reimportFromSystemDock(/*confirm=*/true, dockID);
    }
}

void ManagerBackend::restoreSystemDockNow() {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->restoreSystemDockNow();
    }
}

} // namespace moorlane
