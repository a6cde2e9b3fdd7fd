/*
 * Keeps the forecast of the weather tiles up to date and turns it into tile faces. The update
 * method compares the tiles with the jobs, places and states it holds, and starts one job for a
 * tile that lacks one. A job loops on the main thread: cycle asks the service, settle stores the
 * answer and calls the hook, and pause schedules the next cycle. Callbacks hold the store weakly
 * and pass through forRun first, so a removed job or a destroyed store ends the loop at its next
 * step. Consent is asked anew at each stage, not remembered.
 */
#include "Moorlane/widgets/DockWeatherStore.h"

#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "core/widgets/LocaleFormat.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "weather/DockWeatherService.h"

#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

namespace moorlane {

namespace {

constexpr std::string_view weatherUnavailable = "Weather unavailable. Try again later.";
constexpr std::string_view noConnection =
    "No connection to the weather service. Check your internet connection.";
constexpr std::string_view outOfDate = "Out of date";
constexpr std::string_view fallbackSymbol = "cloud.sun.fill";

bool isWeatherItem(const DockItem &item) { return item.widget == DockWidget::weather; }

// Held weakly: registering a store does not keep it alive, and shared() returns null once its
// owner has let it go.
std::weak_ptr<DockWeatherStore> &registered() {
    static std::weak_ptr<DockWeatherStore> store;
    return store;
}

} // namespace

// One job's loop: who it is for, and how it is stopped. Everything here lives on the main thread
// except the cancel token, which the service reads on its queue.
struct DockWeatherStore::Run {
    Uuid id{};
    // Tells this run from a later one for the same tile, which has the same id; finish compares it
    // before it touches the job.
    Uuid token{};
    DockWeatherLocation location{};
    // Set by retry only, and passed to the service in the first cycle only.
    bool force = false;
    bool cancelled = false;
    platform::CancelToken cancel{};
    // The timer now pending: first the zero delay set by start, then the wait between two cycles.
    platform::WorkItem pause{};
    std::shared_ptr<DockWeatherService> service{};

    // Each line covers another place where the run may stand: the flag stops a callback already
    // queued, the token a request under way, and the last one a timer that has not fired.
    void stop() {
        cancelled = true;
        cancel.cancel();
        pause.cancel();
    }
};

std::shared_ptr<DockWeatherStore> DockWeatherStore::make(Environment environment) {
    return std::make_shared<DockWeatherStore>(Token{}, std::move(environment));
}

// Sets only the loop; the constructor fills the remaining sources with the application's own. Null
// when the platform has no main loop, as no cycle could run.
std::shared_ptr<DockWeatherStore> DockWeatherStore::system() {
    platform::Platform &live = platform::Platform::current();
    if (!live.mainLoop) {
        return nullptr;
    }
    return make({.loop = live.mainLoop.get()});
}

std::shared_ptr<DockWeatherStore> DockWeatherStore::shared() { return registered().lock(); }

void DockWeatherStore::setShared(const std::shared_ptr<DockWeatherStore> &store) {
    registered() = store;
}

// Each source left empty gets a default that is asked at use, not here: the shared service is not
// touched before the first cycle, and a changed consent or locale shows at the next call. The loop
// may be null; jobs are then recorded but never run.
DockWeatherStore::DockWeatherStore(Token, Environment environment)
    : loop_(environment.loop),
      serviceSource_(environment.service ? std::move(environment.service)
                                         : ServiceSource([]() -> DockWeatherService & {
                                               return DockWeatherService::shared();
                                           })),
      consent_(environment.consent ? std::move(environment.consent) : std::function<bool()>([] {
          return MachineState::boolean(MachineState::Key::weatherTransferConsent);
      })),
      locale_(environment.locale ? std::move(environment.locale)
                                 : std::function<std::string()>(WidgetTicker::sessionLocale)) {}

// Pending callbacks hold their run strongly, so the runs can outlive the store; stopping them ends
// their requests and timers instead of leaving these to finish for nobody.
DockWeatherStore::~DockWeatherStore() {
    for (auto &[id, job] : jobs_) {
        job.run->stop();
    }
}

// An unknown tile gets an empty state, which face shows as loading.
DockWeatherStore::State DockWeatherStore::state(const Uuid &id) const {
    const auto found = states_->find(id);
    return found == states_->end() ? State{} : found->second;
}

DockWeatherService &DockWeatherStore::service() { return serviceSource_(); }

void DockWeatherStore::changed() const {
    if (onChange) {
        // A copy: the hook may replace itself.
        const auto hook = onChange;
        hook();
    }
}

// Changes a copy and publishes the whole map, so that observers see a complete one; an equal state
// is not announced.
void DockWeatherStore::setState(const Uuid &id, State state) {
    States next = states_.value();
    next[id] = std::move(state);
    states_.setIfChanged(std::move(next));
}

// Returns early for an unknown tile, because set, unlike setIfChanged, is used here without
// comparing.
void DockWeatherStore::removeState(const Uuid &id) {
    if (!states_->contains(id)) {
        return;
    }
    States next = states_.value();
    next.erase(id);
    states_.set(std::move(next));
}

void DockWeatherStore::removeJob(const Uuid &id) {
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) {
        return;
    }
    // The run is kept and its entry erased before it is stopped: anything the stopping sets off
    // then finds no job of this run. The tile's state is left to the caller.
    const std::shared_ptr<Run> run = found->second.run;
    jobs_.erase(found);
    run->stop();
}

// Safe to repeat with the same tiles: a job whose tile and place are unchanged goes on
// undisturbed. The arguments are remembered for retry and for a change of consent. It does not
// call the hook itself.
void DockWeatherStore::update(const std::vector<DockItem> &items, bool active) {
    lastItems_ = items;
    lastActive_ = active;
    std::vector<const DockItem *> weather;
    std::set<Uuid> weatherIDs;
    for (const DockItem &item : items) {
        if (isWeatherItem(item)) {
            weather.push_back(&item);
            weatherIDs.insert(item.id);
        }
    }
    const bool wanted = active && consent_();
    // Loops over a copy, because removeJob erases from the map; the loop over the places below
    // does the same.
    for (const auto &[id, job] : std::map<Uuid, Job>(jobs_)) {
        if (!wanted || !weatherIDs.contains(id)) {
            removeJob(id);
        }
    }
    for (const auto &[id, location] : std::map<Uuid, DockWeatherLocation>(locations_)) {
        if (!weatherIDs.contains(id)) {
            locations_.erase(id);
            removeState(id);
        }
    }
    if (!active) {
        // The jobs are gone; present items keep their last state, so their faces keep the last
        // reading and age into "Out of date".
        return;
    }
    if (!consent_()) {
        // Unlike an inactive dock, missing consent also drops the readings. With the places
        // forgotten too, a later consent starts every tile afresh.
        locations_.clear();
        states_.setIfChanged({});
        return;
    }
    for (const DockItem *item : weather) {
        if (!item->weatherLocation) {
            removeJob(item->id);
            locations_.erase(item->id);
            removeState(item->id);
            continue;
        }
        const auto recorded = locations_.find(item->id);
        // A tile that now names another place must not show the old place's reading: its job and
        // state go before the new place is recorded. A tile seen for the first time takes the same
        // path, where both removals find nothing.
        if (recorded == locations_.end() || !(recorded->second == *item->weatherLocation)) {
            removeJob(item->id);
            removeState(item->id);
            locations_[item->id] = *item->weatherLocation;
        }
        // Also reached for a known place whose job was removed while the dock was inactive, or
        // ended by itself; its last state is kept until the new answer.
        if (!jobs_.contains(item->id)) {
            start(item->id, *item->weatherLocation, false);
        }
    }
}

// Replaces the tile's job by a forced one. Works from the tiles of the last update and does
// nothing for an unknown tile, one without a place, an inactive dock or missing consent.
void DockWeatherStore::retry(const Uuid &id) {
    if (!lastActive_ || !consent_()) {
        return;
    }
    const DockItem *item = nullptr;
    for (const DockItem &candidate : lastItems_) {
        if (candidate.id == id && isWeatherItem(candidate)) {
            item = &candidate;
            break;
        }
    }
    if (item == nullptr || !item->weatherLocation) {
        return;
    }
    // A copy, because the item lies in lastItems_, which an observer of the state change below
    // could replace by calling update.
    const DockWeatherLocation location = *item->weatherLocation;
    removeJob(id);
    removeState(id);
    start(id, location, true);
    changed();
}

// The caller must have removed an earlier job of this tile: the entry is simply overwritten, and
// an overwritten run would not be stopped.
void DockWeatherStore::start(const Uuid &id, const DockWeatherLocation &location, bool force) {
    auto run = std::make_shared<Run>();
    run->id = id;
    run->token = Uuid::random();
    run->location = location;
    run->force = force;
    jobs_[id] = Job{run->token, run};
    if (loop_ == nullptr) {
        return;
    }
    // The first cycle runs on a later turn, as a newly started task would: an update that
    // cancels it at once leaves no request behind.
    run->pause = loop_->postAfter(0, [weak = weak_from_this(), run] { cycle(weak, run, true); });
}

// The gate at the head of each callback. Null means leave at once: the store is gone or the run
// was stopped. Otherwise the returned pointer keeps the store alive until the callback ends.
std::shared_ptr<DockWeatherStore>
DockWeatherStore::forRun(const std::weak_ptr<DockWeatherStore> &weak, const Run &run) {
    auto self = weak.lock();
    if (self && run.cancelled) {
        self->finish(run);
        return nullptr;
    }
    return self;
}

// The hook may remove this very job. The pause is set all the same, but its cycle then finds the
// run cancelled and goes no further.
void DockWeatherStore::settle(const std::shared_ptr<Run> &run, State state) {
    setState(run->id, std::move(state));
    changed();
    pause(run);
}

void DockWeatherStore::cycle(const std::weak_ptr<DockWeatherStore> &weak,
                             const std::shared_ptr<Run> &run, bool first) {
    const auto self = forRun(weak, *run);
    if (!self) {
        return;
    }
    // Consent can be withdrawn during a pause, so it is asked before each request. The state goes
    // first, so that finish has none left to publish again.
    if (!self->consent_()) {
        self->removeState(run->id);
        self->finish(*run);
        return;
    }
    // Starts from the present state, so that the last reading stays on the tile while a new one is
    // fetched.
    State loading = self->state(run->id);
    loading.loading = true;
    self->setState(run->id, std::move(loading));
    if (!run->service) {
        run->service = self->service().shared_from_this();
    }
    platform::MainLoop *loop = self->loop_;
    // Answers return through the main loop, since the states and jobs belong to the main thread.
    // It captures the loop alone and so does not keep the store alive.
    const auto onMain = [loop](std::function<void()> fn) { loop->post(std::move(fn)); };
    run->service->reading(
        run->location, first && run->force, run->cancel, onMain,
        [weak, run, onMain](DockWeatherService::Result result) {
            const auto self = forRun(weak, *run);
            if (!self) {
                return;
            }
            if (auto *reading = std::get_if<DockWeatherReading>(&result)) {
                self->settle(run, State{*reading, std::nullopt, false});
                return;
            }
            const WeatherFailure failure = std::get<WeatherFailure>(std::move(result));
            if (isCancellation(failure)) {
                self->finish(*run);
                return;
            }
            // After a failure the service is asked for a reading it still holds. Both are stored:
            // face prefers the reading and shows the error only when there is none.
            run->service->cached(
                run->location, onMain,
                [weak, run, text = message(failure)](std::optional<DockWeatherReading> held) {
                    if (const auto self = forRun(weak, *run)) {
                        self->settle(run, State{std::move(held), text, false});
                    }
                });
        });
}

void DockWeatherStore::pause(const std::shared_ptr<Run> &run) {
    // A cancelled pause ends the job where it stands: whoever cancelled it has already taken the
    // job out of `jobs_`, so its finishing step would find nothing of its own to clean up.
    run->pause =
        loop_->postAfter(cycleSeconds, [weak = weak_from_this(), run] { cycle(weak, run, false); });
}

void DockWeatherStore::finish(const Run &run) {
    const auto found = jobs_.find(run.id);
    if (found == jobs_.end() || found->second.token != run.token) {
        return; // removed or replaced: the current job is not ours to touch
    }
    jobs_.erase(found);
    // The last reading or error stays; only the loading mark is taken off, as no request is left
    // to clear it.
    if (const auto state = states_->find(run.id); state != states_->end()) {
        State stopped = state->second;
        stopped.loading = false;
        setState(run.id, std::move(stopped));
    }
    changed();
}

// The service's own errors bring their text. Of the network errors, those that mean the service
// was not reached share the connection message: a timeout gives that one, any other kind the
// general one.
std::string DockWeatherStore::message(const WeatherFailure &failure) {
    if (const auto *error = std::get_if<DockWeatherError>(&failure)) {
        return StringTables::lookup(error->message());
    }
    if (const auto *url = std::get_if<platform::UrlError>(&failure)) {
        switch (url->kind) {
        case platform::UrlErrorKind::notConnectedToInternet:
        case platform::UrlErrorKind::networkConnectionLost:
        case platform::UrlErrorKind::timedOut:
        case platform::UrlErrorKind::cannotFindHost:
        case platform::UrlErrorKind::cannotConnectToHost:
            return StringTables::lookup(noConnection);
        default:
            break;
        }
    }
    return StringTables::lookup(weatherUnavailable);
}

// The first case that applies wins: no place, no consent, a reading, an error, and last the
// loading face.
WidgetFace DockWeatherStore::face(const DockItem &item, double now) const {
    WidgetFace face{.widget = DockWidget::weather};
    if (!item.weatherLocation) {
        face.value = "?";
        face.symbol = std::string(fallbackSymbol);
        face.spoken = StringTables::lookup("Choose a weather location");
        return face;
    }
    const std::string &name = item.weatherLocation->name;
    face.top = name;
    if (!consent_()) {
        face.symbol = "hand.raised.fill";
        face.spoken = StringTables::lookup(
            "Weather needs your consent before it loads. Open the tile to agree.");
        return face;
    }
    const State state = this->state(item.id);
    if (state.reading) {
        const DockWeatherReading &reading = *state.reading;
        // A forecast time in the future never makes a reading stale.
        const bool stale = now >= reading.expiresAt || now - reading.forecastTime > 10'800;
        face.value = LocaleFormat::formatCelsius(reading.temperature, locale_());
        face.symbol = reading.symbolName();
        face.spoken = name + ", " + face.value + ", " + conditionDescription(reading);
        if (stale) {
            face.bottom = StringTables::lookup(outOfDate);
            face.spoken += ", " + *face.bottom;
        }
        return face;
    }
    face.symbol = std::string(fallbackSymbol);
    if (state.error) {
        face.value = "!";
        face.spoken = *state.error;
        return face;
    }
    face.value = "\u2026";
    face.spoken = StringTables::lookup("Loading weather");
    return face;
}

std::string conditionDescription(const DockWeatherReading &reading) {
    // Tested in this order: a mixed code takes the first that matches ("partlycloudy" before
    // "cloudy", thunder before rain, sleet before snow).
    static constexpr std::pair<std::string_view, std::string_view> words[] = {
        {"thunder", "Thunderstorm"},
        {"sleet", "Sleet"},
        {"snow", "Snow"},
        {"rain", "Rain"},
        {"fog", "Fog"},
        {"partlycloudy", "Partly cloudy"},
        {"fair", "Mostly clear"},
        {"cloudy", "Cloudy"},
    };
    for (const auto &[code, text] : words) {
        if (reading.symbolCode.find(code) != std::string::npos) {
            return StringTables::lookup(text);
        }
    }
    // Reached by "clearsky_day", which contains none of the words, and likewise by an empty or
    // unknown code.
    return StringTables::lookup("Clear sky");
}

void WeatherConsent::set(bool answer, DockWeatherStore *store) {
    // Recorded before the store is updated, because its default consent source reads this same key
    // and update must see the new answer.
    MachineState::set(answer, MachineState::Key::weatherTransferConsent);
    // Declared outside the test so that the registered store, used below through a plain pointer,
    // stays alive to the end. Without any store the answer is only recorded.
    std::shared_ptr<DockWeatherStore> shared;
    if (store == nullptr) {
        shared = DockWeatherStore::shared();
        store = shared.get();
    }
    if (store == nullptr) {
        return;
    }
    // A copy, because update assigns lastItems_ and then goes on reading the list it was given.
    const std::vector<DockItem> items = store->lastItems_;
    store->update(items, store->lastActive_);
    store->changed();
    // Announced even when the states stayed as they were, so that the popover redraws.
    store->states_.set(store->states_.value());
}

} // namespace moorlane
