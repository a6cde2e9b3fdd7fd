// The controller of one global hot key (the switcher's or the launcher's), which registers the
// saved shortcut while shortcuts may be used and changes it in one transaction with the
// settings file.
//
//     WindowSwitcherShortcutController shortcut(WindowHotKeyBackend::system(), [] { open(); });
//     shortcut.reconcile(settings.windowSwitcherShortcut, /*usable=*/true);
//     bool stored = shortcut.transact(newShortcut, true, /*strict=*/false,
//                                     [&] { return writeSettings(); });
//
// The hot key's registration with the system comes with the switcher; until then the backend
// answers for the system.
// Main thread only.
#pragma once

#include "foundation/Uuid.h"
#include "core/model/WindowSwitcherShortcut.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace moorlane {

// Where a global hot key stands.
struct WindowShortcutStatus {
    enum class Kind { registrationFailed, unassigned, active, savedInactive, storageFailed };
    Kind kind = Kind::unassigned;
    // For registrationFailed: the system's status.
    std::int32_t status = 0;

    bool operator==(const WindowShortcutStatus &) const = default;
};

// Registers and gives up global hot keys with the system.
struct WindowHotKeyBackend {
    // The system's status: 0 when registered.
    std::function<std::int32_t(const WindowSwitcherShortcut &)> registerHotKey;
    std::function<void(const WindowSwitcherShortcut &)> unregisterHotKey;

    // No system hot keys exist on this platform yet: every registration succeeds and does
    // nothing.
    static WindowHotKeyBackend system();
};

class WindowSwitcherShortcutController {
  public:
    WindowSwitcherShortcutController(WindowHotKeyBackend backend, std::function<void()> action);
    ~WindowSwitcherShortcutController();
    WindowSwitcherShortcutController(const WindowSwitcherShortcutController &) = delete;
    WindowSwitcherShortcutController &operator=(const WindowSwitcherShortcutController &) = delete;

    const std::optional<WindowSwitcherShortcut> &stored() const { return stored_; }
    const WindowShortcutStatus &status() const { return status_; }
    // Called after every change of status().
    std::function<void()> onChange;

    // Given false: gives up every registration.
    void invalidateIfUnusable(bool usable);
    // Registers the saved shortcut when usable, gives it up otherwise; deferred while a
    // transaction is open; nothing after shutdown.
    void reconcile(const std::optional<WindowSwitcherShortcut> &saved, bool usable);
    // Stops for good: gives up the registration, forgets the shortcut, status unassigned.
    void shutdown();
    // Changes the shortcut together with storing it: false at once when stopped or inside a
    // transaction; in strict mode with `usable`, a shortcut that breaks a rule or cannot be
    // registered ends it before `commit`. Otherwise `commit` runs once; true only when it
    // succeeded, and then the new shortcut is the registered one.
    bool transact(const std::optional<WindowSwitcherShortcut> &to, bool usable, bool strict,
                  const std::function<bool()> &commit);

    // The hot key fired.
    void fire() const;
    bool isStopped() const { return stopped_; }

  private:
    void setStatus(WindowShortcutStatus status);
    void apply(const std::optional<WindowSwitcherShortcut> &saved, bool usable);
    void giveUp();

    WindowHotKeyBackend backend_;
    std::function<void()> action_;
    std::optional<WindowSwitcherShortcut> stored_;
    std::optional<WindowSwitcherShortcut> registered_;
    WindowShortcutStatus status_;
    bool stopped_ = false;
    bool inTransaction_ = false;
    std::optional<std::pair<std::optional<WindowSwitcherShortcut>, bool>> deferred_;
};

} // namespace moorlane
