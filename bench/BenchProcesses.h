// Running a program as a process for the benchmarks that time whole calls.
//
//     bench::runProgram({MOORLANE_RADOZOV, "help"}, variables, out, err);   // its exit code
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace moorlane::bench {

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
