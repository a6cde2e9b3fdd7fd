// The application's clock for budgets and deadlines: monotonic seconds of the installed platform.
//
//     const double start = AppClock::now();
#pragma once

namespace moorlane {

class AppClock {
  public:
    AppClock() = delete;

    static double now();
};

} // namespace moorlane
