// The kinds of files over GIO's content types, and the one entry point of the module the
// application loads (moorlane-file-kinds.so, platform/system/FileKinds.h). The platform's library
// leaves this folder out: nothing but the module maps GIO.
#include "platform/system/FileKinds.h"

#include <gio/gio.h>

#include <memory>
#include <mutex>

namespace {

using moorlane::platform::FileKindEntryPoints;
using moorlane::platform::FileShape;

// GLib's locks are its own futexes, which ThreadSanitizer does not see, and its type caches are
// shared between the lister's threads: one lock of ours around every call orders them for it, at
// little cost next to the read of a folder. A plain object, not one on the heap: a test's loader
// may close the module, which would lose the pointer.
std::mutex gioLock;

struct GFreed {
    void operator()(gchar *text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreed>;

std::optional<std::string> describe(std::string_view rawName, FileShape shape) {
    const std::string name(rawName);
    if (name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const std::lock_guard guard(gioLock);
    GText guessed;
    const char *type = nullptr;
    switch (shape) {
    case FileShape::folder:
        type = "inode/directory";
        break;
    case FileShape::link:
        type = "inode/symlink";
        break;
    case FileShape::application:
        // An application folder is described as the system describes a program.
        type = "application/x-executable";
        break;
    case FileShape::document:
        // From the name alone: the file is never opened, so a slow or hostile one costs nothing.
        guessed.reset(g_content_type_guess(name.c_str(), nullptr, 0, nullptr));
        type = guessed.get();
        break;
    }
    if (type == nullptr) {
        return std::nullopt;
    }
    const GText description(g_content_type_get_description(type));
    if (!description || *description == '\0') {
        return std::nullopt;
    }
    return std::string(description.get());
}

const FileKindEntryPoints entryPoints{.describe = &describe};

} // namespace

extern "C" __attribute__((visibility("default"))) const moorlane::platform::FileKindEntryPoints *
moorlane_file_kinds_entry() {
    return &entryPoints;
}
