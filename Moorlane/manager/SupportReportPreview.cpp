/*
 * Shows a support report in a modal alert and hands it to the caller's action only after the first
 * button is pressed. A review begins in prepare, which makes the report and builds the alert
 * around its text through the replaceable services. A flag shared by the whole process stays set
 * from before the report is made until the action has returned, so a second request in that time
 * does nothing.
 */
#include "Moorlane/manager/SupportReportPreview.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/support/SupportContact.h"
#include "platform/Platform.h"

namespace moorlane {

namespace {

bool &presentingFlag() {
    static bool flag = false;
    return flag;
}

} // namespace

std::string SupportReportPreview::title(SupportReportAction action) {
    switch (action) {
    case SupportReportAction::save:
        return StringTables::lookup("Save");
    case SupportReportAction::copy:
        return StringTables::lookup("Copy Report");
    // Leaves the switch for the return below it, so the function ends in a value without a default
    // case.
    case SupportReportAction::emailDraft:
        break;
    }
    return StringTables::lookup("Open Email Draft");
}

platform::Alert SupportReportPreview::alert(const SupportReport &report, SupportReportAction action,
                                            const std::string &supportAddress) {
    platform::Alert alert;
    alert.message = StringTables::lookup("Review report for support");
    alert.informative =
        action == SupportReportAction::emailDraft
            ? StringTables::lookup("Opening the email draft passes exactly this text to your "
                                   "email app for ") +
                  supportAddress +
                  StringTables::lookup(". You decide whether to send it there. Cancel opens no "
                                       "draft and sends nothing.")
            : StringTables::lookup("Review this text before saving or copying it. Nothing is "
                                   "sent. Crash reports and local event history are not "
                                   "included.");
    const std::string first = title(action);
    const std::string cancel = StringTables::lookup("Cancel");
    // The order matters: prepare takes firstButton as consent, so the confirming button must stay
    // first. The key given to Cancel is the Escape character.
    alert.buttons = {
        {.title = first, .destructive = false, .keyEquivalent = {}, .accessibilityLabel = first},
        {.title = cancel,
         .destructive = false,
         .keyEquivalent = "\x1b",
         .accessibilityLabel = cancel}};
    platform::AccessoryText text;
    text.text = report.text;
    text.selectable = true;
    text.wrapsAnyCharacter = false;
    text.maximumLines = 0;
    text.preferredMaximumWidth = 558;
    text.width = 580;
    text.height = 240;
    text.scrolls = true;
    text.monospaced = true;
    text.fontSize = 12;
    text.textWidth = 558;
    text.accessibilityLabel = StringTables::lookup("Report preview");
    text.firstResponder = true;
    text.returnPressesFirstButton = true;
    alert.accessoryText = std::move(text);
    return alert;
}

SupportReportPreview::Services &SupportReportPreview::services() {
    static Services services{.runModal =
                                 [](const platform::Alert &alert) {
                                     // Without platform dialogs no alert is run and the answer is
                                     // a default AlertAnswer.
                                     const auto &dialogs = platform::Platform::current().dialogs;
                                     return dialogs ? dialogs->runModal(alert)
                                                    : platform::AlertAnswer{};
                                 },
                             .make = [] { return SupportReport::makeCurrent(); }};
    return services;
}

bool SupportReportPreview::presenting() { return presentingFlag(); }

void SupportReportPreview::prepare(std::weak_ptr<DockManager> manager, SupportReportAction purpose,
                                   std::function<void(const SupportReport &)> action) {
    static_cast<void>(manager);
    if (presentingFlag()) {
        return;
    }
    // Set before the report is made and the modal alert runs, since a modal run can still deliver
    // events that ask for another review.
    presentingFlag() = true;
    // Cleared however the review ends.
    struct Presenting {
        // The guard lives until prepare returns, so it also covers the action: a review requested
        // from inside the action is dropped. It clears the flag on an exception too.
        ~Presenting() { presentingFlag() = false; }
    } presenting;
    // This one object is both shown and passed to the action, so what is saved, copied or mailed
    // is the report the user read.
    const SupportReport report = services().make();
    const std::string address =
        QuilletContact::address(QuilletContact::Topic::support).value_or(std::string());
    const platform::AlertAnswer answer = services().runModal(alert(report, purpose, address));
    // An empty action is allowed and skipped, as calling an empty std::function would throw.
    if (answer.response == platform::Alert::firstButton && action) {
        action(report);
    }
}

} // namespace moorlane
