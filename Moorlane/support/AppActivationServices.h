// The seam through which the manager opens applications, reveals files and hides the other
// applications: a record of functions whose system() reaches the installed platform's workspace,
// so that activation and the settings funnel run against a record that only records.
//
//     manager.appActivationServices.open(bundle, {.activates = true},
//         [](auto application, auto error) { /* any thread: hop to the main loop */ });
//     manager.appActivationServices.hideOthers(kept);
//
// Main thread; only the completion of `open` may arrive elsewhere.
#pragma once

#include "foundation/Path.h"
#include "platform/desktop/Workspace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct AppActivationServices {
    using Application = std::shared_ptr<platform::RunningApplication>;
    using Opened = std::function<void(Application application, std::optional<std::string> error)>;

    // Opens the application bundle with exactly this configuration; the completion is the
    // system's, passed through unchanged.
    std::function<void(const Path &bundle, const platform::OpenConfiguration &configuration,
                       Opened completion)>
        open;
    // Shows the one file selected in the file viewer.
    std::function<void(const Path &file)> reveal;
    // Hides every other regular application than this one (and this process).
    std::function<void(const Application &kept)> hideOthers;

    static AppActivationServices system();

    // Asks each application of the list, in order, to hide when it is regular, has not
    // terminated, and is neither the kept application nor this process. What each answers is
    // ignored.
    static void hideOtherApplications(const Application &kept,
                                      const std::vector<Application> &among, std::int32_t ownPID);
};

} // namespace moorlane
