/*
 * Keeps one cached face per tile kind and renews them in a loop of two steps. The refresh step
 * recomputes the shown kinds and queues a hook if any face differs; the schedule step then arms
 * the single timer, whose firing runs both again. System events and the countdown methods enter
 * the same loop, while power notices only refresh. Refresh has to come first, because schedule
 * looks at the cached countdown face to tell whether the end has already been shown.
 */
#include "Moorlane/widgets/WidgetTicker.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/AIUsageSource.h"
#include "Moorlane/widgets/InformationWidgetSource.h"
#include "Moorlane/widgets/PowerSource.h"
#include "Moorlane/widgets/SystemLoadSource.h"
#include "core/widgets/WidgetContent.h"
#include "core/widgets/WidgetKinds.h"
#include "platform/Platform.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/StandardPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace moorlane {

namespace {

// How long after the computed change the timer fires, so a minute-aligned clock turns just after
// the minute.
constexpr double wakeMargin = 0.05;

// Minutes are not split into hours: 65 seconds give "1:05" and a full day gives "1440:00".
std::string countdownText(std::int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

} // namespace

// The check is made once here, so the other methods use the sources and the environment's
// functions without testing them. The event hub may be null.
std::shared_ptr<WidgetTicker> WidgetTicker::make(Sources sources, Environment environment) {
    if (!sources.power || !sources.load || !sources.usage || !sources.information ||
        environment.loop == nullptr || !environment.now || !environment.elapsedTime ||
        !environment.locale) {
        throw std::invalid_argument("WidgetTicker needs every source and the environment");
    }
    // Shared ownership is required: timers and observers take weak_from_this, which would be empty
    // for a ticker not held by a shared_ptr, and their callbacks would then do nothing.
    return std::make_shared<WidgetTicker>(Token{}, std::move(sources), std::move(environment));
}

std::shared_ptr<WidgetTicker> WidgetTicker::system() {
    platform::Platform &live = platform::Platform::current();
    if (!live.mainLoop || !live.readings || !live.clock || !live.files || !live.paths) {
        return nullptr;
    }
    // The closures below keep this raw pointer, so the platform's clock has to outlive the ticker.
    platform::Clock *clock = live.clock.get();
    Sources sources{
        .power = std::make_unique<PlatformPowerSource>(*live.readings),
        .load = std::make_unique<PlatformSystemLoad>(*live.readings),
        .usage = std::make_unique<LocalAIUsageFiles>(*live.files, live.paths->home()),
        .information =
            std::make_unique<LocalInformationSource>(LocalInformationSource::over(*live.readings)),
    };
    Environment environment{
        .loop = live.mainLoop.get(),
        .events = live.systemEvents.get(),
        .now = [clock] { return clock->wall(); },
        .elapsedTime = [clock] { return clock->continuous(); },
        .locale =
            [clock] {
                std::map<std::string, std::string> variables;
                for (const char *name : {"LC_ALL", "LC_TIME", "LANG"}) {
                    if (const char *value = std::getenv(name)) {
                        variables[name] = value;
                    }
                }
                return environmentLocale(variables, clock->timeZone());
            },
    };
    return make(std::move(sources), std::move(environment));
}

WidgetLocale WidgetTicker::environmentLocale(const std::map<std::string, std::string> &environment,
                                             std::string timeZone) {
    std::string locale;
    for (const char *name : {"LC_ALL", "LC_TIME", "LANG"}) {
        // An empty variable counts as unset: with LC_ALL empty, LC_TIME missing and LANG
        // "de_DE.UTF-8", the result is "de_DE".
        if (const auto found = environment.find(name);
            found != environment.end() && !found->second.empty()) {
            locale = found->second;
            break;
        }
    }
    // Cutting comes before the comparison, so "C.UTF-8" is recognised as "C". Without a dot or at
    // sign the whole value stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        locale = "en_US_POSIX";
    }
    return {.locale = std::move(locale),
            .calendar = {.identifier = "gregorian", .timeZone = std::move(timeZone)}};
}

std::string WidgetTicker::sessionLocale() {
    std::map<std::string, std::string> variables;
    for (const char *name : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char *value = std::getenv(name)) {
            variables[name] = value;
        }
    }
    // The time zone is only a filler here, since just the locale name is returned.
    return environmentLocale(variables, "UTC").locale;
}

WidgetTicker::WidgetTicker(Token, Sources sources, Environment environment)
    : power_(std::move(sources.power)), load_(std::move(sources.load)),
      usage_(std::move(sources.usage)), information_(std::move(sources.information)),
      environment_(std::move(environment)) {}

// Safe to run during destruction because stop clears isRunning_ first, so the power step can only
// end an observation and never needs a new weak pointer.
WidgetTicker::~WidgetTicker() { stop(); }

void WidgetTicker::update(const std::set<DockWidget> &shown, bool active) {
    const bool changed = shown != shown_;
    shown_ = shown;
    if (active && !shown_.empty()) {
        if (!isRunning_) {
            start();
        } else if (changed) {
            // Reached only when the set differs. Repeated calls with the same set do nothing, so
            // they neither move the CPU baseline nor restart the timer.
            syncPowerObservation();
            refresh();
            schedule();
        }
    } else if (isRunning_) {
        stop();
    }
}

void WidgetTicker::start() {
    // Set before the steps below, because the power step and schedule both do nothing useful while
    // it is false.
    isRunning_ = true;
    if (environment_.events != nullptr) {
        using platform::SystemEvent;
        const std::weak_ptr<WidgetTicker> weak = weak_from_this();
        for (const SystemEvent event :
             {SystemEvent::systemClockChanged, SystemEvent::timeZoneChanged,
              SystemEvent::dayChanged, SystemEvent::localeChanged, SystemEvent::didWake}) {
            observers_.push_back(environment_.events->subscribe(event, [weak](const auto &) {
                if (const auto self = weak.lock(); self && self->isRunning_) {
                    self->refresh();
                    self->schedule();
                }
            }));
        }
    }
    syncPowerObservation();
    refresh();
    schedule();
}

// Cached faces and the count of load readings survive a stop, so a restart queues a hook only for
// faces that differ from the kept ones. Hooks already posted to the loop still run.
void WidgetTicker::stop() {
    timer_.cancel();
    observers_.clear();
    isRunning_ = false;
    syncPowerObservation();
}

void WidgetTicker::syncPowerObservation() {
    if (isRunning_ && shown_.contains(DockWidget::battery)) {
        if (!observingPower_) {
            const std::weak_ptr<WidgetTicker> weak = weak_from_this();
            power_->startObserving([weak] {
                if (const auto self = weak.lock()) {
                    // No new schedule is needed: the wake-up time depends on the shown kinds, the
                    // time and the countdown, not on the charge.
                    self->refresh();
                }
            });
            observingPower_ = true;
        }
    } else if (observingPower_) {
        power_->stopObserving();
        observingPower_ = false;
    }
}

// Without a deadline the stored remainder counts, which is the paused or unstarted state. A
// deadline that has passed stays set and yields 0, which is the finished state.
double WidgetTicker::remaining() const {
    if (!countdownDeadline_) {
        return countdownRemaining_;
    }
    return std::max(0.0, *countdownDeadline_ - environment_.elapsedTime());
}

bool WidgetTicker::countdownRunning() const {
    return countdownDeadline_ && environment_.elapsedTime() < *countdownDeadline_;
}

std::int64_t WidgetTicker::countdownShownSeconds() const {
    // Rounding up means that 0 appears only once nothing is left: 59.2 seconds show as 60 and 0.3
    // as 1.
    return static_cast<std::int64_t>(std::ceil(remaining()));
}

WidgetFace WidgetTicker::compute(DockWidget kind, double at,
                                 const std::optional<SystemLoadReading> &load,
                                 const WidgetLocale &locale) {
    // Kinds answered here skip the battery and usage sources; for the rest, each of those two is
    // read only for a kind that shows it.
    if (auto face = informationFace(kind, locale)) {
        return std::move(*face);
    }
    const std::optional<BatteryReading> battery =
        kind == DockWidget::battery ? power_->reading() : std::nullopt;
    const std::optional<AIUsageReading> usage =
        showsAIUsage(kind) ? usage_->reading(kind) : std::nullopt;
    return WidgetContent::face(kind, at, locale.calendar, locale.locale, battery, load, usage);
}

std::optional<WidgetFace> WidgetTicker::informationFace(DockWidget kind,
                                                        const WidgetLocale &locale) {
    switch (kind) {
    case DockWidget::gpu: {
        WidgetFace face{.widget = kind, .top = "GPU"};
        if (const auto percent = information_->gpuPercent()) {
            face.value = WidgetContent::percentText(*percent, locale.locale);
            face.meter = percent;
            face.spoken = face.value;
        } else {
            face.value = std::string(WidgetContent::placeholder);
            face.spoken = StringTables::lookup("GPU load unavailable");
        }
        return face;
    }
    case DockWidget::timer: {
        const std::int64_t seconds = countdownShownSeconds();
        // A countdown that has never been started has no deadline and 300 seconds left, so it
        // reads "Paused" with "5:00".
        const char *state = seconds == 0 ? "Finished" : countdownRunning() ? "Running" : "Paused";
        WidgetFace face{.widget = kind,
                        .top = StringTables::lookup(state),
                        .value = countdownText(seconds),
                        .symbol = "timer"};
        face.spoken = *face.top + ", " + face.value;
        return face;
    }
    case DockWidget::ipAddress:
        return WidgetFace{.widget = kind,
                          .top = "IP",
                          .value = StringTables::lookup(localAddressesEnabled_ ? "On" : "Off"),
                          .symbol = "network",
                          .spoken = StringTables::lookup(localAddressesEnabled_
                                                             ? "Local addresses enabled"
                                                             : "Local addresses hidden")};
    case DockWidget::bluetoothBattery: {
        const std::vector<BluetoothBatteryReading> devices = information_->bluetoothBatteries();
        const BluetoothBatteryReading *lowest = nullptr;
        for (const BluetoothBatteryReading &device : devices) {
            // Devices without a level are passed over, and a tie keeps the earlier one: levels of
            // 40, 15 and 15 pick the second device. The pointer refers into the local vector,
            // which must stay unchanged until the face is built.
            if (device.percent && (lowest == nullptr || *device.percent < *lowest->percent)) {
                lowest = &device;
            }
        }
        if (lowest == nullptr) {
            return WidgetFace{.widget = kind,
                              .top = "Bluetooth",
                              .value = std::string(WidgetContent::placeholder),
                              .symbol = "battery.0percent",
                              .spoken = StringTables::lookup("No battery level available")};
        }
        WidgetFace face{.widget = kind,
                        .top = lowest->name,
                        .value = WidgetContent::percentText(*lowest->percent, locale.locale),
                        .symbol = "battery.100percent"};
        face.spoken = lowest->name + ", " + face.value;
        return face;
    }
    default:
        return std::nullopt;
    }
}

// While stopped, the cache is not consulted, so each call computes afresh and, for a load tile,
// moves the CPU baseline.
WidgetFace WidgetTicker::face(DockWidget kind) {
    if (isRunning_) {
        if (const auto cached = faces_.find(kind); cached != faces_.end()) {
            return cached->second;
        }
    }
    std::optional<SystemLoadReading> load;
    if (showsSystemLoad(kind)) {
        load = load_->reading();
        loadReadings_ = std::min(loadReadings_ + 1, 2);
    }
    WidgetFace computed = compute(kind, environment_.now(), load, environment_.locale());
    faces_.insert_or_assign(kind, computed);
    return computed;
}

void WidgetTicker::refresh() {
    const double now = environment_.now();
    const WidgetLocale locale = environment_.locale();
    std::optional<SystemLoadReading> load;
    // One reading serves all load tiles of this pass. Reading once per tile would leave the second
    // with a CPU figure measured over almost no time.
    if (std::any_of(shown_.begin(), shown_.end(), showsSystemLoad)) {
        load = load_->reading();
        loadReadings_ = std::min(loadReadings_ + 1, 2);
    }
    bool anyChanged = false;
    bool rebuild = false;
    for (const DockWidget kind : shown_) {
        WidgetFace computed = compute(kind, now, load, locale);
        const auto cached = faces_.find(kind);
        if (cached != faces_.end() && cached->second == computed) {
            continue;
        }
        faces_.insert_or_assign(kind, std::move(computed));
        anyChanged = true;
        // A single changed face that cannot update in place turns the whole pass into a rebuild.
        rebuild = rebuild || !updatesInPlace(kind);
    }
    if (anyChanged) {
        queueHook(rebuild);
    }
}

bool WidgetTicker::awaitingFirstReadings() const {
    return isRunning_ && shown_.contains(DockWidget::cpu) && loadReadings_ < 2;
}

// Each pending flag stands for a block already posted to the loop, so further changes before it
// runs join that block.
void WidgetTicker::queueHook(bool rebuild) {
    const std::weak_ptr<WidgetTicker> weak = weak_from_this();
    if (rebuild) {
        if (changePending_) {
            return;
        }
        changePending_ = true;
        environment_.loop->post([weak] {
            if (const auto self = weak.lock()) {
                // Cleared before the call, so a change made inside the hook can queue another one.
                self->changePending_ = false;
                if (self->onChange) {
                    self->onChange();
                }
            }
        });
        return;
    }
    if (changePending_ || loadChangePending_) {
        return;
    }
    loadChangePending_ = true;
    environment_.loop->post([weak] {
        if (const auto self = weak.lock()) {
            self->loadChangePending_ = false;
            // Covers a redraw queued first and a rebuild queued after it: this block runs first,
            // sees the rebuild pending and leaves the work to it.
            if (!self->changePending_ && self->onLoadChange) {
                self->onLoadChange();
            }
        }
    });
}

void WidgetTicker::schedule() {
    // Cancelled before any early return, so there is at most one timer and none remains after a
    // call on a stopped ticker.
    timer_.cancel();
    timerDelay_.reset();
    const double now = environment_.now();
    if (!isRunning_) {
        return;
    }
    std::vector<DockWidget> ticking;
    for (const DockWidget kind : shown_) {
        // The address face changes only through its switch, and the countdown gets its own wake-up
        // below.
        if (kind != DockWidget::ipAddress && kind != DockWidget::timer) {
            ticking.push_back(kind);
        }
    }
    std::optional<double> next =
        WidgetContent::earliestRefresh(ticking, now, environment_.locale().calendar);
    // The countdown wakes when its shown seconds next drop, not a fixed second after the last
    // wake: those wakes come late by the margin and would skip a number now and then.
    if (shown_.contains(DockWidget::timer) && countdownDeadline_) {
        const auto cached = faces_.find(DockWidget::timer);
        // Once the cached face shows the end, the countdown asks for no more wake-ups, although
        // its deadline is still set.
        const bool finished = cached != faces_.end() && cached->second.value == "0:00";
        const double left = remaining();
        if (!finished && left > 0) {
            // With 12.3 seconds left this is 0.3 seconds from now; the margin then brings the
            // remainder to about 11.95, shown as 12. With exactly 12 left it is a full second.
            const double drop = now + (left - std::ceil(left) + 1);
            next = next ? std::min(*next, drop) : drop;
        } else if (!finished) {
            // The time ran out before the final face was cached, so the timer fires after the
            // margin alone to let refresh write it.
            next = next ? std::min(*next, now) : now;
        }
    }
    if (!next) {
        return;
    }
    // A moment already past counts as no wait, which leaves a delay of 0.05 seconds.
    timerDelay_ = std::max(0.0, *next - now) + wakeMargin;
    const std::weak_ptr<WidgetTicker> weak = weak_from_this();
    timer_ = environment_.loop->postAfter(
        *timerDelay_,
        [weak] {
            if (const auto self = weak.lock(); self && self->isRunning_) {
                self->refresh();
                self->schedule();
            }
        },
        platform::RunLoopModes::common);
}

void WidgetTicker::toggleCountdown() {
    if (countdownRunning()) {
        // Read before the deadline is dropped; afterwards remaining would return the old stored
        // value.
        countdownRemaining_ = remaining();
        countdownDeadline_.reset();
    } else {
        double length = remaining();
        // A finished countdown has 0 left and starts over from its last chosen length, while a
        // paused one goes on from its remainder.
        if (!(length > 0)) {
            length = countdownDuration_;
        }
        countdownDeadline_ = environment_.elapsedTime() + length;
    }
    // Without a cached face, refresh treats a shown countdown as changed and queues a hook even if
    // its text is the same. This also works while stopped, when schedule only cancels the timer.
    faces_.erase(DockWidget::timer);
    refresh();
    schedule();
}

void WidgetTicker::resetCountdown() {
    countdownDeadline_.reset();
    // Goes back to the length last started, or to the initial 300 seconds if none was, and leaves
    // the countdown paused.
    countdownRemaining_ = countdownDuration_;
    faces_.erase(DockWidget::timer);
    refresh();
    schedule();
}

void WidgetTicker::startCountdown(std::int64_t minutes) {
    // Checked before multiplying, so no count of minutes can overflow.
    if (minutes < 1 || minutes > maxCountdownMinutes) {
        return;
    }
    const auto seconds = static_cast<double>(minutes * 60);
    // Remembered apart from the remainder, so that a later reset or a restart after the end uses
    // this length again.
    countdownDuration_ = seconds;
    countdownRemaining_ = seconds;
    countdownDeadline_ = environment_.elapsedTime() + seconds;
    faces_.erase(DockWidget::timer);
    refresh();
    schedule();
}

void WidgetTicker::setLocalAddressesEnabled(bool enabled) {
    localAddressesEnabled_ = enabled;
    // Dropping the face makes a shown address tile count as changed, even when the switch already
    // had this value.
    faces_.erase(DockWidget::ipAddress);
    refresh();
    schedule();
}

} // namespace moorlane
