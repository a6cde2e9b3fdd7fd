/*
 * Builds the default time source of the popovers: two closures that read the time, the environment
 * variables and the time zone afresh at each call.
 */
#include "Moorlane/widgets/popovers/PopoverTime.h"

#include "platform/Platform.h"
#include "platform/runtime/Clock.h"

#include <cstdlib>
#include <map>
#include <string>

namespace moorlane {

PopoverTime PopoverTime::system() {
    // Both closures keep this plain pointer, so the clock must outlive them; without a clock they
    // answer 0 and UTC.
    platform::Clock *clock = platform::Platform::current().clock.get();
    PopoverTime time;
    time.now = [clock] { return clock ? clock->wall() : 0.0; };
    time.locale = [clock] {
        std::map<std::string, std::string> variables;
        for (const char *name : {"LC_ALL", "LC_TIME", "LANG"}) {
            if (const char *value = std::getenv(name)) {
                variables[name] = value;
            }
        }
        return WidgetTicker::environmentLocale(variables, clock ? clock->timeZone() : "UTC");
    };
    return time;
}

} // namespace moorlane
