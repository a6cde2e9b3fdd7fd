/*
 * Builds the record of functions that reach the installed platform, and holds the rule for which
 * applications hide. Each function looks the platform up when called, so the record keeps no
 * platform of its own. The hideOthers entry gathers the running applications and this process's
 * identifier, then leaves the choice to hideOtherApplications, which works on its arguments alone.
 */
#include "Moorlane/support/AppActivationServices.h"

#include "platform/Platform.h"
#include "platform/system/Processes.h"

namespace moorlane {

AppActivationServices AppActivationServices::system() {
    return {
        .open =
            [](const Path &bundle, const platform::OpenConfiguration &configuration,
               Opened completion) {
                platform::Platform::current().workspace->openApplication(bundle, configuration,
                                                                         std::move(completion));
            },
        .reveal =
            [](const Path &file) {
                platform::Platform::current().workspace->revealInFileViewer({file});
            },
        .hideOthers =
            [](const Application &kept) {
                platform::Platform &live = platform::Platform::current();
                hideOtherApplications(kept, live.workspace->runningApplications(),
                                      live.processes->currentProcessID());
            },
    };
}

void AppActivationServices::hideOtherApplications(const Application &kept,
                                                  const std::vector<Application> &among,
                                                  std::int32_t ownPID) {
    // Without an application to keep, every regular one but this process hides.
    const bool keeps = static_cast<bool>(kept);
    // The 0 is never compared: the test below reads keptPID only when keeps is true.
    const std::int32_t keptPID = keeps ? kept->pid() : 0;
    for (const Application &application : among) {
        // The null test must come first, as the others dereference. Matching by process identifier
        // also recognises the kept application through another object. With 40 kept and 7 as this
        // process, regular applications 7, 40 and 52 leave only 52 to hide.
        if (!application || application->policy() != platform::ActivationPolicy::regular ||
            application->isTerminated() || (keeps && application->pid() == keptPID) ||
            application->pid() == ownPID) {
            continue;
        }
        application->hide();
    }
}

} // namespace moorlane
