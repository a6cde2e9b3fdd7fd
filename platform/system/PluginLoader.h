// Loading the update plug-in, a shared library with C entry points, only from a file that no one
// but its owner (the user or root) could have changed.
//
//     if (auto plugin = loader.load(bundle / "Contents/Frameworks/Wendrel.framework/Wendrel.so"))
//         if (void *entry = plugin->symbol("wendrel_start")) ...
//
//     PluginRefusal refusal;
//     if (!loader.load(file, refusal))
//         log(refusal.file.native() + ": " + refusal.check);    // "writable by group or others"
//
// A refused file gives nothing and nothing of it is loaded. The plug-in stays loaded while any
// shared pointer to it lives.
#pragma once

#include "foundation/Path.h"

#include <memory>
#include <string>
#include <string_view>

namespace moorlane::platform {

class Plugin {
  public:
    virtual ~Plugin() = default;
    // The address of a C entry point; nullptr when the plug-in has none of that name.
    virtual void *symbol(std::string_view name) = 0;
};

// Why a load gave nothing: the file or folder that was refused, and the check it failed, in a
// few words for a log line.
struct PluginRefusal {
    Path file;
    std::string check;
};

class PluginLoader {
  public:
    virtual ~PluginLoader() = default;
    // nullptr: refused (not a regular file, owned by someone else, writable by group or
    // others, its contents shorter than its headers say) or not loadable.
    std::shared_ptr<Plugin> load(const Path &file) {
        PluginRefusal ignored;
        return load(file, ignored);
    }
    // `relative` (plain names joined by "/") below the folder `root`: the same checks on the
    // file, and on every folder from `root` down, each a folder owned by the user or root that
    // group and others may not write. Neither a folder nor the file may be a symbolic link.
    // nullptr: refused or not loadable.
    std::shared_ptr<Plugin> loadBelow(const Path &root, std::string_view relative) {
        PluginRefusal ignored;
        return loadBelow(root, relative, ignored);
    }
    // The same, saying why in `refusal` when they give nothing.
    virtual std::shared_ptr<Plugin> load(const Path &file, PluginRefusal &refusal) = 0;
    virtual std::shared_ptr<Plugin> loadBelow(const Path &root, std::string_view relative,
                                              PluginRefusal &refusal) = 0;
};

} // namespace moorlane::platform
