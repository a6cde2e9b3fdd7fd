// The weather state of every weather tile: for each weather item shown while the docks are active
// and the user has agreed to send its place to the forecast service, one job asks the weather
// service for a reading once a minute and keeps the outcome (the last reading, the last failure's
// text, whether a request runs) under the item's ID. The tile's face is made from that state.
//
//     auto store = DockWeatherStore::make(service, loop);
//     store->onChange = [weak] { ... redraw the information tiles ... };
//     store->update(items, /*active=*/true);             // starts, keeps or stops the jobs
//     WidgetFace face = store->face(item, clock.wall());
//     WeatherConsent::set(true, store.get());             // starts every job at once
//
// The consent is read anew at every use; without it no job runs and no request is made. `update`
// with nothing changed neither touches a job nor announces a change, so it may be called as
// often as the caller's conditions change. A job's 60 s pause is a cancellable main-loop delay,
// and a job checks its token, so that a replaced or cancelled job never disturbs its successor.
//
// Main thread only; the service's answers come back through the main loop.
#pragma once

#include "core/model/DockItem.h"
#include "core/widgets/WidgetFace.h"
#include "foundation/Uuid.h"
#include "platform/runtime/Published.h"
#include "platform/runtime/Sync.h"
#include "platform/runtime/WorkItem.h"
#include "weather/DockWeatherReading.h"
#include "weather/WeatherFailure.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class MainLoop;
}

class DockWeatherService;

class DockWeatherStore : public std::enable_shared_from_this<DockWeatherStore> {
  public:
    struct State {
        // After a success the reading; after a failure what the service still holds, or none.
        std::optional<DockWeatherReading> reading{};
        // The user's text of the last failure; none after a success.
        std::optional<std::string> error{};
        bool loading = false;

        bool operator==(const State &) const = default;
    };
    using States = std::map<Uuid, State>;

    static constexpr double cycleSeconds = 60;

    // The service is asked for only when the first job needs it (the shared one when not given).
    using ServiceSource = std::function<DockWeatherService &()>;
    struct Environment {
        // Outlives the store.
        platform::MainLoop *loop = nullptr;
        // Empty: the service of the application, DockWeatherService::shared().
        ServiceSource service{};
        // Empty: the per-machine "weatherTransferConsent", read at each call.
        std::function<bool()> consent{};
        // The locale in which temperatures are written; empty: the session's.
        std::function<std::string()> locale{};
    };

    static std::shared_ptr<DockWeatherStore> make(Environment environment);
    // A store over the installed platform's main loop and the shared service; null without a
    // main loop. The dock manager makes the application's one.
    static std::shared_ptr<DockWeatherStore> system();
    // The store the running application registered (the dock manager's); null before.
    static std::shared_ptr<DockWeatherStore> shared();
    static void setShared(const std::shared_ptr<DockWeatherStore> &store);

    struct Token {};
    DockWeatherStore(Token, Environment environment);
    ~DockWeatherStore();
    DockWeatherStore(const DockWeatherStore &) = delete;
    DockWeatherStore &operator=(const DockWeatherStore &) = delete;

    // Called after changes that need the tiles redrawn.
    std::function<void()> onChange;

    // Every change announced before it is stored.
    const platform::Published<States> &states() const { return states_; }
    [[nodiscard]] platform::Subscription
    onStatesWillChange(std::function<void(const States &next)> observer) {
        return states_.onWillChange(std::move(observer));
    }
    // The empty state for an item without one.
    State state(const Uuid &id) const;
    bool hasJob(const Uuid &id) const { return jobs_.contains(id); }
    std::size_t jobCount() const { return jobs_.size(); }
    const std::map<Uuid, DockWeatherLocation> &locations() const { return locations_; }
    bool consentGiven() const { return consent_(); }

    // The items of the docks (weather or not) and whether the docks count as active.
    void update(const std::vector<DockItem> &items, bool active);
    // The popover's retry: a fresh job whose first request skips the service's cache.
    void retry(const Uuid &id);

    // The tile's face at `now` (Unix seconds): no place, no consent, the reading, the failure,
    // or loading, the first that applies.
    WidgetFace face(const DockItem &item, double now) const;

    // The user's text for a failed request, looked up when made.
    static std::string message(const WeatherFailure &failure);

  private:
    friend struct WeatherConsent;
    struct Run;
    struct Job {
        Uuid token{};
        std::shared_ptr<Run> run{};
    };

    void start(const Uuid &id, const DockWeatherLocation &location, bool force);
    void removeJob(const Uuid &id);
    void setState(const Uuid &id, State state);
    void removeState(const Uuid &id);
    void changed() const;
    DockWeatherService &service();

    // The store while the run may still act: null when the store is gone, or when the run was
    // cancelled meanwhile, whose job then ends here.
    static std::shared_ptr<DockWeatherStore> forRun(const std::weak_ptr<DockWeatherStore> &weak,
                                                    const Run &run);
    // Keeps the run's outcome, redraws and waits for the next cycle.
    void settle(const std::shared_ptr<Run> &run, State state);
    static void cycle(const std::weak_ptr<DockWeatherStore> &weak, const std::shared_ptr<Run> &run,
                      bool first);
    void pause(const std::shared_ptr<Run> &run);
    void finish(const Run &run);

    platform::Published<States> states_{};
    std::map<Uuid, Job> jobs_{};
    std::map<Uuid, DockWeatherLocation> locations_{};
    std::vector<DockItem> lastItems_{};
    bool lastActive_ = false;
    platform::MainLoop *const loop_;
    const ServiceSource serviceSource_;
    const std::function<bool()> consent_;
    const std::function<std::string()> locale_;
};

// The words for a reading's condition ("Thunderstorm", "Partly cloudy", ...), looked up.
std::string conditionDescription(const DockWeatherReading &reading);

// The only writer of the weather data-transfer consent.
struct WeatherConsent {
    // Stores the answer, then lets the store (the shared one when none is given) start or stop
    // its jobs at once, redraw and announce a change even when its states stay as they were.
    static void set(bool answer, DockWeatherStore *store = nullptr);
};

} // namespace moorlane
