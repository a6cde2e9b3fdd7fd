// The settings model's operations as the Action Pad's views and the tile list call them, carried
// out by the model's state; the views draw again when the editor's request changes.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/MergeKey.h"

namespace moorlane {

namespace {

// The views that show the editor draw again whenever its request changes.
void editorChange(SettingsModel &model, const std::function<void()> &change) {
    // Reads the request afresh on each call and copies the id out, so the value taken before the
    // change can't follow the state as it moves.
    const auto id = [&model]() -> std::optional<Uuid> {
        const auto &request = model.state().actionPadEditor();
        return request ? std::optional(request->id) : std::nullopt;
    };
    const std::optional<Uuid> before = id();
    change();
    // Optional ids are compared: none to A, A to B and A to none send the signal, while a change
    // that leaves the same id open, or none open, sends nothing.
    if (id() != before) {
        model.didChange.send();
    }
}

} // namespace

DockSettings SettingsModel::settings() const {
    const auto manager = manager_.lock();
    // Returns the settings by value, so a caller gets a snapshot and not a live view. Without a
    // manager the snapshot is a default DockSettings.
    return manager ? manager->settings.value() : DockSettings{};
}

std::vector<DockActionKind> SettingsModel::availableStreamDeckActions() const {
    return state_.availableStreamDeckActions();
}

std::optional<ContentContext> SettingsModel::shownContent(const Uuid &dockID) const {
    return state_.shownContent(dockID);
}

bool SettingsModel::appendStreamDeckItem(const DockItem &item, const Uuid &dockID,
                                         const std::optional<ContentContext> &context) {
    return state_.appendStreamDeckItem(item, dockID, context);
}

void SettingsModel::announce(const std::string &text) {
    // The manager is held weakly, so an announcement made after it has gone is dropped.
    if (const auto manager = manager_.lock()) {
        manager->announce(text);
    }
}

void SettingsModel::setActionPadVertical(bool vertical, const Uuid &dockID) {
    state_.setActionPadVertical(vertical, dockID);
}

void SettingsModel::explainSystemDockMirror(const Uuid &dockID) {
    state_.explainSystemDockMirror(dockID);
}

void SettingsModel::openActionPadEditor(const Uuid &dockID) {
    editorChange(*this, [&] { state_.openActionPadEditor(dockID); });
}

std::optional<Uuid> SettingsModel::addFreeDock(const std::string &displayUUID, const DockZone &zone,
                                               bool actionPad) {
    // editorChange takes a callback without a result, so the new dock's id leaves through this
    // captured local. It is safe to capture by reference because the callback runs before
    // editorChange returns.
    std::optional<Uuid> added;
    editorChange(*this, [&] { added = state_.addFreeDock(displayUUID, zone, actionPad); });
    return added;
}

void SettingsModel::finishActionPadEditor(bool cancelled) {
    editorChange(*this, [&] { state_.finishActionPadEditor(cancelled); });
}

bool SettingsModel::updateLayout(const std::optional<ContentContext> &context, const Uuid &dockID,
                                 const std::optional<std::string> &coalescing,
                                 const std::function<void(DockLayout &)> &edit) {
    // Stays none when the caller gives no coalescing text, so the state can tell an edit without a
    // key from one that has a key.
    std::optional<MergeKey> key;
    if (coalescing) {
        key = MergeKey::text(*coalescing);
    }
    // With a context the edit goes to that content; without one it goes to updateShownTab, which
    // gets only the dock's id.
    return context ? state_.updateLayout(context, dockID, key, edit)
                   : state_.updateShownTab(dockID, key, edit);
}

} // namespace moorlane
