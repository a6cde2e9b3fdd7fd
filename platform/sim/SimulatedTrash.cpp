#include "platform/sim/SimulatedTrash.h"

#include <fnmatch.h>

namespace moorlane::platform::sim {

namespace {

LinuxTrash::Options simulatedTrashOptions(const Path &homeTrash) {
    LinuxTrash::Options options;
    // Never the mount point of the test's folder: what a test trashes stays inside it.
    options.topDirectory = [top = homeTrash.parent_path()](const Path &) { return top; };
    return options;
}

} // namespace

SimulatedTrash::SimulatedTrash(CallLog &log, Path homeTrash)
    : log_(log), real_(homeTrash, simulatedTrashOptions(homeTrash)) {}

void SimulatedTrash::failMoves(std::string pathGlob, int code) {
    std::lock_guard lock(mutex_);
    moveFailures_.emplace_back(std::move(pathGlob), code);
}

bool SimulatedTrash::isFull() const {
    // What was moved to it for real fills it as well as what the test says.
    const bool full = full_ || real_.isFull();
    log_.record({"trash", "isFull", {}, full ? "true" : "false"});
    return full;
}

Result<Path> SimulatedTrash::moveToTrash(const Path &item) {
    log_.record({"trash", "moveToTrash", {item.native()}});
    int code = 0;
    {
        std::lock_guard lock(mutex_);
        for (const auto &[glob, failure] : moveFailures_) {
            if (fnmatch(glob.c_str(), item.c_str(), 0) == 0) {
                code = failure;
                break;
            }
        }
    }
    if (code != 0) {
        return LinuxTrash::moveFailure(item, SystemError::fromErrno(code));
    }
    return real_.moveToTrash(item);
}

Result<void> SimulatedTrash::empty() {
    log_.record({"trash", "empty"});
    if (const int code = emptyFailure_; code != 0) {
        return SystemError::fromErrno(code);
    }
    Result<void> emptied = real_.empty();
    if (emptied.ok()) {
        full_ = false;
    }
    return emptied;
}

} // namespace moorlane::platform::sim
