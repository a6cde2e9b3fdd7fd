// The texts of update checking: the seven product texts the application supplies (the library
// names no product), the alerts the checker shows, and how each is composed and run.
//
//     AlertTexts t = UpdateAlerts::texts(UpdateDialog::upToDate("1.4"), product);
//     // t.title "You have the latest version (1.4).", t.text "", t.buttons {"OK"}
//     if (UpdateAlerts::run(UpdateDialog::available(offer), product, dialogs)) openDownload();
//
// The library's own texts are looked up in the "Localizable" table (QuilletText) before their
// placeholders are filled; the product texts are used as given. Main thread.
#pragma once

#include "foundation/Url.h"
#include "updates/UpdateReply.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Dialogs;
struct Alert;
} // namespace platform

struct UpdateTexts {
    std::string installsInApp;
    std::string dailyCheck; // %@: the update host
    std::string browserInstall;
    std::string cannotCheck;
    std::string availableNotice; // %@: the new version
    std::string availableTitle;  // %@: the new version
    std::string keepsWorking;    // %1$@: the running system version; %2$@: the app version

    bool operator==(const UpdateTexts &) const = default;
};

struct UpdateDialog {
    enum class Kind { available, unsupported, upToDate, offline, invalid, cannotOpen };
    Kind kind = Kind::upToDate;
    std::optional<UpdateOffer> offer;
    std::string systemVersion;  // unsupported
    std::string currentVersion; // unsupported, upToDate
    std::string host;           // offline, invalid
    std::optional<Url> url;     // cannotOpen

    static UpdateDialog available(UpdateOffer offer);
    static UpdateDialog unsupported(UpdateOffer offer, std::string systemVersion,
                                    std::string currentVersion);
    static UpdateDialog upToDate(std::string currentVersion);
    static UpdateDialog offline(std::string host);
    static UpdateDialog invalid(std::string host);
    static UpdateDialog cannotOpen(Url url);

    bool operator==(const UpdateDialog &) const = default;
};

struct AlertTexts {
    std::string title;
    std::string text;
    std::vector<std::string> buttons; // the default first

    bool operator==(const AlertTexts &) const = default;
};

// "%@" takes the next argument, "%1$@" and "%2$@" the numbered one, "%%" is a percent sign;
// anything else stays as written. The text is data, never a C format.
std::string fillUpdateText(std::string_view text,
                           std::initializer_list<std::string_view> arguments);

namespace UpdateAlerts {

// The library's explanation of the daily check, for the update host.
std::string automaticCheckExplanation(std::string_view host);

AlertTexts texts(const UpdateDialog &dialog, const UpdateTexts &product);
// The platform alert for the dialog (informational; the cannot-open alert with its address).
platform::Alert alert(const UpdateDialog &dialog, const UpdateTexts &product);
// Runs the alert modally; true only when it is `available` and "Download" was chosen.
bool run(const UpdateDialog &dialog, const UpdateTexts &product, platform::Dialogs &dialogs);

} // namespace UpdateAlerts

} // namespace moorlane
