/*
 * Keeps the tables behind the application's global hot keys and routes each press to its action.
 * Registering first makes sure the one press handler is installed, then asks the centre for the
 * key and stores the reference needed to release it. A press comes back as an ID, which
 * State::actionFor() turns into an action. The tables live in a shared State that the handler
 * holds weakly, so a late press cannot reach a destroyed registry. The HotKey functions forward to
 * whichever registry a ScopedRegistry has installed.
 */
#include "Moorlane/keyboard/HotKeyRegistry.h"

#include "platform/input/HotKeys.h"

#include <array>
#include <limits>
#include <map>
#include <utility>

namespace moorlane {

namespace {

// The shortcuts whose presses actionFor() looks up in the actions table; a fixed shortcut missing
// from this list would never be matched there.
constexpr std::array<DockShortcut, 2> fixedShortcuts{DockShortcut::toggleDocks,
                                                     DockShortcut::focusDocks};

ShortcutRegistrationFailure failure(std::int32_t status) {
    return ShortcutRegistrationFailure{.carbonStatus = status};
}

// Not owned: ScopedRegistry sets and restores it, and the registry it points to must live longer
// than that scope.
HotKeyRegistry *installedRegistry = nullptr;

} // namespace

// Shared with the handler installed on the centre, which outlives the registry in the centre's
// list of handlers: a press after the registry is gone finds nothing.
struct HotKeyRegistry::State {
    // All that belongs to one recorded shortcut: the ID a press reports, the reference that
    // releases the key, and the action to run.
    struct DynamicReference {
        std::uint32_t carbonID = 0;
        platform::HotKeyRef reference;
        std::function<void()> action;
    };

    explicit State(platform::HotKeyCenter &center) : center(center) {}

    // The action of the press, copied out of the tables: the action may release or register
    // keys, which changes the tables under a reference into them.
    std::function<void()> actionFor(std::uint32_t id) const {
        // Fixed IDs are tried first. A fixed shortcut that is registered without an action ends
        // the search with an empty function, which the handler then does not call.
        for (const DockShortcut shortcut : fixedShortcuts) {
            if (hotKeyID(shortcut) == id) {
                const auto found = actions.find(shortcut);
                return found == actions.end() ? std::function<void()>() : found->second;
            }
        }
        // This table is keyed by lease, not by hot-key ID, so a press has to walk through it.
        for (const auto &[lease, registration] : dynamic) {
            if (registration.carbonID == id) {
                return registration.action;
            }
        }
        return {};
    }

    platform::HotKeyCenter &center;
    std::map<DockShortcut, std::function<void()>> actions;
    std::map<DockShortcut, platform::HotKeyRef> references;
    std::map<Uuid, DynamicReference> dynamic;
    // Starts at 3, past the IDs 1 and 2 of the fixed shortcuts, so that an ID alone tells which
    // table a press belongs to.
    std::uint32_t nextDynamicID = firstDynamicID;
    bool handlerInstalled = false;
};

// Translates flag by flag, so nothing depends on the two sets using the same bit values. Command
// with shift gives the platform's command bit combined with its shift bit; no modifiers give 0.
std::uint32_t HotKeyRegistry::platformModifiers(ShortcutModifiers modifiers) {
    std::uint32_t bits = 0;
    if (modifiers.contains(ShortcutModifiers{ShortcutModifiers::command})) {
        bits |= platform::HotKeyModifiers::command;
    }
    if (modifiers.contains(ShortcutModifiers{ShortcutModifiers::shift})) {
        bits |= platform::HotKeyModifiers::shift;
    }
    if (modifiers.contains(ShortcutModifiers{ShortcutModifiers::option})) {
        bits |= platform::HotKeyModifiers::option;
    }
    if (modifiers.contains(ShortcutModifiers{ShortcutModifiers::control})) {
        bits |= platform::HotKeyModifiers::control;
    }
    return bits;
}

HotKeyRegistry::HotKeyRegistry(platform::HotKeyCenter &center)
    : state_(std::make_shared<State>(center)) {}

HotKeyRegistry::~HotKeyRegistry() = default;

// An empty function is erased, not stored, so that hasAction() is true only for something that can
// be called. The key's registration is not touched.
void HotKeyRegistry::setAction(DockShortcut shortcut, std::function<void()> action) {
    if (action) {
        state_->actions[shortcut] = std::move(action);
    } else {
        state_->actions.erase(shortcut);
    }
}

bool HotKeyRegistry::hasAction(DockShortcut shortcut) const {
    return state_->actions.count(shortcut) > 0;
}

std::int32_t HotKeyRegistry::ensureHandler() {
    if (state_->handlerInstalled) {
        return platform::HotKeyStatus::noErr;
    }
    // The capture is weak because the centre keeps the handler: a strong one would keep the tables
    // and their actions alive along with it.
    const std::int32_t status = state_->center.installHandler(
        [weak = std::weak_ptr<State>(state_)](std::optional<platform::HotKeyID> id) {
            // An unreadable press or another signature is not this application's.
            if (!id || id->signature != platform::HotKeyID::moorlaneSignature) {
                return;
            }
            const auto state = weak.lock();
            if (!state) {
                return;
            }
            // The local copy and the locked state keep both the action and the tables alive while
            // the action runs, even if it unregisters its own key.
            const std::function<void()> action = state->actionFor(id->id);
            if (action) {
                action();
            }
        });
    // Set only on success, so a failed installation is tried again by the next registration.
    state_->handlerInstalled = status == platform::HotKeyStatus::noErr;
    return status;
}

// Returns nullopt for success, including when the shortcut was registered before. An action is not
// required: it can be set before or after.
std::optional<ShortcutRegistrationFailure> HotKeyRegistry::registerShortcut(DockShortcut shortcut) {
    if (state_->references.count(shortcut) > 0) {
        return std::nullopt;
    }
    if (const std::int32_t status = ensureHandler(); status != platform::HotKeyStatus::noErr) {
        return failure(status);
    }
    const platform::HotKeyResult result = state_->center.registerHotKey(
        keyCode(shortcut), moorlane::carbonModifiers(shortcut), {.id = hotKeyID(shortcut)});
    if (result.status != platform::HotKeyStatus::noErr) {
        return failure(result.status);
    }
    // Without a reference the key could never be released, so this counts as a failure although
    // the status was good.
    if (!result.reference) {
        return failure(platform::HotKeyStatus::paramErr);
    }
    state_->references.emplace(shortcut, *result.reference);
    return std::nullopt;
}

// The reference is copied first because erasing invalidates the iterator. The action stays in its
// table, so registering the shortcut again needs no new setAction().
void HotKeyRegistry::unregisterShortcut(DockShortcut shortcut) {
    const auto found = state_->references.find(shortcut);
    if (found == state_->references.end()) {
        return;
    }
    const platform::HotKeyRef reference = found->second;
    state_->references.erase(found);
    state_->center.unregister(reference);
}

bool HotKeyRegistry::isRegistered(DockShortcut shortcut) const {
    return state_->references.count(shortcut) > 0;
}

// The shortcut rules are asked before the handler is installed or an ID is used, so a refused
// shortcut leaves no trace. If the platform refuses ID 3, the next attempt uses 4.
DynamicHotKeyResult HotKeyRegistry::registerDynamic(const WindowSwitcherShortcut &shortcut,
                                                    std::function<void()> action) {
    // Stops before the counter could wrap round to 0 and then reach IDs that were already given
    // out.
    if (WindowShortcutRules::conflict(shortcut) ||
        state_->nextDynamicID == std::numeric_limits<std::uint32_t>::max()) {
        return failure(platform::HotKeyStatus::paramErr);
    }
    if (const std::int32_t status = ensureHandler(); status != platform::HotKeyStatus::noErr) {
        return failure(status);
    }
    // Used up even when the platform refuses: IDs are never handed out twice in one run.
    const std::uint32_t id = state_->nextDynamicID++;
    const platform::HotKeyResult result = state_->center.registerHotKey(
        shortcut.keyCode, platformModifiers(shortcut.modifiers), {.id = id});
    if (result.status != platform::HotKeyStatus::noErr) {
        return failure(result.status);
    }
    if (!result.reference) {
        return failure(platform::HotKeyStatus::paramErr);
    }
    // The lease is a random UUID separate from the hot-key ID; it is the only way to find this
    // entry again for release.
    const DynamicHotKeyLease lease{.id = Uuid::random()};
    state_->dynamic.emplace(lease.id, State::DynamicReference{.carbonID = id,
                                                              .reference = *result.reference,
                                                              .action = std::move(action)});
    return lease;
}

void HotKeyRegistry::unregisterDynamic(const DynamicHotKeyLease &lease) {
    const auto found = state_->dynamic.find(lease.id);
    if (found == state_->dynamic.end()) {
        return;
    }
    // Out of the table before anything runs: the action's captures may release more.
    State::DynamicReference released = std::move(found->second);
    state_->dynamic.erase(found);
    state_->center.unregister(released.reference);
}

namespace HotKey {

HotKeyRegistry *shared() { return installedRegistry; }

// Without an installed registry the action is dropped, not kept for one installed later.
void setAction(DockShortcut shortcut, std::function<void()> action) {
    if (installedRegistry) {
        installedRegistry->setAction(shortcut, std::move(action));
    }
}

bool hasAction(DockShortcut shortcut) {
    return installedRegistry && installedRegistry->hasAction(shortcut);
}

std::optional<ShortcutRegistrationFailure> registerShortcut(DockShortcut shortcut) {
    if (!installedRegistry) {
        return failure(platform::HotKeyStatus::paramErr);
    }
    return installedRegistry->registerShortcut(shortcut);
}

void unregisterShortcut(DockShortcut shortcut) {
    if (installedRegistry) {
        installedRegistry->unregisterShortcut(shortcut);
    }
}

bool isRegistered(DockShortcut shortcut) {
    return installedRegistry && installedRegistry->isRegistered(shortcut);
}

DynamicHotKeyResult registerDynamic(const WindowSwitcherShortcut &shortcut,
                                    std::function<void()> action) {
    if (!installedRegistry) {
        return failure(platform::HotKeyStatus::paramErr);
    }
    return installedRegistry->registerDynamic(shortcut, std::move(action));
}

void unregisterDynamic(const DynamicHotKeyLease &lease) {
    if (installedRegistry) {
        installedRegistry->unregisterDynamic(lease);
    }
}

std::int32_t ensureHandler() {
    return installedRegistry ? installedRegistry->ensureHandler()
                             : platform::HotKeyStatus::paramErr;
}

// Scopes may be nested, but must end in reverse order, because each one restores the pointer it
// found when it began.
ScopedRegistry::ScopedRegistry(HotKeyRegistry &registry)
    : previous_(std::exchange(installedRegistry, &registry)) {}

ScopedRegistry::~ScopedRegistry() { installedRegistry = previous_; }

} // namespace HotKey

} // namespace moorlane
