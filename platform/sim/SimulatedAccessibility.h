// Accessibility on the simulated desktop: no assistive technology listens, so announcements are
// kept and logged under "accessibility" as "announce" {text, priority}.
//
//     platform.accessibility->announce("Docks hidden", AnnouncementPriority::high);
//     accessibility.announcements();   // {{"Docks hidden", 90}}
#pragma once

#include "platform/access/Accessibility.h"

#include <vector>

namespace moorlane::platform::sim {

class CallLog;

class SimulatedAccessibility final : public Accessibility {
  public:
    struct Announcement {
        std::string text;
        int priority = 0;
        friend bool operator==(const Announcement &, const Announcement &) = default;
    };

    // The log must outlive it.
    explicit SimulatedAccessibility(CallLog &log) : log_(log) {}

    void announce(const std::string &text, int priority) override;
    const std::vector<Announcement> &announcements() const { return announcements_; }

  private:
    CallLog &log_;
    std::vector<Announcement> announcements_;
};

} // namespace moorlane::platform::sim
