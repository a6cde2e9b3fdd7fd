// Scrolling turned into steps: one sample per scroll event, a step of +1 or -1 once 40 points
// of vertical scrolling have gathered in one direction (a wheel notch steps at once), never two
// steps within 0.12 s. A pause of more than 0.5 s, a gesture's start or end, or a change of
// direction drops what was gathered.
//
//     ScrollStepper stepper;
//     const int step = stepper.feed({.deltaY = -4, .precise = true, .time = event.timestamp});
//
// A value owned by its caller (the bar's tab scrolling, the window features).
#pragma once

namespace moorlane {

struct ScrollSample {
    double deltaX = 0;
    double deltaY = 0;
    // Pixel deltas (trackpad, smooth mouse); false for a notched wheel.
    bool precise = false;
    // A gesture begins (or may begin), or ends (or is cancelled), with this sample.
    bool began = false;
    bool ended = false;
    // Part of the momentum that follows a gesture.
    bool momentum = false;
    // The device inverts the scrolling direction.
    bool inverted = false;
    // Seconds.
    double time = 0;
    bool operator==(const ScrollSample &) const = default;
};

class ScrollStepper {
  public:
    static constexpr double pointsPerStep = 40;
    static constexpr double minimumInterval = 0.12;
    static constexpr double staleAfter = 0.5;

    // Nothing gathered; the last step and sample long ago.
    ScrollStepper();
    // -1, 0 or +1.
    int feed(const ScrollSample &sample);
    // Drops the gathered distance; the times stay.
    void reset() { accumulated_ = 0; }
    double accumulated() const { return accumulated_; }

  private:
    double accumulated_ = 0;
    double lastStep_;
    double lastSample_;
};

} // namespace moorlane
