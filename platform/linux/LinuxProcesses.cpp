#include "platform/linux/LinuxProcesses.h"

#include "foundation/Unicode.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <string_view>

extern char **environ;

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

// A decimal number at the start of the text, after spaces.
template <typename Number> std::optional<Number> leadingNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    Number value{};
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || at == text.data()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

LinuxProcesses::LinuxProcesses(Path procRoot) : procRoot_(std::move(procRoot)) {}

bool LinuxProcesses::isAlive(std::int32_t pid) const {
    // 0 and -1 would signal a whole group or every process; they never reach kill.
    if (pid <= 0) {
        return false;
    }
    {
        const std::lock_guard lock(childrenMutex_);
        if (children_.contains(pid)) {
            int status = 0;
            const pid_t reaped = waitpid(pid, &status, WNOHANG);
            if (reaped == 0) {
                return true;
            }
            // Ended and reaped now, or reaped by someone else already (ECHILD).
            children_.erase(pid);
            return false;
        }
    }
    // Signal 0 only asks. EPERM: it exists, and belongs to someone else.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

bool LinuxProcesses::isRunning(std::int32_t pid) const {
    if (!isAlive(pid)) {
        return false;
    }
    // Field 3 of its stat, after the name in parentheses (which may hold either itself): Z for a
    // process that ended and waits to be reaped, X for one being reaped. A process whose stat
    // cannot be read was alive a moment ago and counts as running.
    const auto status = readCapped(procRoot_ / std::to_string(pid) / "stat", 4096);
    if (!status || status->size() > 4096) {
        return isAlive(pid);
    }
    const std::size_t nameEnd = status->rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= status->size()) {
        return true;
    }
    const char state = (*status)[nameEnd + 2];
    return state != 'Z' && state != 'X' && state != 'x';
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

std::optional<std::uint64_t> LinuxProcesses::startTicks(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto status = readCapped(procRoot_ / std::to_string(pid) / "stat", 4096);
    if (!status || status->size() > 4096) {
        return std::nullopt;
    }
    // The name in parentheses may hold spaces and parentheses itself: the fields are counted
    // from the last ")", after which field 3 (the state) comes.
    const std::size_t nameEnd = status->rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(*status).substr(nameEnd + 1);
    for (int field = 3; field < 22; ++field) {
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        const std::size_t end = rest.find(' ');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(end);
    }
    return leadingNumber<std::uint64_t>(rest);
}

std::optional<double> LinuxProcesses::startTime(std::int32_t pid) const {
    const auto ticks = startTicks(pid);
    const long perSecond = sysconf(_SC_CLK_TCK);
    const auto machine = readCapped(procRoot_ / "stat", std::size_t{1} << 20);
    if (!ticks || perSecond <= 0 || !machine) {
        return std::nullopt;
    }
    const std::size_t line = machine->find("\nbtime ");
    if (line == std::string::npos) {
        return std::nullopt;
    }
    const auto booted = leadingNumber<std::uint64_t>(std::string_view(*machine).substr(line + 7));
    if (!booted) {
        return std::nullopt;
    }
    return static_cast<double>(*booted) +
           static_cast<double>(*ticks) / static_cast<double>(perSecond);
}

Result<std::int32_t> LinuxProcesses::spawnDetached(const Path &program,
                                                   const std::vector<std::string> &arguments) {
    if (arguments.empty()) {
        return SystemError{EINVAL, "a process is started with its name as the first argument"};
    }
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Every descriptor of ours is close-on-exec, but a library's may not be: the child gets
    // none of them.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The application blocks the termination signals in every thread; its children must not
    // start with them blocked, nor with any disposition of ours.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        return SystemError::fromErrno(failed);
    }
    const std::lock_guard lock(childrenMutex_);
    children_.insert(pid);
    return static_cast<std::int32_t>(pid);
}

void LinuxProcesses::exitNow(int status) { _exit(status); }

std::int32_t LinuxProcesses::currentProcessID() const {
    return static_cast<std::int32_t>(getpid());
}

std::uint32_t LinuxProcesses::currentRealUserID() const {
    return static_cast<std::uint32_t>(getuid());
}

} // namespace moorlane::platform
