#include "platform/sim/DesktopServices.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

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
        answer.fieldTexts.push_back(alert.fields[field].initialText);
    }
    if (!queued && alert.checkbox) {
        answer.checkboxOn = alert.checkbox->initiallyOn;
    }
    const double openFor = (queued ? queued->openFor : 0) + effect.latency;
    if (openFor > 0 && desktop_->isLive()) {
        // The user takes their time: the loop turns in the modal mode until the alert closes.
        auto closed = std::make_shared<bool>(false);
        desktop_->at(desktop_->clock()->monotonic() + openFor, [closed] { *closed = true; });
        const Subscription open = desktop_->holdModalAlert();
        desktop_->loop()->runNested(RunLoopModes::modalPanel, [closed] { return *closed; });
    }
    desktop_->log().record(
        {"dialogs", "runModal", std::move(shown), std::to_string(answer.response)});
    return answer;
}

namespace {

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

std::optional<std::vector<Path>> DesktopDialogs::chooseFiles(const OpenPanelOptions &options) {
    auto chosen = desktop_->takePanel().value_or(std::nullopt);
    if (chosen && !options.allowsMultiple && chosen->size() > 1) {
        chosen->resize(1);
    }
    desktop_->log().record({"dialogs", "chooseFiles", {options.title}, chosenText(chosen)});
    return chosen;
}

std::optional<Path> DesktopDialogs::chooseSaveLocation(const SavePanelOptions &options) {
    auto chosen = desktop_->takePanel().value_or(std::nullopt);
    if (chosen && chosen->empty()) {
        chosen.reset();
    }
    desktop_->log().record({"dialogs", "chooseSaveLocation", {options.title}, chosenText(chosen)});
    return chosen ? std::optional(chosen->front()) : std::nullopt;
}

void DesktopDialogs::beep() { desktop_->log().record({"dialogs", "beep"}); }

void DesktopDistributedNotifications::post(std::string name, std::optional<std::string> object,
                                           RawValue userInfo) {
    desktop_->log().record({"distributed", "post", {name, object.value_or("")}});
    desktop_->deliver({std::move(name), std::move(object), std::move(userInfo), ownPID_});
}

} // namespace moorlane::platform::sim
