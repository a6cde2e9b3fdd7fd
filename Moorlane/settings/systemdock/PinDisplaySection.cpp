/*
 * Builds the rows that tell where the macOS Dock is and what can be done about it, out of the
 * report the running pin feature holds. PinDisplaySection::body() reads the current report, the
 * row builders turn it into nodes with sentences from PinTexts, and the buttons write back through
 * the model, its backend or the feature. These callbacks hold weak pointers, lock them when
 * pressed and do nothing once the object is gone. A new report or a model change invalidates the
 * component, so its closure runs again from the top. The refresh triggers belong to the tree
 * whether or not isShown() lets the rows appear.
 */
#include "Moorlane/settings/systemdock/PinDisplaySection.h"

#include "Moorlane/manager/ManagerBackend.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/controls/DisclosureRow.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/systemdock/PinTexts.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/runtime/Subscription.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace {

std::string lookedUp(std::string_view key) { return StringTables::lookup(key); }

// Flexible in width and fixed in height: a long sentence wraps within the row and takes the height
// it needs instead of being cut off.
ui::Node wrappingText(std::string text) {
    return ui::text(std::move(text))
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

ui::Node column(double spacing, std::vector<ui::Node> parts) {
    return ui::vstack({.align = ui::Alignment::leading, .spacing = spacing}, std::move(parts))
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

// The three cases with a known place leave the switch and share the plain display symbol. There is
// no default label, so a compiler can warn here when a presence is added.
const char *presenceSymbol(SystemDockReport::Presence presence) {
    switch (presence) {
    case SystemDockReport::Presence::hiddenByMoorlane:
        return "eye.slash";
    case SystemDockReport::Presence::unknown:
        return "questionmark.circle";
    case SystemDockReport::Presence::visible:
    case SystemDockReport::Presence::slidesIn:
    case SystemDockReport::Presence::located:
        break;
    }
    return "display";
}

// The sentence is made once and serves as both the visible text and the label of the whole row.
// The symbol only repeats it, so it is hidden from accessibility.
ui::Node locationRow(const SystemDockReport &report) {
    const std::string sentence = PinTexts::location(report);
    return ui::hstack({.align = ui::Alignment::top, .spacing = 10},
                      settingsFont(ui::image(presenceSymbol(report.presence)), 13)
                          .frame({.width = 18})
                          .accessibilityHidden(),
                      wrappingText(sentence))
        .accessibilityLabel(sentence);
}

// A heading, then either one caption saying why nothing is kept free or one row for each reserved
// edge. For a left edge on “Studio” the row's accessibility label is "Left edge of “Studio”", a
// comma and the detail sentence, so title and detail are read as one item.
ui::Node reservedBlock(const SystemDockReport &report) {
    std::vector<ui::Node> parts;
    parts.push_back(ui::text(lookedUp("Kept free for the macOS Dock")).accessibilityHeading());
    if (report.reserved.empty()) {
        parts.push_back(settingsCaptionStyle(wrappingText(PinTexts::nothingReserved(report))));
    }
    for (const SystemDockReport::Reserved &entry : report.reserved) {
        // No stored names are passed here, so a display missing from the report is titled with its
        // bare UUID. pinEntry() passes the stored names instead.
        const std::string title =
            PinTexts::edgeTitle(entry.edge, PinTexts::name(entry.displayUUID, report, {}));
        const std::string detail = PinTexts::reservedDetail(entry);
        parts.push_back(
            ui::hstack({.align = ui::Alignment::top, .spacing = 8},
                       settingsFont(ui::image("rectangle.dashed"), 12)
                           .frame({.width = 16})
                           .accessibilityHidden(),
                       column(2, {wrappingText(title), settingsCaptionStyle(wrappingText(detail))}))
                .accessibilityLabel(title + ", " + detail));
    }
    return column(8, std::move(parts));
}

// The choice is an optional edge in which nullopt means automatic; the top edge is not offered.
// The selected entry comes from the report and not from the settings, so a press is written to the
// settings first and is handed back to the bar once a report carries it.
ui::Node edgeChoiceRow(const std::shared_ptr<SettingsModel> &model,
                       const SystemDockReport &report) {
    using Choice = std::optional<DockEdge>;
    std::weak_ptr<SettingsModel> weak = model;
    const std::string label = lookedUp("Edge of the macOS Dock");
    ChoiceBar<Choice> bar{label,
                          {{std::nullopt, lookedUp("Automatic (edge of the macOS Dock)")},
                           {DockEdge::bottom, lookedUp("Bottom")},
                           {DockEdge::left, lookedUp("Left")},
                           {DockEdge::right, lookedUp("Right")}},
                          report.edgeChoice,
                          [weak](Choice chosen) {
                              if (const auto live = weak.lock()) {
                                  live->mutate(std::nullopt, [chosen](DockSettings &settings) {
                                      settings.systemDockEdgeChoice = chosen;
                                  });
                              }
                          }};
    return SettingsRow{label,
                       lookedUp("Moorlane cannot read the setting of the macOS Dock here and sees "
                                "its edge only while the Dock is visible. If it hides itself and "
                                "does not slide in at the bottom, choose its edge here."),
                       probeFrame(std::move(bar), "pin.edgeChoice")};
}

ui::Node desktopAndDockButton(const std::shared_ptr<SettingsModel> &model) {
    std::weak_ptr<SettingsModel> weak = model;
    return probeFrame(ui::button(lookedUp("Open Desktop & Dock Settings"),
                                 [weak] {
                                     if (const auto live = weak.lock()) {
                                         live->backend().openDesktopAndDockSettings();
                                     }
                                 }),
                      "pin.openDesktopAndDock");
}

// Picks the advice for the present arrangement, and the order of the checks matters. While
// Moorlane hides the Dock there is nothing to choose, so no row is made, whatever the displays
// are. After that come the single display, separate Spaces on, and separate Spaces off.
std::optional<ui::Node> guidance(const std::shared_ptr<SettingsModel> &model,
                                 const std::shared_ptr<PinFeature> &feature,
                                 const SystemDockReport &report) {
    if (report.presence == SystemDockReport::Presence::hiddenByMoorlane) {
        return std::nullopt;
    }
    // This takes an empty display list too, so everything below can count on at least two
    // displays.
    if (report.displays.size() <= 1) {
        return InfoNote{lookedUp("Only one display is connected, so the macOS Dock cannot go "
                                 "anywhere else."),
                        InfoNote::Kind::info};
    }
    const std::string title = lookedUp("Choosing the display of the macOS Dock");
    if (report.separateSpaces) {
        std::vector<ui::Node> parts;
        // Pushing the pointer down moves the Dock only when it sits at the bottom. With the Dock
        // at the left, this paragraph is left out and the advice starts with keeping it on the
        // main display.
        if (report.edge == DockEdge::bottom) {
            parts.push_back(wrappingText(lookedUp(
                "To move the macOS Dock to another display, push the pointer against the bottom "
                "edge of that display and keep pushing down until the Dock appears. Moorlane then "
                "makes room there.")));
        }
        parts.push_back(wrappingText(PinTexts::keepOnMainDisplay()));
        parts.push_back(GuideSteps{PinTexts::keepOnMainDisplaySteps(), true});
        parts.push_back(settingsCaptionStyle(wrappingText(
            lookedUp("Good to know: with this switch off, macOS also shows the menu bar only on "
                     "the main display, and its window tiling and Stage Manager need the switch "
                     "on."))));
        // Has to follow the steps above, because their first one speaks of the button below.
        parts.push_back(desktopAndDockButton(model));
        return DisclosureRow{title, column(10, std::move(parts))};
    }
    // From here on separate Spaces are off, so the Dock stays on the main display and the advice
    // is to make another display the main one. The feature may be null: the weak pointer is then
    // empty and the Displays button does nothing. The other button goes through the model's
    // backend and needs no feature.
    std::weak_ptr<PinFeature> weakFeature = feature;
    std::vector<ui::Node> parts;
    parts.push_back(wrappingText(
        lookedUp("To have the macOS Dock on another display, make that one the main display in "
                 "System Settings › Displays (“Use as” › “Main display”).")));
    parts.push_back(probeFrame(ui::button(lookedUp("Open Displays Settings"),
                                          [weakFeature] {
                                              if (const auto live = weakFeature.lock()) {
                                                  live->openDisplaysSettings();
                                              }
                                          }),
                               "pin.openDisplays"));
    parts.push_back(wrappingText(PinTexts::turnSeparateSpacesOn()).padding({.top = 4}));
    parts.push_back(desktopAndDockButton(model));
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 8},
                      InfoNote{PinTexts::mainDisplayOnly(report), InfoNote::Kind::info},
                      DisclosureRow{title, column(10, std::move(parts))});
}

// Warns about a pin entry found in the settings and offers to switch it off. The stored display
// names are passed along, so a display that is not connected can still be shown by name; without a
// stored name its UUID appears.
ui::Node pinEntry(const std::shared_ptr<SettingsModel> &model, const SystemDockReport &report) {
    std::weak_ptr<SettingsModel> weak = model;
    const std::string display =
        PinTexts::name(report.pinDisplayUUID, report, model->state().settings().knownDisplays);
    return ui::vstack(
        {.align = ui::Alignment::leading, .spacing = 6},
        InfoNote{formatText("The settings file contains “pinSystemDock” (keep the macOS Dock on "
                            "“%@”). This version of Moorlane cannot hold the macOS Dock, so the "
                            "entry has no effect.",
                            {display}),
                 InfoNote::Kind::warning},
        probeFrame(ui::button(lookedUp("Turn the Entry Off"),
                              [weak] {
                                  if (const auto live = weak.lock()) {
                                      live->mutate(std::nullopt, [](DockSettings &settings) {
                                          // Only the switch is cleared; this change leaves the
                                          // other settings as they are.
                                          settings.pinSystemDock = false;
                                      });
                                  }
                              }),
                   "pin.turnEntryOff")
            .padding({.leading = 20}));
}

} // namespace

// Each of the three conditions stands for a row that body() may add: the guidance, the edge choice
// and the pin warning. One display with a readable edge and no pin entry gives false; the same
// display with an unreadable edge gives true, since the edge can then be chosen by hand.
bool PinDisplaySection::isShown(const SystemDockReport &report) {
    return report.displays.size() > 1 || !report.canReadEdge || report.pinRequested;
}

ui::Node PinDisplaySection::body() const {
    // The closure can run after this struct is gone, so it captures a weak pointer to the model
    // and not the struct itself.
    return ui::component(
        "PinDisplaySection",
        [weak = std::weak_ptr<SettingsModel>(model)](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> model = weak.lock();
            // The pointer form of dynamic_cast gives null for a backend of another kind instead of
            // throwing. The one check below therefore covers both a missing model and a backend
            // without pin support.
            const auto *backend =
                model ? dynamic_cast<const PinSettingsBackend *>(&model->backend()) : nullptr;
            if (!backend) {
                return ui::empty();
            }
            const std::shared_ptr<PinFeature> feature = backend->pinFeature();
            // Without a feature the source comes from noReports(), so the code below reads a
            // report the same way in both cases. The local strong pointer keeps the feature alive
            // for the whole build.
            PinReportSource &source = feature ? feature->reports : PinSettingsBackend::noReports();
            // Drawn again on every new report and every change the model announces.
            struct Observations {
                // Kept in the component's state so that the subscriptions last from one build to
                // the next. The weak feature pointer records whose reports are being watched
                // without keeping that feature alive.
                platform::Subscription report;
                platform::Subscription model;
                std::weak_ptr<PinFeature> feature;
            };
            ui::State<std::shared_ptr<Observations>> held =
                ctx.state<std::shared_ptr<Observations>>("observations", nullptr);
            // Subscribes on the first build and again when the backend hands out another feature.
            // Other builds skip this, otherwise each redraw would add subscriptions. With no
            // feature from the start, both sides compare as null and the first subscription stays.
            if (!held.get() || held.get()->feature.lock() != feature) {
                auto observing = std::make_shared<Observations>();
                const std::function<void()> redraw = ctx.invalidator();
                // The current report is told at once: this build shows it already.
                auto told = std::make_shared<bool>(false);
                // The first call only sets the flag, the second and later ones redraw; without it,
                // subscribing would ask for another build from within this one. The flag sits
                // behind a shared pointer so that copies of the callback see the same value.
                observing->report =
                    source.report.onChange([redraw, told](const SystemDockReport &) {
                        if (*told) {
                            redraw();
                        }
                        *told = true;
                    });
                observing->model = model->state().objectWillChange.subscribe(redraw);
                observing->feature = feature;
                held.set(observing);
            }
            // Read during this build only: the callbacks made from it capture values or weak
            // pointers, never this reference.
            const SystemDockReport &report = source.report.value();
            std::weak_ptr<PinFeature> weakFeature = feature;
            const auto refresh = [weakFeature] {
                if (const auto live = weakFeature.lock()) {
                    live->refresh();
                }
            };
            // A node watches one value, so each change trigger has a node of its own.
            ui::Node triggers = ui::zstack(
                {ui::empty().onAppear(refresh),
                 ui::empty().onChange<const void *>(
                     &model->state().settings(),
                     [refresh](const void *const &, const void *const &) { refresh(); }),
                 ui::empty().onChange<std::optional<Coexistence::Plan>>(
                     model->state().coexistence(),
                     [refresh](const std::optional<Coexistence::Plan> &,
                               const std::optional<Coexistence::Plan> &) { refresh(); })});
            // The triggers stay at one place of the tree, so that showing the section does not
            // make them appear again.
            if (!isShown(report)) {
                // Two children with the triggers first, the same shape as the stack returned at
                // the end. Both returns have to keep it.
                return ui::zstack({std::move(triggers), ui::empty()});
            }
            // The first two rows are there whenever the section is shown; the others depend on the
            // report. Two displays, a visible Dock with a readable edge and no pin entry make
            // three rows: location, reserved edges and guidance.
            std::vector<ui::Node> rows;
            rows.push_back(locationRow(report));
            rows.push_back(reservedBlock(report));
            if (!report.canReadEdge) {
                rows.push_back(edgeChoiceRow(model, report));
            }
            if (std::optional<ui::Node> guide = guidance(model, feature, report)) {
                rows.push_back(std::move(*guide));
            }
            if (report.pinRequested) {
                rows.push_back(pinEntry(model, report));
            }
            return ui::zstack(
                {std::move(triggers),
                 probeFrame(SettingsSection{lookedUp("Display"), std::nullopt, std::move(rows)},
                            "systemDock.pin")});
        });
}

} // namespace moorlane
