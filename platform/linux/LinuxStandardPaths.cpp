/*
 * Works out where the user's folders are, from an environment map kept by the object and an
 * account home looked up once at construction. The getters read an absolute variable first and
 * fall back to a folder below home(); nothing here creates a folder or checks that it exists. The
 * root prefix goes on exactly once: home() and applicationSupport() return paths that already
 * carry it, so code that appends to them must not pass the result through rooted() again. Desktop
 * and downloads take a longer way, through userDir() and the text of user-dirs.dirs.
 */
#include "platform/linux/LinuxStandardPaths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

extern char **environ;

namespace moorlane::platform {

namespace {

// Asks the account database for the home folder, growing the buffer while the call reports ERANGE.
// An absent account, a failed lookup and a home that is not absolute all give nothing.
std::optional<Path> accountHome() {
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(4096);
    while (true) {
        const int result = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // The size doubles from 4096 up to 1048576 bytes, eight steps; ERANGE at that size falls
        // through to the failure below instead of looping on.
        if (result == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // An account that does not exist is reported as result 0 with a null `found`, so the
        // result alone does not prove that `entry` was filled.
        if (result != 0 || found == nullptr || entry.pw_dir == nullptr || entry.pw_dir[0] != '/') {
            return std::nullopt;
        }
        // pw_dir points into `buffer`, so the text has to be copied into the Path before the
        // buffer goes away.
        return Path(entry.pw_dir);
    }
}

// The whole regular file, when it holds at most `cap` bytes.
std::optional<std::string> readSmallFile(const Path &file, std::size_t cap) {
    int fd;
    do {
        // O_NONBLOCK matters at the open itself: opening a FIFO that has no writer would otherwise
        // wait here, before fstat could turn it down.
        fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> text;
    // A FIFO or device in its place must not block or flood the caller.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // One byte beyond the cap tells a file that just fits from one that is too long: with a
        // cap of 65536, reading 65536 bytes is accepted and reading 65537 gives no text.
        std::string bytes(cap + 1, '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t step = read(fd, bytes.data() + got, bytes.size() - got);
            if (step < 0 && errno == EINTR) {
                continue;
            }
            if (step <= 0) {
                break;
            }
            got += static_cast<std::size_t>(step);
        }
        if (got <= cap) {
            bytes.resize(got);
            text = std::move(bytes);
        }
    }
    close(fd);
    return text;
}

// The value of a line `<key>="..."` (key with its "="), unquoted; nothing for any other line.
std::optional<std::string> userDirValue(std::string_view line, std::string_view key) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    // Because the key ends in "=", a longer variable name that merely begins the same way does not
    // match, and neither does a line commented out with "#".
    if (!line.starts_with(key)) {
        return std::nullopt;
    }
    line.remove_prefix(key.size());
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // The length test comes first so that a lone quote is not taken as both the opening and the
    // closing one.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') {
        return std::nullopt;
    }
    line = line.substr(1, line.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
        }
        value.push_back(line[i]);
    }
    return value;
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
        // Split at the first "=", so "A=b=c" becomes A with the value "b=c". An entry without "="
        // is skipped, and emplace keeps the first of two entries with the same name.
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
    // The leading "/" has to go: joining an absolute path with operator/ would discard the prefix.
    // "/tmp/t" and "/home/u" give "/tmp/t/home/u".
    return rootPrefix_ / absolute.relative_path();
}

Path LinuxStandardPaths::home() const {
    if (auto home = absoluteVariable("HOME")) {
        return rooted(*home);
    }
    return rooted(accountHome_.value_or(Path("/")));
}

// Ignores $HOME and, unlike home(), does not fall back to "/", so a caller can tell that the
// account has no usable home.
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

Path LinuxStandardPaths::cacheHome() const {
    if (auto cache = absoluteVariable("XDG_CACHE_HOME")) {
        return rooted(*cache);
    }
    return home() / ".cache";
}

Path LinuxStandardPaths::downloads() const { return userDir("XDG_DOWNLOAD_DIR=", "Downloads"); }

Path LinuxStandardPaths::desktop() const { return userDir("XDG_DESKTOP_DIR=", "Desktop"); }

Path LinuxStandardPaths::userDir(std::string_view key, const char *fallbackName) const {
    const Path fallback = home() / fallbackName;
    const auto text = readSmallFile(applicationSupport() / "user-dirs.dirs", maxUserDirsBytes);
    if (!text) {
        return fallback;
    }
    std::optional<std::string> value;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        // A later match replaces an earlier one, while a line with the right key but no proper
        // quotes leaves the earlier value standing.
        if (auto found = userDirValue(rest.substr(0, end), key)) {
            value = std::move(found);
        }
        // Without a final newline `end` is npos: the last line was taken whole above, and the
        // empty view ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    if (!value) {
        return fallback;
    }
    constexpr std::string_view homePrefix = "$HOME/";
    // "$HOME/Media" becomes Media below home(), and "$HOME/" is home itself, returned without a
    // trailing separator. A bare "$HOME" lacks the slash and ends at the fallback.
    if (value->starts_with(homePrefix)) {
        const std::string below = value->substr(homePrefix.size());
        return below.empty() ? home() : home() / below;
    }
    // Anything else (another variable, a relative path) is not a folder this reader can name.
    if (!value->empty() && value->front() == '/') {
        return rooted(*value);
    }
    return fallback;
}

// There is no default below home here, so callers must be ready for an empty answer.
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
