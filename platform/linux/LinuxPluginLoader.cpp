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

} // namespace

std::shared_ptr<Plugin> LinuxPluginLoader::load(const Path &file) {
    // O_NONBLOCK: a FIFO put in the plug-in's place must not hold the main thread.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    const bool trusted = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                         (status.st_uid == getuid() || status.st_uid == 0) &&
                         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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

} // namespace moorlane::platform
