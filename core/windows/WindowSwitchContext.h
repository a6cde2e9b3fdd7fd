// The values of one window switch: the request the catalogue builds from a row of the switcher's
// panel and later confirms as still current, and the answers of the backend through which the
// switch executor validates, changes and checks the target window.
//
//     auto context = catalog.switchContext(row.window.token);        // nothing when stale
//     if (context && catalog.isCurrent(*context))
//         backend.validate(*context, [](WindowValidation answer) { ... });
//
// Every field of the context is an identity taken when it was built; the context is compared
// whole, so any change of panel, selection, generation or filter makes it stale.
#pragma once

#include "core/windows/CatalogQuery.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace moorlane {

struct WindowSwitchContext {
    // New for every request; keys the action session that owns the request's holdings.
    Uuid requestID{};
    Uuid panelID{};
    // Must equal the panel's current selection.
    Uuid selectionID{};
    WindowActionToken token;
    ProcessInstanceID process;
    std::uint64_t safetyGeneration = 0;
    std::uint64_t runtimeAccessGeneration = 0;
    // The panel's filter when the context was built.
    WindowSpatialFilter filter{};

    friend bool operator==(const WindowSwitchContext &, const WindowSwitchContext &) = default;
};

// A successful validation.
struct ValidatedWindow {
    bool isHidden = false;
    bool isMinimized = false;

    friend bool operator==(const ValidatedWindow &, const ValidatedWindow &) = default;
};

struct WindowValidationFailure {
    enum class Kind {
        notConfirmed,
        windowGone,
        processEnded,
        safetyEnded,
        permissionMissing,
        filterNotProven,
        sourceBusy
    };

    static WindowValidationFailure notConfirmed(CatalogIssue issue) {
        return {Kind::notConfirmed, issue};
    }
    static WindowValidationFailure of(Kind kind) { return {kind, std::nullopt}; }

    Kind kind;
    // Only for notConfirmed: why the catalogue could not confirm the window.
    std::optional<CatalogIssue> issue{};

    friend bool operator==(const WindowValidationFailure &,
                           const WindowValidationFailure &) = default;
};

using WindowValidation = std::variant<ValidatedWindow, WindowValidationFailure>;

// The steps of a switch, in their order of use.
enum class WindowMutation { unhide, restore, setMain, raise, activate };

struct WindowStepResult {
    enum class Kind { rejected, accepted, unknown };

    static WindowStepResult rejected(CatalogIssue issue) { return {Kind::rejected, issue}; }
    static WindowStepResult accepted() { return {Kind::accepted, std::nullopt}; }
    static WindowStepResult unknown() { return {Kind::unknown, std::nullopt}; }

    Kind kind;
    // Only for rejected.
    std::optional<CatalogIssue> issue{};

    friend bool operator==(const WindowStepResult &, const WindowStepResult &) = default;
};

enum class WindowFocusResult { sameWindowAndActive, differentOrInactive, unavailable };

// The seam through which the switch executor acts on the running system; every completion runs
// once.
struct WindowActionBackend {
    std::function<void(const WindowSwitchContext &, std::function<void(WindowValidation)>)>
        validate;
    std::function<void(WindowMutation, const WindowSwitchContext &,
                       std::function<void(WindowStepResult)>)>
        perform;
    std::function<void(const WindowSwitchContext &, std::function<void(WindowFocusResult)>)>
        focused;
    // The switch is over: whatever the backend holds for the request is released.
    std::function<void(const WindowSwitchContext &)> endRequest;
};

} // namespace moorlane
