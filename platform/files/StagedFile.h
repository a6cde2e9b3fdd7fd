// New bytes, durable on disk under a hidden temporary name in the folder of
// their destination, waiting to be published under the destination's name
// in one step. Until then no reader can see them; if they are never
// published, the temporary file is removed.
//
//     Result<FileHandle> folder = files.openFolder(settingsFolder);
//     Result<StagedFile> staged = files.stage(*folder, "settings.tabs-v4.json", bytes);
//     finalCheck();                                        // still ours to replace?
//     Result<void> done = files.publish(*staged, Publication::replacing);
//
// The temporary name is "." + destination name + "." + pid + "-locked-" + a
// random upper-case UUID + ".tmp": hidden, and unique to the process and the
// attempt. Where that would pass the folder's limit on a name's length (255
// bytes on most file systems), the destination name in it is cut short, never
// inside a UTF-8 sequence; the rest stays as it is.
//
// The writer holds an exclusive lock (flock) on its temporary file from right
// after its creation until it is published or discarded: the kernel lets the
// lock go when the process ends, however it ends and whether or not its parent
// has reaped it yet, so a sweep tells a writer at work from one that is gone
// by that lock (a shared lock that cannot be had), never by the pid in the
// name, which the system may give to another process. On a file system that
// has no such locks, the name is the older one, ".<destination>.<pid>-<UUID>.tmp",
// which only the pid tells. Files of earlier versions carry the older names too.
// Move-only; destroying an unpublished StagedFile removes its temporary name.
#pragma once

#include "platform/files/FileHandle.h"

#include <string>

namespace moorlane::platform {

enum class Publication {
    // Renamed over the destination, whatever holds its name.
    replacing,
    // Hard-linked to the destination's name only while the name is free
    // (EEXIST otherwise), then the temporary name is removed.
    exclusive,
};

class StagedFile {
  public:
    // For Files implementations: `folder` is the staged file's own descriptor
    // of the folder that holds the temporary name.
    // `hold`: a descriptor of the temporary file that holds its lock, kept until the file is
    // published or discarded (none for a file that holds no lock).
    StagedFile(FileHandle folder, std::string destinationName, std::string temporaryName,
               FileHandle hold = {})
        : folder_(std::move(folder)), destinationName_(std::move(destinationName)),
          temporaryName_(std::move(temporaryName)), hold_(std::move(hold)) {}
    StagedFile(StagedFile &&) noexcept = default;
    StagedFile &operator=(StagedFile &&other) noexcept;
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;
    ~StagedFile();

    const FileHandle &folder() const { return folder_; }
    const std::string &destinationName() const { return destinationName_; }
    const std::string &temporaryName() const { return temporaryName_; }
    // The folder's path with the destination name.
    Path destination() const { return folder_.path() / destinationName_; }
    // Publishes under another name of the same folder (one whose number is
    // decided only under a lock); the temporary name stays as staged.
    void setDestinationName(std::string name) { destinationName_ = std::move(name); }
    // False once published or discarded: the temporary name is gone.
    bool isPending() const { return folder_.isOpen(); }
    // Whether this process holds the temporary file's lock (see above).
    bool holdsLock() const { return hold_.isOpen(); }

    // For Files implementations, after the temporary name was consumed.
    void markPublished();
    // For Files implementations, after the temporary file was renamed.
    void markRestaged(std::string destinationName, std::string temporaryName) {
        destinationName_ = std::move(destinationName);
        temporaryName_ = std::move(temporaryName);
    }
    // Removes the temporary file now.
    void discard();

  private:
    FileHandle folder_;
    std::string destinationName_;
    std::string temporaryName_;
    FileHandle hold_;
};

} // namespace moorlane::platform
