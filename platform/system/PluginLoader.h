// Loading the update plug-in, a shared library with C entry points, only from a file that no one
// but its owner (the user or root) could have changed.
//
//     if (auto plugin = loader.load(bundle / "Contents/Frameworks/Wendrel.framework/Wendrel.so"))
//         if (void *entry = plugin->symbol("wendrel_start")) ...
//
// A refused file gives nothing and nothing of it is loaded. The plug-in stays loaded while any
// shared pointer to it lives.
#pragma once

#include "foundation/Path.h"

#include <memory>
#include <string_view>

namespace moorlane::platform {

class Plugin {
  public:
    virtual ~Plugin() = default;
    // The address of a C entry point; nullptr when the plug-in has none of that name.
    virtual void *symbol(std::string_view name) = 0;
};

class PluginLoader {
  public:
    virtual ~PluginLoader() = default;
    // nullptr: refused (not a regular file, owned by someone else, writable by group or
    // others) or not loadable.
    virtual std::shared_ptr<Plugin> load(const Path &file) = 0;
    // `relative` (plain names joined by "/") below the folder `root`: the same checks on the
    // file, and on every folder from `root` down, each a folder owned by the user or root that
    // group and others may not write. Neither a folder nor the file may be a symbolic link.
    // nullptr: refused or not loadable.
    virtual std::shared_ptr<Plugin> loadBelow(const Path &root, std::string_view relative) = 0;
};

} // namespace moorlane::platform
