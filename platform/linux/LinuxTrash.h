// The XDG home Trash under the user's data folder.
//
//     LinuxTrash trash(paths.dataHome() / "Trash");
//     trash.isFull();   // files/ holds an entry
//     trash.moveToTrash("/home/u/Old.app");   // files/Old.app, info/Old.app.trashinfo
//
// The info file is claimed first, exclusively, so two processes never pick one name; the item
// follows by a rename that never replaces (across file systems, a copy and a removal).
#pragma once

#include "platform/files/Trash.h"

namespace moorlane::platform {

class LinuxTrash final : public TrashService {
  public:
    explicit LinuxTrash(Path homeTrash) : homeTrash_(std::move(homeTrash)) {}

    bool isFull() const override;
    Path homeTrash() const override { return homeTrash_; }
    Result<Path> moveToTrash(const Path &item) override;

    // The same into any home Trash folder (the simulated Trash moves for real too).
    static Result<Path> moveInto(const Path &homeTrash, const Path &item);

  private:
    Path homeTrash_;
};

} // namespace moorlane::platform
