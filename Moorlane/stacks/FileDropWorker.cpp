#include "Moorlane/stacks/FileDropWorker.h"

#include "Moorlane/stacks/FileErrors.h"
#include "Moorlane/stacks/FolderLister.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/input/Pasteboard.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace moorlane {

namespace {

// The item a dragged path names, lexically standardised, without trailing slashes.
Path standardisedItem(const Path &source) {
    std::string text = source.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return Path(text);
}

// The one name the item keeps in the folder; nothing for a path that names no single item.
std::optional<std::string> itemName(const Path &item) {
    const std::string &text = item.native();
    if (text.empty() || text == "/" || text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const auto slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return name;
}

std::string systemWords(int code) { return FileDropWorker::cleaned(SystemError::textOf(code)); }

bool hasApplicationName(const Path &path) {
    const std::string name = path.filename().native();
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 &&
           unicode::lowercased(std::string_view(name).substr(dot + 1)) == "app";
}

// A folder whose extension is "app" in any case: the desktop's applications.
bool isApplicationAt(platform::Files &files, const Path &path) {
    const auto facts = files.facts(path, true);
    return facts && facts->exists && facts->isDirectory && hasApplicationName(path);
}

struct SnapshotCache {
    const platform::Pasteboard *pasteboard = nullptr;
    std::int64_t change = 0;
    std::vector<std::string> paths;
    std::shared_ptr<DragSnapshot> snapshot;
};

SnapshotCache &snapshotCache() {
    static SnapshotCache cache;
    return cache;
}

} // namespace

std::string FileDropWorker::cleaned(std::string_view text) {
    const std::string valid = unicode::repairUtf8(text);
    std::string result;
    result.reserve(valid.size());
    std::size_t position = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(valid, position, scalar)) {
        if (!TextHygiene::isUnwanted(scalar) || scalar == U'\u200C' || scalar == U'\u200D') {
            unicode::appendUtf8(result, scalar);
        }
    }
    return result;
}

bool FileDropWorker::isPermissionError(int code) { return FileErrors::isPermissionError(code); }

std::string FileDropWorker::displayName(std::string_view rawName) {
    return FolderLister::displayName(rawName);
}

FileDropWorker::Outcome
FileDropWorker::run(const std::vector<Job> &jobs, const Path &destination,
                    std::optional<platform::FileIdentity> destinationIdentity,
                    platform::Files &files) {
    Outcome outcome;
    for (const Job &job : jobs) {
        if (job.action == FileDropPlanner::Action::none) {
            continue;
        }
        const Path item = standardisedItem(job.source);
        const auto name = itemName(item);
        if (!name) {
            outcome.failures.push_back(systemWords(EINVAL));
            continue;
        }
        // Checked at the drag, used now: the item must still be the file that was dragged.
        if (job.identity) {
            const auto now = files.facts(item, false);
            if (!now || !now->exists) {
                outcome.failures.push_back(now ? systemWords(ENOENT)
                                               : cleaned(FileErrors::systemText(now.error())));
                continue;
            }
            if (now->identity != *job.identity) {
                outcome.failures.push_back(systemWords(ESTALE));
                continue;
            }
        }
        const bool moving = job.action == FileDropPlanner::Action::move;
        platform::MoveOutcome done;
        if (moving) {
            done = files.moveNoReplace(item, destination, destinationIdentity);
        } else {
            if (destinationIdentity) {
                const auto folder = files.facts(destination, true);
                if (!folder || !folder->exists || folder->identity != *destinationIdentity) {
                    outcome.failures.push_back(systemWords(ESTALE));
                    continue;
                }
            }
            done = files.copyNoReplace(item, destination);
        }
        if (done.ok()) {
            ++(moving ? outcome.moved : outcome.copied);
            continue;
        }
        const std::string shown = displayName(*name);
        const std::string reason =
            cleaned(done.text.empty() ? SystemError::textOf(done.code) : done.text);
        if (done.kind == platform::MoveOutcome::Kind::clash) {
            (moving ? outcome.movedCollisions : outcome.copiedCollisions).push_back(shown);
        } else if (isPermissionError(done.code)) {
            outcome.denied.push_back(shown);
            outcome.deniedReasons.push_back(reason);
        } else {
            outcome.failures.push_back(reason);
        }
    }
    return outcome;
}

void FileDropWorker::perform(std::vector<Job> jobs, Path destination,
                             std::optional<platform::FileIdentity> destinationIdentity,
                             Completion completion) {
    platform::Platform &platform = platform::Platform::current();
    platform::Files *files = platform.files.get();
    platform::MainLoop *loop = platform.mainLoop.get();
    if (!files) {
        Outcome none;
        none.failures.push_back(systemWords(EIO));
        if (completion) {
            completion(none);
        }
        return;
    }
    if (!loop || !platform.queues) {
        const Outcome outcome = run(jobs, destination, destinationIdentity, *files);
        if (completion) {
            completion(outcome);
        }
        return;
    }
    platform.queues->serial(queueLabel)
        ->async([jobs = std::move(jobs), destination = std::move(destination), destinationIdentity,
                 files, loop, completion = std::move(completion)] {
            Outcome outcome = run(jobs, destination, destinationIdentity, *files);
            loop->post([completion, outcome = std::move(outcome)] {
                if (completion) {
                    completion(outcome);
                }
            });
        });
}

// ---- DragSnapshot

DragSnapshot::DragSnapshot(const std::vector<Path> &paths) {
    platform::Files *files = platform::Platform::current().files.get();
    for (const Path &path : paths) {
        Source source{.path = path};
        if (files) {
            if (!containsApplication_) {
                containsApplication_ = isApplicationAt(*files, path) ||
                                       isApplicationAt(*files, files->resolveLinks(path));
            }
            const auto canonical = files->canonicalPath(path);
            source.canonicalPath =
                canonical ? canonical->native() : files->resolveLinks(path).native();
            const auto own = files->facts(path, false);
            const Path parent = standardisedItem(path).parent_path();
            const auto folder = files->facts(parent, true);
            if (own && own->exists) {
                source.identity = own->identity;
                source.volume = own->identity.device;
            }
            if (folder && folder->exists) {
                source.parentIdentity = folder->identity;
                // A sticky folder lets only owners remove what is in it.
                const bool stickyElsewhere = (folder->mode & S_ISVTX) != 0 && geteuid() != 0 &&
                                             folder->uid != geteuid() && own && own->exists &&
                                             own->uid != geteuid();
                source.readOnly =
                    folder->onReadOnlyVolume || stickyElsewhere || !files->mayChangeEntries(parent);
            }
        } else {
            source.canonicalPath = path.native();
        }
        sources_.push_back(std::move(source));
    }
}

const DragSnapshot::Destination &DragSnapshot::destination(const Path &folder) {
    const auto found = destinations_.find(folder.native());
    if (found != destinations_.end()) {
        return found->second;
    }
    Destination destination;
    platform::Files *files = platform::Platform::current().files.get();
    if (files) {
        const auto canonical = files->canonicalPath(folder);
        destination.canonicalPath =
            canonical ? canonical->native() : files->resolveLinks(folder).native();
        const auto facts = files->facts(folder, true);
        if (facts && facts->exists) {
            destination.identity = facts->identity;
            destination.volume = facts->identity.device;
            destination.readOnly = facts->onReadOnlyVolume || !files->mayChangeEntries(folder);
        }
    } else {
        destination.canonicalPath = folder.native();
    }
    return destinations_.emplace(folder.native(), std::move(destination)).first->second;
}

std::shared_ptr<DragSnapshot> DragSnapshot::current(const platform::Pasteboard *pasteboard,
                                                    const std::vector<Path> &paths) {
    std::vector<std::string> texts;
    texts.reserve(paths.size());
    for (const Path &path : paths) {
        texts.push_back(path.native());
    }
    SnapshotCache &cache = snapshotCache();
    if (pasteboard && cache.snapshot && cache.pasteboard == pasteboard &&
        cache.change == pasteboard->changeCount() && cache.paths == texts) {
        return cache.snapshot;
    }
    auto snapshot = std::make_shared<DragSnapshot>(paths);
    if (pasteboard) {
        cache = SnapshotCache{pasteboard, pasteboard->changeCount(), std::move(texts), snapshot};
    }
    return snapshot;
}

} // namespace moorlane
