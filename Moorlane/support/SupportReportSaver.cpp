/*
 * Asks the user where to put the report and writes it there, in the order choose, check, write.
 * The result has three outcomes: nothing when a service is missing or no place was chosen, an
 * error when the place is refused or the write fails, else the path written.
 */
#include "Moorlane/support/SupportReportSaver.h"

#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/files/Files.h"

#include <cerrno>

namespace moorlane {

std::optional<Result<Path>>
SupportReportSaver::save(const SupportReport &report,
                         const std::function<bool(const Path &)> &isProtected) {
    platform::Platform &live = platform::Platform::current();
    if (!live.dialogs || !live.files) {
        return std::nullopt;
    }
    const std::optional<Path> chosen =
        live.dialogs->chooseSaveLocation({.title = StringTables::lookup("Save Report for Support"),
                                          .message = {},
                                          .prompt = StringTables::lookup("Save"),
                                          .suggestedName = report.suggestedFileName,
                                          .allowedTypes = {"txt"}});
    if (!chosen || chosen->empty()) {
        return std::nullopt;
    }
    // Tested before any write, so a refused file keeps its contents. An empty function means no
    // place is refused.
    if (isProtected && isProtected(*chosen)) {
        return Result<Path>(SystemError{EPERM, "that is a file of Moorlane itself"});
    }
    const Bytes bytes = report.data();
    // Mode 0600 lets only the file's owner read and write the report.
    const Result<void> written = live.files->replace(
        *chosen, bytes, platform::ReplaceOptions{.mode = 0600, .createFolders = false});
    if (!written) {
        return Result<Path>(written.error());
    }
    return Result<Path>(*chosen);
}

} // namespace moorlane
