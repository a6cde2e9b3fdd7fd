// The identity of the exact settings file a read came from: the file's URL
// with its symbolic links resolved at the time of the read, and the device
// and inode numbers of the descriptor that was read. Writers compare it again
// before they replace the file, and kept copies are named after resolvedURL.
//
//     SettingsStore::BoundRead read = SettingsStore::readWithBinding(files, url);
//     if (facts->identity.device != read.binding.device) ... // another file now
//
// Made only by SettingsStore::readWithBinding.
#pragma once

#include "foundation/Url.h"

#include <cstdint>

namespace moorlane {

struct SettingsTargetBinding {
    Url resolvedURL;
    // Kept unsigned 64-bit as the kernel reports them.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const SettingsTargetBinding &) const = default;
};

} // namespace moorlane
