/*
 * Builds a whole set of update sentences from table lookups and returns it by value, with the
 * placeholders still in place for fillUpdateText to replace.
 */
#include "Moorlane/updates/MoorlaneUpdateTexts.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

// Nothing is kept between calls, so a set that a caller holds on to keeps the wording it was made
// with.
UpdateTexts moorlaneUpdateTexts() {
    // The English text is itself the argument of the lookup, so a changed letter, or a lost space
    // where two adjacent literals join, asks for a different text. Numbered placeholders let a
    // translation swap the two values.
    return UpdateTexts{
        .installsInApp = StringTables::lookup("Updates are downloaded, verified and installed in "
                                              "the app. Moorlane then restarts. Your settings "
                                              "stay."),
        .dailyCheck = StringTables::lookup(
            "Once a day while Moorlane is running, it fetches a small file from %@. The server "
            "can see your IP address, the request time and fixed technical HTTP headers. The app "
            "does not add dock settings, a device identifier or the installed app version. With "
            "this switch off, it only checks when you choose “Check Now” here or “Check for "
            "Updates…” in the menu bar menu."),
        .browserInstall = StringTables::lookup(
            "Downloads open in your browser. Then quit Moorlane, open the disk image and drag "
            "Moorlane onto “Applications”, replacing the old one – just like the first time. "
            "Your settings stay."),
        .cannotCheck = StringTables::lookup(
            "This copy cannot check for updates. New versions are on the Moorlane website."),
        .availableNotice = StringTables::lookup(
            "Version %@ of Moorlane is available – see “General” in the settings."),
        .availableTitle = StringTables::lookup("Version %@ of Moorlane is available"),
        .keepsWorking =
            StringTables::lookup("This Mac runs macOS %1$@. Moorlane %2$@ keeps working."),
    };
}

} // namespace moorlane
