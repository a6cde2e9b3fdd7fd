// The user's Trash: whether it holds anything, where the home Trash lies, moving items into it
// and emptying it.
//
//     if (trash.isFull()) ... // the Trash tile shows its full icon
//     trash.homeTrash();      // $XDG_DATA_HOME/Trash
//
//     trash.moveToTrash(item);   // files/<name> with its info/<name>.trashinfo
//     trash.empty();             // blocks: call it on a serial queue, never the main thread
//
// Asking never creates the Trash; moving an item into it does. isFull, homeTrash and
// moveToTrash belong to the main thread; empty may run on any one thread at a time.
#pragma once

#include "foundation/Path.h"
#include "foundation/Result.h"

#include <cstdint>

namespace moorlane::platform {

class TrashService {
  public:
    virtual ~TrashService() = default;

    // The home Trash's "files" folder holds at least one entry other than ".DS_Store"; false
    // when it is missing or cannot be read.
    virtual bool isFull() const = 0;
    // $XDG_DATA_HOME/Trash, whether it exists or not.
    virtual Path homeTrash() const = 0;
    // Moves the item (a link itself, never what it points to) into the Trash of its file
    // system, under its own name or, when that is taken there, a numbered one; never copied,
    // never replacing anything. Where it went, or why not: the error's text is a sentence that
    // names the item.
    virtual Result<Path> moveToTrash(const Path &item) = 0;
    // The path lies inside a Trash's "files" folder: the home Trash's, or a volume's
    // ".Trash-<uid>/files" or ".Trash/<uid>/files" of this user. Read from the path alone.
    virtual bool holds(const Path &path) const = 0;
    // Removes everything inside the home Trash's "files" and "info" folders for good. Symbolic
    // links in it are removed, never followed. The first failure is reported after the rest
    // was tried.
    virtual Result<void> empty() = 0;
};

// The rule behind TrashService::holds, for a home Trash and a user ID. Lexical: both paths are
// taken as absolute and standardised by name; nothing is read from the disk.
bool trashHolds(const Path &path, const Path &homeTrash, std::uint32_t uid);

} // namespace moorlane::platform
