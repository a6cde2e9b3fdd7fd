#include "helperkit/Trash.h"

#include "foundation/Url.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Trash.h"

namespace moorlane::Trash {

bool isFull(const DockPreference &dockPreference, const platform::TrashService &trash) {
    if (dockPreference) {
        if (const auto full = dockPreference("trash-full"); full && full->boolean() == true) {
            return true;
        }
    }
    return trash.isFull();
}

void open(const platform::TrashService &trash, platform::Workspace &workspace) {
    workspace.open(Url::fileURL((trash.homeTrash() / "files").native()));
}

std::optional<SystemError> empty(platform::TrashService &trash) {
    Result<void> emptied = trash.empty();
    if (emptied) {
        return std::nullopt;
    }
    return emptied.error();
}

} // namespace moorlane::Trash
