/*
 * Stands in for a desktop's dialogs and distributed notifications, logging what is shown and
 * answered. An alert or panel takes its answer from the test's queue first, then from a person
 * when an answerer is set; failing both it counts as closed or cancelled, or a presented alert may
 * be held open. Modal alerts keep the caller waiting, while presented ones return at once and
 * reach their callback later through the main loop. Callers own the presented alerts, and the
 * dialogs keep weak references to find those still open.
 */
#include "platform/sim/DesktopServices.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

#include <cmath>
#include <utility>

namespace moorlane::platform::sim {

AlertAnswer DesktopDialogs::runModal(const Alert &alert) {
    desktop_->log().record({"dialogs", "activate"});
    std::vector<std::string> shown{alert.message, alert.informative};
    for (const AlertButton &button : alert.buttons) {
        shown.push_back(button.title);
    }
    const ScriptEffect effect = desktop_->script().consult("dialogs", "runModal");
    auto queued = desktop_->takeAlert();
    AlertAnswer answer = queued ? queued->answer : AlertAnswer{};
    // Fields the answer leaves alone keep what they showed.
    for (std::size_t field = answer.fieldTexts.size(); field < alert.fields.size(); ++field) {
        // An answer with one text for an alert of three fields starts this loop at 1, so the
        // second and third fields take their initial texts.
        answer.fieldTexts.push_back(alert.fields[field].initialText);
    }
    // A queued answer's check box values stand as the test gave them, even where they differ from
    // what the alert showed.
    if (!queued) {
        answer.checkboxOn = alert.checkbox && alert.checkbox->initiallyOn;
        answer.accessoryCheckboxOn =
            alert.accessoryCheckbox && alert.accessoryCheckbox->initiallyOn;
    }
    if (!queued && answerAlert_) {
        // A copy asks: the person's answer may end who answers alerts while it waits.
        const AlertAnswerer ask = answerAlert_;
        const auto window = std::make_shared<AlertWindow>(alert);
        const Subscription open = desktop_->holdModalAlert();
        if (ask(window, true)) {
            // A page that went before an answer leaves the alert closed.
            window->close();
            desktop_->log().record({"dialogs", "runModal", std::move(shown),
                                    std::to_string(window->answer().response)});
            return window->answer();
        }
    }
    // When the person could not be asked, control falls through to here with the closed answer.
    // The times add up: queued for 5 seconds with a script latency of 2, the alert stays open for
    // 7. At 0, or on a desktop that is not live, the loop is not turned.
    const double openFor = (queued ? queued->openFor : 0) + effect.latency;
    if (openFor > 0 && desktop_->isLive()) {
        // The user takes their time: the loop turns in the modal mode until the alert closes.
        auto closed = std::make_shared<bool>(false);
        desktop_->at(desktop_->clock()->monotonic() + openFor, [closed] { *closed = true; });
        const Subscription open = desktop_->holdModalAlert();
        desktop_->loop()->runNested(RunLoopModes::modalPanel, [closed] { return *closed; });
    }
    // Recorded after the wait, so whatever was logged while the loop turned comes before this
    // entry.
    desktop_->log().record(
        {"dialogs", "runModal", std::move(shown), std::to_string(answer.response)});
    return answer;
}

namespace {

std::vector<std::string> shownTexts(const Alert &alert) {
    std::vector<std::string> shown{alert.message, alert.informative};
    for (const AlertButton &button : alert.buttons) {
        shown.push_back(button.title);
    }
    return shown;
}

} // namespace

void SimulatedPresentedAlert::orderFrontRegardless() {
    ++orderedFront_;
    desktop_->log().record({"dialogs", "orderFront", {alert_.message}});
}

// Closes without an answer: the callback is dropped uncalled, and with open_ false a later
// answer() or deliver() does nothing.
void SimulatedPresentedAlert::dismiss() {
    open_ = false;
    if (shown_) {
        shown_->dismiss();
    }
    scheduled_.cancel();
    onAnswer_ = nullptr;
}

// Takes the click now but delivers it later, so isOpen() stays true until the loop reaches
// deliver(); clicked_ turns away a second click in between.
void SimulatedPresentedAlert::answer(AlertAnswer answer) {
    // The first click or close ends the window; whatever follows finds it gone.
    if (!open_ || clicked_) {
        return;
    }
    clicked_ = true;
    scheduled_.cancel();
    // Answered another way than by the person: their window goes.
    if (shown_) {
        shown_->dismiss();
    }
    // The weak reference keeps pending work from holding the alert alive; if its owners drop it
    // first, no answer is delivered.
    scheduled_ =
        desktop_->loop()->postAfter(0, [weak = weak_from_this(), answer = std::move(answer)] {
            if (const auto self = weak.lock()) {
                self->deliver(answer);
            }
        });
}

void SimulatedPresentedAlert::deliver(AlertAnswer answer) {
    if (!open_) {
        return;
    }
    open_ = false;
    // Fields and the check box the answer leaves alone keep what they showed.
    for (std::size_t field = answer.fieldTexts.size(); field < alert_.fields.size(); ++field) {
        answer.fieldTexts.push_back(alert_.fields[field].initialText);
    }
    desktop_->log().record(
        {"dialogs", "answer", {alert_.message}, std::to_string(answer.response)});
    // Taken out before the call, with open_ already false, so the callback runs at most once and
    // may itself call dismiss() without destroying the function being run.
    auto onAnswer = std::exchange(onAnswer_, nullptr);
    if (onAnswer) {
        onAnswer(answer);
    }
}

std::shared_ptr<PresentedAlert>
DesktopDialogs::present(const Alert &alert, std::function<void(const AlertAnswer &)> onAnswer) {
    desktop_->log().record({"dialogs", "activate"});
    desktop_->log().record({"dialogs", "present", shownTexts(alert)});
    auto shown = std::make_shared<SimulatedPresentedAlert>(desktop_, alert, std::move(onAnswer));
    // Drops alerts that are gone or closed so they do not pile up; the rest keep their order, on
    // which openAlerts() relies.
    std::erase_if(presented_, [](const auto &weak) {
        const auto alive = weak.lock();
        return !alive || !alive->isOpen();
    });
    presented_.push_back(shown);
    auto queued = desktop_->takeAlert();
    AlertAnswer answer = queued ? queued->answer : AlertAnswer{};
    if (!queued) {
        answer.checkboxOn = alert.checkbox && alert.checkbox->initiallyOn;
        answer.accessoryCheckboxOn =
            alert.accessoryCheckbox && alert.accessoryCheckbox->initiallyOn;
    }
    // Once the person is shown the alert no timer is set: the answer arrives through the window's
    // answered callback.
    if (!queued && answerAlert_ && showToPerson(shown)) {
        return shown;
    }
    if (!queued && holdAlerts_) {
        // A question no one can be asked yet (the person's page is not served before the docks
        // are up) waits for them rather than counting as closed.
        shown->held_ = true;
        return shown;
    }
    const double openFor = queued ? queued->openFor : 0;
    // Without a queued answer openFor is 0, and the closed answer still goes through the loop
    // rather than being delivered inside this call. An infinite time sets no timer, so the alert
    // waits for answer(), close() or dismiss().
    if (!std::isinf(openFor)) {
        shown->scheduled_ = desktop_->loop()->postAfter(
            openFor, [weak = std::weak_ptr(shown), answer = std::move(answer)] {
                if (const auto self = weak.lock()) {
                    self->deliver(answer);
                }
            });
    }
    return shown;
}

std::vector<std::shared_ptr<SimulatedPresentedAlert>> DesktopDialogs::openAlerts() const {
    std::vector<std::shared_ptr<SimulatedPresentedAlert>> open;
    for (const auto &weak : presented_) {
        if (const auto alert = weak.lock(); alert && alert->isOpen()) {
            open.push_back(alert);
        }
    }
    return open;
}

namespace {

// Paths are joined by newlines. An empty list gives an empty text, which the log thus tells apart
// from a cancelled panel.
std::string chosenText(const std::optional<std::vector<Path>> &chosen) {
    if (!chosen) {
        return "cancelled";
    }
    std::string text;
    for (const Path &path : *chosen) {
        text += (text.empty() ? "" : "\n") + path.native();
    }
    return text;
}

} // namespace

void DesktopDialogs::answerPanelsWith(Files &files, Path home, PanelAnswerer answer) {
    // Tested before answer is moved from below. This pointer is set whenever answerPanel_ is,
    // which is why the choose methods dereference it unchecked.
    panelFiles_ = answer ? &files : nullptr;
    panelHome_ = std::move(home);
    answerPanel_ = std::move(answer);
}

bool DesktopDialogs::showToPerson(const std::shared_ptr<SimulatedPresentedAlert> &shown) {
    const AlertAnswerer ask = answerAlert_;
    auto window = std::make_shared<AlertWindow>(shown->alert());
    window->answered = [weak = std::weak_ptr(shown)](const AlertAnswer &given) {
        if (const auto self = weak.lock()) {
            self->answer(given);
        }
    };
    // Attached before asking, so an answer given during the call already finds the window to
    // dismiss. A failed ask detaches it and leaves held_ alone, so a held alert waits for the next
    // answerer.
    shown->shown_ = window;
    if (ask(window, false)) {
        shown->held_ = false;
        return true;
    }
    shown->shown_.reset();
    return false;
}

void DesktopDialogs::answerAlertsWith(AlertAnswerer answer) {
    answerAlert_ = std::move(answer);
    if (!answerAlert_) {
        return;
    }
    for (const std::shared_ptr<SimulatedPresentedAlert> &open : openAlerts()) {
        // A clicked alert stays open until its answer is delivered, and must not be shown again
        // meanwhile.
        if (open->held_ && !open->clicked_) {
            showToPerson(open);
        }
    }
}

std::optional<std::vector<Path>> DesktopDialogs::askFor(FilePanel panel) {
    // The answer function may end the person's panels while it runs: a copy answers this one.
    const PanelAnswerer answer = answerPanel_;
    const Subscription open = desktop_->holdModalAlert();
    // An answerer that returns true but leaves the panel unfinished still counts as a cancel.
    if (!answer(panel) || !panel.finished()) {
        return std::nullopt;
    }
    return panel.answer();
}

std::optional<std::vector<Path>> DesktopDialogs::chooseFiles(const OpenPanelOptions &options) {
    auto queued = desktop_->takePanel();
    auto chosen = queued         ? std::move(*queued)
                  : answerPanel_ ? askFor(FilePanel::opening(options, *panelFiles_, panelHome_))
                                 : std::nullopt;
    // Given three paths where one is allowed, the first is kept, and the log shows just that one.
    if (chosen && !options.allowsMultiple && chosen->size() > 1) {
        chosen->resize(1);
    }
    desktop_->log().record({"dialogs",
                            "chooseFiles",
                            {options.title, options.directory ? options.directory->native() : ""},
                            chosenText(chosen)});
    return chosen;
}

std::optional<Path> DesktopDialogs::chooseSaveLocation(const SavePanelOptions &options) {
    auto queued = desktop_->takePanel();
    auto chosen = queued         ? std::move(*queued)
                  : answerPanel_ ? askFor(FilePanel::saving(options, *panelFiles_, panelHome_))
                                 : std::nullopt;
    // An empty list becomes a cancel, since front() below needs an element. If several paths were
    // given, all are logged but the first is returned.
    if (chosen && chosen->empty()) {
        chosen.reset();
    }
    desktop_->log().record({"dialogs",
                            "chooseSaveLocation",
                            {options.title, options.suggestedName,
                             options.directory ? options.directory->native() : "",
                             options.canCreateFolders ? "folders may be created" : ""},
                            chosenText(chosen)});
    return chosen ? std::optional(chosen->front()) : std::nullopt;
}

void DesktopDialogs::beep() { desktop_->log().record({"dialogs", "beep"}); }

void DesktopDistributedNotifications::post(std::string name, std::optional<std::string> object,
                                           RawValue userInfo) {
    // Logged first, because the next statement moves the name and object away.
    desktop_->log().record({"distributed", "post", {name, object.value_or("")}});
    desktop_->deliver({std::move(name), std::move(object), std::move(userInfo), ownPID_});
}

} // namespace moorlane::platform::sim
