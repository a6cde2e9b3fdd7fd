// The tour's members of the settings model, and its card.
#include "Moorlane/settings/window/SettingsTour.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/search/SettingsSearch.h"
#include "Moorlane/settings/search/SettingsSearchViews.h"
#include "Moorlane/settings/window/SidebarSearch.h"
#include "Moorlane/support/StringTables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {

// Steps are rebuilt on each call, so their texts follow the current string table and their number
// follows the pages now offered. An index is therefore valid just for the list it was checked
// against. A step's last value is the title of the setting to jump to, translated here because
// showTourStep compares it with the search table's titles; nullopt means the step shows the page
// alone.
std::vector<SettingsTourStep> SettingsModel::tourSteps() const {
    const auto look = [](const char *text) { return StringTables::lookup(text); };
    const std::vector<SettingsTourStep> all{
        {look("Your docks"),
         look("Here you see your displays and their docks. Click a dock to change where it sits "
              "and what it shows."),
         SettingsPage::docks, std::nullopt},
        {look("Size and magnification"),
         look("Choose how big the icons are and whether they grow under the pointer."),
         SettingsPage::docks, look("Magnification")},
        {look("Virad Iverir"),
         look("Click a running app in any dock and its window comes to that display. This needs "
              "the Accessibility permission."),
         SettingsPage::windows, look("Virad Iverir")},
        {look("macOS Dock"),
         look("Here you decide whether the macOS Dock stays hidden while Moorlane runs. When you "
              "quit Moorlane, it comes back."),
         SettingsPage::systemDock, look("Hide the macOS Dock while Moorlane is running")},
        {look("Find any setting"),
         look("Type in the search field at the top of the sidebar to jump straight to a setting. "
              "You can repeat this tour here at any time."),
         SettingsPage::general, look("Tour of the settings")},
    };
    return offeredTourSteps(all, state_.pages());
}

std::vector<SettingsTourStep> offeredTourSteps(const std::vector<SettingsTourStep> &steps,
                                               const std::vector<SettingsPage> &offered) {
    std::vector<SettingsTourStep> kept;
    for (const SettingsTourStep &step : steps) {
        if (std::find(offered.begin(), offered.end(), step.page) != offered.end()) {
            kept.push_back(step);
        }
    }
    return kept;
}

void SettingsModel::startTour() { showTourStep(0); }

// Shows the step at `index`, or ends the tour when there is none. The card's Done button relies on
// this: with five steps it asks for index 5 from index 4, and 5 >= 5 leads to endTour. With no
// step offered, even index 0 ends here.
void SettingsModel::showTourStep(std::int64_t index) {
    const std::vector<SettingsTourStep> steps = tourSteps();
    if (index < 0 || index >= static_cast<std::int64_t>(steps.size())) {
        endTour();
        return;
    }
    // An empty tourStep_ differs from any index, so starting the tour notifies as well. Observers
    // are told before the value changes, and showing the same step again sends nothing from here.
    if (tourStep_ != index) {
        state_.objectWillChange.send();
        tourStep_ = index;
    }
    const SettingsTourStep &step = steps[static_cast<std::size_t>(index)];
    state_.setPage(step.page);
    // True just for the docks step without a target, so moving on to the magnification step, on
    // the same page, turns it off again.
    state_.setTourShowsArrangement(!step.target && step.page == SettingsPage::docks);
    // Going back and forth jumps to the same setting again: it is highlighted each time.
    state_.forgetLastJump();
    std::optional<SettingsSearchEntry> entry;
    if (step.target) {
        const std::string page(rawValue(step.page));
        for (const SettingsSearchEntry &candidate : SettingsSearch::table()) {
            // Title and page must both match, so a setting of the same title on another page is
            // passed over. The first match wins and is copied, as it is used after the loop.
            if (candidate.title == *step.target && candidate.page == page) {
                entry = candidate;
                break;
            }
        }
    }
    if (entry) {
        settingsJump(*this, *entry);
    } else {
        // Without a target, or with one the search table lacks, the request is cleared so that the
        // jump of the step before does not linger. The step itself still shows.
        state_.requestJump(std::nullopt);
    }
    announce(step.title + ". " + step.text);
}

// Answers whether a tour was running. The window's Escape handler uses this to fall through to
// deselecting when there was nothing to end. The page the tour reached stays selected.
bool SettingsModel::endTour() {
    if (!tourStep_) {
        return false;
    }
    state_.objectWillChange.send();
    tourStep_.reset();
    state_.setTourShowsArrangement(false);
    state_.requestJump(std::nullopt);
    return true;
}

ui::Node SettingsTourCard::body() const {
    const std::shared_ptr<SettingsModel> held = model;
    if (!held || !held->tourStep()) {
        return ui::empty();
    }
    const std::vector<SettingsTourStep> steps = held->tourSteps();
    const std::int64_t index = *held->tourStep();
    // The stored index can outlive the list it came from: with the tour at index 4 and one page no
    // longer offered, four steps remain and the card is empty.
    if (index < 0 || index >= static_cast<std::int64_t>(steps.size())) {
        return ui::empty();
    }
    const SettingsTourStep &step = steps[static_cast<std::size_t>(index)];
    const bool last = index + 1 == static_cast<std::int64_t>(steps.size());
    // The button closures hold the model weakly, so a card still in the tree does not keep it
    // alive.
    const std::weak_ptr<SettingsModel> weak = held;
    // Each button moves from the step the tour shows when it is pressed.
    const auto move = [weak](std::int64_t by) {
        return [weak, by] {
            const auto live = weak.lock();
            if (live && live->tourStep()) {
                live->showTourStep(*live->tourStep() + by);
            }
        };
    };
    std::vector<ui::Node> buttons;
    buttons.push_back(ui::button(StringTables::lookup("Skip Tour"), [weak] {
                          if (const auto live = weak.lock()) {
                              live->endTour();
                          }
                      }).keyboardShortcut(ui::ShortcutRole::cancelAction));
    buttons.push_back(ui::spacer());
    // The first step has no Back button, since index -1 would end the tour.
    if (index > 0) {
        buttons.push_back(ui::button(StringTables::lookup("Back"), move(-1)));
    }
    buttons.push_back(ui::button(StringTables::lookup(last ? "Done" : "Next"), move(1))
                          .keyboardShortcut(ui::ShortcutRole::defaultAction));

    std::vector<ui::Node> rows;
    // The index counts from zero and the text from one: index 0 of five steps reads as step 1 of
    // 5.
    rows.push_back(ui::text(formatText("Step %d of %d", {index + 1, steps.size()}))
                       .font(ui::TextStyle::caption)
                       .foreground(ui::Shade::secondary));
    rows.push_back(ui::text(step.title).font(ui::TextStyle::headline));
    rows.push_back(ui::text(step.text).fixedSize(false, true));
    rows.push_back(ui::hstack({.align = ui::Alignment::center, .spacing = 8}, std::move(buttons)));
    ui::Paint plate{.shape = ui::ShapeKind::roundedRectangle,
                    .cornerRadius = cornerRadius,
                    .fill = platform::Color{0.96, 0.96, 0.96, 0.92},
                    .stroke = platform::Color{0, 0, 0, 0.1},
                    .strokeWidth = 1};
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 8}, std::move(rows))
        .padding(16)
        .frame({.maxWidth = maxWidth})
        .background(plate)
        .padding(12)
        .accessibilityLabel(StringTables::lookup("Tour of the settings"))
        .anchor("settings.tour");
}

} // namespace moorlane
