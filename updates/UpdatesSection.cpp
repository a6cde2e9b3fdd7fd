/*
 * Turns the update checker's published values into settings rows and draws them again when one of
 * those values changes. A body subscribes an observer to the checker and hands it to the
 * component's drawing function, which stores the current invalidator in it and then builds the
 * rows afresh. The controls write back through the checker's methods, and a published change that
 * follows reaches the observer and leads to the next drawing.
 */
#include "updates/UpdatesSection.h"

#include "QuilletUI/QuilletText.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "platform/ui/State.h"
#include "updates/UpdateChecker.h"

#include <memory>

namespace moorlane {

namespace {

std::string sectionText(std::string_view key) { return QuilletText::lookup(key); }

// Redraws the section at every change of a value the checker publishes.
struct CheckerObserver {
    // Empty until the first drawing; a change that comes earlier is ignored.
    std::function<void()> invalidate;
    std::vector<platform::Subscription> subscriptions;
};

// The callback holds the observer weakly because the observer owns the subscriptions: a strong
// pointer would let a registered callback keep its own observer alive. It ignores the value it is
// given, as the next drawing reads the checker again.
std::shared_ptr<CheckerObserver> observe(UpdateChecker &checker) {
    auto observer = std::make_shared<CheckerObserver>();
    const std::weak_ptr<CheckerObserver> weak = observer;
    const auto redraw = [weak](const auto &) {
        const auto live = weak.lock();
        if (live && live->invalidate) {
            live->invalidate();
        }
    };
    observer->subscriptions.push_back(checker.availability.onChange(redraw));
    observer->subscriptions.push_back(checker.status.onChange(redraw));
    observer->subscriptions.push_back(checker.automaticChecksEnabled.onChange(redraw));
    observer->subscriptions.push_back(checker.automaticUpdatesEnabled.onChange(redraw));
    observer->subscriptions.push_back(checker.observeKnownUpdate(redraw));
    return observer;
}

ui::Node checkNowButton(UpdateChecker &checker) {
    return ui::button(sectionText("Check Now"), [c = &checker] { c->checkNow(true); })
        .disabled(checker.isChecking());
}

} // namespace

std::vector<ui::Node> UpdatesSection::Rows::rows() const {
    UpdateChecker &c = *checker;
    const UpdateChecker::Availability availability = c.availability.value();
    const UpdateTexts texts = c.texts();
    // The host is dereferenced below without a test of its own, so this return has to come first.
    if (!availability.isAvailable()) {
        return {InfoNote{texts.cannotCheck, InfoNote::Kind::info}};
    }
    const std::string host = *availability.host;
    // Calling an empty std::function throws, so a missing formatter is replaced by one that gives
    // an empty text.
    const std::string status = c.statusText(time ? time : [](double) { return std::string(); });
    const ui::Binding<bool> checks{[p = &c] { return p->automaticChecksEnabled.value(); },
                                   [p = &c](bool on) { p->setAutomaticChecks(on); }};
    std::vector<ui::Node> rows;
    if (c.updatesWithInstaller) {
        rows.push_back(SettingsRow{sectionText("Check for updates"), status, checkNowButton(c)});
        if (c.installerChecksSwitchable) {
            rows.push_back(ToggleRow{sectionText("Check for updates automatically"),
                                     UpdateChecker::automaticCheckExplanation(host), std::nullopt,
                                     checks});
        }
        // Follows the automatic-check setting even when the switch for it is not shown above.
        rows.push_back(ui::Node(ToggleRow{sectionText("Update automatically"),
                                          texts.installsInApp,
                                          std::nullopt,
                                          {[p = &c] { return p->automaticUpdatesEnabled.value(); },
                                           [p = &c](bool on) { p->setAutomaticUpdates(on); }}})
                           .disabled(!c.automaticChecksEnabled.value()));
        return rows;
    }
    std::vector<ui::Node> buttons{checkNowButton(c)};
    if (c.knownUpdate().value()) {
        buttons.push_back(ui::button(sectionText("Download"), [p = &c] { p->openDownload(); }));
    }
    rows.push_back(SettingsRow{
        sectionText("Check for updates"), status,
        ui::hstack({.align = ui::Alignment::center, .spacing = 8}, std::move(buttons))});
    rows.push_back(ToggleRow{sectionText("Check for updates automatically"),
                             fillUpdateText(texts.dailyCheck, {host}), std::nullopt, checks});
    rows.push_back(InfoNote{texts.browserInstall, InfoNote::Kind::info});
    return rows;
}

// Drawing can happen after this value is gone, so the closure owns a copy of it, and the
// subscriptions last as long as the closure.
ui::Node UpdatesSection::Rows::body() const {
    const Rows view = *this;
    auto observer = observe(*checker);
    return ui::component("updates.rows", [view, observer](ui::Context &context) {
        observer->invalidate = context.invalidator();
        return ui::vstack({.align = ui::Alignment::leading}, view.rows());
    });
}

ui::Node UpdatesSection::body() const {
    const UpdatesSection view = *this;
    auto observer = observe(*checker);
    return ui::component("updates.section", [view, observer](ui::Context &context) {
        observer->invalidate = context.invalidator();
        // Calls rows() rather than converting Rows to a node, which would nest a second component
        // with its own observer.
        return ui::Node(SettingsSection{sectionText("Updates"), std::nullopt,
                                        Rows{view.checker, view.time}.rows()});
    });
}

} // namespace moorlane
