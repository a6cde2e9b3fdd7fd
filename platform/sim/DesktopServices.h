// The simulated desktop's system events, dialogs and distributed notifications, over one live
// desktop.
//
//     DesktopSystemEvents events(desktop);
//     DesktopDialogs dialogs(desktop);
//     desktop->queueAlert({.answer = {.response = Alert::firstButton}, .openFor = 5});
//     dialogs.runModal(alert);      // open for 5 virtual seconds: timers run, default work waits
//     DesktopDistributedNotifications notes(desktop, ownPID);
//
// Dialogs decline unless the test queued an answer: an alert counts as closed (Alert::closed)
// with its fields' initial texts, a panel as cancelled. An alert held open (queued with openFor,
// or a script latency for "dialogs" "runModal") turns the main loop in the modal mode meanwhile.
// A presented alert leaves the loop alone: its queued answer (closed when none is queued) comes
// openFor virtual seconds later on the main loop; an infinite openFor keeps it open until the
// test answers or closes it through openAlerts().
// Logged under "dialogs": "activate", "runModal" {message, informative, button titles...}
// (result: the response), "present" {the same} and "answer" {message} (result: the
// response), "chooseFiles" {title, starting folder or ""} and "chooseSaveLocation" {title,
// proposed name, starting folder or "", "folders may be created" or ""} (result: "cancelled" or
// the paths), "beep"; under "distributed": "post" {name, object or ""}.
//
// A live view may let a person answer the panels no test answered (answerPanelsWith): the panel
// is shown to them over the folders of the real disk, and the call returns once they answered,
// the modal alert held open meanwhile. So too the alerts (answerAlertsWith): runModal returns the
// button the person pressed, and a presented alert's answer comes once they pressed one. Queued
// answers still come first.
#pragma once

#include "platform/desktop/AlertWindow.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/desktop/FilePanel.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/runtime/WorkItem.h"
#include "platform/sim/Desktop.h"

#include <functional>
#include <memory>
#include <vector>

namespace moorlane::platform::sim {

class DesktopSystemEvents final : public SystemEvents {
  public:
    explicit DesktopSystemEvents(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    Subscription subscribe(SystemEvent event,
                           std::function<void(const SystemEventInfo &)> onMain) override {
        return desktop_->subscribe(event, std::move(onMain));
    }
    void post(SystemEvent event, SystemEventInfo info = {}) override {
        desktop_->post(event, std::move(info));
    }

  private:
    std::shared_ptr<Desktop> desktop_;
};

// A presented alert of the simulated desktop, which the test may answer or close.
class SimulatedPresentedAlert final : public PresentedAlert,
                                      public std::enable_shared_from_this<SimulatedPresentedAlert> {
  public:
    SimulatedPresentedAlert(std::shared_ptr<Desktop> desktop, Alert alert,
                            std::function<void(const AlertAnswer &)> onAnswer)
        : desktop_(std::move(desktop)), alert_(std::move(alert)), onAnswer_(std::move(onAnswer)) {}

    const Alert &alert() const { return alert_; }
    int timesOrderedFront() const { return orderedFront_; }
    bool isOpen() const override { return open_; }
    void orderFrontRegardless() override;
    void dismiss() override;
    // The user clicks or closes: the answer comes on the next turn of the main loop, in place of
    // a queued one; only the first click counts.
    void answer(AlertAnswer answer);
    void close() { answer({.response = Alert::closed}); }

  private:
    friend class DesktopDialogs;
    void deliver(AlertAnswer answer);

    std::shared_ptr<Desktop> desktop_;
    Alert alert_;
    std::function<void(const AlertAnswer &)> onAnswer_;
    WorkItem scheduled_;
    // The window a person answers, when one is shown to them.
    std::shared_ptr<AlertWindow> shown_;
    bool open_ = true;
    bool clicked_ = false;
    // Kept open for a person who cannot be asked yet.
    bool held_ = false;
    int orderedFront_ = 0;
};

class DesktopDialogs final : public Dialogs {
  public:
    explicit DesktopDialogs(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    AlertAnswer runModal(const Alert &alert) override;
    std::shared_ptr<PresentedAlert>
    present(const Alert &alert, std::function<void(const AlertAnswer &)> onAnswer) override;
    // The presented alerts still open, oldest first.
    std::vector<std::shared_ptr<SimulatedPresentedAlert>> openAlerts() const;
    std::optional<std::vector<Path>> chooseFiles(const OpenPanelOptions &options) override;
    std::optional<Path> chooseSaveLocation(const SavePanelOptions &options) override;
    void beep() override;

    // Shows the person the panels no answer was queued for: `answer` returns once they answered
    // the panel (finished), or false at once when no one can be asked, which cancels it. Its
    // entries are read through `files`, from `home` when the options name no folder. An empty
    // function asks no one again. The files must outlive the dialogs or the next such call.
    using PanelAnswerer = std::function<bool(FilePanel &panel)>;
    void answerPanelsWith(Files &files, Path home, PanelAnswerer answer);
    // Shows the person the alerts no answer was queued for. Modal: returns once they answered
    // (the window is finished then), or false at once when no one can be asked, which closes
    // the alert. Not modal: shows it and returns at once, true when shown; the window's answer
    // comes when the person gives it. An empty function asks no one again.
    using AlertAnswerer =
        std::function<bool(const std::shared_ptr<AlertWindow> &window, bool modal)>;
    // Alerts presented (not modal) before a person can be asked stay open, when `hold` is set,
    // until an answerer is given, which then shows them; otherwise they close at once.
    void answerAlertsWith(AlertAnswerer answer);
    void holdAlertsForAPerson(bool hold) { holdAlerts_ = hold; }

  private:
    // The queued answer, else the person's; nothing when neither came (cancelled).
    std::optional<std::vector<Path>> askFor(FilePanel panel);

    std::shared_ptr<Desktop> desktop_;
    Files *panelFiles_ = nullptr;
    Path panelHome_;
    PanelAnswerer answerPanel_;
    AlertAnswerer answerAlert_;
    std::vector<std::weak_ptr<SimulatedPresentedAlert>> presented_;
    bool holdAlerts_ = false;

    // Shows the alert to the person through the answerer; false when it could not be shown.
    bool showToPerson(const std::shared_ptr<SimulatedPresentedAlert> &shown);
};

class DesktopDistributedNotifications final : public DistributedNotifications {
  public:
    DesktopDistributedNotifications(std::shared_ptr<Desktop> desktop, std::int32_t ownPID)
        : desktop_(std::move(desktop)), ownPID_(ownPID) {}

    Subscription observe(std::string name,
                         std::function<void(const DistributedNote &)> onMain) override {
        return desktop_->observe(std::move(name), std::move(onMain));
    }
    void post(std::string name, std::optional<std::string> object, RawValue userInfo) override;

  private:
    std::shared_ptr<Desktop> desktop_;
    std::int32_t ownPID_;
};

} // namespace moorlane::platform::sim
