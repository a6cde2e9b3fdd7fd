/*
 * Wraps each window section in a probe frame and adds it to a settings registry. install() only
 * sets two hooks; the sections are added when a hook is called.
 */
#include "Moorlane/settings/windows/WindowSections.h"

#include "Moorlane/kit/WindowSections.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/previews/WindowPictureStatus.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/windows/WindowClickSection.h"
#include "Moorlane/settings/windows/WindowPreviewSection.h"
#include "Moorlane/settings/windows/WindowSwitcherSection.h"
#include "QuilletUI/LayoutProbe.h"

#include <set>

namespace moorlane::WindowSettingsSections {

// The section shares ownership, so the model must already be held by a shared_ptr; otherwise
// shared_from_this() throws std::bad_weak_ptr.
ui::Node makePreviews(SettingsModel &model) {
    return probeFrame(
        WindowPreviewSection{model.shared_from_this(), &WindowPictureStatus::shared()}, previewsID);
}

ui::Node makeClick(SettingsModel &model) {
    return probeFrame(WindowClickSection{model.shared_from_this()}, clickID);
}

void registerSections(SettingsExtensionRegistry &registry) {
    std::set<std::string> registered;
    for (const SettingsExtension &extension : registry.all()) {
        registered.insert(extension.id);
    }
    // The ids are read before anything is added, so a registry that already holds "windows.click"
    // gets only the previews, and a second call adds nothing.
    if (!registered.count(previewsID)) {
        registry.add({previewsID, SettingsPage::windows, &makePreviews});
    }
    if (!registered.count(clickID)) {
        registry.add({clickID, SettingsPage::windows, &makeClick});
    }
}

void install() {
    WindowSections::registration() = [] { registerSections(SettingsExtensionRegistry::shared()); };
    WindowSections::switcherRegistration() = [] { WindowSwitcherSection::registerSection(); };
}

std::string explanation() { return SettingsModelState::windowPreviewsExplanation(); }

} // namespace moorlane::WindowSettingsSections
