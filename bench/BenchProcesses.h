// Running a program as a process for the benchmarks that time whole calls.
//
//     auto variables = bench::environmentWithHome(home, home + "/.config");
//     bench::runProgram({bench::radozovProgram(), "help"}, variables, out, err);   // its exit code
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace moorlane::bench {

// The built command: the radozov link beside this program. Found at run time rather than
// compiled in, so that the object does not depend on the build folder's path.
inline std::string radozovProgram() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "radozov").string();
}

// The environment of this process less what names a home or a settings file, with $HOME and
// $XDG_CONFIG_HOME set to the folders given: a call that sees only its own files.
inline std::vector<std::string> environmentWithHome(const std::string &home,
                                                    const std::string &config) {
    std::vector<std::string> variables;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string pair(*entry);
        const std::string key = pair.substr(0, pair.find('='));
        if (key != "HOME" && !key.starts_with("XDG_") && key != "MOORLANE_SETTINGS") {
            variables.push_back(pair);
        }
    }
    variables.push_back("HOME=" + home);
    variables.push_back("XDG_CONFIG_HOME=" + config);
    return variables;
}

// Runs the program (found on PATH when the name has no slash) in the environment `variables`
// with standard output and standard error to the files; its exit code, or -1.
inline int runProgram(std::vector<std::string> words, const std::vector<std::string> &variables,
                      const std::string &outFile, const std::string &errFile = "/dev/null") {
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = variables;
    std::vector<char *> envp;
    for (std::string &pair : envCopy) {
        envp.push_back(pair.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace moorlane::bench
