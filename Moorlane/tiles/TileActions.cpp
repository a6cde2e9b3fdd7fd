// Action tiles: one action run against the front application, the eject menu, and sequences whose
// steps run one after another with their pauses on the main loop's clock.
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/TileActivation.h"
#include "core/model/DockItem.h"
#include "platform/runtime/MainLoop.h"

#include <exception>

namespace moorlane {

namespace {

// Thrown into the step loop to end a run quietly once the application is shutting down.
struct SequenceStopped : std::exception {
    const char *what() const noexcept override { return "stopped"; }
};

std::string unavailableText(DockActionKind kind) {
    return StringTables::lookup(kind == DockActionKind::ejectVolumes
                                    ? "Ejecting drives is not available in this edition"
                                    : "Keyboard commands are unavailable in this installation");
}

std::string noStepsText(const std::string &title) {
    return formatText("“%@” has no steps yet. Add steps in the settings of the Action Pad.",
                      {title});
}

std::string stillRunningText(const std::string &title) {
    return formatText("“%@” is still running.", {title});
}

std::string describe(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &thrown) {
        return thrown.what();
    } catch (...) {
        return StringTables::lookup("The action did not work.");
    }
}

} // namespace

void TileActivation::actionBranch(const Tile &tile, const DockItem &item,
                                  const ActivationContext &context) {
    if (!item.action) {
        return;
    }
    const DockAction &action = *item.action;
    // Only what cannot run at all stops here; a missing permission is tried, and the action's
    // own failure then says what is wrong.
    if (availability(action.kind, environment()).kind() == Availability::Kind::unavailable) {
        report(unavailableText(action.kind), context.dockID, true);
        return;
    }
    switch (action.kind) {
    case DockActionKind::launcher:
        if (services_.openLauncher) {
            services_.openLauncher();
        }
        return;
    case DockActionKind::sequence:
        if (tile.source.kind == Tile::Source::Kind::item) {
            runSequence(item, tile.title, context.dockID);
            return;
        }
        break;
    case DockActionKind::ejectVolumes:
        if (services_.presentEjectMenu) {
            services_.presentEjectMenu(context);
        }
        return;
    default:
        break;
    }
    try {
        execute(action);
    } catch (...) {
        report(describe(std::current_exception()), context.dockID, true);
    }
    refreshInformationTiles();
}

void TileActivation::execute(const DockAction &action) const {
    if (services_.executeAction) {
        // The front application at this moment takes the keys of the action.
        services_.executeAction(action,
                                services_.frontmostPID ? services_.frontmostPID() : std::nullopt);
    }
}

void TileActivation::refreshInformationTiles() const {
    if (services_.refreshInformationTiles) {
        services_.refreshInformationTiles();
    }
}

bool TileActivation::runSequence(const DockItem &item, const std::string &title,
                                 const Uuid &dockID) {
    if (!running()) {
        return false;
    }
    const std::vector<DockActionStep> steps =
        item.action ? item.action->sequenceSteps() : std::vector<DockActionStep>{};
    if (steps.empty()) {
        report(noStepsText(title), dockID, true);
        return false;
    }
    if (!runningSequences_.insert(item.id).second) {
        report(stillRunningText(title), dockID, false);
        return false;
    }
    // The steps start on a later turn, so that the call returns at once as a task would.
    const std::weak_ptr<TileActivation> weak = weak_from_this();
    auto shared = std::make_shared<std::vector<DockActionStep>>(steps);
    const auto start = [weak, shared, itemID = item.id, dockID] {
        if (const auto self = weak.lock()) {
            self->runSteps(shared, itemID, dockID);
        }
    };
    if (services_.mainLoop) {
        services_.mainLoop->post(start);
    } else {
        start();
    }
    return true;
}

void TileActivation::runSteps(const std::shared_ptr<std::vector<DockActionStep>> &steps,
                              const Uuid &itemID, const Uuid &dockID) {
    const std::weak_ptr<TileActivation> weak = weak_from_this();
    DockActionSequence::run(
        *steps,
        [weak](const DockAction &action) {
            const auto self = weak.lock();
            // Once the application quits (or the activation is gone) no keystroke or volume
            // step reaches the front application any more: the run stops without a word.
            if (!self || !self->running()) {
                throw SequenceStopped();
            }
            self->execute(action);
        },
        [weak](double seconds, std::function<void()> resume) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (!self->services_.mainLoop) {
                resume();
                return;
            }
            // Not blocking the main loop: the next step is a later main-loop item.
            self->services_.mainLoop->postAfter(seconds, std::move(resume));
        },
        [weak, itemID, dockID](std::optional<DockActionSequence::Failure> failure) {
            if (const auto self = weak.lock()) {
                self->sequenceEnded(itemID, dockID, failure);
            }
        });
}

void TileActivation::sequenceEnded(const Uuid &itemID, const Uuid &dockID,
                                   const std::optional<DockActionSequence::Failure> &failure) {
    runningSequences_.erase(itemID);
    if (failure) {
        try {
            std::rethrow_exception(failure->error);
        } catch (const SequenceStopped &) {
            return;
        } catch (...) {
        }
    }
    if (!running()) {
        return;
    }
    if (failure) {
        report(formatText("Step %d of %d did not work: %@",
                          {static_cast<long long>(failure->step),
                           static_cast<long long>(failure->count), describe(failure->error)}),
               dockID, true);
    }
    refreshInformationTiles();
}

void TileActivation::triggerActionTile(const DockItem &item, const std::string &title,
                                       const Uuid &dockID) {
    if (!item.action) {
        return;
    }
    const DockAction &action = *item.action;
    if (availability(action.kind, environment()).kind() == Availability::Kind::unavailable) {
        throw DockIntentFailure(unavailableText(action.kind));
    }
    switch (action.kind) {
    case DockActionKind::launcher:
        if (!services_.launcherCanOpen || !services_.launcherCanOpen()) {
            throw DockIntentFailure::notReady();
        }
        if (services_.openLauncher) {
            services_.openLauncher();
        }
        return;
    case DockActionKind::sequence:
        if (action.sequenceSteps().empty()) {
            throw DockIntentFailure(noStepsText(title));
        }
        if (!runSequence(item, title, dockID)) {
            throw DockIntentFailure(stillRunningText(title));
        }
        return;
    case DockActionKind::ejectVolumes:
        throw DockIntentFailure(StringTables::lookup("Choose a drive in the tile’s menu"));
    default:
        break;
    }
    try {
        execute(action);
    } catch (...) {
        throw DockIntentFailure(describe(std::current_exception()));
    }
    refreshInformationTiles();
}

} // namespace moorlane
