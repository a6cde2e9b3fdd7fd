// Switching to the selected row's window: one executor per switch, whose changes become the
// panel's message, a blocked or removed row, or the panel closing.
#include "Moorlane/catalog/WindowCatalog.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/switcher/WindowPanelCopy.h"
#include "Moorlane/switcher/WindowSwitchExecutor.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"

#include <memory>

namespace moorlane {

void WindowSwitcherPanelController::switchSelected() {
    if (!isOpen_ || isSwitchInFlight()) {
        return;
    }
    if (!selectedToken_ || selectedToken_ == blockedToken_) {
        return;
    }
    const std::optional<WindowSwitchContext> context = catalog_.switchContext(*selectedToken_);
    if (!context || !opening_) {
        return;
    }
    const Uuid opening = *opening_;
    message_.clear();
    requestedToken_ = *selectedToken_;
    requestedProcess_ = context->process;

    const std::weak_ptr<bool> alive = alive_;
    auto isCurrent = [this, alive, opening](const WindowSwitchContext &asked) {
        if (alive.expired() || opening_ != opening || !host_.canOpen()) {
            return false;
        }
        return catalog_.isCurrent(asked);
    };
    if (executor_) {
        // Ended (none can be in flight here): it reports nothing more.
        executor_->onChange = nullptr;
    }
    executor_ = WindowSwitchExecutor::make(backend_, std::move(isCurrent), now_, schedule_,
                                           cancelScheduled_);
    executor_->onChange = [this, alive, opening] {
        if (!alive.expired()) {
            actionChanged(opening);
        }
    };
    // Held: a refusal at once arrives through onChange, which may drop it.
    const std::shared_ptr<WindowSwitchExecutor> executor = executor_;
    executor->start(*context);
    setControls();
}

void WindowSwitcherPanelController::actionChanged(const Uuid &openingID) {
    if (opening_ != openingID || !executor_) {
        return;
    }
    const std::shared_ptr<WindowSwitchExecutor> executor = executor_;
    didSubmitInOpening_ = didSubmitInOpening_ || executor->didSubmitMutation();
    const WindowSwitchState &state = executor->state();
    if (!state.isTerminal() || !state.terminal) {
        reload();
        return;
    }
    const WindowSwitchTerminal terminal = *state.terminal;
    switch (terminal.kind) {
    case WindowSwitchTerminal::Kind::result: {
        // A result without its outcome is as good as unknown.
        const WindowSwitchOutcome outcome =
            terminal.outcome.value_or(WindowSwitchOutcome::unknown());
        if (outcome.kind == WindowSwitchOutcome::Kind::confirmedSuccess) {
            // The switched window keeps the focus it was given.
            close(WindowPanelCloseReason::switched);
            return;
        }
        if (outcome.kind == WindowSwitchOutcome::Kind::confirmedRejection && outcome.issue) {
            message_ = WindowPanelCopy::issue(*outcome.issue);
        } else {
            // Not switched to a second time until a new round proves where the window is.
            blockedToken_ = requestedToken_;
            message_ = StringTables::lookup("The outcome of the window switch is unknown");
        }
        break;
    }
    case WindowSwitchTerminal::Kind::validationRefused: {
        if (!terminal.failure) {
            break;
        }
        const WindowValidationFailure failure = *terminal.failure;
        if (failure.kind == WindowValidationFailure::Kind::windowGone) {
            if (requestedToken_) {
                catalog_.removeWindow(*requestedToken_);
            }
            selectedToken_.reset();
        }
        message_ = WindowPanelCopy::validation(failure);
        break;
    }
    case WindowSwitchTerminal::Kind::cancelled:
        message_ = StringTables::lookup("The window switch was cancelled.");
        break;
    }
    if (isOpen_ && opening_ == openingID) {
        reload();
    }
}

} // namespace moorlane
