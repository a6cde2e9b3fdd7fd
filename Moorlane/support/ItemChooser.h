// The one chooser of files to add to a list or a group: the tile menus' "Bundle with…", the
// settings window's group editor and the preset editor all ask through this value, so a test or
// a later area replaces the panel for every caller at once:
//
//     ItemChooser::chooseItems = [](const std::string &) { return paths; };
//     ItemChooser::chooseItems = ItemChooser::openPanel;               // back to the panel
//
// Main thread only.
#pragma once

#include "foundation/Path.h"

#include <functional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
struct OpenPanelOptions;
}

struct ItemChooser {
    ItemChooser() = delete;

    using Choose = std::function<std::vector<Path>(const std::string &title)>;

    // The files the user chose under the title, in the panel's order; empty when cancelled.
    // Starts as openPanel.
    static Choose chooseItems;

    // The modal open panel of the installed platform: "Add" as its button, "/Applications" first,
    // files and folders, several at once, an application bundle chosen as one item. Empty without
    // dialogs or when cancelled.
    static std::vector<Path> openPanel(const std::string &title);
    // The panel's settings under the title.
    static platform::OpenPanelOptions panelOptions(const std::string &title);
};

} // namespace moorlane
