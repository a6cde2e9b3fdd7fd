// The decisions of the Shortcuts actions and the Focus filter, made on a settings value before
// anything reaches the running docks: what show, hide and toggle mean, what a Focus does and in
// which order, how one dock is switched on or off or set to hide automatically, which tabs and
// Action Pad tiles Shortcuts may offer, and how the docks are reported.
//
//     const bool hide = DockIntentPlan::visibility(DockVisibilityRequest::toggle, hidden);
//     DockSettings copy = manager.settings.value();
//     DockSwitchOutcome outcome = DockIntentPlan::switchDock(
//         id, DockSwitchSetting::enabled, DockSwitchRequest::off, copy, environment);
//     if (outcome.ok()) ... apply `copy`
//
// Pure: no clock, no file, no running application; nothing is kept between calls. A dock switch
// runs the control engine's own "update_dock" on a working copy, so Shortcuts obey the same
// document rules and error texts as the control command; the caller's settings change only when
// it succeeds. The Focus plan alone acts, on the DockFocusTarget it is given (the manager).
#pragma once

#include "control/foundation/ControlError.h"
#include "control/intents/DockFocusTarget.h"
#include "core/model/DockAction.h"
#include "core/model/DockItem.h"
#include "foundation/RawEnum.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {

class ControlEnvironment;
class DockSettings;

enum class DockVisibilityRequest { show, hide, toggle };
template <> struct RawEnumTable<DockVisibilityRequest> {
    static constexpr RawEnumEntry<DockVisibilityRequest> entries[] = {
        MOORLANE_RAW_CASE(DockVisibilityRequest, show),
        MOORLANE_RAW_CASE(DockVisibilityRequest, hide),
        MOORLANE_RAW_CASE(DockVisibilityRequest, toggle)};
};
// Whether the docks are to be hidden afterwards.
bool hidesDocks(DockVisibilityRequest request, bool currentlyHidden);

enum class DockSwitchRequest { on, off, toggle };
template <> struct RawEnumTable<DockSwitchRequest> {
    static constexpr RawEnumEntry<DockSwitchRequest> entries[] = {
        MOORLANE_RAW_CASE(DockSwitchRequest, on), MOORLANE_RAW_CASE(DockSwitchRequest, off),
        MOORLANE_RAW_CASE(DockSwitchRequest, toggle)};
};
// The value the switch is to have afterwards.
bool switchValue(DockSwitchRequest request, bool current);

// The dock's `enabled` flag, or its automatic hiding.
enum class DockSwitchSetting { enabled, autohide };

struct FocusPlan {
    bool hideDocks = false;
    // 1 to 3; none: no preset is loaded.
    std::optional<std::int64_t> presetSlot{};

    bool operator==(const FocusPlan &) const = default;
};

enum class FocusApplyOutcome { applied, notReady, presetNotLoaded };

// One tab a dock can be switched to.
struct TabChoice {
    Uuid dockID;
    Uuid tabID;
    std::string name;

    bool operator==(const TabChoice &) const = default;
};

// One action tile on an Action Pad, its action already taken out of the item.
struct ActionTileChoice {
    Uuid dockID;
    DockItem item;
    DockAction action;

    bool operator==(const ActionTileChoice &) const = default;
};

// How an action tile is triggered from outside the bar.
struct ActionTileRun {
    enum class Kind { perform, sequence, launcher, needsDriveChoice };
    Kind kind = Kind::perform;
    // For perform: the action unchanged.
    std::optional<DockAction> action{};

    bool operator==(const ActionTileRun &) const = default;
};

struct DockStatus {
    Uuid dockID;
    bool enabled = true;
    // The effective value: the dock's own, else the document's.
    bool autohide = false;
    // The shown tab, only for a dock whose set has two tabs or more.
    std::optional<std::string> tabName{};

    bool operator==(const DockStatus &) const = default;
};

// A dock switch: the new value, or the control operation's refusal.
class DockSwitchOutcome {
  public:
    static DockSwitchOutcome success(bool value) { return DockSwitchOutcome(value); }
    static DockSwitchOutcome failure(ControlError error) {
        return DockSwitchOutcome(std::move(error));
    }

    bool ok() const { return std::holds_alternative<bool>(outcome_); }
    // Only when ok().
    bool value() const { return std::get<bool>(outcome_); }
    // Only when not ok().
    const ControlError &error() const { return std::get<ControlError>(outcome_); }

  private:
    explicit DockSwitchOutcome(bool value) : outcome_(value) {}
    explicit DockSwitchOutcome(ControlError error) : outcome_(std::move(error)) {}

    std::variant<bool, ControlError> outcome_;
};

class DockIntentPlan {
  public:
    DockIntentPlan() = delete;

    static bool visibility(DockVisibilityRequest request, bool currentlyHidden) {
        return hidesDocks(request, currentlyHidden);
    }

    // A slot outside 1 to 3 gives a plan without a preset.
    static FocusPlan focus(bool hideDocks, std::optional<std::int64_t> presetSlot);
    // Asks the target in order and stops at the first refusal: whether it takes changes, the
    // preset (when the plan has one), then hiding or showing. A preset loaded stays loaded when
    // hiding or showing is refused.
    static FocusApplyOutcome apply(const FocusPlan &plan, DockFocusTarget &target);

    // "update_dock" on a working copy whose assistantAccess is set aside (a Shortcuts switch is
    // no control call, so the user's switch for those neither blocks nor changes it); `settings`
    // becomes the copy, with assistantAccess as it was, only on success.
    static DockSwitchOutcome switchDock(const Uuid &dockID, DockSwitchSetting setting,
                                        DockSwitchRequest request, DockSettings &settings,
                                        std::shared_ptr<ControlEnvironment> environment);

    static std::vector<TabChoice> tabChoices(const DockSettings &settings);
    static std::vector<ActionTileChoice> actionTileChoices(const DockSettings &settings);
    static ActionTileRun run(const DockAction &action);
    static std::vector<DockStatus> status(const DockSettings &settings);
    // Every line ends with a full stop unless it ends in ".", "!", "?" or "。"; joined by one
    // space.
    static std::string statusText(const std::vector<std::string> &lines);
};

} // namespace moorlane
