// The machine's readings from the kernel's own files: batteries and chargers from
// `class/power_supply` under /sys, processor ticks from the "cpu" line of /proc/stat, memory from
// /proc/meminfo, and power notices from the kernel's uevents.
//
//     LinuxReadings readings(files, loop);                           // the live machine
//     LinuxReadings faked(files, loop, {.sysRoot = tree / "sys", .procRoot = tree / "proc"});
//
// Every file goes through Files::read with a 4 KiB cap. A battery counts when its type is
// "Battery" and its scope is absent or "System" (a mouse's battery has the scope "Device"); its
// capacities are energy_now and energy_full, else charge_now and charge_full, else capacity out of
// 100. The machine is on the charger while a "Mains" or "USB" supply is online.
//
// The kernel's counters are 64-bit and iowait may step back; the ticks handed out are this
// object's own 32-bit counters, to which each reading adds only the forward steps. Idle time
// counts iowait, system time counts irq and softirq, and steal is left out.
//
// Graphics processors are the `class/drm` cards with `device/gpu_busy_percent`; the batteries of
// input devices are the `hid-<unique id>-battery` supplies with the scope "Device", whose HID
// parent on bus 0005 makes them Bluetooth, the unique id standing for the serial number.
// Addresses come from getifaddrs, as getnameinfo writes them numerically.
//
// Power notices come from a NETLINK_KOBJECT_UEVENT socket on the main loop, taking only messages
// the kernel sent about a power supply. Where the socket cannot be had (a container may not
// deliver uevents), a poll every 60 s still passes on a changed reading, and only a changed one.
#pragma once

#include "foundation/Path.h"
#include "platform/machine/SystemReadings.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <sys/socket.h>

namespace moorlane::platform {

class Files;
class MainLoop;

class LinuxReadings final : public SystemReadings {
  public:
    // One entry of the system's interface list.
    struct InterfaceEntry {
        std::string name;
        bool up = false;
        bool loopback = false;
        std::optional<sockaddr_storage> address;
    };

    struct Options {
        Path sysRoot = "/sys";
        Path procRoot = "/proc";
        // Opens the notice socket: a descriptor this object then owns, or -1 for none. Unset,
        // the kernel's uevent socket is opened.
        std::function<int()> openNotices{};
        // The interface list; unset, getifaddrs.
        std::function<std::vector<InterfaceEntry>()> listInterfaces{};
    };

    // How often the power state is read in case a notice was missed.
    static constexpr double pollInterval = 60.0;
    static constexpr std::size_t maxFileBytes = 4096;

    LinuxReadings(Files &files, MainLoop &loop);
    LinuxReadings(Files &files, MainLoop &loop, Options options);
    ~LinuxReadings() override;
    LinuxReadings(const LinuxReadings &) = delete;
    LinuxReadings &operator=(const LinuxReadings &) = delete;

    std::vector<PowerSourceDescription> powerSources() override;
    std::optional<ProcessorTicks> processorTicks() override;
    std::optional<MemoryFigures> memory() override;
    std::vector<RawValue::Dictionary> registryEntries(std::string_view className) override;
    std::vector<InterfaceAddress> interfaceAddresses() override;
    Subscription observePower(std::function<void()> changed) override;

    // Whether one uevent message (NUL-separated "KEY=value" fields after its header) is about a
    // power supply.
    static bool isPowerSupplyNotice(std::span<const std::uint8_t> message);
    // The kernel's uevent socket, non-blocking and close-on-exec; -1 when it cannot be had.
    static int openUeventSocket();
    static std::vector<InterfaceEntry> systemInterfaces();

  private:
    struct RawTicks {
        std::uint64_t user = 0, nice = 0, system = 0, irq = 0, softirq = 0, idle = 0, iowait = 0;
    };

    Files &files_;
    MainLoop &loop_;
    Options options_;
    std::optional<RawTicks> lastRaw_;
    ProcessorTicks ticks_;
};

} // namespace moorlane::platform
