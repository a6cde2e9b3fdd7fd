/*
 * Checks LinuxClock against the system it reads: its clocks against each other and std::time, its
 * time zone name against TZ. TZ belongs to the whole process, so the zone tests change it only
 * through a scoped guard that restores it.
 */
#include "platform/linux/LinuxClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(LinuxClock, ClocksReadTheirSources) {
    const LinuxClock clock;
    const double monotonic = clock.monotonic();
    EXPECT_GE(clock.monotonic(), monotonic);
    EXPECT_GE(clock.uptime(), monotonic);
    EXPECT_GE(clock.continuous(), monotonic); // boot time includes sleep
    EXPECT_NEAR(clock.wall(), static_cast<double>(std::time(nullptr)), 2.0);
}

// Sets TZ for one scope and puts the old value back.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char *value) {
        if (const char *old = std::getenv("TZ")) {
            // Copied into a string, because the setenv below may invalidate the pointer getenv
            // returned.
            previous_ = old;
        }
        setenv("TZ", value, 1);
    }
    ~ScopedTimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

  private:
    std::optional<std::string> previous_;
};

TEST(LinuxClock, TimeZoneNamesComeFromTz) {
    const LinuxClock clock;
    struct Case {
        const char *tz;
        const char *name;
    };
    // A leading colon and the zoneinfo directory are both legal in TZ, and neither may appear in
    // the reported name.
    for (const Case c :
         {Case{"Europe/Berlin", "Europe/Berlin"}, Case{":America/New_York", "America/New_York"},
          Case{"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"}}) {
        ScopedTimeZone zone(c.tz);
        EXPECT_EQ(clock.timeZone(), c.name) << c.tz;
    }
    ScopedTimeZone empty("");
    EXPECT_FALSE(clock.timeZone().empty()); // from the system, else "UTC"
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
