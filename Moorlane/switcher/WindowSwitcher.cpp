#include "Moorlane/switcher/WindowSwitcher.h"

namespace moorlane {

WindowHotKeyBackend WindowHotKeyBackend::system() {
    return {
        .registerHotKey = [](const WindowSwitcherShortcut &) { return std::int32_t{0}; },
        .unregisterHotKey = [](const WindowSwitcherShortcut &) {},
    };
}

WindowSwitcherShortcutController::WindowSwitcherShortcutController(WindowHotKeyBackend backend,
                                                                   std::function<void()> action)
    : backend_(std::move(backend)), action_(std::move(action)) {}

WindowSwitcherShortcutController::~WindowSwitcherShortcutController() { giveUp(); }

void WindowSwitcherShortcutController::setStatus(WindowShortcutStatus status) {
    if (status == status_) {
        return;
    }
    status_ = status;
    if (onChange) {
        onChange();
    }
}

void WindowSwitcherShortcutController::giveUp() {
    if (registered_ && backend_.unregisterHotKey) {
        backend_.unregisterHotKey(*registered_);
    }
    registered_.reset();
}

void WindowSwitcherShortcutController::apply(const std::optional<WindowSwitcherShortcut> &saved,
                                             bool usable) {
    stored_ = saved;
    if (!saved) {
        giveUp();
        setStatus({.kind = WindowShortcutStatus::Kind::unassigned});
        return;
    }
    if (!usable) {
        giveUp();
        setStatus({.kind = WindowShortcutStatus::Kind::savedInactive});
        return;
    }
    if (registered_ == saved) {
        setStatus({.kind = WindowShortcutStatus::Kind::active});
        return;
    }
    giveUp();
    const std::int32_t status = backend_.registerHotKey ? backend_.registerHotKey(*saved) : 0;
    if (status != 0) {
        setStatus({.kind = WindowShortcutStatus::Kind::registrationFailed, .status = status});
        return;
    }
    registered_ = saved;
    setStatus({.kind = WindowShortcutStatus::Kind::active});
}

void WindowSwitcherShortcutController::invalidateIfUnusable(bool usable) {
    if (!usable) {
        giveUp();
    }
}

void WindowSwitcherShortcutController::reconcile(const std::optional<WindowSwitcherShortcut> &saved,
                                                 bool usable) {
    if (stopped_) {
        return;
    }
    if (inTransaction_) {
        deferred_ = std::pair(saved, usable);
        return;
    }
    apply(saved, usable);
}

void WindowSwitcherShortcutController::shutdown() {
    stopped_ = true;
    giveUp();
    stored_.reset();
    deferred_.reset();
    setStatus({.kind = WindowShortcutStatus::Kind::unassigned});
}

bool WindowSwitcherShortcutController::transact(const std::optional<WindowSwitcherShortcut> &to,
                                                bool usable, bool strict,
                                                const std::function<bool()> &commit) {
    if (stopped_ || inTransaction_) {
        return false;
    }
    if (strict && usable && to) {
        if (WindowShortcutRules::conflict(*to)) {
            return false;
        }
    }
    inTransaction_ = true;
    const bool stored = commit && commit();
    inTransaction_ = false;
    if (stored) {
        apply(to, usable);
    }
    if (deferred_) {
        const auto request = *std::exchange(deferred_, std::nullopt);
        apply(request.first, request.second);
    }
    return stored;
}

void WindowSwitcherShortcutController::fire() const {
    if (!stopped_ && action_) {
        action_();
    }
}

} // namespace moorlane
