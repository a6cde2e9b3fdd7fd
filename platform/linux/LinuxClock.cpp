#include "platform/linux/LinuxClock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace moorlane::platform {

namespace {

double secondsOf(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// "Europe/Berlin" out of ".../zoneinfo/Europe/Berlin"; the text itself when it
// names no zoneinfo file.
std::string zoneName(std::string_view text) {
    constexpr std::string_view marker = "zoneinfo/";
    if (const auto at = text.rfind(marker); at != std::string_view::npos) {
        text.remove_prefix(at + marker.size());
    }
    return std::string(text);
}

} // namespace

double LinuxClock::monotonic() const { return secondsOf(CLOCK_MONOTONIC); }
double LinuxClock::uptime() const { return secondsOf(CLOCK_MONOTONIC); }
double LinuxClock::continuous() const { return secondsOf(CLOCK_BOOTTIME); }
double LinuxClock::wall() const { return secondsOf(CLOCK_REALTIME); }

std::string LinuxClock::timeZone() const {
    if (const char *tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string_view text(tz);
        if (text.front() == ':') {
            text.remove_prefix(1);
        }
        if (!text.empty()) {
            return zoneName(text);
        }
    }
    std::array<char, 4096> target{};
    const ssize_t length = readlink("/etc/localtime", target.data(), target.size() - 1);
    if (length > 0) {
        return zoneName(std::string_view(target.data(), static_cast<std::size_t>(length)));
    }
    // Opened close-on-exec, as every descriptor here: a child started by
    // another thread meanwhile must not inherit it.
    const int file = open("/etc/timezone", O_RDONLY | O_CLOEXEC);
    if (file >= 0) {
        std::array<char, 256> text{};
        ssize_t count;
        do {
            count = read(file, text.data(), text.size());
        } while (count < 0 && errno == EINTR);
        close(file);
        const std::string_view contents(text.data(),
                                        count > 0 ? static_cast<std::size_t>(count) : 0);
        const std::string_view line = contents.substr(0, contents.find('\n'));
        // A line that fills the whole buffer may go on beyond it: too long.
        if (!line.empty() && line.size() < text.size()) {
            return std::string(line);
        }
    }
    return "UTC";
}

} // namespace moorlane::platform
