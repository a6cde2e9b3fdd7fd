/*
 * Builds the settings rows for a permission, for an unavailable setting and for a setting that
 * waits on a permission. Each body returns a component whose closure holds its own copy of the
 * row, then works out the state, picks the texts and composes the nodes. The permission row and
 * the hint both send their button through the same press, which asks and then has the environment
 * read again. The unavailable row chooses between the helper line and a written reason, and builds
 * the spoken label alongside the visible lines.
 */
#include "Moorlane/settings/shell/AvailabilityRow.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/pages/HelperHint.h"
#include "Moorlane/support/PermissionNames.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/support/SupportContact.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/graphics/SystemColors.h"
#include "platform/system/AppBundle.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace moorlane {

namespace {

// The exact, case-sensitive spelling that naming searches for; a text that spells the product
// differently is left as it is.
constexpr std::string_view writtenProductName = "Moorlane";

// The application's display name as its bundle gives it.
std::string productNameInUse() {
    // Starts as an empty object, so without a bundle, or with neither key present,
    // bundleProductName still receives a valid object rather than null.
    nlohmann::json info = nlohmann::json::object();
    if (const platform::AppBundle *bundle = platform::Platform::current().bundle.get()) {
        for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
            if (auto value = bundle->info(key)) {
                info[key] = std::move(*value);
            }
        }
    }
    return bundleProductName(&info);
}

// Leaves the width flexible but fixes the height to what the text needs, so long texts wrap
// instead of being cut; the frame then fills the row's width and keeps the text at the leading
// edge.
ui::Node wrappingText(ui::Node text) {
    return std::move(text)
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

ui::Node rowCaption(std::string text) {
    return wrappingText(settingsCaptionStyle(ui::text(std::move(text))));
}

} // namespace

std::string PermissionRow::statusText(PermissionStanding standing) {
    switch (standing) {
    case PermissionStanding::granted:
        return StringTables::lookup("Granted");
    case PermissionStanding::askedAtFirstUse:
        return StringTables::lookup("macOS asks at first use");
    case PermissionStanding::missing:
        break;
    }
    // Reached only by leaving the switch: missing breaks out to here, and so would a value outside
    // the listed cases, so an unknown standing never reads as granted.
    return StringTables::lookup("Not granted (optional)");
}

void PermissionServices::press(Permission permission) const {
    // Both closures are optional, and calling an empty std::function throws, hence the two checks.
    // The refresh runs as soon as ask returns, even when there is no ask.
    if (ask) {
        ask(permission);
    }
    if (refreshEnvironment) {
        refreshEnvironment();
    }
}

std::string PermissionRow::naming(std::string_view text, std::string_view name) {
    std::string result(text);
    // A name that is empty, unrelated or exactly the written one leaves the text unchanged, so the
    // loop below only ever inserts a longer name that itself contains the searched word.
    if (!name.starts_with(writtenProductName) || name == writtenProductName) {
        return result;
    }
    // Resumes behind the inserted name. With "Turn on Moorlane" and the name "Moorlane Beta", the
    // match is at 8 and the next search starts at 8 + 13 = 21, the end of the new text. Searching
    // from 8 again would find the inserted word and never finish.
    for (std::size_t at = result.find(writtenProductName); at != std::string::npos;
         at = result.find(writtenProductName, at + name.size())) {
        result.replace(at, writtenProductName.size(), name);
    }
    return result;
}

ui::Node PermissionRow::body() const {
    return ui::component("PermissionRow", [row = *this](ui::Context &ctx) {
        const std::string title = PermissionNames::title(row.permission);
        // An explicit standing wins. The fallback can only give granted or missing, so
        // askedAtFirstUse has to come from the caller. The argument of value_or is evaluated
        // either way, so isGranted is called even when a standing is set; without isGranted the
        // fallback is missing.
        const PermissionStanding standing =
            row.standing.value_or(row.services.isGranted && row.services.isGranted(row.permission)
                                      ? PermissionStanding::granted
                                      : PermissionStanding::missing);
        const bool granted = standing == PermissionStanding::granted;
        const std::string state = statusText(standing);
        std::vector<ui::Node> left{settingsFont(ui::text(title), 13),
                                   rowCaption(PermissionNames::purpose(row.permission))};
        std::vector<ui::Node> right;
        const platform::Appearance scheme = ctx.environment().colorScheme;
        if (granted) {
            left.push_back(rowCaption(
                formatText("You can withdraw it at any time under %@.",
                           {formatText("System Settings › Privacy & Security › %@", {title})})));
            right.push_back(
                StatusBadge{state, "checkmark.circle.fill",
                            platform::systemColor(platform::SystemColor::green, scheme)});
        } else {
            // The name goes into the steps and the removal hint below, so both speak of the entry
            // the user has to look for in the list.
            const std::string name = row.appName.value_or(productNameInUse());
            std::vector<std::string> steps;
            for (const std::string &step : PermissionNames::rawSteps(row.permission)) {
                steps.push_back(naming(step, name));
            }
            left.push_back(GuideSteps{std::move(steps), true});
            // Compares the optional itself, not the resolved standing: when the row was given no
            // standing this is false, even if the fallback above came out as missing.
            if (row.standing == PermissionStanding::missing &&
                row.permission == Permission::automationFinder) {
                left.push_back(rowCaption(StringTables::lookup(
                    "Moorlane may not control the Finder right now. Turn on “Finder” as in step "
                    "2; the status here then changes by itself.")));
            }
            if (row.permission != Permission::automationFinder) {
                // Named first, then filled, so the filled-in texts are never renamed.
                left.push_back(rowCaption(fillText(
                    naming(StringTables::lookup("If Moorlane is already turned on under “%@”: "
                                                "remove the entry there with “–”, then choose "
                                                "“%@” here."),
                           name),
                    {title, StringTables::lookup("Open System Settings")})));
            }
            right.push_back(StatusBadge{state,
                                        standing == PermissionStanding::askedAtFirstUse
                                            ? "questionmark.circle"
                                            : "circle.dashed",
                                        SettingsSecondaryStyle::resolve(ctx.environment())});
            // The button's action can run long after this build has returned, so it captures
            // copies of just these two values instead of references into the closure.
            const PermissionServices services = row.services;
            const Permission permission = row.permission;
            ui::Node button =
                ui::button(StringTables::lookup("Open System Settings"), [services, permission] {
                    services.press(permission);
                }).accessibilityLabel(formatText("Open System Settings for %@", {title}));
            right.push_back(row.buttonProbe ? probeFrame(std::move(button), *row.buttonProbe)
                                            : std::move(button));
        }
        ui::Node node =
            ui::hstack(
                {.align = ui::Alignment::top, .spacing = 14},
                ui::vstack({.align = ui::Alignment::leading, .spacing = 8}, std::move(left))
                    .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}),
                ui::vstack({.align = ui::Alignment::trailing, .spacing = 8}, std::move(right)))
                .accessibilityLabel(formatText("%@: %@", {title, state}));
        // The anchor is the displayed title, so changing the title also changes what a jump to
        // this row has to name.
        return settingsAnchor(std::move(node), title);
    });
}

std::optional<std::string> AvailabilityRow::reasonText(const Availability &availability) {
    // The reason is dereferenced in the switch, so an unavailable value without one has to leave
    // here too.
    if (availability.kind() != Availability::Kind::unavailable || !availability.reason()) {
        return std::nullopt;
    }
    switch (*availability.reason()) {
    case Unavailability::sandbox:
        return StringTables::lookup(
            "Not available in this edition from the Mac App Store: the App Sandbox does not "
            "allow it.");
    case Unavailability::strippedBuild:
        return StringTables::lookup(
            "Not available in this edition: it does not contain the code for it.");
    case Unavailability::systemRefused:
        return StringTables::lookup("Not available: macOS refused it to Moorlane.");
    case Unavailability::notVerifiedInSandbox:
        return StringTables::lookup("Not yet available in this edition from the Mac App Store: "
                                    "it has not been verified there.");
    }
    return std::nullopt;
}

bool AvailabilityRow::showsHelperLine(const Availability &availability,
                                      const std::optional<Capability> &capability, bool linkActive,
                                      const std::set<HelperOperation> &used) {
    // Without a capability there is nothing to look up, and an inactive link rules the helper line
    // out whatever operations are in use.
    if (!capability || availability.kind() != Availability::Kind::unavailable || !linkActive) {
        return false;
    }
    const auto operations = helperOperations(*capability);
    // all_of is true for an empty range, so a capability with no helper operations has to be
    // excluded first. If a capability needs two operations and only one is in the used set, the
    // answer is false and the written reason is shown.
    return !operations.empty() &&
           std::all_of(operations.begin(), operations.end(),
                       [&used](HelperOperation operation) { return used.count(operation) == 1; });
}

ui::Node AvailabilityRow::body() const {
    return ui::component("AvailabilityRow", [row = *this](ui::Context &ctx) {
        // An explicit value replaces the link's state, but the shared link is still queried, since
        // value_or evaluates its argument first.
        const bool active = row.helperLinkActive.value_or(HelperLink::shared().isStarted());
        std::vector<ui::Node> lines{
            wrappingText(settingsFont(ui::text(row.title), 13)
                             .foreground(SettingsSecondaryStyle::resolve(ctx.environment())))};
        if (row.subtitle) {
            lines.push_back(rowCaption(*row.subtitle));
        }
        // Collects what the combined element will say, in the order of the visible lines, for
        // example "Hide the macOS Dock, Requires the free Moorlane Helper". A line added below
        // needs its text added here as well, because the label is set explicitly.
        std::string spoken = row.title;
        if (row.subtitle) {
            spoken += ", " + *row.subtitle;
        }
        if (showsHelperLine(row.availability, row.capability, active,
                            HelperLink::usedOperations())) {
            lines.push_back(ui::Node(HelperHint{}).padding({.top = 2}));
            spoken += ", " + StringTables::lookup("Requires the free Moorlane Helper");
        } else {
            const std::string reason = reasonText(row.availability).value_or(std::string());
            // Keeps the label from ending in a bare comma when there is no reason text.
            if (!reason.empty()) {
                spoken += ", " + reason;
            }
            lines.push_back(ui::hstack({.align = ui::Alignment::top, .spacing = 6},
                                       settingsFont(ui::image("lock")
                                                        .foreground(SettingsSecondaryStyle::resolve(
                                                            ctx.environment()))
                                                        .accessibilityHidden(),
                                                    11),
                                       rowCaption(reason))
                                .padding({.top = 2}));
        }
        // Merges the lines into one accessibility element that reads the collected label, which is
        // why the lock image is hidden from it.
        ui::Node node =
            ui::vstack({.align = ui::Alignment::leading, .spacing = 4}, std::move(lines))
                .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
                .accessibilityCombine()
                .accessibilityLabel(spoken);
        return settingsAnchor(std::move(node), row.title);
    });
}

// Does not look at whether the permission is granted, so the page decides when the hint appears.
ui::Node PermissionHint::body() const {
    return ui::component("PermissionHint", [hint = *this](ui::Context &ctx) {
        const std::string title = PermissionNames::title(hint.permission);
        const PermissionServices services = hint.services;
        const Permission permission = hint.permission;
        return ui::hstack(
            {.align = ui::Alignment::center, .spacing = 8},
            settingsFont(ui::image("hand.raised")
                             .foreground(SettingsSecondaryStyle::resolve(ctx.environment()))
                             .accessibilityHidden(),
                         12),
            wrappingText(settingsFont(
                ui::text(formatText("Takes effect only after you grant “%@”. The steps are under "
                                    "“macOS Dock”.",
                                    {title}))
                    .foreground(primaryColor(ctx.environment().colorScheme)),
                11.5)),
            ui::button(StringTables::lookup("Open System Settings"), [services, permission] {
                services.press(permission);
            }).environment(ui::controlSizeKey(), ui::ControlSize::small));
    });
}

} // namespace moorlane
