/*
 * Builds the card around the arrangement map: the folding row, the map, the hint, the disconnected
 * docks and the legend, with most parts left out when there are no docks. Heights travel in a
 * loop. The legend measures its list of reasons and reports the height upwards as a preference,
 * and the card takes that from the map's height, down to a floor. Both levels keep the last report
 * in a shared double and bump a counter only when a visible height changes, which keeps the loop
 * from rebuilding without need. Actions hold the model weakly and do nothing once it is gone.
 */
#include "Moorlane/settings/docks/DocksMapCard.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/docks/DocksPage.h"
#include "Moorlane/settings/docks/MapPalette.h"
#include "Moorlane/settings/map/ArrangementMapView.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/SettingsMetrics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

// Reduces several reports under one key to the largest, whatever order they arrive in.
double largestOf(double current, double next) { return std::max(current, next); }

// Added to the reasons' height in what the legend reports of it.
constexpr double reportMargin = 8;

// The content height of the legend's list of reasons, rounded up to a whole point.
const ui::PreferenceKey<double> &dockLegendReasonsHeightKey() {
    // This key stays inside the legend and carries the full height of the list. The similar public
    // key carries the height of the scrolling frame plus the margin, and is the one the card
    // listens to; mixing them up would take the unlimited height from the map.
    static const ui::PreferenceKey<double> key{"DockLegendReasonsHeightKey", 0, largestOf};
    return key;
}

double cardScale(const ui::Environment &environment) {
    return SettingsTextScale::clamped(environment.get(settingsTextScaleKey()));
}

ui::Node secondaryText(ui::Node content, const ui::Environment &environment) {
    return std::move(content).foreground(SettingsSecondaryStyle::resolve(environment));
}

// A small screen with a dock bar on it, as the map draws docks of that kind.
ui::Node legendSample(const LegendItem &item) {
    ui::Paint bar{.shape = ui::ShapeKind::roundedRectangle, .cornerRadius = 2.5};
    if (item.dashed) {
        bar.stroke = platform::Color::white().withAlpha(0.8);
        bar.strokeWidth = 1;
        bar.dash = {2.5, 2};
    } else {
        bar.fill = item.individual ? MapPalette::individualTint.withAlpha(0.62)
                                   : platform::Color::white().withAlpha(0.36);
        bar.stroke = item.individual ? MapPalette::individualTint.withAlpha(0.95)
                                     : platform::Color::white().withAlpha(0.55);
        bar.strokeWidth = 0.75;
    }
    std::vector<ui::Node> layers;
    layers.push_back(
        ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                   .cornerRadius = 3.5,
                   .gradient = {{MapPalette::screenTop, 0}, {MapPalette::screenBottom, 1}},
                   .gradientAngle = 135}));
    layers.push_back(ui::shape(bar).frame(20, 7));
    return ui::zstack(std::move(layers)).frame(30, 15).accessibilityHidden();
}

ui::Node legendItemView(const LegendItem &item, const ui::Environment &environment) {
    std::vector<ui::Node> row;
    row.push_back(legendSample(item));
    row.push_back(secondaryText(settingsFont(ui::text(item.title), 11.5), environment)
                      .monospacedDigit()
                      .fixedSize(false, true));
    // The sample is hidden from assistive technology and the row combined, so an entry is read as
    // its title alone.
    ui::Node node = ui::hstack({ui::Alignment::center, 6}, std::move(row)).accessibilityCombine();
    // An entry that is not shown turns transparent instead of being left out, so it still takes
    // its width in the row and its line in the column. It must be hidden from assistive technology
    // separately, as opacity alone changes only the picture.
    if (!item.shown) {
        return std::move(node).opacity(0).accessibilityHidden();
    }
    return node;
}

ui::Node reasonEntry(const DockLegendReason &reason, const ui::Environment &environment) {
    std::vector<ui::Node> lines;
    lines.push_back(settingsFont(ui::text(reason.title), 11.5, platform::FontWeight::semibold));
    lines.push_back(secondaryText(settingsFont(ui::text(reason.status), 11.5), environment));
    return ui::vstack({ui::Alignment::leading, 2}, std::move(lines))
        .accessibilityCombine()
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
        .id(reason.id.text());
}

ui::Node disconnectedLabel(const ui::Environment &environment) {
    return secondaryText(settingsFont(ui::label(StringTables::lookup("Not connected"),
                                                "display.trianglebadge.exclamationmark"),
                                      11.5),
                         environment);
}

const char *const disconnectedHelp = "This dock belongs to a display that is not connected right "
                                     "now. It comes back when the display does.";

// Lists the disconnected docks in a menu for widths where the chips do not fit. The button's title
// is the selected dock's entry, or the number of docks when the selection is none of them.
ui::Node disconnectedMenu(const std::shared_ptr<SettingsModel> &model,
                          const std::vector<DockConfig> &docks) {
    const std::optional<Uuid> &selected = model->selectedDockID();
    std::string title = formatText("Choose from %d docks", {static_cast<int>(docks.size())});
    std::vector<ui::MenuItem> entries;
    // The entries' actions may outlive this build, so they hold the model weakly and copy the
    // dock's id instead of referring to the loop's dock.
    const std::weak_ptr<SettingsModel> weak = model;
    for (const DockConfig &dock : docks) {
        // Comparing an empty optional with an id gives false, so without a selection no entry is
        // checked and the title keeps the count.
        const bool chosen = selected == dock.id;
        const std::string entry = DocksMapCard::disconnectedTitle(*model, dock);
        if (chosen) {
            title = entry;
        }
        // Choosing leaves the keyboard focus where it is.
        entries.push_back({.title = entry,
                           .action =
                               [weak, id = dock.id] {
                                   if (const auto live = weak.lock()) {
                                       live->select(id);
                                   }
                               },
                           .checked = chosen,
                           .image = chosen ? "checkmark" : ""});
    }
    return ui::Node(SettingsMenu{SettingsMenu::Kind::button, title, std::move(entries)})
        .fixedSize()
        .help(StringTables::lookup(disconnectedHelp));
}

// Offers three arrangements from widest to narrowest: label with chips, label with menu, label
// alone. The order matters because the first one that fits is taken, so a menu placed first would
// keep the chips from ever showing.
ui::Node disconnectedRow(const std::shared_ptr<SettingsModel> &model, ui::Binding<bool> mapFocused,
                         const ui::Environment &environment) {
    const std::vector<DockConfig> docks = model->state().disconnectedDocks();
    const std::weak_ptr<SettingsModel> weak = model;
    std::vector<ui::Node> chips;
    for (const DockConfig &dock : docks) {
        // Unlike an entry of the menu, a chip also moves the keyboard focus to the map after
        // selecting, so that the map's keys act on the dock just chosen.
        chips.push_back(ui::Node(DisconnectedDockChip{DocksMapCard::disconnectedTitle(*model, dock),
                                                      model->state().dockLabel(dock),
                                                      model->selectedDockID() == dock.id,
                                                      [weak, id = dock.id, mapFocused] {
                                                          if (const auto live = weak.lock()) {
                                                              live->select(id);
                                                              mapFocused.set(true);
                                                          }
                                                      }})
                            .fixedSize()
                            .id(dock.id.text()));
    }
    std::vector<ui::Node> chipRow;
    // Label and chips are held at their ideal width. If they could shrink, the row might pass as
    // fitting with its titles cut short, and the menu would not get its turn.
    chipRow.push_back(disconnectedLabel(environment).fixedSize());
    chipRow.push_back(ui::hstack({ui::Alignment::center, 6}, std::move(chips)).fixedSize());
    chipRow.push_back(ui::spacer(0));
    std::vector<ui::Node> menuRow;
    menuRow.push_back(disconnectedLabel(environment).fixedSize());
    menuRow.push_back(disconnectedMenu(model, docks));
    menuRow.push_back(ui::spacer(0));
    std::vector<ui::Node> arrangements;
    arrangements.push_back(ui::hstack({ui::Alignment::center, 10}, std::move(chipRow)));
    arrangements.push_back(ui::hstack({ui::Alignment::center, 10}, std::move(menuRow)));
    // The last resort has no fixed width: it is held to one line and may be narrower than its
    // text.
    arrangements.push_back(disconnectedLabel(environment)
                               .lineLimit(1)
                               .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
    return ui::viewThatFits(ui::Axis::horizontal, std::move(arrangements))
        .padding({0, 14, 0, 14})
        .frame({.height = DocksPageLayout::disconnectedRowHeight(cardScale(environment))})
        .probe("docks.disconnected.row")
        .anchor("docks.disconnected.row");
}

} // namespace

// The key is a single static object, so whoever sets the value and whoever reads it use the same
// one. Where nothing sets it, the default is the key state and selected chips draw as active.
const ui::EnvironmentKey<ControlActiveState> &controlActiveStateKey() {
    static const ui::EnvironmentKey<ControlActiveState> key{"controlActiveState",
                                                            ControlActiveState::key};
    return key;
}

const ui::PreferenceKey<double> &legendReasonsHeightKey() {
    static const ui::PreferenceKey<double> key{"LegendReasonsHeightKey", 0, largestOf};
    return key;
}

// Works out the card's heights from the height available, the text scale and the map's wishes.
// With height 700, scale 1, a map of 333.25 and a minimum of 200, the unit is 38, the map's height
// 371.25, and the reasons are limited to min(175, 84) = 84.
DocksMapCardMetrics DocksPageLayout::card(double height, double scale, double mapHeight,
                                          double minimumMap) {
    DocksMapCardMetrics metrics;
    metrics.unit = std::ceil(38 * scale);
    // From a height of 650 the map's share grows by one unit. In any case it is at least one unit
    // above the minimum, so reasons of up to one unit fit before the map reaches its floor.
    metrics.mapHeight =
        std::max(mapHeight + (height >= 650 ? metrics.unit : 0), metrics.unit + minimumMap);
    metrics.minimumMapHeight = minimumMap;
    metrics.reasonFloor = minimumMap;
    // The limit is 12 percent of the height, at least 56 points, times the text scale, but never
    // more than a quarter of the height. At height 400 and scale 1 that is max(48, 56) = 56; at
    // scale 2 the product of 112 is cut to 100.
    metrics.reasonLimit = std::min(0.25 * height, std::max(0.12 * height, 56.0) * scale);
    return metrics;
}

// The legend's reasons are paid for by the map until it reaches its floor. With a map height of
// 371.25 and a floor of 200, a report of 92 leaves 279.25, while one of 180 would leave 191.25 and
// gives 200.
double DocksPageLayout::mapIdealHeight(const DocksMapCardMetrics &card, double legendReasons) {
    return std::max(card.minimumMapHeight,
                    std::max(card.reasonFloor, card.mapHeight - legendReasons));
}

// At scale 1 the row is 39 points high, which leaves room for a chip's minimum of 22.
double DocksPageLayout::disconnectedRowHeight(double scale) { return 40 * scale - 1; }

double DocksPageLayout::chipMinimumHeight(double scale) { return 22 * scale; }

// Counts the docks by kind and collects a reason for each one found among the hidden. The reasons
// keep the order of the docks in the settings, not that of the lookup table.
DockOverviewLegend DockOverviewLegend::make(const SettingsModel &model, double reasonLimit) {
    const SettingsModelState &state = model.state();
    DockOverviewLegend legend;
    legend.reasonLimit = reasonLimit;
    const LiveSettings settings(model);
    for (const DockConfig &dock : settings->docks) {
        // The order of the tests decides the kind: a dock that mirrors the system Dock is counted
        // there even if it also uses its own items. Each dock lands in exactly one count.
        if (dock.mirrorsSystemDock == true) {
            ++legend.macOSDock;
        } else if (!dock.usesOwnItems) {
            ++legend.mirrored;
        } else {
            ++legend.individual;
        }
        // Being hidden does not take a dock out of its count above; it adds a reason on top, which
        // is why the legend's last entry speaks of "of them".
        const auto reason = state.hiddenReasons().find(dock.id);
        if (reason != state.hiddenReasons().end()) {
            legend.reasons.push_back(
                {dock.id,
                 formatText("%@ · %@", {state.displayName(dock.displayUUID), placeTitle(dock)}),
                 formatText("Not visible: %@", {reason->second})});
        }
    }
    return legend;
}

// Kinds without a dock are left out, but the entry for docks out of sight is always added, so the
// result is never empty. Entries for the macOS Dock and for own lists share the tinted sample.
std::vector<LegendItem> DockOverviewLegend::items() const {
    std::vector<LegendItem> items;
    if (macOSDock >= 1) {
        items.push_back({formatText("Same as the macOS Dock: %d", {macOSDock}), true, false});
    }
    if (mirrored >= 1) {
        items.push_back({formatText("Shared list: %d", {mirrored}), false, false});
    }
    if (individual >= 1) {
        items.push_back({formatText("Own list: %d", {individual}), true, false});
    }
    // Always laid out, so that the key keeps its room when a dock goes out of sight.
    items.push_back({formatText("%d of them not visible right now",
                                {std::max(static_cast<int>(reasons.size()), 1)}),
                     false, true, !reasons.empty()});
    return items;
}

// The limit is applied last and so wins even over the minimum of one point. With a limit of 84, a
// content of 0 gives 1, 60 stays 60 and 120 gives 84.
double DockOverviewLegend::reasonsHeight(double contentHeight, double limit) {
    return std::min(std::max(contentHeight, 1.0), limit);
}

// Estimates the list before anything is measured: three reasons take three entry heights and two
// spacings. An empty list counts as one entry, which keeps the spacing term from going negative.
double DockOverviewLegend::firstContentHeightOf() const {
    const double count = static_cast<double>(std::max<std::size_t>(reasons.size(), 1));
    return count * firstContentHeight + (count - 1) * reasonSpacing;
}

// Goes through the same limit and margin as the measured report sent later, so when the estimate
// is right or already at the limit, the first real report changes nothing. Without reasons no list
// is drawn and the map gives up nothing.
double DockOverviewLegend::firstReport() const {
    return reasons.empty() ? 0 : reasonsHeight(firstContentHeightOf(), reasonLimit) + reportMargin;
}

ui::Node DockOverviewLegend::body() const {
    return ui::component("DockOverviewLegend", [legend = *this](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        // The list's measured height is kept apart from what rebuilds the legend: a report
        // that leaves the list's height as it is (held at its limit) builds nothing again, and a
        // later build with another limit still reads the latest report. It starts with every
        // reason given the room of one, so that a long list is at its limit in the first pass.
        const ui::State<std::shared_ptr<double>> contentHeight =
            ctx.stateOnce<std::shared_ptr<double>>("reasonsContentHeight", [&legend] {
                // The starting value is taken through a reference to the legend, so it has to be
                // made during this build; what the state keeps is the shared double, not the
                // legend.
                return std::make_shared<double>(legend.firstContentHeightOf());
            });
        // The number itself is not drawn. Raising it is how the handler below asks for a new
        // build, since writing through the shared pointer does not change the state's own value.
        ui::State<int> heightChanges = ctx.state<int>("reasonsHeightChanges", 0);
        const std::vector<LegendItem> items = legend.items();
        std::vector<ui::Node> row;
        std::vector<ui::Node> column;
        // Every entry is built twice, once for the row and once for the column that replaces it
        // when the row is too wide. The row's entries keep their ideal width, so that the fit is
        // judged on unwrapped titles.
        for (const LegendItem &item : items) {
            row.push_back(legendItemView(item, environment).fixedSize(true, false));
            column.push_back(
                legendItemView(item, environment)
                    .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
        }
        std::vector<ui::Node> keys;
        keys.push_back(ui::hstack({ui::Alignment::center, 16}, std::move(row)));
        keys.push_back(ui::vstack({ui::Alignment::leading, 6}, std::move(column)));
        std::vector<ui::Node> stack;
        stack.push_back(ui::viewThatFits(ui::Axis::horizontal, std::move(keys)));
        if (!legend.reasons.empty()) {
            std::vector<ui::Node> entries;
            for (const DockLegendReason &reason : legend.reasons) {
                entries.push_back(reasonEntry(reason, environment));
            }
            // The measurement sits on the list inside the scroll view and so gives the height of
            // all entries, not of the part in sight.
            ui::Node list = ui::vstack({ui::Alignment::leading, reasonSpacing}, std::move(entries))
                                .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
                                .measuredPreference(dockLegendReasonsHeightKey(), [](Size size) {
                                    return std::ceil(size.height);
                                });
            stack.push_back(
                ui::scroll(std::move(list))
                    .frame({.height = reasonsHeight(*contentHeight.get(), legend.reasonLimit)})
                    .onPreferenceChange(
                        dockLegendReasonsHeightKey(),
                        [contentHeight, heightChanges,
                         limit = legend.reasonLimit](const double &height) mutable {
                            // Written as a negation so that NaN is turned away along with zero and
                            // negative heights. The last usable measurement stays in place.
                            if (!(height > 0)) {
                                return;
                            }
                            double &measured = *contentHeight.get();
                            // This must come before the assignment, since measured refers to the
                            // shared value and would otherwise already hold the new height. With a
                            // limit of 84, going from 100 to 120 shows 84 both times and rebuilds
                            // nothing; going from 60 to 70 does rebuild.
                            const double shown = reasonsHeight(measured, limit);
                            measured = height;
                            if (reasonsHeight(height, limit) != shown) {
                                heightChanges.set(heightChanges.get() + 1);
                            }
                        })
                    .measuredPreference(legendReasonsHeightKey(),
                                        [](Size size) { return size.height + reportMargin; }));
        }
        return ui::vstack({ui::Alignment::leading, 8}, std::move(stack))
            .padding({8, 14, 8, 14})
            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
    });
}

// Draws one disconnected dock as a dashed capsule that selects it when clicked. The visible title
// is short, while assistive technology gets the separate label.
ui::Node DisconnectedDockChip::body() const {
    return ui::component("DisconnectedDockChip", [chip = *this](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        const platform::Appearance scheme = environment.colorScheme;
        const ControlActiveState activeState = environment.get(controlActiveStateKey());
        // Only the inactive state counts as not active; any other value draws a selected chip with
        // a white title.
        const bool active = activeState != ControlActiveState::inactive;
        // Either source is enough to strengthen the border, the environment's flag or the
        // process-wide setting.
        const bool contrast =
            environment.increasedContrast || QuilletAccessibility::increaseContrast();
        const platform::Color primary = primaryColor(scheme);
        ui::Node title =
            settingsFont(ui::text(chip.title), 11.5,
                         chip.selected ? platform::FontWeight::semibold
                                       : platform::FontWeight::regular)
                .foreground(chip.selected && active ? platform::Color::white() : primary)
                .padding({0, 9, 0, 9})
                .fixedSize(false, true)
                .frame({.minHeight = DocksPageLayout::chipMinimumHeight(cardScale(environment))});
        // A selected chip has no border, not even with increased contrast; its filled capsule
        // marks it. The factor multiplies the primary colour's own alpha, so an already
        // translucent colour becomes fainter still.
        const double borderOpacity = chip.selected ? 0 : contrast ? 0.55 : 0.18;
        ui::Node capsule =
            std::move(title)
                .background(ui::Paint{.shape = ui::ShapeKind::capsule,
                                      .fill = chip.selected
                                                  ? SelectionStyle::fill(activeState, scheme)
                                                  : primary.withAlpha(primary.alpha * 0.07)})
                .overlay(ui::shape({.shape = ui::ShapeKind::capsule,
                                    .stroke = primary.withAlpha(primary.alpha * borderOpacity),
                                    .strokeWidth = 1,
                                    .dash = {3, 2.5}}))
                .contentShape("capsule");
        ui::Node button = ui::button(std::move(capsule), chip.action)
                              .buttonStyle(ui::ButtonStyle::plain)
                              .help(StringTables::lookup(disconnectedHelp))
                              .accessibilityLabel(chip.label);
        if (chip.selected) {
            // The result is dropped and the button returned below, so this relies on the modifier
            // changing the node itself. The same holds for the animation of the folding row and
            // the clip shape of the map.
            std::move(button).accessibilityAddTraits(ui::AccessibilityTrait::selected);
        }
        return button;
    });
}

// Draws the row that folds the arrangement. While folded it also names the selected dock, which
// the map would otherwise show.
ui::Node ArrangementDisclosure::body() const {
    return ui::component("ArrangementDisclosure", [row = *this](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        const bool collapsed = row.collapsed.get();
        const std::string title = StringTables::lookup("Arrangement of displays and docks");
        std::vector<ui::Node> label;
        // Pointing right while folded, down while unfolded.
        label.push_back(
            secondaryText(settingsFont(ui::image(collapsed ? "chevron.right" : "chevron.down"), 11,
                                       platform::FontWeight::semibold),
                          environment)
                .accessibilityHidden());
        label.push_back(settingsFont(ui::text(title), ui::TextStyle::headline)
                            .fixedSize(false, true)
                            .layoutPriority(1));
        label.push_back(ui::spacer(8));
        // The second, empty candidate takes no room, so the caption appears whole or not at all
        // and never cut short. The title has the higher layout priority and gets its width first.
        if (collapsed && row.selection) {
            std::vector<ui::Node> caption;
            caption.push_back(settingsCaptionStyle(ui::text(*row.selection)).fixedSize());
            caption.push_back(ui::empty().frame(0, 0));
            label.push_back(
                ui::viewThatFits(ui::Axis::horizontal, std::move(caption)).accessibilityHidden());
        }
        ui::Node content = ui::hstack({ui::Alignment::center, 8}, std::move(label))
                               .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
                               .padding({8, 14, 8, 14})
                               .contentShape("rectangle");
        // The click sets the opposite of the state this build drew, not of whatever the binding
        // holds by then, so two clicks before a new build ask for the same state. The spoken value
        // comes from that same drawn state.
        ui::Node button =
            ui::button(std::move(content),
                       [binding = row.collapsed, collapsed] { binding.set(!collapsed); })
                .buttonStyle(ui::ButtonStyle::plain)
                .accessibilityLabel(title)
                .accessibilityValue(StringTables::lookup(collapsed ? "Collapsed" : "Expanded"))
                .probe("docks.arrangement.toggle")
                .anchor("docks.arrangement.toggle");
        // No animation may be given, and the row then changes at once.
        if (const auto animation = SettingsMotion::animation("easeInOut 0.2")) {
            std::move(button).animation(*animation);
        }
        return button;
    });
}

// Picks the keyboard or the pointer hints, each in a long and a short wording. The long one keeps
// its full width and is used only where it fits on one line; the short one may wrap, so it also
// serves the narrowest card.
ui::Node MapHintRow::body() const {
    return ui::component("MapHintRow", [keyboard = keyboard](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        const char *const longText =
            keyboard ? "Arrow keys: choose a dock · Delete: remove it · Esc: clear the selection "
                       "· ⌘Z: undo"
                     : "Click a free edge: new dock · Drag a dock: move it or swap two · Drag it "
                       "to the trash or click ×: remove it";
        const char *const shortText =
            keyboard ? "Arrow keys: choose · Delete: remove · ⌘Z: undo"
                     : "Click an edge: new dock · Drag: move · Trash or ×: remove";
        const char *const symbol = keyboard ? "keyboard" : "hand.draw";
        std::vector<ui::Node> lines;
        lines.push_back(
            secondaryText(settingsFont(ui::label(StringTables::lookup(longText), symbol),
                                       ui::TextStyle::subheadline),
                          environment)
                .fixedSize());
        lines.push_back(
            secondaryText(settingsFont(ui::label(StringTables::lookup(shortText), symbol),
                                       ui::TextStyle::subheadline),
                          environment)
                .fixedSize(false, true));
        std::vector<ui::Node> row;
        row.push_back(ui::viewThatFits(ui::Axis::horizontal, std::move(lines))
                          .probe("docks.hint.text")
                          .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
                          .padding({6, 14, 6, 14}));
        return ui::vstack({ui::Alignment::leading, 0}, std::move(row))
            .probe("docks.hint")
            .anchor("docks.hint");
    });
}

ArrangementDisclosure DocksMapCard::disclosure(const std::shared_ptr<SettingsModel> &model) {
    const std::weak_ptr<SettingsModel> weak = model;
    ArrangementDisclosure row;
    // The model speaks of shown and the row of collapsed, so the reading side negates. It returns
    // the value captured here, which means that a change made through the setter becomes visible
    // only in a row made afterwards.
    row.collapsed = {[shown = model->state().arrangementShown()] { return !shown; },
                     [weak](bool collapsed) {
                         if (const auto live = weak.lock()) {
                             live->state().setArrangementCollapsed(collapsed);
                         }
                     }};
    // Without a selected dock the caption stays unset and the folded row shows just its title.
    if (const std::optional<DockConfig> dock = model->state().selectedDock()) {
        row.selection =
            formatText("%@ on %@", {kindTitle(*dock), model->displayName(dock->displayUUID)});
    }
    return row;
}

// The chips and the menu both take their titles from here, so a dock is called the same in either
// arrangement.
std::string DocksMapCard::disconnectedTitle(const SettingsModel &model, const DockConfig &dock) {
    return formatText("%@ · %@", {model.displayName(dock.displayUUID), placeTitle(dock)});
}

ui::Node DocksMapCard::body() const {
    return ui::component("DocksMapCard", [card = *this](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        const std::shared_ptr<SettingsModel> &model = card.model;
        // Without docks the folding row, the hint and the legend are left out, and the map and any
        // disconnected docks remain.
        const bool hasDocks = !LiveSettings(*model)->docks.empty();
        const bool dark = environment.colorScheme == platform::Appearance::dark;
        const platform::Color primary = primaryColor(environment.colorScheme);
        const std::optional<DockOverviewLegend> legend =
            hasDocks ? std::optional(DockOverviewLegend::make(*model, card.metrics.reasonLimit))
                     : std::nullopt;
        // The legend's last report is kept apart from what rebuilds the card: a report that
        // leaves the map's height as it is (the map held at its floor) builds nothing again,
        // and a later build with other metrics still reads the latest report. It starts at
        // the legend's first report, so that a new card lays the map out at its height at once.
        const ui::State<std::shared_ptr<double>> legendReasons =
            ctx.stateOnce<std::shared_ptr<double>>("legendReasonsHeight", [&legend] {
                // The legend exists only when there are docks, so a card without them starts at
                // zero and gives the map its full height.
                return std::make_shared<double>(legend ? legend->firstReport() : 0);
            });
        // As in the legend, the count only serves to ask for a new build.
        ui::State<int> mapHeightChanges = ctx.state<int>("mapHeightChanges", 0);
        const DocksMapCardMetrics metrics = card.metrics;
        std::vector<ui::Node> stack;
        if (hasDocks) {
            stack.push_back(disclosure(model));
            stack.push_back(ui::divider());
        }
        ui::Node map =
            ui::Node(ArrangementMapView{model, card.previewHover, card.previewDrag,
                                        card.previewMapFocused, card.mapFocused, card.scenes})
                .frame({.height = DocksPageLayout::mapIdealHeight(metrics, *legendReasons.get())})
                .probe("map")
                .anchor("map")
                .background(ui::Paint{.fill = dark ? platform::Color::black().withAlpha(0.2)
                                                   : primary.withAlpha(primary.alpha * 0.035)});
        // Without the folding row above it the map is the card's top, and rounds with it.
        if (hasDocks) {
            std::move(map).clipShape(ui::ShapeKind::rectangle);
        } else {
            std::move(map).clipShape(ui::ShapeKind::roundedRectangle, 10);
        }
        stack.push_back(std::move(map));
        if (hasDocks) {
            // The hint follows the focus: while the map has it, or a preview pretends so, the
            // keyboard wording shows, otherwise the pointer wording.
            stack.push_back(MapHintRow{card.previewMapFocused || card.mapFocused.get()});
        }
        if (!model->state().disconnectedDocks().empty()) {
            stack.push_back(ui::divider());
            stack.push_back(disconnectedRow(model, card.mapFocused, environment));
        }
        if (hasDocks) {
            stack.push_back(ui::divider());
            // The dereference holds because the legend was made under the same condition.
            stack.push_back(*legend);
        }
        // The handler sits on the whole stack, above the legend that sends the report. It compares
        // heights using the metrics this build drew with, which it holds as a copy.
        return settingsCard(
            ui::vstack({ui::Alignment::center, 0}, std::move(stack))
                .onPreferenceChange(
                    legendReasonsHeightKey(),
                    [legendReasons, mapHeightChanges, metrics](const double &height) mutable {
                        double &reported = *legendReasons.get();
                        // The old height has to be worked out before the report is overwritten
                        // through the reference. With a map height of 371.25 and a floor of 200,
                        // reports of 180 and 190 both leave 200, so nothing is built again. Unlike
                        // the legend's own handler, this one accepts zero, which gives the map its
                        // full height back.
                        const double shown = DocksPageLayout::mapIdealHeight(metrics, reported);
                        reported = height;
                        if (DocksPageLayout::mapIdealHeight(metrics, height) != shown) {
                            mapHeightChanges.set(mapHeightChanges.get() + 1);
                        }
                    }),
            10);
    });
}

} // namespace moorlane
