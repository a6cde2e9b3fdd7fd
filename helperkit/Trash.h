// The user's Trash as the application handles it in process: whether it is full, opening it,
// emptying it. The privileged helper offers the same (trashFull, openTrash, emptyTrash) where the
// application may not act itself.
//
//     bool full = Trash::isFull(dockPreference, trash);
//     Trash::open(trash, workspace);
//     if (auto failed = Trash::empty(trash)) report(failed->text);   // off the main thread
//
// No script and no shell: emptying goes through the Trash service, which removes what the home
// Trash holds and never follows a link.
#pragma once

#include "foundation/RawValue.h"
#include "foundation/Result.h"

#include <functional>
#include <optional>
#include <string_view>

namespace moorlane::platform {
class TrashService;
class Workspace;
} // namespace moorlane::platform

namespace moorlane::Trash {

// The macOS Dock's preference value for a key, or nothing (its preferences cannot be read).
using DockPreference = std::function<std::optional<RawValue>(std::string_view key)>;

// The macOS Dock's own "trash-full" when it is true; else whether the home Trash holds any
// entry, counted by the service (a folder's link count on Linux grows only with subfolders).
bool isFull(const DockPreference &dockPreference, const platform::TrashService &trash);
// Shows the home Trash's files in the file viewer.
void open(const platform::TrashService &trash, platform::Workspace &workspace);
// Blocks on the disk: call it on a serial queue. Nothing when emptied; else why not.
std::optional<SystemError> empty(platform::TrashService &trash);

} // namespace moorlane::Trash
