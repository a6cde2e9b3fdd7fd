#include "platform/linux/LinuxStandardPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char **environ;

namespace moorlane::platform {

namespace {

std::optional<Path> accountHome() {
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(4096);
    while (true) {
        const int result = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (result == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (result != 0 || found == nullptr || entry.pw_dir == nullptr || entry.pw_dir[0] != '/') {
            return std::nullopt;
        }
        return Path(entry.pw_dir);
    }
}

} // namespace

LinuxStandardPaths::LinuxStandardPaths(Environment environment, Path rootPrefix)
    : environment_(std::move(environment)), rootPrefix_(std::move(rootPrefix)),
      accountHome_(accountHome()) {}

LinuxStandardPaths::Environment LinuxStandardPaths::processEnvironment() {
    Environment result;
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            result.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return result;
}

std::optional<Path> LinuxStandardPaths::absoluteVariable(const std::string &name) const {
    const auto found = environment_.find(name);
    if (found == environment_.end() || found->second.empty() || found->second.front() != '/') {
        return std::nullopt;
    }
    return Path(found->second);
}

Path LinuxStandardPaths::rooted(const Path &absolute) const {
    if (rootPrefix_.empty()) {
        return absolute;
    }
    return rootPrefix_ / absolute.relative_path();
}

Path LinuxStandardPaths::home() const {
    if (auto home = absoluteVariable("HOME")) {
        return rooted(*home);
    }
    return rooted(accountHome_.value_or(Path("/")));
}

std::optional<Path> LinuxStandardPaths::realHome() const {
    if (!accountHome_) {
        return std::nullopt;
    }
    return rooted(*accountHome_);
}

Path LinuxStandardPaths::applicationSupport() const {
    if (auto config = absoluteVariable("XDG_CONFIG_HOME")) {
        return rooted(*config);
    }
    return home() / ".config";
}

Path LinuxStandardPaths::dataHome() const {
    if (auto data = absoluteVariable("XDG_DATA_HOME")) {
        return rooted(*data);
    }
    return home() / ".local" / "share";
}

std::optional<Path> LinuxStandardPaths::runtimeDir() const {
    if (auto runtime = absoluteVariable("XDG_RUNTIME_DIR")) {
        return rooted(*runtime);
    }
    return std::nullopt;
}

Path LinuxStandardPaths::autostartDir() const { return applicationSupport() / "autostart"; }

std::vector<Path> LinuxStandardPaths::applicationFolders() const {
    return {rooted("/Applications"), home() / "Applications", rooted("/System/Applications"),
            rooted("/System/Library/CoreServices"),
            rooted("/System/Cryptexes/App/System/Applications")};
}

} // namespace moorlane::platform
