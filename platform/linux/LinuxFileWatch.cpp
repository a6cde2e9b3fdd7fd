#include "platform/linux/LinuxFileWatch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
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

} // namespace

struct LinuxFileWatch::State {
    struct Subscriber {
        int wd;
        std::uint32_t mask;
        Deliver deliver;
        std::shared_ptr<Callback> onChange;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    struct KernelWatch {
        std::vector<std::uint64_t> subscribers;
    };
    struct Delivery {
        Deliver deliver;
        std::shared_ptr<Callback> onChange;
        std::shared_ptr<std::atomic<bool>> cancelled;
        FileChange change;
    };

    int fd = -1;
    mutable std::mutex mutex;
    std::map<int, KernelWatch> kernel;
    std::map<std::uint64_t, Subscriber> subscribers;
    std::uint64_t nextId = 1;

    ~State() {
        if (fd >= 0) {
            close(fd);
        }
    }

    std::optional<WatchId> add(const Path &path, std::uint32_t mask, std::uint32_t flags,
                               Deliver deliver, Callback onChange) {
        std::lock_guard lock(mutex);
        const int wd = inotify_add_watch(fd, path.c_str(), mask | flags | IN_MASK_ADD);
        if (wd < 0) {
            return std::nullopt;
        }
        const std::uint64_t id = nextId++;
        kernel[wd].subscribers.push_back(id);
        subscribers.emplace(id, Subscriber{wd, mask, deliver,
                                           std::make_shared<Callback>(std::move(onChange)),
                                           std::make_shared<std::atomic<bool>>(false)});
        return WatchId{id};
    }

    // Drops a subscriber; the kernel watch goes with its last one. Called
    // with the mutex held.
    void drop(std::uint64_t id, bool removeKernelWatch) {
        const auto found = subscribers.find(id);
        if (found == subscribers.end()) {
            return;
        }
        const int wd = found->second.wd;
        subscribers.erase(found);
        const auto watch = kernel.find(wd);
        if (watch == kernel.end()) {
            return;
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
    }

    void collect(const inotify_event &event, std::vector<Delivery> &out) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            for (const auto &[id, subscriber] : subscribers) {
                out.push_back(Delivery{subscriber.deliver,
                                       subscriber.onChange,
                                       subscriber.cancelled,
                                       {FileChange::Kind::overflow, {}}});
            }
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
                    out.push_back(Delivery{subscriber.deliver,
                                           subscriber.onChange,
                                           subscriber.cancelled,
                                           {kind, name}});
                }
            }
            if ((event.mask & selfGone) != 0) {
                out.push_back(Delivery{subscriber.deliver,
                                       subscriber.onChange,
                                       subscriber.cancelled,
                                       {FileChange::Kind::watchLost, {}}});
                // A moved object is still watched by the kernel; an ignored
                // watch is gone already.
                drop(id, (event.mask & IN_IGNORED) == 0);
            }
        }
    }

    void readEvents() {
        alignas(inotify_event) char buffer[65536];
        std::vector<Delivery> deliveries;
        while (true) {
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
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
            if (*delivery.cancelled) {
                continue;
            }
            if (delivery.deliver.queue != nullptr) {
                delivery.deliver.queue->async([onChange = delivery.onChange,
                                               cancelled = delivery.cancelled,
                                               change = std::move(delivery.change)] {
                    if (!*cancelled) {
                        (*onChange)(change);
                    }
                });
            } else {
                (*delivery.onChange)(delivery.change);
            }
        }
    }
};

LinuxFileWatch::LinuxFileWatch(MainLoop &loop) : state_(std::make_shared<State>()) {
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
    std::lock_guard lock(state_->mutex);
    for (auto &[id, subscriber] : state_->subscribers) {
        *subscriber.cancelled = true;
    }
}

std::optional<WatchId>
LinuxFileWatch::watchFolder(const Path &folder, Deliver deliver,
                            std::function<void(const FileChange &)> onChange) {
    return state_->add(folder, folderMask, IN_ONLYDIR, deliver, std::move(onChange));
}

std::optional<WatchId> LinuxFileWatch::watchFile(const Path &file, Deliver deliver,
                                                 std::function<void(const FileChange &)> onChange) {
    return state_->add(file, fileMask, 0, deliver, std::move(onChange));
}

bool LinuxFileWatch::isActive(WatchId id) const {
    std::lock_guard lock(state_->mutex);
    return state_->subscribers.count(id.value) != 0;
}

void LinuxFileWatch::cancel(WatchId id) {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->subscribers.find(id.value);
    if (found != state_->subscribers.end()) {
        *found->second.cancelled = true;
        state_->drop(id.value, true);
    }
}

} // namespace moorlane::platform
