// Shared libraries loaded with dlopen, from a file that only its owner could have written: a
// regular file owned by this user or root that group and others may not write.
//
//     LinuxPluginLoader loader;
//     auto plugin = loader.load(path);    // nullptr: refused or not loadable
//
// The checks are made on the opened file and the library is loaded through that same open file,
// so a file swapped for another between the check and the load is never loaded. loadBelow walks
// the folders down from the root by their opened descriptors, so no folder can be swapped either.
#pragma once

#include "platform/system/PluginLoader.h"

namespace moorlane::platform {

class LinuxPluginLoader final : public PluginLoader {
  public:
    std::shared_ptr<Plugin> load(const Path &file) override;
    std::shared_ptr<Plugin> loadBelow(const Path &root, std::string_view relative) override;
};

} // namespace moorlane::platform
