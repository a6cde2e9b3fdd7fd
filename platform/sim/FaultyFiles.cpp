#include "platform/sim/FaultyFiles.h"

#include <fnmatch.h>

namespace moorlane::platform::sim {

void FaultyFiles::failNext(FileOp op, std::string pathGlob, int code) {
    std::lock_guard lock(mutex_);
    rules_.push_back(Rule{op, std::move(pathGlob), code, true});
}

void FaultyFiles::failAlways(FileOp op, std::string pathGlob, int code) {
    std::lock_guard lock(mutex_);
    rules_.push_back(Rule{op, std::move(pathGlob), code, false});
}

void FaultyFiles::clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

std::size_t FaultyFiles::injectedFailures() const {
    std::lock_guard lock(mutex_);
    return injectedFailures_;
}

int FaultyFiles::injected(FileOp op, std::initializer_list<const Path *> paths) const {
    std::lock_guard lock(mutex_);
    for (auto rule = rules_.begin(); rule != rules_.end(); ++rule) {
        if (rule->op != op) {
            continue;
        }
        for (const Path *path : paths) {
            if (fnmatch(rule->glob.c_str(), path->c_str(), 0) == 0) {
                const int code = rule->code;
                if (rule->once) {
                    rules_.erase(rule);
                }
                ++injectedFailures_;
                return code;
            }
        }
    }
    return 0;
}

Result<Bytes> FaultyFiles::read(const Path &file, std::size_t maxBytes, ReadFrom from) {
    if (const int code = injected(FileOp::read, {&file})) {
        return SystemError::fromErrno(code);
    }
    return inner_.read(file, maxBytes, from);
}

Result<void> FaultyFiles::replace(const Path &file, std::span<const std::uint8_t> bytes,
                                  const ReplaceOptions &options) {
    if (const int code = injected(FileOp::replace, {&file})) {
        return SystemError::fromErrno(code);
    }
    return inner_.replace(file, bytes, options);
}

Result<FileFacts> FaultyFiles::facts(const Path &path, bool followLinks) const {
    if (const int code = injected(FileOp::facts, {&path})) {
        return SystemError::fromErrno(code);
    }
    return inner_.facts(path, followLinks);
}

Result<std::vector<DirEntry>> FaultyFiles::list(const Path &folder) {
    if (const int code = injected(FileOp::list, {&folder})) {
        return SystemError::fromErrno(code);
    }
    return inner_.list(folder);
}

Path FaultyFiles::resolveLinks(const Path &path) const { return inner_.resolveLinks(path); }

Result<Path> FaultyFiles::canonicalPath(const Path &path) const {
    if (const int code = injected(FileOp::canonicalPath, {&path})) {
        return SystemError::fromErrno(code);
    }
    return inner_.canonicalPath(path);
}

Result<void> FaultyFiles::makeFolder(const Path &folder, mode_t mode, bool intermediates) {
    if (const int code = injected(FileOp::makeFolder, {&folder})) {
        return SystemError::fromErrno(code);
    }
    return inner_.makeFolder(folder, mode, intermediates);
}

MoveOutcome FaultyFiles::moveNoReplace(const Path &item, const Path &intoFolder,
                                       std::optional<FileIdentity> expectedFolder) {
    const Path destination = intoFolder / item.filename();
    if (const int code = injected(FileOp::moveNoReplace, {&item, &destination})) {
        return MoveOutcome::fromErrno(code);
    }
    return inner_.moveNoReplace(item, intoFolder, expectedFolder);
}

MoveOutcome FaultyFiles::renameNoReplace(const Path &from, const Path &to) {
    if (const int code = injected(FileOp::renameNoReplace, {&from, &to})) {
        return MoveOutcome::fromErrno(code);
    }
    return inner_.renameNoReplace(from, to);
}

MoveOutcome FaultyFiles::copyNoReplace(const Path &item, const Path &intoFolder) {
    const Path destination = intoFolder / item.filename();
    if (const int code = injected(FileOp::copyNoReplace, {&item, &destination})) {
        return MoveOutcome::fromErrno(code);
    }
    return inner_.copyNoReplace(item, intoFolder);
}

Result<void> FaultyFiles::remove(const Path &path, bool recursive) {
    if (const int code = injected(FileOp::remove, {&path})) {
        return SystemError::fromErrno(code);
    }
    return inner_.remove(path, recursive);
}

Result<void> FaultyFiles::setMode(const Path &path, mode_t mode) {
    if (const int code = injected(FileOp::setMode, {&path})) {
        return SystemError::fromErrno(code);
    }
    return inner_.setMode(path, mode);
}

Result<FileHandle> FaultyFiles::openForReading(const Path &file, bool followLinks) {
    if (const int code = injected(FileOp::openForReading, {&file})) {
        return SystemError::fromErrno(code);
    }
    return inner_.openForReading(file, followLinks);
}

Result<FileHandle> FaultyFiles::openFolder(const Path &folder) {
    if (const int code = injected(FileOp::openFolder, {&folder})) {
        return SystemError::fromErrno(code);
    }
    return inner_.openFolder(folder);
}

Result<FileFacts> FaultyFiles::openedFacts(const FileHandle &opened) const {
    if (const int code = injected(FileOp::openedFacts, {&opened.path()})) {
        return SystemError::fromErrno(code);
    }
    return inner_.openedFacts(opened);
}

Result<Bytes> FaultyFiles::readOpened(const FileHandle &opened, std::size_t maxBytes,
                                      ReadFrom from) {
    if (const int code = injected(FileOp::readOpened, {&opened.path()})) {
        return SystemError::fromErrno(code);
    }
    return inner_.readOpened(opened, maxBytes, from);
}

Result<StagedFile> FaultyFiles::stage(const FileHandle &folder, std::string_view destinationName,
                                      std::span<const std::uint8_t> bytes, mode_t mode) {
    const Path destination = folder.path() / destinationName;
    if (const int code = injected(FileOp::stage, {&destination})) {
        return SystemError::fromErrno(code);
    }
    return inner_.stage(folder, destinationName, bytes, mode);
}

Result<void> FaultyFiles::publish(StagedFile &staged, Publication how) {
    const Path destination = staged.destination();
    if (const int code = injected(FileOp::publish, {&destination})) {
        return SystemError::fromErrno(code);
    }
    return inner_.publish(staged, how);
}

} // namespace moorlane::platform::sim
