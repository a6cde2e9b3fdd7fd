/*
 * Builds a layout from what the current platform reports, appending in display order:
 * applications, separator, Downloads, Trash. Each platform service is tested before use, so a
 * missing one only leaves out its own items.
 */
#include "Moorlane/manager/DefaultLayout.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/ItemFactory.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/system/StandardPaths.h"

namespace moorlane {

DockLayout DefaultLayout::make() {
    platform::Platform &live = platform::Platform::current();
    DockLayout layout;
    if (live.workspace) {
        for (const std::string_view bundleID : applications) {
            // An application without a path is skipped and leaves no gap; the others keep their
            // order.
            if (const auto path = live.workspace->applicationPath(bundleID)) {
                layout.items.push_back(ItemFactory::item(*path));
            }
        }
    }
    // Added unconditionally, so the layout is never empty: with three applications found,
    // Downloads and the Trash it has 3 + 1 + 1 + 1 = 6 items, and with none of them just this one.
    layout.items.push_back(DockItem::separator());
    if (live.paths && live.files) {
        const Path downloads = live.paths->downloads();
        const auto facts = live.files->facts(downloads);
        if (facts && facts->exists) {
            layout.items.push_back(ItemFactory::item(downloads));
        }
    }
    if (AppEnvironment::current().usable(Capability::trash).isAvailable()) {
        layout.items.push_back(DockItem::trash());
    }
    return layout;
}

} // namespace moorlane
