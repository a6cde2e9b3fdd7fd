/*
 * Reads power, processor, memory, device and network state from sysfs, procfs and getifaddrs, and
 * reports power changes through the main loop. File text goes through small parsers that yield
 * nothing for unreadable or malformed input, so a missing reading leaves a field or a result out.
 * processorTicks keeps the last raw counters and its running totals between calls, so its result
 * depends on earlier calls. observePower puts two triggers, kernel notices and a repeating timer,
 * around the same powerSources reading; both share one PowerWatch, which the returned subscription
 * tears down.
 */
#include "platform/linux/LinuxReadings.h"

#include "foundation/Unicode.h"
#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace moorlane::platform {

namespace {

constexpr std::string_view powerSupplyField = "SUBSYSTEM=power_supply";

// sysfs ends its values with a newline, so "Battery\n" must lose it before it can be compared by
// equality. The result points into the caller's text and lives no longer than it.
std::string_view trimmedReading(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The entire text must be the number: "57" gives 57, while "57%", " 57", an empty text or a value
// too large for Number gives nothing.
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
    // From 100 to 90 adds 0; the plain difference cut to 32 bits would add 4294967286.
    return later > earlier ? static_cast<std::uint32_t>(later - earlier) : 0;
}

// State of one observePower call, owned by its subscription and reached by the loop's callbacks
// through weak pointers. A poll compares its reading with last; fd stays -1 when no notice socket
// could be opened, and polling then works alone.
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

// Asks for one byte over the limit, so that an oversized file shows itself and is refused rather
// than having its cut head taken for the value.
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

// An unreadable folder gives an empty list, the same as a machine without batteries. A charger is
// a supply of its own and may be listed after the batteries, so its state is gathered over the
// whole listing and written into each battery at the end.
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
        // A battery without a scope file counts as the machine's own. Those of attached devices
        // carry the scope Device, which registryEntries looks for.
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
            // Both figures must come from the same pair, since energy and charge do not divide by
            // each other: 30000000 of 50000000 µWh is 60 percent. A pair with one half missing is
            // passed over for the next, and last for the percentage out of 100.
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

// Returns running totals: the first call seeds them from the kernel's counters, later calls add
// the forward steps. They wrap at 32 bits, so compare two results by unsigned difference. A failed
// read or parse leaves the totals and the last raw counters untouched.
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
    // The kernel's order is user, nice, system, idle, iowait, irq, softirq; later columns are
    // ignored and fewer than seven give no reading. On a first call "cpu  100 5 50 800 20 3 2 0"
    // gives user 100, nice 5, system 50 + 3 + 2 = 55 and idle 800 + 20 = 820.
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
        // Each counter is stepped before summing: with the step of the sum, an iowait that fell by
        // 10 would swallow 10 ticks of real idle time.
        ticks_.idle += forwardStep(last.idle, raw.idle) + forwardStep(last.iowait, raw.iowait);
    }
    lastRaw_ = raw;
    return ticks_;
}

// Needs both MemTotal and MemAvailable, in whatever order they come. "MemTotal:   16384 kB" loses
// its spaces and unit and gives 16384.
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
        // A last line without a newline makes end the size of the text; the minimum keeps the cut
        // from going past it.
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
    // Clamped so that total minus available cannot wrap below zero.
    return MemoryFigures{.totalKiB = *total, .availableKiB = std::min(*available, *total)};
}

// Answers two class names from sysfs, one with graphics cards and one with HID device batteries.
// Another name, or a folder that cannot be listed, gives an empty list.
std::vector<RawValue::Dictionary> LinuxReadings::registryEntries(std::string_view className) {
    std::vector<RawValue::Dictionary> entries;
    if (className == "IOAccelerator") {
        const Path folder = options_.sysRoot / "class" / "drm";
        auto cards = files_.list(folder);
        if (!cards) {
            return entries;
        }
        for (const DirEntry &card : *cards) {
            // "card0" is a device; "card0-eDP-1" one of its connectors.
            const std::string_view name = card.rawName;
            // The length test is for the bare name "card", which the digit search would let
            // through because nothing follows position 4.
            if (!name.starts_with("card") || name.size() == 4 ||
                name.find_first_not_of("0123456789", 4) != std::string_view::npos) {
                continue;
            }
            RawValue::Dictionary entry;
            if (const auto busy = readSupplyNumber(files_, folder / card.rawName / "device" /
                                                               "gpu_busy_percent")) {
                entry.emplace("PerformanceStatistics",
                              RawValue::Dictionary{{"Device Utilization %", *busy}});
            }
            // A card without a utilization reading still gets an entry, left empty.
            entries.push_back(std::move(entry));
        }
    } else if (className == "AppleDeviceManagementHIDEventService") {
        const Path folder = options_.sysRoot / "class" / "power_supply";
        auto supplies = files_.list(folder);
        if (!supplies) {
            return entries;
        }
        for (const DirEntry &supply : *supplies) {
            const std::string_view name = supply.rawName;
            constexpr std::string_view prefix = "hid-", suffix = "-battery";
            // The length test keeps the two ends from overlapping: "hid-battery" has 11
            // characters, passes both name checks by sharing a dash, and would make the length of
            // unique, 11 - 4 - 8, wrap below zero. A missing scope also skips the supply, so a
            // battery that powerSources accepts is not listed here too.
            if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
                name.size() < prefix.size() + suffix.size() ||
                readSupplyFile(files_, folder / supply.rawName / "scope") != "Device") {
                continue;
            }
            RawValue::Dictionary entry;
            if (const auto device =
                    readSupplyFile(files_, folder / supply.rawName / "device" / "uevent")) {
                // HID_ID=<bus>:<vendor>:<product>; bus 0005 is Bluetooth, 0003 USB.
                const std::size_t at = device->find("HID_ID=");
                // The match must begin a line, or the tail of a longer key could pass for it.
                // "HID_ID=0005:00001234:00005678" gives "0005", the four characters after the
                // key's seven.
                if (at != std::string::npos && (at == 0 || (*device)[at - 1] == '\n')) {
                    const std::string bus = device->substr(at + 7, 4);
                    entry.emplace("Transport", bus == "0005"   ? "Bluetooth"
                                               : bus == "0003" ? "USB"
                                                               : "Other");
                }
            }
            if (const auto model = readSupplyFile(files_, folder / supply.rawName / "model_name")) {
                entry.emplace("Product", unicode::repairUtf8(*model));
            }
            const std::string_view unique =
                name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            if (!unique.empty()) {
                entry.emplace("SerialNumber", unicode::repairUtf8(unique));
            }
            if (const auto capacity =
                    readSupplyNumber(files_, folder / supply.rawName / "capacity")) {
                entry.emplace("BatteryPercent", *capacity);
            }
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

// getifaddrs yields an item per address, so an interface with an IPv4 and an IPv6 address appears
// twice under one name. Names and addresses are copied out because freeifaddrs releases the whole
// list.
std::vector<LinuxReadings::InterfaceEntry> LinuxReadings::systemInterfaces() {
    std::vector<InterfaceEntry> entries;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        return entries;
    }
    for (const ifaddrs *item = list; item != nullptr; item = item->ifa_next) {
        InterfaceEntry entry{.name = item->ifa_name ? item->ifa_name : "",
                             .up = (item->ifa_flags & IFF_UP) != 0,
                             .loopback = (item->ifa_flags & IFF_LOOPBACK) != 0,
                             .address = std::nullopt};
        if (item->ifa_addr != nullptr) {
            // The size of the structure behind ifa_addr depends on its family, and copying a full
            // sockaddr_storage could read past it. For other families the generic head is enough:
            // interfaceAddresses looks at their family and drops them.
            const std::size_t size = item->ifa_addr->sa_family == AF_INET6  ? sizeof(sockaddr_in6)
                                     : item->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in)
                                                                            : sizeof(sockaddr);
            sockaddr_storage storage{};
            std::memcpy(&storage, item->ifa_addr, size);
            entry.address = storage;
        }
        entries.push_back(std::move(entry));
    }
    freeifaddrs(list);
    return entries;
}

std::vector<InterfaceAddress> LinuxReadings::interfaceAddresses() {
    std::vector<InterfaceAddress> addresses;
    const auto entries = options_.listInterfaces ? options_.listInterfaces() : systemInterfaces();
    for (const InterfaceEntry &entry : entries) {
        if (!entry.up || entry.loopback || !entry.address) {
            continue;
        }
        const int family = entry.address->ss_family;
        if (family != AF_INET && family != AF_INET6) {
            continue;
        }
        std::array<char, 1025> host{};
        // NI_NUMERICHOST formats the address itself without asking a name server, so this does not
        // wait on the network. An address that cannot be formatted is dropped and the rest are
        // kept.
        if (getnameinfo(reinterpret_cast<const sockaddr *>(&*entry.address),
                        family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6), host.data(),
                        host.size(), nullptr, 0, NI_NUMERICHOST) != 0) {
            continue;
        }
        addresses.push_back(
            {unicode::repairUtf8(entry.name), unicode::repairUtf8(std::string_view(host.data()))});
    }
    return addresses;
}

// Splits the message at NUL bytes and compares whole fields, so a device path or longer value that
// merely contains the text does not match. A last field without a NUL ends where the message does.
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

// The descriptor is the caller's to close. On -1 observePower goes on with polling alone.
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
        // An empty queue ends here with EAGAIN, the usual way out, so a burst of notices from one
        // plug event gives a single answer.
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

// A relevant notice is passed on without comparing readings, a poll only when its reading differs
// from the last. The callbacks use this object directly, so the subscription must end before the
// object is destroyed.
Subscription LinuxReadings::observePower(std::function<void()> changed) {
    auto watch = std::make_shared<PowerWatch>();
    watch->changed = std::move(changed);
    watch->last = powerSources();
    // The watch owns the subscription and the timer that hold these callbacks; a shared pointer
    // inside them would form a cycle and keep the watch alive.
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
            // Stored before the call, so that the next poll does not report the same change again.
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
        // Watching stops before the descriptor is closed, since its number may be reused at once.
        // Clearing changed and setting fd to -1 silences a callback that already holds the watch.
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
