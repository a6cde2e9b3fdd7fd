#include "platform/linux/LinuxOpener.h"

#include <unistd.h>

namespace moorlane::platform {

bool LinuxOpener::hasDesktopSession(const std::map<std::string, std::string> &environment) {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const auto found = environment.find(name);
        if (found != environment.end() && !found->second.empty()) {
            return true;
        }
    }
    return false;
}

std::vector<Path> LinuxOpener::searchFoldersOf(const std::string &pathVariable) {
    std::vector<Path> folders;
    std::size_t start = 0;
    while (start <= pathVariable.size()) {
        const std::size_t end = std::min(pathVariable.find(':', start), pathVariable.size());
        const Path folder(pathVariable.substr(start, end - start));
        // A relative entry would find a handler in whatever folder the process stands in.
        if (folder.is_absolute()) {
            folders.push_back(folder);
        }
        start = end + 1;
    }
    return folders;
}

std::optional<std::vector<std::string>> LinuxOpener::command(const Url &url) {
    std::string argument;
    std::string handler = "xdg-open";
    if (url.hasScheme("http") || url.hasScheme("https")) {
        argument = url.absoluteString();
    } else if (url.hasScheme("mailto")) {
        argument = url.absoluteString();
        handler = "xdg-email";
    } else if (url.isFileURL()) {
        argument = url.filePath();
        if (argument.empty() || argument.front() != '/') {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    if (argument.empty() || argument.front() == '-') {
        return std::nullopt;
    }
    return std::vector<std::string>{handler, argument};
}

bool LinuxOpener::operator()(const Url &url) const {
    const auto words = command(url);
    if (!words) {
        return false;
    }
    for (const Path &folder : searchFolders_) {
        const Path program = folder / words->front();
        if (access(program.c_str(), X_OK) == 0) {
            return processes_.spawnDetached(program, *words).ok();
        }
    }
    return false;
}

} // namespace moorlane::platform
