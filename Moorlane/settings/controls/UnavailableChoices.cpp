/*
 * Collects withheld choices into groups that share one reason and draws each group as a lock, a
 * line of text and, where the helper would lift the restriction, a button. The builder fixes the
 * helper facts when it is constructed and compares every added choice with the groups so far; its
 * groups are then handed to the block. While drawing, the block also gathers all its texts into
 * one spoken label, so sight and speech follow the same order.
 */
#include "Moorlane/settings/controls/UnavailableChoices.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"

#include <algorithm>
#include <utility>

namespace moorlane {

namespace {

ui::Node wrappedLine(ui::Node text) {
    return std::move(text)
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

} // namespace

// The link's state is read once, here: a builder kept while the helper starts would go on sorting
// by the old answer.
UnavailableChoices::Builder::Builder()
    : Builder(HelperLink::shared().isStarted(), HelperLink::usedOperations()) {}

UnavailableChoices::Builder::Builder(bool helperLinkActive,
                                     std::set<HelperOperation> usedOperations)
    : linkActive_(helperLinkActive), used_(std::move(usedOperations)) {}

bool UnavailableChoices::Builder::helperServes(Capability capability, bool linkActive,
                                               const std::set<HelperOperation> &used) {
    if (!linkActive) {
        return false;
    }
    const auto operations = helperOperations(capability);
    // The emptiness test is needed because all_of is true for an empty range: a capability without
    // helper operations would otherwise count as served by the helper.
    return !operations.empty() &&
           std::all_of(operations.begin(), operations.end(),
                       [&used](HelperOperation operation) { return used.count(operation) == 1; });
}

void UnavailableChoices::Builder::add(std::string title, const Availability &availability,
                                      std::optional<Capability> capability, bool helperMayServe) {
    // Without a capability the flag stays off, whatever helperMayServe says; the order of the
    // tests also guards the dereference.
    const bool helper =
        helperMayServe && capability && helperServes(*capability, linkActive_, used_);
    for (Group &group : groups_) {
        // Both parts must match, since the helper flag replaces the reason in the text: two
        // choices with equal availability but different flags need separate lines.
        if (group.availability == availability && group.helper == helper) {
            group.titles.push_back(std::move(title));
            return;
        }
    }
    groups_.push_back(Group{{std::move(title)}, availability, helper});
}

// Titles "A" and "B" with the reason "R" give "A · B: R". For a helper group the availability's
// own reason is not used at all.
std::string UnavailableChoices::line(const Group &group) {
    std::string titles;
    for (const std::string &title : group.titles) {
        if (!titles.empty()) {
            titles += " · ";
        }
        titles += title;
    }
    const std::string reason =
        group.helper ? StringTables::lookup("Requires the free Moorlane Helper")
                     : AvailabilityRow::reasonText(group.availability).value_or(std::string());
    return formatText("%@: %@", {titles, reason});
}

ui::Node UnavailableChoices::body() const {
    // The whole block is copied into the builder, groups and callback included, so the original
    // may go away before it runs.
    return ui::component("UnavailableChoices", [block = *this](ui::Context &ctx) {
        const platform::Color secondary = SettingsSecondaryStyle::resolve(ctx.environment());
        std::vector<ui::Node> items;
        std::string spoken;
        const auto speak = [&spoken](const std::string &text) {
            // The separator goes before every text but the first, so "A" and "B" are spoken as "A,
            // B".
            spoken += spoken.empty() ? text : ", " + text;
        };
        if (block.title) {
            items.push_back(
                wrappedLine(settingsFont(ui::text(*block.title), 13).foreground(secondary)));
            speak(*block.title);
        }
        if (block.subtitle) {
            items.push_back(wrappedLine(settingsCaptionStyle(ui::text(*block.subtitle))));
            speak(*block.subtitle);
        }
        for (const Group &group : block.groups) {
            const std::string text = line(group);
            speak(text);
            std::vector<ui::Node> row{
                settingsFont(ui::image("lock").foreground(secondary).accessibilityHidden(), 11),
                wrappedLine(settingsCaptionStyle(ui::text(text)))};
            if (group.helper) {
                std::function<void()> open = block.learnMore;
                // An empty std::function would throw when called, so the button falls back to the
                // application's helper link.
                if (!open) {
                    open = [] { HelperLink::shared().openSupportPage(); };
                }
                row.push_back(ui::button(StringTables::lookup("Learn More"), std::move(open))
                                  .buttonStyle(ui::ButtonStyle::borderless)
                                  .environment(ui::controlSizeKey(), ui::ControlSize::small));
            }
            items.push_back(ui::hstack({.align = ui::Alignment::top, .spacing = 6}, std::move(row))
                                .padding({.top = 2}));
        }
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 4}, std::move(items))
            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
            .accessibilityCombine()
            .accessibilityLabel(spoken);
    });
}

} // namespace moorlane
