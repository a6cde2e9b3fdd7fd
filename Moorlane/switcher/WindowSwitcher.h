// The controller of one global hot key (the switcher's or the launcher's): it keeps the system
// registration in step with the saved shortcut and with whether registration is allowed now (the
// gate), changes the shortcut as a transaction with the settings (the new hot key is registered
// before the commit, the old one released only after it succeeded), acts only on presses of its
// current registration, and publishes where the hot key stands.
//
//     WindowSwitcherShortcutController shortcut(WindowHotKeyBackend::system(), [] { open(); });
//     shortcut.reconcile(settings.windowSwitcherShortcut, /*usable=*/true);
//     bool stored = shortcut.transact(newShortcut, true, /*strict=*/true,
//                                     [&] { return writeSettings(); });
//
// A transaction can be re-entered through its commit: a reconcile from inside is deferred (its
// gate applies at once) and replayed afterwards, a nested transaction is refused and presses are
// ignored. Every gate change, invalidation and the shutdown renew the gate epoch, so that a
// transaction notices a change that happened while it waited. Main thread only.
#pragma once

#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "core/model/WindowSwitcherShortcut.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace moorlane {

// Where a global hot key stands.
struct WindowShortcutStatus {
    enum class Kind { registrationFailed, unassigned, active, savedInactive, storageFailed };
    Kind kind = Kind::unassigned;
    // For registrationFailed: the system's status.
    std::int32_t status = 0;

    bool operator==(const WindowShortcutStatus &) const = default;
};

// Registers and releases global hot keys with the system.
struct WindowHotKeyBackend {
    // A lease, or the status the registration failed with; the action runs at every press.
    std::function<DynamicHotKeyResult(const WindowSwitcherShortcut &, std::function<void()>)>
        registerHotKey;
    // A lease that holds nothing (any more) is ignored.
    std::function<void(const DynamicHotKeyLease &)> unregisterHotKey;

    // The application's hot-key registry (HotKey::registerDynamic and unregisterDynamic).
    static WindowHotKeyBackend system();
};

class WindowSwitcherShortcutController {
  public:
    // No shortcut, no registration, the gate closed, status unassigned.
    WindowSwitcherShortcutController(WindowHotKeyBackend backend, std::function<void()> action);
    ~WindowSwitcherShortcutController();
    WindowSwitcherShortcutController(const WindowSwitcherShortcutController &) = delete;
    WindowSwitcherShortcutController &operator=(const WindowSwitcherShortcutController &) = delete;

    const std::optional<WindowSwitcherShortcut> &stored() const { return stored_; }
    const WindowShortcutStatus &status() const { return status_; }
    // Called when status() changes.
    std::function<void()> onChange;

    // Given false: closes the gate and releases every registration; the status and the stored
    // shortcut stay.
    void invalidateIfUnusable(bool usable);
    // Brings the registration in line with the saved shortcut and the gate; deferred while a
    // transaction runs; nothing after shutdown. A registration the system refused is not tried
    // again until the shortcut or the gate changes.
    void reconcile(const std::optional<WindowSwitcherShortcut> &saved, bool usable);
    // Stops for good: every registration released, no shortcut, status unassigned.
    void shutdown();
    // Changes the shortcut together with storing it: false at once when stopped or inside a
    // transaction. With `strict` and `usable`, a refused registration or a gate change while it
    // was made ends it before `commit`. Otherwise `commit` runs once; its answer is the answer,
    // and only a successful one stores `to` and releases the previous registration.
    bool transact(const std::optional<WindowSwitcherShortcut> &to, bool usable, bool strict,
                  const std::function<bool()> &commit);

    bool isStopped() const { return stopped_; }
    // Whether a registration is the one presses are accepted from.
    bool hasActiveRegistration() const { return active_.has_value(); }

  private:
    struct Registration {
        DynamicHotKeyLease lease;
        WindowSwitcherShortcut shortcut;
        // Fresh for every registration; its press handler carries it.
        Uuid activation;
    };
    using Request = std::pair<std::optional<WindowSwitcherShortcut>, bool>;

    void setStatus(WindowShortcutStatus status);
    void setGate(bool usable);
    void retire(std::optional<Registration> &field);
    void pressed(const Uuid &activation);
    bool abort(bool registered, std::int32_t failure);
    void replay(const Request &request);

    const WindowHotKeyBackend backend_;
    const std::function<void()> action_;
    std::optional<WindowSwitcherShortcut> stored_;
    std::optional<Registration> active_;
    std::optional<Registration> candidate_;
    bool usable_ = false;
    Uuid gateEpoch_ = Uuid::random();
    std::optional<Uuid> transaction_;
    std::optional<Request> deferred_;
    bool stopped_ = false;
    WindowShortcutStatus status_;
    // Held weakly by the press handlers, which the registry may keep past the controller.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace moorlane
