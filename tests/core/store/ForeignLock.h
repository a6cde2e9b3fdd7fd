// Test support: another process that holds a folder's settings lock (an
// exclusive flock on the folder's descriptor) until it is released, so that
// tests see what a writer sees while the application or a control command
// holds the lock.
//
//     ForeignLock holder(settingsFolder);   // returns once the child holds it
//     ... the code under test finds the folder busy ...
//     holder.release();                     // or let it go out of scope
#pragma once

#include "foundation/Path.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace moorlane {

class ForeignLock {
  public:
    explicit ForeignLock(const Path &folder) {
        int ready[2];
        int release[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        pid_ = fork();
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
        if (pid_ == 0) {
            // Only async-signal-safe calls: the parent has threads.
            close(ready[0]);
            close(release[1]);
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const char held = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
            [[maybe_unused]] auto written = write(ready[1], &held, 1);
            char ignored;
            // Returns when the parent closes its end (or dies).
            [[maybe_unused]] auto got = read(release[0], &ignored, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char held = 0;
        const auto got = read(ready[0], &held, 1);
        close(ready[0]);
        if (got != 1 || held != 1) {
            this->release();
            throw std::runtime_error("the child could not lock " + folder.native());
        }
    }
    ~ForeignLock() { release(); }
    ForeignLock(const ForeignLock &) = delete;
    ForeignLock &operator=(const ForeignLock &) = delete;

    // Returns once the child has ended, and with it its lock.
    void release() {
        if (releaseFd_ >= 0) {
            close(releaseFd_);
            releaseFd_ = -1;
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

  private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
};

} // namespace moorlane
