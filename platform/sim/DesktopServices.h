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
// Logged under "dialogs": "activate", "runModal" {message, informative, button titles...}
// (result: the response), "chooseFiles" and "chooseSaveLocation" {title} (result: "cancelled"
// or the paths), "beep"; under "distributed": "post" {name, object or ""}.
#pragma once

#include "platform/desktop/Dialogs.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/sim/Desktop.h"

#include <memory>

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

class DesktopDialogs final : public Dialogs {
  public:
    explicit DesktopDialogs(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    AlertAnswer runModal(const Alert &alert) override;
    std::optional<std::vector<Path>> chooseFiles(const OpenPanelOptions &options) override;
    std::optional<Path> chooseSaveLocation(const SavePanelOptions &options) override;
    void beep() override;

  private:
    std::shared_ptr<Desktop> desktop_;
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
