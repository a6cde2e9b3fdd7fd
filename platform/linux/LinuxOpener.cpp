/*
 * Turns a URL into a handler program and one argument, and starts that program from the first
 * search folder that has it. A pure step picks the handler or refuses the address, so nothing is
 * looked up on disk for a refused one. The query for a default application instead runs a child
 * process itself, reads its answer through a pipe and blocks the calling thread until the child
 * has been reaped.
 */
#include "platform/linux/LinuxOpener.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace moorlane::platform {

bool LinuxOpener::hasDesktopSession(const std::map<std::string, std::string> &environment) {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const auto found = environment.find(name);
        // A variable that is set but empty counts as absent.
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
        // The last entry has no colon after it, so npos is cut down to the size and the next start
        // lies past the end, which ends the loop. "/usr/bin::bin:/bin" splits into "/usr/bin", "",
        // "bin" and "/bin", of which the first and last are kept; an empty value gives one empty
        // entry and so no folders.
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
        // The first executable match decides: when it fails to start, later folders are not tried.
        if (access(program.c_str(), X_OK) == 0) {
            return processes_.spawnDetached(program, *words).ok();
        }
    }
    return false;
}

bool LinuxOpener::canOpen(const Url &url) const {
    std::string scheme(url.scheme());
    if (scheme.empty()) {
        return false;
    }
    // The cast to unsigned char matters because isalnum and tolower are undefined for negative
    // char values. Lowercasing makes "MAILTO" ask for x-scheme-handler/mailto.
    for (char &c : scheme) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.') {
            return false;
        }
        c = static_cast<char>(std::tolower(byte));
    }
    Path program;
    for (const Path &folder : searchFolders_) {
        if (access((folder / "xdg-mime").c_str(), X_OK) == 0) {
            program = folder / "xdg-mime";
            break;
        }
    }
    if (program.empty()) {
        return false;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    const std::string type = "x-scheme-handler/" + scheme;
    std::vector<std::string> words{"xdg-mime", "query", "default", type};
    // These pointers lead into the strings of words, which must stay unchanged until the spawn.
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy on standard output survives exec, while both original pipe ends close there. The
    // actions run in the order added, so this must precede the closing of everything above
    // standard error.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals are inherited through exec, so the child starts with none
    // blocked and all at their default action.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While the parent held this write end, the read loop would never see the end of the output.
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        return false;
    }
    std::string output;
    char buffer[512];
    bool timedOut = false;
    while (output.size() < outputLimit) {
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, queryTimeoutMilliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        // The loop condition leaves at least one byte of room, so a zero result means end of
        // output, not a zero-length request.
        const ssize_t got =
            read(pipeEnds[0], buffer, std::min(sizeof buffer, outputLimit - output.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (timedOut || output.size() >= outputLimit) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The answer names a desktop file ("thunderbird.desktop"); blanks alone are no answer.
    return !timedOut && output.find_first_not_of(" \t\r\n") != std::string::npos;
}

} // namespace moorlane::platform
