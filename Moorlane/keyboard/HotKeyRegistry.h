// The application's global hot keys: the two fixed dock shortcuts, registered and released by
// shortcut, and the shortcuts the user records, each registered as a lease that is handed back to
// release it. One handler, installed with the first registration and never removed, hears every
// press of the application's keys and runs the action registered for it.
//
//     HotKeyRegistry registry(*platform.hotKeys);
//     registry.setAction(DockShortcut::toggleDocks, [manager] { manager->toggleDocksByShortcut();
//     }); if (const auto failure = registry.registerShortcut(DockShortcut::toggleDocks)) ... auto
//     lease = registry.registerDynamic(recorded, [] { openSwitcher(); });
//     registry.unregisterDynamic(std::get<DynamicHotKeyLease>(lease));
//
// The process has one registry, installed by main() over the platform's hot-key centre; the
// functions of the HotKey namespace reach it. Tests make their own. Every registration carries
// the signature "MrLn"; the fixed shortcuts use the IDs 1 and 2, recorded ones 3, 4, 5 … in
// order, never reused in one run. A recorded shortcut that the shortcut rules refuse, and any
// registration while no registry is installed, fails with −50 before the platform is asked.
// Main thread only.
#pragma once

#include "core/model/WindowSwitcherShortcut.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace moorlane::platform {
class HotKeyCenter;
}

namespace moorlane {

// One recorded shortcut's registration, held by whoever registered it.
struct DynamicHotKeyLease {
    Uuid id;

    friend bool operator==(const DynamicHotKeyLease &, const DynamicHotKeyLease &) = default;
};

// Why a registration failed: the platform's status, or −50 when the shortcut was refused before
// reaching the platform or the platform gave no registration back.
struct ShortcutRegistrationFailure {
    std::int32_t carbonStatus = 0;

    friend bool operator==(const ShortcutRegistrationFailure &,
                           const ShortcutRegistrationFailure &) = default;
};

using DynamicHotKeyResult = std::variant<DynamicHotKeyLease, ShortcutRegistrationFailure>;

class HotKeyRegistry {
  public:
    // The hot-key ID of the first recorded shortcut.
    static constexpr std::uint32_t firstDynamicID = 3;
    // The platform's modifier bits of a recorded shortcut.
    static std::uint32_t platformModifiers(ShortcutModifiers modifiers);

    // The centre must outlive the registry.
    explicit HotKeyRegistry(platform::HotKeyCenter &center);
    ~HotKeyRegistry();
    HotKeyRegistry(const HotKeyRegistry &) = delete;
    HotKeyRegistry &operator=(const HotKeyRegistry &) = delete;

    // What a press of the fixed shortcut does; an empty function removes it.
    void setAction(DockShortcut shortcut, std::function<void()> action);
    bool hasAction(DockShortcut shortcut) const;

    // Registers the fixed shortcut once; nothing when it is registered already.
    std::optional<ShortcutRegistrationFailure> registerShortcut(DockShortcut shortcut);
    // Releases the fixed shortcut when it is registered.
    void unregisterShortcut(DockShortcut shortcut);
    bool isRegistered(DockShortcut shortcut) const;

    DynamicHotKeyResult registerDynamic(const WindowSwitcherShortcut &shortcut,
                                        std::function<void()> action);
    // Releases the lease's registration and lets go of its action; a lease that holds nothing
    // (any more) changes nothing.
    void unregisterDynamic(const DynamicHotKeyLease &lease);

    // Installs the press handler unless it is installed; the platform's status (0 when
    // installed now or before).
    std::int32_t ensureHandler();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// The process-wide registry and the calls that reach it.
namespace HotKey {

// The installed registry; nullptr when none is.
HotKeyRegistry *shared();

void setAction(DockShortcut shortcut, std::function<void()> action);
bool hasAction(DockShortcut shortcut);
std::optional<ShortcutRegistrationFailure> registerShortcut(DockShortcut shortcut);
void unregisterShortcut(DockShortcut shortcut);
bool isRegistered(DockShortcut shortcut);
DynamicHotKeyResult registerDynamic(const WindowSwitcherShortcut &shortcut,
                                    std::function<void()> action);
void unregisterDynamic(const DynamicHotKeyLease &lease);
std::int32_t ensureHandler();

// Installs a registry as shared() until destroyed, then restores the one before it. The
// registry must outlive the scope.
class ScopedRegistry {
  public:
    explicit ScopedRegistry(HotKeyRegistry &registry);
    ~ScopedRegistry();
    ScopedRegistry(const ScopedRegistry &) = delete;
    ScopedRegistry &operator=(const ScopedRegistry &) = delete;

  private:
    HotKeyRegistry *previous_;
};

} // namespace HotKey

} // namespace moorlane
