// Shared libraries loaded with dlopen, from a file that only its owner could have written: a
// regular file owned by this user or root that group and others may not write, whose contents
// hold everything its ELF headers promise for this machine.
//
//     LinuxPluginLoader loader;
//     auto plugin = loader.load(path);    // nullptr: refused or not loadable
//
// The checks are made on the opened file and the library is loaded through that same open file,
// so a file swapped for another between the check and the load is never loaded. loadBelow walks
// the folders down from the root by their opened descriptors, so no folder can be swapped either.
// A short file is refused before any of it is mapped: a mapping beyond its end would fault the
// process at the first touch.
//
// The dynamic loader knows a library by the name it was opened under, /proc/self/fd/<n>, and
// hands back the library it holds under a name before it opens anything. So each load gets its
// own library: the descriptor a library was loaded through stays open, and that name taken, for
// as long as the library stays mapped (for the whole process when it cannot be unloaded), and
// loading the same file again while it is mapped goes by that same name.
#pragma once

#include "platform/system/PluginLoader.h"

namespace moorlane::platform {

class LinuxPluginLoader final : public PluginLoader {
  public:
    using PluginLoader::load;
    using PluginLoader::loadBelow;
    std::shared_ptr<Plugin> load(const Path &file, PluginRefusal &refusal) override;
    std::shared_ptr<Plugin> loadBelow(const Path &root, std::string_view relative,
                                      PluginRefusal &refusal) override;
};

} // namespace moorlane::platform
