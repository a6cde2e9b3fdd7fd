// The review of the support report: the exact text in an alert before it is saved, copied or
// handed to the mail application. One review at a time: a request while one is open is dropped.
// Every review makes a new report, so every report carries a new reference.
//
//     SupportReportPreview::prepare(manager, SupportReportAction::copy,
//                                   [](const SupportReport &report) { copy(report.text); });
//
// The alert is run modally on the main thread; `services()` are the seams tests replace.
#pragma once

#include "Moorlane/support/SupportReport.h"
#include "platform/desktop/Dialogs.h"

#include <functional>
#include <memory>
#include <string>

namespace moorlane {

class DockManager;

enum class SupportReportAction { save, copy, emailDraft };

struct SupportReportPreview {
    using Purpose = SupportReportAction;

    // The first button's looked-up title: "Save", "Copy Report", "Open Email Draft".
    static std::string title(SupportReportAction action);
    // The review alert for the report; the address is named in the e-mail draft's text.
    static platform::Alert alert(const SupportReport &report, SupportReportAction action,
                                 const std::string &supportAddress);

    struct Services {
        // Runs the alert modally and gives the answer.
        std::function<platform::AlertAnswer(const platform::Alert &)> runModal;
        std::function<SupportReport()> make;
    };
    // The platform's dialogs and SupportReport::makeCurrent unless a test replaced them.
    static Services &services();

    // True while a review alert is open.
    static bool presenting();
    // The review, then `action` with the report when the user confirms. The manager is held
    // weakly and only names the support address.
    static void prepare(std::weak_ptr<DockManager> manager, SupportReportAction purpose,
                        std::function<void(const SupportReport &)> action);
};

} // namespace moorlane
