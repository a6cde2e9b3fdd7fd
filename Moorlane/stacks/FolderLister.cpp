#include "Moorlane/stacks/FolderLister.h"

#include "Moorlane/stacks/FileErrors.h"
#include "Moorlane/support/StringTables.h"
#include "core/stacks/StackSorter.h"
#include "foundation/PropertyList.h"
#include "foundation/RawValue.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/system/FileKinds.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace moorlane {

namespace {

// A name joined to its folder by bytes: the entry's path must name exactly the file on disk.
std::string joinedPath(const std::string &folder, const std::string &name) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// A folder named "<something>.app" in any case: the only packages Linux has.
bool hasApplicationExtension(const std::string &rawName) {
    const auto dot = rawName.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return false;
    }
    return unicode::lowercased(std::string_view(rawName).substr(dot + 1)) == "app";
}

// The name an application bundle gives itself, read as untrusted input; nothing when it has
// none that can be read.
std::optional<std::string> bundleDisplayName(platform::Files &files, const std::string &bundle) {
    const auto bytes =
        files.read(Path(joinedPath(bundle, "Contents/Info.plist")), PropertyList::maxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    try {
        const RawValue info = PropertyList::read(*bytes);
        for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
            if (const RawValue *value = info.find(key); value && value->string()) {
                return *value->string();
            }
        }
    } catch (const PropertyListError &) {
    }
    return std::nullopt;
}

std::string cannotBeRead() { return StringTables::lookup("This folder cannot be read."); }

// The entry's kind in the system's words; nothing for what has no kind of its own (a FIFO, a
// device), or when the system describes none.
std::optional<std::string> kindDescription(const platform::FileKindEntryPoints &kinds,
                                           const std::string &rawName, const StackEntry &entry,
                                           const platform::FileFacts &facts) {
    std::optional<platform::FileShape> shape;
    if (entry.isAlias) {
        shape = platform::FileShape::link;
    } else if (entry.isApplication) {
        shape = platform::FileShape::application;
    } else if (entry.isFolder) {
        shape = platform::FileShape::folder;
    } else if (facts.isRegular) {
        shape = platform::FileShape::document;
    }
    if (!shape) {
        return std::nullopt;
    }
    auto described = kinds.describe(rawName, *shape);
    if (described) {
        described = TextHygiene::display(*described);
    }
    return described;
}

} // namespace

bool FolderLister::RequestOrder::operator()(const Request &a, const Request &b) const {
    return std::tie(a.url.native(), a.sortKey, a.ascending, a.wantsKind, a.limit) <
           std::tie(b.url.native(), b.sortKey, b.ascending, b.wantsKind, b.limit);
}

// One read for every caller of an equal request.
struct FolderListerRead {
    // Main thread.
    std::map<std::uint64_t, FolderLister::Update> waiters;
    bool started = false;
    bool wasCancelled = false;
    // Counted in `running`: started and not yet past its time.
    bool counted = false;
    platform::WorkItem overdue;

    // Shared with the pool's thread.
    std::mutex lock;
    bool cancelledFlag = false;
    // The main thread asks the read to give its pool slot back; the read does it from its own
    // thread, the only one that may.
    bool releaseAsked = false;
    bool released = false;
};

struct FolderLister::State : std::enable_shared_from_this<FolderLister::State> {
    using Read = FolderListerRead;

    platform::MainLoop *loop = nullptr;
    std::weak_ptr<platform::WorkerPool> pool;
    std::map<Request, std::shared_ptr<Read>, RequestOrder> reads;
    std::deque<Request> waiting;
    int running = 0;
    std::map<std::string, std::size_t> knownCounts;
    std::uint64_t readsStarted = 0;
    std::uint64_t nextID = 1;
    // The waiters being told of a finished read, so that a cancel among them still holds.
    std::map<std::uint64_t, Update> *delivering = nullptr;

    void startNext(const Reader &reader) {
        while (running < maxRunning && !waiting.empty()) {
            const Request request = waiting.front();
            waiting.pop_front();
            const auto found = reads.find(request);
            if (found == reads.end() || found->second->started) {
                continue;
            }
            const std::shared_ptr<Read> read = found->second;
            read->started = true;
            read->counted = true;
            ++running;
            ++readsStarted;
            submit(request, read, reader);
        }
    }

    void submit(const Request &request, const std::shared_ptr<Read> &read, const Reader &reader) {
        const std::weak_ptr<State> weak = weak_from_this();
        const std::shared_ptr<platform::WorkerPool> workers = pool.lock();
        read->overdue = loop->postAfter(timeout, [weak, weakRead = std::weak_ptr<Read>(read)] {
            const auto state = weak.lock();
            const auto read = weakRead.lock();
            if (state && read) {
                state->becameOverdue(*read);
            }
        });
        workers->submit([weak, read, request, reader, loop = loop,
                         weakPool = std::weak_ptr<platform::WorkerPool>(workers)] {
            const auto isCancelled = [&read, &weakPool] {
                bool release = false;
                bool cancelled = false;
                {
                    std::lock_guard guard(read->lock);
                    cancelled = read->cancelledFlag;
                    release = read->releaseAsked && !read->released;
                    read->released = read->released || release;
                }
                if (release) {
                    if (const auto workers = weakPool.lock()) {
                        workers->releaseSlot();
                    }
                }
                return cancelled;
            };
            FolderListing listing = reader ? reader(request, isCancelled)
                                           : FolderListing{.kind = FolderListing::Kind::unreadable,
                                                           .text = cannotBeRead()};
            loop->post([weak, read, request, listing = std::move(listing)] {
                if (const auto state = weak.lock()) {
                    state->finished(request, read, listing);
                }
            });
        });
    }

    // Past its time, a read no longer holds back the others.
    void becameOverdue(Read &read) {
        if (!read.counted) {
            return;
        }
        read.counted = false;
        --running;
        {
            std::lock_guard guard(read.lock);
            read.releaseAsked = true;
        }
        startNext(readerOf());
    }

    void finished(const Request &request, const std::shared_ptr<Read> &read,
                  const FolderListing &listing) {
        if (read->counted) {
            read->counted = false;
            --running;
        }
        read->overdue.cancel();
        const auto found = reads.find(request);
        const bool current = found != reads.end() && found->second == read;
        if (listing.kind == FolderListing::Kind::timedOut && read->wasCancelled &&
            !read->waiters.empty() && current) {
            // Abandoned, then wanted again after it had given up: it starts over.
            read->started = false;
            read->wasCancelled = false;
            {
                std::lock_guard guard(read->lock);
                read->cancelledFlag = false;
                read->releaseAsked = false;
                read->released = false;
            }
            waiting.push_back(request);
            startNext(readerOf());
            return;
        }
        if (current) {
            reads.erase(found);
        }
        if (listing.kind == FolderListing::Kind::entries && !listing.truncated) {
            const std::string &path = request.url.native();
            knownCounts[path] = listing.entries.size();
            if (knownCounts.size() > maxKnownCounts) {
                knownCounts.clear();
                knownCounts[path] = listing.entries.size();
            }
        }
        std::map<std::uint64_t, Update> told = std::move(read->waiters);
        read->waiters.clear();
        startNext(readerOf());
        // Each waiter is looked up right before it is told: an earlier one may cancel it.
        std::map<std::uint64_t, Update> *const outer = std::exchange(delivering, &told);
        while (!told.empty()) {
            Update update = std::move(told.begin()->second);
            told.erase(told.begin());
            if (update) {
                update(listing);
            }
        }
        delivering = outer;
    }

    // The reader of the lister that owns this state; set by the owner at every call.
    Reader currentReader;
    const Reader &readerOf() const { return currentReader; }
};

FolderLister::FolderLister() : reader(&FolderLister::read) {}

FolderLister::~FolderLister() = default;

FolderLister &FolderLister::shared() {
    static FolderLister *const lister = new FolderLister();
    return *lister;
}

std::shared_ptr<FolderLister::State> FolderLister::currentState() {
    platform::Platform &platform = platform::Platform::current();
    if (!platform.mainLoop || !platform.queues) {
        return nullptr;
    }
    const auto workers = platform.queues->pool(poolLabel, maxRunning, poolHardCap);
    if (!state_ || state_->loop != platform.mainLoop.get() || state_->pool.lock() != workers) {
        state_ = std::make_shared<State>();
        state_->loop = platform.mainLoop.get();
        state_->pool = workers;
    }
    state_->currentReader = reader;
    return state_;
}

FolderLister::Token FolderLister::list(const Request &request, Update update) {
    const std::shared_ptr<State> state = currentState();
    if (!state) {
        // Without a main loop there is nothing to come back to: the caller hears now.
        static std::uint64_t unscheduled = 0;
        const Token token{++unscheduled, request};
        if (update) {
            update(reader ? reader(request, [] { return false; })
                          : FolderListing{.kind = FolderListing::Kind::unreadable,
                                          .text = cannotBeRead()});
        }
        return token;
    }
    const Token token{state->nextID++, request};
    std::shared_ptr<State::Read> read;
    if (const auto found = state->reads.find(request); found != state->reads.end()) {
        read = found->second;
        std::lock_guard guard(read->lock);
        read->cancelledFlag = false;
    } else {
        read = std::make_shared<State::Read>();
        state->reads.emplace(request, read);
        state->waiting.push_back(request);
    }
    read->waiters[token.id] = std::move(update);
    state->startNext(reader);
    state->loop->postAfter(timeout,
                           [weak = std::weak_ptr<State>(state),
                            weakRead = std::weak_ptr<State::Read>(read), request, id = token.id] {
                               const auto state = weak.lock();
                               const auto read = weakRead.lock();
                               if (!state || !read) {
                                   return;
                               }
                               const auto found = state->reads.find(request);
                               if (found == state->reads.end() || found->second != read) {
                                   return;
                               }
                               const auto waiter = read->waiters.find(id);
                               if (waiter == read->waiters.end() || !waiter->second) {
                                   return;
                               }
                               // A copy: the waiter may cancel itself while it is told.
                               const Update update = waiter->second;
                               update(FolderListing{.kind = FolderListing::Kind::timedOut});
                           });
    return token;
}

void FolderLister::cancel(const Token &token) {
    if (!state_) {
        return;
    }
    State &state = *state_;
    if (state.delivering && state.delivering->erase(token.id) != 0) {
        return;
    }
    const auto found = state.reads.find(token.request);
    if (found == state.reads.end()) {
        return;
    }
    const std::shared_ptr<State::Read> read = found->second;
    if (read->waiters.erase(token.id) == 0 || !read->waiters.empty()) {
        return;
    }
    {
        std::lock_guard guard(read->lock);
        read->cancelledFlag = true;
    }
    read->wasCancelled = true;
    if (!read->started) {
        state.reads.erase(found);
        RequestOrder less;
        std::erase_if(state.waiting, [&](const Request &waiting) {
            return !less(waiting, token.request) && !less(token.request, waiting);
        });
    }
}

const std::map<std::string, std::size_t> &FolderLister::knownCounts() const {
    static const std::map<std::string, std::size_t> none;
    return state_ ? state_->knownCounts : none;
}

std::uint64_t FolderLister::readsStarted() const { return state_ ? state_->readsStarted : 0; }

int FolderLister::running() const { return state_ ? state_->running : 0; }

std::string FolderLister::displayName(std::string_view name) {
    std::string cleaned = TextHygiene::display(unicode::repairUtf8(name));
    // The joiners display keeps are invisible on their own, as white space is.
    bool visible = false;
    std::size_t position = 0;
    char32_t scalar = 0;
    while (!visible && unicode::decodeScalar(cleaned, position, scalar)) {
        visible = !unicode::isWhiteSpace(scalar) && scalar != U'\u200C' && scalar != U'\u200D';
    }
    if (!visible) {
        return StringTables::lookup("Untitled");
    }
    return cleaned;
}

FolderListing FolderLister::classify(const SystemError &error) {
    switch (FileErrors::kindOf(error.code)) {
    case FileErrors::Kind::missing:
        return {.kind = FolderListing::Kind::missing};
    case FileErrors::Kind::denied:
        return {.kind = FolderListing::Kind::denied};
    case FileErrors::Kind::nameClash:
    case FileErrors::Kind::other:
        break;
    }
    return {.kind = FolderListing::Kind::unreadable, .text = FileErrors::systemText(error)};
}

FolderListing FolderLister::read(const Request &request, const std::function<bool()> &isCancelled) {
    const FolderListing gaveUp{.kind = FolderListing::Kind::timedOut};
    platform::Files *files = platform::Platform::current().files.get();
    if (!files) {
        return {.kind = FolderListing::Kind::unreadable, .text = cannotBeRead()};
    }
    // Links on the way are resolved, so that the entries name their files where they are.
    const auto folder = files->canonicalPath(request.url);
    if (!folder) {
        return classify(folder.error());
    }
    std::vector<StackEntry> entries;
    std::vector<std::size_t> applications;
    std::vector<std::size_t> aliases;
    bool truncated = false;
    bool cancelled = false;
    // Only asked for when wanted: a kind is looked up for every entry.
    const platform::FileKindEntryPoints *kinds =
        request.wantsKind ? platform::FileKinds::current() : nullptr;
    const auto walked = files->forEachEntry(*folder, [&](const platform::DirEntry &found) {
        if (found.rawName.empty() || found.rawName.front() == '.') {
            return true;
        }
        if (isCancelled && isCancelled()) {
            cancelled = true;
            return false;
        }
        if (entries.size() >= request.limit) {
            truncated = true;
            return false;
        }
        const platform::FileFacts &facts = found.facts;
        StackEntry entry;
        entry.path = joinedPath(folder->native(), found.rawName);
        entry.name = displayName(found.rawName);
        if (facts.exists) {
            const bool isPackage = facts.isDirectory && hasApplicationExtension(found.rawName);
            entry.isAlias = facts.isSymlink;
            entry.isFolder = facts.isDirectory && !isPackage && !entry.isAlias;
            entry.isApplication = isPackage;
            entry.dateModified = facts.modified;
            entry.dateCreated = facts.created;
            if (isPackage) {
                applications.push_back(entries.size());
            }
            if (entry.isAlias) {
                aliases.push_back(entries.size());
            }
            if (kinds) {
                entry.kindDescription = kindDescription(*kinds, found.rawName, entry, facts);
            }
        }
        entries.push_back(std::move(entry));
        return true;
    });
    if (cancelled) {
        return gaveUp;
    }
    if (!walked.ok() && entries.empty()) {
        return classify(walked.error());
    }
    for (const std::size_t index : applications) {
        if (isCancelled && isCancelled()) {
            return gaveUp;
        }
        if (const auto name = bundleDisplayName(*files, entries[index].path)) {
            entries[index].name = displayName(*name);
        }
    }
    FolderListing listing;
    for (std::size_t i = 0; i < aliases.size() && i < maxAliasChecks; ++i) {
        if (isCancelled && isCancelled()) {
            return gaveUp;
        }
        const std::string &path = entries[aliases[i]].path;
        const auto target = files->facts(Path(path), true);
        if (!target || !target->exists) {
            listing.broken.insert(path);
        }
    }
    listing.entries = StackSorter::sorted(std::move(entries), request.sortKey, request.ascending);
    listing.truncated = truncated;
    return listing;
}

} // namespace moorlane
