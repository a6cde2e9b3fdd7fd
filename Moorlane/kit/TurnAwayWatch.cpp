/*
 * Turns three event sources, application activations, local presses and global presses, into calls
 * of one end callback. start() drops the earlier watch through stop(), then subscribes to the
 * sources the platform has. The handles it keeps are what stop() resets; end itself resets
 * nothing, so it can run again until then.
 */
#include "Moorlane/kit/TurnAwayWatch.h"

#include "platform/Platform.h"

#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/system/Processes.h"

#include <cstdint>
#include <utility>

namespace moorlane {

void TurnAwayWatch::start(std::function<bool(const platform::Event &)> keeps,
                          std::function<void()> end) {
    stop();
    const platform::Platform &platform = platform::Platform::current();
    if (platform.systemEvents) {
        // Without a process service this is -1, so an activation of this application counts as a
        // turn away too.
        const std::int32_t ownPID =
            platform.processes ? platform.processes->currentProcessID() : -1;
        activation_ = platform.systemEvents->subscribe(
            platform::SystemEvent::applicationActivated,
            [end, ownPID](const platform::SystemEventInfo &info) {
                if (info.application && info.application->pid() != ownPID) {
                    end();
                }
            });
    }
    if (!platform.monitors) {
        return;
    }
    using platform::EventType;
    const platform::EventMask presses =
        EventType::leftDown | EventType::rightDown | EventType::otherDown;
    localPresses_ = platform.monitors->addLocal(
        presses,
        [keeps = std::move(keeps),
         end](const platform::Event &event) -> std::optional<platform::Event> {
            if (!keeps(event)) {
                end();
            }
            // Kept or not, the press is handed on, so watching does not swallow clicks.
            return event;
        });
    globalPresses_ = platform.monitors->addGlobal(
        presses, [end = std::move(end)](const platform::Event &) { end(); });
}

void TurnAwayWatch::stop() {
    activation_.reset();
    localPresses_.reset();
    globalPresses_.reset();
}

} // namespace moorlane
