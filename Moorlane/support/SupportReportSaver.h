// Saving the support report where the user chooses: a save panel for a plain-text file, then
// the text written at once as a whole (mode 0600). Files of Moorlane itself (the settings file,
// its copies and history) are never replaced: choosing one fails before anything is written.
//
//     auto saved = SupportReportSaver::save(report, isProtected);
//     if (!saved) ...             // cancelled
//     else if (!*saved) ...       // could not be written
#pragma once

#include "Moorlane/support/SupportReport.h"
#include "foundation/Path.h"
#include "foundation/Result.h"

#include <functional>
#include <optional>

namespace moorlane {

struct SupportReportSaver {
    // Nothing when the user cancelled; else the file written or why it was not.
    static std::optional<Result<Path>> save(const SupportReport &report,
                                            const std::function<bool(const Path &)> &isProtected);
};

} // namespace moorlane
