/*
 * Asks the platform's dialogs for files to add, through a replaceable function that starts as the
 * open panel.
 */
#include "Moorlane/support/ItemChooser.h"

#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"

namespace moorlane {

ItemChooser::Choose ItemChooser::chooseItems = ItemChooser::openPanel;

platform::OpenPanelOptions ItemChooser::panelOptions(const std::string &title) {
    return {.title = title,
            .prompt = StringTables::lookup("Add"),
            .allowsFiles = true,
            .allowsFolders = true,
            .allowsMultiple = true,
            .directory = Path("/Applications"),
            .treatsPackagesAsDirectories = false};
}

std::vector<Path> ItemChooser::openPanel(const std::string &title) {
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (!dialogs) {
        return {};
    }
    // A panel without an answer becomes an empty list, so callers cannot tell a cancelled panel
    // from missing dialogs.
    return dialogs->chooseFiles(panelOptions(title)).value_or(std::vector<Path>{});
}

} // namespace moorlane
