#include "platform/linux/LinuxFileWatch.h"

#include "platform/files/FileFacts.h"
#include "platform/files/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace moorlane::platform {

namespace {

constexpr std::uint32_t selfGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// The kinds an event reports, in a fixed order.
constexpr std::pair<std::uint32_t, FileChange::Kind> kindsByBit[] = {
    {IN_CREATE, FileChange::Kind::created},
    {IN_MODIFY | IN_CLOSE_WRITE, FileChange::Kind::written},
    {IN_ATTRIB, FileChange::Kind::attributes},
    {IN_MOVED_FROM, FileChange::Kind::movedOut},
    {IN_MOVED_TO, FileChange::Kind::movedIn},
    {IN_DELETE, FileChange::Kind::removed},
};

using Callback = std::function<void(const FileChange &)>;

// One read of events per turn of the loop: a flood of them (thousands of
// subscribers, a busy folder) then shares the loop with its other work, and
// what waits to be delivered stays bounded.
constexpr std::size_t bufferSize = 65536;

// Where a subscriber's callbacks pass. A callback starts only while the
// subscriber is not cancelled, and the check and the call are one step under
// `mutex`, so once cancel() has the mutex no callback runs or starts.
struct Gate {
    std::mutex mutex;
    bool cancelled = false; // guarded by mutex
    // The thread running a callback of this subscriber, so that cancelling
    // from inside it does not wait for itself.
    std::atomic<std::thread::id> inside{};
    Callback onChange;

    void deliver(const FileChange &change) {
        std::lock_guard lock(mutex);
        if (cancelled) {
            return;
        }
        inside = std::this_thread::get_id();
        struct Leave {
            std::atomic<std::thread::id> &inside;
            ~Leave() { inside = std::thread::id(); }
        } leave{inside};
        onChange(change);
    }

    void cancel() {
        if (inside.load() == std::this_thread::get_id()) {
            cancelled = true; // the lock is held further up this thread's stack
            return;
        }
        std::lock_guard lock(mutex);
        cancelled = true;
    }
};

FileIdentity identityOf(const struct stat &status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace

struct LinuxFileWatch::State {
    struct Subscriber {
        int wd;
        std::uint32_t mask;
        Deliver deliver;
        std::shared_ptr<Gate> gate;
        // The path as given and the object it named when the watch began.
        Path path;
        FileIdentity identity;
    };
    struct KernelWatch {
        std::vector<std::uint64_t> subscribers;
    };
    struct Delivery {
        Deliver deliver;
        std::shared_ptr<Gate> gate;
        FileChange change;
    };

    explicit State(SystemCalls calls) : sys(std::move(calls)) {}

    const SystemCalls sys;
    int fd = -1;
    mutable std::mutex mutex; // the registry below; never held across a call that can block
    std::map<int, KernelWatch> kernel;
    std::map<std::uint64_t, Subscriber> subscribers;
    // Watches the kernel ended while deliveries of them may still wait on a
    // queue: cancel() must reach those too.
    std::map<std::uint64_t, std::weak_ptr<Gate>> ended;
    std::uint64_t nextId = 1;

    ~State() {
        if (fd >= 0) {
            close(fd);
        }
    }

    std::optional<WatchId> add(const Path &path, std::uint32_t mask, bool folder, Deliver deliver,
                               Callback onChange) {
        // The path is looked up here, outside the registry's lock, which the
        // main loop needs to read events: on a network folder the lookup can
        // take seconds. The kernel watch is then added through the opened
        // descriptor, which needs no lookup.
        FileHandle opened(
            sys.openat(AT_FDCWD, path.c_str(), O_PATH | (folder ? O_DIRECTORY : 0), 0), path);
        struct stat status {};
        if (!opened.isOpen() || sys.fstatat(opened.fd(), "", &status, AT_EMPTY_PATH) != 0) {
            return std::nullopt;
        }
        const std::string byDescriptor = "/proc/self/fd/" + std::to_string(opened.fd());
        std::lock_guard lock(mutex);
        const int wd =
            sys.addWatch(fd, byDescriptor.c_str(), mask | (folder ? IN_ONLYDIR : 0) | IN_MASK_ADD);
        if (wd < 0) {
            return std::nullopt;
        }
        const std::uint64_t id = nextId++;
        kernel[wd].subscribers.push_back(id);
        auto gate = std::make_shared<Gate>();
        gate->onChange = std::move(onChange);
        subscribers.emplace(
            id, Subscriber{wd, mask, deliver, std::move(gate), path, identityOf(status)});
        return WatchId{id};
    }

    // Keeps the gate of a watch that ended without a cancel. Called with the
    // mutex held.
    void retire(std::uint64_t id, const std::shared_ptr<Gate> &gate) {
        std::erase_if(ended, [](const auto &entry) { return entry.second.expired(); });
        ended.emplace(id, gate);
    }

    // Drops a subscriber and gives its gate; the kernel watch goes with its
    // last one. Called with the mutex held.
    std::shared_ptr<Gate> drop(std::uint64_t id, bool removeKernelWatch) {
        const auto found = subscribers.find(id);
        if (found == subscribers.end()) {
            const auto gone = ended.find(id);
            if (gone == ended.end()) {
                return nullptr;
            }
            auto gate = gone->second.lock();
            ended.erase(gone);
            return gate;
        }
        const int wd = found->second.wd;
        auto gate = std::move(found->second.gate);
        subscribers.erase(found);
        const auto watch = kernel.find(wd);
        if (watch == kernel.end()) {
            return gate;
        }
        auto &list = watch->second.subscribers;
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        if (list.empty()) {
            if (removeKernelWatch) {
                // Fails harmlessly when the kernel already ended it.
                inotify_rm_watch(fd, wd);
            }
            kernel.erase(watch);
        }
        return gate;
    }

    void collect(const inotify_event &event, std::vector<Delivery> &out) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            // Events were lost, and with them perhaps the end of some watch:
            // an object replaced meanwhile is watched no more, while its
            // watch would still look active. So every watch ends here, and
            // callers renew them by path and read again.
            for (const auto &[id, subscriber] : subscribers) {
                out.push_back(Delivery{
                    subscriber.deliver, subscriber.gate, {FileChange::Kind::overflow, {}}});
                out.push_back(Delivery{
                    subscriber.deliver, subscriber.gate, {FileChange::Kind::watchLost, {}}});
            }
            for (const auto &[wd, watch] : kernel) {
                inotify_rm_watch(fd, wd);
            }
            for (const auto &[id, subscriber] : subscribers) {
                retire(id, subscriber.gate);
            }
            subscribers.clear();
            kernel.clear();
            return;
        }
        const auto watch = kernel.find(event.wd);
        if (watch == kernel.end()) {
            return; // a watch already ended; its IN_IGNORED comes late
        }
        const std::string name =
            event.len > 0 ? std::string(event.name, strnlen(event.name, event.len)) : std::string();
        const std::vector<std::uint64_t> ids = watch->second.subscribers;
        for (std::uint64_t id : ids) {
            const Subscriber &subscriber = subscribers.at(id);
            for (const auto &[bits, kind] : kindsByBit) {
                if ((event.mask & subscriber.mask & bits) != 0) {
                    out.push_back(Delivery{subscriber.deliver, subscriber.gate, {kind, name}});
                }
            }
            if ((event.mask & selfGone) != 0) {
                out.push_back(Delivery{
                    subscriber.deliver, subscriber.gate, {FileChange::Kind::watchLost, {}}});
                // A moved object is still watched by the kernel; an ignored
                // watch is gone already.
                retire(id, drop(id, (event.mask & IN_IGNORED) == 0));
            }
        }
    }

    void readEvents() {
        alignas(inotify_event) char buffer[bufferSize];
        ssize_t count;
        do {
            count = read(fd, buffer, sizeof buffer);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            return;
        }
        std::vector<Delivery> deliveries;
        {
            std::lock_guard lock(mutex);
            // The kernel pads every event so that the next one is aligned.
            for (ssize_t offset = 0;
                 offset + static_cast<ssize_t>(sizeof(inotify_event)) <= count;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                collect(*event, deliveries);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        for (Delivery &delivery : deliveries) {
            if (delivery.deliver.queue != nullptr) {
                delivery.deliver.queue->async(
                    [gate = delivery.gate, change = std::move(delivery.change)] {
                        gate->deliver(change);
                    });
            } else {
                delivery.gate->deliver(delivery.change);
            }
        }
    }
};

LinuxFileWatch::LinuxFileWatch(MainLoop &loop, SystemCalls calls)
    : state_(std::make_shared<State>(std::move(calls))) {
    state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->fd < 0) {
        throw std::system_error(errno, std::generic_category(), "inotify_init1");
    }
    readable_ = loop.watchReadable(state_->fd, [weak = std::weak_ptr<State>(state_)] {
        if (const auto state = weak.lock()) {
            state->readEvents();
        }
    });
}

LinuxFileWatch::~LinuxFileWatch() {
    readable_.reset();
    std::vector<std::shared_ptr<Gate>> gates;
    {
        std::lock_guard lock(state_->mutex);
        for (auto &[id, subscriber] : state_->subscribers) {
            gates.push_back(subscriber.gate);
        }
        for (auto &[id, gate] : state_->ended) {
            if (auto held = gate.lock()) {
                gates.push_back(std::move(held));
            }
        }
    }
    for (const auto &gate : gates) {
        gate->cancel();
    }
}

std::optional<WatchId>
LinuxFileWatch::watchFolder(const Path &folder, Deliver deliver,
                            std::function<void(const FileChange &)> onChange) {
    return state_->add(folder, folderMask, true, deliver, std::move(onChange));
}

std::optional<WatchId> LinuxFileWatch::watchFile(const Path &file, Deliver deliver,
                                                 std::function<void(const FileChange &)> onChange) {
    return state_->add(file, fileMask, false, deliver, std::move(onChange));
}

bool LinuxFileWatch::isActive(WatchId id) const {
    std::lock_guard lock(state_->mutex);
    return state_->subscribers.count(id.value) != 0;
}

bool LinuxFileWatch::followsPath(WatchId id) const {
    Path path;
    FileIdentity identity;
    {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->subscribers.find(id.value);
        if (found == state_->subscribers.end()) {
            return false;
        }
        path = found->second.path;
        identity = found->second.identity;
    }
    struct stat status {};
    return state_->sys.fstatat(AT_FDCWD, path.c_str(), &status, 0) == 0 &&
           identityOf(status) == identity;
}

void LinuxFileWatch::cancel(WatchId id) {
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard lock(state_->mutex);
        gate = state_->drop(id.value, true);
    }
    if (gate) {
        gate->cancel();
    }
}

} // namespace moorlane::platform
