// The user's Trash: whether it holds anything, and where the home Trash lies.
//
//     if (trash.isFull()) ... // the Trash tile shows its full icon
//     trash.homeTrash();      // $XDG_DATA_HOME/Trash
//
// Asking never creates the Trash. Main thread.
#pragma once

#include "core/foundation/Path.h"

namespace moorlane::platform {

class TrashService {
  public:
    virtual ~TrashService() = default;

    // The home Trash's "files" folder holds at least one entry; false when it is missing or
    // cannot be read.
    virtual bool isFull() const = 0;
    // $XDG_DATA_HOME/Trash, whether it exists or not.
    virtual Path homeTrash() const = 0;
};

} // namespace moorlane::platform
