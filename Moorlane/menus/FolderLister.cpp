/*
 * Reads a folder into a sorted, cut list of entries and delivers it through a callback that can
 * still be cancelled. `list` issues a token, runs `read` on a pool and posts the result back to
 * the main loop, while a timer there may answer first. The set of live tokens decides whether an
 * answer still counts; it is touched only on the main thread and so needs no lock.
 */
#include "Moorlane/menus/FolderLister.h"

#include "Moorlane/support/StringTables.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/stacks/StackSorter.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

#include <cerrno>

namespace moorlane {

FolderLister &FolderLister::shared() {
    static FolderLister lister;
    return lister;
}

// Broken UTF-8 is repaired before the cleaning. The trimmed copy serves only for the test, so
// spaces around a real name are not cut off here.
std::string FolderLister::displayName(std::string_view name) {
    std::string cleaned = TextHygiene::clean(unicode::repairUtf8(name));
    if (unicode::trimWhitespaceAndNewlines(cleaned).empty()) {
        return StringTables::lookup("Untitled");
    }
    return cleaned;
}

FolderListing FolderLister::read(const Request &request) {
    platform::Files *files = platform::Platform::current().files.get();
    if (!files) {
        return {.kind = FolderListing::Kind::unreadable, .text = "No files."};
    }
    auto listed = files->list(request.url);
    if (!listed) {
        const int code = listed.error().code;
        if (code == ENOENT || code == ENOTDIR) {
            return {.kind = FolderListing::Kind::missing};
        }
        if (code == EACCES || code == EPERM) {
            return {.kind = FolderListing::Kind::denied};
        }
        return {.kind = FolderListing::Kind::unreadable, .text = listed.error().text};
    }
    std::vector<StackEntry> entries;
    entries.reserve(listed->size());
    for (const platform::DirEntry &entry : *listed) {
        // Hidden files stay hidden, as in the file viewer.
        if (entry.rawName.empty() || entry.rawName.front() == '.') {
            continue;
        }
        // Built from the raw name, because the cleaned display name may no longer match the file
        // on disk.
        const Path path = request.url / entry.rawName;
        bool isFolder = entry.facts.isDirectory;
        if (entry.facts.isSymlink) {
            // Follows the link, so a link to a folder counts as a folder; one whose target is gone
            // counts as a file.
            const auto target = files->facts(path, true);
            isFolder = target && target->exists && target->isDirectory;
        }
        entries.push_back(StackEntry{.path = path.native(),
                                     .name = displayName(entry.rawName),
                                     .isFolder = isFolder,
                                     .isAlias = entry.facts.isSymlink,
                                     .dateModified = entry.facts.modified});
    }
    FolderListing listing;
    // Sorting comes before the cut, so the limit keeps the first entries in the requested order.
    // With a limit of 2000, 2500 entries come back as 2000 and `truncated`, while exactly 2000 are
    // not marked.
    listing.entries = StackSorter::sorted(std::move(entries), request.sortKey, request.ascending);
    if (listing.entries.size() > request.limit) {
        listing.entries.resize(request.limit);
        listing.truncated = true;
    }
    return listing;
}

FolderLister::Token FolderLister::list(const Request &request, Update update) {
    platform::Platform &platform = platform::Platform::current();
    const Token token = nextToken_++;
    live_->insert(token);
    platform::MainLoop *loop = platform.mainLoop.get();
    if (!loop || !platform.queues) {
        // Without a loop or queues the callback runs before `list` returns, so the caller receives
        // a token that is already used up.
        update(read(request));
        live_->erase(token);
        return token;
    }
    // Shared by the read and its time-out, both on the main thread when they deliver.
    struct Delivery {
        Update update;
        bool finished = false;
        platform::WorkItem deadline;
    };
    auto delivery = std::make_shared<Delivery>();
    delivery->update = std::move(update);
    const std::weak_ptr<std::set<Token>> live = live_;
    delivery->deadline = loop->postAfter(timeout, [delivery, live, token] {
        const auto tokens = live.lock();
        // The token stays in the set, so the real listing can still follow this answer.
        if (!delivery->finished && tokens && tokens->count(token) != 0) {
            delivery->update(FolderListing{.kind = FolderListing::Kind::timedOut});
        }
    });
    platform.queues->pool(poolLabel, 4, 8)->submit([request, delivery, live, token, loop] {
        FolderListing listing = read(request);
        loop->post([delivery, live, token, listing = std::move(listing)] {
            delivery->finished = true;
            delivery->deadline.cancel();
            const auto tokens = live.lock();
            // Erasing both tests and retires the token: zero means it was cancelled meanwhile.
            if (!tokens || tokens->erase(token) == 0) {
                return;
            }
            delivery->update(listing);
        });
    });
    return token;
}

// A read already running goes on, but its answers are dropped. A finished or unknown token changes
// nothing.
void FolderLister::cancel(Token token) { live_->erase(token); }

} // namespace moorlane
