// The one clock behind the faces of information tiles. For every widget kind shown on some tile
// it computes the face, keeps the last one per kind, wakes with one timer at the earliest moment
// any shown face can change, and tells its owner whether tiles must be rebuilt (`onChange`) or
// only redrawn in place (`onLoadChange`). It also owns the application's one countdown and the
// switch that reveals local network addresses. Weather and shelf tiles take their faces from
// their own stores.
//
//     auto ticker = WidgetTicker::system();                  // over the installed platform
//     ticker->onChange = [weak] { ... rebuild the panels ... };
//     ticker->update({DockWidget::clock, DockWidget::cpu}, true);
//     WidgetFace face = ticker->face(DockWidget::cpu);       // cached while running
//
// The hooks are queued on the main loop, at most one of each per turn, and a queued rebuild
// absorbs a redraw; they are never called from inside a refresh. Every timer, observer and
// queued block holds the ticker weakly. The countdown runs on the continuous clock, so it counts
// through sleep; faces are read at the wall time.
//
// Main thread only.
#pragma once

#include "core/model/DockWidget.h"
#include "core/widgets/LocaleFormat.h"
#include "core/widgets/SystemLoad.h"
#include "core/widgets/WidgetFace.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/WorkItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class MainLoop;
class SystemEvents;
} // namespace platform

class AIUsageSource;
class InformationWidgetSource;
class PowerSource;
class SystemLoadSource;

// The locale and calendar in which faces are written, asked anew at every refresh.
struct WidgetLocale {
    std::string locale;
    CalendarSetting calendar;

    bool operator==(const WidgetLocale &) const = default;
};

class WidgetTicker : public std::enable_shared_from_this<WidgetTicker> {
  public:
    struct Sources {
        std::unique_ptr<PowerSource> power;
        std::unique_ptr<SystemLoadSource> load;
        std::unique_ptr<AIUsageSource> usage;
        std::unique_ptr<InformationWidgetSource> information;
    };
    struct Environment {
        // Null events: no clock, time-zone, day, locale or wake observers.
        platform::MainLoop *loop = nullptr;
        platform::SystemEvents *events = nullptr;
        // Wall time in Unix seconds.
        std::function<double()> now;
        // Seconds that keep counting while the machine sleeps.
        std::function<double()> elapsedTime;
        std::function<WidgetLocale()> locale;
    };

    static constexpr double initialCountdown = 300;
    static constexpr std::int64_t maxCountdownMinutes = 1440;

    // Every source and every function of the environment must be set; the loop outlives the
    // ticker.
    static std::shared_ptr<WidgetTicker> make(Sources sources, Environment environment);
    // A ticker over the installed platform's readings, files, clock and events; null while the
    // platform has no main loop or readings. The dock manager makes the application's one.
    static std::shared_ptr<WidgetTicker> system();
    // The session's locale for dates and numbers: the first of LC_ALL, LC_TIME and LANG that is
    // set, without encoding or modifier ("de_DE.UTF-8@euro" gives "de_DE"; "C" and "POSIX" give
    // "en_US_POSIX"), in the given time zone.
    static WidgetLocale environmentLocale(const std::map<std::string, std::string> &environment,
                                          std::string timeZone);
    // The locale of this process's environment, as environmentLocale reads it.
    static std::string sessionLocale();

    struct Token {};
    WidgetTicker(Token, Sources sources, Environment environment);
    ~WidgetTicker();
    WidgetTicker(const WidgetTicker &) = delete;
    WidgetTicker &operator=(const WidgetTicker &) = delete;

    // A face changed whose tiles must be rebuilt.
    std::function<void()> onChange;
    // Only faces that update in place changed.
    std::function<void()> onLoadChange;

    // The kinds on the owner's tiles and whether faces should stay live; called whenever the
    // owner recomputes its poll conditions.
    void update(const std::set<DockWidget> &shown, bool active);
    void stop();
    WidgetFace face(DockWidget kind);

    // Pauses a running countdown, else starts or resumes it (a finished one from its length).
    void toggleCountdown();
    void resetCountdown();
    // Between 1 and 1,440 minutes; anything else is ignored. Runs at once.
    void startCountdown(std::int64_t minutes);
    void setLocalAddressesEnabled(bool enabled);

    bool localAddressesEnabled() const { return localAddressesEnabled_; }
    bool countdownRunning() const;
    // The remaining time, rounded up to whole seconds.
    std::int64_t countdownShownSeconds() const;
    InformationWidgetSource &information() { return *information_; }
    bool isRunning() const { return isRunning_; }
    // While running with a CPU tile shown, until the load was read twice: the first reading only
    // sets the baseline that the CPU figure is counted from.
    bool awaitingFirstReadings() const;
    // Whether a wake-up is pending, and the delay in seconds it was set with.
    bool hasTimer() const { return timer_.pending(); }
    std::optional<double> timerDelay() const { return hasTimer() ? timerDelay_ : std::nullopt; }

  private:
    void start();
    void syncPowerObservation();
    void refresh();
    void schedule();
    double remaining() const;
    WidgetFace compute(DockWidget kind, double at, const std::optional<SystemLoadReading> &load,
                       const WidgetLocale &locale);
    std::optional<WidgetFace> informationFace(DockWidget kind, const WidgetLocale &locale);
    void queueHook(bool rebuild);

    std::unique_ptr<PowerSource> power_;
    std::unique_ptr<SystemLoadSource> load_;
    std::unique_ptr<AIUsageSource> usage_;
    std::unique_ptr<InformationWidgetSource> information_;
    Environment environment_;

    bool localAddressesEnabled_ = false;
    double countdownDuration_ = initialCountdown;
    double countdownRemaining_ = initialCountdown;
    std::optional<double> countdownDeadline_;
    std::map<DockWidget, WidgetFace> faces_;
    std::set<DockWidget> shown_;
    bool isRunning_ = false;
    bool observingPower_ = false;
    platform::WorkItem timer_;
    std::optional<double> timerDelay_;
    std::vector<platform::Subscription> observers_;
    bool changePending_ = false;
    bool loadChangePending_ = false;
    // The load source's readings so far, counted up to 2 (each moves its CPU baseline).
    int loadReadings_ = 0;
};

} // namespace moorlane
