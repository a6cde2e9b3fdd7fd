#include "platform/linux/LinuxPluginLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace moorlane::platform {

namespace {

class LoadedPlugin final : public Plugin {
  public:
    explicit LoadedPlugin(void *handle) : handle_(handle) {}
    ~LoadedPlugin() override { dlclose(handle_); }
    LoadedPlugin(const LoadedPlugin &) = delete;
    LoadedPlugin &operator=(const LoadedPlugin &) = delete;

    void *symbol(std::string_view name) override {
        return dlsym(handle_, std::string(name).c_str());
    }

  private:
    void *handle_;
};

// Owned by this user or root, and neither group nor others may write it.
bool ownedSafely(const struct stat &status) {
    return (status.st_uid == getuid() || status.st_uid == 0) &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Takes the descriptor: loads the regular, safely owned file it names, else nothing.
std::shared_ptr<Plugin> loadOpened(int fd) {
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    const bool trusted = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ownedSafely(status);
    void *handle = nullptr;
    if (trusted) {
        // The descriptor checked above is the file loaded: a path through /proc names it.
        const std::string opened = "/proc/self/fd/" + std::to_string(fd);
        handle = dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    close(fd);
    if (handle == nullptr) {
        return nullptr;
    }
    return std::make_shared<LoadedPlugin>(handle);
}

// O_NONBLOCK: a FIFO put in the plug-in's place must not hold the main thread.
constexpr int pluginOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
constexpr int folderOpenFlags = O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW;

bool isSafeFolder(int fd) {
    struct stat status {};
    return fd >= 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && ownedSafely(status);
}

} // namespace

std::shared_ptr<Plugin> LinuxPluginLoader::load(const Path &file) {
    return loadOpened(open(file.c_str(), pluginOpenFlags));
}

std::shared_ptr<Plugin> LinuxPluginLoader::loadBelow(const Path &root, std::string_view relative) {
    int folder = open(root.c_str(), folderOpenFlags);
    if (!isSafeFolder(folder)) {
        if (folder >= 0) {
            close(folder);
        }
        return nullptr;
    }
    while (true) {
        const std::size_t slash = relative.find('/');
        const std::string name(relative.substr(0, slash));
        if (name.empty() || name == "." || name == "..") {
            close(folder);
            return nullptr;
        }
        if (slash == std::string_view::npos) {
            const int file = openat(folder, name.c_str(), pluginOpenFlags | O_NOFOLLOW);
            close(folder);
            return loadOpened(file);
        }
        const int next = openat(folder, name.c_str(), folderOpenFlags);
        close(folder);
        if (!isSafeFolder(next)) {
            if (next >= 0) {
                close(next);
            }
            return nullptr;
        }
        folder = next;
        relative.remove_prefix(slash + 1);
    }
}

} // namespace moorlane::platform
