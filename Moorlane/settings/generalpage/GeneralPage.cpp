/*
 * Builds the General settings page as a tree of nodes and keeps it current. body() wraps a copy of
 * the page in a component, and each drawing calls sections(), which reads the model, the manager
 * and the stored machine settings afresh. Controls write back through closures that hold the model
 * and the manager weakly, and announced changes reach the component through an observer that asks
 * for a new drawing. Quitting and the legal sheet go through the process-wide hooks, which may be
 * unset. The static helpers produce texts from their arguments and the session's locale, for
 * display and for the clipboard.
 */
#include "Moorlane/settings/generalpage/GeneralPage.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/controls/DisclosureRow.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/model/SettingsBinding.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/support/LoginItem.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/support/SupportContact.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "core/widgets/LocaleFormat.h"
#include "platform/Platform.h"
#include "platform/input/Pasteboard.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/State.h"
#include "updates/UpdateChecker.h"
#include "updates/UpdatesSection.h"
#include "weather/ForecastHost.h"

#include <cmath>
#include <map>
#include <mutex>

namespace moorlane {

namespace {

std::string text(std::string_view key) { return StringTables::lookup(key); }

// Fills "%@" with the value once, never looking at what it put in.
std::string filled(std::string_view format, const std::string &value) {
    std::string out(format);
    // Only the first placeholder is replaced, and a format without one comes back unchanged with
    // the value dropped. Texts with two levels of placeholders are therefore filled by nested
    // calls, as uninstallSteps() does.
    if (const std::size_t at = out.find("%@"); at != std::string::npos) {
        out.replace(at, 2, value);
    }
    return out;
}

// Redraws the page whenever the model or the manager announces a change.
struct PageObserver {
    // Empty until the first drawing stores its invalidator, which is why the redraw callback tests
    // it before calling.
    std::function<void()> invalidate;
    std::vector<platform::Subscription> subscriptions;
};

std::shared_ptr<PageObserver> observe(SettingsModel *model, DockManager *manager) {
    auto observer = std::make_shared<PageObserver>();
    // The callback holds the observer weakly because the observer owns the subscriptions; a strong
    // capture would let a callback keep its own owner alive. An announcement arriving after the
    // observer is gone does nothing.
    const std::weak_ptr<PageObserver> weak = observer;
    const auto redraw = [weak] {
        const auto live = weak.lock();
        if (live && live->invalidate) {
            live->invalidate();
        }
    };
    if (model) {
        observer->subscriptions.push_back(model->state().objectWillChange.subscribe(redraw));
    }
    // The manager is optional: without one there is nothing to subscribe to, and sections() shows
    // the event history as neither erasing, deleted nor failed.
    if (manager) {
        // The erasing count and the deletion result are watched by themselves, because the event
        // history rows take their disabled state and their messages from them.
        observer->subscriptions.push_back(
            manager->diagnosticsErasing.onChange([redraw](const int &) { redraw(); }));
        observer->subscriptions.push_back(manager->diagnosticsDeletionResult.onChange(
            [redraw](const std::optional<bool> &) { redraw(); }));
        observer->subscriptions.push_back(manager->objectWillChange.subscribe(redraw));
    }
    return observer;
}

const SettingsField<bool> showMenuBarIconField{&DockSettings::showMenuBarIcon, "showMenuBarIcon"};

ui::Node caption(std::string content) {
    return ui::text(std::move(content)).font(ui::TextStyle::caption);
}

// The width stays flexible while the height follows the content, so long text wraps onto more
// lines instead of being cut off. The outer frame then stretches the node across the row and keeps
// it at the leading edge.
ui::Node wrapping(ui::Node node) {
    return std::move(node)
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

// Shows the advice first, then the system's own message, then a button leading to the place where
// the login item can be allowed. The symbol is hidden from accessibility because the text beside
// it already carries the meaning.
ui::Node loginItemProblem(const std::string &message, platform::Appearance scheme) {
    // The tint is a light orange on the dark appearance and a dark one on the light appearance, so
    // the symbol stands out against either background.
    const platform::Color tint = scheme == platform::Appearance::dark
                                     ? platform::Color{1.0, 0.70, 0.36, 1.0}
                                     : platform::Color{0.62, 0.28, 0.0, 1.0};
    return ui::hstack(
               {.align = ui::Alignment::top, .spacing = 8},
               {ui::image("exclamationmark.triangle.fill").foreground(tint).accessibilityHidden(),
                wrapping(ui::vstack(
                    {.align = ui::Alignment::leading, .spacing = 4},
                    {wrapping(ui::text(GeneralPage::loginItemExplanation())
                                  .font(ui::TextStyle::subheadline)),
                     wrapping(caption(GeneralPage::systemSays(message))),
                     ui::button(text("Open Login Items"),
                                [] { static_cast<void>(LoginItem::openSystemSettings()); })
                         .environment(ui::controlSizeKey(), ui::ControlSize::small)
                         .padding({.top = 2})}))})
        .probe("general.loginItemProblem");
}

} // namespace

// One instance serves the whole process, created at the first call. Callers look a hook up at the
// moment they need it and test it first, so a hook set after the page was drawn still takes
// effect.
GeneralPageHooks &GeneralPageHooks::shared() {
    static GeneralPageHooks hooks;
    return hooks;
}

// Supplies the session's locale and the clock's time zone, then leaves the formatting to the
// overload below. A missing moment is answered at once with an en dash, before the zone or the
// locale is asked for.
std::string GeneralPage::timeText(std::optional<double> moment) {
    if (!moment) {
        return "\u2013";
    }
    // UTC stands in when the platform offers no clock, so a time can still be shown.
    std::string zone = "UTC";
    if (const auto &clock = platform::Platform::current().clock) {
        zone = clock->timeZone();
    }
    const WidgetLocale locale{.locale = WidgetTicker::sessionLocale(),
                              .calendar = {.identifier = "gregorian", .timeZone = zone}};
    return timeText(moment, locale);
}

// Takes the locale and the zone from the caller, so the result does not depend on the session. A
// missing, infinite or NaN moment gives the same en dash as a date that cannot be formatted.
std::string GeneralPage::timeText(std::optional<double> moment, const WidgetLocale &locale) {
    if (!moment || !std::isfinite(*moment)) {
        return "\u2013";
    }
    // The pattern is the costly part: one per locale for the life of the process.
    static std::mutex mutex;
    // Keyed by the locale's name alone, since the pattern does not depend on the time zone; the
    // zone enters later, with the calendar passed to formatDate().
    static std::map<std::string, std::string, std::less<>> patterns;
    std::string pattern;
    {
        // The lock covers both the search and the insertion, so two threads cannot change the map
        // at once. The pattern is copied out before the lock is released, and the formatting
        // itself runs without it.
        const std::lock_guard lock(mutex);
        auto found = patterns.find(locale.locale);
        if (found == patterns.end()) {
            // In the requested skeleton, j asks for the hour in the locale's own 12- or 24-hour
            // style. When no pattern is found the fixed fallback is stored as well, so the failed
            // search is not repeated for that locale.
            found =
                patterns
                    .emplace(
                        locale.locale,
                        LocaleFormat::bestPattern("dMMMjmm", locale.locale).value_or("d MMM HH:mm"))
                    .first;
        }
        pattern = found->second;
    }
    return LocaleFormat::formatDate(*moment, pattern, locale.calendar, locale.locale)
        .value_or("\u2013");
}

// Writes one line for each notice, the time and the text separated by a tab. The caller passes in
// the time formatting, so this method needs neither a clock nor a locale of its own.
std::string
GeneralPage::noticesAsText(const std::vector<SettingsNotice> &notices,
                           const std::function<std::string(std::optional<double>)> &time) {
    std::string out;
    for (const SettingsNotice &notice : notices) {
        // The line break goes before every notice except the first, so the result has no break at
        // its end: two notices give "time, tab, text, break, time, tab, text". An empty list gives
        // an empty string.
        if (!out.empty() || &notice != &notices.front()) {
            out += '\n';
        }
        out += time(notice.date) + '\t' + notice.text;
    }
    return out;
}

std::string GeneralPage::percentText(double scale) {
    const std::string language = WidgetTicker::sessionLocale();
    if (auto shown = LocaleFormat::formatPercent(scale, language)) {
        return *shown;
    }
    // Used when the locale's own format is unavailable. Rounding matters here: 1.15 * 100 comes
    // out just below 115 in floating point, and cutting off the fraction would show 114%.
    return std::to_string(static_cast<long long>(std::lround(scale * 100))) + "%";
}

// Returns the steps in the order they have to be followed, between four and six of them. Three
// opening steps and the settings folder always appear; the permission and the assistant steps
// depend on the arguments. Everything that varies comes in as an argument, so any combination can
// be produced without the matching system.
std::vector<std::string> GeneralPage::uninstallSteps(bool systemDockControl, bool sandboxed,
                                                     bool automation, int systemMajorVersion,
                                                     const std::string &settingsFilePath) {
    std::vector<std::string> steps{text("Turn off “Open at login” above."),
                                   systemDockControl
                                       ? text("Quit Moorlane with the button above. A hidden "
                                              "macOS Dock comes back when it quits.")
                                       : text("Quit Moorlane with the button above."),
                                   text("Move “Moorlane” from the Applications folder to the "
                                        "Trash.")};
    std::string folder = settingsFilePath;
    // Cuts the file's name off the path: "/a/b/settings.json" becomes "/a/b". For "/settings.json"
    // the slash stands at position 0 and is kept, because cutting there would leave an empty
    // folder. A path without a slash is used as it is.
    if (const std::size_t slash = folder.find_last_of('/'); slash != std::string::npos) {
        folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
    }
    steps.push_back(text("To remove your settings as well, delete the folder that holds the "
                         "settings file:") +
                    " " + folder);
    if (!sandboxed) {
        // The privacy pane is called by a different name from system version 27 on, so version 26
        // still gives "Accessibility".
        const std::string pane = systemMajorVersion >= 27 ? text("Device Control and Data Access")
                                                          : text("Accessibility");
        // Filled in two stages: the pane's name goes into the path through System Settings, and
        // that whole path then goes into the sentence of the step.
        const std::string place = filled(text("System Settings › Privacy & Security › %@"), pane);
        steps.push_back(filled(text("If you granted it: remove “Moorlane” under %@."), place));
    }
    if (automation) {
        steps.push_back(
            text("If you connected an assistant: remove the entry “moorlane” there again."));
    }
    return steps;
}

// GeneralFailureCopy::loginItem() looks up the same sentence, so a change of wording has to be
// made in both places or the two will differ. Here it stands alone, because the page sets the
// system's message as a separate caption below it.
std::string GeneralPage::loginItemExplanation() {
    return text("The login item could not be changed. Check under System Settings › General › "
                "Login Items whether Moorlane is listed and allowed there, then use this switch "
                "again.");
}

// Only the surrounding sentence is looked up; the system's message is put in as it came.
std::string GeneralPage::systemSays(const std::string &message) {
    return filled(text("macOS says: %@"), message);
}

// Builds the page's sections from top to bottom. The model is dereferenced at once and must not be
// null, while the manager, the update checker and the redraw callback may each be missing. Values
// read into locals here describe this drawing only; the closures either read again through the
// weak pointers or return the value they captured.
std::vector<ui::Node> GeneralPage::sections(platform::Appearance scheme,
                                            std::function<void()> redraw) const {
    SettingsModel &m = *model;
    const SettingsModelState &state = m.state();
    const RuntimeEnvironment &environment = state.environment();
    const bool sandboxed = environment.sandboxed();
    // Decides the wording in two places, the Quit row and the uninstall steps, so both agree on
    // whether a hidden macOS Dock has to come back.
    const bool dockControl =
        environment.usable(Capability::systemDockControl).kind() == Availability::Kind::available;
    // The closures below end up inside the nodes. Holding the model and the manager weakly keeps a
    // leftover node from prolonging their lives, and each closure has to lock its pointer before
    // use.
    const std::weak_ptr<SettingsModel> weakModel = model;
    const std::weak_ptr<DockManager> weakManager = manager;
    std::vector<ui::Node> sections;

    // ---- Behaviour ----
    std::vector<ui::Node> behaviour;
    behaviour.push_back(
        ToggleRow{text("Open at login"),
                  text("Moorlane starts by itself when you log in to your Mac."), std::nullopt,
                  ui::Binding<bool>{[weakModel] {
                                        // The switch reads the model every time it is asked. Once
                                        // the model is gone it reads as off, and the setter below
                                        // ignores the press.
                                        const auto live = weakModel.lock();
                                        return live && live->state().loginItemEnabled();
                                    },
                                    [weakModel](bool on) {
                                        if (const auto live = weakModel.lock()) {
                                            live->state().setLoginItemEnabled(on);
                                        }
                                    }}});
    // Placed directly under the switch it belongs to, and present only while the model holds an
    // error.
    if (const auto &error = state.loginItemError()) {
        behaviour.push_back(loginItemProblem(*error, scheme));
    }
    behaviour.push_back(ToggleRow{text("Show the icon in the menu bar"),
                                  text("Without the icon you get back to these settings by "
                                       "opening Moorlane again – from the Finder or Spotlight."),
                                  std::nullopt, m.binding(showMenuBarIconField)});
    const double scale = state.textScale();
    const std::string percent = percentText(scale);
    // Makes the action for one step. It adds to the scale the model has when it is pressed, not to
    // the one captured at drawing, so quick presses before a redraw add up instead of repeating
    // the same result.
    const auto step = [weakModel](double by) {
        return [weakModel, by] {
            if (const auto live = weakModel.lock()) {
                live->state().setTextScale(live->state().textScale() + by);
            }
        };
    };
    // Accessibility actions report whether they were handled, while a button's action returns
    // nothing; this adapts the one to the other.
    const auto press = [](std::function<void()> action) {
        return [action] {
            action();
            return true;
        };
    };
    // Accessibility sees one adjustable control with a label, a value and two actions, so the two
    // buttons inside are hidden from it. Each button is disabled at its end of the range: minus at
    // a scale of 1.0, plus at 2.0, which is the 200 percent the row's text promises. The buttons
    // themselves grow once the scale reaches largeStepperScale.
    ui::Node stepper = ui::hstack({.spacing = 0}, {ui::button("−", step(-textScaleStep))
                                                       .accessibilityHidden()
                                                       .disabled(scale <= 1.0)
                                                       .anchor("general.textSize.decrement"),
                                                   ui::button("+", step(textScaleStep))
                                                       .accessibilityHidden()
                                                       .disabled(scale >= 2.0)
                                                       .anchor("general.textSize.increment")})
                           .accessibilityLabel(text("Settings text size"))
                           .accessibilityValue(percent)
                           .accessibilityAction("decrement", press(step(-textScaleStep)))
                           .accessibilityAction("increment", press(step(textScaleStep)))
                           .environment(ui::controlSizeKey(), scale >= largeStepperScale
                                                                  ? ui::ControlSize::large
                                                                  : ui::ControlSize::regular)
                           .anchor("general.textSize.stepper");
    // Digits of equal width keep the buttons from shifting as the number changes. The number is
    // hidden from accessibility because the stepper already announces the same percentage as its
    // value.
    behaviour.push_back(SettingsRow{text("Settings text size"),
                                    text("Enlarges text on all settings pages up to 200 percent."),
                                    ui::hstack({.align = ui::Alignment::center, .spacing = 6},
                                               {probeFrame(ui::text(percent)
                                                               .font(ui::TextStyle::body)
                                                               .monospacedDigit()
                                                               .accessibilityHidden(),
                                                           "general.textSize.value"),
                                                std::move(stepper)})
                                        .fixedSize()});
    sections.push_back(
        probeFrame(SettingsSection{text("Behaviour"), std::nullopt, std::move(behaviour)},
                   "general.behaviour"));

    // ---- Updates ----
    std::vector<ui::Node> updateRows;
    updateRows.push_back(SettingsRow{
        text("Version"), std::nullopt,
        ui::text(state.capabilities().version).monospacedDigit().foreground(ui::Shade::secondary)});
    // The update rows need both an edition outside the sandbox and a checker; otherwise the
    // section consists of the version alone.
    if (!sandboxed && updates) {
        updateRows.push_back(
            ui::Node(UpdatesSection::Rows{
                         updates, [](double moment) { return GeneralPage::timeText(moment); }})
                .anchor("general.updateRows"));
    }
    sections.push_back(probeFrame(
        SettingsSection{text("Updates"), std::nullopt, std::move(updateRows)}, "general.updates"));

    // ---- Help and Contact ----
    std::vector<ui::Node> help;
    help.push_back(SettingsRow{text("Tour of the settings"),
                               text("Shows the most important settings step by step."),
                               ui::button(text("Start Tour"), startTour)});
    // Serves twice: as the line under the row's title and as the test that enables the button.
    const std::optional<std::string> supportAddress =
        QuilletContact::address(QuilletContact::Topic::support);
    // Without an address there is nobody to write to: the button is disabled.
    help.push_back(SettingsRow{text("Support and Feedback"), supportAddress,
                               ui::button(text("Report a Problem…"), [weakModel] {
                                   if (const auto live = weakModel.lock()) {
                                       live->backend().reportProblem();
                                   }
                               }).disabled(!supportAddress)});
    // Turns a backend operation, given as a member pointer, into a button action, so the report
    // buttons share one check that the model still exists.
    const auto backendCall = [weakModel](void (SettingsBackend::*operation)()) {
        return [weakModel, operation] {
            if (const auto live = weakModel.lock()) {
                (live->backend().*operation)();
            }
        };
    };
    // Capturing by reference holds only because this is called before sections() returns. The
    // actions that stay in the buttons come from backendCall(), which captures by value.
    const auto reportButtons = [&](bool fullWidth) {
        std::vector<ui::Node> buttons;
        for (auto [title, operation] :
             {std::pair{text("Copy Report"), &SettingsBackend::copySupportReport},
              std::pair{text("Create a Report for Support…"),
                        &SettingsBackend::createSupportReport}}) {
            ui::Node button = ui::button(title, backendCall(operation)).lineLimit(1);
            // In the column the buttons share the full width. In the row they keep their natural
            // width, so a row that is too narrow counts as not fitting instead of squeezing the
            // titles.
            buttons.push_back(fullWidth ? std::move(button).frame({.maxWidth = ui::infinity})
                                        : std::move(button).fixedSize());
        }
        return buttons;
    };
    // The row of buttons is offered first and the column second, so the buttons stack when the
    // width, or a larger text size, no longer lets them stand side by side.
    help.push_back(settingsAnchor(
        ui::vstack(
            {.align = ui::Alignment::leading, .spacing = 8},
            {ui::vstack({.align = ui::Alignment::leading, .spacing = 2},
                        {wrapping(ui::text(text("Report for support"))),
                         wrapping(caption(text("Only version/build, macOS version and a random "
                                               "error reference. Preview, file, clipboard and "
                                               "email draft contain the same text."))),
                         wrapping(caption(text("No telemetry. Crash reports are never attached; "
                                               "share them only separately with explicit "
                                               "consent.")))}),
             ui::viewThatFits(
                 ui::Axis::horizontal,
                 {ui::hstack({.align = ui::Alignment::center, .spacing = 8}, reportButtons(false))
                      .anchor("general.report.row"),
                  ui::vstack({.align = ui::Alignment::leading, .spacing = 8}, reportButtons(true))
                      .anchor("general.report.column")})})
            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}),
        text("Report for support")));
    // The address is asked for separately for the subtitle and for the enabling; without one the
    // row stays visible but its button is disabled.
    help.push_back(SettingsRow{
        text("General Enquiries"), QuilletContact::address(QuilletContact::Topic::general),
        ui::button(text("Write Email…"), [] {
            static_cast<void>(QuilletContact::compose(QuilletContact::Topic::general));
        }).disabled(!QuilletContact::address(QuilletContact::Topic::general))});
    // A copy for this drawing, which decides between the hint and the list. Copying and clearing
    // work on the model's notices at the time of the press instead.
    const std::vector<SettingsNotice> notices = state.notices();
    ui::Node messages = ui::empty();
    if (notices.empty()) {
        messages = wrapping(ui::text(text("No messages. If something goes wrong, the messages "
                                          "stay here with their time until you clear them."))
                                .foreground(ui::Shade::secondary));
    } else {
        std::vector<ui::Node> rows;
        for (const SettingsNotice &notice : notices) {
            // Time and text are read out as one element. The notice's own number is the row's
            // identity, so a row remains the same one when others are added or removed around it.
            rows.push_back(
                ui::hstack({.align = ui::Alignment::top, .spacing = 12},
                           {caption(timeText(notice.date))
                                .monospacedDigit()
                                .frame({.width = timeColumnWidth, .align = ui::Alignment::leading}),
                            wrapping(ui::text(notice.text))})
                    .accessibilityCombine()
                    .id("notice-" + std::to_string(notice.id)));
        }
        rows.push_back(
            ui::hstack(
                {.align = ui::Alignment::center, .spacing = 8},
                {ui::spacer(),
                 ui::button(text("Copy All"),
                            [weakModel] {
                                const auto live = weakModel.lock();
                                const auto &boards = platform::Platform::current().pasteboards;
                                // Both are checked before the pasteboard is touched, so a press
                                // that cannot copy anything leaves its previous content in place.
                                if (!live || !boards) {
                                    return;
                                }
                                platform::Pasteboard &board = boards->general();
                                board.clear();
                                // Reads the notices again, so messages that arrived after the last
                                // drawing are copied too, with times written as on the page.
                                board.write({platform::PasteboardItem::text(noticesAsText(
                                    live->state().notices(), [](std::optional<double> moment) {
                                        return GeneralPage::timeText(moment);
                                    }))});
                            }),
                 ui::button(text("Clear Messages"),
                            [weakModel] {
                                if (const auto live = weakModel.lock()) {
                                    live->clearNotices();
                                }
                            })})
                .environment(ui::controlSizeKey(), ui::ControlSize::small));
        messages = ui::vstack({.align = ui::Alignment::leading, .spacing = 8}, std::move(rows));
    }
    help.push_back(DisclosureRow{text("Messages"), std::move(messages), !notices.empty()});
    sections.push_back(probeFrame(
        SettingsSection{text("Help and Contact"), std::nullopt, std::move(help)}, "general.help"));

    // ---- Privacy and Legal ----
    std::vector<ui::Node> privacy;
    // An unset value counts as on: comparing an empty optional with false gives "not equal". Only
    // a stored false turns the switch off.
    const bool recording =
        MachineState::optionalBool(MachineState::Key::localDiagnosticsEnabled) != false;
    // The value is a count, so the controls stay disabled until it is back at zero, even with
    // several erasures under way.
    const bool erasing = manager && manager->diagnosticsErasing.value() > 0;
    bool wasDeleted = false;
    bool deletionFailed = false;
    if (manager) {
        // The result has three states, and the two defaults keep them apart: no result gives
        // neither message, true gives only "deleted", and false gives only the failure note.
        const std::optional<bool> &result = manager->diagnosticsDeletionResult.value();
        wasDeleted = result.value_or(false);
        deletionFailed = !result.value_or(true);
    }
    // The switch shows the value read for this drawing, so a change becomes visible with the next
    // one. It is disabled during an erasure, as is the delete button.
    privacy.push_back(
        ui::Node(ToggleRow{text("Keep a local event history"),
                           text("Records technical dock events (shown, hidden, parked) for up to "
                                "4 hours, only on this Mac. No app names, screen content or "
                                "input are recorded and nothing is sent. The history stays on "
                                "this Mac and is not included in the minimal support report."),
                           std::nullopt,
                           ui::Binding<bool>{[recording] { return recording; },
                                             [weakManager](bool on) {
                                                 if (const auto live = weakManager.lock()) {
                                                     live->setLocalDiagnostics(on);
                                                 }
                                             }}})
            .disabled(erasing));
    privacy.push_back(
        SettingsRow{text("Event history"),
                    wasDeleted ? std::optional<std::string>(text("The event history was deleted."))
                               : std::nullopt,
                    ui::button(text("Delete Event History"), [weakManager] {
                        if (const auto live = weakManager.lock()) {
                            live->eraseLocalDiagnostics();
                        }
                    }).disabled(erasing)});
    // The note is added below the row and does not affect the delete button, which depends only on
    // a running erasure, so another attempt remains possible.
    if (deletionFailed) {
        privacy.push_back(InfoNote{text("The event history could not be fully deleted. Recording "
                                        "is off. Some data may remain on this Mac. Try Delete "
                                        "Event History again. If it still fails, contact "
                                        "support."),
                                   InfoNote::Kind::warning});
    }
    // Read at every drawing: the Action Pad's weather picker writes the consent too.
    const bool weatherAllowed = MachineState::boolean(MachineState::Key::weatherTransferConsent);
    // Inside the sandbox the switch appears only while consent is stored, so it can be withdrawn
    // there but not given. Elsewhere it is always offered.
    if (!sandboxed || weatherAllowed) {
        privacy.push_back(ToggleRow{
            text("Allow weather data transfer"),
            filled(text("Weather tiles send the coordinates of the chosen city and your IP "
                        "address to MET Norway (%@) with every update. Without your consent "
                        "weather tiles stay empty and nothing is sent."),
                   std::string(forecastHost)),
            std::nullopt,
            ui::Binding<bool>{[weatherAllowed] { return weatherAllowed; },
                              [redraw](bool on) {
                                  // The getter returns the value captured for this drawing, so the
                                  // page has to be drawn again after the write for the switch to
                                  // show the new state.
                                  WeatherConsent::set(on);
                                  if (redraw) {
                                      redraw();
                                  }
                              }}});
    }
    // Makes the action for one document. The hook is looked up at the press, and it runs before
    // the redraw because body() asks for the sheet while drawing.
    const auto legal = [redraw](GeneralLegalDocument document) {
        return [document, redraw] {
            if (const auto &open = GeneralPageHooks::shared().openLegalDocument) {
                open(document);
            }
            // Drawn again, the page presents the sheet just opened.
            if (redraw) {
                redraw();
            }
        };
    };
    privacy.push_back(
        SettingsRow{text("Privacy Policy"), std::nullopt,
                    ui::button(text("Open"), legal(GeneralLegalDocument::privacyPolicy))
                        .accessibilityLabel(text("Privacy Policy"))});
    privacy.push_back(SettingsRow{text("Terms and License Conditions"), std::nullopt,
                                  ui::button(text("Open"), legal(GeneralLegalDocument::terms))
                                      .accessibilityLabel(text("Terms and License Conditions"))});
    sections.push_back(
        probeFrame(SettingsSection{text("Privacy and Legal"), std::nullopt, std::move(privacy)},
                   "general.privacy"));

    // ---- Registered sections ----
    for (const SettingsExtension &extension :
         SettingsExtensionRegistry::shared().sections(SettingsPage::general)) {
        // An entry without a builder is skipped. The others stand between the privacy section and
        // the quit section in the registry's order, each under its own id.
        if (extension.makeSection) {
            sections.push_back(ui::Node(extension.makeSection(m)).id(extension.id));
        }
    }

    // ---- Quit and Uninstall ----
    std::vector<ui::Node> quit;
    quit.push_back(
        SettingsRow{text("Quit Moorlane"),
                    dockControl ? text("All docks disappear. A hidden macOS Dock comes back.")
                                : text("All docks disappear."),
                    ui::button(text("Quit"), [] {
                        // Without this hook the press does nothing; the page does not end the
                        // process by itself.
                        if (const auto &terminate = GeneralPageHooks::shared().terminate) {
                            terminate();
                        }
                    })});
    // The steps are worked out again at each drawing from the same values the rest of the page
    // uses, so they match the edition and the system in front of the user.
    quit.push_back(DisclosureRow{
        text("How to uninstall Moorlane"),
        GuideSteps{uninstallSteps(dockControl, sandboxed, state.capabilities().automation,
                                  platform::Platform::current().systemMajorVersion,
                                  state.capabilities().settingsFilePath),
                   true}});
    quit.push_back(settingsAnchorMarker(
        probeFrame(ui::button(text("Reveal Settings File in Finder"),
                              [weakModel] {
                                  if (const auto live = weakModel.lock()) {
                                      live->backend().revealSettingsFile();
                                  }
                              })
                       .environment(ui::controlSizeKey(), ui::ControlSize::small),
                   "general.button"),
        "Reveal Settings File in Finder", true));
    sections.push_back(
        probeFrame(SettingsSection{text("Quit and Uninstall"), std::nullopt, std::move(quit)},
                   "general.quit"));
    return sections;
}

// The component's closure can run after this object is gone, so it takes a copy of the page. It
// also holds the observer, which keeps the subscriptions in place for as long as the closure
// exists.
ui::Node GeneralPage::body() const {
    const GeneralPage page = *this;
    auto observer = observe(model.get(), manager.get());
    return ui::component("GeneralPage", [page, observer](ui::Context &context) {
        // Stored again at each drawing, so an announcement reaches the context that drew the page
        // last.
        observer->invalidate = context.invalidator();
        ui::Node scaffold = PageScaffold{
            title(SettingsPage::general), subtitle(SettingsPage::general),
            page.sections(context.environment().get(ui::colorSchemeKey()), context.invalidator())};
        // The sheet stands beside the page, so that presenting it keeps the page's own state.
        std::optional<ui::Node> shown;
        // Asked at every drawing, since the hook may have a sheet one time and none the next. The
        // sheet receives an invalidator of its own, so it can have the page drawn again.
        if (const auto &sheet = GeneralPageHooks::shared().legalSheet) {
            shown = sheet(context.invalidator());
        }
        // The stack has two children in either case, with an empty node in the sheet's place when
        // there is none, so the page keeps its position in the tree.
        return ui::zstack(
            {std::move(scaffold), shown ? ui::sheet(std::move(*shown)) : ui::empty()});
    });
}

} // namespace moorlane
