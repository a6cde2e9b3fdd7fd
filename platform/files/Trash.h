// The user's Trash: whether it holds anything, and where the home Trash lies.
//
//     if (trash.isFull()) ... // the Trash tile shows its full icon
//     trash.homeTrash();      // $XDG_DATA_HOME/Trash
//
//     trash.moveToTrash(item);   // files/<name> with its info/<name>.trashinfo
//
// Asking never creates the Trash; moving an item into it does. Main thread.
#pragma once

#include "core/foundation/Path.h"
#include "core/foundation/Result.h"

#include <cerrno>

namespace moorlane::platform {

class TrashService {
  public:
    virtual ~TrashService() = default;

    // The home Trash's "files" folder holds at least one entry; false when it is missing or
    // cannot be read.
    virtual bool isFull() const = 0;
    // $XDG_DATA_HOME/Trash, whether it exists or not.
    virtual Path homeTrash() const = 0;
    // Moves the item (a link itself, never what it points to) into the home Trash, under its
    // own name or, when that is taken there, a numbered one; where it went, or why not.
    virtual Result<Path> moveToTrash(const Path &item) {
        static_cast<void>(item);
        return SystemError{ENOSYS, "moving to the Trash is not available here"};
    }
};

} // namespace moorlane::platform
