#include "platform/files/StagedFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace moorlane::platform {

StagedFile &StagedFile::operator=(StagedFile &&other) noexcept {
    if (this != &other) {
        discard();
        folder_ = std::move(other.folder_);
        destinationName_ = std::move(other.destinationName_);
        temporaryName_ = std::move(other.temporaryName_);
        hold_ = std::move(other.hold_);
    }
    return *this;
}

StagedFile::~StagedFile() { discard(); }

void StagedFile::markPublished() {
    folder_ = FileHandle();
    hold_ = FileHandle();
}

void StagedFile::discard() {
    if (folder_.isOpen()) {
        // The name goes first, its lock after: no sweep finds it without its writer meanwhile.
        unlinkat(folder_.fd(), temporaryName_.c_str(), 0);
        folder_ = FileHandle();
    }
    hold_ = FileHandle();
}

} // namespace moorlane::platform
