/*
 * Takes the advisory locks on a group of folders and describes them to the step that runs under
 * them. The Held constructor does the work in fixed stages: resolve the paths, open each distinct
 * folder once, sort by identity, lock under one deadline, then build the view in the caller's
 * order. `kept` and `held_.locks` run in parallel through these stages, and a folder's index after
 * sorting is its rank. A failure at any stage leaves by exception, and the member `held_` cleans
 * up.
 */
#include "core/store/SettingsFileLock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <system_error>

namespace moorlane {

namespace {

using platform::FileIdentity;
using platform::FileLock;

// The inode decides only within one device, since inode numbers repeat across devices.
bool lockOrderLess(const FileIdentity &a, const FileIdentity &b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

} // namespace

SettingsFileLock::Failure::Failure(Kind kind, int code, std::string_view step)
    : kind_(kind), code_(code) {
    if (kind == Kind::busy) {
        description_ = "settings folder lock busy";
        return;
    }
    // A step "cannot replace x" with code 13 reads "cannot replace x: Permission denied (errno
    // 13)" on Linux; an empty step falls back to the lock's own wording.
    description_ =
        (step.empty() ? std::string("settings folder lock unavailable") : std::string(step)) +
        ": " + std::generic_category().message(code) + " (errno " + std::to_string(code) + ")";
}

// As a member's destructor this runs even when the Held constructor throws, where Held's own
// destructor would not. It then also calls unlock on entries whose turn to be locked had not come.
SettingsFileLock::Held::InOrder::~InOrder() {
    for (auto &lock : locks) {
        lock.unlock();
    }
}

SettingsFileLock::Held::Held(const Services &services, const std::vector<Path> &folders,
                             bool creatingMissing, double timeout) {
    // Canonical paths in the caller's order, duplicates kept.
    std::vector<std::string> canonical;
    canonical.reserve(folders.size());
    for (const Path &folder : folders) {
        if (creatingMissing) {
            // Creation comes before resolving, so that canonicalPath below finds an existing
            // folder.
            if (auto made = services.files.makeFolder(folder, 0700, true); !made) {
                throw std::system_error(made.error().code, std::generic_category(),
                                        "creating the settings folder " + folder.native());
            }
        }
        auto resolved = services.files.canonicalPath(folder);
        if (!resolved) {
            throw Failure::unavailable(resolved.error().code);
        }
        canonical.push_back(resolved->native());
    }

    // For the folders /b, /a, /b this leaves /a and /b, while `canonical` keeps all three entries
    // for the view built at the end.
    std::vector<std::string> distinct = canonical;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    // One descriptor per folder: two paths that reach one folder (a bind
    // mount, a link swapped in meanwhile) must not lock it twice, which
    // would refuse the second lock as busy.
    std::map<std::string, FileIdentity> identityOf;
    struct Kept {
        std::string path;
        FileIdentity identity;
    };
    std::vector<Kept> kept;
    for (const std::string &path : distinct) {
        auto opened = services.files.openFolder(path);
        if (!opened) {
            throw Failure::unavailable(opened.error().code);
        }
        // The identity is read from the open descriptor, not from the path, so it belongs to the
        // very folder that gets locked even if the path is redirected meanwhile.
        auto facts = services.files.openedFacts(*opened);
        if (!facts) {
            throw Failure::unavailable(facts.error().code);
        }
        // Recorded also for a path whose folder is already kept, because the view looks up every
        // canonical path here.
        identityOf[path] = facts->identity;
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Kept &earlier) {
            return earlier.identity == facts->identity;
        });
        if (!seen) {
            kept.push_back({path, facts->identity});
            // Pushed together with `kept`, so that one index means the same folder in both; the
            // sorting below depends on it.
            held_.locks.push_back(FileLock::adopt(std::move(*opened)));
        }
    }

    // Every writer locks in the same global order, whatever order it names
    // the folders in, so that two writers never wait on each other's halves.
    std::vector<std::size_t> order(kept.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Indices are sorted instead of the entries, so one order can be applied to both vectors. If
    // /a has inode 20 and /b inode 10 on one device, `order` becomes 1, 0 and /b is locked first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return lockOrderLess(kept[a].identity, kept[b].identity);
    });
    {
        std::vector<FileLock> sorted;
        std::vector<Kept> sortedKept;
        sorted.reserve(order.size());
        for (std::size_t index : order) {
            sorted.push_back(std::move(held_.locks[index]));
            sortedKept.push_back(std::move(kept[index]));
        }
        held_.locks = std::move(sorted);
        kept = std::move(sortedKept);
    }

    // An unbounded wait is never offered.
    if (!std::isfinite(timeout)) {
        throw Failure::busy();
    }
    platform::Clock &clock = services.clock;
    // One deadline covers all folders: with a time-out of 5 seconds, a first lock that takes 3
    // leaves 2 for the rest.
    const double deadline = clock.monotonic() + std::max(timeout, 0.0);
    for (FileLock &lock : held_.locks) {
        if (auto error = lock.lockBefore(deadline, clock, services.queues)) {
            if (error->failure == FileLock::Failure::busy) {
                throw Failure::busy();
            }
            // On NFS an exclusive lock on a read-only folder descriptor can
            // fail with EBADF: reported as it is, not retried another way.
            throw Failure::unavailable(error->code);
        }
    }

    view_.reserve(canonical.size());
    for (const std::string &path : canonical) {
        const FileIdentity identity = identityOf.at(path);
        // The rank is found by identity, not by path, so two paths to one folder give equal
        // entries. The request /b, /a, /b from above yields the ranks 0, 1, 0.
        const auto rank = static_cast<std::size_t>(
            std::find_if(kept.begin(), kept.end(),
                         [&](const Kept &folder) { return folder.identity == identity; }) -
            kept.begin());
        if (rank == kept.size()) {
            throw Failure::unavailable(ENOENT);
        }
        view_.push_back({kept[rank].path, identity.device, identity.inode, rank});
    }
}

std::vector<Path> SettingsFileLock::foldersHolding(const platform::Files &files,
                                                   const std::vector<Path> &fileList) {
    std::vector<Path> folders;
    folders.reserve(fileList.size());
    for (const Path &file : fileList) {
        // Two files in one folder give that folder twice; Held merges them when it locks.
        folders.push_back(files.resolveLinks(file).parent_path());
    }
    return folders;
}

} // namespace moorlane
