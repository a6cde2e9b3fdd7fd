#include "Moorlane/switcher/WindowSwitcher.h"

namespace moorlane {

namespace {

using ShortcutStatusKind = WindowShortcutStatus::Kind;

} // namespace

WindowHotKeyBackend WindowHotKeyBackend::system() {
    return {
        .registerHotKey =
            [](const WindowSwitcherShortcut &shortcut, std::function<void()> action) {
                return HotKey::registerDynamic(shortcut, std::move(action));
            },
        .unregisterHotKey =
            [](const DynamicHotKeyLease &lease) { HotKey::unregisterDynamic(lease); },
    };
}

WindowSwitcherShortcutController::WindowSwitcherShortcutController(WindowHotKeyBackend backend,
                                                                   std::function<void()> action)
    : backend_(std::move(backend)), action_(std::move(action)) {}

WindowSwitcherShortcutController::~WindowSwitcherShortcutController() {
    // The registry would otherwise keep the hot key and its handler.
    retire(candidate_);
    retire(active_);
}

void WindowSwitcherShortcutController::setStatus(WindowShortcutStatus status) {
    if (status == status_) {
        return;
    }
    status_ = status;
    if (onChange) {
        const auto callback = onChange;
        callback();
    }
}

void WindowSwitcherShortcutController::setGate(bool usable) {
    if (usable_ != usable) {
        gateEpoch_ = Uuid::random();
        usable_ = usable;
    }
    if (!usable) {
        retire(active_);
        retire(candidate_);
    }
}

void WindowSwitcherShortcutController::retire(std::optional<Registration> &field) {
    if (const std::optional<Registration> registration = std::exchange(field, std::nullopt)) {
        if (backend_.unregisterHotKey) {
            backend_.unregisterHotKey(registration->lease);
        }
    }
}

void WindowSwitcherShortcutController::pressed(const Uuid &activation) {
    if (stopped_ || !usable_ || transaction_) {
        return;
    }
    // Never a candidate's press, nor one of a registration that was retired.
    if (!active_ || active_->activation != activation) {
        return;
    }
    if (stored_ != active_->shortcut) {
        return;
    }
    if (action_) {
        action_();
    }
}

void WindowSwitcherShortcutController::replay(const Request &request) {
    if (!stopped_) {
        reconcile(request.first, request.second);
    }
}

void WindowSwitcherShortcutController::reconcile(const std::optional<WindowSwitcherShortcut> &saved,
                                                 bool usable) {
    if (stopped_) {
        return;
    }
    if (transaction_) {
        deferred_ = Request(saved, usable);
        setGate(usable);
        return;
    }
    const auto commitNothing = [] { return true; };
    if (saved != stored_ || usable != usable_) {
        transact(saved, usable, false, commitNothing);
        return;
    }
    // A registration lost (the gate changed during an earlier transaction) is made again; one
    // the system refused waits for a change.
    if (saved && usable && !active_ && !WindowShortcutRules::conflict(*saved) &&
        status_.kind != ShortcutStatusKind::registrationFailed) {
        transact(saved, usable, false, commitNothing);
    }
}

bool WindowSwitcherShortcutController::transact(const std::optional<WindowSwitcherShortcut> &to,
                                                bool usable, bool strict,
                                                const std::function<bool()> &commit) {
    if (stopped_ || transaction_) {
        return false;
    }
    transaction_ = Uuid::random();
    deferred_.reset();
    setGate(usable);
    const Uuid epoch = gateEpoch_;
    bool registered = true;
    std::int32_t failure = 0;

    if (to && usable_ && !WindowShortcutRules::conflict(*to) &&
        !(active_ && active_->shortcut == *to)) {
        const Uuid activation = Uuid::random();
        const std::weak_ptr<bool> alive = alive_;
        DynamicHotKeyResult result = backend_.registerHotKey
                                         ? backend_.registerHotKey(*to,
                                                                   [this, alive, activation] {
                                                                       if (!alive.expired()) {
                                                                           pressed(activation);
                                                                       }
                                                                   })
                                         : DynamicHotKeyResult(ShortcutRegistrationFailure{-50});
        if (const auto *refused = std::get_if<ShortcutRegistrationFailure>(&result)) {
            registered = false;
            failure = refused->carbonStatus;
        } else {
            const DynamicHotKeyLease lease = std::get<DynamicHotKeyLease>(result);
            if (!stopped_ && gateEpoch_ == epoch && usable_) {
                candidate_ = Registration{lease, *to, activation};
            } else if (backend_.unregisterHotKey) {
                // The gate changed while it was made.
                backend_.unregisterHotKey(lease);
            }
        }
    }

    if (stopped_ || (strict && usable && (!registered || gateEpoch_ != epoch || !usable_))) {
        return abort(registered, failure);
    }

    const bool committed = commit && commit();
    const std::optional<Request> pending = std::exchange(deferred_, std::nullopt);
    if (!committed) {
        retire(candidate_);
        transaction_.reset();
        setStatus({.kind = ShortcutStatusKind::storageFailed});
        if (pending && pending->first != stored_ && pending->first != to) {
            replay(*pending);
        }
        return false;
    }

    stored_ = to;
    if (active_ && (!to || *to != active_->shortcut)) {
        retire(active_);
    }
    if (std::optional<Registration> candidate = std::exchange(candidate_, std::nullopt)) {
        if (!stopped_ && usable_ && to && gateEpoch_ == epoch && candidate->shortcut == *to) {
            active_ = std::move(candidate);
        } else if (backend_.unregisterHotKey) {
            backend_.unregisterHotKey(candidate->lease);
        }
    }
    transaction_.reset();
    if (!to) {
        setStatus({.kind = ShortcutStatusKind::unassigned});
    } else if (active_) {
        setStatus({.kind = ShortcutStatusKind::active});
    } else if (usable_ && !WindowShortcutRules::conflict(*to) && !stopped_ && !registered) {
        setStatus({.kind = ShortcutStatusKind::registrationFailed, .status = failure});
    } else {
        setStatus({.kind = ShortcutStatusKind::savedInactive});
    }
    if (pending && pending->first != to) {
        replay(*pending);
    }
    return true;
}

bool WindowSwitcherShortcutController::abort(bool registered, std::int32_t failure) {
    retire(candidate_);
    transaction_.reset();
    const std::optional<Request> pending = std::exchange(deferred_, std::nullopt);
    if (pending && pending->first != stored_) {
        // The replay sets the status.
        replay(*pending);
    } else if (!stopped_) {
        setStatus(registered ? WindowShortcutStatus{.kind = ShortcutStatusKind::savedInactive}
                             : WindowShortcutStatus{.kind = ShortcutStatusKind::registrationFailed,
                                                    .status = failure});
    }
    return false;
}

void WindowSwitcherShortcutController::invalidateIfUnusable(bool usable) {
    if (usable) {
        return;
    }
    if (usable_) {
        gateEpoch_ = Uuid::random();
        usable_ = false;
    }
    retire(active_);
    retire(candidate_);
}

void WindowSwitcherShortcutController::shutdown() {
    stopped_ = true;
    gateEpoch_ = Uuid::random();
    usable_ = false;
    retire(candidate_);
    retire(active_);
    stored_.reset();
    deferred_.reset();
    setStatus({.kind = ShortcutStatusKind::unassigned});
}

} // namespace moorlane
