/*
 * Answers encoded helper requests by reading and changing a simulated desktop. Bytes enter through
 * answer(), which decodes them, applies the delay and failure scripted for their kind, and
 * otherwise calls perform(); that handles the macOS Dock, window queries, pictures, badges,
 * quitting and the Trash, and leaves the remaining kinds to act(). Once the reply is settled, the
 * watched processes' windows are compared with their last snapshot, so a change event is sent
 * before the reply is returned. Events need serve() to have been called first, since it sets the
 * link to the helper.
 */
#include "tests/helperkit/SimulatedHelperService.h"

#include "helperkit/SystemDockVisibility.h"

#include "platform/files/Trash.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopSystemDock.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace moorlane::testing {

// `dock_` is built from the member, because the parameter has been moved from by then. This relies
// on `desktop_` being declared before `dock_`.
SimulatedHelperService::SimulatedHelperService(std::shared_ptr<platform::sim::Desktop> desktop,
                                               platform::TrashService &trash)
    : desktop_(std::move(desktop)), trash_(trash),
      dock_(std::make_unique<platform::sim::DesktopSystemDock>(desktop_)) {}

// Defined here because the header only forward-declares DesktopSystemDock, and the unique_ptr
// needs the complete type to delete it.
SimulatedHelperService::~SimulatedHelperService() = default;

void SimulatedHelperService::serve(platform::sim::Helper &helper) {
    // A weak link, so the service does not keep the helper alive. If the helper is gone, or was
    // never owned by a shared_ptr, the link is empty and no events are sent.
    helper_ = helper.weak_from_this();
    helper.setTimedService([this](const Bytes &request) { return answer(request); });
}

void SimulatedHelperService::setFailure(HelperRequest::Kind kind,
                                        std::optional<HelperFailure> failure) {
    if (failure) {
        failures_[kind] = *failure;
    } else {
        failures_.erase(kind);
    }
}

platform::sim::Helper::Answer SimulatedHelperService::answer(const Bytes &bytes) {
    // This is what remains when decodeRequest() throws: an invalidRequest failure with no delay.
    HelperReply reply = HelperReply::failed(HelperFailure::invalidRequest);
    double delay = 0;
    try {
        const HelperRequest request = HelperProtocol::decodeRequest(bytes);
        const auto scripted = delays_.find(request.kind());
        // Looked up apart from the failure, so a scripted failure also takes the delay set for its
        // kind.
        delay = scripted == delays_.end() ? 0 : scripted->second;
        // A scripted failure replaces perform() altogether: the request changes nothing and logs
        // nothing.
        const auto failure = failures_.find(request.kind());
        reply =
            failure == failures_.end() ? perform(request) : HelperReply::failed(failure->second);
    } catch (const HelperProtocol::CodingError &) {
    }
    // Runs after failed and undecodable requests too, so window changes the test made itself are
    // reported with the next request of whatever kind.
    noticeWindowChanges();
    // The request has already taken effect here; the delay only travels with the reply.
    return {HelperProtocol::encode(reply), delay};
}

// Each call builds a new backend over the same dock and the same defaults, so values saved through
// one are seen by the next. The defaults are mutable because this method is const.
SystemDockVisibility::Backend SimulatedHelperService::dockBackend() const {
    return SystemDockVisibility::Backend::preferences(*dock_, helperDefaults_, nullptr);
}

std::optional<SystemDockPlan::State> SimulatedHelperService::remembered() const {
    return dockBackend().saved();
}

HelperReply SimulatedHelperService::perform(const HelperRequest &request) {
    using Kind = HelperRequest::Kind;
    switch (request.kind()) {
    case Kind::systemDockState:
    case Kind::setSystemDockHidden:
    case Kind::finishSystemDockHide:
    case Kind::restartIgnoredSystemDockHide: {
        const auto domain = dock_->domain();
        // Checked before the backend is used, so the state query is refused as well as the three
        // changing kinds when the domain is missing or is not a dictionary.
        if (!domain || !domain->dictionary()) {
            return HelperReply::failed(HelperFailure::systemRefused);
        }
        const SystemDockVisibility::Backend backend = dockBackend();
        const SystemDockPlan::State current = backend.read();
        const std::optional<SystemDockPlan::State> saved = backend.saved();
        if (request.kind() == Kind::systemDockState) {
            // An orientation that is absent or not a string is reported as nothing, not replaced
            // by a default edge.
            const RawValue *orientation = domain->find("orientation");
            return HelperReply::systemDock(
                {SystemDockPlan::isHiddenByUs(current),
                 SystemDockPlan::isHiddenByThisEdition(current, saved), current.autohide,
                 current.timeModifier == SystemDockPlan::hiddenTimeModifier,
                 orientation && orientation->string() ? std::optional(*orientation->string())
                                                      : std::nullopt});
        }
        // The three changing kinds differ only in the plan function that chooses the step; all of
        // them see the same `current` and `saved`, and run through the backend those came from.
        SystemDockPlan::Step step;
        if (const auto *set = request.as<HelperRequest::SetSystemDockHidden>()) {
            step = SystemDockPlan::step(current, saved, set->hidden);
        } else if (request.kind() == Kind::finishSystemDockHide) {
            step = SystemDockPlan::finishHide(current, saved);
        } else {
            step = SystemDockPlan::restartIgnoredHide(current, saved);
        }
        return SystemDockVisibility::execute(step, backend)
                   ? HelperReply::done()
                   : HelperReply::failed(HelperFailure::systemRefused);
    }
    case Kind::windows: {
        // The case label settles the type, so the pointer is used without the null test that act()
        // relies on.
        const auto pid = request.as<HelperRequest::Windows>()->pid;
        // Keeps an unknown process apart from a running one without windows, which gets an empty
        // list.
        if (!desktop_->application(pid)) {
            return HelperReply::failed(HelperFailure::targetRefused);
        }
        return HelperReply::windows(windowsOf(pid));
    }
    case Kind::windowPicture: {
        // Pictures go by window number, not by the helper ID that act() matches, and windows of
        // every process and layer count. The window is checked first, so an unknown one is
        // targetRefused even when a picture is set.
        const auto number = request.as<HelperRequest::WindowPicture>()->window;
        const auto all = desktop_->world()->windows;
        if (std::none_of(all.begin(), all.end(), [number](const platform::sim::SimulatedWindow &w) {
                return w.number == number;
            })) {
            return HelperReply::failed(HelperFailure::targetRefused);
        }
        return picture_ ? HelperReply::picture(*picture_)
                        : HelperReply::failed(HelperFailure::systemRefused);
    }
    case Kind::badges:
        return HelperReply::badges(badges_);
    case Kind::quit:
        return desktop_->quit(request.as<HelperRequest::Quit>()->pid)
                   ? HelperReply::done()
                   : HelperReply::failed(HelperFailure::targetRefused);
    case Kind::trashFull:
        return HelperReply::trashFull(trash_.isFull());
    case Kind::emptyTrash:
        return trash_.empty().ok() ? HelperReply::done()
                                   : HelperReply::failed(HelperFailure::systemRefused);
    case Kind::watchWindows: {
        const auto pid = request.as<HelperRequest::WatchWindows>()->pid;
        if (!desktop_->application(pid)) {
            return HelperReply::failed(HelperFailure::targetRefused);
        }
        watched_.insert(pid);
        // Taken at once, so the comparison that follows in answer() finds no difference and
        // windows already open are not reported as a change.
        lastSeen_[pid] = windowsOf(pid);
        return HelperReply::done();
    }
    case Kind::unwatchWindows: {
        // The process need not be running or watched: erasing an absent entry does nothing, and
        // the reply is still done.
        const auto pid = request.as<HelperRequest::UnwatchWindows>()->pid;
        watched_.erase(pid);
        lastSeen_.erase(pid);
        return HelperReply::done();
    }
    default:
        return act(request);
    }
}

// The requests that change windows or only act.
HelperReply SimulatedHelperService::act(const HelperRequest &request) {
    const auto refused = HelperReply::failed(HelperFailure::targetRefused);
    // The window of that process with that helper ID, changed by `edit`; false when none.
    const auto changeWindow = [this](std::int32_t pid, std::uint32_t id, const auto &edit) {
        bool found = false;
        // `found` is set inside the callback and read straight after, which relies on change()
        // running it before returning.
        desktop_->change([&](platform::sim::DesktopWorld &world) {
            const auto window =
                std::find_if(world.windows.begin(), world.windows.end(),
                             [pid, id](const platform::sim::SimulatedWindow &w) {
                                 return w.pid == pid && w.layer == 0 && w.helperIdentifier() == id;
                             });
            if (window != world.windows.end()) {
                found = true;
                // `edit` gets the whole list because raise and close reorder or shorten it. The
                // iterator must not be used afterwards: close invalidates it, and raise can leave
                // it on another window.
                edit(world.windows, window);
            }
        });
        return found;
    };
    using Windows = std::vector<platform::sim::SimulatedWindow>;
    if (const auto *action = request.as<HelperRequest::WindowAction>()) {
        const HelperWindowAction what = action->action;
        return changeWindow(action->pid, action->window,
                            [what](Windows &windows, Windows::iterator window) {
                                switch (what) {
                                case HelperWindowAction::raise:
                                    // Moves the window to the front and keeps the order of the
                                    // others: raising C in A, B, C gives C, A, B. For the front
                                    // window it changes nothing.
                                    std::rotate(windows.begin(), window, window + 1);
                                    break;
                                case HelperWindowAction::minimize:
                                    // The window keeps its place in the order; if it was the main
                                    // one, windowsOf() gives that role to the next window that is
                                    // not minimized.
                                    window->minimized = true;
                                    break;
                                case HelperWindowAction::unminimize:
                                    window->minimized = false;
                                    break;
                                case HelperWindowAction::close:
                                    windows.erase(window);
                                    break;
                                }
                            })
                   ? HelperReply::done()
                   : refused;
    }
    // placeWindow, avoid and makeRoom all move and size one window.
    std::optional<std::tuple<std::int32_t, std::uint32_t, Rect>> move;
    if (const auto *place = request.as<HelperRequest::PlaceWindow>()) {
        move = {place->pid, place->window, place->frame};
    } else if (const auto *avoid = request.as<HelperRequest::Avoid>()) {
        move = {avoid->pid, avoid->window, avoid->frame};
    } else if (const auto *room = request.as<HelperRequest::MakeRoom>()) {
        move = {room->pid, room->window, room->frame};
    }
    // Empty for the kinds that go on to the branches below. The frame replaces the window's bounds
    // whole, position and size together.
    if (move) {
        const Rect frame = std::get<2>(*move);
        return changeWindow(
                   std::get<0>(*move), std::get<1>(*move),
                   [frame](Windows &, Windows::iterator window) { window->bounds = frame; })
                   ? HelperReply::done()
                   : refused;
    }
    if (const auto *clamp = request.as<HelperRequest::EdgeClamp>()) {
        // Each update replaces the earlier zones. The log gets only their count; clampZones()
        // gives the zones themselves.
        zones_ = clamp->zones;
        log("edgeClamp", {std::to_string(zones_.size())});
    } else if (const auto *media = request.as<HelperRequest::Media>()) {
        log("media", {std::string(rawValue(media->command))});
    } else if (const auto *key = request.as<HelperRequest::Key>()) {
        // The one branch of this chain that can refuse, and it does so before anything is logged.
        if (!desktop_->application(key->pid)) {
            return refused;
        }
        log("key", {std::string(rawValue(key->command)), std::to_string(key->pid)});
    } else if (const auto *brightness = request.as<HelperRequest::Brightness>()) {
        log("brightness", {std::to_string(brightness->delta)});
    } else if (request.kind() == HelperRequest::Kind::openTrash) {
        log("openTrash", {trash_.homeTrash().string()});
    }
    return HelperReply::done();
}

std::vector<HelperWindow> SimulatedHelperService::windowsOf(std::int32_t pid) const {
    std::vector<HelperWindow> windows;
    bool mainGiven = false;
    for (const platform::sim::SimulatedWindow &window : desktop_->world()->windows) {
        if (window.pid != pid || window.layer != 0) {
            continue;
        }
        // The front window that is not minimized is the main one.
        const bool main = !mainGiven && !window.minimized;
        // Once set it stays set: a minimized window in front of two open ones gives false, true,
        // false. If all are minimized, none is main.
        mainGiven = mainGiven || main;
        // A missing title becomes an empty one, so the two look the same to whoever compares the
        // lists.
        windows.push_back({window.helperIdentifier(), window.title.value_or(""), window.bounds,
                           window.minimized, main, window.number});
    }
    return windows;
}

void SimulatedHelperService::noticeWindowChanges() {
    std::vector<std::int32_t> changed;
    for (const std::int32_t pid : watched_) {
        std::vector<HelperWindow> now = windowsOf(pid);
        std::vector<HelperWindow> &seen = lastSeen_[pid];
        // The lists are compared in order, so bringing another window to the front counts as a
        // change.
        if (now != seen) {
            // The snapshot is renewed before the helper is looked up, so a change found while
            // there is no helper is not sent later.
            seen = std::move(now);
            changed.push_back(pid);
        }
    }
    const auto helper = helper_.lock();
    if (!helper || changed.empty()) {
        return;
    }
    changed.resize(std::min(changed.size(), HelperEvent::maxWatchedApps));
    helper->sendEvent(HelperProtocol::encode(HelperEvent::windowsChanged(std::move(changed))));
}

void SimulatedHelperService::log(std::string name, std::vector<std::string> arguments) {
    desktop_->log().record({"helper", std::move(name), std::move(arguments)});
}

} // namespace moorlane::testing
