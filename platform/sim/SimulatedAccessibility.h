// Accessibility on the simulated desktop: no assistive technology listens, so announcements and
// notices are kept in order and logged under "accessibility": "announce" {text, priority} and
// "post" {notification, identifier}. A notice keeps what the element said at the moment it was
// posted, since the element may be gone by the time a test reads it; sim::AssistiveClient reads
// both lists as a screen reader would hear them.
//
//     platform.accessibility->announce("Docks hidden", AnnouncementPriority::high);
//     accessibility.announcements();   // {{"Docks hidden", 90}}
//     platform.accessibility->post(tile, AccessibleNotification::valueChanged);
//     accessibility.notices().back().value;   // the tile's value when it was posted
//     accessibility.setDisplayOption(DisplayOption::reduceMotion, true);   // posts the notice
//
// The display options start off. Setting one to another value posts
// SystemEvent::accessibilityDisplayOptionsChanged to the events given, once per change, and logs
// "displayOption" {name, value}; setting the value it has changes nothing.
#pragma once

#include "platform/access/Accessibility.h"

#include <array>
#include <cstddef>
#include <vector>

namespace moorlane::platform {
class SystemEvents;
}

namespace moorlane::platform::sim {

class CallLog;

enum class DisplayOption {
    reduceMotion,
    increaseContrast,
    reduceTransparency,
    differentiateWithoutColor
};

class SimulatedAccessibility final : public Accessibility {
  public:
    struct Announcement {
        std::string text;
        int priority = 0;
        friend bool operator==(const Announcement &, const Announcement &) = default;
    };
    struct Notice {
        AccessibleNotification notification = AccessibleNotification::layoutChanged;
        AccessibleRole role = AccessibleRole::group;
        std::string identifier{};
        std::optional<std::string> label{};
        AccessibleValue value{};
        friend bool operator==(const Notice &, const Notice &) = default;
    };

    // The log and the events (when given) must outlive it.
    explicit SimulatedAccessibility(CallLog &log, SystemEvents *events = nullptr)
        : log_(log), events_(events) {}

    void announce(const std::string &text, int priority) override;
    void post(AccessibleElement &element, AccessibleNotification notification) override;
    const std::vector<Announcement> &announcements() const { return announcements_; }
    const std::vector<Notice> &notices() const { return notices_; }
    // Off until a test turns it on.
    bool voiceOverRunning() const override { return voiceOverRunning_; }
    void setVoiceOverRunning(bool running) { voiceOverRunning_ = running; }

    bool reduceMotion() const override { return option(DisplayOption::reduceMotion); }
    bool increaseContrast() const override { return option(DisplayOption::increaseContrast); }
    bool reduceTransparency() const override { return option(DisplayOption::reduceTransparency); }
    bool differentiateWithoutColor() const override {
        return option(DisplayOption::differentiateWithoutColor);
    }
    void setDisplayOption(DisplayOption option, bool on);

  private:
    bool option(DisplayOption option) const { return options_[static_cast<std::size_t>(option)]; }

    CallLog &log_;
    SystemEvents *events_;
    std::array<bool, 4> options_{};
    std::vector<Announcement> announcements_;
    std::vector<Notice> notices_;
    bool voiceOverRunning_ = false;
};

} // namespace moorlane::platform::sim
