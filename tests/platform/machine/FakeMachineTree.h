// A machine's /sys and /proc as a test lays them out in its own temporary folder, for
// LinuxReadings to read.
//
//     FakeMachineTree tree;
//     tree.supply("BAT0", {{"type", "Battery"}, {"energy_now", "50"}, {"energy_full", "80"}});
//     tree.stat(100, 0, 50, 800);
//     LinuxReadings readings(files, loop, tree.options());
#pragma once

#include "platform/linux/LinuxReadings.h"
#include "tests/platform/TemporaryFolder.h"

#include <cstdint>
#include <map>
#include <string>

namespace moorlane::platform {

class FakeMachineTree {
  public:
    // Each file holds its value and a newline, as the kernel writes them.
    void supply(const std::string &name, const std::map<std::string, std::string> &files) const {
        folder_.folder("sys/class/power_supply/" + name);
        for (const auto &[file, value] : files) {
            folder_.write("sys/class/power_supply/" + name + "/" + file, value + "\n");
        }
    }
    void stat(std::uint64_t user, std::uint64_t nice, std::uint64_t system, std::uint64_t idle,
              std::uint64_t iowait = 0, std::uint64_t irq = 0, std::uint64_t softirq = 0,
              std::uint64_t steal = 0) const {
        folder_.write("proc/stat", "cpu  " + std::to_string(user) + " " + std::to_string(nice) +
                                       " " + std::to_string(system) + " " + std::to_string(idle) +
                                       " " + std::to_string(iowait) + " " + std::to_string(irq) +
                                       " " + std::to_string(softirq) + " " + std::to_string(steal) +
                                       " 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 12345\n");
    }
    void meminfo(std::uint64_t totalKiB, std::uint64_t availableKiB) const {
        folder_.write("proc/meminfo", "MemTotal:       " + std::to_string(totalKiB) +
                                          " kB\nMemFree:          1000 kB\nMemAvailable:   " +
                                          std::to_string(availableKiB) +
                                          " kB\nBuffers:          2000 kB\n");
    }
    LinuxReadings::Options options(std::function<int()> openNotices = [] { return -1; }) const {
        return {.sysRoot = folder_ / "sys",
                .procRoot = folder_ / "proc",
                .openNotices = std::move(openNotices)};
    }
    const TemporaryFolder &folder() const { return folder_; }

  private:
    TemporaryFolder folder_;
};

} // namespace moorlane::platform
