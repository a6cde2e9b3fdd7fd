#include "platform/linux/LinuxReadings.h"

#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace moorlane::platform {

namespace {

constexpr std::string_view powerSupplyField = "SUBSYSTEM=power_supply";

std::string_view trimmedReading(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

template <typename Number> std::optional<Number> wholeNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The kernel counts forward; a step back (iowait does) adds nothing rather than a near-2^32
// jump once the counters are cut to 32 bits.
std::uint32_t forwardStep(std::uint64_t earlier, std::uint64_t later) {
    return later > earlier ? static_cast<std::uint32_t>(later - earlier) : 0;
}

struct PowerWatch {
    std::function<void()> changed;
    std::vector<PowerSourceDescription> last;
    int fd = -1;
    Subscription readable;
    Timer poll;
};

} // namespace

LinuxReadings::LinuxReadings(Files &files, MainLoop &loop)
    : LinuxReadings(files, loop, Options{}) {}

LinuxReadings::LinuxReadings(Files &files, MainLoop &loop, Options options)
    : files_(files), loop_(loop), options_(std::move(options)) {}

LinuxReadings::~LinuxReadings() = default;

namespace {

std::optional<std::string> readSupplyFile(Files &files, const Path &file) {
    Result<Bytes> bytes = files.read(file, LinuxReadings::maxFileBytes + 1);
    if (!bytes || bytes->size() > LinuxReadings::maxFileBytes) {
        return std::nullopt;
    }
    return std::string(trimmedReading(
        std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size())));
}

std::optional<std::int64_t> readSupplyNumber(Files &files, const Path &file) {
    const std::optional<std::string> text = readSupplyFile(files, file);
    return text ? wholeNumber<std::int64_t>(*text) : std::nullopt;
}

} // namespace

std::vector<PowerSourceDescription> LinuxReadings::powerSources() {
    const Path folder = options_.sysRoot / "class" / "power_supply";
    Result<std::vector<DirEntry>> entries = files_.list(folder);
    if (!entries) {
        return {};
    }
    std::vector<PowerSourceDescription> batteries;
    bool onCharger = false;
    for (const DirEntry &entry : *entries) {
        const Path supply = folder / entry.rawName;
        const std::optional<std::string> type = readSupplyFile(files_, supply / "type");
        if (!type) {
            continue;
        }
        if (*type == "Mains" || *type == "USB") {
            onCharger = onCharger || readSupplyNumber(files_, supply / "online") == 1;
            continue;
        }
        if (*type != "Battery") {
            continue;
        }
        const std::optional<std::string> scope = readSupplyFile(files_, supply / "scope");
        if (scope && *scope != "System") {
            continue;
        }
        PowerSourceDescription battery{.type = "InternalBattery"};
        if (const auto present = readSupplyNumber(files_, supply / "present")) {
            battery.isPresent = *present == 1;
        }
        // Drivers report energy (µWh) or charge (µAh), some only a percentage.
        for (const auto &[now, full] :
             {std::pair{"energy_now", "energy_full"}, std::pair{"charge_now", "charge_full"}}) {
            const auto current = readSupplyNumber(files_, supply / now);
            const auto maximum = current ? readSupplyNumber(files_, supply / full) : std::nullopt;
            if (current && maximum) {
                battery.currentCapacity = current;
                battery.maxCapacity = maximum;
                break;
            }
        }
        if (!battery.currentCapacity) {
            if (const auto capacity = readSupplyNumber(files_, supply / "capacity")) {
                battery.currentCapacity = capacity;
                battery.maxCapacity = 100;
            }
        }
        if (const auto status = readSupplyFile(files_, supply / "status")) {
            battery.isCharging = *status == "Charging";
            battery.isCharged = *status == "Full";
        }
        batteries.push_back(std::move(battery));
    }
    for (PowerSourceDescription &battery : batteries) {
        battery.powerSourceState = onCharger ? "AC Power" : "Battery Power";
    }
    return batteries;
}

std::optional<ProcessorTicks> LinuxReadings::processorTicks() {
    Result<Bytes> bytes = files_.read(options_.procRoot / "stat", maxFileBytes);
    if (!bytes) {
        return std::nullopt;
    }
    // The summed line comes first; a truncated read still holds it whole.
    std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view line = text.substr(0, lineEnd);
    if (!line.starts_with("cpu ")) {
        return std::nullopt;
    }
    line.remove_prefix(4);
    std::array<std::uint64_t, 7> fields{};
    for (std::uint64_t &field : fields) {
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        const std::size_t end = std::min(line.find(' '), line.size());
        const auto value = wholeNumber<std::uint64_t>(line.substr(0, end));
        if (!value) {
            return std::nullopt;
        }
        field = *value;
        line.remove_prefix(end);
    }
    const RawTicks raw{.user = fields[0],
                       .nice = fields[1],
                       .system = fields[2],
                       .irq = fields[5],
                       .softirq = fields[6],
                       .idle = fields[3],
                       .iowait = fields[4]};
    if (!lastRaw_) {
        ticks_ =
            ProcessorTicks{.user = static_cast<std::uint32_t>(raw.user),
                           .system = static_cast<std::uint32_t>(raw.system + raw.irq + raw.softirq),
                           .idle = static_cast<std::uint32_t>(raw.idle + raw.iowait),
                           .nice = static_cast<std::uint32_t>(raw.nice)};
    } else {
        const RawTicks &last = *lastRaw_;
        ticks_.user += forwardStep(last.user, raw.user);
        ticks_.nice += forwardStep(last.nice, raw.nice);
        ticks_.system += forwardStep(last.system, raw.system) + forwardStep(last.irq, raw.irq) +
                         forwardStep(last.softirq, raw.softirq);
        ticks_.idle += forwardStep(last.idle, raw.idle) + forwardStep(last.iowait, raw.iowait);
    }
    lastRaw_ = raw;
    return ticks_;
}

std::optional<MemoryFigures> LinuxReadings::memory() {
    Result<Bytes> bytes = files_.read(options_.procRoot / "meminfo", maxFileBytes);
    if (!bytes) {
        return std::nullopt;
    }
    std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> available;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        if (value.ends_with(" kB")) {
            value.remove_suffix(3);
        }
        if (key == "MemTotal") {
            total = wholeNumber<std::uint64_t>(value);
        } else if (key == "MemAvailable") {
            available = wholeNumber<std::uint64_t>(value);
        }
    }
    if (!total || !available) {
        return std::nullopt;
    }
    return MemoryFigures{.totalKiB = *total, .availableKiB = std::min(*available, *total)};
}

bool LinuxReadings::isPowerSupplyNotice(std::span<const std::uint8_t> message) {
    const std::string_view text(reinterpret_cast<const char *>(message.data()), message.size());
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        if (text.substr(start, end - start) == powerSupplyField) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

int LinuxReadings::openUeventSocket() {
    const int fd =
        socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) {
        return -1;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Group 1 carries the kernel's own messages; udev's rebroadcasts are left out.
    address.nl_groups = 1;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Takes every waiting message; true when one of them may have changed the power state.
bool drainNotices(int fd) {
    bool relevant = false;
    std::array<std::uint8_t, 8192> buffer{};
    for (;;) {
        sockaddr_nl sender{};
        socklen_t senderSize = sizeof(sender);
        const ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&sender), &senderSize);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // ENOBUFS: messages were dropped, any of which may have been about power.
            return relevant || errno == ENOBUFS;
        }
        if (got == 0) {
            return relevant;
        }
        // Only the kernel (port 0) speaks for the machine; another process could send anything.
        if (senderSize == sizeof(sender) && sender.nl_family == AF_NETLINK && sender.nl_pid != 0) {
            continue;
        }
        if (LinuxReadings::isPowerSupplyNotice(
                std::span(buffer.data(), static_cast<std::size_t>(got)))) {
            relevant = true;
        }
    }
}

} // namespace

Subscription LinuxReadings::observePower(std::function<void()> changed) {
    auto watch = std::make_shared<PowerWatch>();
    watch->changed = std::move(changed);
    watch->last = powerSources();
    std::weak_ptr<PowerWatch> weak = watch;
    // Copied before the call: the callback may end the subscription it came from.
    auto passOn = [](PowerWatch &state) {
        if (auto call = state.changed) {
            call();
        }
    };
    watch->fd = options_.openNotices ? options_.openNotices() : openUeventSocket();
    if (watch->fd >= 0) {
        watch->readable = loop_.watchReadable(watch->fd, [this, weak, passOn] {
            auto state = weak.lock();
            if (!state || state->fd < 0 || !drainNotices(state->fd)) {
                return;
            }
            state->last = powerSources();
            passOn(*state);
        });
    }
    watch->poll = loop_.startRepeating(pollInterval, 1.0, [this, weak, passOn] {
        auto state = weak.lock();
        if (!state || !state->changed) {
            return;
        }
        std::vector<PowerSourceDescription> now = powerSources();
        if (now == state->last) {
            return;
        }
        state->last = std::move(now);
        passOn(*state);
    });
    return Subscription([watch] {
        watch->readable.reset();
        watch->poll.stop();
        watch->changed = nullptr;
        if (watch->fd >= 0) {
            close(watch->fd);
            watch->fd = -1;
        }
    });
}

} // namespace moorlane::platform
