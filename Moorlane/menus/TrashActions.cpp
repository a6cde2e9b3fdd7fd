/*
 * Opens, empties and fills the Trash through the platform's services, looked up at each call.
 * Emptying takes the longest path: capability checks, a modal question, the serial queue for the
 * disk work, then the main loop, where the outcome is noted or reported. Opening gives up silently
 * when something it needs is missing, whereas moving returns a text for each file it could not
 * move.
 */
#include "Moorlane/menus/TrashActions.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/StringTables.h"
#include "control/store/EnvironmentProbe.h"
#include "helperkit/Trash.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Trash.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"

#include <cerrno>
#include <memory>

namespace moorlane::TrashActions {

void open() {
    if (!AppEnvironment::current().usable(Capability::trash).isAvailable()) {
        return;
    }
    platform::Platform &live = platform::Platform::current();
    if (!live.trash || !live.workspace) {
        return;
    }
    Trash::open(*live.trash, *live.workspace);
}

void emptyWithConfirmation(std::function<void(const std::string &)> onError) {
    const RuntimeEnvironment &environment = AppEnvironment::current();
    // Needing a permission still goes on: the question is asked, the system decides.
    if (environment.usable(Capability::emptyTrash).kind() == Availability::Kind::unavailable ||
        !environment.usable(Capability::trash).isAvailable()) {
        return;
    }
    platform::Platform &live = platform::Platform::current();
    // Everything the later steps need is checked before the question, so a confirmed answer is not
    // dropped for want of a queue or main loop.
    if (!live.dialogs || !live.trash || !live.queues || !live.mainLoop) {
        return;
    }
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.message =
        StringTables::lookup("Are you sure you want to permanently erase the items in the Trash?");
    alert.informative = StringTables::lookup("You can’t undo this action.");
    // The order is tied to the test of the response below: Cancel answers firstButton, Empty Trash
    // firstButton + 1. A button put in front would shift that number.
    alert.buttons = {{StringTables::lookup("Cancel")},
                     {StringTables::lookup("Empty Trash"), /*destructive=*/true}};
    if (live.dialogs->runModal(alert).response != platform::Alert::firstButton + 1) {
        return;
    }
    // The record outlives every queue it made; the services are reached through it again when
    // the work runs, so a record swapped in the meantime is not touched.
    platform::TrashService *trash = live.trash.get();
    platform::MainLoop *mainLoop = live.mainLoop.get();
    // The closure is mutable so that the callback can be moved on into the second one; in a const
    // closure std::move would copy it.
    live.queues->serial(emptyingQueue)
        ->async([trash, mainLoop, onError = std::move(onError)]() mutable {
            std::optional<SystemError> failed = Trash::empty(*trash);
            // Both the probe and the callback are used from the main loop, not from the emptying
            // queue.
            mainLoop->post([failed = std::move(failed), onError = std::move(onError)] {
                if (!failed) {
                    EnvironmentProbe::shared().noteAutomationFinderRefused(false);
                    return;
                }
                // A failed deletion is no refusal of automation: nothing is noted, and the
                // system's reason always fills the message.
                if (onError) {
                    onError(formatText("The Trash could not be emptied. Allow Moorlane to control "
                                       "Finder under System Settings › Privacy & Security › "
                                       "Automation, then try again. (macOS says: %@)",
                                       {failed->text}));
                }
            });
        });
}

std::vector<std::string> moveToTrash(const std::vector<Url> &files) {
    std::vector<std::string> failures;
    platform::TrashService *trash = platform::Platform::current().trash.get();
    for (const Url &file : files) {
        if (!file.isFileURL()) {
            failures.push_back(formatText("“%@” is not a file.", {file.absoluteString()}));
            continue;
        }
        // Tested inside the loop so that each file gets its own text. With no service, two files
        // and a web address give three texts, in the order of the input.
        if (trash == nullptr) {
            failures.push_back(SystemError::textOf(ENOSYS));
            continue;
        }
        if (auto moved = trash->moveToTrash(file.filePath()); !moved) {
            failures.push_back(moved.error().text);
        }
    }
    return failures;
}

} // namespace moorlane::TrashActions
