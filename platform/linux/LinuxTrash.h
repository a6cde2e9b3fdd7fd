// The XDG home Trash under the user's data folder.
//
//     LinuxTrash trash(paths.dataHome() / "Trash");
//     trash.isFull();   // files/ holds an entry
#pragma once

#include "platform/files/Trash.h"

namespace moorlane::platform {

class LinuxTrash final : public TrashService {
  public:
    explicit LinuxTrash(Path homeTrash) : homeTrash_(std::move(homeTrash)) {}

    bool isFull() const override;
    Path homeTrash() const override { return homeTrash_; }

  private:
    Path homeTrash_;
};

} // namespace moorlane::platform
