#include "platform/linux/LinuxProcesses.h"

#include "core/foundation/Unicode.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <string_view>

namespace moorlane::platform {

namespace {

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// A decimal process id as /proc names its folders; anything else is no process.
std::optional<std::int32_t> processID(std::string_view name) {
    std::int32_t pid = 0;
    const auto *end = name.data() + name.size();
    const auto [at, error] = std::from_chars(name.data(), end, pid);
    if (error != std::errc{} || at != end || name.empty() || name.front() == '0' || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// Up to maxBytes + 1 bytes, so that the caller can tell a longer file.
std::optional<std::string> readCapped(const Path &file, std::size_t maxBytes) {
    Descriptor handle{open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (handle.fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    while (bytes.size() <= maxBytes) {
        const ssize_t got = read(handle.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace

LinuxProcesses::LinuxProcesses(Path procRoot) : procRoot_(std::move(procRoot)) {}

bool LinuxProcesses::isAlive(std::int32_t pid) const {
    // 0 and -1 would signal a whole group or every process; they never reach kill.
    if (pid <= 0) {
        return false;
    }
    // Signal 0 only asks. EPERM: it exists, and belongs to someone else.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

std::vector<std::int32_t> LinuxProcesses::processIDs() const {
    std::vector<std::int32_t> pids;
    std::unique_ptr<DIR, DirCloser> folder(opendir(procRoot_.c_str()));
    if (!folder) {
        return pids;
    }
    while (const dirent *entry = readdir(folder.get())) {
        if (auto pid = processID(entry->d_name)) {
            pids.push_back(*pid);
        }
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::optional<std::vector<std::string>> LinuxProcesses::arguments(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto bytes = readCapped(procRoot_ / std::to_string(pid) / "cmdline", maxArgumentBytes);
    // Empty: the process has ended (a zombie) or is a kernel thread; it has no list to read.
    if (!bytes || bytes->empty() || bytes->size() > maxArgumentBytes) {
        return std::nullopt;
    }
    std::string_view rest(*bytes);
    // Every argument ends with a NUL; a process that rewrote its arguments may
    // have left the last one without.
    if (rest.back() == '\0') {
        rest.remove_suffix(1);
    }
    std::vector<std::string> arguments;
    while (true) {
        if (arguments.size() == maxArguments) {
            return std::nullopt;
        }
        const auto end = rest.find('\0');
        arguments.push_back(unicode::repairUtf8(rest.substr(0, end)));
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return arguments;
}

std::optional<Path> LinuxProcesses::executable(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const Path link = procRoot_ / std::to_string(pid) / "exe";
    std::string target(256, '\0');
    while (true) {
        const ssize_t length = readlink(link.c_str(), target.data(), target.size());
        if (length < 0) {
            return std::nullopt;
        }
        // A full buffer may hold a cut path: try again with more room.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return Path(std::move(target));
        }
        if (target.size() >= std::size_t{1} << 16) {
            return std::nullopt;
        }
        target.resize(target.size() * 4);
    }
}

std::optional<std::uint32_t> LinuxProcesses::ownerUserID(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (stat((procRoot_ / std::to_string(pid)).c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(status.st_uid);
}

std::int32_t LinuxProcesses::currentProcessID() const {
    return static_cast<std::int32_t>(getpid());
}

std::uint32_t LinuxProcesses::currentRealUserID() const {
    return static_cast<std::uint32_t>(getuid());
}

} // namespace moorlane::platform
