/*
 * Turns calls on a wrapped Files object, and changes injected with emit(), loseWatch() and
 * overflow(), into notifications for the registered watches. WatchedFiles forwards each call and
 * reports the changes that succeeded to State::changed(), which matches paths as text against the
 * watches. Matches are collected under the mutex and posted to each watch's queue, or to the main
 * loop, after it is released; the posted work looks its watch up again by id before calling the
 * handler. The watch object and the files it wrapped share the State, so those files may outlive
 * the watch.
 */
#include "platform/sim/SimulatedFileWatch.h"

#include "platform/runtime/MainLoop.h"

#include <map>
#include <mutex>
#include <vector>

namespace moorlane::platform::sim {

namespace {

using Handler = std::function<void(const FileChange &)>;

// Paths compare by their normal form, without a trailing separator.
std::string key(const Path &path) {
    // For example "/a/b/../c/" becomes "/a/c/" and then "/a/c"; the size check keeps "/" itself
    // from becoming empty.
    std::string text = path.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// A path is not below itself. The separator check keeps siblings apart: "/a/bc" starts with "/a/b"
// but has 'c' at index 4, while "/a/b/c" has '/' there. The root needs its own case because its
// text already ends in the separator.
bool isBelow(const std::string &path, const std::string &folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

} // namespace

struct SimulatedFileWatch::State : std::enable_shared_from_this<State> {
    struct Entry {
        std::string path;
        bool folder = false;
        Deliver deliver;
        // Shared so that posted work can hold the handler while it runs, even if the handler
        // cancels its own watch and the entry is erased.
        std::shared_ptr<Handler> onChange;
        // The object found at the path when the watch was added; followsPath() compares it with
        // what is there now.
        std::optional<FileIdentity> identity;
        bool cancelled = false;
        // A watchLost is on its way: nothing more is sent, and the watch counts as ended.
        bool lost = false;
    };

    State(MainLoop &loop, std::shared_ptr<Files> files) : loop(&loop), files(std::move(files)) {}

    MainLoop *loop;
    // Used for lookups only, in add() and followsPath(); calls that change files go to the object
    // each WatchedFiles wraps.
    const std::shared_ptr<Files> files;
    mutable std::mutex mutex;
    // Ordered by id, so one change is posted to its watches in the order they were added.
    std::map<std::uint64_t, Entry> entries; // guarded by mutex
    // Ids are not reused, so work posted for a cancelled watch cannot reach a later one.
    std::uint64_t next = 1;                 // guarded by mutex
    bool refusing = false;                  // guarded by mutex
    bool ended = false;                     // guarded by mutex: the watch is gone

    using Sends = std::vector<std::pair<SerialQueue *, std::function<void()>>>;

    // Queues the change for the watch; called with the mutex held, sent once it is released.
    void queue(std::uint64_t id, Entry &entry, FileChange change, Sends &sends) {
        if (entry.cancelled || entry.lost) {
            return;
        }
        if (change.kind == FileChange::Kind::watchLost) {
            // Set when the loss is queued, not when it is delivered: later changes are dropped
            // from here on, and a second watchLost is too.
            entry.lost = true;
        }
        // The work carries the id and a weak pointer rather than the entry, which may be erased
        // before the work runs.
        sends.emplace_back(entry.deliver.queue, [weak = weak_from_this(), id, change] {
            const auto state = weak.lock();
            if (!state) {
                return;
            }
            // Fetched under the mutex but called after it is released, so the handler may itself
            // add or cancel watches, which lock the same mutex.
            std::shared_ptr<Handler> handler;
            {
                std::lock_guard lock(state->mutex);
                const auto found = state->entries.find(id);
                // The watch was cancelled, or the watch object destroyed, after the change was
                // posted. A lost watch is still let through here, or its own watchLost would never
                // arrive.
                if (found == state->entries.end() || found->second.cancelled) {
                    return;
                }
                handler = found->second.onChange;
            }
            (*handler)(change);
        });
    }

    // Call it without the mutex: the posted work locks it, and would deadlock on a queue that ran
    // the work at once.
    void send(Sends &sends) {
        for (auto &[queue, work] : sends) {
            // A watch added without a queue hears its changes on the main loop.
            if (queue != nullptr) {
                queue->async(std::move(work));
            } else {
                loop->post(std::move(work));
            }
        }
    }

    // What a call of the watched files did to `item`: `kind` for the folder that holds it, and
    // whether the object at the path is gone from it (its own watches, and those below it, are
    // lost).
    void changed(const Path &item, FileChange::Kind kind, bool gone) {
        // Removing "/a/b/" gives path "/a/b", folder "/a" and name "b": a folder watch on "/a"
        // gets removed with "b", while watches on "/a/b" and "/a/b/c" get watchLost.
        const std::string path = key(item);
        const std::string folder = key(Path(path).parent_path());
        const std::string name = Path(path).filename().native();
        Sends sends;
        {
            std::lock_guard lock(mutex);
            // The wrapped files share this state and may still be in use after the watch object is
            // gone.
            if (ended) {
                return;
            }
            for (auto &[id, entry] : entries) {
                // Only the direct parent hears of an item: a change to "/a/b/c" does not reach a
                // folder watch on "/a".
                if (entry.folder && entry.path == folder) {
                    queue(id, entry, {kind, name}, sends);
                }
                // Tested before the attributes case, so a watch whose object is gone is told of
                // the loss and nothing else. The name is empty because the change concerns the
                // watched path itself.
                if (entry.path == path && gone) {
                    queue(id, entry, {FileChange::Kind::watchLost, ""}, sends);
                } else if (entry.path == path && kind == FileChange::Kind::attributes) {
                    queue(id, entry, {FileChange::Kind::attributes, ""}, sends);
                } else if (gone && isBelow(entry.path, path)) {
                    queue(id, entry, {FileChange::Kind::watchLost, ""}, sends);
                }
            }
        }
        send(sends);
    }

    std::optional<WatchId> add(const Path &path, bool folder, Deliver deliver, Handler onChange) {
        // Looked up before the lock: a lookup may block.
        const auto facts = files->facts(path);
        // A failed lookup or a missing path cannot be watched, and a folder watch needs a
        // directory.
        const bool watchable = facts.ok() && facts->exists && (!folder || facts->isDirectory);
        std::lock_guard lock(mutex);
        // Read under the lock, after the lookup, so a refusal or an end that came meanwhile still
        // counts.
        if (!watchable || refusing || ended) {
            return std::nullopt;
        }
        const std::uint64_t id = next++;
        entries.emplace(id, Entry{key(path), folder, deliver,
                                  std::make_shared<Handler>(std::move(onChange)), facts->identity});
        return WatchId{id};
    }
};

namespace {

// Files that tell the watch's state what they changed, after each call that succeeded.
class WatchedFiles final : public Files {
  public:
    WatchedFiles(std::shared_ptr<Files> inner, std::shared_ptr<SimulatedFileWatch::State> state)
        : inner_(std::move(inner)), state_(std::move(state)) {}

    Result<Bytes> read(const Path &file, std::size_t maxBytes, ReadFrom from) override {
        return inner_->read(file, maxBytes, from);
    }
    Result<void> replace(const Path &file, std::span<const std::uint8_t> bytes,
                         const ReplaceOptions &options) override {
        // Asked before the call, because after a success the file exists either way. Where there
        // was one, the new file takes its place and watches on the old one are lost.
        const bool existed = exists(file);
        auto done = inner_->replace(file, bytes, options);
        if (done.ok()) {
            state_->changed(file, FileChange::Kind::movedIn, existed);
        }
        return done;
    }
    Result<FileFacts> facts(const Path &path, bool followLinks) const override {
        return inner_->facts(path, followLinks);
    }
    Result<std::vector<DirEntry>> list(const Path &folder) override { return inner_->list(folder); }
    Result<void> forEachEntry(const Path &folder, const EntryVisitor &visit) override {
        return inner_->forEachEntry(folder, visit);
    }
    bool mayChangeEntries(const Path &folder) const override {
        return inner_->mayChangeEntries(folder);
    }
    Path resolveLinks(const Path &path) const override { return inner_->resolveLinks(path); }
    Result<Path> canonicalPath(const Path &path) const override {
        return inner_->canonicalPath(path);
    }
    Result<void> makeFolder(const Path &folder, mode_t mode, bool intermediates) override {
        const bool existed = exists(folder);
        auto done = inner_->makeFolder(folder, mode, intermediates);
        // A folder that was already there is a success without a change, so no watch hears of it.
        if (done.ok() && !existed) {
            state_->changed(folder, FileChange::Kind::created, false);
        }
        return done;
    }
    MoveOutcome moveNoReplace(const Path &item, const Path &intoFolder,
                              std::optional<FileIdentity> expectedFolder) override {
        auto outcome = inner_->moveNoReplace(item, intoFolder, expectedFolder);
        if (outcome.kind == MoveOutcome::Kind::ok) {
            // The item keeps its name in the new folder: moving "/a/x" into "/b" is reported as
            // "/a/x" moved out and "/b/x" moved in.
            moved(item, intoFolder / item.filename());
        }
        return outcome;
    }
    MoveOutcome renameNoReplace(const Path &from, const Path &to) override {
        auto outcome = inner_->renameNoReplace(from, to);
        if (outcome.kind == MoveOutcome::Kind::ok) {
            moved(from, to);
        }
        return outcome;
    }
    MoveOutcome copyNoReplace(const Path &item, const Path &intoFolder) override {
        auto outcome = inner_->copyNoReplace(item, intoFolder);
        if (outcome.kind == MoveOutcome::Kind::ok) {
            // The source stays as it was, so only the folder that received the copy is told.
            state_->changed(intoFolder / item.filename(), FileChange::Kind::movedIn, false);
        }
        return outcome;
    }
    Result<void> remove(const Path &path, bool recursive) override {
        auto done = inner_->remove(path, recursive);
        if (done.ok()) {
            // One report covers a recursive removal: changed() ends the watches below the path
            // too, but folder watches inside get no removed entry for each item.
            state_->changed(path, FileChange::Kind::removed, true);
        }
        return done;
    }
    Result<void> setMode(const Path &path, mode_t mode) override {
        auto done = inner_->setMode(path, mode);
        if (done.ok()) {
            // The folder's watch hears this with the item's name, a watch on the item itself with
            // an empty one.
            state_->changed(path, FileChange::Kind::attributes, false);
        }
        return done;
    }
    Result<FileHandle> openForReading(const Path &file, bool followLinks) override {
        return inner_->openForReading(file, followLinks);
    }
    Result<FileHandle> openFolder(const Path &folder) override {
        return inner_->openFolder(folder);
    }
    Result<FileFacts> openedFacts(const FileHandle &opened) const override {
        return inner_->openedFacts(opened);
    }
    Result<Bytes> readOpened(const FileHandle &opened, std::size_t maxBytes,
                             ReadFrom from) override {
        return inner_->readOpened(opened, maxBytes, from);
    }
    Result<FileHandle> openForAppending(const Path &file, mode_t createMode) override {
        const bool existed = exists(file);
        auto opened = inner_->openForAppending(file, createMode);
        // Opening a file that was there already changes nothing a watch reports.
        if (opened.ok() && !existed) {
            state_->changed(file, FileChange::Kind::created, false);
        }
        return opened;
    }
    Result<void> writeOpened(const FileHandle &opened,
                             std::span<const std::uint8_t> bytes) override {
        auto done = inner_->writeOpened(opened, bytes);
        if (done.ok()) {
            state_->changed(opened.path(), FileChange::Kind::written, true);
        }
        return done;
    }
    Result<StagedFile> stage(const FileHandle &folder, std::string_view destinationName,
                             std::span<const std::uint8_t> bytes, mode_t mode) override {
        // Staging is not reported; the watches hear of the file once publish() puts it at its
        // destination.
        return inner_->stage(folder, destinationName, bytes, mode);
    }
    Result<void> restage(StagedFile &staged, std::string_view destinationName) override {
        return inner_->restage(staged, destinationName);
    }
    Result<void> publish(StagedFile &staged, Publication how) override {
        // Copied before the call, which receives the staged file by mutable reference and may
        // change it.
        const Path destination = staged.destination();
        const bool existed = exists(destination);
        auto done = inner_->publish(staged, how);
        if (done.ok()) {
            state_->changed(destination, FileChange::Kind::movedIn, existed);
        }
        return done;
    }

  private:
    // Looks at the entry itself without following links; a failed lookup counts as absent.
    bool exists(const Path &path) const {
        const auto found = inner_->facts(path, false);
        return found.ok() && found->exists;
    }
    void moved(const Path &from, const Path &to) {
        // The departure is reported first, so a watch on a folder within which an item is renamed
        // gets movedOut with the old name, then movedIn with the new one.
        state_->changed(from, FileChange::Kind::movedOut, true);
        state_->changed(to, FileChange::Kind::movedIn, false);
    }

    std::shared_ptr<Files> inner_;
    std::shared_ptr<SimulatedFileWatch::State> state_;
};

} // namespace

SimulatedFileWatch::SimulatedFileWatch(MainLoop &loop, std::shared_ptr<Files> files)
    : state_(std::make_shared<State>(loop, std::move(files))) {}

// Work already posted finds no entry and does nothing; the ended flag makes changed() and add()
// stop early for whoever still holds the state.
SimulatedFileWatch::~SimulatedFileWatch() {
    std::lock_guard lock(state_->mutex);
    state_->ended = true;
    state_->entries.clear();
}

std::optional<WatchId>
SimulatedFileWatch::watchFolder(const Path &folder, Deliver deliver,
                                std::function<void(const FileChange &)> onChange) {
    return state_->add(folder, true, deliver, std::move(onChange));
}

std::optional<WatchId>
SimulatedFileWatch::watchFile(const Path &file, Deliver deliver,
                              std::function<void(const FileChange &)> onChange) {
    return state_->add(file, false, deliver, std::move(onChange));
}

// False as soon as a watchLost is queued, which may be before the handler has heard of it.
bool SimulatedFileWatch::isActive(WatchId id) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->entries.find(id.value);
    return found != state_->entries.end() && !found->second.cancelled && !found->second.lost;
}

// Tells whether the path still leads to the object that was there when the watch was added;
// another file put at the same path gives false, as does a failed lookup.
bool SimulatedFileWatch::followsPath(WatchId id) const {
    std::string path;
    std::optional<FileIdentity> identity;
    {
        // Only the copies are made under the mutex; the lookup below may block and must not hold
        // up other threads.
        std::lock_guard lock(state_->mutex);
        const auto found = state_->entries.find(id.value);
        if (found == state_->entries.end() || found->second.cancelled || found->second.lost) {
            return false;
        }
        path = found->second.path;
        identity = found->second.identity;
    }
    const auto facts = state_->files->facts(Path(path));
    return facts.ok() && facts->exists && facts->identity == identity;
}

// An unknown id is ignored. Changes posted but not yet looked up are dropped, because their work
// no longer finds the entry.
void SimulatedFileWatch::cancel(WatchId id) {
    std::lock_guard lock(state_->mutex);
    state_->entries.erase(id.value);
}

std::unique_ptr<Files> SimulatedFileWatch::watchedFiles(std::shared_ptr<Files> inner) {
    // Every object made here reports to the same state, so several may feed the same watches.
    return std::make_unique<WatchedFiles>(std::move(inner), state_);
}

// Reaches the watches on exactly this path, folder or file, with the change as given; unlike
// changed(), it neither tells the parent folder nor ends watches below.
void SimulatedFileWatch::emit(const Path &path, FileChange change) {
    const std::string wanted = key(path);
    State::Sends sends;
    {
        std::lock_guard lock(state_->mutex);
        for (auto &[id, entry] : state_->entries) {
            if (entry.path == wanted) {
                state_->queue(id, entry, change, sends);
            }
        }
    }
    state_->send(sends);
}

void SimulatedFileWatch::loseWatch(const Path &path) {
    emit(path, {FileChange::Kind::watchLost, ""});
}

void SimulatedFileWatch::overflow() {
    State::Sends sends;
    {
        std::lock_guard lock(state_->mutex);
        for (auto &[id, entry] : state_->entries) {
            // The overflow has to be queued first: once watchLost is queued the entry counts as
            // lost and queue() would drop it. Every watch ends here and must be added again to
            // hear more.
            state_->queue(id, entry, {FileChange::Kind::overflow, ""}, sends);
            state_->queue(id, entry, {FileChange::Kind::watchLost, ""}, sends);
        }
    }
    state_->send(sends);
}

// Affects later adds only; watches already there go on.
void SimulatedFileWatch::refuseWatches(bool refuse) {
    std::lock_guard lock(state_->mutex);
    state_->refusing = refuse;
}

} // namespace moorlane::platform::sim
