// The XDG Trash: the home Trash under the user's data folder, and the per-volume Trash of a
// file system other than the home Trash's.
//
//     LinuxTrash trash(paths.dataHome() / "Trash");
//     trash.isFull();                          // files/ holds an entry
//     trash.moveToTrash("/home/u/Old.app");    // files/Old.app, info/Old.app.trashinfo
//     trash.empty();                           // blocks; off the main thread
//
// A move first claims info/<name>.trashinfo with O_CREAT|O_EXCL, so two processes never pick
// one name, then renames the item with RENAME_NOREPLACE, and takes the info file back when the
// rename fails. An item on another file system (EXDEV) goes to "$topdir/.Trash/$uid" when
// "$topdir/.Trash" is a sticky folder and not a link, else to "$topdir/.Trash-$uid" (0700);
// it is never copied and deleted. Every call goes through the table of system calls, so a
// test's sim::FaultyFiles rules reach inside.
#pragma once

#include "platform/files/Trash.h"
#include "platform/linux/SystemCalls.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace moorlane::platform {

class LinuxTrash final : public TrashService {
  public:
    struct Options {
        SystemCalls calls = SystemCalls::system();
        // The top folder of the file system an item lies on; empty: its mount point, found by
        // walking up while the device stays the same. Tests point it at their own folder.
        std::function<Path(const Path &item)> topDirectory{};
        // The user whose per-volume Trash is used; empty: the real user ID.
        std::optional<std::uint32_t> uid{};
    };

    explicit LinuxTrash(Path homeTrash);
    LinuxTrash(Path homeTrash, Options options);

    bool isFull() const override;
    Path homeTrash() const override { return homeTrash_; }
    bool holds(const Path &path) const override;
    Result<Path> moveToTrash(const Path &item) override;
    Result<void> empty() override;

    // The sentence a failed move reports: the item's name and the system's reason.
    static SystemError moveFailure(const Path &item, const SystemError &reason);

  private:
    // The per-volume Trash for an item that cannot be renamed into the home Trash.
    Result<Path> volumeTrash(const Path &item);
    Path topDirectoryOf(const Path &item) const;

    Path homeTrash_;
    Options options_;
};

} // namespace moorlane::platform
