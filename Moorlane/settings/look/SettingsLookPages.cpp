/*
 * Builds two sample pages and registers them under "controls" and "search". The controls page
 * draws the same column twice, at scales 1 and 1.5, each with its own state and with fixed sample
 * data in place of live permissions. The search page runs the settings search on a query held in
 * component state and gives the resulting jump a set of hooks that write to that state. A pick
 * therefore travels from the field or the list through hooks.jump into the page and request
 * states, which are drawn as text under the results.
 */
#include "Moorlane/settings/look/SettingsLookPages.h"

#include "Moorlane/kit/ToastView.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/settings/automation/AssistantEntries.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/controls/DisclosureRow.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/controls/SymbolBadge.h"
#include "Moorlane/settings/search/SettingsSearch.h"
#include "Moorlane/settings/search/SettingsSearchViews.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/input/Pasteboard.h"
#include "updates/UpdateChecker.h"

#include <memory>
#include <string>
#include <vector>

namespace moorlane {

namespace {

// One column of every control at one text scale; the larger column's titles carry "(1.5)" and
// its anchors the scope "large", so the two stay apart.
ui::Node controlsColumn(double scale, ui::State<std::string> layout, ui::State<int> size) {
    // The exact comparison works because the callers pass the literals 1 and 1.5. Another scale
    // would also be tagged "(1.5)" and share the "large" scope, so a third column needs its own
    // tag and scope.
    const std::string tag = scale == 1 ? "" : " (1.5)";
    // Fixed answers make the permission rows look the same whatever this Mac has granted.
    const PermissionServices notGranted{.isGranted = [](Permission) { return false; }};
    const PermissionServices granted{.isGranted = [](Permission) { return true; }};

    std::vector<ui::Node> choices;
    // ChoiceBar takes the current value and a setter, while the picker below takes a binding; both
    // write to the state the caller passed in, so the column itself holds no selection.
    choices.push_back(SettingsRow{
        "Layout" + tag, std::nullopt,
        ChoiceBar<std::string>{"Layout" + tag,
                               {{"horizontal", "Horizontal" + tag, std::nullopt},
                                {"vertical", "Vertical" + tag, std::nullopt}},
                               layout.get(),
                               [layout](std::string v) mutable { layout.set(std::move(v)); }}});
    choices.push_back(SettingsRow{"Size" + tag, std::nullopt,
                                  SettingsPicker<int>{"Size" + tag,
                                                      size.binding(),
                                                      {SettingsChoice<int>::option(1, "Small"),
                                                       SettingsChoice<int>::divider(),
                                                       SettingsChoice<int>::option(2, "Large")}}});
    choices.push_back(SettingsRow{"Add" + tag, std::nullopt,
                                  SettingsMenu{SettingsMenu::Kind::button,
                                               "Add" + tag,
                                               {ui::MenuItem{.title = "Add Separator"},
                                                ui::MenuItem{.title = "Add Trash"}}}});
    // The closures are empty, so pressing these buttons changes no dock.
    choices.push_back(SettingsRow{
        "Buttons" + tag, std::nullopt,
        ui::hstack({.spacing = 8},
                   SettingsButton{"Remove Dock" + tag, [] {}, SettingsButton::Role::destructive},
                   SettingsButton{"Add Dock" + tag, [] {}, SettingsButton::Role::normal, true})});
    // A half point shows how the formatter treats a value that is not whole.
    choices.push_back(
        SettingsRow{"Icon size" + tag, std::nullopt, ui::text(SettingsFormat::points(47.5))});

    std::vector<ui::Node> copying;
    // Unlike the buttons above, the copy controls are given a real function to call instead of an
    // empty closure.
    copying.push_back(CopyBox{"Configuration" + tag, "{\n  \"docks\": true\n}", true,
                              AssistantEntries::copyToPasteboard});
    copying.push_back(
        CopyLine{"Show my docks" + tag, "Copy", false, AssistantEntries::copyToPasteboard});
    copying.push_back(GuideSteps{{"Open the app.", "Paste the entry.", "Restart it."}, true});
    copying.push_back(DisclosureRow{"More Options" + tag, ui::text("Alignment")});

    // The two rows take opposite services and the columns swap them. At scale 1 accessibility is
    // not granted and Finder automation is; at 1.5 it is the other way round, so the page shows
    // both permissions in both states.
    std::vector<ui::Node> permissions;
    permissions.push_back(
        PermissionRow{Permission::accessibility, std::nullopt, scale == 1 ? notGranted : granted});
    permissions.push_back(PermissionRow{Permission::automationFinder, std::nullopt,
                                        scale == 1 ? granted : notGranted});
    // This row and the hint after it don't depend on the scale, so both columns show them in the
    // same state.
    permissions.push_back(
        AvailabilityRow{"Hide the macOS Dock" + tag, std::nullopt,
                        Availability::unavailable(Unavailability::systemRefused)});
    permissions.push_back(PermissionHint{Permission::screenRecording, notGranted});

    std::vector<ui::Node> notices;
    notices.push_back(ui::hstack({.spacing = 8},
                                 SymbolBadge{"dock.rectangle", {0.2, 0.45, 0.95, 1}, 22},
                                 SymbolBadge{"gearshape.fill", {0.55, 0.55, 0.6, 1}, 28, true}));
    // A name-based id stays the same on every rebuild, where a random one would make each pass
    // look like a new toast. The tag is part of the name, which keeps the two columns' toasts
    // apart.
    notices.push_back(
        ToastView{.toast = SettingsToast{Uuid::nameBased("look", {"toast", tag}),
                                         "Icon size changed", SettingsToast::Action::undo}});

    std::vector<ui::Node> sections;
    sections.push_back(SettingsSection{"Choices" + tag, std::nullopt, std::move(choices)});
    sections.push_back(SettingsSection{"Copy and steps" + tag, std::nullopt, std::move(copying)});
    sections.push_back(SettingsSection{"Permissions" + tag, std::nullopt, std::move(permissions)});
    sections.push_back(SettingsSection{"Notices" + tag, std::nullopt, std::move(notices)});
    // Scale and anchor scope are set on the whole scaffold, so they apply to the sections inside
    // it without being passed to each control. The column at scale 1 has no scope.
    return ui::Node(
               PageScaffold{"Docks" + tag, "Edges, areas and what they show", std::move(sections)})
        .environment(settingsTextScaleKey(), scale)
        .environment(settingsAnchorScopeKey(),
                     scale == 1 ? std::nullopt : std::optional<std::string>("large"));
}

LookPage searchPage(DockManager &manager) {
    // Both values are read once, when the page is built, and copied into the component. It keeps
    // no reference to the manager, and docks changed later don't show up here.
    const bool sandboxed = manager.environment().sandboxed();
    const std::vector<DockConfig> docks = manager.settings.value().docks;
    ui::Node root = ui::component("settingsSearchLook", [sandboxed, docks](ui::Context &ctx) {
        ui::State<std::string> query = ctx.state<std::string>("query", "");
        ui::State<std::optional<std::string>> picked =
            ctx.state<std::optional<std::string>>("picked", std::nullopt);
        ui::State<bool> focused = ctx.state<bool>("focused", false);
        ui::State<std::string> page = ctx.state<std::string>("page", "docks");
        // Written by the select hook and read back through selectedDock, so a jump sees its own
        // earlier selection; it is not drawn.
        ui::State<std::optional<DockConfig>> selected =
            ctx.state<std::optional<DockConfig>>("selected", std::nullopt);
        ui::State<std::optional<SettingsJumpRequest>> request =
            ctx.state<std::optional<SettingsJumpRequest>>("request", std::nullopt);
        const std::vector<SettingsSearchPage> pages{{"docks", ""},      {"behaviour", ""},
                                                    {"windows", ""},    {"presets", ""},
                                                    {"systemDock", ""}, {"general", ""}};
        const auto table = SettingsSearch::offered(
            SettingsSearch::updateRows(UpdateChecker::shared(), sandboxed), sandboxed);
        // Computed inside the component body, so the closures below hold copies of the hits that
        // belong to the query they are drawn with.
        const auto hits = SettingsSearch::search(query.get(), pages, table);
        // The page and the request a pick asks for are shown instead of carried out: the settings
        // window is not on this page.
        const SettingsSearchJump hooks{
            .pages =
                [pages] {
                    std::vector<std::string> raw;
                    for (const auto &p : pages) {
                        raw.push_back(p.page);
                    }
                    return raw;
                },
            .isRepeatedJump = [](const std::string &) { return false; },
            .setPage = [page](const std::string &p) mutable { page.set(p); },
            .selectedDock = [selected] { return selected.get(); },
            .docks = [docks] { return docks; },
            .select = [selected](const DockConfig &dock) mutable { selected.set(dock); },
            .expandDefaults = [] {},
            .requestJump = [request](SettingsJumpRequest r) mutable { request.set(std::move(r)); },
            .withdrawJump = [request]() mutable { request.set(std::nullopt); },
        };
        // Joins the anchors with commas: "a" and "b" become "a, b". Without a request the string
        // stays empty and the line below shows only its prefix.
        std::string anchors;
        if (request.get()) {
            for (const std::string &anchor : request.get()->anchors) {
                anchors += (anchors.empty() ? "" : ", ") + anchor;
            }
        }
        std::vector<ui::Node> column{
            SettingsSearchField{query.binding(),
                                [hits, hooks, picked]() mutable {
                                    // front() on an empty list is undefined, so the check must
                                    // come first. Submitting a query without hits leaves the
                                    // picked row, page and request as they were.
                                    if (!hits.empty()) {
                                        // The tags are made from the whole list, as the picked
                                        // state holds a tag and not an entry; the first one stands
                                        // for the first hit, which is also the one jumped to.
                                        picked.set(SettingsSearchResultsList::tags(hits).front());
                                        hooks.jump(hits.front());
                                    }
                                },
                                {},
                                0}};
        // A query of spaces or newlines counts as empty here: the results list is left out, while
        // the field and the two text lines stay.
        if (!unicode::trimWhitespaceAndNewlines(query.get()).empty()) {
            column.push_back(
                ui::Node(SettingsSearchResultsList{
                             .hits = hits,
                             .query = query.get(),
                             .picked = picked.binding(),
                             .focused = focused.binding(),
                             .leave =
                                 [query](bool clear) mutable {
                                     // Clearing the query also removes the list, through the
                                     // trimmed check above; leaving without clearing keeps both.
                                     if (clear) {
                                         query.set("");
                                     }
                                 },
                             .jump = [hooks](const SettingsSearchEntry &e) { hooks.jump(e); },
                             .look =
                                 [](const std::string &p) {
                                     // Only "docks" gets a title of its own; other pages show
                                     // their raw identifier, and all share one symbol and colour.
                                     return SettingsSearchPageLook{p == "docks" ? "Docks" : p,
                                                                   "dock.rectangle",
                                                                   {0.2, 0.45, 0.95, 1}};
                                 },
                         })
                    .frame({.height = 360}));
        }
        // Both lines keep a fixed accessibility label while their text changes, so they can still
        // be found by name after a pick.
        column.push_back(ui::text("Page: " + page.get()).accessibilityLabel("Shown page"));
        column.push_back(ui::text("Anchors: " + anchors).accessibilityLabel("Jump anchors"));
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 10}, std::move(column))
            .padding(16)
            .frame({.width = 320, .align = ui::Alignment::leading});
    });
    // The page is 360 wide for a column of 320, which leaves 40 points beside it.
    return {std::move(root), {360, 560}};
}

} // namespace

// Each column has its own pair of states under distinct keys, so a choice made in one does not
// move the other. The starting size 2 is the picker's "Large".
ui::Node settingsControlsPage() {
    return ui::component("settingsControlsLook", [](ui::Context &ctx) {
        ui::State<std::string> layout = ctx.state<std::string>("layout", "horizontal");
        ui::State<int> size = ctx.state<int>("size", 2);
        ui::State<std::string> largeLayout = ctx.state<std::string>("largeLayout", "horizontal");
        ui::State<int> largeSize = ctx.state<int>("largeSize", 2);
        // The widths 700 and 780 with no spacing add up to the 1480 registered for this page in
        // addSettingsLookPages; change them together.
        return ui::hstack({.align = ui::Alignment::top, .spacing = 0},
                          controlsColumn(1, layout, size).frame({.width = 700}),
                          controlsColumn(1.5, largeLayout, largeSize).frame({.width = 780}));
    });
}

void addSettingsLookPages(LookPages &pages) {
    // The wrapper drops the manager, which this page does not use, and supplies the page size;
    // searchPage already has the expected signature and is passed directly.
    pages.add("controls", [](DockManager &) {
        return LookPage{settingsControlsPage(), {1480, 1800}};
    });
    pages.add("search", searchPage);
}

} // namespace moorlane
