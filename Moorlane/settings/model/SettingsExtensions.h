// The sections the dock features add to the settings pages. Each is registered once by its id
// (an area name, a dot and a section name): registering an id again adds nothing, and nothing is
// ever removed, so a feature started twice never shows a section twice. One registry serves the
// process; tests make their own.
//
//     SettingsExtensionRegistry::shared().add({"windows.click", SettingsPage::windows, make});
//     for (const SettingsExtension &section : registry.sections(SettingsPage::windows)) ...
//
// Main thread only.
#pragma once

#include "Moorlane/settings/model/SettingsPage.h"
#include "platform/ui/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;

struct SettingsExtension {
    std::string id;
    SettingsPage page = SettingsPage::general;
    std::function<ui::Node(SettingsModel &model)> makeSection;
};

class SettingsExtensionRegistry {
  public:
    static SettingsExtensionRegistry &shared();

    // Appended unless a section with its id is registered; whether it was.
    bool add(SettingsExtension extension);
    // The page's sections in registration order.
    std::vector<SettingsExtension> sections(SettingsPage page) const;
    const std::vector<SettingsExtension> &all() const { return extensions_; }

  private:
    std::vector<SettingsExtension> extensions_;
};

} // namespace moorlane
