/*
 * Answers reads and writes of audio properties by asking a PulseAudio server, and makes the
 * library's asynchronous replies look like blocking calls. A public method takes the threaded main
 * loop's lock, has a helper connect if needed, starts an operation and sleeps in waitUntil() until
 * a callback on the loop's thread has filled a query on the caller's stack and signalled. The
 * context and the retry time are shared under that lock, which helpers such as connect(), await()
 * and device() expect to be held already. No device state is kept between calls, so indexes, names
 * and volumes are fetched anew. A server that fails or stays silent loses its connection, and
 * calls then fail quickly until retryAfter_ has passed.
 */
#include "platform/linux/pulse/PulseAudioSystem.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace moorlane::platform {

namespace {

namespace au = audio;

// Sinks and sources are numbered apart by the server; their object IDs keep the two apart.
constexpr std::uint32_t sinkBit = 0x40000000;
constexpr std::uint32_t sourceBit = 0x80000000;
// The low 30 bits carry the server's index: sink 3 becomes 0x40000003 and source 3 becomes
// 0x80000003. device() undoes this with the same mask.
constexpr std::uint32_t indexMask = 0x3fffffff;

std::uint32_t sinkObject(std::uint32_t index) { return sinkBit | (index & indexMask); }
std::uint32_t sourceObject(std::uint32_t index) { return sourceBit | (index & indexMask); }

struct Waiting {
    pa_threaded_mainloop *loop = nullptr;
    bool done = false;
};

void signalTimedOut(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata) {
    auto *waiting = static_cast<Waiting *>(userdata);
    waiting->done = true;
    pa_threaded_mainloop_signal(waiting->loop, 0);
}

// Only wakes the sleeper; waitUntil() reads the new state itself, so this callback needs no state
// of its own beyond the loop.
void signalStateChanged(pa_context *, void *userdata) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(userdata), 0);
}

// Calls `finished` until it answers true, the context fails, or the time-out passes.
template <typename Finished>
bool waitUntil(pa_threaded_mainloop *loop, pa_context *context, Finished finished) {
    // Lives on this stack frame while the loop's thread holds a pointer to it, so the time event
    // must be freed before returning.
    Waiting timer{loop};
    pa_time_event *event = pa_context_rttime_new(
        context,
        pa_rtclock_now() +
            std::chrono::duration_cast<std::chrono::microseconds>(PulseAudioSystem::timeout)
                .count(),
        &signalTimedOut, &timer);
    bool ok = false;
    while (true) {
        // Tested before the time-out and the context's state, so an answer that arrives together
        // with either still counts, and a condition already met never sleeps.
        if (finished()) {
            ok = true;
            break;
        }
        if (timer.done || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
            break;
        }
        // Releases the loop's lock while asleep, which is what lets the callbacks run, and takes
        // it again before returning. A signal doesn't say what happened, so each wake-up goes
        // round the loop and tests everything again.
        pa_threaded_mainloop_wait(loop);
    }
    if (event != nullptr) {
        pa_threaded_mainloop_get_api(loop)->time_free(event);
    }
    return ok;
}

} // namespace

// A copy of what the server said about one sink or source at the time of the query. The index is
// the server's own, without the kind bit, and volume.channels is the upper bound for channel
// elements.
struct PulseAudioSystem::Device {
    bool sink = false;
    std::uint32_t index = 0;
    std::string name{};
    std::string description{};
    pa_cvolume volume{};
    bool mute = false;
    bool monitor = false;
};

namespace {

// Collects the replies of a sink or source query, whether for one device or a whole list. The
// callbacks write it on the loop's thread with the lock held, and the caller reads it under the
// same lock.
struct DeviceQuery {
    pa_threaded_mainloop *loop = nullptr;
    std::vector<PulseAudioSystem::Device> found{};
    bool done = false;
};

template <typename Info> void addDevice(DeviceQuery &query, const Info &info, bool sink) {
    PulseAudioSystem::Device device;
    device.sink = sink;
    device.index = info.index;
    // The info and its strings belong to the library and last only for the callback, so they are
    // copied. A null pointer must not reach std::string and becomes an empty text.
    device.name = info.name != nullptr ? info.name : "";
    device.description = info.description != nullptr ? info.description : "";
    device.volume = info.volume;
    device.mute = info.mute != 0;
    // Only source infos have this field, so the test must be resolved at compile time for the sink
    // version to build. A monitor is a source that carries what a sink is playing.
    if constexpr (std::is_same_v<Info, pa_source_info>) {
        device.monitor = info.monitor_of_sink != PA_INVALID_INDEX;
    }
    query.found.push_back(std::move(device));
}

void sinkListed(pa_context *, const pa_sink_info *info, int eol, void *userdata) {
    auto *query = static_cast<DeviceQuery *>(userdata);
    // Called once for each device and then once more with a non-zero eol: positive at the end of
    // the list, negative on an error such as an unknown index. Both finish the query, so an
    // unknown device shows up as a finished query with nothing found, not as a time-out.
    if (eol != 0 || info == nullptr) {
        query->done = true;
    } else {
        addDevice(*query, *info, true);
    }
    pa_threaded_mainloop_signal(query->loop, 0);
}

void sourceListed(pa_context *, const pa_source_info *info, int eol, void *userdata) {
    auto *query = static_cast<DeviceQuery *>(userdata);
    if (eol != 0 || info == nullptr) {
        query->done = true;
    } else {
        addDevice(*query, *info, false);
    }
    pa_threaded_mainloop_signal(query->loop, 0);
}

struct ServerQuery {
    pa_threaded_mainloop *loop = nullptr;
    std::string sink{};
    std::string source{};
    bool done = false;
};

void serverAnswered(pa_context *, const pa_server_info *info, void *userdata) {
    auto *query = static_cast<ServerQuery *>(userdata);
    // On a null info the query still finishes, with both names left empty; objectNamed() turns an
    // empty name into noObject.
    if (info != nullptr) {
        query->sink = info->default_sink_name != nullptr ? info->default_sink_name : "";
        query->source = info->default_source_name != nullptr ? info->default_source_name : "";
    }
    query->done = true;
    pa_threaded_mainloop_signal(query->loop, 0);
}

// Keeps two results apart: done says that the server answered, success that it accepted the
// change. A write needs both.
struct SuccessQuery {
    pa_threaded_mainloop *loop = nullptr;
    bool success = false;
    bool done = false;
};

void successAnswered(pa_context *, int success, void *userdata) {
    auto *query = static_cast<SuccessQuery *>(userdata);
    query->success = success != 0;
    query->done = true;
    pa_threaded_mainloop_signal(query->loop, 0);
}

} // namespace

// Holds the loop's lock for a scope. It doesn't test for a null loop, so each public method checks
// loop_ before creating one.
class PulseAudioSystem::Locked {
  public:
    explicit Locked(PulseAudioSystem &system) : loop_(system.loop_) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

  private:
    pa_threaded_mainloop *loop_;
};

PulseAudioSystem::PulseAudioSystem(std::optional<std::string> server)
    : server_(std::move(server)), loop_(pa_threaded_mainloop_new()) {
    // If the thread can't be started, loop_ goes back to null, and the public methods then answer
    // false or nullopt without touching the library.
    if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseAudioSystem::~PulseAudioSystem() {
    if (loop_ == nullptr) {
        return;
    }
    {
        // The inner scope gives the lock back before the loop is stopped: stopping waits for the
        // loop's thread, which needs the lock to finish.
        const Locked lock(*this);
        disconnect();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseAudioSystem::disconnect() {
    if (context_ != nullptr) {
        // Cleared first, so that the state change caused by the disconnect itself no longer calls
        // back.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    // Set even when there was no context, so every way through here delays the next attempt by
    // retryInterval.
    retryAfter_ = std::chrono::steady_clock::now() + retryInterval;
}

// Returns true only with a context in the ready state. May block for up to the time-out while a
// new connection is being set up.
bool PulseAudioSystem::connect() {
    if (loop_ == nullptr) {
        return false;
    }
    if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) {
        return true;
    }
    // A context that is present but not ready has failed or ended, since a connection attempt is
    // always waited out under the lock.
    if (context_ != nullptr) {
        disconnect();
    }
    // disconnect() just above has moved retryAfter_ forward, so the call that discovers a lost
    // server normally returns false here, and a later one reconnects. This also keeps a run of
    // calls from each waiting for the full time-out.
    if (std::chrono::steady_clock::now() < retryAfter_) {
        return false;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Moorlane");
    if (context_ == nullptr) {
        retryAfter_ = std::chrono::steady_clock::now() + retryInterval;
        return false;
    }
    pa_context_set_state_callback(context_, &signalStateChanged, loop_);
    // Never starts a server: the user's sound setup is not ours to change.
    if (pa_context_connect(context_, server_ ? server_->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0 ||
        !waitUntil(loop_, context_,
                   [this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; })) {
        disconnect();
        return false;
    }
    return true;
}

// Takes over the caller's reference to the operation. `done` is a reference to the query's field,
// not a copy, because the callback sets it during the wait. True means only that an answer came;
// what it says is for the caller to check.
bool PulseAudioSystem::await(pa_operation *operation, const bool &done) {
    // The library returns null when it can't start the request, for example on a context that is
    // no longer ready. Nothing is pending then, and the connection is left for connect() to judge.
    if (operation == nullptr) {
        return false;
    }
    const bool finished = waitUntil(loop_, context_, [&done] { return done; });
    if (!finished) {
        // Cancelled under the lock, so the callback never sees the caller's state after this.
        pa_operation_cancel(operation);
    }
    pa_operation_unref(operation);
    if (!finished) {
        // After a time-out the whole connection is dropped, so the calls that follow fail at once
        // instead of waiting in turn.
        disconnect();
    }
    return finished;
}

// Looks up one device by object ID. An ID with neither kind bit is refused before any connection
// is made; nullopt also covers an unknown index, a monitor and a failed query.
std::optional<PulseAudioSystem::Device> PulseAudioSystem::device(std::uint32_t object) {
    const bool sink = (object & sinkBit) != 0;
    if ((!sink && (object & sourceBit) == 0) || !connect()) {
        return std::nullopt;
    }
    DeviceQuery query{loop_};
    const std::uint32_t index = object & indexMask;
    pa_operation *operation =
        sink ? pa_context_get_sink_info_by_index(context_, index, &sinkListed, &query)
             : pa_context_get_source_info_by_index(context_, index, &sourceListed, &query);
    // Monitors are refused here just as deviceIDs() leaves them out, so an ID made up for one
    // doesn't work either.
    if (!await(operation, query.done) || query.found.empty() || query.found.front().monitor) {
        return std::nullopt;
    }
    return std::move(query.found.front());
}

std::optional<std::vector<std::uint32_t>> PulseAudioSystem::deviceIDs() {
    if (!connect()) {
        return std::nullopt;
    }
    // Two round trips, sinks first. If either gets no answer the result is nullopt rather than
    // half a list.
    DeviceQuery sinks{loop_};
    if (!await(pa_context_get_sink_info_list(context_, &sinkListed, &sinks), sinks.done)) {
        return std::nullopt;
    }
    DeviceQuery sources{loop_};
    if (!await(pa_context_get_source_info_list(context_, &sourceListed, &sources), sources.done)) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> ids;
    for (const Device &device : sinks.found) {
        ids.push_back(sinkObject(device.index));
    }
    for (const Device &device : sources.found) {
        if (!device.monitor) {
            ids.push_back(sourceObject(device.index));
        }
    }
    return ids;
}

std::optional<std::pair<std::string, std::string>> PulseAudioSystem::defaults() {
    if (!connect()) {
        return std::nullopt;
    }
    ServerQuery query{loop_};
    if (!await(pa_context_get_server_info(context_, &serverAnswered, &query), query.done)) {
        return std::nullopt;
    }
    return std::pair(query.sink, query.source);
}

// Doesn't connect by itself: it relies on defaults() having succeeded just before under the same
// lock, which leaves context_ set. noObject means that there is no such device, nullopt that the
// server didn't answer.
std::optional<std::uint32_t> PulseAudioSystem::objectNamed(const std::string &name, bool sink) {
    if (name.empty()) {
        return au::noObject;
    }
    DeviceQuery query{loop_};
    pa_operation *operation =
        sink ? pa_context_get_sink_info_by_name(context_, name.c_str(), &sinkListed, &query)
             : pa_context_get_source_info_by_name(context_, name.c_str(), &sourceListed, &query);
    if (!await(operation, query.done)) {
        return std::nullopt;
    }
    if (query.found.empty()) {
        return au::noObject;
    }
    return sink ? sinkObject(query.found.front().index) : sourceObject(query.found.front().index);
}

bool PulseAudioSystem::has(std::uint32_t object, AudioAddress address) {
    if (loop_ == nullptr) {
        return false;
    }
    const Locked lock(*this);
    if (object == au::systemObject) {
        return connect() &&
               (address.selector == au::devices || address.selector == au::defaultOutput ||
                address.selector == au::defaultInput);
    }
    // Costs a round trip to the server, since what a device has depends on its kind and its
    // channel count.
    const auto found = device(object);
    if (!found) {
        return false;
    }
    switch (address.selector) {
    case au::streams:
    case au::deviceUID:
    case au::name:
        return true;
    case au::streamConfiguration:
        return found->sink;
    // Volume exists per channel, counted from 1: a stereo sink has elements 1 and 2. Mute is the
    // reverse, one switch for the whole sink on the main element.
    case au::volume:
        return found->sink && address.scope == au::output && address.element >= 1 &&
               address.element <= found->volume.channels;
    case au::mute:
        return found->sink && address.scope == au::output && address.element == au::mainElement;
    default:
        return false;
    }
}

std::optional<bool> PulseAudioSystem::isSettable(std::uint32_t object, AudioAddress address) {
    // has() takes the lock itself and releases it before returning, so none is taken here. What
    // remains depends on the selector alone.
    if (!has(object, address)) {
        return std::nullopt;
    }
    if (object == au::systemObject) {
        return address.selector != au::devices;
    }
    return address.selector == au::volume || address.selector == au::mute;
}

std::optional<std::uint32_t> PulseAudioSystem::dataSize(std::uint32_t object,
                                                        AudioAddress address) {
    if (loop_ == nullptr) {
        return std::nullopt;
    }
    const Locked lock(*this);
    if (object == au::systemObject) {
        if (address.selector != au::devices) {
            return std::nullopt;
        }
        const auto ids = deviceIDs();
        // Sizes are in bytes, four for each 32-bit ID: two sinks and one microphone give 12.
        return ids ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(ids->size() * 4))
                   : std::nullopt;
    }
    if (address.selector != au::streams) {
        return std::nullopt;
    }
    const auto found = device(object);
    if (!found) {
        return std::nullopt;
    }
    // A device counts as having one stream in its own direction and none in the other: a sink
    // answers 4 for the output scope and 0 for input. Zero is an answer, while nullopt means that
    // the device wasn't found.
    return (found->sink ? address.scope == au::output : address.scope == au::input) ? 4 : 0;
}

std::optional<std::vector<std::uint32_t>> PulseAudioSystem::readObjects(std::uint32_t object,
                                                                        AudioAddress address) {
    if (loop_ == nullptr || object != au::systemObject || address.selector != au::devices) {
        return std::nullopt;
    }
    const Locked lock(*this);
    return deviceIDs();
}

std::optional<std::string> PulseAudioSystem::readString(std::uint32_t object,
                                                        AudioAddress address) {
    if (loop_ == nullptr || (address.selector != au::deviceUID && address.selector != au::name)) {
        return std::nullopt;
    }
    const Locked lock(*this);
    auto found = device(object);
    if (!found) {
        return std::nullopt;
    }
    // The server's name serves as the UID because it identifies a device better than its index,
    // which is handed out anew when a device comes back. The description is the text meant for
    // people.
    return address.selector == au::deviceUID ? std::move(found->name)
                                             : std::move(found->description);
}

std::optional<float> PulseAudioSystem::readFloat(std::uint32_t object, AudioAddress address) {
    if (loop_ == nullptr || address.selector != au::volume || address.scope != au::output) {
        return std::nullopt;
    }
    const Locked lock(*this);
    const auto found = device(object);
    // The range check must come before the subtraction below: element 0 would wrap round and read
    // far outside the array.
    if (!found || !found->sink || address.element < 1 || address.element > found->volume.channels) {
        return std::nullopt;
    }
    // PA_VOLUME_NORM is 65536, the server's 100%: a stored 32768 reads as 0.5. The server allows
    // louder settings, so 98304 would be 1.5 and is reported as 1.0.
    const double share = double(found->volume.values[address.element - 1]) / PA_VOLUME_NORM;
    return static_cast<float>(std::clamp(share, 0.0, 1.0));
}

std::optional<std::uint32_t> PulseAudioSystem::readUInt32(std::uint32_t object,
                                                          AudioAddress address) {
    if (loop_ == nullptr) {
        return std::nullopt;
    }
    const Locked lock(*this);
    if (object == au::systemObject) {
        if (address.selector != au::defaultOutput && address.selector != au::defaultInput) {
            return std::nullopt;
        }
        const auto names = defaults();
        if (!names) {
            return std::nullopt;
        }
        const bool output = address.selector == au::defaultOutput;
        // The flag picks both the name and the kind of lookup, as sinks and sources are searched
        // by separate calls.
        return objectNamed(output ? names->first : names->second, output);
    }
    if (address.selector != au::mute || address.scope != au::output ||
        address.element != au::mainElement) {
        return std::nullopt;
    }
    const auto found = device(object);
    if (!found || !found->sink) {
        return std::nullopt;
    }
    return found->mute ? 1 : 0;
}

std::optional<std::vector<std::uint32_t>>
PulseAudioSystem::readBufferChannels(std::uint32_t object, AudioAddress address) {
    if (loop_ == nullptr || address.selector != au::streamConfiguration ||
        address.scope != au::output) {
        return std::nullopt;
    }
    const Locked lock(*this);
    const auto found = device(object);
    if (!found) {
        return std::nullopt;
    }
    // A source is a valid device without output buffers, hence an empty list and not nullopt.
    if (!found->sink) {
        return std::vector<std::uint32_t>{};
    }
    // One buffer holding all channels: the braces make a single entry, so a stereo sink gives {2}.
    return std::vector<std::uint32_t>{found->volume.channels};
}

bool PulseAudioSystem::writeFloat(std::uint32_t object, AudioAddress address, float value) {
    // NaN would pass through the clamp below and has no meaningful rounding, so values that aren't
    // finite are refused before the server is asked.
    if (loop_ == nullptr || address.selector != au::volume || address.scope != au::output ||
        !std::isfinite(value)) {
        return false;
    }
    const Locked lock(*this);
    auto found = device(object);
    if (!found || !found->sink || address.element < 1 || address.element > found->volume.channels) {
        return false;
    }
    // The server takes the volumes of all channels at once, so the set just read is sent back with
    // one entry changed. Writing 0.25 stores 16384, and anything above 1 stores 65536.
    found->volume.values[address.element - 1] =
        static_cast<pa_volume_t>(std::lround(std::clamp(double(value), 0.0, 1.0) * PA_VOLUME_NORM));
    SuccessQuery query{loop_};
    // await() must come first: success is meaningful only once the answer is in. The context is
    // known to be set because device() has just used it.
    return await(pa_context_set_sink_volume_by_index(context_, found->index, &found->volume,
                                                     &successAnswered, &query),
                 query.done) &&
           query.success;
}

bool PulseAudioSystem::writeUInt32(std::uint32_t object, AudioAddress address,
                                   std::uint32_t value) {
    if (loop_ == nullptr) {
        return false;
    }
    const Locked lock(*this);
    SuccessQuery query{loop_};
    if (object == au::systemObject) {
        if (address.selector != au::defaultOutput && address.selector != au::defaultInput) {
            return false;
        }
        const bool output = address.selector == au::defaultOutput;
        // Here the value is itself an object ID. It must name an existing device of the right
        // direction, so a sink can't become the default input.
        const auto target = device(value);
        if (!target || target->sink != output) {
            return false;
        }
        // These calls take a name rather than an index, which is why the device is looked up
        // first.
        pa_operation *operation =
            output ? pa_context_set_default_sink(context_, target->name.c_str(), &successAnswered,
                                                 &query)
                   : pa_context_set_default_source(context_, target->name.c_str(), &successAnswered,
                                                   &query);
        return await(operation, query.done) && query.success;
    }
    if (address.selector != au::mute || address.scope != au::output ||
        address.element != au::mainElement) {
        return false;
    }
    const auto found = device(object);
    if (!found || !found->sink) {
        return false;
    }
    // Any non-zero value mutes.
    return await(pa_context_set_sink_mute_by_index(context_, found->index, value != 0 ? 1 : 0,
                                                   &successAnswered, &query),
                 query.done) &&
           query.success;
}

} // namespace moorlane::platform
