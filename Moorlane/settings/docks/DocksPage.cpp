/*
 * Builds the docks settings page: a header with menus and a remove button, the overview card, and
 * under it the dock list beside the selected dock's inspector. List, inspector and menus read
 * docks, displays and selection from one SettingsModel and write back to it, which keeps them in
 * step without knowing each other. DocksPage::body observes the model, measures the room under the
 * header, has DocksPageLayout::content divide it, and hands the results to the card and the lower
 * row. The closures that change the model hold it weakly and do nothing once it is gone.
 */
#include "Moorlane/settings/docks/DocksPage.h"

#include "Moorlane/actionpad/ActionPadEditor.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/appearance/AppearancePage.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/docks/DocksMapCard.h"
#include "Moorlane/settings/inspector/DockInspector.h"
#include "Moorlane/settings/map/ArrangementMapView.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "platform/runtime/Sync.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

// Lays out its first child at the top leading corner, at least `height` tall: the page fills
// the visible area and grows beyond it.
class DocksPageFill final : public ui::Layout {
  public:
    explicit DocksPageFill(double height) : height_(height) {}

    // The child is asked with no height, so it answers with its ideal one, and the larger of that
    // and the visible height wins. With 700 points visible, a child of 600 gives 700 and fills the
    // page; a child of 820 gives 820, and the scroll view around this layout starts to scroll.
    Size sizeThatFits(const ui::Proposal &proposal, const ui::Subviews &subviews) const override {
        const double width = proposal.width.value_or(0);
        const double child = subviews.size() == 0
                                 ? 0
                                 : subviews.sizeThatFits(0, {proposal.width, std::nullopt}).height;
        return {width, std::max(height_, child)};
    }
    // Hands the child the full bounds, not its ideal size, so that the spare height reaches the
    // stack inside, where the lower row may grow without limit. Further children would be neither
    // measured nor placed.
    void placeSubviews(Rect bounds, const ui::Subviews &subviews) const override {
        if (subviews.size() > 0) {
            subviews.place(0, bounds);
        }
    }

  private:
    double height_;
};

// An empty focus state means that neither the list nor the map has the keyboard. Both share one
// state, so focusing one takes the focus from the other.
enum class DocksFocus { list, map };

// The enabled state is tested first: a disabled Action Pad gets the crossed-out eye, not the grid.
std::string symbolFor(const DockConfig &dock) {
    if (!dock.enabled) {
        return "eye.slash";
    }
    return dock.actionPad ? "square.grid.2x2.fill" : "rectangle.bottomthird.inset.filled";
}

// The spoken value of a row: why the dock is not on screen, or "Visible".
std::string rowValue(const SettingsModelState &state, const DockConfig &dock) {
    // The connection is tested before the hidden reasons, so a dock on a missing display reads
    // "Not connected" even when a reason is recorded for it. A connected dock without an entry in
    // the reasons counts as visible.
    if (!state.isConnected(dock.displayUUID)) {
        return StringTables::lookup("Not connected");
    }
    const auto reason = state.hiddenReasons().find(dock.id);
    return reason != state.hiddenReasons().end() ? reason->second : StringTables::lookup("Visible");
}

// Builds a row of two lines, title and display name, plus a third when the display is not
// connected. For accessibility the lines are merged into one element, whose label comes from the
// model and whose value comes from rowValue. The menu's closure takes a copy of the dock, because
// the reference points into the live settings and the closure runs later.
ui::Node dockRow(const std::shared_ptr<SettingsModel> &model, const DockConfig &dock) {
    const SettingsModelState &state = model->state();
    const bool connected = state.isConnected(dock.displayUUID);
    std::vector<ui::Node> lines;
    lines.push_back(ui::label(kindTitle(dock), symbolFor(dock))
                        .foreground(connected ? ui::Shade::primary : ui::Shade::secondary));
    lines.push_back(ui::text(state.displayName(dock.displayUUID))
                        .font(ui::TextStyle::caption)
                        .foreground(ui::Shade::secondary)
                        .lineLimit(1)
                        .minimumScaleFactor(0.7));
    if (!connected) {
        lines.push_back(ui::label(StringTables::lookup("Not connected"), "circle.fill")
                            .font(ui::TextStyle::caption)
                            .foreground(ui::Shade::secondary)
                            .lineLimit(1)
                            .minimumScaleFactor(0.7)
                            .probe("docks.list.disconnected"));
    }
    return ui::vstack({ui::Alignment::leading, 3}, std::move(lines))
        .accessibilityCombine()
        .accessibilityLabel(state.dockLabel(dock))
        .accessibilityValue(rowValue(state, dock))
        .contextMenu(
            [model, dock] { return std::vector{RemoveDockButton::menuItem(model, dock)}; });
}

// The list itself, built where the scroll reader builds its content: a list of many docks is a
// large tree, which the reader would otherwise copy out of what it holds at every build.
ui::Node dockListContent(const std::shared_ptr<SettingsModel> &model,
                         const ui::FocusState<DocksFocus> &focus, std::vector<std::string> &ids) {
    // Holds the settings for the length of this build; the loop below walks the docks in place,
    // without copying the document.
    const LiveSettings settings(*model);
    const std::optional<Uuid> &selected = model->selectedDockID();
    std::vector<ui::ListRow> rows;
    rows.reserve(settings->docks.size());
    ids.reserve(settings->docks.size());
    for (const DockConfig &dock : settings->docks) {
        // Named by the dock, so that the list can bring its row into view.
        std::string id = dock.id.text();
        // One text serves as the row's tag, as the node's identity and as the entry in `ids`.
        // Selection compares the tag, scrolling looks for the identity, and the change handler
        // compares the entries, so the three must stay equal. The text is moved into `ids` last,
        // after the row has taken its copies.
        rows.push_back({id, dockRow(model, dock).id(id)});
        ids.push_back(std::move(id));
    }
    const std::weak_ptr<SettingsModel> weak = model;
    // The getter returns the selection as it was at this build, with an empty text for none; a new
    // selection shows once the list is built again. The setter reads the empty text the same way
    // and clears the selection.
    ui::Binding<std::string> selection{
        [chosen = selected ? selected->text() : std::string()] { return chosen; },
        [weak](const std::string &tag) {
            const auto live = weak.lock();
            if (!live) {
                return;
            }
            live->select(tag.empty() ? std::nullopt : Uuid::parse(tag));
            // Reads the dock back from the model after the selection is made, so what is announced
            // is what the model now holds as selected. A cleared selection, or a tag that matches
            // no dock, announces nothing.
            if (const std::optional<DockConfig> dock = live->state().selectedDock()) {
                live->state().announceSelection(*dock);
            }
        }};
    return ui::list(std::move(selection), std::move(rows))
        .listStyle(ui::ListStyle::sidebar)
        .scrollContentBackground(false)
        .accessibilityLabel(StringTables::lookup("Docks"))
        .focused(focus, DocksFocus::list)
        // Heard only while the list has the focus, in the window it is shown in.
        .onDeleteCommand(platform::weakly(
            weak, [](SettingsModel &live) { live.state().requestRemovalOfSelection(); }))
        .anchor("docks.list");
}

ui::Node dockList(const std::shared_ptr<SettingsModel> &model, ui::FocusState<DocksFocus> focus) {
    const std::weak_ptr<SettingsModel> weak = model;
    // A dock added (on the map, by "Add Dock") is selected: its row comes into view.
    return ui::scrollReader([model, focus, weak](ui::ScrollProxy proxy) {
        // Filled by dockListContent in row order, then watched by the change handler below. It has
        // to be filled before onChange receives it, hence the separate statement.
        std::vector<std::string> ids;
        ui::Node shown = dockListContent(model, focus, ids);
        return std::move(shown).onChange(ids, [proxy, weak](const std::vector<std::string> &before,
                                                            const std::vector<std::string> &now) {
            // Looked up when the handler runs, not when it is made: the selection that counts is
            // the one that belongs to the new list.
            const auto live = weak.lock();
            const std::optional<Uuid> chosen = live ? live->selectedDockID() : std::nullopt;
            if (!chosen) {
                return;
            }
            const std::string id = chosen->text();
            // Scrolls only for a dock that is both new and selected. Going from A, B to A, B, C
            // with C selected brings C into view; removing B, changing the order, or adding C
            // while A stays selected leaves the scroll position alone.
            if (std::find(before.begin(), before.end(), id) == before.end() &&
                std::find(now.begin(), now.end(), id) != now.end()) {
                proxy.scrollTo(id, ui::UnitPoint::center());
            }
        });
    });
}

// `title` and `text` are lookup keys for the string tables, not finished text, so callers pass the
// untranslated literals. The symbol is hidden from accessibility and the rest is merged, which
// makes each tip one spoken element.
ui::Node emptyStateTip(const char *symbol, const char *title, const char *text) {
    return ui::hstack({ui::Alignment::top, 8},
                      {ui::label("", symbol).foreground(ui::Shade::accent).accessibilityHidden(),
                       SettingsLabel{StringTables::lookup(title), StringTables::lookup(text)}})
        .accessibilityCombine();
}

// What the column shows with no dock selected: how to add a first dock, or how to work with
// the overview.
ui::Node emptyState(const std::shared_ptr<SettingsModel> &model) {
    // Decides between the two forms of the empty state: an empty document offers a button for a
    // first dock, while existing docks without a selection bring the four tips and the keyboard
    // help.
    const bool noDocks = LiveSettings(*model)->docks.empty();
    std::vector<ui::Node> stack;
    stack.push_back(ui::vstack(
        {ui::Alignment::center, 4},
        {ui::text(StringTables::lookup(noDocks ? "No dock yet" : "No dock selected"))
             .font(ui::TextStyle::headline),
         ui::text(StringTables::lookup(
                      noDocks ? "A dock can sit at any edge of any display. Start with one at "
                                "the bottom – you can move it at any time."
                              : "Select a dock in the overview to choose what it shows, its size "
                                "and where it sits."))
             .foreground(ui::Shade::secondary)}));
    if (noDocks) {
        // Without a display there is no edge to offer, so the button is left out and only the
        // texts remain. The slot is fixed when the button is built, which keeps the dock on the
        // display the label names.
        if (const std::optional<DisplaySnapshot> display =
                DocksPageLayout::firstDockDisplay(model->state().displays())) {
            const std::weak_ptr<SettingsModel> weak = model;
            stack.push_back(ui::button(ui::label(formatText("Add a Dock at the Bottom of “%@”",
                                                            {model->displayName(display->uuid)}),
                                                 "plus"),
                                       [weak, slot = MapSlot{display->uuid, DockEdge::bottom}] {
                                           if (const auto live = weak.lock()) {
                                               live->state().addDock(slot);
                                           }
                                       })
                                .buttonStyle(ui::ButtonStyle::bordered));
        }
        stack.push_back(ui::text(StringTables::lookup("Or click one of the dashed “+” areas at "
                                                      "the edges of a display in the overview."))
                            .font(ui::TextStyle::caption)
                            .foreground(ui::Shade::secondary));
    }
    std::vector<ui::Node> column;
    column.push_back(ui::vstack({ui::Alignment::center, 10}, std::move(stack))
                         .padding({6, 0, 6, 0})
                         .frame({.maxWidth = ui::infinity}));
    if (!noDocks) {
        column.push_back(emptyStateTip("cursorarrow.click", "Select",
                                       "Click a dock to change everything about it."));
        column.push_back(
            emptyStateTip("hand.draw", "Move", "Drag a dock to another edge or another display."));
        column.push_back(
            emptyStateTip("plus.circle", "Add",
                          "Click one of the dashed “+” areas at a free edge, or use “Add Dock”."));
        column.push_back(
            emptyStateTip("xmark.circle", "Remove",
                          "Select a dock and click its ×, or drag it out of the displays."));
        column.push_back(
            ui::text(StringTables::lookup(
                         "With the keyboard: Tab moves into the overview, the arrow keys choose a "
                         "dock, the Delete key removes it, Esc clears the selection and ⌘Z undoes "
                         "the last change."))
                .font(ui::TextStyle::caption)
                .foreground(ui::Shade::secondary));
    }
    return ui::vstack({ui::Alignment::leading, 10}, std::move(column));
}

// The defaults for all docks, always under the inspector or the empty state.
ui::Node defaultsRow(const std::shared_ptr<SettingsModel> &model) {
    // The binding returns this captured value, and the spoken "Expanded" or "Collapsed" uses it
    // too, so both agree within a build. The setter writes to the model, where inspectorColumn
    // reads the same flag to add the defaults' sections under this row.
    const bool expanded = model->state().appearanceDefaultsExpanded();
    const std::string title = StringTables::lookup("For all docks (Defaults)");
    const std::weak_ptr<SettingsModel> weak = model;
    ui::Binding<bool> open{[expanded] { return expanded; },
                           [weak](const bool &value) {
                               if (const auto live = weak.lock()) {
                                   live->state().setAppearanceDefaultsExpanded(value);
                               }
                           }};
    return ui::disclosure(title, open,
                          ui::text(StringTables::lookup("Defaults apply to values marked As "
                                                        "Default. A dock’s own values stay "
                                                        "unchanged."))
                              .font(ui::TextStyle::caption)
                              .foreground(ui::Shade::secondary))
        .accessibilityValue(StringTables::lookup(expanded ? "Expanded" : "Collapsed"))
        .anchor(title);
}

// The inspector column: the selected dock's inspector, or the empty state without a selection;
// the defaults row under either.
ui::Node inspectorColumn(const std::shared_ptr<SettingsModel> &model, double width) {
    // Puts the column together in a fixed order: the dock's sections or the empty state, then the
    // defaults row, then the defaults themselves while unfolded. Everything lands in one form and
    // therefore scrolls together.
    const std::optional<DockConfig> dock = model->state().selectedDock();
    std::vector<ui::Node> sections;
    if (dock) {
        sections = DockInspector{model, *dock}.entries();
    } else {
        std::vector<ui::Node> rows;
        rows.push_back(emptyState(model));
        sections.push_back(ui::Node(SettingsSection{std::nullopt, std::nullopt, std::move(rows)})
                               .probe("inspector.empty"));
    }
    std::vector<ui::Node> defaults;
    defaults.push_back(defaultsRow(model));
    sections.push_back(ui::Node(SettingsSection{std::nullopt, std::nullopt, std::move(defaults)})
                           .probe("docks.defaults")
                           .anchor("docks.defaults"));
    if (model->state().appearanceDefaultsExpanded()) {
        // Its jump targets are the defaults', apart from a dock's own appearance values.
        sections.push_back(
            ui::Node(AppearancePage{model})
                .environment(settingsAnchorScopeKey(), std::optional<std::string>("defaults")));
    }
    // A new selection builds a new form of its own identity, whose scroll position starts at
    // the top.
    const std::string formID = "inspector." + (dock ? dock->id.text() : std::string("none"));
    // The closure keeps its own sections and copies them into the form, so it can run more than
    // once with the same result. Moving them out would leave a later run with an empty form.
    ui::Node form = ui::component(formID, [sections = std::move(sections)](ui::Context &) {
                        return ui::Node(SettingsForm{sections});
                    }).id(formID);
    return std::move(form)
        .environment(detailWidthKey(), width)
        .frame({.width = std::max(width, 0.0)})
        .probe("inspector.viewport")
        .anchor("inspector.viewport");
}

ui::Node addDockMenu(const std::shared_ptr<SettingsModel> &model) {
    const std::vector<DisplaySnapshot> &displays = model->state().displays();
    const std::string label = StringTables::lookup("Add Dock");
    ui::Node menu = ui::empty();
    // A single display needs no level of its own, so its edges are the menu's direct entries. With
    // none, the other branch yields a menu without entries, which is disabled below.
    if (displays.size() == 1) {
        menu = SettingsMenu{SettingsMenu::Kind::button, label,
                            DocksMenus::edgeButtons(model, displays.front())};
    } else {
        // One submenu per display, named as people know it.
        SettingsMenu outer{SettingsMenu::Kind::button, label};
        for (const DisplaySnapshot &display : displays) {
            outer.items.push_back(ui::submenu(model->displayName(display.uuid),
                                              DocksMenus::edgeButtons(model, display)));
        }
        menu = outer;
    }
    return std::move(menu)
        .fixedSize()
        .disabled(displays.empty())
        .probe("docks.menu")
        .anchor("docks.menu");
}

} // namespace

// Pure arithmetic on the room under the header, with no look at the model. For 900 × 700 at scale
// 1, with docks, the overview shown, a minimum map of 200 and a preferred one of 400: the list
// gets 0.3 × 900 = 270, the map 0.45 × 700 = 315, and the lower row 0.25 × 700 − 34 = 141.
DocksContentMetrics DocksPageLayout::content(double width, double height, double scale,
                                             bool hasDocks, bool arrangementShown,
                                             double minimumMap, double preferredMap) {
    DocksContentMetrics metrics;
    metrics.mapWidth = width - 20;
    // Follows the page's width between 180 and 280 points: a width of 500 would give 150 and is
    // raised to 180, a width of 1000 would give 300 and is cut to 280.
    metrics.listWidth = std::min(std::max(0.3 * width, 180.0), 280.0);
    // The limits apply from the inside out: 45 % of the height but at least 180, then no more than
    // the preferred height, then at least the minimum. The minimum is applied last and wins: with
    // a minimum of 200 and a preferred height of 190 the map gets 200.
    metrics.mapHeight =
        std::max(minimumMap, std::min(preferredMap, std::max(0.45 * height, 180.0)));
    const double lower = std::min(std::max(0.25 * height, 140.0), 300.0);
    // With docks and the overview on screen the row gives up 34 points per unit of scale, yet
    // never drops below 124. At a height of 400 and scale 1, 0.25 × 400 is raised to 140, 140 − 34
    // is 106, and the result is 124. Otherwise the full 140 to 300 stands.
    metrics.lowerMinimum =
        hasDocks && arrangementShown ? std::max(lower - 34 * scale, 124.0) : lower;
    return metrics;
}

std::optional<DisplaySnapshot>
DocksPageLayout::firstDockDisplay(const std::vector<DisplaySnapshot> &displays) {
    // Prefers the main display and falls back to the first in the list, so a list in which none is
    // marked as main still yields one. Only an empty list gives no display.
    const auto main = std::find_if(displays.begin(), displays.end(),
                                   [](const DisplaySnapshot &display) { return display.isMain; });
    if (main != displays.end()) {
        return *main;
    }
    return displays.empty() ? std::nullopt : std::optional(displays.front());
}

// Both free entries of the Add Dock menu start from this zone, whichever display they are for.
DockZone DocksPageLayout::newFreeZone() { return DockZone(Rect{{0.25, 0.25}, {0.35, 0.35}}); }

LiveSettings::LiveSettings(const SettingsModel &model) : manager_(model.manager()) {
    // Stands in when the model has no manager, so that the settings can be read without a check
    // and simply contain no changes by the user. It is static because the pointer kept here must
    // stay valid after the constructor returns.
    static const DockSettings none;
    settings_ = manager_ ? &manager_->settings.value() : &none;
}

std::string RemoveDockButton::title(const std::optional<DockConfig> &dock,
                                    const SettingsModel & /*model*/) {
    // The ellipsis marks a removal that asks first. Without a dock the plain title is used, which
    // is what the disabled button shows.
    return StringTables::lookup(dock && SettingsModelState::removalAsksFirst(*dock) ? "Remove…"
                                                                                    : "Remove");
}

std::string RemoveDockButton::help(const std::optional<DockConfig> &dock) {
    return StringTables::lookup(
        dock ? "Removes this dock. With the overview focused you can also press the Delete key."
             : "Select a dock in the overview first.");
}

ui::MenuItem RemoveDockButton::menuItem(const std::shared_ptr<SettingsModel> &model,
                                        const DockConfig &dock) {
    const std::weak_ptr<SettingsModel> weak = model;
    return {.title = title(dock, *model),
            .action =
                [weak, id = dock.id] {
                    if (const auto live = weak.lock()) {
                        live->state().requestRemoval(id);
                    }
                },
            .destructive = true};
}

ui::Node RemoveDockButton::body() const {
    const std::weak_ptr<SettingsModel> weak = model;
    const std::optional<Uuid> id = dock ? std::optional(dock->id) : std::nullopt;
    const std::string text = title(dock, *model);
    // The id is fixed when the button is built. Without a dock there is none, and the closure does
    // nothing even if it is called.
    const auto remove = [weak, id] {
        const auto live = weak.lock();
        if (live && id) {
            live->state().requestRemoval(*id);
        }
    };
    ui::Node button =
        showsSymbol ? ui::button(ui::label(text, "minus"), remove, ui::ButtonRole::destructive)
                    : ui::Node(SettingsButton{text, remove, SettingsButton::Role::destructive});
    // Title, help and availability all derive from the same optional dock, so they change together
    // when the selection does.
    return std::move(button).disabled(!isAvailable(dock)).help(help(dock)).accessibilityLabel(text);
}

std::vector<ui::MenuItem> DocksMenus::allDocks(const std::shared_ptr<SettingsModel> &model) {
    // Holds a mode only when the settings report one for all docks. An empty value differs from
    // either mode, so mixed docks leave both entries enabled; if all are mirrored, only the entry
    // for their own lists can be chosen.
    const std::optional<DockMode> uniform = LiveSettings(*model)->uniformMode();
    const std::weak_ptr<SettingsModel> weak = model;
    // This helper captures by reference because it is used only while the function runs. The
    // action inside outlives the call, so it takes the weak model and the mode by value.
    const auto entry = [&](const char *title, DockMode mode) {
        return ui::MenuItem{.title = StringTables::lookup(title),
                            .action =
                                [weak, mode] {
                                    if (const auto live = weak.lock()) {
                                        live->state().setMode(mode);
                                    }
                                },
                            .enabled = uniform != mode,
                            .subtitle = allDocksDescription(StringTables::lookup(title))};
    };
    return {entry("All Docks: The Shared List", DockMode::mirrored),
            entry("All Docks: A List of Their Own", DockMode::individual)};
}

// Recognises an entry by its translated title, so callers must pass the looked-up text, and the
// keys here must match those in allDocks letter for letter. An unknown title gives an empty
// description.
std::string DocksMenus::allDocksDescription(const std::string &title) {
    if (title == StringTables::lookup("All Docks: The Shared List")) {
        return StringTables::lookup("All docks show the shared list. A change in one dock appears "
                                    "in all of them. Own lists are kept for later.");
    }
    if (title == StringTables::lookup("All Docks: A List of Their Own")) {
        return StringTables::lookup("Every dock gets its own list – a copy of the shared list, or "
                                    "the own list it had before.");
    }
    return {};
}

std::vector<ui::MenuItem> DocksMenus::edgeButtons(const std::shared_ptr<SettingsModel> &model,
                                                  const DisplaySnapshot &display) {
    // In the sandbox the menu offers the four edges only. Elsewhere it has seven items: the free
    // area, the four edges, a separator and the Action Pad.
    const bool sandboxed = model->state().environment().sandboxed();
    const LiveSettings settings(*model);
    const std::weak_ptr<SettingsModel> weak = model;
    const auto freeDock = [&](const char *title, bool actionPad) {
        return ui::MenuItem{
            .title = StringTables::lookup(title), .action = [weak, uuid = display.uuid, actionPad] {
                if (const auto live = weak.lock()) {
                    live->addFreeDock(uuid, DocksPageLayout::newFreeZone(), actionPad);
                }
            }};
    };
    std::vector<ui::MenuItem> items;
    if (!sandboxed) {
        items.push_back(freeDock("Add Free Area", false));
    }
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right}) {
        items.push_back({.title = title(edge),
                         .action =
                             [weak, slot = MapSlot{display.uuid, edge}] {
                                 if (const auto live = weak.lock()) {
                                     live->state().addDock(slot);
                                 }
                             },
                         .enabled = !settings->dock(display.uuid, edge)});
    }
    if (!sandboxed) {
        ui::MenuItem divider;
        divider.separator = true;
        items.push_back(std::move(divider));
        items.push_back(freeDock("Action Pad", true));
    }
    return items;
}

ui::Node DocksPage::body() const {
    // The page is captured by value, since the closure builds the content after this temporary
    // description may be gone.
    return ui::component("DocksPage", [page = *this](ui::Context &ctx) {
        const std::shared_ptr<SettingsModel> &model = page.model;
        // Registers this component for the model's changes, so that the captured values further
        // down are renewed by another build.
        observeSettingsModel(ctx, *model);
        SettingsModelState &state = model->state();
        const LiveSettings settings(*model);
        const ui::FocusState<DocksFocus> focus = ctx.focusState<DocksFocus>("focus");

        const double rawScale = ctx.environment().get(settingsTextScaleKey());
        const double scale = SettingsTextScale::clamped(rawScale);

        std::vector<ui::Node> accessory;
        accessory.push_back(
            ui::Node(SettingsMenu{SettingsMenu::Kind::button, StringTables::lookup("Switch All"),
                                  DocksMenus::allDocks(model)})
                .fixedSize()
                .disabled(settings->docks.empty())
                .help(StringTables::lookup(
                    "Switch every dock to the shared list or to its own list.")));
        accessory.push_back(addDockMenu(model));
        accessory.push_back(ui::Node(RemoveDockButton{model, state.selectedDock(), true})
                                .fixedSize()
                                .probe("docks.remove")
                                .anchor("docks.remove"));
        // The raw scale decides here whether the controls stack, while the clamped one goes into
        // the height arithmetic. The accessory list is moved in just one of the two branches.
        ui::Node controls = rawScale > DocksPageLayout::rowScaleLimit
                                ? ui::vstack({ui::Alignment::trailing, 8}, std::move(accessory))
                                : ui::hstack({ui::Alignment::center, 8}, std::move(accessory));

        // Translates the shared focus state into a yes or no for the map. A false clears the focus
        // only while the map still holds it: if the focus has already gone to the list, a late
        // false from the map must not take it away again.
        ui::Binding<bool> mapFocused{[focus] { return focus.get() == DocksFocus::map; },
                                     [state = focus](bool value) mutable {
                                         if (value) {
                                             state.set(DocksFocus::map);
                                         } else if (state.get() == DocksFocus::map) {
                                             state.set(std::nullopt);
                                         }
                                     }};
        ui::Node content = ui::geometryReader([model, focus, scale, mapFocused, page](Size size) {
            SettingsModelState &live = model->state();
            // Reads the settings anew instead of capturing the ones above, because this closure
            // can run again with another size after the surrounding build has ended.
            const bool hasDocks = !LiveSettings(*model)->docks.empty();
            const bool shown = live.arrangementShown();
            // The same width as `metrics.mapWidth`, needed before those metrics exist because the
            // minimum and preferred heights depend on it. The 20 points are the padding of 10 on
            // either side of the overview.
            const double mapWidth = size.width - 20;
            // The map's scenes for this build: the one read for the minimum height is often the
            // one the map then draws.
            const auto scenes = std::make_shared<MapSceneMemo>();
            const double minimumMap =
                ArrangementMapView::minimumHeight(*model, mapWidth, scenes.get());
            // The order matters: the map's minimum comes first, the division of the height uses
            // it, and the card takes both the resulting map height and that minimum.
            const DocksContentMetrics metrics = DocksPageLayout::content(
                size.width, size.height, scale, hasDocks, shown, minimumMap,
                ArrangementMapView::preferredHeight(live.displays(), mapWidth));
            ui::Node overview = ui::empty();
            if (shown) {
                overview = DocksMapCard{.model = model,
                                        .metrics = DocksPageLayout::card(
                                            size.height, scale, metrics.mapHeight, minimumMap),
                                        .mapFocused = mapFocused,
                                        .previewHover = page.previewHover,
                                        .previewDrag = page.previewDrag,
                                        .previewMapFocused = page.previewMapFocused,
                                        .scenes = scenes};
            } else {
                overview = settingsCard(DocksMapCard::disclosure(model), 10);
            }
            std::vector<ui::Node> row;
            // The list takes the row's height and starts at its top, beside the inspector.
            row.push_back(dockList(model, focus).frame({.width = metrics.listWidth}));
            row.push_back(ui::divider());
            // What is left beside the list, less one point for the divider. At a width of 900 the
            // list has 270 and the inspector 629.
            row.push_back(inspectorColumn(model, size.width - metrics.listWidth - 1));
            std::vector<ui::Node> column;
            // The overview keeps its height before the lower row gives way.
            column.push_back(std::move(overview).padding(10).layoutPriority(1));
            column.push_back(ui::divider());
            // Ideally no taller than its minimum: the page fills the visible height, and the row
            // takes what the overview leaves, where the inspector scrolls on its own.
            const ui::FrameSpec lower{.minHeight = metrics.lowerMinimum,
                                      .idealHeight = metrics.lowerMinimum,
                                      .maxHeight = ui::infinity};
            column.push_back(ui::hstack({ui::Alignment::center, 0}, std::move(row)).frame(lower));
            std::vector<ui::Node> filled;
            filled.push_back(ui::vstack({ui::Alignment::center, 0}, std::move(column)));
            // The page scrolls as a whole only when the overview and the lower row's minimum
            // exceed the visible height; DocksPageFill makes that choice from the height passed
            // here.
            return ui::scroll(
                ui::customLayout(std::make_shared<DocksPageFill>(size.height), std::move(filled)));
        });

        std::vector<ui::Node> stack;
        stack.push_back(PageHeader{title(SettingsPage::docks), subtitle(SettingsPage::docks),
                                   std::move(controls)});
        // The content takes the height left under the header, whatever its own content needs:
        // its arithmetic reads that height, so it must not feed back into it.
        stack.push_back(std::move(content).layoutPriority(1));
        // The sheet is part of the tree only while the model holds a request for the editor, so
        // the model alone decides whether it is open.
        if (const std::optional<ActionPadEditorRequest> &request = model->actionPadEditor()) {
            stack.push_back(ui::sheet(ActionPadEditor::view(model, *request)));
        }
        return ui::vstack({ui::Alignment::center, 0}, std::move(stack))
            .anchor("settings.page.docks");
    });
}

} // namespace moorlane
