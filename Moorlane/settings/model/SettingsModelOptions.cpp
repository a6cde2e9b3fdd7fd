// The settings model's small options: badge exceptions, a page's factory values, the login item,
// the text scale, the placement display, the two global shortcuts and the permission state.
#include "Moorlane/settings/general/GeneralFailureCopy.h"
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/LoginItem.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsMetrics.h"
#include "platform/system/UserDefaults.h"

#include <algorithm>
#include <set>

namespace moorlane {

namespace {

std::string joinedNames(const std::vector<SettingsModelState::BadgeApp> &apps) {
    std::string joined;
    for (const auto &app : apps) {
        if (!joined.empty()) {
            joined += ", ";
        }
        joined += app.name;
    }
    return joined;
}

} // namespace

// Sorts the apps into those that cannot be identified, those already hidden or repeated, which are
// dropped silently, those that fit and those that do not. The ones that fit are added in one step,
// and the notices about the others share a single toast with the result.
void SettingsModelState::hideBadges(const std::vector<BadgeApp> &apps) {
    // Starts with the hidden IDs and grows with each new one, so a failed insert covers both an
    // app hidden earlier and one repeated in this call. With a hidden and a, b, b given, only one
    // b is fresh.
    std::set<std::string> known(settings_->disabledBadgeBundleIDs.begin(),
                                settings_->disabledBadgeBundleIDs.end());
    std::vector<BadgeApp> unidentifiable;
    std::vector<BadgeApp> fresh;
    for (const BadgeApp &app : apps) {
        if (!DockSettings::isValidBadgeBundleID(app.bundleID)) {
            unidentifiable.push_back(app);
        } else if (known.insert(app.bundleID).second) {
            fresh.push_back(app);
        }
    }
    const std::size_t present = settings_->disabledBadgeBundleIDs.size();
    // The comparison comes first because the sizes are unsigned: a list already over the limit
    // would otherwise wrap to a huge room. With room for 2 and five fresh apps, the first two are
    // accepted and three overflow; a full list accepts none.
    const std::size_t room = present >= badgeLimit ? 0 : badgeLimit - present;
    const std::vector<BadgeApp> accepted(
        fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(std::min(room, fresh.size())));
    const std::vector<BadgeApp> overflow(
        fresh.begin() + static_cast<std::ptrdiff_t>(accepted.size()), fresh.end());

    std::vector<std::string> messages;
    if (unidentifiable.size() == 1) {
        messages.push_back(
            formatText("Moorlane cannot identify “%@”, so its badge cannot be hidden.",
                       {unidentifiable.front().name}));
    } else if (unidentifiable.size() > 1) {
        messages.push_back(
            formatText("Moorlane cannot identify these apps, so their badges cannot be hidden: %@",
                       {joinedNames(unidentifiable)}));
    }
    if (!overflow.empty()) {
        messages.push_back(formatText("The list is full; not added: %@", {joinedNames(overflow)}));
    }
    std::string said;
    for (const std::string &message : messages) {
        said += (said.empty() ? "" : " ") + message;
    }

    // With nothing to add no step is made, so the toast carries no undo. If each app was hidden
    // already there is no notice either, and the call ends silently.
    if (accepted.empty()) {
        if (!said.empty()) {
            messages_.setToast(SettingsToast{Uuid::random(), said, SettingsToast::Action::none});
        }
        return;
    }
    const std::uint64_t since = history_.changeCount();
    history_.mutate(std::nullopt, [&accepted](DockSettings &settings) {
        for (const BadgeApp &app : accepted) {
            settings.disabledBadgeBundleIDs.push_back(app.bundleID);
        }
    });
    // The toast's text is filled in already: it is raised as it is, never read as a format.
    if (history_.changeCount() > since) {
        // A partial addition shows both halves: the names that were hidden, followed by the
        // notices about the rest.
        const std::string text =
            said.empty()
                ? formatText("Badges hidden for %@", {joinedNames(accepted)})
                : formatText("Badges hidden for %1$@. %2$@", {joinedNames(accepted), said});
        messages_.setToast(SettingsToast{Uuid::random(), text, SettingsToast::Action::undo});
    }
}

void SettingsModelState::showBadges(const BadgeApp &app) {
    const auto &ids = settings_->disabledBadgeBundleIDs;
    // An app that is not hidden returns before a step is begun. The reference into the current
    // settings is not used again after this check.
    if (std::find(ids.begin(), ids.end(), app.bundleID) == ids.end()) {
        return;
    }
    const std::uint64_t since = history_.changeCount();
    history_.mutate(std::nullopt, [&app](DockSettings &settings) {
        // Erases each entry equal to the ID, so a repeated one would not keep the badge hidden.
        std::erase(settings.disabledBadgeBundleIDs, app.bundleID);
    });
    if (history_.changeCount() > since) {
        messages_.setToast(SettingsToast{Uuid::random(),
                                         formatText("Badges shown again for %@", {app.name}),
                                         SettingsToast::Action::undo});
    }
}

// Decides which settings belong to which page. Both the restore and isAtFactoryValues go through
// it, so a setting added to a page must be listed here, or it is neither reset nor noticed as
// changed. Pages without a case leave the settings as they are.
void SettingsModelState::applyFactoryValues(SettingsPage page, DockSettings &s) {
    // The factory values are those of a default-constructed DockSettings; there is no second table
    // to keep in step.
    const DockSettings f;
    switch (page) {
    case SettingsPage::appearance:
        s.iconSize = f.iconSize;
        s.magnification = f.magnification;
        s.magnifiedSize = f.magnifiedSize;
        s.spacing = f.spacing;
        s.edgeMargin = f.edgeMargin;
        s.appearance = f.appearance;
        s.backgroundOpacity = f.backgroundOpacity;
        s.backgroundTint = f.backgroundTint;
        s.fadeWhenOverlapped = f.fadeWhenOverlapped;
        s.roundness = f.roundness;
        s.showIndicators = f.showIndicators;
        s.showLabels = f.showLabels;
        s.showBadges = f.showBadges;
        // The list of exceptions is replaced too, not just the switch above it.
        s.disabledBadgeBundleIDs = f.disabledBadgeBundleIDs;
        s.stackIconSize = f.stackIconSize;
        s.stackThumbnails = f.stackThumbnails;
        return;
    case SettingsPage::behaviour:
        s.autohide = f.autohide;
        s.autohideDelay = f.autohideDelay;
        s.autohideHideDelay = f.autohideHideDelay;
        s.toggleShortcut = f.toggleShortcut;
        s.focusShortcut = f.focusShortcut;
        s.launcherShortcut = f.launcherShortcut;
        s.addDockForNewDisplays = f.addDockForNewDisplays;
        s.fullScreenBehavior = f.fullScreenBehavior;
        s.cameraHousingMode = f.cameraHousingMode;
        s.showRunningApps = f.showRunningApps;
        s.bounceOnLaunch = f.bounceOnLaunch;
        s.dropIntoFolders = f.dropIntoFolders;
        return;
    case SettingsPage::windows:
        s.windowSwitcherShortcut = f.windowSwitcherShortcut;
        s.windowPlacement = f.windowPlacement;
        s.windowPlacementDisplayUUID = f.windowPlacementDisplayUUID;
        s.windowPreviews = f.windowPreviews;
        s.windowPreviewDelay = f.windowPreviewDelay;
        s.windowPreviewSize = f.windowPreviewSize;
        s.scrollOnIcon = f.scrollOnIcon;
        s.clickOnActiveApp = f.clickOnActiveApp;
        s.keepWindowsClear = f.keepWindowsClear;
        return;
    default:
        return;
    }
}

// Carries out the restore on a copy and compares the whole documents. Fields outside the page are
// the same on both sides, so the page's own fields decide.
bool SettingsModelState::isAtFactoryValues(SettingsPage page) const {
    DockSettings copy = *settings_;
    applyFactoryValues(page, copy);
    // The copy has to be normalized before the comparison: a factory value that normalize adjusts
    // in combination with the other settings would otherwise read as a difference.
    copy.normalize();
    return copy == *settings_;
}

void SettingsModelState::requestFactoryValues(SettingsPage page) {
    std::string_view message;
    switch (page) {
    case SettingsPage::appearance:
        message = "Size, magnification, background and icon details go back to the values "
                  "Moorlane came with. Your docks, their lists and a dock’s own icon size stay as "
                  "they are. Right afterwards you can take this back with “Undo”.";
        break;
    case SettingsPage::windows:
        message = "Window previews, the window overview shortcut, click and scroll actions, window "
                  "placement and keeping windows clear return to the defaults. Dock filters and "
                  "Virad Iverir stay as they are. “Undo” takes this back.";
        break;
    // This text describes the behaviour page but serves each page without a case of its own, so
    // another page with factory values needs its own message.
    default:
        message = "Showing and hiding, full screen, apps, keyboard shortcuts, new displays and "
                  "dropping files into folders return to the defaults. Your docks, their lists "
                  "and their own settings stay as they are. “Undo” takes this back.";
        break;
    }
    // Nothing is restored until the question is confirmed. The action holds the page by value and
    // the state weakly, so a late answer after the state has gone does nothing.
    messages_.setConfirmation(
        ConfirmationRequest{.id = Uuid::random().text(),
                            .title = StringTables::lookup("Restore the defaults of this page?"),
                            .message = StringTables::lookup(message),
                            .confirmTitle = StringTables::lookup("Restore Defaults"),
                            .isDestructive = false,
                            .action = [weak = std::weak_ptr<SettingsModelState *>(self_), page] {
                                if (const auto self = weak.lock()) {
                                    (*self)->restoreFactoryValues(page);
                                }
                            }});
}

bool SettingsModelState::restoreFactoryValues(SettingsPage page) {
    const std::uint64_t since = history_.changeCount();
    history_.recordAccepted(std::nullopt, [this, page] {
        // Kept to be put back when nothing is applied: else the next edit of anything would
        // write the factory size into the document.
        const double chosen = history_.chosenMagnifiedSize();
        // Only the appearance page resets magnifiedSize. For the other pages the remembered size
        // stays as it is, and putting `chosen` back after a failure changes nothing.
        if (page == SettingsPage::appearance) {
            history_.setChosenMagnifiedSize(DockSettings{}.magnifiedSize);
        }
        const bool applied =
            history_.funnel([page](DockSettings &settings) { applyFactoryValues(page, settings); });
        if (!applied) {
            history_.setChosenMagnifiedSize(chosen);
        }
        return applied;
    });
    messages_.announce("Defaults restored", since, history_.changeCount());
    // Judged by the change count and not by acceptance, so restoring a page that already had its
    // factory values is not reported as a change.
    return history_.changeCount() > since;
}

// Publishes the outcome of this attempt first, in place of an earlier one, then the actual state.
void SettingsModelState::setLoginItemEnabled(bool enabled) {
    publish(loginItemError_, LoginItem::setEnabled(enabled));
    // Read back from the system instead of taken from `enabled`, so a request that was not carried
    // out does not show as done.
    publish(loginItemEnabled_, LoginItem::isEnabled());
    if (loginItemError_) {
        backend_.announce(GeneralFailureCopy::loginItem(*loginItemError_));
    }
}

void SettingsModelState::setTextScale(double scale) {
    publish(textScale_, SettingsTextScale::clamped(scale));
    // What is stored is the clamped value just published, not the argument. Without a defaults
    // store the scale applies to this state alone and is not saved.
    if (defaults_) {
        defaults_->set(Keys::textScale, textScale_);
    }
}

// Choosing a display also switches the placement mode to it. Both are set in one step, so one undo
// takes back the pair.
void SettingsModelState::setWindowPlacementDisplay(const std::string &displayUUID) {
    history_.mutate(std::nullopt, [&displayUUID](DockSettings &settings) {
        settings.windowPlacement = WindowPlacementMode::specificDisplay;
        settings.windowPlacementDisplayUUID = displayUUID;
    });
}

// The backend decides. Its answer is needed twice: recordAccepted gets it to settle the step, and
// the caller gets it through the outer variable. An empty shortcut is passed on like any other
// value.
bool SettingsModelState::setWindowSwitcherShortcut(
    const std::optional<WindowSwitcherShortcut> &shortcut) {
    bool accepted = false;
    history_.recordAccepted(std::nullopt, [&] {
        accepted = backend_.editWindowSwitcherShortcut(shortcut);
        return accepted;
    });
    return accepted;
}

bool SettingsModelState::setLauncherShortcut(
    const std::optional<WindowSwitcherShortcut> &shortcut) {
    bool accepted = false;
    history_.recordAccepted(std::nullopt, [&] {
        accepted = backend_.editLauncherShortcut(shortcut);
        return accepted;
    });
    return accepted;
}

bool SettingsModelState::isGranted(Permission permission) const {
    const RuntimeFacts &facts = environment_.facts;
    switch (permission) {
    case Permission::accessibility:
        return facts.accessibilityTrusted;
    case Permission::automationFinder:
        // Asked the other way round from the permissions beside it: only a recorded refusal counts
        // as not granted, so a permission that has not been refused reads as granted.
        return !facts.automationFinderRefused;
    case Permission::screenRecording:
        // When the helper supplies the window pictures, its permission is the one that counts; the
        // app's own grant is then not looked at.
        if (environment_.source(Capability::windowPictures) == CapabilitySource::helper) {
            return !facts.helperMissingPermissions.contains(HelperPermission::screenRecording);
        }
        return facts.screenRecordingGranted;
    }
    // Reached only by a value outside the cases above, which counts as not granted.
    return false;
}

} // namespace moorlane
