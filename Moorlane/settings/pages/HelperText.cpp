/*
 * Translates a state of the helper link into a sentence and at most one next step, and draws both
 * as a settings section. message() and step() branch over the same states and failures, so a
 * change to one usually calls for a matching change in the other. The section reads the link's
 * state whenever its content is built, and its button performs the chosen step on that same link.
 */
#include "Moorlane/settings/pages/HelperText.h"

#include "Moorlane/support/PermissionNames.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"

namespace moorlane::HelperText {

// The learnMore case leaves the switch and uses the return after it, so there is a text for any
// value. The switch has no default, which lets a compiler warn when a new kind is not listed.
std::string Step::title() const {
    switch (kind) {
    case Kind::openSettings:
        return StringTables::lookup("Open System Settings");
    case Kind::openHelper:
        return StringTables::lookup("Open Moorlane Helper");
    case Kind::retry:
        return StringTables::lookup("Try Again");
    case Kind::learnMore:
        break;
    }
    return StringTables::lookup("Learn More");
}

void Step::perform(HelperLink &link) const {
    switch (kind) {
    case Kind::openSettings:
        // The only kind that reads the permission field; for the others it keeps its default and
        // means nothing.
        link.askForPermission(permission);
        return;
    case Kind::openHelper:
        link.openHelper();
        return;
    case Kind::retry:
        link.refresh();
        return;
    case Kind::learnMore:
        link.openSupportPage();
        return;
    }
}

std::string message(const HelperLinkState &state) {
    using Kind = HelperLinkState::Kind;
    using Failure = HelperLinkState::Failure;
    switch (state.kind) {
    case Kind::notReady:
        // Only the first missing permission is named, even when several are. step() picks the same
        // one, so the sentence and the button speak of the same pane.
        if (!state.missing.empty()) {
            // Filled in two passes: the permission's title goes into the path, then the finished
            // path into the sentence.
            const std::string place =
                formatText("System Settings › Privacy & Security › %@",
                           {PermissionNames::title(permission(state.missing.front()))});
            return formatText("Moorlane Helper is missing a permission. Turn on “Moorlane "
                              "Helper” under %@.",
                              {place});
        }
        return StringTables::lookup("Moorlane Helper is installed but is not yet allowed to run "
                                    "in the background. Open it and follow its instructions.");
    case Kind::failed:
        switch (state.failure) {
        case Failure::untrusted:
            return StringTables::lookup("Moorlane Helper on this Mac could not be verified. "
                                        "Download it again from the support page.");
        case Failure::appOutdated:
            return StringTables::lookup("Moorlane Helper is newer than this version of Moorlane. "
                                        "Update Moorlane in the App Store.");
        case Failure::noAnswer:
            // This leaves only the inner switch, so noAnswer ends at the return just below it and
            // not at the one for an absent helper.
            break;
        }
        return StringTables::lookup("Moorlane Helper does not respond.");
    case Kind::connected:
        return StringTables::lookup(
            "Connected. Functions that need Moorlane Helper are available.");
    case Kind::outdated:
        return StringTables::lookup(
            "This version of Moorlane Helper is too old. Open it to update it.");
    case Kind::absent:
        break;
    }
    return StringTables::lookup("Requires the free Moorlane Helper");
}

// An empty result means that the section shows the sentence without a button.
std::optional<Step> step(const HelperLinkState &state) {
    using Kind = HelperLinkState::Kind;
    using Failure = HelperLinkState::Failure;
    switch (state.kind) {
    case Kind::notReady:
        // The check also guards front(), which must not be called on an empty list.
        if (!state.missing.empty()) {
            return Step{Step::Kind::openSettings, state.missing.front()};
        }
        return Step{Step::Kind::openHelper};
    case Kind::failed:
        switch (state.failure) {
        case Failure::untrusted:
            return Step{Step::Kind::learnMore};
        case Failure::appOutdated:
            // The sentence for this failure sends the user to the App Store, and no kind of step
            // leads there.
            return std::nullopt;
        case Failure::noAnswer:
            break;
        }
        return Step{Step::Kind::retry};
    case Kind::connected:
        return std::nullopt;
    case Kind::outdated:
        return Step{Step::Kind::openHelper};
    case Kind::absent:
        break;
    }
    return Step{Step::Kind::learnMore};
}

} // namespace moorlane::HelperText

namespace moorlane {

ui::Node HelperSection::body() const {
    // The function below can run after this HelperSection value is gone, so it captures the link's
    // address and not the section. The link itself must outlive the section on screen, because the
    // button and the appearance handler use the same pointer.
    HelperLink *target = &link;
    return ui::component("HelperSection", [target](ui::Context &) -> ui::Node {
        const HelperLinkState state = target->state();
        std::vector<ui::Node> status;
        status.push_back(settingsFont(ui::text(HelperText::message(state)), 13)
                             .fixedSize(false, true)
                             .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
        // The button keeps its own copy of the step, so a press performs what its title says even
        // if the link's state has changed since the section was built.
        if (const std::optional<HelperText::Step> next = HelperText::step(state)) {
            status.push_back(
                ui::button(next->title(), [target, step = *next] { step.perform(*target); }));
        }
        ui::Node content =
            ui::vstack({.align = ui::Alignment::leading, .spacing = 8},
                       settingsCaptionStyle(
                           ui::text(StringTables::lookup(
                                        "Moorlane Helper adds system functions that an app from "
                                        "the Mac App Store may not perform itself."))
                               .fixedSize(false, true)
                               .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})),
                       ui::hstack({.align = ui::Alignment::top, .spacing = 12}, std::move(status)))
                .onAppear([target] { target->refresh(); });
        // The helper's name, never looked up.
        return SettingsSection{std::string("Moorlane Helper"), std::nullopt, {std::move(content)}};
    });
}

} // namespace moorlane
